// Instrument synthesis for the composer tools: tones summed from partials that
// close their loops exactly, filtered noise, and 8-bit sample frames.
#pragma once
#include <cstdint>
#include <vector>

// A sound being built: one value per frame, nominal scale -1 to 1.
using SynthWave = std::vector<double>;

// A reproducible pseudo-random sequence (32-bit LCG), the same on every machine.
struct SynthRandom {
    uint32_t state = 1;
};

// The next value of `random`, 0 to 2^32 - 1.
uint32_t SynthNextRandom(SynthRandom *random);

// The next value of `random` as a number in [-1, 1).
double SynthNoise(SynthRandom *random);

// The next value of `random` as a number in [0, 1).
double SynthUnit(SynthRandom *random);

// Adds to `wave` a sine that makes exactly `cycles` turns every `periodFrames`
// frames, starting at `phaseTurns` (a fraction of a turn), scaled by
// `amplitude` and, when `envelope` is not null, by envelope[frame] (the
// envelope is as long as `wave`, not checked). Frames that lie a whole period
// apart get bit-identical values, so a loop of whole periods has no seam.
void AddPartial(SynthWave *wave, int64_t cycles, int64_t periodFrames, double phaseTurns, double amplitude,
                const SynthWave *envelope);

// Adds to `wave` a sine whose frequency glides from `startHz` towards `endHz`
// with time constant `glideSeconds`, at `rate` frames a second, scaled by
// `amplitude` and envelope[frame] (as long as `wave`, not checked).
void AddGlide(SynthWave *wave, double rate, double startHz, double endHz, double glideSeconds, double amplitude,
              const SynthWave &envelope);

// White noise, `frames` long, from the sequence that `seed` starts.
SynthWave WhiteNoise(int frames, uint32_t seed);

// Multiplies `wave` frame by frame with `envelope` (as long, not checked).
void ApplyEnvelope(SynthWave *wave, const SynthWave &envelope);

// An envelope of `frames` values: rises from 0 to 1 over `attackFrames` along
// a half cosine, falls to `sustain` over the next `decayFrames` along a half
// cosine, and holds `sustain` from there to the end.
SynthWave AttackDecayEnvelope(int frames, int attackFrames, int decayFrames, double sustain);

// An envelope of `frames` values: exp(-frame / decayFrames).
SynthWave PercussionEnvelope(int frames, double decayFrames);

// Bends the last `frames` frames of `wave` down to 0 along a half cosine
// (1 to the length of `wave`, not checked).
void FadeTail(SynthWave *wave, int frames);

// First-order low-pass with its -3 dB point at `cutoff` (a fraction of the
// frame rate, 0 to 0.5), in place, starting from rest.
void LowPass(SynthWave *wave, double cutoff);

// First-order high-pass with its -3 dB point at `cutoff` (a fraction of the
// frame rate), in place, starting from rest.
void HighPass(SynthWave *wave, double cutoff);

// The largest magnitude in `wave`.
double PeakOf(const SynthWave &wave);

// Scales `wave` so that its largest magnitude is `peak` (a silent wave stays
// silent).
void ScaleToPeak(SynthWave *wave, double peak);

// `wave` as signed 16-bit frames on the 8-bit grid (multiples of 256) that a
// module's 8-bit sample stores: each value times 127, rounded to the nearest
// step and held within -127 to 127 steps.
std::vector<int16_t> EightBitFrames(const SynthWave &wave);
