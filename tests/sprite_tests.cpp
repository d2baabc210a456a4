// Sprites: cutting cells, drawing with colour 0 clear, the edges of the
// screen, and the operations the intro does not use.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/double_buffer.h"
#include "gfx/sprite.h"
#include "gfx/screen.h"
#include "platform/memory.h"

namespace {
// A sheet where every pixel tells where it lies: value 1 + (x + 3y) mod 250,
// never 0, and the separator lines of an 11 x 11 grid in colour 0.
struct Sheet {
    // Points into `block` and does not own it, so the picture is good only while this Sheet lives,
    // and a copied Sheet would still point at the first one's pixels.
    PcxPicture picture;
    std::vector<uint8_t> block;
    Sheet() : block(screenBufferBytes)
    {
        picture.screenBuffer = block.data();
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) block[static_cast<size_t>(y * 320 + x)] = Mark(x, y);
        }
        // The first byte behind the 320 x 200 pixels, so the block has to be larger than 64000
        // bytes.
        block[64000] = 0xEE;
    }
    // Mark(13, 1) is 1 + 16 = 17 and Mark(1, 37) is 1 + 112 = 113. One step right adds 1 and one
    // step down adds 3, so a cell cut one pixel off shows up.
    static uint8_t Mark(int x, int y) { return static_cast<uint8_t>(1 + (x + 3 * y) % 250); }
};

class Sprites : public testing::Test {
protected:
    void SetUp() override
    {
        // Lets TearDown free the sprite even in a test that never calls InitSprite.
        std::memset(&sprite, 0, sizeof sprite);
        // The double buffer is global and outlives a test, so it is made once and only cleared
        // after that.
        if (!doubleBufferPixels) {
            ASSERT_EQ(CreateDoubleBuffer(200), 1);
        }
        ClearDoubleBuffer(0);
        // Row 200, just below the visible rows, serves as a guard: ClearDoubleBuffer does not
        // reach it, and tests look there for writes past the screen.
        std::memset(doubleBufferPixels + 64000, 0, 320);
        // Sprite sizes come from these globals at the time of the call, so they must be set before
        // InitSprite. TearDown puts 16 back for whatever runs next.
        spriteWidth = 11;
        spriteHeight = 11;
    }
    void TearDown() override
    {
        FreeSprite(&sprite);
        spriteWidth = 16;
        spriteHeight = 16;
    }
    // Gives `sprite` one frame whose pixel (k, r) is `value(k, r)`.
    template <typename F> void MakeFrame(F value)
    {
        // Resets the position and takes a new background block. Set x and y after MakeFrame, and
        // free a sprite already set up before calling it again.
        InitSprite(&sprite, 0, 0, 0, 0, 0, 0);
        Sheet sheet;
        for (int r = 0; r < spriteHeight; ++r) {
            // Cell (0, 0) begins at (1, 1), behind the separator row and column, hence the + 1 on
            // both.
            for (int k = 0; k < spriteWidth; ++k) sheet.block[static_cast<size_t>((r + 1) * 320 + k + 1)] = value(k, r);
        }
        GrabSpriteFrame(&sheet.picture, &sprite, 0, 0, 0);
    }
    uint8_t At(int x, int y) const { return doubleBufferPixels[y * 320 + x]; }
    Sprite sprite;
};
}  // namespace

TEST_F(Sprites, InitSpriteSetsUpFromTheCurrentSize)
{
    // The last four arguments all differ, so a swap between the user words would be seen.
    InitSprite(&sprite, -5, 7, 1, 2, 3, 4);
    EXPECT_EQ(sprite.x, -5);
    EXPECT_EQ(sprite.y, 7);
    EXPECT_EQ(sprite.previousX, -5);
    EXPECT_EQ(sprite.previousY, 7);
    EXPECT_EQ(sprite.width, 11);
    EXPECT_EQ(sprite.height, 11);
    EXPECT_EQ(sprite.userWordA, 1);
    EXPECT_EQ(sprite.userWordB, 2);
    EXPECT_EQ(sprite.userWordD, 3) << "the 6th argument goes to the fourth word";
    EXPECT_EQ(sprite.userWordC, 4);
    EXPECT_EQ(sprite.frameIndex, 0);
    EXPECT_EQ(sprite.frameCount, 0);
    EXPECT_NE(sprite.backgroundSave, nullptr);
    for (uint8_t *frame : sprite.frames) EXPECT_EQ(frame, nullptr);
}

