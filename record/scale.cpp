// Sharp scaling of the screen into video frames and thumbnails.
#include "record/scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dac.h"
#include "platform/video.h"

namespace {
// Turns a screen of palette indices into a video frame or an RGB picture by exact area weighting.
// FrameScalerInit places the picture and builds the taps of both axes once; each scaling call then
// turns the DAC into one lookup table per output plane and runs ScalePlane on it, first across
// into the scaler's `rows`, then down into the output. Each plane overwrites `rows`, so two
// threads must not share a scaler. The sums are fixed point, with shares in 1/16384 and values in
// 1/256.
constexpr int shareBits = 14;
constexpr uint32_t shareOne = 1u << shareBits;

// Values carry 8 fraction bits through both passes (a colour of 0 to 255
// becomes 0 to 65,280).
constexpr int valueBits = 8;

// One plane: `lut` gives each palette index its value (x 256); the result
// lands in out (stride bytes a row, Step bytes a pixel) at the picture area
// given by the taps.
template <int Step>
void ScalePlane(const uint8_t *screen, const uint16_t *lut, const AxisTaps &xt, const AxisTaps &yt,
                std::vector<uint16_t> *rows, uint8_t *out, int stride)
{
    const int outWidth = static_cast<int>(xt.first.size());
    const int outHeight = static_cast<int>(yt.first.size());
    // Room for the full screen height, because the rows are stored and found by their source row
    // number. A later, narrower plane keeps the capacity, so repeated frames need no new
    // allocation.
    rows->resize(static_cast<size_t>(screenHeight) * static_cast<size_t>(outWidth));

    // Across: each screen row the picture uses, scaled to the output width.
    int rowFrom = yt.first.front();
    int rowTo = yt.first.back() + yt.count.back();
    uint16_t values[screenWidth];
    for (int sy = rowFrom; sy < rowTo; ++sy) {
        const uint8_t *src = screen + sy * screenWidth;
        for (int x = 0; x < screenWidth; ++x) values[x] = lut[src[x]];
        uint16_t *__restrict dst = rows->data() + static_cast<size_t>(sy) * static_cast<size_t>(outWidth);
        // With one tap the share is the whole 16384, so the weighting would change nothing and is
        // skipped.
        if (xt.taps == 1) {
            // A whole factor (4 for 1280 across): each value repeated.
            if (outWidth == 4 * screenWidth) {
                for (int x = 0; x < screenWidth; ++x)
                    for (int k = 0; k < 4; ++k) dst[x * 4 + k] = values[x];
            } else if (outWidth == 2 * screenWidth) {
                for (int x = 0; x < screenWidth; ++x) dst[x * 2] = dst[x * 2 + 1] = values[x];
            } else {
                // Other whole factors, such as 1 (320 across) or 3 (960 across), find their source
                // column through the taps.
                for (int ox = 0; ox < outWidth; ++ox) dst[ox] = values[xt.first[static_cast<size_t>(ox)]];
            }
            continue;
        }
        for (int ox = 0; ox < outWidth; ++ox) {
            const uint16_t *w = &xt.weight[static_cast<size_t>(ox) * static_cast<size_t>(xt.taps)];
            const uint16_t *v = values + xt.first[static_cast<size_t>(ox)];
            // The shares sum to 16384, so the sum is at most 65,280 x 16384 = 1,069,547,520 and
            // fits 32 bits even with the rounding half added. The down pass relies on the same
            // bound.
            uint32_t acc = 0;
            for (int t = 0; t < xt.count[static_cast<size_t>(ox)]; ++t) acc += w[t] * static_cast<uint32_t>(v[t]);
            dst[ox] = static_cast<uint16_t>((acc + shareOne / 2) >> shareBits);
        }
    }

    // Down: each output row from the scaled rows it covers.
    constexpr int bits = shareBits + valueBits;
    for (int oy = 0; oy < outHeight; ++oy) {
        // The output is bytes, which may alias anything: say it does not.
        uint8_t *__restrict dst = out + static_cast<size_t>(oy) * static_cast<size_t>(stride);
        const uint16_t *w = &yt.weight[static_cast<size_t>(oy) * static_cast<size_t>(yt.taps)];
        const uint16_t *__restrict r0 =
            rows->data() + static_cast<size_t>(yt.first[static_cast<size_t>(oy)]) * static_cast<size_t>(outWidth);
        const int count = yt.count[static_cast<size_t>(oy)];
        // One source row has the full share, so only the 8 fraction bits are rounded off: 16.5 is
        // held as 4,224, and (4,224 + 128) >> 8 gives 17.
        if (count == 1) {
            for (int ox = 0; ox < outWidth; ++ox)
                dst[ox * Step] = static_cast<uint8_t>((r0[ox] + (1u << (valueBits - 1))) >> valueBits);
        } else if (count == 2) {
            const uint16_t *__restrict r1 = r0 + outWidth;
            const uint32_t w0 = w[0], w1 = w[1];
            for (int ox = 0; ox < outWidth; ++ox)
                dst[ox * Step] = static_cast<uint8_t>((w0 * r0[ox] + w1 * r1[ox] + (1u << (bits - 1))) >> bits);
        } else {
            // Shrinking comes here. With 200 rows into 120, output row 1 covers 200 to 400 while
            // each source row is 120 wide, so it mixes rows 1, 2 and 3 in shares of 1/5, 3/5 and
            // 1/5.
            for (int ox = 0; ox < outWidth; ++ox) {
                uint32_t acc = 0;
                for (int t = 0; t < count; ++t) acc += w[t] * static_cast<uint32_t>(r0[t * outWidth + ox]);
                dst[ox * Step] = static_cast<uint8_t>((acc + (1u << (bits - 1))) >> bits);
            }
        }
    }
}

// The clamp keeps the result within 0 to 65,280, so the 16-bit cast cannot wrap.
uint16_t Fixed(double value)
{
    return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0, 255.0) * (1 << valueBits)));
}

