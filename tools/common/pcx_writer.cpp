// Writing PCX files: 320 x 200, 256 colours, run-length encoded (version 5).
#include "tools/common/pcx_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr int width = 320;
constexpr int height = 200;

void PutWord(uint8_t *at, int value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
}  // namespace

std::vector<uint8_t> EncodePcx(const uint8_t *pixels, const uint8_t *palette6)
{
    std::vector<uint8_t> file(128, 0);
    file[0] = 0x0A;            // manufacturer
    file[1] = 5;               // version 3.0 and later: 256-colour palette
    file[2] = 1;               // run-length encoding
    file[3] = 8;               // bits per pixel per plane
    PutWord(&file[4], 0);      // window: x min, y min, x max, y max
    PutWord(&file[6], 0);
    PutWord(&file[8], width - 1);
    PutWord(&file[10], height - 1);
    PutWord(&file[12], 72);    // resolution in dots per inch
    PutWord(&file[14], 72);
    file[65] = 1;              // planes
    PutWord(&file[66], width); // bytes per line
    PutWord(&file[68], 1);     // palette type: colour

    for (int y = 0; y < height; ++y) {
        const uint8_t *row = pixels + y * width;
        int x = 0;
        while (x < width) {
            uint8_t v = row[x];
            int n = 1;
            while (x + n < width && n < 63 && row[x + n] == v) ++n;
            if (n > 1 || v >= 0xC0) {
                file.push_back(static_cast<uint8_t>(0xC0 + n));
                file.push_back(v);
            } else {
                file.push_back(v);
            }
            x += n;
        }
    }

    file.push_back(0x0C);
    for (int i = 0; i < 768; ++i) {
        uint8_t c = static_cast<uint8_t>(palette6[i] & 0x3F);
        file.push_back(static_cast<uint8_t>((c << 2) | (c >> 4)));
    }
    return file;
}

int WritePcx(const char *path, const uint8_t *pixels, const uint8_t *palette6)
{
    std::vector<uint8_t> bytes = EncodePcx(pixels, palette6);
    FILE *file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
        return 0;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path);
    return ok ? 1 : 0;
}
