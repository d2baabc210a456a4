// Sprites: small images cut from a grid of cells, drawn with colour 0 clear.
#include "gfx/sprite.h"

#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/memory.h"

// Cuts cells out of a picture into separately allocated images and copies them, clipped per pixel,
// to the double buffer or the screen. InitSprite must run first, since it empties the frame slots
// that GrabSpriteFrame then fills and the draws read through frameIndex. The draw, save and
// restore calls share one helper each and differ only in the target they pass. Blocks are sized
// and indexed by the global size, not by the sprite's own width and height, so changing it later
// misreads existing blocks.
int16_t spriteWidth = 16;
int16_t spriteHeight = 16;

namespace {
// Bytes of one frame image or background block: the size and one byte more.
// Computed in full, so that a size past 64 KB (which the PC could not have)
// never gives a block smaller than its copies.
long SpriteBlockBytes()
{
    // Widening before the multiplication keeps the product from being cut to 16 bits. A 16 x 16
    // sprite gives 257 bytes; a zero or negative product still gives 1.
    long pixels = static_cast<long>(spriteWidth) * spriteHeight;
    return (pixels > 0 ? pixels : 0) + 1;
}

bool OnScreen(int column, int row)
{
    return column >= 0 && column < 320 && row >= 0 && row < 200;
}

// The image the drawing operations draw, or null for an empty frame.
const uint8_t *CurrentFrame(const Sprite *sprite)
{
    // Checked because callers set frameIndex directly; a slot in range may still hold null, so
    // callers test the result.
    if (sprite->frameIndex < 0 || sprite->frameIndex >= spriteFrameSlots) return nullptr;
    return sprite->frames[sprite->frameIndex];
}

void DrawFrameInto(const Sprite *sprite, uint8_t *target)
{
    const uint8_t *image = CurrentFrame(sprite);
    if (!image) return;
    int i = 0;
    for (int r = 0; r < spriteHeight; ++r) {
        int row = sprite->y + r;
        for (int k = 0; k < spriteWidth; ++k) {
            uint8_t p = image[i + k];
            int column = sprite->x + k;
            if (p != 0 && OnScreen(column, row)) target[row * 320 + column] = p;
        }
        // Advances for clipped rows too, so a sprite partly above the screen still shows its lower
        // rows in the right place.
        i += spriteWidth;
    }
}

// Pixels off the screen leave their bytes in the block untouched. RestoreTo skips the same ones
// only while x and y are unchanged, so restore before moving the sprite.
void SaveFrom(Sprite *sprite, const uint8_t *source)
{
    if (!sprite->backgroundSave) return;
    for (int r = 0; r < spriteHeight; ++r) {
        for (int k = 0; k < spriteWidth; ++k) {
            int row = sprite->y + r, column = sprite->x + k;
            if (OnScreen(column, row)) sprite->backgroundSave[r * spriteWidth + k] = source[row * 320 + column];
        }
    }
}

void RestoreTo(const Sprite *sprite, uint8_t *target)
{
    if (!sprite->backgroundSave) return;
    for (int r = 0; r < spriteHeight; ++r) {
        for (int k = 0; k < spriteWidth; ++k) {
            int row = sprite->y + r, column = sprite->x + k;
            if (OnScreen(column, row)) target[row * 320 + column] = sprite->backgroundSave[r * spriteWidth + k];
        }
    }
}
}  // namespace

void InitSprite(Sprite *sprite, int16_t x, int16_t y, int16_t a, int16_t b, int16_t c, int16_t d)
{
    sprite->x = x;
    sprite->y = y;
    sprite->previousX = x;
    sprite->previousY = y;
    sprite->width = spriteWidth;
    sprite->height = spriteHeight;
    sprite->userWordA = a;
    sprite->userWordB = b;
    sprite->userWordD = c;
    sprite->userWordC = d;
    sprite->frameIndex = 0;
    sprite->spare = 0;
    sprite->frameCount = 0;
    sprite->backgroundSave = static_cast<uint8_t *>(FarAlloc(static_cast<size_t>(SpriteBlockBytes())));
    for (uint8_t *&frame : sprite->frames) frame = nullptr;
}

