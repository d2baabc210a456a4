// Start-up: the sound, the two buffers and the first black frame.
#include "intro/startup.h"

#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "sound/music.h"
#include "sound/setup.h"

// Sound is set up while the console is still in text mode, and the video mode changes only once
// both buffers exist, so a failed allocation can still print its reason.
void StartUp(uint8_t autodetect)
{
    if (autodetect == 1) {
        ConsolePrintf("tessaly -h for manual sound setup\n\n");
        ConsolePrintf("Autodetecting sound...Done\n");
        DetectSoundFromEnvironment();
    } else {
        ManualSoundSetup();
    }

    if (SoundIsOn()) {
        StartSound("ascensio.gdm");
        ConsolePrintf("BWSB modplayer loaded...done\n\n");
    }

    if (!CreateDoubleBuffer(200)) {
        ConsolePrintf("\nNot enough memory to create double buffer.");
        MachineExit(1);
    }
    if (!CreateScratchBuffer(200)) {
        ConsolePrintf("\nNot enough memory to create scratch double buffer.");
        // The first buffer already exists here, so it is released before the exit.
        FreeDoubleBuffer();
        MachineExit(1);
    }

    SetVideoMode(0x13);
    // Cleared before the flip, so the first frame shown is all colour 0.
    ClearDoubleBuffer(0);
    FlipToScreen(doubleBufferPixels);
}
