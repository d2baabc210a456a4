// The music engine when memory runs out: each "no memory" result reached by
// really running out, in a child process whose address space is capped.
#include "sound/engine/engine.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/offline_sink.h"
#include "tests/test_files.h"
#include "sound/engine/driver_format.h"
#include "tools/common/driver_writer.h"
#include "tools/common/gdm_writer.h"

namespace {
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator aborts instead of failing under a cap.
constexpr bool memoryCapsWork = false;
#else
constexpr bool memoryCapsWork = true;
#endif

void Sink(const int16_t *, int, void *) {}

// Caps the address space at what is mapped now plus `spareBytes`.
void CapMemory(size_t spareBytes)
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + spareBytes;
    setrlimit(RLIMIT_AS, &limit);
}

// Uses up the heap in blocks of `block` bytes, then gives `giveBack` of them
// back, so that only small requests can still be met.
void UseUpTheHeap(size_t block, int giveBack)
{
    std::vector<void *> held;
    while (void *p = std::malloc(block)) held.push_back(p);
    for (int i = 0; i < giveBack && !held.empty(); ++i) {
        std::free(held.back());
        held.pop_back();
    }
}

uint16_t LoadDriver(uint16_t bufferFrames, const std::string &file = std::string(TESSALY_DATA_DIR) + "/SB16.MSE")
{
    int16_t port = 0x220, irq = 5, dma = 1;
    return EngineLoadDriver(file.c_str(), 0, 45, bufferFrames, &port, &irq, &dma);
}
}  // namespace

// Each case runs in a child: the engine's own allocations must fail there and
// nowhere else, and no audio thread may be left in the test process.
TEST(EngineMemory, NoMemoryForTheDriverImageGivesNine)
{
    if (!memoryCapsWork) GTEST_SKIP() << "no memory caps under AddressSanitizer";
    // A driver whose image is 60,000 bytes.
    DataCopy dirFolder;
    std::string dir = dirFolder.Path();
    std::vector<uint8_t> bytes = DriverFileBytes({"Big", "1.00", 5000, 45454, 256, 16384, 2, 16});
    bytes.resize(60000, 0);
    bytes[driverImageSizeOffset] = 60000 & 0xFF;
    bytes[driverImageSizeOffset + 1] = 60000 >> 8;
    WriteWholeFile(dir + "/BIG.MSE", bytes);
    EXPECT_EXIT(
        {
            AudioUseOfflineSink(44100, Sink, nullptr);
            CapMemory(0);
            UseUpTheHeap(4096, 3);   // room for the file's buffers, not for the image
            std::_Exit(LoadDriver(4096, dir + "/BIG.MSE"));
        },
        ::testing::ExitedWithCode(9), "");
}

TEST(EngineMemory, NoMemoryForTheMixingBufferGivesEight)
{
    if (!memoryCapsWork) GTEST_SKIP() << "no memory caps under AddressSanitizer";
    EXPECT_EXIT(
        {
            // The mixing buffer holds a retrace of frames at the output's
            // rate: at 20 MHz, 2.3 MB.
            AudioUseOfflineSink(20000000, Sink, nullptr);
            CapMemory(0);
            UseUpTheHeap(4096, 3);
            // A driver of 196 bytes fits; the mixing buffer does not.
            std::_Exit(LoadDriver(16384));
        },
        ::testing::ExitedWithCode(8), "");
}

// Loads a one-channel module padded (a hole in the file) to `bytes` under a
// cap of 32 MB more than the process holds, and expects `flag`.
void ExpectPaddedModuleFlag(off_t bytes, int flag)
{
    DataCopy dirFolder;
    std::string dir = dirFolder.Path();
    std::string path = dir + "/big.gdm";
    GdmModule m = EmptyGdmModule();
    m.panning[0] = 8;
    m.orders = {0};
    m.patterns.resize(1);
    m.samples.resize(1);
    ASSERT_TRUE(WriteGdmFile(m, path.c_str(), nullptr));
    ASSERT_EQ(truncate(path.c_str(), bytes), 0);
    EXPECT_EXIT(
        {
            AudioUseOfflineSink(44100, Sink, nullptr);
            if (LoadDriver(4096) != 0) std::_Exit(100);
            FILE *file = std::fopen(path.c_str(), "rb");
            CapMemory(32u << 20);
            uint16_t result = 0;
            ModuleHeader header;
            EngineLoadModule(file, 0, &result, &header);
            std::_Exit(result);
        },
        ::testing::ExitedWithCode(flag), "");
}

// 64 MiB, the most a module may hold: read, and no memory for it.
TEST(EngineMemory, AModuleLargerThanTheMemoryGivesFour)
{
    if (!memoryCapsWork) GTEST_SKIP() << "no memory caps under AddressSanitizer";
    ExpectPaddedModuleFlag(64L << 20, 4);
}

// A file over 64 MiB (here 512 MB) is not a module and is refused unread:
// under the same cap it gives 2, never 4.
TEST(EngineMemory, AModuleFileOver64MiBIsRefusedUnread)
{
    if (!memoryCapsWork) GTEST_SKIP() << "no memory caps under AddressSanitizer";
    ExpectPaddedModuleFlag(512L << 20, 2);
}
