// PNG writer: what is written reads back as the same colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dac.h"
#include "platform/png.h"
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
