// Screen wipes: a palette fade to black, two pixel dissolves and a melt.
//
// Each wipe works on screen memory (or the DAC) directly, on whatever picture
// mode 13h shows, and takes it off the screen. The dissolves and the melt run
// as fast as the processor allows; each also comes in parts (a step, a slice
// of pixels) that a scene can spread over frames, with the same pixels and the
// same draws of rand as the whole wipe.
#pragma once
#include <cstdint>

// One step of the fade: every component of DAC entries 1 to 254 above 5 loses
// 3, the others become 0. Entries 0 and 255 stay. No wait.
void FadeToBlackStep(void);

// 30 fade steps, each followed by WaitTicks (2): every entry from 1 to 254 ends
// black, in 60 ticks (about 3.3 s).
void FadeToBlack(void);

// `count` pixels of the random dissolve: y = rand mod 200 (first draw), x =
// rand mod 320 (second draw), screen pixel (x, y) = 0.
void DissolveRandomPixels(int32_t count);

// 300,001 pixels of the random dissolve; some may be missed.
void DissolveRandom(void);

// Where the stepping dissolve's walk stands.
struct DissolveWalk {
    int16_t x;
    int16_t y;
};

// Starts the walk: x = rand mod 320 (first draw), y = rand mod 200 (second).
void DissolveSteppingStart(DissolveWalk *walk);

// `count` steps of the walk: x + 17, less 319 past 319; y + 13, less 199 past
// 199; screen pixel (x, y) = 0. Column 0 and row 0 are never reached.
void DissolveSteppingPixels(DissolveWalk *walk, int32_t count);

// Start and 100,000 steps: clears every pixel but column 0 and row 0.
void DissolveStepping(void);

// One column pair of the melt: screen columns 2i and 2i + 1.
struct MeltColumnPair {
    int16_t position;   // rows eaten so far; the block stands at rows position to position + 2
    int16_t colour;     // colour of the moving block
    int16_t delay;      // steps between two moves
    int16_t counter;    // steps since the last move
};

constexpr int meltPairCount = 160;
constexpr int16_t meltStepCount = 1799;

// The melt's set-up, pairs 0 to 159 in order: colour = screen pixel (i, 0),
// delay = rand mod 9 + 3, position and counter 0, rows 0 to 2 of columns 2i
// and 2i + 1 painted in the colour.
void MeltSetUp(MeltColumnPair pairs[meltPairCount]);

// Melt step `step` (1 to 1,799): a pair whose counter reaches exactly its
// delay moves its block down one row (leaving 0 behind, taking the colour of
// pixel (i, position + 4)) unless it stands at row 193; after steps 500, 1,000
// and 1,500 every delay drops by 1. Rows 196 to 199 are never written.
void MeltStep(MeltColumnPair pairs[meltPairCount], int16_t step);

// Set-up and steps 1 to 1,799.
void MeltScreen(void);
