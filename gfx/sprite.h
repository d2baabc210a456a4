// Sprites: small images cut from a grid of cells, drawn with colour 0 clear.
#pragma once
#include <cstdint>

#include "gfx/pcx_picture.h"

// The current sprite size: every cut, block, draw, save and comparison uses
// it. 16 x 16 at start; set before InitSprite and kept for the sprite's life.
extern int16_t spriteWidth;
extern int16_t spriteHeight;

// Frames a Sprite can hold.
constexpr int spriteFrameSlots = 24;

struct Sprite {
    int16_t x;                          // screen column of the top-left pixel
    int16_t y;                          // screen row of the top-left pixel
    int16_t previousX;                  // set by InitSprite, read by nothing
    int16_t previousY;
    int16_t width;                      // spriteWidth when set up
    int16_t height;                     // spriteHeight when set up
    int16_t userWordA;                  // caller's words, read by nothing
    int16_t userWordB;
    int16_t userWordC;
    int16_t userWordD;
    uint8_t *frames[spriteFrameSlots];  // frame images, null while empty
    int16_t frameIndex;                 // the frame the draws draw
    int16_t frameCount;                 // frames grabbed so far
    int16_t spare;
    uint8_t *backgroundSave;            // screen area under the sprite
};

// Sets up `sprite` at (x, y) with the current size and its user words (the
// 6th argument goes to userWordD, the 7th to userWordC), no frames, and a new
// background block (not cleared; null when the request failed).
void InitSprite(Sprite *sprite, int16_t x, int16_t y, int16_t a, int16_t b, int16_t c, int16_t d);

// Cuts cell (column, row) of the picture's grid (cells of the current size
// with one-pixel lines between them and along the top and left edges) into a
// new image in frames[frame] (0 to 23; others do nothing); frameCount rises
// by 1. A failed block request leaves the frame empty. A cell byte outside
// the ScreenBuffer reads as 0.
void GrabSpriteFrame(const PcxPicture *picture, Sprite *sprite, int16_t frame, int16_t column, int16_t row);

// Draws the current frame into the DoubleBuffer at (x, y), colour 0 clear. A
// pixel outside 320 x 200 is skipped; an empty frame draws nothing.
void DrawSprite(const Sprite *sprite);

// Releases the background block and every frame image (null ones do nothing).
// The record keeps its fields; it must not be drawn afterwards.
void FreeSprite(Sprite *sprite);

// DrawSprite into screen memory.
void DrawSpriteToScreen(const Sprite *sprite);

// Copies the screen area under the sprite into backgroundSave, and back.
// Pixels outside 320 x 200 are skipped; without a block nothing happens.
void SaveSpriteBackground(Sprite *sprite);
void RestoreSpriteBackground(const Sprite *sprite);

// The same with the DoubleBuffer in place of screen memory.
void SaveSpriteBackgroundInBuffer(Sprite *sprite);
void RestoreSpriteBackgroundInBuffer(const Sprite *sprite);

// 1 when the two positions are closer than seven eighths of the sprite size
// on both axes (16-bit differences, unsigned comparisons), else 0.
int16_t SpritesOverlap(const Sprite *a, const Sprite *b);

// Draws the current frame into the DoubleBuffer as a square of size x size
// pixels (size truncated), resampled by nearest-lower neighbour, colour 0
// clear, pixels outside 320 x 200 skipped.
void DrawSpriteScaled(const Sprite *sprite, float size);
