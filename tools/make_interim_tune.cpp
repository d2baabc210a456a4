// Writes a short stand-in tune as ascensio.gdm into a folder (default: the
// current one), until the intro's own tune is composed: four channels, a lead,
// a bass and a beat over two patterns that loop.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "tools/common/gdm_writer.h"

namespace {
constexpr int loopFrames = 64;   // one cycle of the looped waveforms

// A soft lead: a sine with a little of its octave.
GdmSample Lead(void)
{
    GdmSample s;
    s.name = "lead";
    s.sixteenBit = true;
    s.loop = true;
    s.loopBegin = 0;
    s.loopEnd = loopFrames;
    s.c4Hz = 8363 * 4;   // octave 4's C near 523 Hz
    s.volume = 48;
    for (int i = 0; i < loopFrames; ++i) {
        double t = i * 2 * M_PI / loopFrames;
        s.frames.push_back(static_cast<int16_t>(20000 * std::sin(t) + 6000 * std::sin(2 * t)));
    }
    return s;
}

// A square bass, stored in 8 bits.
GdmSample Bass(void)
{
    GdmSample s;
    s.name = "bass";
    s.loop = true;
    s.loopBegin = 0;
    s.loopEnd = loopFrames;
    s.c4Hz = 8363 * 4;
    s.volume = 40;
    for (int i = 0; i < loopFrames; ++i) s.frames.push_back(static_cast<int16_t>(i < loopFrames / 2 ? 12000 : -12000));
    return s;
}

// A short noise hit that dies away, one-shot.
GdmSample Hit(void)
{
    GdmSample s;
    s.name = "hit";
    s.c4Hz = 16000;
    s.volume = 40;
    std::mt19937 noise(1999);
    std::uniform_int_distribution<int> value(-20000, 20000);
    const int frames = 3000;
    for (int i = 0; i < frames; ++i) {
        double fade = std::exp(-6.0 * i / frames);
        s.frames.push_back(static_cast<int16_t>(value(noise) * fade));
    }
    return s;
}

void Note(GdmPattern *p, int row, int channel, int octave, int semitone, int sample)
{
    p->cells[row][channel].note = GdmNote(octave, semitone);
    p->cells[row][channel].sample = static_cast<uint8_t>(sample);
}

// One pattern over the chord roots `roots` (four bars of 16 rows).
GdmPattern Phrase(const int roots[4], const int melody[16])
{
    GdmPattern p;
    for (int bar = 0; bar < 4; ++bar) {
        int root = roots[bar];
        for (int beat = 0; beat < 4; ++beat) {
            int row = bar * 16 + beat * 4;
            Note(&p, row, 1, 2, root, 2);
            Note(&p, row, 2, 4, 0, 3);
            Note(&p, row + 2, 3, 3, (root + 7) % 12, 2);
            p.cells[row + 2][3].effects[0] = {gdmSetVolume, 16};
        }
        for (int step = 0; step < 4; ++step) {
            int tone = melody[bar * 4 + step];
            if (tone >= 0) Note(&p, bar * 16 + step * 4, 0, 4, tone, 1);
        }
    }
    return p;
}
}  // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    GdmModule m = EmptyGdmModule();
    m.title = "ascensio (stand-in)";
    m.musician = "tessaly tools";
    m.panning[0] = 6;
    m.panning[1] = 8;
    m.panning[2] = 9;
    m.panning[3] = 10;
    m.tempo = 6;
    m.bpm = 125;
    m.samples = {Lead(), Bass(), Hit()};
    const int rootsA[4] = {9, 5, 0, 7};   // A minor, F, C, G
    const int melodyA[16] = {4, -1, 0, 2, 0, -1, 9, -1, 7, -1, 4, 2, 2, -1, 11, -1};
    const int rootsB[4] = {9, 5, 7, 4};
    const int melodyB[16] = {9, 7, 4, -1, 5, 4, 0, -1, 2, 4, 7, -1, 11, -1, 4, -1};
    m.patterns = {Phrase(rootsA, melodyA), Phrase(rootsB, melodyB)};
    m.orders = {0, 1};
    std::string path = folder + "/ascensio.gdm";
    std::string error;
    if (!WriteGdmFile(m, path.c_str(), &error)) {
        std::fprintf(stderr, "make-interim-tune: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
