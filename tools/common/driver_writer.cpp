// The driver writer: sound-device driver files in the engine's own format.
#include "tools/common/driver_writer.h"

#include <cstdio>
#include <cstring>

#include "sound/engine/driver_format.h"

namespace {
// Low byte first: 0x1234 is stored as 34h, 12h. Bits above the sixteenth are dropped, and `at + 1`
// must lie inside the vector, since the index is not checked.
void Set16(std::vector<uint8_t> *out, size_t at, uint32_t value)
{
    (*out)[at] = static_cast<uint8_t>(value);
    (*out)[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Copies no terminating zero. Shorter text is padded by the zeros the buffer was filled with, and
// text of `most` characters fills its field completely.
void SetText(std::vector<uint8_t> *out, size_t at, const char *text, size_t most)
{
    size_t n = std::min(std::strlen(text), most);
    std::memcpy(out->data() + at, text, n);
}
}  // namespace

std::vector<uint8_t> DriverFileBytes(const DriverDescription &d)
{
    // Each offset builds on the one before, so a record added in between must enter this chain for
    // `size` to stay right.
    constexpr int entries = 2;
    constexpr size_t startAt = driverEntryTableOffset + entries * driverEntryBytes;
    constexpr size_t stopAt = startAt + driverStartRecordBytes;
    constexpr size_t size = stopAt + driverStopRecordBytes;
    std::vector<uint8_t> out(size, 0);

    // Three bytes of the name field are held back for the 13, 10, 26 that follow the name
    // directly, however short it is.
    size_t name = std::min(std::strlen(d.deviceName), static_cast<size_t>(driverNameBytes - 3));
    std::memcpy(out.data(), d.deviceName, name);
    out[name] = 13;
    out[name + 1] = 10;
    out[name + 2] = 26;
    SetText(&out, driverIdOneOffset, driverIdOne, driverIdOneSize);
    SetText(&out, driverVersionOffset, d.version, driverIdTwoOffset - driverVersionOffset);
    SetText(&out, driverIdTwoOffset, driverIdTwo, driverIdTwoSize);
    Set16(&out, driverImageSizeOffset, static_cast<uint32_t>(size));
    // The count is stored less one: two entries give 1.
    out[driverEntryCountOffset] = entries - 1;
    Set16(&out, driverEntryTableOffset, static_cast<uint32_t>(startAt));
    Set16(&out, driverEntryTableOffset + driverEntryBytes, static_cast<uint32_t>(stopAt));

    SetText(&out, startAt, driverStartTag, 4);
    Set16(&out, startAt + driverStartLowestRate, d.output.lowestRateHz);
    Set16(&out, startAt + driverStartHighestRate, d.output.highestRateHz);
    Set16(&out, startAt + driverStartSmallestBuffer, d.output.smallestBufferFrames);
    Set16(&out, startAt + driverStartLargestBuffer, d.output.largestBufferFrames);
    out[startAt + driverStartChannels] = d.output.channels;
    out[startAt + driverStartBits] = d.output.bits;
    SetText(&out, stopAt, driverStopTag, 4);
    return out;
}

int WriteBytesToFile(const std::vector<uint8_t> &bytes, const char *path)
{
    FILE *file = std::fopen(path, "wb");
    if (!file) return 0;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a short write; its result counts because
    // buffered bytes may fail only then.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 1 : 0;
}
