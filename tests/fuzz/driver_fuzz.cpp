// Fuzz target: a driver file (*.MSE) as the music engine loads it. Driver
// files are data: whatever they hold, the load gives one of its result codes
// and nothing runs from them.
#include <cstdint>
#include <string>

#include "platform/audio.h"
#include "platform/headless/offline_sink.h"
#include "sound/engine/engine.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
void DiscardSound(const int16_t *, int, void *) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The output goes to a sink that the (virtual) clock drives: no device.
    AudioUseOfflineSink(44100, DiscardSound, nullptr);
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
