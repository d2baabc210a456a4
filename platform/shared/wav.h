// WAV files of the music: 16-bit stereo PCM, written as it comes. The header's
// sizes are brought up to date at every flush of the samples, so a file cut
// short (a recording killed on the way) still says how much music it holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavFile {
    std::string path;
    int fd = -1;
    int rateHz = 0;
    uint64_t frames = 0;          // stereo frames given so far
    uint64_t framesOnDisk = 0;    // of those, written to the file
    std::vector<uint8_t> pending;   // samples not written yet
    int error = 0;                // the first write's errno, 0 while all went well
};

// Creates (truncates) `path` and writes a header for no samples yet. Returns
// true, or false with the reason in `error`.
bool WavOpen(WavFile *wav, const std::string &path, int rateHz, std::string *error);

// Appends `frames` interleaved stereo frames (left, right).
void WavWrite(WavFile *wav, const int16_t *samples, uint64_t frames);

// Appends `frames` frames of silence.
void WavWriteSilence(WavFile *wav, uint64_t frames);

// Writes the samples given so far and the header's sizes for them.
void WavFlush(WavFile *wav);

// Writes what is left, fills in the sizes and closes the file. Returns true, or false with the
// reason in `error` (a write that failed on the way, a full disk).
bool WavFinish(WavFile *wav, std::string *error);

// Reads back the bytes of a file as these functions write it (16-bit stereo
// PCM after a 44-byte header), for tests and tools. Returns true with the
// rate and the interleaved samples, or false for any other file.
bool WavRead(const std::string &bytes, int *rateHz, std::vector<int16_t> *samples);