void GrabSpriteFrame(const PcxPicture *picture, Sprite *sprite, int16_t frame, int16_t column, int16_t row)
{
    if (frame < 0 || frame >= spriteFrameSlots) return;
    uint8_t *image = static_cast<uint8_t *>(FarAlloc(static_cast<size_t>(SpriteBlockBytes())));
    // The image a frame held before is not released, as on the PC.
    sprite->frames[frame] = image;
    if (image) {
        // Cells repeat every spriteWidth + 1 columns and spriteHeight + 1 rows, and the last + 1
        // steps over the leading grid line. With 16 x 16 cells, column 2, row 1 starts at picture
        // row 18, column 35: 18 * 320 + 35 = 5795.
        uint16_t s = static_cast<uint16_t>(((spriteHeight + 1) * row + 1) * 320 + (spriteWidth + 1) * column + 1);
        for (int r = 0; r < spriteHeight; ++r) {
            for (int k = 0; k < spriteWidth; ++k) {
                uint16_t at = static_cast<uint16_t>(s + k);
                image[r * spriteWidth + k] = at < screenBufferBytes ? picture->screenBuffer[at] : 0;
            }
            s = static_cast<uint16_t>(s + 320);
        }
    }
    // Counts accepted calls, not filled slots: a failed allocation or a second grab into the same
    // slot also adds 1.
    sprite->frameCount = static_cast<int16_t>(sprite->frameCount + 1);
}

void DrawSprite(const Sprite *sprite)
{
    DrawFrameInto(sprite, doubleBufferPixels);
}

// The pointers stay set afterwards, so a second call without a new InitSprite would pass the same
// blocks to FarFree again.
void FreeSprite(Sprite *sprite)
{
    FarFree(sprite->backgroundSave);
    for (uint8_t *frame : sprite->frames) FarFree(frame);
}

void DrawSpriteToScreen(const Sprite *sprite)
{
    DrawFrameInto(sprite, screenMemory);
}

void SaveSpriteBackground(Sprite *sprite)
{
    SaveFrom(sprite, screenMemory);
}

void RestoreSpriteBackground(const Sprite *sprite)
{
    RestoreTo(sprite, screenMemory);
}

void SaveSpriteBackgroundInBuffer(Sprite *sprite)
{
    SaveFrom(sprite, doubleBufferPixels);
}

void RestoreSpriteBackgroundInBuffer(const Sprite *sprite)
{
    RestoreTo(sprite, doubleBufferPixels);
}

int16_t SpritesOverlap(const Sprite *a, const Sprite *b)
{
    int16_t dx = static_cast<int16_t>(a->x - b->x);
    int16_t dy = static_cast<int16_t>(a->y - b->y);
    uint16_t distanceX = static_cast<uint16_t>(dx < 0 ? -dx : dx);
    uint16_t distanceY = static_cast<uint16_t>(dy < 0 ? -dy : dy);
    // Integer division: a width of 16 gives a limit of 14, so positions 13 apart can overlap and
    // 14 apart cannot. Below 8 the full size is the limit.
    uint16_t limitX = static_cast<uint16_t>(spriteWidth - spriteWidth / 8);
    uint16_t limitY = static_cast<uint16_t>(spriteHeight - spriteHeight / 8);
    return distanceX < limitX && distanceY < limitY ? 1 : 0;
}

void DrawSpriteScaled(const Sprite *sprite, float size)
{
    const uint8_t *image = CurrentFrame(sprite);
    // Written as a negated comparison so that NaN is rejected along with sizes below 1.
    if (!image || !(size >= 1.0f)) return;
    int n = size < 32767.0f ? static_cast<int>(size) : 32767;
    // Source pixels per drawn pixel: width 16 at size 32 steps by 0.5, so each source column is
    // drawn twice.
    float stepAcross = static_cast<float>(spriteWidth) / size;
    float stepDown = static_cast<float>(spriteHeight) / size;
    long imageBytes = SpriteBlockBytes() - 1;
    float rowAccumulator = 0.0f;
    long sourceRow = 0;
    for (int r = 0; r < n; ++r) {
        float columnAccumulator = 0.0f;
        for (int k = 0; k < n; ++k) {
            long at = sourceRow + static_cast<long>(columnAccumulator);
            int row = sprite->y + r, column = sprite->x + k;
            // Keeps rounding built up in the float sums from reading past the image's last pixel.
            if (at < imageBytes) {
                uint8_t p = image[at];
                if (p != 0 && OnScreen(column, row)) doubleBufferPixels[row * 320 + column] = p;
            }
            columnAccumulator += stepAcross;
        }
        rowAccumulator += stepDown;
        // Truncated before multiplying so that it lands on a row start: 2.5 at width 16 gives 32,
        // not 40.
        sourceRow = static_cast<long>(rowAccumulator) * spriteWidth;
    }
}
