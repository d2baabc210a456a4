// The whole program: start-up, the show, shutdown.
#include "intro/intro.h"

#include "intro/scenes.h"
#include "intro/shutdown.h"
#include "intro/startup.h"

void IntroMain(int argumentCount)
{
    StartUp(argumentCount <= 1 ? 1 : 0);
    RunScenes();
    ShutDown();
}
