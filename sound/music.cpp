// Starting and stopping the music, and the engine's messages.
#include "sound/music.h"

#include <cstdio>

#include "intro/shutdown.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "sound/engine/engine.h"
#include "gfx/screen.h"
#include "sound/setup.h"

namespace {
int soundStopped = 0;

const char *const driverFiles[7] = {nullptr, "GUS.MSE", "SB1X.MSE", "SB2X.MSE", "SBPRO.MSE", "SB16.MSE", "PAS.MSE"};

void ReportDriverError(uint16_t code)
{
    switch (code) {
    case 1: ConsolePrintf("Base I/O address autodetection failure\n"); break;
    case 2: ConsolePrintf("IRQ level autodetection failure\n"); break;
    case 3: ConsolePrintf("DMA channel autodetection failure\n"); break;
    case 4: ConsolePrintf("DMA channel not supported\n"); break;
    case 6: ConsolePrintf("Sound device does not respond\n"); break;
    case 7: ConsolePrintf("Memory control blocks destroyed\n"); break;
    case 8: ConsolePrintf("Insufficient memory for mixing buffers\n"); break;
    case 9: ConsolePrintf("Insufficient memory for MSE file\n"); break;
    case 10: ConsolePrintf("MSE has invalid identification string (corrupt/non-existant)\n"); break;
    case 11: ConsolePrintf("MSE disk read failure\n"); break;
    case 12: ConsolePrintf("MVSOUND.SYS not loaded (required for PAS use)\n"); break;
    default: ConsolePrintf("Unknown error on MSE startup %u\n", static_cast<unsigned>(code)); break;
    }
}

void ReportModuleError(uint16_t code)
{
    switch (code) {
    case 1: ConsolePrintf("Module is corrupt\n"); break;
    case 2: ConsolePrintf("Could not autodetect module type\n"); break;
    case 3: ConsolePrintf("Bad format ID\n"); break;
    case 4: ConsolePrintf("Out of memory\n"); break;
    case 5: ConsolePrintf("Cannot unpack samples\n"); break;
    case 6: ConsolePrintf("AdLib samples not supported\n"); break;
    default: ConsolePrintf("Unknown load error: %u\n", static_cast<unsigned>(code)); break;
    }
}

bool stopAtExitRegistered = false;

// Every way out of the program ends in MachineExit, and the music must not
// play on past any of them: a missing picture, a failed allocation, the
// window closed, a signal. Once the program has stopped it itself (its own
// shutdown, the last pause), there is nothing left to stop, so the step is
// safe to run twice.
void StopSoundAtExit(void)
{
    if (!SoundStopped()) StopSound();
}
}  // namespace

int SoundStopped(void)
{
    return soundStopped;
}

int SoundIsOn(void)
{
    return soundSettings.cardNumber != 0;
}

void StartSound(const char *moduleFileName)
{
    if (soundSettings.cardNumber == 0) return;
    if (!stopAtExitRegistered) {
        MachineAtExit(StopSoundAtExit);
        stopAtExitRegistered = true;
    }
    // cardNumber comes only from the set-up (0 or 5); a value outside the
    // table has no driver and counts as a driver that cannot be found.
    const char *driver = soundSettings.cardNumber >= 1 && soundSettings.cardNumber <= 6
                             ? driverFiles[soundSettings.cardNumber]
                             : "";
    uint16_t result = EngineLoadDriver(driver, 0, 45, 4096, &soundSettings.basePort, &soundSettings.irqLine,
                                       &soundSettings.dmaChannel);
    if (result != 0) {
        ReportDriverError(result);
        return;
    }

    FILE *module = FileOpenForReading(moduleFileName);
    if (!module) {
        SetVideoMode(3);
        ConsolePrintf("Can't find the file %s\n", moduleFileName);
        ConsolePrintf("Press any key to continue\n");
        KeyRead();
        // The one call from the sound up into the intro: a missing module
        // ends the program the intro's own way (buffers freed, credits shown).
        ShutDown();
    }

    uint16_t flag = EngineEmsPresent();
    ModuleHeader header;
    EngineLoadModule(module, 0, &flag, &header);
    std::fclose(module);
    if (flag != 0) {
        ReportModuleError(flag);
        return;
    }

    uint8_t channels = 0;
    for (int i = 0; i < moduleChannelCount; ++i) {
        if (header.bytes[moduleChannelTable + i] != 255) ++channels;
    }
    EngineStartOutput(channels, 0);
    EngineStartMusic();
}

void StopSound(void)
{
    soundStopped = 1;
    EngineStopMusic();
    EngineStopOutput();
    EngineFreeModule();
    EngineUnloadDriver();
}
