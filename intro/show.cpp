// The intro as the stand-in runs it.
#include "intro/show.h"

#include "intro/chapters.h"
#include "intro/intro.h"

const ShowProgram *IntroShow(void)
{
    static const ShowProgram show{IntroMain, showChapters, showChapterCount};
    return &show;
}
