// Writes the six sound-device driver files of the driver table into a folder
// (default: the current one): what each card of the time could play.
#include <cstdio>
#include <string>

#include "tools/common/driver_writer.h"

namespace {
struct DriverFile {
    const char *fileName;
    DriverDescription device;
};

// Rates, channels and sample bits of each card; buffers of 256 to 16384 frames.
const DriverFile drivers[6] = {
    {"GUS.MSE", {"Gravis Ultrasound", "1.00", 4000, 44100, 256, 16384, 2, 16}},
    {"SB1X.MSE", {"Sound Blaster 1.x", "1.00", 4000, 22050, 256, 16384, 1, 8}},
    {"SB2X.MSE", {"Sound Blaster 2.x", "1.00", 4000, 44100, 256, 16384, 1, 8}},
    {"SBPRO.MSE", {"Sound Blaster Pro", "1.00", 4000, 22050, 256, 16384, 2, 8}},
    {"SB16.MSE", {"Sound Blaster 16", "1.00", 5000, 45454, 256, 16384, 2, 16}},
    {"PAS.MSE", {"Pro Audio Spectrum 16", "1.00", 4000, 44100, 256, 16384, 2, 16}},
};
}  // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    for (const DriverFile &d : drivers) {
        std::string path = folder + "/" + d.fileName;
        if (!WriteBytesToFile(DriverFileBytes(d.device), path.c_str())) {
            std::fprintf(stderr, "make-drivers: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
