// The module writer: GDM files (the music engine's own module format) from a
// description in code, for the intro's tune and for test fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sound/engine/gdm_format.h"

// GDM effect numbers (the low five bits of an effect byte).
enum GdmCommand : uint8_t {
    gdmNoEffect = 0x00,
    gdmPortaUp = 0x01,
    gdmPortaDown = 0x02,
    gdmTonePorta = 0x03,
    gdmVibrato = 0x04,
    gdmTonePortaVolSlide = 0x05,
    gdmVibratoVolSlide = 0x06,
    gdmTremolo = 0x07,
    gdmTremor = 0x08,
    gdmSampleOffset = 0x09,
    gdmVolumeSlide = 0x0A,
    gdmPositionJump = 0x0B,
    gdmSetVolume = 0x0C,   // 0 to 64
    gdmPatternBreak = 0x0D,
    gdmExtended = 0x0E,    // the MOD Exy commands
    gdmSetSpeed = 0x0F,    // ticks per row
    gdmArpeggio = 0x10,
    gdmRetrigger = 0x12,
    gdmGlobalVolume = 0x13,
    gdmFineVibrato = 0x14,
    gdmSpecial = 0x1E,     // 8x: set panning 0 to 15
    gdmSetTempo = 0x1F,    // beats per minute
};

constexpr int gdmChannels = 32;
constexpr int gdmRows = 64;
constexpr uint8_t gdmUnusedChannel = 255;   // panning map entry of a channel not used
constexpr uint8_t gdmSurround = 16;          // panning map entry of a surround channel
constexpr uint8_t gdmNoPanning = 255;        // sample without a default panning
constexpr uint8_t gdmNoVolume = 255;         // sample without a default volume

// The note byte for `octave` 0 to 7 and `semitone` 0 (C) to 11 (B); octave 4's
// C plays a sample at its c4Hz. 0 in a cell means no note.
constexpr uint8_t GdmNote(int octave, int semitone)
{
    return static_cast<uint8_t>(((octave << 4) | semitone) + 1);
}

struct GdmEffect {
    uint8_t command = gdmNoEffect;   // a GdmCommand; gdmNoEffect with param 0 is no effect
    uint8_t param = 0;
};

// One channel of one row. Empty (no note, no sample, no effect) writes nothing.
struct GdmCell {
    uint8_t note = 0;     // 0, or GdmNote(octave, semitone)
    uint8_t sample = 0;   // 1 to the sample count; 0 keeps the channel's sample
    GdmEffect effects[4];   // written in slot order; empty slots are left out
};

// A pattern: 64 rows of 32 channels.
struct GdmPattern {
    GdmCell cells[gdmRows][gdmChannels];
};

struct GdmSample {
    std::string name;       // up to 32 characters, cut beyond
    std::string fileName;   // up to 12 characters, cut beyond
    uint16_t c4Hz = 8363;   // playback rate of octave 4's C
    uint8_t volume = 64;    // default volume 0 to 64, or gdmNoVolume
    uint8_t panning = gdmNoPanning;   // 0 left to 15 right, gdmSurround, or gdmNoPanning
    bool sixteenBit = false;          // stored as 16-bit, else as 8-bit (the high byte of each value)
    bool loop = false;
    uint32_t loopBegin = 0;   // first frame of the loop
    uint32_t loopEnd = 0;     // frame after the loop's last; loopBegin < loopEnd <= frames
    std::vector<int16_t> frames;   // signed mono sample values, full 16-bit scale
};

struct GdmModule {
    std::string title;      // up to 32 characters, cut beyond
    std::string musician;   // up to 32 characters, cut beyond
    uint8_t panning[gdmChannels];   // 0 left to 15 right, gdmSurround, gdmUnusedChannel
    uint8_t masterVolume = 64;      // 0 to 64
    uint8_t tempo = 6;              // initial ticks per row
    uint8_t bpm = 125;              // initial beats per minute
    uint16_t originalFormat = 3;    // the format it was made for: 1 MOD, 3 S3M (its rules of play)
    std::vector<uint8_t> orders;    // 1 to 256 pattern numbers
    std::vector<GdmPattern> patterns;   // 1 to 256
    std::vector<GdmSample> samples;     // 1 to 256
};

// A module with every channel unused, the usual defaults, nothing else.
GdmModule EmptyGdmModule(void);

// Lays `module` out as the bytes of a GDM file. Returns false with a one-line
// reason in `error` when the description cannot be written (counts out of
// range, a sample number or loop outside its sample, a value out of range).
bool WriteGdm(const GdmModule &module, std::vector<uint8_t> *bytes, std::string *error);

// WriteGdm into the file `path` (replaced). False with a reason on failure.
bool WriteGdmFile(const GdmModule &module, const char *path, std::string *error);

// Offsets of the GDM header that readers and tests look at.
constexpr int gdmHeaderSize = gdmHeaderBytes;
constexpr int gdmPanningMapOffset = gdmPanMapOffset;   // 32 bytes
constexpr int gdmSampleHeaderSize = gdmSampleBytes;
