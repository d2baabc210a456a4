// The instruments of "ascensio.gdm", synthesised: drums, bass, pads, strings,
// lead, pluck, chip and riser, as 8-bit samples.
//
// A sustaining instrument is an attack followed by a loop in which every
// partial makes a whole number of turns, so the loop closes without a seam.
// Its pitch is set by the sample rate at octave 4's C: a tone whose main
// partial makes `cycles` turns in `loopFrames` frames sounds C at
// c4Hz = 261.6256 * loopFrames / cycles.
#include <cmath>

#include "tools/common/ascensio.h"
#include "tools/common/synth.h"

namespace {
constexpr double middleCHz = 261.6255653;
constexpr double drumRate = 22050.0;   // kick, snare, crash, riser at their c4Hz
constexpr double hatRate = 44100.0;
constexpr double samplePeak = 0.97;    // below the 8-bit limit after rounding

uint16_t C4HzFor(int64_t cycles, int64_t loopFrames)
{
    return static_cast<uint16_t>(std::lround(middleCHz * static_cast<double>(loopFrames) / static_cast<double>(cycles)));
}

GdmSample OneShot(const char *name, const SynthWave &wave, double rate)
{
    GdmSample sample;
    sample.name = name;
    sample.c4Hz = static_cast<uint16_t>(rate);
    sample.frames = EightBitFrames(wave);
    return sample;
}

GdmSample Looped(const char *name, const SynthWave &wave, uint16_t c4Hz, int loopBegin, int loopEnd)
{
    GdmSample sample;
    sample.name = name;
    sample.c4Hz = c4Hz;
    sample.loop = true;
    sample.loopBegin = static_cast<uint32_t>(loopBegin);
    sample.loopEnd = static_cast<uint32_t>(loopEnd);
    sample.frames = EightBitFrames(wave);
    return sample;
}

GdmSample Kick(void)
{
    int frames = static_cast<int>(0.30 * drumRate);
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    AddGlide(&wave, drumRate, 150.0, 46.0, 0.032, 1.0, PercussionEnvelope(frames, 0.16 * drumRate));
    // The beater: a few milliseconds of dark noise on top.
    SynthWave click = WhiteNoise(frames, 0x4b1c);
    LowPass(&click, 2500.0 / drumRate);
    ApplyEnvelope(&click, PercussionEnvelope(frames, 0.002 * drumRate));
    for (int i = 0; i < frames; ++i) wave[static_cast<size_t>(i)] += 0.5 * click[static_cast<size_t>(i)];
    HighPass(&wave, 25.0 / drumRate);
    FadeTail(&wave, static_cast<int>(0.04 * drumRate));
    ScaleToPeak(&wave, samplePeak);
    return OneShot("kick", wave, drumRate);
}

GdmSample Snare(void)
{
    int frames = static_cast<int>(0.28 * drumRate);
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    AddGlide(&wave, drumRate, 240.0, 185.0, 0.02, 0.55, PercussionEnvelope(frames, 0.045 * drumRate));
    AddGlide(&wave, drumRate, 400.0, 330.0, 0.02, 0.25, PercussionEnvelope(frames, 0.03 * drumRate));
    SynthWave rattle = WhiteNoise(frames, 0x5a4e);
    HighPass(&rattle, 900.0 / drumRate);
    LowPass(&rattle, 7500.0 / drumRate);
    ApplyEnvelope(&rattle, PercussionEnvelope(frames, 0.085 * drumRate));
    for (int i = 0; i < frames; ++i) wave[static_cast<size_t>(i)] += 1.6 * rattle[static_cast<size_t>(i)];
    HighPass(&wave, 40.0 / drumRate);
    FadeTail(&wave, static_cast<int>(0.05 * drumRate));
    ScaleToPeak(&wave, samplePeak);
    return OneShot("snare", wave, drumRate);
}

GdmSample Hat(const char *name, double seconds, double decaySeconds, uint32_t seed)
{
    int frames = static_cast<int>(seconds * hatRate);
    SynthWave wave = WhiteNoise(frames, seed);
    HighPass(&wave, 6500.0 / hatRate);
    HighPass(&wave, 6500.0 / hatRate);
    ApplyEnvelope(&wave, PercussionEnvelope(frames, decaySeconds * hatRate));
    FadeTail(&wave, frames / 4);
    ScaleToPeak(&wave, samplePeak);
    return OneShot(name, wave, hatRate);
}

GdmSample Crash(void)
{
    int frames = static_cast<int>(1.9 * drumRate);
    SynthWave wave = WhiteNoise(frames, 0xc4a5);
    HighPass(&wave, 2800.0 / drumRate);
    LowPass(&wave, 9000.0 / drumRate);
    // A shimmer of inharmonic partials, as a cymbal's metal rings.
    SynthWave shimmer(static_cast<size_t>(frames), 0.0);
    const double partialsHz[] = {3127.0, 3890.0, 4411.0, 5273.0, 6059.0};
    SynthWave ring = PercussionEnvelope(frames, 0.35 * drumRate);
    for (double hz : partialsHz) AddGlide(&shimmer, drumRate, hz, hz, 1.0, 0.04, ring);
    for (int i = 0; i < frames; ++i) wave[static_cast<size_t>(i)] += shimmer[static_cast<size_t>(i)];
    SynthWave envelope = PercussionEnvelope(frames, 0.55 * drumRate);
    for (int i = 0; i < frames && i < 90; ++i) envelope[static_cast<size_t>(i)] *= i / 90.0;
    ApplyEnvelope(&wave, envelope);
    FadeTail(&wave, static_cast<int>(0.4 * drumRate));
    ScaleToPeak(&wave, samplePeak);
    return OneShot("crash", wave, drumRate);
}

// A saw through a resonant low-pass whose cutoff falls from bright to dark in
// the attack, then holds: one period of 240 frames loops.
GdmSample Bass(void)
{
    const int period = 240;
    const int attack = 4080;   // about 0.3 s at A-1
    const int frames = attack + period;
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    for (int h = 1; h <= 60; ++h) {
        SynthWave envelope(frames);
        for (int i = 0; i < frames; ++i) {
            double left = i < attack ? 1.0 - static_cast<double>(i) / attack : 0.0;
            double cutoff = 4.5 + 26.0 * left * left;
            double level = 1.0 / (1.0 + std::pow(h / cutoff, 4.0));
            double resonance = 1.0 + 1.2 * std::exp(-std::pow((h - cutoff) / 1.8, 2.0));
            double body = 0.85 + 0.15 * left * left;
            double rise = i < 80 ? i / 80.0 : 1.0;
            envelope[static_cast<size_t>(i)] = rise * body * level * resonance;
        }
        double amplitude = (h == 1 ? 1.6 : 1.0) / h;
        AddPartial(&wave, h, period, 0.0, amplitude, &envelope);
    }
    ScaleToPeak(&wave, samplePeak);
    return Looped("bass", wave, C4HzFor(1, period), attack, frames);
}

// A chord of saw-like voices, each as three detuned copies, root on the note
// played: 1, 5, 8 and 10 (major or minor). 512 root cycles per 32768 frames;
// the other voices are the nearest whole cycle counts to equal temperament.
GdmSample Pad(const char *name, bool minor, uint32_t seed)
{
    const int64_t loopFrames = 32768;
    const int attack = 900;
    const int frames = attack + static_cast<int>(loopFrames);
    struct Voice {
        int64_t cycles;
        double level;
    };
    const Voice voices[] = {{512, 1.0}, {767, 0.8}, {1024, 0.7}, {minor ? 1218 : 1290, 0.65}};
    SynthRandom random{seed};
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    for (const Voice &voice : voices) {
        for (int detune = -2; detune <= 2; detune += 2) {
            for (int h = 1; h <= 8; ++h) {
                double amplitude = voice.level * std::exp(-(h - 1) / 2.6) / h;
                AddPartial(&wave, (voice.cycles + detune) * h, loopFrames, SynthUnit(&random), amplitude, nullptr);
            }
        }
    }
    ApplyEnvelope(&wave, AttackDecayEnvelope(frames, attack, 0, 1.0));
    ScaleToPeak(&wave, samplePeak);
    return Looped(name, wave, C4HzFor(512, loopFrames), attack, frames);
}

// A string ensemble on one note: five copies spread over 27 cents, soft saw.
GdmSample Strings(void)
{
    const int64_t loopFrames = 16384;
    const int attack = 1500;
    const int frames = attack + static_cast<int>(loopFrames);
    SynthRandom random{0x5791};
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    for (int64_t cycles = 254; cycles <= 258; ++cycles) {
        for (int h = 1; h <= 10; ++h) {
            double amplitude = std::exp(-(h - 1) / 3.5) / h;
            AddPartial(&wave, cycles * h, loopFrames, SynthUnit(&random), amplitude, nullptr);
        }
    }
    ApplyEnvelope(&wave, AttackDecayEnvelope(frames, attack, 0, 1.0));
    ScaleToPeak(&wave, samplePeak);
    return Looped("strings", wave, C4HzFor(256, loopFrames), attack, frames);
}

// The lead: five detuned saws (253 to 259 cycles per 16384 frames, up to 20
// cents apart) with a quick attack and a slight fall to the sustain.
GdmSample Lead(void)
{
    const int64_t loopFrames = 16384;
    const int attack = 240;
    const int decay = 1500;
    const int frames = attack + decay + static_cast<int>(loopFrames);
    struct Voice {
        int64_t cycles;
        double level;
    };
    const Voice voices[] = {{253, 0.45}, {255, 0.8}, {256, 1.0}, {257, 0.8}, {259, 0.45}};
    SynthRandom random{0x1ead};
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    for (const Voice &voice : voices) {
        double phase = SynthUnit(&random);
        for (int h = 1; h <= 20; ++h) {
            double amplitude = voice.level * (1.0 - 0.02 * h) / h;
            AddPartial(&wave, voice.cycles * h, loopFrames, phase * h, amplitude, nullptr);
        }
    }
    ApplyEnvelope(&wave, AttackDecayEnvelope(frames, attack, decay, 0.8));
    ScaleToPeak(&wave, samplePeak);
    return Looped("lead", wave, C4HzFor(256, loopFrames), attack + decay, frames);
}

// A plucked tone: bright at the strike, dying to a soft sustained period of
// 32 frames.
GdmSample Pluck(void)
{
    const int period = 32;
    const int attack = 3200;
    const int frames = attack + period;
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    for (int h = 1; h <= 12; ++h) {
        SynthWave envelope(frames);
        for (int i = 0; i < frames; ++i) {
            double left = i < attack ? 1.0 - static_cast<double>(i) / attack : 0.0;
            double cutoff = 2.5 + 10.0 * left * left * left;
            double level = 1.0 / (1.0 + std::pow(h / cutoff, 3.0));
            double body = 0.14 + 0.86 * left * left * left;
            double rise = i < 8 ? i / 8.0 : 1.0;
            envelope[static_cast<size_t>(i)] = rise * body * level;
        }
        AddPartial(&wave, h, period, 0.0, 1.0 / h, &envelope);
    }
    ScaleToPeak(&wave, samplePeak);
    return Looped("pluck", wave, C4HzFor(1, period), attack, frames);
}

// A chip square of 25 % duty, band-limited, 32 frames a period.
GdmSample Chip(void)
{
    const int period = 32;
    const int attack = 256;
    const int frames = attack + period;
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    for (int h = 1; h <= 12; ++h) {
        double amplitude = std::sin(M_PI * h * 0.25) / h;
        AddPartial(&wave, h, period, 0.25, amplitude, nullptr);
    }
    ApplyEnvelope(&wave, AttackDecayEnvelope(frames, attack, 0, 1.0));
    ScaleToPeak(&wave, samplePeak);
    return Looped("chip square", wave, C4HzFor(1, period), attack, frames);
}

// Airy band noise that repeats every 8192 frames: every whole cycle count
// from 150 to 1800 at a random phase, falling off towards the top.
GdmSample Riser(void)
{
    const int64_t loopFrames = 8192;
    const int attack = 2048;
    const int frames = attack + static_cast<int>(loopFrames);
    SynthRandom random{0x715e};
    SynthWave wave(static_cast<size_t>(frames), 0.0);
    for (int64_t k = 150; k <= 1800; ++k) {
        double amplitude = 1.0 / std::sqrt(static_cast<double>(k));
        AddPartial(&wave, k, loopFrames, SynthUnit(&random), amplitude, nullptr);
    }
    ApplyEnvelope(&wave, AttackDecayEnvelope(frames, attack, 0, 1.0));
    ScaleToPeak(&wave, samplePeak);
    return Looped("riser", wave, static_cast<uint16_t>(drumRate), attack, frames);
}
}  // namespace

std::vector<GdmSample> AscensioSamples(void)
{
    std::vector<GdmSample> samples;
    samples.push_back(Kick());
    samples.push_back(Snare());
    samples.push_back(Hat("closed hat", 0.08, 0.018, 0x4a7c));
    samples.push_back(Hat("open hat", 0.40, 0.11, 0x09e4));
    samples.push_back(Crash());
    samples.push_back(Bass());
    samples.push_back(Pad("minor pad", true, 0x9ad1));
    samples.push_back(Pad("major pad", false, 0x9ad2));
    samples.push_back(Strings());
    samples.push_back(Lead());
    samples.push_back(Pluck());
    samples.push_back(Chip());
    samples.push_back(Riser());
    return samples;
}
