// Fuzz target: a driver file (*.MSE) as the music engine loads it. Driver
// files are data: whatever they hold, the load gives one of its result codes
// and nothing runs from them; the output it describes is opened on SDL's
// device (its dummy driver: no card is played to), as a run of the program
// opens it, so whatever a driver asks of the device is asked of SDL itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sound/engine/engine.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string name = MemoryFile(data, size);
    int16_t port = 0x220, irq = 5, dma = 1;
    uint16_t result = EngineLoadDriver(name.c_str(), 0, 45, 4096, &port, &irq, &dma);
    Require(result == 0 || result == 5 || result == 6 || result == 8 || result == 9 || result == 10 ||
                result == 11 || result == 13,
            "a driver load gives one of its documented results");
    Require(port == 0x220 && irq == 5 && dma == 1, "the settings are left as they are");
    if (result == 0) {
        Require(EngineStartOutput(4, 0) == 0, "a loaded driver starts its output");
        EngineStopOutput();
    }
    EngineUnloadDriver();
    ReleaseMemoryFile();
    return 0;
}
