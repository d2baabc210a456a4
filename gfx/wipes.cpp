// Screen wipes: a palette fade to black, two pixel dissolves and a melt.
#include "gfx/wipes.h"

#include "gfx/primitives.h"
#include "gfx/screen.h"
#include "platform/runtime.h"

namespace {
uint8_t Darker(uint8_t component)
{
    return component > 5 ? static_cast<uint8_t>(component - 3) : 0;
}

// Paints rows `top` to `top` + 2 of columns 2i and 2i + 1 in `colour`, the
// left column first; with `clearAbove`, row `top` - 1 of each becomes 0 first.
void PaintBlock(int16_t i, int16_t top, int16_t colour, bool clearAbove)
{
    for (int16_t column = static_cast<int16_t>(2 * i); column <= 2 * i + 1; ++column) {
        if (clearAbove) PutScreenPixel(column, static_cast<int16_t>(top - 1), 0);
        for (int16_t row = top; row < top + 3; ++row) PutScreenPixel(column, row, colour);
    }
}
}  // namespace

void FadeToBlackStep(void)
{
    for (int16_t index = 1; index <= 254; ++index) {
        PaletteEntry entry;
        GetPaletteEntry(index, &entry);
        entry.red = Darker(entry.red);
        entry.green = Darker(entry.green);
        entry.blue = Darker(entry.blue);
        SetPaletteEntry(index, &entry);
    }
}

void FadeToBlack(void)
{
    for (int step = 0; step < 30; ++step) {
        FadeToBlackStep();
        WaitTicks(2);
    }
}

void DissolveRandomPixels(int32_t count)
{
    for (int32_t n = 0; n < count; ++n) {
        const int16_t y = static_cast<int16_t>(RunTimeRand() % 200);   // first draw
        const int16_t x = static_cast<int16_t>(RunTimeRand() % 320);   // second draw
        PutScreenPixel(x, y, 0);
    }
}

void DissolveRandom(void)
{
    DissolveRandomPixels(300001);   // a count from 0 to 300,000 inclusive
}

void DissolveSteppingStart(DissolveWalk *walk)
{
    walk->x = static_cast<int16_t>(RunTimeRand() % 320);   // first draw
    walk->y = static_cast<int16_t>(RunTimeRand() % 200);   // second draw
}

void DissolveSteppingPixels(DissolveWalk *walk, int32_t count)
{
    for (int32_t n = 0; n < count; ++n) {
        // 319 and 199, not 320 and 200: the walk never comes back to column 0
        // or row 0, as on the PC.
        walk->x = static_cast<int16_t>(walk->x + 17);
        if (walk->x > 319) walk->x = static_cast<int16_t>(walk->x - 319);
        walk->y = static_cast<int16_t>(walk->y + 13);
        if (walk->y > 199) walk->y = static_cast<int16_t>(walk->y - 199);
        PutScreenPixel(walk->x, walk->y, 0);
    }
}

void DissolveStepping(void)
{
    DissolveWalk walk;
    DissolveSteppingStart(&walk);
    DissolveSteppingPixels(&walk, 100000);
}

void MeltSetUp(MeltColumnPair pairs[meltPairCount])
{
    for (int16_t i = 0; i < meltPairCount; ++i) {
        MeltColumnPair &pair = pairs[i];
        // Column i, not 2i: the pairs already painted feed the ones after them.
        pair.colour = GetScreenPixel(i, 0);
        pair.delay = static_cast<int16_t>(RunTimeRand() % 9 + 3);
        pair.position = 0;
        pair.counter = 0;
        PaintBlock(i, 0, pair.colour, false);
    }
}

void MeltStep(MeltColumnPair pairs[meltPairCount], int16_t step)
{
    for (int16_t i = 0; i < meltPairCount; ++i) {
        MeltColumnPair &pair = pairs[i];
        pair.counter = static_cast<int16_t>(pair.counter + 1);
        // Equality, as on the PC: a counter that has passed its delay (after
        // the delays drop) never moves the pair again.
        if (pair.counter != pair.delay) continue;
        pair.counter = 0;
        pair.colour = GetScreenPixel(i, static_cast<int16_t>(pair.position + 4));
        if (pair.position >= 193) continue;
        PaintBlock(i, static_cast<int16_t>(pair.position + 1), pair.colour, true);
        pair.position = static_cast<int16_t>(pair.position + 1);
    }
    if (step % 500 == 0) {
        for (int i = 0; i < meltPairCount; ++i) pairs[i].delay = static_cast<int16_t>(pairs[i].delay - 1);
    }
}

void MeltScreen(void)
{
    MeltColumnPair pairs[meltPairCount];
    MeltSetUp(pairs);
    for (int16_t step = 1; step <= meltStepCount; ++step) MeltStep(pairs, step);
}
