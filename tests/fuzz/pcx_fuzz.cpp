// Fuzz target: a picture file as the PCX loader reads it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/pcx.h"
#include "platform/dac.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string name = MemoryFile(data, size);

    // The decoder into a block of exactly 64,001 bytes: nothing may be
    // written outside it, and every palette component keeps to 6 bits.
    PcxPicture picture;
    std::memset(&picture, 0, sizeof picture);
    picture.screenBuffer = static_cast<uint8_t *>(std::malloc(64001));
    LoadPcx(name.c_str(), &picture, static_cast<int16_t>(size & 1));
    for (const PaletteEntry &entry : picture.palette) {
        Require(entry.red < 64 && entry.green < 64 && entry.blue < 64, "palette components are 6-bit");
    }
    for (int i = 0; i < 768; ++i) Require(DacBytes()[i] < 64, "the DAC keeps 6 bits");
    std::free(picture.screenBuffer);

    // The intro's one-call form into a 64,000-byte destination.
    uint8_t *destination = static_cast<uint8_t *>(std::malloc(64000));
    LoadPictureInto(name.c_str(), destination);
    std::free(destination);
    ReleaseMemoryFile();
    return 0;
}
