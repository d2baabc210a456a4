// WAV files of the music.
#include "platform/shared/wav.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/shared/system_files.h"

namespace {
// Records 16-bit stereo sound to a WAV file and reads such a file back. WavOpen comes first and
// writes a header for no sound; samples then gather in `pending` as bytes, and a flush writes them
// after what is already on disk and rewrites the header at offset 0. The first failed write is
// kept in the WavFile, stops later flushes and comes out as WavFinish's result, so a caller needs
// to check only the open and the finish.
constexpr int channels = 2;
constexpr int bytesPerFrame = channels * 2;
constexpr uint64_t headerBytes = 44;
// Samples are written in steps of about a third of a second of music.
constexpr size_t flushBytes = 1 << 16;

void Put16(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t *p, uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

uint32_t Get16(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Get32(const uint8_t *p)
{
    return Get16(p) | Get16(p + 2) << 16;
}

// The RIFF header for `frames` frames (sizes clamp at what 32 bits hold).
void Header(uint8_t *h, int rateHz, uint64_t frames)
{
    uint64_t data = frames * bytesPerFrame;
    // Leaves room for the header: at most 4294967251 bytes of data, so the RIFF size below, 36
    // more, still fits in 32 bits.
    if (data > 0xFFFFFFFFULL - headerBytes) data = 0xFFFFFFFFULL - headerBytes;
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size: 400 bytes of samples give 436.
    Put32(h + 4, static_cast<uint32_t>(data + headerBytes - 8));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);   // PCM
    Put16(h + 22, channels);
    Put32(h + 24, static_cast<uint32_t>(rateHz));
    Put32(h + 28, static_cast<uint32_t>(rateHz * bytesPerFrame));
    Put16(h + 32, bytesPerFrame);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, static_cast<uint32_t>(data));
}

// Writes `size` bytes at `at`; false (the first error kept) when the file takes no more.
bool WriteAt(WavFile *wav, const uint8_t *bytes, size_t size, uint64_t at)
{
    while (size > 0) {
        long long n = SystemWriteAt(wav->fd, bytes, size, at);
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // A write of nothing could repeat forever, so it counts as a failure, with EIO because it
        // sets no errno.
        if (n <= 0) {
            if (wav->error == 0) wav->error = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
        at += static_cast<uint64_t>(n);
    }
    return true;
}
}  // namespace

bool WavOpen(WavFile *wav, const std::string &path, int rateHz, std::string *error)
{
    wav->fd = SystemCreateFile(path.c_str(), IfThere::empty, 0666);
    if (wav->fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    wav->path = path;
    wav->rateHz = rateHz;
    wav->frames = 0;
    wav->framesOnDisk = 0;
    wav->pending.clear();
    wav->error = 0;
    uint8_t h[headerBytes];
    Header(h, rateHz, 0);
    WriteAt(wav, h, sizeof h, 0);
    return true;
}

void WavFlush(WavFile *wav)
{
    if (wav->fd < 0 || wav->error != 0) return;
    if (!wav->pending.empty()) {
        uint64_t at = headerBytes + wav->framesOnDisk * bytesPerFrame;
        // Samples go before the header, so the header does not count frames that are not yet
        // written. On failure framesOnDisk and `pending` stay as they were.
        if (!WriteAt(wav, wav->pending.data(), wav->pending.size(), at)) return;
        wav->framesOnDisk += wav->pending.size() / bytesPerFrame;
        wav->pending.clear();
    }
    uint8_t h[headerBytes];
    Header(h, wav->rateHz, wav->framesOnDisk);
    WriteAt(wav, h, sizeof h, 0);
}

void WavWrite(WavFile *wav, const int16_t *samples, uint64_t frames)
{
    if (wav->fd < 0 || frames == 0) return;
    // Little-endian on disk, whatever the host.
    size_t at = wav->pending.size();
    size_t count = static_cast<size_t>(frames);  // one call's samples are in memory
    wav->pending.resize(at + count * bytesPerFrame);
    // The cast keeps the sign's bit pattern: -2 becomes 0xFFFE, stored as FE FF.
    for (size_t i = 0; i < count * channels; ++i) Put16(&wav->pending[at + i * 2], static_cast<uint16_t>(samples[i]));
    wav->frames += frames;
    if (wav->pending.size() >= flushBytes) WavFlush(wav);
}

void WavWriteSilence(WavFile *wav, uint64_t frames)
{
    // One block of zeros serves each round: 10000 frames go out as 4096, 4096 and 1808.
    std::vector<int16_t> zeros(4096 * channels, 0);
    while (frames > 0) {
        uint64_t n = frames < 4096 ? frames : 4096;
        WavWrite(wav, zeros.data(), n);
        frames -= n;
    }
}

bool WavFinish(WavFile *wav, std::string *error)
{
    if (wav->fd < 0) return true;
    WavFlush(wav);
    // Closing can report a late write error; it counts only if no earlier one was kept.
    if (close(wav->fd) != 0 && wav->error == 0) wav->error = errno;
    wav->fd = -1;
    if (wav->error == 0) return true;
    *error = "cannot write " + wav->path + " to its end: " + std::strerror(wav->error);
    return false;
}

bool WavRead(const std::string &bytes, int *rateHz, std::vector<int16_t> *samples)
{
    if (bytes.size() < headerBytes) return false;
    const auto *h = reinterpret_cast<const uint8_t *>(bytes.data());
    uint64_t data = Get32(h + 40);
    uint32_t rate = Get32(h + 24);
    // Accepts just the layout Header writes, with a data size equal to the bytes after it, so a
    // file with extra chunks or missing samples is refused. The rate's upper limit keeps it inside
    // an int.
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 || Get32(h + 16) != 16 ||
        Get16(h + 20) != 1 || Get16(h + 22) != channels || Get16(h + 32) != bytesPerFrame || Get16(h + 34) != 16 ||
        std::memcmp(h + 36, "data", 4) != 0 || rate == 0 || rate > 0x7FFFFFFF || data % bytesPerFrame != 0 ||
        data != bytes.size() - headerBytes) {
        return false;
    }
    *rateHz = static_cast<int>(rate);
    samples->resize(static_cast<size_t>(data / 2));
    std::memcpy(samples->data(), h + headerBytes, static_cast<size_t>(data));
    return true;
}
