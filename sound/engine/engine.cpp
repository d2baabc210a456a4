// The music engine's operations. Until the module player is in place every
// driver start reports that the device does not respond, so the show runs in
// silence.
#include "sound/engine/engine.h"

#include "platform/files.h"
#include "platform/trace.h"

uint16_t EngineLoadDriver(const char *fileName, uint32_t, uint8_t, uint16_t, int16_t *, int16_t *, int16_t *)
{
    TraceLine("engine LoadDriver %s", fileName);
    return FileCanOpen(fileName) ? 6 : 10;
}

uint16_t EngineEmsPresent(void)
{
    TraceLine("engine EmsPresent");
    return 0;
}

void EngineLoadModule(FILE *, uint32_t, uint16_t *flag, ModuleHeader *)
{
    TraceLine("engine LoadModule");
    *flag = 2;
}

uint16_t EngineStartOutput(uint8_t channels, uint8_t second)
{
    TraceLine("engine StartOutput %u %u", channels, second);
    return 0;
}

void EngineStartMusic(void)
{
    TraceLine("engine StartMusic");
}

void EngineSetMusicVolume(uint8_t volume)
{
    TraceLine("engine SetMusicVolume %u", volume);
}

void EngineStopMusic(void)
{
    TraceLine("engine StopMusic");
}

void EngineStopOutput(void)
{
    TraceLine("engine StopOutput");
}

void EngineFreeModule(void)
{
    TraceLine("engine FreeModule");
}

void EngineUnloadDriver(void)
{
    TraceLine("engine UnloadDriver");
}
