// The music engine's own parts: the driver file reader and the module reader.
#pragma once
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "sound/engine/driver_format.h"
#include "sound/engine/engine.h"
#include "sound/engine/player.h"

// The most a driver or module file may hold from its position on: 64 MiB, far
// above any real one (a driver image is at most 64 KiB, the show's module is
// under 1 MiB). A larger file is refused before anything is read from it.
constexpr uint64_t largestFileBytes = uint64_t{64} << 20;

// True when `file` (a file on disk) holds more than largestFileBytes from
// `position` on. A stream with no file behind it is not measured here; its
// reader stops at the bound instead.
inline bool FileTooLarge(FILE *file, uint32_t position)
{
    struct stat st;
    int fd = fileno(file);
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= static_cast<off_t>(position)) return false;
    return static_cast<uint64_t>(st.st_size) - position > largestFileBytes;
}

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
