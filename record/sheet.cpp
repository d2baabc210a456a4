// The contact sheet.
#include "record/sheet.h"

#include <cerrno>
#include <cstring>

#include "platform/shared/png.h"
#include "record/scale.h"
#include "record/timing.h"

namespace {
// Builds the whole sheet in one RGB buffer in memory and writes it as a PNG at the end. SheetSize
// gives the buffer's size; WriteContactSheet then fills the cells left to right and top to bottom,
// scaling each frame into a shared thumbnail and having DrawText put its time below. The cell
// step, thumbnail plus label strip plus margin, is worked out in both functions: change them
// together, or the copies land outside the buffer.
constexpr uint8_t background[3] = {24, 24, 28};
constexpr uint8_t labelInk[3] = {224, 224, 224};

// Sets only the glyphs' lit pixels, so the background shows through. Nothing is clipped: the
// caller keeps the whole text inside the sheet.
void DrawText(std::vector<uint8_t> *rgb, int sheetWidth, int x, int y, const std::string &text,
              const uint8_t (*font)[8])
{
    for (size_t i = 0; i < text.size(); ++i) {
        // The mask keeps the index within the table's 128 characters.
        const uint8_t *glyph = font[static_cast<unsigned char>(text[i]) & 0x7F];
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                if (!(glyph[row] & (0x80 >> col))) continue;
                size_t at = (static_cast<size_t>(y + row) * static_cast<size_t>(sheetWidth) +
                             static_cast<size_t>(x + static_cast<int>(i) * 8 + col)) * 3;
                std::memcpy(&(*rgb)[at], labelInk, 3);
            }
        }
    }
}
}  // namespace

void SheetSize(const SheetLayout &layout, int count, int *width, int *height)
{
    // A single short row narrows the sheet, and no frames still give one empty cell. With the
    // default layout, 4 frames make 8 + 4 * 168 = 680 by 8 + 142 = 150 pixels; 7 frames make 6
    // columns and (7 + 5) / 6 = 2 rows, 1016 by 292.
    int columns = count < layout.columns ? (count > 0 ? count : 1) : layout.columns;
    int rows = count > 0 ? (count + layout.columns - 1) / layout.columns : 1;
    *width = layout.margin + columns * (layout.thumbWidth + layout.margin);
    *height = layout.margin + rows * (layout.thumbHeight + layout.labelHeight + layout.margin);
}

bool WriteContactSheet(const std::string &path, const std::vector<SheetFrame> &frames, const SheetLayout &layout,
                       const uint8_t (*font)[8], std::string *error)
{
    int width = 0, height = 0;
    SheetSize(layout, static_cast<int>(frames.size()), &width, &height);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) std::memcpy(&rgb[i], background, 3);

    FrameScaler scaler;
    FrameScalerInit(&scaler, layout.thumbWidth, layout.thumbHeight);
    std::vector<uint8_t> thumb(static_cast<size_t>(layout.thumbWidth) * static_cast<size_t>(layout.thumbHeight) * 3);
    for (size_t n = 0; n < frames.size(); ++n) {
        int column = static_cast<int>(n) % layout.columns;
        int row = static_cast<int>(n) / layout.columns;
        int x = layout.margin + column * (layout.thumbWidth + layout.margin);
        int y = layout.margin + row * (layout.thumbHeight + layout.labelHeight + layout.margin);
        ScaleToRgb(&scaler, frames[n].screen.data(), frames[n].dac.data(), thumb.data());
        for (int ty = 0; ty < layout.thumbHeight; ++ty) {
            std::memcpy(&rgb[(static_cast<size_t>(y + ty) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3],
                        &thumb[static_cast<size_t>(ty) * static_cast<size_t>(layout.thumbWidth) * 3],
                        static_cast<size_t>(layout.thumbWidth) * 3);
        }
        if (font) {
            std::string label = MinutesSeconds(frames[n].second);
            int textWidth = static_cast<int>(label.size()) * 8;
            // Centred in the strip: a label of 4 characters is 32 pixels wide, so it starts (160 -
            // 32) / 2 = 64 pixels in and 3 below the thumbnail.
            DrawText(&rgb, width, x + (layout.thumbWidth - textWidth) / 2,
                     y + layout.thumbHeight + (layout.labelHeight - 8) / 2, label, font);
        }
    }
    // A failure that left errno at 0 is reported as EIO, since strerror(0) would name no error.
    if (!WriteRgbPng(path.c_str(), rgb.data(), width, height)) {
        *error = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}
