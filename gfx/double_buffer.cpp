// The off-screen buffers.
#include "gfx/double_buffer.h"

#include <cstring>

#include "gfx/pcx_picture.h"
#include "gfx/screen.h"
#include "platform/console.h"
#include "platform/memory.h"
#include "platform/video.h"

// Keeps two off-screen pixel blocks, their row and word counts in shared globals, and copies
// pixels from a caller's block or a picture's own block to screen memory. A create call must
// succeed before a block is cleared or drawn into. The counts keep their starting values until
// then and outlive a free, so only the pointer tells whether a block exists.
uint8_t *doubleBufferPixels = nullptr;
int16_t doubleBufferRows = 200;
uint16_t doubleBufferWordCount = 32000;

uint8_t *scratchBufferPixels = nullptr;
int16_t scratchBufferRows = 200;
uint16_t scratchBufferWordCount = 32000;

namespace {
int16_t CreateBuffer(int16_t rows, uint8_t **pixels, int16_t *bufferRows, uint16_t *wordCount)
{
    // The size is 16-bit: 203 rows give 204 * 320 = 65,280 bytes, while 204 rows would wrap to 64.
    uint16_t size = static_cast<uint16_t>((rows + 1) * 320);
    *pixels = static_cast<uint8_t *>(FarAlloc(size));
    // The old pointer is already overwritten here, so a block still held must be freed before
    // creating again.
    if (!*pixels) return 0;
    *bufferRows = rows;
    *wordCount = static_cast<uint16_t>(static_cast<uint16_t>(rows * 320) / 2);
    std::memset(*pixels, 0, static_cast<uint16_t>(rows * 320));
    // The spare row is ours to choose: it starts at 0 like the rest.
    std::memset(*pixels + static_cast<uint16_t>(rows * 320), 0, 320);
    return 1;
}

// Copies `words` 16-bit words to screen memory offset 0, never past its end.
void CopyWordsToScreen(const uint8_t *source, uint16_t words)
{
    size_t bytes = static_cast<size_t>(words) * 2;
    if (bytes > static_cast<size_t>(screenBytes)) bytes = screenBytes;
    std::memcpy(screenMemory, source, bytes);
}
}  // namespace

int16_t CreateDoubleBuffer(int16_t rows)
{
    return CreateBuffer(rows, &doubleBufferPixels, &doubleBufferRows, &doubleBufferWordCount);
}

void ClearDoubleBuffer(int16_t colour)
{
    std::memset(doubleBufferPixels, colour & 0xFF, static_cast<uint16_t>(doubleBufferRows * 320));
}

void FlipToScreen(const uint8_t *source)
{
    // The count comes from the DoubleBuffer even when `source` is another block, which must hold
    // that many words.
    CopyWordsToScreen(source, doubleBufferWordCount);
    VideoFlipDone();
}

void FreeDoubleBuffer(void)
{
    if (!doubleBufferPixels) return;
    FarFree(doubleBufferPixels);
    // Null makes a second free do nothing.
    doubleBufferPixels = nullptr;
}

int16_t CreateScratchBuffer(int16_t rows)
{
    return CreateBuffer(rows, &scratchBufferPixels, &scratchBufferRows, &scratchBufferWordCount);
}

void ClearScratchBuffer(int16_t colour)
{
    std::memset(scratchBufferPixels, colour & 0xFF, static_cast<uint16_t>(scratchBufferRows * 320));
}

void FreeScratchBuffer(void)
{
    if (!scratchBufferPixels) return;
    FarFree(scratchBufferPixels);
    scratchBufferPixels = nullptr;
}

void CopyScratchToScreen(const uint8_t *source)
{
    CopyWordsToScreen(source, scratchBufferWordCount);
}

int8_t AllocScreenBuffer(PcxPicture *picture)
{
    picture->screenBuffer = static_cast<uint8_t *>(FarAlloc(screenBufferBytes));
    return picture->screenBuffer ? 0 : -1;
}

void AllocScreenBufferReporting(PcxPicture *picture)
{
    picture->screenBuffer = static_cast<uint8_t *>(FarAlloc(screenBufferBytes));
    if (!picture->screenBuffer) ConsolePrintf("\ncouldn't allocate screen buffer");
}

void FreeScreenBuffer(PcxPicture *picture)
{
    FarFree(picture->screenBuffer);
}

void CopyPictureToScreen(const PcxPicture *picture)
{
    CopyWordsToScreen(picture->screenBuffer, 32000);
}

void CopyPictureToDoubleBuffer(const PcxPicture *picture)
{
    // The length ignores doubleBufferRows, so the DoubleBuffer needs at least 199 rows: with the
    // spare, 200 * 320 = 64,000 bytes.
    std::memcpy(doubleBufferPixels, picture->screenBuffer, 64000);
}

void PutBufferPixel(int16_t x, int16_t y, int16_t colour)
{
    uint16_t offset = static_cast<uint16_t>(y * 320 + x);
    // The limit takes in the spare row. With 200 rows it is 64,320: (0, -1) wraps to 65,216 and is
    // skipped, but (-1, 1) gives 319, the end of row 0.
    if (offset >= static_cast<uint16_t>((doubleBufferRows + 1) * 320)) return;
    doubleBufferPixels[offset] = static_cast<uint8_t>(colour & 0xFF);
}
