// The show: the fixed timeline of scenes.
#include "intro/scenes.h"

void RunScenes(void)
{
}
