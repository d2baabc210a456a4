// The music engine: sound-device drivers, modules and playback, behind the
// operations the intro calls. Every operation first writes its "engine" line
// to the trace, whatever it then does.
#pragma once
#include <cstdint>
#include <cstdio>

// 164 bytes that EngineLoadModule fills; bytes 82 to 113 are the channel
// table, one byte per channel, 255 for a channel the module does not use.
struct ModuleHeader {
    uint8_t bytes[164];
};
constexpr int moduleChannelTable = 82;
constexpr int moduleChannelCount = 32;

// Loads and starts the driver in `fileName` at `position`. `rateSetting`
// (45: kHz) and `bufferSetting` (4096: sample frames) are the output the
// intro asks for. Result 0, or a driver error code.
uint16_t EngineLoadDriver(const char *fileName, uint32_t position, uint8_t rateSetting, uint16_t bufferSetting,
                          int16_t *basePort, int16_t *irqLine, int16_t *dmaChannel);

// 1 when an expanded-memory manager is present, else 0.
uint16_t EngineEmsPresent(void);

// Loads the module from `file` at `position`; `flag` holds the EMS flag on
// entry and the result (0, or a module error code) on return.
void EngineLoadModule(FILE *file, uint32_t position, uint16_t *flag, ModuleHeader *header);

// Starts output for `channels` channels; `second` is 0.
uint16_t EngineStartOutput(uint8_t channels, uint8_t second);

// Starts the module; it plays in the background, looping, until stopped.
void EngineStartMusic(void);

// Music volume 0 to 64 (higher counts as 64).
void EngineSetMusicVolume(uint8_t volume);

// Each does nothing when there is nothing to stop, free or unload, and
// nothing at all without a driver.
void EngineStopMusic(void);
void EngineStopOutput(void);
void EngineFreeModule(void);
void EngineUnloadDriver(void);
