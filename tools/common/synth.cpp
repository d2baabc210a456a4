// Instrument synthesis for the composer tools.
#include "tools/common/synth.h"

#include <cmath>

namespace {
// Builds sounds as vectors of doubles: the generators add to a wave or create one, envelopes and
// filters reshape it in place, and EightBitFrames rounds it to integers at the end. No step before
// that clamps, so summed partials may pass 1 and ScaleToPeak can bring them back into range. No
// state outlasts a call except the random sequence, which the caller holds in a SynthRandom.
constexpr double pi = 3.14159265358979323846264338327950;
constexpr double twoPi = 2.0 * pi;
}  // namespace

uint32_t SynthNextRandom(SynthRandom *random)
{
    // Unsigned arithmetic wraps, which supplies the modulo 2^32.
    random->state = random->state * 1664525u + 1013904223u;
    return random->state;
}

double SynthNoise(SynthRandom *random)
{
    // The top 24 bits: the low bits of an LCG repeat too soon.
    return static_cast<double>(SynthNextRandom(random) >> 8) / 8388608.0 - 1.0;
}

double SynthUnit(SynthRandom *random)
{
    return static_cast<double>(SynthNextRandom(random) >> 8) / 16777216.0;
}

void AddPartial(SynthWave *wave, int64_t cycles, int64_t periodFrames, double phaseTurns, double amplitude,
                const SynthWave *envelope)
{
    SynthWave &w = *wave;
    // With cycles of 0 or more, the step stays below one period, so a single subtraction per frame
    // is enough to wrap. For 5 cycles in 3 frames the step is 2 and the positions run 0, 2, 1, 0.
    int64_t step = cycles % periodFrames;
    int64_t position = 0;   // cycles * frame, modulo the period: exact in integers
    for (size_t frame = 0; frame < w.size(); ++frame) {
        double turns = static_cast<double>(position) / static_cast<double>(periodFrames) + phaseTurns;
        double value = amplitude * std::sin(twoPi * turns);
        if (envelope) value *= (*envelope)[frame];
        w[frame] += value;
        position += step;
        if (position >= periodFrames) position -= periodFrames;
    }
}

void AddGlide(SynthWave *wave, double rate, double startHz, double endHz, double glideSeconds, double amplitude,
              const SynthWave &envelope)
{
    double phase = 0.0;
    for (size_t i = 0; i < wave->size(); ++i) {
        double t = static_cast<double>(i) / rate;
        double hz = endHz + (startHz - endHz) * std::exp(-t / glideSeconds);
        (*wave)[i] += amplitude * std::sin(twoPi * phase) * envelope[i];
        // The phase is summed frame by frame because the frequency keeps changing; multiplying the
        // current hz by t would give the wrong pitch.
        phase += hz / rate;
        phase -= std::floor(phase);
    }
}

SynthWave WhiteNoise(int frames, uint32_t seed)
{
    SynthRandom random{seed};
    SynthWave wave(static_cast<size_t>(frames));
    for (double &v : wave) v = SynthNoise(&random);
    return wave;
}

void ApplyEnvelope(SynthWave *wave, const SynthWave &envelope)
{
    for (size_t frame = 0; frame < wave->size(); ++frame) (*wave)[frame] *= envelope[frame];
}

SynthWave AttackDecayEnvelope(int frames, int attackFrames, int decayFrames, double sustain)
{
    // Prefilled with the sustain level, so frames after the decay need no branch below.
    SynthWave envelope(static_cast<size_t>(frames), sustain);
    for (int i = 0; i < frames; ++i) {
        if (i < attackFrames) {
            // An attack of 0 frames never gets here, so the division is by a positive count.
            envelope[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(pi * i / attackFrames);
        } else if (i < attackFrames + decayFrames) {
            double fall = 0.5 - 0.5 * std::cos(pi * (i - attackFrames) / decayFrames);
            envelope[static_cast<size_t>(i)] = 1.0 + (sustain - 1.0) * fall;
        }
    }
    return envelope;
}

SynthWave PercussionEnvelope(int frames, double decayFrames)
{
    SynthWave envelope(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) envelope[static_cast<size_t>(i)] = std::exp(-i / decayFrames);
    return envelope;
}

void FadeTail(SynthWave *wave, int frames)
{
    size_t start = wave->size() - static_cast<size_t>(frames);
    // Counting from i + 1 makes the last factor 0: four frames get about 0.85, 0.5, 0.15 and 0.
    for (int i = 0; i < frames; ++i) (*wave)[start + static_cast<size_t>(i)] *= 0.5 + 0.5 * std::cos(pi * (i + 1) / frames);
}

void LowPass(SynthWave *wave, double cutoff)
{
    double a = 1.0 - std::exp(-twoPi * cutoff);
    double state = 0.0;
    for (double &v : *wave) {
        state += a * (v - state);
        v = state;
    }
}

void HighPass(SynthWave *wave, double cutoff)
{
    double a = 1.0 - std::exp(-twoPi * cutoff);
    double low = 0.0;
    for (double &v : *wave) {
        low += a * (v - low);
        // Removes the low-passed part, already updated with this frame, and leaves the rest.
        v -= low;
    }
}

double PeakOf(const SynthWave &wave)
{
    double peak = 0.0;
    for (double v : wave) peak = std::fmax(peak, std::fabs(v));
    return peak;
}

void ScaleToPeak(SynthWave *wave, double peak)
{
    double now = PeakOf(*wave);
    // Silence would otherwise divide by zero and turn into NaN.
    if (now == 0.0) return;
    double gain = peak / now;
    for (double &v : *wave) v *= gain;
}

std::vector<int16_t> EightBitFrames(const SynthWave &wave)
{
    std::vector<int16_t> frames;
    frames.reserve(wave.size());
    for (double v : wave) {
        // Halves round away from zero: 0.5 gives 63.5, so step 64 and frame 16384.
        long step = std::lround(v * 127.0);
        if (step > 127) step = 127;
        if (step < -127) step = -127;
        frames.push_back(static_cast<int16_t>(step * 256));
    }
    return frames;
}
