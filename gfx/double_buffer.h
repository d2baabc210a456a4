// The off-screen buffers: the DoubleBuffer every frame is drawn into, the
// ScratchBuffer a picture is read from, and the ScreenBuffer of one picture.
#pragma once
#include <cstdint>

struct PcxPicture;

// The DoubleBuffer: (rows + 1) x 320 bytes, the last row a spare one.
extern uint8_t *doubleBufferPixels;
extern int16_t doubleBufferRows;          // 200 until created
extern uint16_t doubleBufferWordCount;    // 32,000 until created

// The ScratchBuffer, the same shape.
extern uint8_t *scratchBufferPixels;
extern int16_t scratchBufferRows;
extern uint16_t scratchBufferWordCount;

// Bytes in a ScreenBuffer: one 320 x 200 picture and one byte more.
constexpr int screenBufferBytes = 64001;

// Creates the DoubleBuffer for `rows` visible rows (1 to 203, not checked).
// Clears the visible rows to 0; the spare row starts at 0 too. 1 on success,
// 0 when no memory (the fields keep their values, pixels null).
int16_t CreateDoubleBuffer(int16_t rows);

// Fills the visible rows with the low byte of `colour`; the spare row stays.
void ClearDoubleBuffer(int16_t colour);

// Copies the DoubleBuffer's word count of 16-bit words from `source` to screen
// memory offset 0, whatever block `source` is.
void FlipToScreen(const uint8_t *source);

// Releases the DoubleBuffer; does nothing when it was never created.
void FreeDoubleBuffer(void);

// The same for the ScratchBuffer.
int16_t CreateScratchBuffer(int16_t rows);
void ClearScratchBuffer(int16_t colour);
void FreeScratchBuffer(void);

// Copies the ScratchBuffer's word count of words from `source` to the screen.
void CopyScratchToScreen(const uint8_t *source);

// Gives `picture` a 64,001-byte ScreenBuffer. -1 when no memory (the field is
// null then), another value on success.
int8_t AllocScreenBuffer(PcxPicture *picture);

// As AllocScreenBuffer, but prints "\ncouldn't allocate screen buffer" on
// failure and gives no result.
void AllocScreenBufferReporting(PcxPicture *picture);

// Releases the picture's ScreenBuffer (only after a successful allocation).
void FreeScreenBuffer(PcxPicture *picture);

// Copies 32,000 words of the picture to the screen / to the DoubleBuffer.
void CopyPictureToScreen(const PcxPicture *picture);
void CopyPictureToDoubleBuffer(const PcxPicture *picture);

// DoubleBuffer byte y * 320 + x (16-bit offset) = low byte of colour. An
// offset past the buffer's block is skipped.
void PutBufferPixel(int16_t x, int16_t y, int16_t colour);