TEST_F(Sprites, GrabCutsTheCellBetweenTheSeparatorLines)
{
    Sheet sheet;
    InitSprite(&sprite, 0, 0, 0, 0, 0, 0);
    struct Cell {
        // Cells are 12 apart, 11 pixels and a separator: left is 1 + 12 * column and top is 1 + 12
        // * row, so cell (10, 8) starts at (121, 97).
        int column, row, left, top;
    } cells[] = {{0, 3, 1, 37}, {1, 0, 13, 1}, {10, 8, 121, 97}};
    for (const Cell &c : cells) {
        // A grab does not release the image the frame held before.
        uint8_t *before = sprite.frames[0];
        GrabSpriteFrame(&sheet.picture, &sprite, 0, static_cast<int16_t>(c.column), static_cast<int16_t>(c.row));
        EXPECT_NE(sprite.frames[0], before);
        // Freed only after the comparison. Released before the grab, the block could be handed out
        // again at the same address and the check above would fail. On the first pass it is null.
        FarFree(before);
        for (int r = 0; r < 11; ++r) {
            for (int k = 0; k < 11; ++k) {
                ASSERT_EQ(sprite.frames[0][r * 11 + k], Sheet::Mark(c.left + k, c.top + r))
                    << "cell (" << c.column << ", " << c.row << ") pixel " << k << ", " << r;
            }
        }
    }
    EXPECT_EQ(sprite.frameCount, 3) << "every grab counts, whichever frame it fills";
}

TEST_F(Sprites, DrawPutsTheFrameAtItsPositionWithColourZeroClear)
{
    // Every third diagonal is clear and column 10 is 255, the highest colour: (1, 1) gives 102,
    // (10, 1) gives 255, (10, 2) gives 0. The background colour 7 is not among the values.
    MakeFrame([](int k, int r) { return static_cast<uint8_t>((k + r) % 3 == 0 ? 0 : (k == 10 ? 255 : 100 + k + r)); });
    ClearDoubleBuffer(7);
    sprite.x = 10;
    // Row 124 starts at byte 39680, beyond what a signed 16-bit offset can hold.
    sprite.y = 124;
    DrawSprite(&sprite);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int k = x - 10, r = y - 124;
            bool inside = k >= 0 && k < 11 && r >= 0 && r < 11;
            uint8_t expected = 7;
            if (inside && (k + r) % 3 != 0) expected = static_cast<uint8_t>(k == 10 ? 255 : 100 + k + r);
            ASSERT_EQ(At(x, y), expected) << x << ", " << y;
        }
    }
}

TEST_F(Sprites, PixelsOffTheScreenAreSkipped)
{
    MakeFrame([](int, int) { return uint8_t{9}; });
    struct Place {
        // The four edges, two corners, and two places wholly off the screen. At x = -5 six columns
        // remain, at x = 315 five.
        int x, y;
    } places[] = {{-5, 50}, {315, 50}, {100, -6}, {100, 195}, {-3, -3}, {316, 196}, {-20, 20}, {400, 300}};
    for (const Place &p : places) {
        ClearDoubleBuffer(0);
        std::memset(doubleBufferPixels + 64000, 0, 320);
        sprite.x = static_cast<int16_t>(p.x);
        sprite.y = static_cast<int16_t>(p.y);
        DrawSprite(&sprite);
        // Runs one row further than the screen, so the sprite at y = 195 would be caught writing
        // into row 200. Checking whole rows also catches pixels that wrap to the other side.
        for (int y = 0; y < 201; ++y) {
            for (int x = 0; x < 320; ++x) {
                bool covered = y < 200 && x >= p.x && x < p.x + 11 && y >= p.y && y < p.y + 11;
                ASSERT_EQ(At(x, y), covered ? 9 : 0) << "at (" << p.x << ", " << p.y << "): pixel " << x << ", " << y;
            }
        }
    }
}

TEST_F(Sprites, AnEmptyFrameDrawsNothing)
{
    InitSprite(&sprite, 50, 50, 0, 0, 0, 0);
    ClearDoubleBuffer(3);
    DrawSprite(&sprite);
    DrawSpriteScaled(&sprite, 20.0f);
    // Another slot that was never filled, to show that the test for an empty frame follows
    // frameIndex.
    sprite.frameIndex = 5;
    DrawSprite(&sprite);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(doubleBufferPixels[i], 3);

    // MakeFrame takes a new background block, so the old one has to be released first.
    FreeSprite(&sprite);
    MakeFrame([](int, int) { return uint8_t{0}; });
    DrawSprite(&sprite);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(doubleBufferPixels[i], 3) << "an all-zero frame is all clear";
}

TEST_F(Sprites, FreeReleasesTheBackgroundAndEveryFrame)
{
    Sheet sheet;
    InitSprite(&sprite, 0, 0, 0, 0, 0, 0);
    GrabSpriteFrame(&sheet.picture, &sprite, 0, 0, 0);
    GrabSpriteFrame(&sheet.picture, &sprite, 23, 1, 1);
    // Taken after the two good grabs, so any request counted from here on belongs to the refused
    // indices 24 and -1.
    long before = FarRequestCount();
    GrabSpriteFrame(&sheet.picture, &sprite, 24, 1, 1);
    GrabSpriteFrame(&sheet.picture, &sprite, -1, 1, 1);
    EXPECT_EQ(FarRequestCount(), before) << "frames outside 0 to 23 take no block";
    EXPECT_EQ(sprite.frameCount, 2);
    ASSERT_NE(sprite.frames[23], nullptr);
    // Cell (1, 1) starts at (13, 13), so the value is 1 + 13 + 39 = 53.
    EXPECT_EQ(sprite.frames[23][0], Sheet::Mark(13, 13));
    // TearDown releases them all; the sanitizer build sees any leak or double
    // release.
}

