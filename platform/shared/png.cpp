// PNG files through libpng.
#include "platform/shared/png.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dac.h"
#include "platform/shared/system_files.h"

namespace {
struct PngWriter {
    const char *path = nullptr;
    FILE *file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool onDisk = false;   // a regular file, removed when the write fails
    int error = 0;         // why the file failed; 0 while all is well
    ~PngWriter()
    {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
};

// libpng's output, through the writer's file, keeping the reason of a
// failed write (a full disk: ENOSPC) for the caller.
void WriteData(png_structp png, png_bytep data, size_t length)
{
    auto *w = static_cast<PngWriter *>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, w->file) != length) {
        w->error = errno ? errno : EIO;
        png_error(png, "write error");
    }
}

void FlushData(png_structp png)
{
    auto *w = static_cast<PngWriter *>(png_get_io_ptr(png));
    errno = 0;
    if (std::fflush(w->file) != 0) {
        w->error = errno ? errno : EIO;
        png_error(png, "write error");
    }
}

// libpng's own complaints stay quiet: the caller reports the failure, once.
[[noreturn]] void Quiet(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void QuietWarning(png_structp, png_const_charp) {}

// Ends a write that failed: the file is closed and, when it is a file on disk
// (not a device such as /dev/full), removed, so that no part-written picture
// is left; errno says why. Returns false.
bool Abandon(PngWriter *w, int error)
{
    if (w->file) std::fclose(w->file);
    w->file = nullptr;
    if (w->onDisk) unlink(w->path);
    errno = error ? error : EIO;
    return false;
}

bool Write(const char *path, const uint8_t *data, int width, int height, int colourType, int bytesPerPixel,
           const uint8_t *dac, int aspectX, int aspectY)
{
    PngWriter w;
    w.path = path;
    w.file = SystemOpenStream(path, "wb");
    if (!w.file) return false;
    struct stat st;
    w.onDisk = fstat(fileno(w.file), &st) == 0 && S_ISREG(st.st_mode);
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Quiet, QuietWarning);
    if (!w.png) return Abandon(&w, ENOMEM);
    w.info = png_create_info_struct(w.png);
    if (!w.info) return Abandon(&w, ENOMEM);
    if (setjmp(png_jmpbuf(w.png))) return Abandon(&w, w.error);
    png_set_write_fn(w.png, &w, WriteData, FlushData);
    png_set_compression_level(w.png, 6);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (dac) {
        for (int i = 0; i < 256; ++i) {
            palette[i].red = DacComponentTo8(dac[i * 3]);
            palette[i].green = DacComponentTo8(dac[i * 3 + 1]);
            palette[i].blue = DacComponentTo8(dac[i * 3 + 2]);
        }
        png_set_PLTE(w.png, w.info, palette, 256);
    }
    if (aspectX > 0 && aspectY > 0) {
        // pHYs counts pixels per unit: a pixel aspectX wide and aspectY tall
        // means aspectY pixels across for every aspectX down.
        png_set_pHYs(w.png, w.info, static_cast<png_uint_32>(aspectY), static_cast<png_uint_32>(aspectX),
                     PNG_RESOLUTION_UNKNOWN);
    }
    png_write_info(w.png, w.info);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    for (int y = 0; y < height; ++y) png_write_row(w.png, data + static_cast<size_t>(y) * rowBytes);
    png_write_end(w.png, nullptr);
    // The last bytes reach the disk only now: a full disk may show here, or
    // even at the close.
    errno = 0;
    if (std::fflush(w.file) != 0) return Abandon(&w, errno);
    errno = 0;
    int closed = std::fclose(w.file);
    w.file = nullptr;
    return closed == 0 || Abandon(&w, errno);
}
}  // namespace

bool WritePalettedPng(const char *path, const uint8_t *pixels, int width, int height, const uint8_t *dac,
                      int aspectX, int aspectY)
{
    return Write(path, pixels, width, height, PNG_COLOR_TYPE_PALETTE, 1, dac, aspectX, aspectY);
}

bool WriteRgbPng(const char *path, const uint8_t *rgb, int width, int height)
{
    return Write(path, rgb, width, height, PNG_COLOR_TYPE_RGB, 3, nullptr, 0, 0);
}

bool ReadPngRgb(const char *path, int *width, int *height, unsigned char **rgb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;
    size_t size = PNG_IMAGE_SIZE(image);
    unsigned char *buffer = static_cast<unsigned char *>(std::malloc(size));
    if (!buffer) {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, buffer, 0, nullptr)) {
        std::free(buffer);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    *rgb = buffer;
    return true;
}

bool ReadPalettedPng(const char *path, int *width, int *height, unsigned char **pixels, uint8_t *dac)
{
    FILE *file = SystemOpenStream(path, "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    unsigned char *volatile buffer = nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        std::free(buffer);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    bool paletted = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8 &&
                    png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    png_colorp palette = nullptr;
    int entries = 0;
    if (paletted && png_get_PLTE(png, info, &palette, &entries) == PNG_INFO_PLTE) {
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        buffer = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(w) * h));
        if (buffer) {
            for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, buffer + static_cast<size_t>(y) * w, nullptr);
            for (int i = 0; i < 256; ++i) {
                dac[i * 3] = i < entries ? static_cast<uint8_t>(palette[i].red >> 2) : 0;
                dac[i * 3 + 1] = i < entries ? static_cast<uint8_t>(palette[i].green >> 2) : 0;
                dac[i * 3 + 2] = i < entries ? static_cast<uint8_t>(palette[i].blue >> 2) : 0;
            }
            *width = static_cast<int>(w);
            *height = static_cast<int>(h);
            *pixels = buffer;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return buffer != nullptr;
}
