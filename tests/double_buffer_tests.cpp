// The DoubleBuffer, the ScratchBuffer and the ScreenBuffer: block sizes,
// results, clearing and what a copy to the screen may touch.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "headless_machine.h"
#include "gfx/double_buffer.h"
#include "gfx/pcx_picture.h"
#include "gfx/screen.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/video.h"

namespace {
// The heap hands out blocks filled with 0xAA, so a byte left uncleared shows.
constexpr uint8_t dirt = 0xAA;

// Gives each test a dirty heap and a restarted machine in which no request fails, and releases
// both shared buffers afterwards. A test that allocates a picture's ScreenBuffer has to free it
// itself.
class Buffers : public testing::Test {
protected:
    void SetUp() override
    {
        // glibc fills new blocks with the complement of the M_PERTURB byte, so 0x55 is passed to
        // get 0xAA.
        mallopt(M_PERTURB, dirt ^ 0xFF);
        Start(0);
    }
    void TearDown() override
    {
        FreeScratchBuffer();
        FreeDoubleBuffer();
        // The setting holds for the whole process, so it is turned off before tests outside this
        // fixture run.
        mallopt(M_PERTURB, 0);
    }
    // Restarts the stand-in so that the request `fromNow` requests ahead fails
    // (0: none).
    static void Start(long fromNow)
    {
        // The failing request is given as a running number, not a distance: with 12 requests
        // counted so far, Start(2) passes 14.
        StartHeadlessMachine(
            {.clock = clockVirtual, .pace = paceFast, .failAlloc = fromNow ? FarRequestCount() + fromNow : 0});
    }
};

// The block holds at least `bytes` and not a whole row more.
void ExpectBlockOf(const void *block, size_t bytes)
{
    // malloc may round a request up, so the size is checked as a range. The upper bound still
    // catches a block made one row too large. The pointer must be the one malloc returned, not one
    // inside the block.
    size_t usable = malloc_usable_size(const_cast<void *>(block));
    EXPECT_GE(usable, bytes);
    EXPECT_LT(usable, bytes + 320);
}

// Returns 0 for a size of 0, so a check on an empty tail passes.
size_t CountNot(const uint8_t *bytes, size_t size, uint8_t value)
{
    size_t n = 0;
    for (size_t i = 0; i < size; ++i) n += bytes[i] != value;
    return n;
}

// A block has one spare row beyond the visible ones, while the word count covers the visible rows
// alone: 200 rows give 201 * 320 = 64320 bytes and 200 * 160 = 32000 words. 203 is the largest row
// count whose block stays below 65536 bytes.
struct Shape {
    int16_t rows;
    size_t blockBytes;
    uint16_t wordCount;
};

// Buffers already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BufferShapes : public Buffers, public testing::WithParamInterface<Shape> {};
}  // namespace

TEST_P(BufferShapes, DoubleBufferBlockRowsAndWordCount)
{
    const Shape &s = GetParam();
    long before = FarRequestCount();
    ASSERT_EQ(CreateDoubleBuffer(s.rows), 1);
    EXPECT_EQ(FarRequestCount(), before + 1);
    ASSERT_NE(doubleBufferPixels, nullptr);
    ExpectBlockOf(doubleBufferPixels, s.blockBytes);
    EXPECT_EQ(doubleBufferRows, s.rows);
    EXPECT_EQ(doubleBufferWordCount, s.wordCount);
    // Every visible byte 0, and the spare row starts at 0 as well.
    EXPECT_EQ(CountNot(doubleBufferPixels, s.blockBytes, 0), 0u);
}