TEST_F(Sprites, OverlapIsSevenEighthsOfTheSize)
{
    // Seven eighths of 16 is 14: sprites 13 apart overlap and 14 apart do not. `a` and `b` skip
    // InitSprite and hold width 0, so the size must come from these globals.
    spriteWidth = 16;
    spriteHeight = 16;
    Sprite a{}, b{};
    struct Case {
        int ax, ay, bx, by, expected;
    } cases[] = {{0, 0, 13, 13, 1}, {14, 0, 0, 0, 0}, {0, 0, 0, 14, 0}, {0, 0, -13, 13, 1},
                 {100, 100, 100, 100, 1}, {-32768, 0, 32767, 0, 1}};
    for (const Case &c : cases) {
        a.x = static_cast<int16_t>(c.ax);
        a.y = static_cast<int16_t>(c.ay);
        b.x = static_cast<int16_t>(c.bx);
        b.y = static_cast<int16_t>(c.by);
        EXPECT_EQ(SpritesOverlap(&a, &b), c.expected) << c.ax << "," << c.ay << " / " << c.bx << "," << c.by;
    }
}

TEST_F(Sprites, ScaledDrawResamplesIntoASquare)
{
    // Values run from 1 to 121, each used once and none clear, so every drawn pixel names its
    // source.
    MakeFrame([](int k, int r) { return static_cast<uint8_t>(1 + k + 11 * r); });
    sprite.x = 20;
    sprite.y = 30;
    DrawSpriteScaled(&sprite, 22.0f);
    for (int r = 0; r < 22; ++r) {
        // At twice the size each source pixel covers 2 x 2: target (5, 3) shows source (2, 1),
        // which is 14.
        for (int k = 0; k < 22; ++k) ASSERT_EQ(At(20 + k, 30 + r), 1 + k / 2 + 11 * (r / 2)) << k << ", " << r;
    }
    EXPECT_EQ(At(42, 30), 0);
    EXPECT_EQ(At(20, 52), 0);

    ClearDoubleBuffer(0);
    // The step is about 1.86, so the columns read are 0, 1, 3, 5 and 7.
    DrawSpriteScaled(&sprite, 5.9f);   // five pixels, every 11/5.9 source pixels
    int drawn = 0;
    for (int i = 0; i < 64000; ++i) drawn += doubleBufferPixels[i] != 0;
    EXPECT_EQ(drawn, 25);
    EXPECT_EQ(At(20, 30), 1);
    EXPECT_EQ(At(21, 30), 2) << "column accumulator 1.86 truncates to 1";
    EXPECT_EQ(At(20, 31), 12);
}

TEST_F(Sprites, BackgroundSaveAndRestoreInScreenAndBuffer)
{
    // Only columns 315 to 319 are on the screen; the other six must be neither saved from nor
    // restored to the next row.
    InitSprite(&sprite, 315, 20, 0, 0, 0, 0);
    for (int i = 0; i < 64000; ++i) screenMemory[i] = static_cast<uint8_t>(i % 199);
    SaveSpriteBackground(&sprite);
    std::vector<uint8_t> saved(screenMemory, screenMemory + 64000);
    std::memset(screenMemory, 0, 64000);
    RestoreSpriteBackground(&sprite);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool under = x >= 315 && y >= 20 && y < 31;
            ASSERT_EQ(screenMemory[y * 320 + x], under ? saved[static_cast<size_t>(y * 320 + x)] : 0) << x << ", " << y;
        }
    }

    sprite.x = 3;
    // Ten of the eleven rows fit. The last would fall on guard row 200, which has to stay 0.
    sprite.y = 190;
    for (int i = 0; i < 64000; ++i) doubleBufferPixels[i] = static_cast<uint8_t>(i % 13);
    SaveSpriteBackgroundInBuffer(&sprite);
    ClearDoubleBuffer(200);
    RestoreSpriteBackgroundInBuffer(&sprite);
    for (int y = 0; y < 201; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool under = x >= 3 && x < 14 && y >= 190 && y < 200;
            uint8_t expected = static_cast<uint8_t>(y == 200 ? 0 : (under ? (y * 320 + x) % 13 : 200));
            ASSERT_EQ(At(x, y), expected) << x << ", " << y;
        }
    }
}

TEST_F(Sprites, DrawToScreenDrawsTheSamePixels)
{
    MakeFrame([](int k, int r) { return static_cast<uint8_t>(k == r ? 0 : 40 + k); });
    // Fill colour 1 lies outside the frame's inks 40 to 50, so the clear diagonal must show it
    // unchanged.
    sprite.x = 300;
    sprite.y = 100;
    std::memset(screenMemory, 1, 64000);
    DrawSpriteToScreen(&sprite);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int k = x - 300, r = y - 100;
            bool ink = k >= 0 && k < 11 && r >= 0 && r < 11 && k != r;
            ASSERT_EQ(screenMemory[y * 320 + x], ink ? 40 + k : 1) << x << ", " << y;
        }
    }
}
