// Fuzz target: a module file as the music engine loads it and fills the
// ModuleHeader, then plays a little of it through the mixer.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/headless/offline_sink.h"
#include "sound/engine/engine.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/common/driver_writer.h"

namespace {
void DiscardSound(const int16_t *, int, void *) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A driver held for the whole run, its output to a sink that the virtual
    // clock drives.
    AudioUseOfflineSink(44100, DiscardSound, nullptr);
    DriverDescription device{"Fuzz output", "1.0", {4000, 48000, 64, 4096, 2, 16}};
    std::vector<uint8_t> driver = DriverFileBytes(device);
    std::string name = MemoryFile(driver.data(), driver.size());
    int16_t port = 0, irq = 0, dma = 0;
    Require(EngineLoadDriver(name.c_str(), 0, 45, 4096, &port, &irq, &dma) == 0, "the fuzz driver loads");
    ReleaseMemoryFile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string name = MemoryFile(data, size);
    FILE *file = std::fopen(name.c_str(), "rb");
    Require(file != nullptr, "the memory file opens");
    ModuleHeader header;
    for (uint8_t &b : header.bytes) b = 0xA5;
    uint16_t flag = 0;
    EngineLoadModule(file, 0, &flag, &header);
    std::fclose(file);
    ReleaseMemoryFile();
    Require(flag <= 5, "a module load gives one of its documented results");
    if (flag != 0) return 0;

    Require(header.bytes[0] == 1 || header.bytes[0] == 2, "the header names the kind of module");
    int channels = 0;
    for (int c = 0; c < moduleChannelCount; ++c) {
        uint8_t pan = header.bytes[moduleChannelTable + c];
        Require(pan <= 16 || pan == 255, "channel table entries are a panning or 255");
        if (pan != 255) ++channels;
    }
    // Play about a tenth of a second: the mixer renders it into the sink.
    EngineStartOutput(static_cast<uint8_t>(channels), 0);
    EngineStartMusic();
    for (int tick = 0; tick < 2; ++tick) WaitNextTick();
    EngineStopMusic();
    EngineStopOutput();
    EngineFreeModule();
    return 0;
}