TEST_P(BufferShapes, ScratchBufferBlockRowsAndWordCount)
{
    const Shape &s = GetParam();
    ASSERT_EQ(CreateScratchBuffer(s.rows), 1);
    ExpectBlockOf(scratchBufferPixels, s.blockBytes);
    EXPECT_EQ(scratchBufferRows, s.rows);
    EXPECT_EQ(scratchBufferWordCount, s.wordCount);
    EXPECT_EQ(CountNot(scratchBufferPixels, s.blockBytes, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, BufferShapes,
                         testing::Values(Shape{200, 64320, 32000}, Shape{1, 640, 160}, Shape{100, 32320, 16000},
                                         Shape{203, 65280, 32480}),
                         [](const testing::TestParamInfo<Shape> &p) { return std::to_string(p.param.rows); });

// The earlier sizes, 100 and 50 rows, differ from the 200 asked for later, so the checks can tell
// kept values from new ones. They also show that freeing a buffer leaves its rows and word count
// as they were.
TEST_F(Buffers, FailedCreateKeepsRowsAndWordCount)
{
    ASSERT_EQ(CreateDoubleBuffer(100), 1);
    FreeDoubleBuffer();
    ASSERT_EQ(CreateScratchBuffer(50), 1);
    FreeScratchBuffer();
    Start(1);
    EXPECT_EQ(CreateDoubleBuffer(200), 0);
    EXPECT_EQ(doubleBufferPixels, nullptr);
    EXPECT_EQ(doubleBufferRows, 100);
    EXPECT_EQ(doubleBufferWordCount, 16000);
    // The failure set up before was used up by the DoubleBuffer's request, so a new one is needed
    // here.
    Start(1);
    EXPECT_EQ(CreateScratchBuffer(200), 0);
    EXPECT_EQ(scratchBufferPixels, nullptr);
    EXPECT_EQ(scratchBufferRows, 50);
    EXPECT_EQ(scratchBufferWordCount, 8000);
    // Releasing what was never made does nothing.
    FreeDoubleBuffer();
    FreeScratchBuffer();
    EXPECT_EQ(doubleBufferPixels, nullptr);
}

TEST_F(Buffers, OnlyTheNthRequestFails)
{
    // The first request succeeds, the second fails and the third succeeds again: a failure hits
    // one request and does not last. Picture b gets no block, so only a and c are freed.
    Start(2);
    PcxPicture a, b, c;
    EXPECT_NE(AllocScreenBuffer(&a), -1);
    EXPECT_EQ(AllocScreenBuffer(&b), -1);
    EXPECT_EQ(b.screenBuffer, nullptr);
    EXPECT_NE(AllocScreenBuffer(&c), -1);
    FreeScreenBuffer(&a);
    FreeScreenBuffer(&c);
}

TEST_F(Buffers, ClearUsesTheLowByteAndLeavesTheSpareRow)
{
    struct Case {
        int16_t colour;
        uint8_t fill;
    } cases[] = {{511, 0xFF}, {0, 0}, {0x1234, 0x34}, {-1, 0xFF}, {256, 0}};
    for (const Case &c : cases) {
        ASSERT_EQ(CreateDoubleBuffer(200), 1);
        ASSERT_EQ(CreateScratchBuffer(200), 1);
        // 0x5A is neither one of the fills below nor the 0 that creation leaves, so any write to
        // the spare row shows.
        std::memset(doubleBufferPixels + 64000, 0x5A, 320);
        std::memset(scratchBufferPixels + 64000, 0x5A, 320);
        ClearDoubleBuffer(c.colour);
        ClearScratchBuffer(c.colour);
        EXPECT_EQ(CountNot(doubleBufferPixels, 64000, c.fill), 0u) << "colour " << c.colour;
        EXPECT_EQ(CountNot(doubleBufferPixels + 64000, 320, 0x5A), 0u) << "colour " << c.colour;
        EXPECT_EQ(CountNot(scratchBufferPixels, 64000, c.fill), 0u) << "colour " << c.colour;
        EXPECT_EQ(CountNot(scratchBufferPixels + 64000, 320, 0x5A), 0u) << "colour " << c.colour;
        FreeScratchBuffer();
        FreeDoubleBuffer();
    }
}

TEST_F(Buffers, ClearOfFewerRowsStopsAtThem)
{
    ASSERT_EQ(CreateDoubleBuffer(1), 1);
    doubleBufferPixels[320] = 0x5A;
    ClearDoubleBuffer(7);
    EXPECT_EQ(CountNot(doubleBufferPixels, 320, 7), 0u);
    EXPECT_EQ(doubleBufferPixels[320], 0x5A);
}

namespace {
// The byte count is rows * 320, but stops at 64000: 203 rows would be 64960.
struct FlipCase {
    int16_t rows;
    size_t bytes;   // screen bytes the flip writes
};

class Flip : public Buffers, public testing::WithParamInterface<FlipCase> {};
}  // namespace

// The flip moves the DoubleBuffer's word count from the start of the block it
// is given: the visible rows and nothing else, never the spare row, never
// past the end of screen memory.
TEST_P(Flip, WritesTheVisibleRowsOnly)
{
    const FlipCase &c = GetParam();
    ASSERT_EQ(CreateDoubleBuffer(c.rows), 1);
    size_t block = static_cast<size_t>(c.rows + 1) * 320;
    // The pattern fills the spare row too, so copying it would show on the screen. As 251 does not
    // divide 320, neighbouring rows differ and a copy starting a row off fails the comparison.
    for (size_t i = 0; i < block; ++i) doubleBufferPixels[i] = static_cast<uint8_t>(1 + i % 251);
    std::memset(screenMemory, 0xEE, screenBytes);
    FlipToScreen(doubleBufferPixels);
    EXPECT_EQ(std::memcmp(screenMemory, doubleBufferPixels, c.bytes), 0);
    EXPECT_EQ(CountNot(screenMemory + c.bytes, screenBytes - c.bytes, 0xEE), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, Flip,
                         testing::Values(FlipCase{200, 64000}, FlipCase{1, 320}, FlipCase{100, 32000},
                                         FlipCase{203, 64000}),
                         [](const testing::TestParamInfo<FlipCase> &p) { return std::to_string(p.param.rows); });

TEST_F(Buffers, FlipCountIsTheDoubleBuffersWhateverTheSource)
{
    // Ten rows make 1600 words, so the flip must stop after 3200 bytes although its source holds
    // 200 rows.
    ASSERT_EQ(CreateDoubleBuffer(10), 1);
    ASSERT_EQ(CreateScratchBuffer(200), 1);
    std::memset(scratchBufferPixels, 0x33, 64000);
    std::memset(screenMemory, 0xEE, screenBytes);
    FlipToScreen(scratchBufferPixels);
    EXPECT_EQ(CountNot(screenMemory, 3200, 0x33), 0u);
    EXPECT_EQ(CountNot(screenMemory + 3200, screenBytes - 3200, 0xEE), 0u);

    // And the ScratchBuffer's copy uses its own count.
    std::memset(doubleBufferPixels, 0x44, 3520);
    std::memset(screenMemory, 0xEE, screenBytes);
    CopyScratchToScreen(scratchBufferPixels);
    EXPECT_EQ(CountNot(screenMemory, screenBytes, 0x33), 0u);
}

TEST_F(Buffers, ScreenBufferIs64001BytesAndPicturesCopyWhole)
{
    PcxPicture picture;
    ASSERT_NE(AllocScreenBuffer(&picture), -1);
    ASSERT_NE(picture.screenBuffer, nullptr);
    ExpectBlockOf(picture.screenBuffer, screenBufferBytes);
    // Byte 64000, the one past the picture, gets 64000 % 253 = 244. If a copy took it along, the
    // spare row of the DoubleBuffer would no longer be all 0.
    for (int i = 0; i < screenBufferBytes; ++i) picture.screenBuffer[i] = static_cast<uint8_t>(i % 253);

    std::memset(screenMemory, 0xEE, screenBytes);
    CopyPictureToScreen(&picture);
    EXPECT_EQ(std::memcmp(screenMemory, picture.screenBuffer, screenBytes), 0);

    ASSERT_EQ(CreateDoubleBuffer(200), 1);
    CopyPictureToDoubleBuffer(&picture);
    EXPECT_EQ(std::memcmp(doubleBufferPixels, picture.screenBuffer, 64000), 0);
    EXPECT_EQ(CountNot(doubleBufferPixels + 64000, 320, 0), 0u);   // the spare row stays
    FreeScreenBuffer(&picture);
}

TEST_F(Buffers, PutBufferPixelWritesTheLowByteAtYTimes320PlusX)
{
    ASSERT_EQ(CreateDoubleBuffer(200), 1);
    // Coordinates are not clipped, only the sum counts: (320, 0) is the first pixel of row 1, (-1,
    // 1) the last of row 0, and (10, 200) falls in the spare row. Callers must keep the offset
    // inside the block.
    struct Case {
        int16_t x, y;
        int16_t colour;
        size_t offset;
        uint8_t value;
    } cases[] = {{0, 0, 5, 0, 5}, {319, 199, 0x1FF, 63999, 0xFF}, {320, 0, 9, 320, 9}, {-1, 1, 3, 319, 3},
                 {10, 200, 4, 64010, 4}};
    for (const Case &c : cases) {
        PutBufferPixel(c.x, c.y, c.colour);
        EXPECT_EQ(doubleBufferPixels[c.offset], c.value) << c.x << "," << c.y;
    }
}
