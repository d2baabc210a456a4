// Sharp scaling of the 320 x 200 screen for the recorder: every output pixel
// is the area-weighted mix of the screen pixels it covers, so pixel edges stay
// where they are and only the rows and columns that straddle an edge blend.
#pragma once
#include <cstdint>
#include <vector>

// For each of `out` positions along one axis, the source positions it covers
// and their shares (in 1/16384, summing to 16384).
struct AxisTaps {
    int taps = 0;                  // the most source positions one output covers
    std::vector<int> first;        // first source position of each output
    std::vector<uint8_t> count;    // how many it covers (1 to taps)
    std::vector<uint16_t> weight;  // `taps` slots per output, `count` of them used
};

// The taps that map `source` positions onto `out` (both at least 1).
AxisTaps MakeAxisTaps(int source, int out);

// The largest 4:3 rectangle of even width and height inside width x height,
// centred at even offsets: where the picture goes in a video frame.
struct PictureArea {
    int x, y, width, height;
};
PictureArea FitFourByThree(int width, int height);

// Turns screens into frames of one size; the tables are made once.
struct FrameScaler {
    int width = 0, height = 0;   // the frame
    PictureArea area{};
    AxisTaps lumaX, lumaY, chromaX, chromaY;
    std::vector<uint16_t> rows;  // scratch: the screen's rows scaled across
};

// Sets up a scaler for frames of width x height (even, not checked).
void FrameScalerInit(FrameScaler *scaler, int width, int height);

// Bytes of one planar 4:2:0 frame (Y, then Cb, then Cr).
int Yuv420Bytes(const FrameScaler &scaler);

// Scales `screen` (64,000 palette indices) through `dac` (768 six-bit
// components) into `out`, a 4:2:0 frame in BT.709 limited range, black
// around the picture.
void ScaleToYuv420(FrameScaler *scaler, const uint8_t *screen, const uint8_t *dac, uint8_t *out);

// Scales `screen` through `dac` into `out`, width x height x 3 bytes of RGB,
// black around the picture.
void ScaleToRgb(FrameScaler *scaler, const uint8_t *screen, const uint8_t *dac, uint8_t *out);