// BT.709, limited range: Y 16 to 235, Cb and Cr 16 to 240 around 128.
void YuvTables(const uint8_t *dac, uint16_t *y, uint16_t *cb, uint16_t *cr)
{
    // Converting the 256 palette entries spares a conversion per pixel. Rounding to whole bytes
    // waits until ScalePlane has mixed the values.
    for (int i = 0; i < 256; ++i) {
        double r = DacComponentTo8(dac[i * 3]);
        double g = DacComponentTo8(dac[i * 3 + 1]);
        double b = DacComponentTo8(dac[i * 3 + 2]);
        double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        y[i] = Fixed(16.0 + luma * 219.0 / 255.0);
        // The divisor scales b - luma to at most 127.5 either way. Blue 255 alone has luma 18.41,
        // so (255 - 18.41) / 1.8556 is 127.5 and Cb becomes 128 + 112 = 240.
        cb[i] = Fixed(128.0 + (b - luma) / 1.8556 * 224.0 / 255.0);
        cr[i] = Fixed(128.0 + (r - luma) / 1.5748 * 224.0 / 255.0);
    }
}

void FillPlane(uint8_t *plane, int width, int height, uint8_t value)
{
    std::memset(plane, value, static_cast<size_t>(width) * static_cast<size_t>(height));
}
}  // namespace

// Works in two passes: the first finds the range of each output and the largest count, which the
// second needs as the fixed stride of the weight table.
AxisTaps MakeAxisTaps(int source, int out)
{
    // Output o covers [o x source, (o + 1) x source) and source s covers
    // [s x out, (s + 1) x out), both in units of 1 / out of a source pixel.
    AxisTaps taps;
    taps.first.resize(static_cast<size_t>(out));
    taps.count.resize(static_cast<size_t>(out));
    for (int o = 0; o < out; ++o) {
        int64_t from = static_cast<int64_t>(o) * source;
        int64_t to = from + source;
        int first = static_cast<int>(from / out);
        // The range is half open, so the last unit inside it is to - 1. For 320 onto 1280, output
        // 3 covers 960 to 1280 and must stay in source 0 alone.
        int last = static_cast<int>((to - 1) / out);
        taps.first[static_cast<size_t>(o)] = first;
        taps.count[static_cast<size_t>(o)] = static_cast<uint8_t>(last - first + 1);
        taps.taps = std::max(taps.taps, last - first + 1);
    }
    taps.weight.assign(static_cast<size_t>(out) * static_cast<size_t>(taps.taps), 0);
    for (int o = 0; o < out; ++o) {
        int64_t from = static_cast<int64_t>(o) * source;
        int64_t to = from + source;
        int first = taps.first[static_cast<size_t>(o)];
        // Shares from rounded running sums, so that they add up to one exactly.
        auto at = [&](int64_t edge) { return static_cast<int64_t>((edge - from) * shareOne * 2 + source) / (2 * source); };
        for (int t = 0; t < taps.count[static_cast<size_t>(o)]; ++t) {
            int64_t lo = std::max(from, static_cast<int64_t>(first + t) * out);
            int64_t hi = std::min(to, static_cast<int64_t>(first + t + 1) * out);
            // For 200 onto 720, output 3 covers 600 to 800 and the source edge lies at 720. The
            // running sums are 0, 9,830 and 16,384, giving shares of 9,830 and 6,554.
            taps.weight[static_cast<size_t>(o) * static_cast<size_t>(taps.taps) + static_cast<size_t>(t)] =
                static_cast<uint16_t>(at(hi) - at(lo));
        }
    }
    return taps;
}

