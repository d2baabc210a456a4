// The whole program: start-up, the show, shutdown.
#include "intro/intro.h"

#include "intro/scenes.h"
#include "intro/shutdown.h"
#include "intro/startup.h"
#include "platform/machine.h"
#include "sound/music.h"

namespace {
// A window closed or a signal from outside: the music must not play on. Once
// the program has stopped it itself (during the last pause), there is nothing
// left to stop.
void StopMusicOnAbort(void)
{
    if (SoundIsOn() && !SoundStopped()) StopSound();
}
}  // namespace

void IntroMain(int argumentCount)
{
    MachineSetAbortHandler(StopMusicOnAbort);
    StartUp(argumentCount <= 1 ? 1 : 0);
    RunScenes();
    ShutDown();
}
