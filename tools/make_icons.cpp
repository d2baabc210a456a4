// Writes the program's icons from a frame the recorder saved (--shot): a
// part of the frame that is square on the monitor (its pixels are 5:6),
// scaled by area to each icon size.
//   make-icons SHOT.png LEFT TOP WIDTH HEIGHT FOLDER
// writes FOLDER/tessaly-32.png, -64, -128 and -256 (24-bit RGB).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/shared/number.h"
#include "platform/shared/png.h"

namespace {
// How much of source pixel `s` (each `outputs` units wide) lies in output
// pixel `o` (each `span` units wide): both as lengths of one axis in units of
// 1/outputs of a source pixel.
long Overlap(long o, long span, long s, long outputs)
{
    long start = std::max(o * span, s * outputs), end = std::min((o + 1) * span, (s + 1) * outputs);
    return end > start ? end - start : 0;
}

// Where pixel (`column`, `row`) of an RGB picture `rowLength` pixels wide starts.
size_t At(int column, int row, int rowLength)
{
    return (static_cast<size_t>(row) * static_cast<size_t>(rowLength) + static_cast<size_t>(column)) * 3;
}

// The `width` x `height` part of `rgb` (`stride` pixels a row) at
// (`left`, `top`) as a `size` x `size` picture, each output pixel the
// rounded mean of the source it covers, weighted by area.
std::vector<uint8_t> Scaled(const uint8_t *rgb, int stride, int left, int top, int width, int height, int size)
{
    std::vector<uint8_t> out(At(0, size, size));
    const long total = static_cast<long>(width) * height;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            long sum[3] = {0, 0, 0};
            for (int t = y * height / size; t < height && t <= (y + 1) * height / size; ++t) {
                long wy = Overlap(y, height, t, size);
                for (int s = x * width / size; s < width && s <= (x + 1) * width / size; ++s) {
                    long w = wy * Overlap(x, width, s, size);
                    const uint8_t *p = rgb + At(left + s, top + t, stride);
                    for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
                }
            }
            for (int c = 0; c < 3; ++c) {
                out[At(x, y, size) + static_cast<size_t>(c)] = static_cast<uint8_t>((sum[c] + total / 2) / total);
            }
        }
    }
    return out;
}
}  // namespace

int main(int argc, char **argv)
{
    uint64_t box[4];
    bool numbers = argc == 7;
    for (int i = 0; numbers && i < 4; ++i) numbers = ParseWholeNumber(argv[2 + i], 0, 4096, &box[i]);
    if (!numbers) {
        std::fprintf(stderr, "usage: make-icons SHOT.png LEFT TOP WIDTH HEIGHT FOLDER\n");
        return 2;
    }
    int width = 0, height = 0;
    unsigned char *rgb = nullptr;
    if (!ReadPngRgb(argv[1], &width, &height, &rgb)) {
        std::fprintf(stderr, "make-icons: cannot read %s as a PNG\n", argv[1]);
        return 1;
    }
    const int left = static_cast<int>(box[0]), top = static_cast<int>(box[1]);
    const int w = static_cast<int>(box[2]), h = static_cast<int>(box[3]);
    if (w == 0 || h == 0 || left + w > width || top + h > height) {
        std::fprintf(stderr, "make-icons: the part %dx%d at %d,%d is not inside the %dx%d frame\n", w, h, left, top,
                     width, height);
        std::free(rgb);
        return 2;
    }
    for (int size : {32, 64, 128, 256}) {
        std::vector<uint8_t> icon = Scaled(rgb, width, left, top, w, h, size);
        std::string path = std::string(argv[6]) + "/tessaly-" + std::to_string(size) + ".png";
        if (!WriteRgbPng(path.c_str(), icon.data(), size, size)) {
            std::perror(path.c_str());
            std::free(rgb);
            return 1;
        }
    }
    std::free(rgb);
    return 0;
}
