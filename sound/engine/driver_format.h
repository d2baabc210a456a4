// The sound-device driver files (*.MSE) as the music engine reads them.
//
// A driver file is data, never code: it names the device and describes the
// output it can make. Offsets count from the driver's position in its file;
// numbers are little-endian. The image is the first `image size` bytes from
// that position, the fields below included.
//
//   0   44  free text: the device's name, then CR LF and 1Ah, zero filled
//   44  14  identification, first part (driverIdOne)
//   58   7  not compared: the driver's version text
//   65  21  identification, second part (driverIdTwo)
//   86  45  free, zero
//   131  2  image size in bytes
//   133 14  free, zero
//   147  1  number of entry points minus 1 (at least 2 entry points)
//   148 20  free, zero
//   168  4  per entry point: 16-bit offset of its record in the image, then
//           a 16-bit segment word, 0 (left alone: nothing runs from it)
//
// Entry 0 points to the start record (how the device is started), entry 1 to
// the stop record (the device closes at once; it carries no values).
#pragma once
#include <cstdint>

constexpr int driverIdOneOffset = 44;
constexpr int driverIdOneSize = 14;
constexpr char driverIdOne[] = "Tessaly Engine";
constexpr int driverVersionOffset = 58;
constexpr int driverIdTwoOffset = 65;
constexpr int driverIdTwoSize = 21;
constexpr char driverIdTwo[] = "Audio Output Driver 1";
constexpr int driverImageSizeOffset = 131;
constexpr int driverEntryCountOffset = 147;
constexpr int driverEntryTableOffset = 168;
constexpr int driverEntryBytes = 4;
constexpr int driverNameBytes = 44;

static_assert(sizeof driverIdOne - 1 == driverIdOneSize, "first identification part is 14 characters");
static_assert(sizeof driverIdTwo - 1 == driverIdTwoSize, "second identification part is 21 characters");

// Start record (entry 0):
//   0  4  "STRT"
//   4  2  lowest mixing rate in Hz
//   6  2  highest mixing rate in Hz
//   8  2  smallest output buffer in sample frames
//   10 2  largest output buffer in sample frames
//   12 1  output channels: 1 (mono) or 2 (stereo)
//   13 1  sample bits: 8 or 16
//   14 2  zero
constexpr char driverStartTag[] = "STRT";

// The output a start record describes.
struct DriverOutput {
    uint16_t lowestRateHz;
    uint16_t highestRateHz;
    uint16_t smallestBufferFrames;
    uint16_t largestBufferFrames;
    uint8_t channels;   // 1 or 2
    uint8_t bits;       // 8 or 16
};

constexpr int driverStartRecordBytes = 16;
constexpr int driverStartLowestRate = 4;
constexpr int driverStartHighestRate = 6;
constexpr int driverStartSmallestBuffer = 8;
constexpr int driverStartLargestBuffer = 10;
constexpr int driverStartChannels = 12;
constexpr int driverStartBits = 13;

// Stop record (entry 1):
//   0  4  "STOP"
constexpr char driverStopTag[] = "STOP";
constexpr int driverStopRecordBytes = 4;
