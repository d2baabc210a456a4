// PNG writer: what is written reads back as the same colours.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "platform/shared/png.h"
#include "tests/test_files.h"

TEST(Png, PalettedFrameReadsBackThroughTheDac)
{
    std::vector<uint8_t> pixels(320 * 200);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 5) & 63);
    ScratchFolder scratch("png");
    std::string path = scratch.Path("paletted.png");
    ASSERT_TRUE(WritePalettedPng(path.c_str(), pixels.data(), 320, 200, dac, 5, 6));

    int w = 0, h = 0;
    unsigned char *rgb = nullptr;
    ASSERT_TRUE(ReadPngRgb(path.c_str(), &w, &h, &rgb));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(rgb[i * 3 + static_cast<size_t>(c)], DacComponentTo8(dac[pixels[i] * 3 + c])) << "pixel " << i;
        }
    }
    std::free(rgb);
}

TEST(Png, DacComponentsSpanTheFullRange)
{
    EXPECT_EQ(DacComponentTo8(0), 0);
    EXPECT_EQ(DacComponentTo8(63), 255);
    for (int v = 1; v < 64; ++v) EXPECT_GT(DacComponentTo8(static_cast<uint8_t>(v)), DacComponentTo8(static_cast<uint8_t>(v - 1)));
}

TEST(Png, UnwritablePathFails)
{
    uint8_t rgb[3] = {1, 2, 3};
    EXPECT_FALSE(WriteRgbPng("/nonexistent-dir/x.png", rgb, 1, 1));
}

// A picture of noise: it compresses to far more than a few hundred bytes.
std::vector<uint8_t> Noise()
{
    std::vector<uint8_t> pixels(320 * 200);
    uint32_t x = 12345;
    for (uint8_t &p : pixels) {
        x = x * 1103515245u + 12345u;
        p = static_cast<uint8_t>(x >> 24);
    }
    return pixels;
}

// A write that fails part way gives the reason in errno and leaves no file.
// Run in a child, whose file size limit makes every write past 1000 bytes
// fail (EFBIG), as a full disk makes them fail with ENOSPC.
TEST(Png, AFailedWriteLeavesNoFileAndSaysWhy)
{
    ScratchFolder scratch("png");
    std::string path = scratch.Path("cut.png");
    std::vector<uint8_t> pixels = Noise();
    uint8_t dac[768] = {};
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        errno = 0;
        bool written = WritePalettedPng(path.c_str(), pixels.data(), 320, 200, dac, 5, 6);
        _exit(written ? 10 : errno == EFBIG ? 0 : 11);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: written whole, 11: errno not EFBIG";
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the part-written file was left";
}

// What is not a file on disk is never removed: a link to /dev/full stays.
TEST(Png, AFailedWriteToADeviceLeavesTheDevice)
{
    ScratchFolder scratch("png");
    std::string link = scratch.Path("full.png");
    ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
    std::vector<uint8_t> pixels = Noise();
    uint8_t dac[768] = {};
    errno = 0;
    EXPECT_FALSE(WritePalettedPng(link.c_str(), pixels.data(), 320, 200, dac, 5, 6));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(access(link.c_str(), F_OK), 0) << "the link to the device was removed";
    std::remove(link.c_str());
}