PictureArea FitFourByThree(int width, int height)
{
    PictureArea area{0, 0, width, height};
    // A frame wider than 4:3 limits the picture by its height: 1920 x 1080 gives 1440 x 1080 at x
    // = 240. Otherwise the width limits it, and an exact 4:3 frame is filled.
    if (static_cast<int64_t>(width) * 3 > static_cast<int64_t>(height) * 4) {
        area.width = (height * 4 / 3) & ~1;
    } else {
        area.height = (width * 3 / 4) & ~1;
    }
    // Even offsets keep the picture's corner on a whole chroma sample. In 854 x 480 the picture is
    // 640 wide, and half the remaining 214 is 107, which becomes 106.
    area.x = ((width - area.width) / 2) & ~1;
    area.y = ((height - area.height) / 2) & ~1;
    return area;
}

void FrameScalerInit(FrameScaler *scaler, int width, int height)
{
    scaler->width = width;
    scaler->height = height;
    scaler->area = FitFourByThree(width, height);
    scaler->lumaX = MakeAxisTaps(screenWidth, scaler->area.width);
    scaler->lumaY = MakeAxisTaps(screenHeight, scaler->area.height);
    // Chroma is scaled straight from the screen onto half as many positions, so it is not a second
    // filtering of the full-size result.
    scaler->chromaX = MakeAxisTaps(screenWidth, scaler->area.width / 2);
    scaler->chromaY = MakeAxisTaps(screenHeight, scaler->area.height / 2);
}

int Yuv420Bytes(const FrameScaler &scaler)
{
    return scaler.width * scaler.height * 3 / 2;
}

void ScaleToYuv420(FrameScaler *scaler, const uint8_t *screen, const uint8_t *dac, uint8_t *out)
{
    uint16_t y[256], cb[256], cr[256];
    YuvTables(dac, y, cb, cr);
    const int w = scaler->width, h = scaler->height;
    const PictureArea &a = scaler->area;
    uint8_t *lumaPlane = out;
    uint8_t *cbPlane = out + w * h;
    uint8_t *crPlane = cbPlane + (w / 2) * (h / 2);
    // ScalePlane writes nothing outside the picture area, so the borders must be filled for each
    // frame, before the picture goes in. Y 16 with Cb and Cr 128 is black in limited range.
    if (a.width != w || a.height != h) {
        FillPlane(lumaPlane, w, h, 16);
        FillPlane(cbPlane, w / 2, h / 2, 128);
        FillPlane(crPlane, w / 2, h / 2, 128);
    }
    ScalePlane<1>(screen, y, scaler->lumaX, scaler->lumaY, &scaler->rows, lumaPlane + a.y * w + a.x, w);
    // The luma offset halved on both axes: a picture at x = 160 in a 1280 x 720 frame starts at
    // chroma column 80.
    const int chromaOffset = (a.y / 2) * (w / 2) + a.x / 2;
    ScalePlane<1>(screen, cb, scaler->chromaX, scaler->chromaY, &scaler->rows, cbPlane + chromaOffset, w / 2);
    ScalePlane<1>(screen, cr, scaler->chromaX, scaler->chromaY, &scaler->rows, crPlane + chromaOffset, w / 2);
}

void ScaleToRgb(FrameScaler *scaler, const uint8_t *screen, const uint8_t *dac, uint8_t *out)
{
    const int w = scaler->width, h = scaler->height;
    const PictureArea &a = scaler->area;
    if (a.width != w || a.height != h) std::memset(out, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    // The three colours are interleaved, so each goes through as its own plane, starting at byte c
    // and stepping 3 bytes a pixel.
    for (int c = 0; c < 3; ++c) {
        uint16_t lut[256];
        for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint16_t>(DacComponentTo8(dac[i * 3 + c]) << valueBits);
        ScalePlane<3>(screen, lut, scaler->lumaX, scaler->lumaY, &scaler->rows, out + (a.y * w + a.x) * 3 + c, w * 3);
    }
}
