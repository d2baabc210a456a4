// The music engine's own parts: the driver file reader and the module reader.
#pragma once
#include <cstdint>
#include <cstdio>

#include "sound/engine/engine.h"
#include "sound/engine/player.h"

// The output a driver's start record describes.
struct DriverOutput {
    uint16_t lowestRateHz;
    uint16_t highestRateHz;
    uint16_t smallestBufferFrames;
    uint16_t largestBufferFrames;
    uint8_t channels;   // 1 or 2
    uint8_t bits;       // 8 or 16
};

// Reads and checks the driver at `position` of `fileName`. Returns 0 with the
// image in `*image` (release with std::free) and its output in `*output`, or
// a driver result code (engine.h) with nothing held.
uint16_t ReadDriverFile(const char *fileName, uint32_t position, uint8_t **image, DriverOutput *output);

// A module as the engine holds it. `player` is null for a module that uses
// no channel: it plays silence. `calls` is the player's table while `player`
// is set.
struct HeldModule {
    const PlayerCalls *calls;
    openmpt_module_ext *ext;
    openmpt_module *player;
    openmpt_module_ext_interface_interactive interactive;
    int32_t playerChannels;
};

// Reads the module from `file` at `position` to its end, fills `header` and
// `*module`. Returns 0, or a module result code (engine.h) with nothing held.
uint16_t ReadModuleFile(FILE *file, uint32_t position, ModuleHeader *header, HeldModule *module);

// Releases what ReadModuleFile made.
void ReleaseModule(HeldModule *module);
