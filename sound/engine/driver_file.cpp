// The music engine's driver file reader: the *.MSE files, read as data.
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "sound/engine/driver_format.h"
#include "sound/engine/engine_internal.h"

namespace {
uint16_t Word(const uint8_t *at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// Reads up to `size` bytes at `position`; false on a read error.
bool ReadAt(FILE *file, uint32_t position, uint8_t *into, size_t size, size_t *got)
{
    *got = 0;
    if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) return false;
    *got = std::fread(into, 1, size, file);
    return !std::ferror(file);
}

// The record an entry points to, or null when it does not lie whole in the
// image or is not tagged `tag`.
const uint8_t *Record(const uint8_t *image, uint32_t imageSize, int entry, const char *tag, uint32_t bytes)
{
    uint32_t offset = Word(image + driverEntryTableOffset + entry * driverEntryBytes);
    if (offset + bytes > imageSize) return nullptr;
    if (std::memcmp(image + offset, tag, 4) != 0) return nullptr;
    return image + offset;
}

uint16_t Fail(FILE *file, uint8_t *image, uint16_t code)
{
    if (file) std::fclose(file);
    std::free(image);
    return code;
}
}  // namespace

uint16_t ReadDriverFile(const char *fileName, uint32_t position, uint8_t **imageOut, DriverOutput *output)
{
    // A missing file and one that cannot be read as a file are the same to
    // the engine: no driver there.
    FILE *file = FileOpenForReading(fileName);
    if (!file) return 10;
    // Far larger than any driver: not read at all, a read failure.
    if (FileTooLarge(file, position)) return Fail(file, nullptr, 11);

    uint8_t head[driverEntryTableOffset];
    size_t got = 0;
    if (!ReadAt(file, position, head, sizeof head, &got)) return Fail(file, nullptr, 11);
    if (got < static_cast<size_t>(driverIdTwoOffset + driverIdTwoSize) ||
        std::memcmp(head + driverIdOneOffset, driverIdOne, driverIdOneSize) != 0 ||
        std::memcmp(head + driverIdTwoOffset, driverIdTwo, driverIdTwoSize) != 0) {
        return Fail(file, nullptr, 10);
    }
    if (got < sizeof head) return Fail(file, nullptr, 11);

    uint32_t imageSize = Word(head + driverImageSizeOffset);
    int entries = head[driverEntryCountOffset] + 1;
    if (entries < 2 || imageSize < static_cast<uint32_t>(driverEntryTableOffset + entries * driverEntryBytes)) {
        return Fail(file, nullptr, 5);
    }

    uint8_t *image = static_cast<uint8_t *>(std::malloc(imageSize));
    if (!image) return Fail(file, nullptr, 9);
    if (!ReadAt(file, position, image, imageSize, &got) || got < imageSize) return Fail(file, image, 11);
    std::fclose(file);

    const uint8_t *start = Record(image, imageSize, 0, driverStartTag, driverStartRecordBytes);
    const uint8_t *stop = Record(image, imageSize, 1, driverStopTag, driverStopRecordBytes);
    if (!start || !stop) return Fail(nullptr, image, 5);

    DriverOutput out;
    out.lowestRateHz = Word(start + driverStartLowestRate);
    out.highestRateHz = Word(start + driverStartHighestRate);
    out.smallestBufferFrames = Word(start + driverStartSmallestBuffer);
    out.largestBufferFrames = Word(start + driverStartLargestBuffer);
    out.channels = start[driverStartChannels];
    out.bits = start[driverStartBits];
    if (out.lowestRateHz < 4000 || out.highestRateHz < out.lowestRateHz || out.smallestBufferFrames < 64 ||
        out.largestBufferFrames > 32768 || out.largestBufferFrames < out.smallestBufferFrames ||
        (out.channels != 1 && out.channels != 2) || (out.bits != 8 && out.bits != 16)) {
        return Fail(nullptr, image, 13);
    }

    *imageOut = image;
    *output = out;
    return 0;
}
