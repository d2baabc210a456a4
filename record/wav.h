// WAV files of the music: 16-bit stereo PCM, written as it comes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct WavFile {
    std::string path;
    FILE *file = nullptr;
    int rateHz = 0;
    uint64_t frames = 0;   // stereo frames written so far
};

// Creates (truncates) `path` and writes a header whose sizes WavFinish fills
// in. Returns true, or false with the reason in `error`.
bool WavOpen(WavFile *wav, const std::string &path, int rateHz, std::string *error);

// Appends `frames` interleaved stereo frames (left, right).
void WavWrite(WavFile *wav, const int16_t *samples, uint64_t frames);

// Appends `frames` frames of silence.
void WavWriteSilence(WavFile *wav, uint64_t frames);

// Fills in the sizes and closes the file. Returns true, or false with the
// reason in `error` (a write that failed on the way, a full disk).
bool WavFinish(WavFile *wav, std::string *error);

// Reads back the bytes of a file as these functions write it (16-bit stereo
// PCM after a 44-byte header), for tests and tools. Returns true with the
// rate and the interleaved samples, or false for any other file.
bool WavRead(const std::string &bytes, int *rateHz, std::vector<int16_t> *samples);
