// The show module's one entry point: tessaly-show.so, which the program
// loads afresh at every power-on (platform/posix/show_module.cpp).
#include "intro/show.h"

extern "C" __attribute__((visibility("default"))) const ShowProgram *TessalyShow(void)
{
    return IntroShow();
}
