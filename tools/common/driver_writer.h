// The driver writer: sound-device driver files (*.MSE) in the music engine's
// own format (sound/engine/driver_format.h), for data/ and test fixtures.
#pragma once
#include <cstdint>
#include <vector>

#include "sound/engine/driver_format.h"

// What a driver file says about its device: its name and version, and the
// output its start record describes, as the engine reads it.
struct DriverDescription {
    const char *deviceName;   // up to 41 characters, cut beyond
    const char *version;      // up to 7 characters, cut beyond
    DriverOutput output;
};

// The bytes of a driver file for `device`: header, two entry points, the
// start record and the stop record; the image is the whole file.
std::vector<uint8_t> DriverFileBytes(const DriverDescription &device);

// Writes `bytes` to `path` (replaced). Returns 1, or 0 when it cannot.
int WriteBytesToFile(const std::vector<uint8_t> &bytes, const char *path);
