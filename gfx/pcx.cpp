// The PCX picture loader: 320 x 200 pictures with 256 colours.
#include "gfx/pcx.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {
// The last position the decoder stores: one byte past the 320 x 200 picture.
constexpr uint32_t lastPosition = 64000;

// The run-time's buffered byte stream as the loader reads it: one byte at a
// time, FFh (the EOF of getc stored in a byte) once the file has ended.
struct ByteStream {
    FILE *file;
    size_t at;
    size_t length;
    bool ended;
    uint8_t buffer[16384];
};

uint8_t NextByte(ByteStream *stream)
{
    if (stream->at == stream->length) {
        if (stream->ended) return 0xFF;
        stream->length = std::fread(stream->buffer, 1, sizeof stream->buffer, stream->file);
        stream->at = 0;
        if (stream->length == 0) {
            stream->ended = true;
            return 0xFF;
        }
    }
    return stream->buffer[stream->at++];
}

// Moves the stream to 768 bytes before the end of the file. A file shorter
// than that cannot be moved there, as DOS refuses a seek before the start;
// the stream then stays where the decoder left it.
void SeekToPalette(ByteStream *stream)
{
    struct stat st;
    if (fstat(fileno(stream->file), &st) != 0 || st.st_size < 768) return;
    if (std::fseek(stream->file, static_cast<long>(st.st_size - 768), SEEK_SET) != 0) return;
    stream->at = 0;
    stream->length = 0;
    stream->ended = false;
}

// LoadPcx with its outcome: 0 when the file could not be opened (nothing
// changed), 1 when the picture was decoded.
int DecodePcxFile(const char *fileName, PcxPicture *picture, int16_t setPalette)
{
    static ByteStream stream;
    stream.file = FileOpenForReading(fileName);
    if (!stream.file) return 0;
    stream.at = 0;
    stream.length = 0;
    stream.ended = false;

    for (uint8_t &byte : picture->header) byte = NextByte(&stream);

    uint8_t *pixels = picture->screenBuffer;
    uint32_t p = 0;
    while (p <= lastPosition) {
        uint8_t b = NextByte(&stream);
        if (b >= 0xC0) {
            uint32_t n = b - 0xC0u;
            uint8_t v = NextByte(&stream);
            // A run that would carry past the last position is cut there.
            uint32_t stored = p + n > lastPosition + 1 ? lastPosition + 1 - p : n;
            std::memset(pixels + p, v, stored);
            p += n;
        } else {
            pixels[p] = b;
            p += 1;
        }
    }

    SeekToPalette(&stream);
    for (PaletteEntry &entry : picture->palette) {
        entry.red = static_cast<uint8_t>(NextByte(&stream) >> 2);
        entry.green = static_cast<uint8_t>(NextByte(&stream) >> 2);
        entry.blue = static_cast<uint8_t>(NextByte(&stream) >> 2);
    }
    std::fclose(stream.file);
    stream.file = nullptr;

    if (setPalette != 0) {
        for (int16_t entry = 0; entry < 256; ++entry) SetPaletteEntry(entry, &picture->palette[entry]);
    }
    return 1;
}
}  // namespace

void LoadPcx(const char *fileName, PcxPicture *picture, int16_t setPalette)
{
    // A file removed between the caller's presence test and this open leaves
    // the picture as it was: header, palette and ScreenBuffer untouched.
    DecodePcxFile(fileName, picture, setPalette);
}

void LoadPictureInto(const char *fileName, uint8_t *destination)
{
    if (!FileCanOpen(fileName)) {
        SetVideoMode(3);
        ConsolePrintf("%s not found\n", fileName);
        ConsolePrintf("Press any key to exit\n");
        KeyRead();
        MachineExit(1);
    }

    PcxPicture picture;
    if (AllocScreenBuffer(&picture) == -1) {
        MachineExit(2);
    }
    // A file that vanished after the presence test gives no picture: the
    // destination and the DAC then keep what they held.
    if (DecodePcxFile(fileName, &picture, 1)) std::memcpy(destination, picture.screenBuffer, 64000);
    FreeScreenBuffer(&picture);
}
