// The show: the fixed timeline of scenes.
#include "intro/scenes.h"

#include "fx/credits.h"
#include "intro/picture_pulses.h"

void RunScenes(void)
{
    PicturePulseScene();
    RunCredits();
}
