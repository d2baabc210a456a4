// The music engine's operations: the driver, the module, and the mixer that
// the audio output pulls from its own thread.
//
// The main thread changes what the mixer reads only with the output locked
// (AudioLock); the module player's objects are touched by one thread at a
// time that way.
#include "sound/engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "sound/engine/engine_internal.h"

namespace {
constexpr double rampSeconds = 0.005;

// Held between EngineLoadDriver and EngineUnloadDriver (main thread only).
bool driverHeld = false;
uint8_t *driverImage = nullptr;   // the driver's data, held while it is loaded
bool outputStarted = false;
uint8_t musicVolume = 64;

// What the mixer reads: changed by the main thread under AudioLock only.
struct Mixer {
    int rateHz;
    // The player is read a retrace's worth of frames at a time, counted from
    // the music's start: it works out its volume ramps afresh at the start of
    // every read, so only the same reads give the same samples, whoever pulls
    // the output and in whatever pieces (the device, the page, the recorder).
    float *slice;              // SliceCapacity(rateHz) stereo frames
    int sliceFrames;           // frames in the slice read last
    int sliceTaken;            // of them, handed out
    uint64_t slicesRead;       // slices read since the music started
    int channels;              // output channels (1 or 2)
    int bits;                  // 8 or 16
    bool moduleHeld;
    HeldModule module;
    bool playing;
    int outputChannels;        // module channels mixed, from the start of the module
    float gain;                // the loudness now, 0 to 1
    float rampFrom;
    float rampTo;
    int rampFrame;             // frames into the ramp
    int rampFrames;            // its length; rampFrame == rampFrames when done
};
Mixer mixer;

// Leaves the module's channels from `outputChannels` on out of the mix.
void ApplyOutputChannels(void)
{
    const HeldModule &m = mixer.module;
    if (!m.player || !m.interactive.set_channel_mute_status) return;
    for (int32_t c = 0; c < m.playerChannels; ++c) {
        m.interactive.set_channel_mute_status(m.ext, c, c >= mixer.outputChannels ? 1 : 0);
    }
}

// The loudness of the next frame, moving along the ramp.
float NextGain(void)
{
    if (mixer.rampFrame < mixer.rampFrames) {
        ++mixer.rampFrame;
        mixer.gain = mixer.rampFrom + (mixer.rampTo - mixer.rampFrom) * static_cast<float>(mixer.rampFrame) /
                                          static_cast<float>(mixer.rampFrames);
    }
    return mixer.gain;
}

int16_t ToSample(float value, int bits)
{
    long s = std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
    // An 8-bit card keeps only the high byte.
    if (bits == 8) s = (s >> 8) * 256;
    return static_cast<int16_t>(s);
}

// Frames of the music's first `slices` retraces at the mixing rate.
uint64_t FramesOfRetraces(uint64_t slices)
{
    return static_cast<uint64_t>(static_cast<ClockWide>(slices) * static_cast<unsigned>(mixer.rateHz) *
                                 vgaClocksPerRetrace / vgaPixelClockHz);
}

// The most frames one retrace's slice holds at `rateHz`.
int SliceCapacity(int rateHz)
{
    return static_cast<int>(static_cast<uint64_t>(rateHz) * vgaClocksPerRetrace / vgaPixelClockHz) + 1;
}

// Reads the music's next retrace of frames from the player into the slice.
void ReadSlice(void)
{
    mixer.sliceFrames = static_cast<int>(FramesOfRetraces(mixer.slicesRead + 1) - FramesOfRetraces(mixer.slicesRead));
    mixer.sliceTaken = 0;
    ++mixer.slicesRead;
    size_t got = mixer.module.calls->module_read_interleaved_float_stereo(
        mixer.module.player, mixer.rateHz, static_cast<size_t>(mixer.sliceFrames), mixer.slice);
    std::fill(mixer.slice + got * 2, mixer.slice + static_cast<size_t>(mixer.sliceFrames) * 2, 0.0f);
}

// The audio output's source: runs on the audio thread with the lock held.
void Mix(int16_t *samples, int frames, void *)
{
    bool music = mixer.playing && mixer.module.player;
    for (int i = 0; i < frames; ++i) {
        float left = 0.0f, right = 0.0f;
        if (music) {
            if (mixer.sliceTaken == mixer.sliceFrames) ReadSlice();
            left = mixer.slice[2 * mixer.sliceTaken];
            right = mixer.slice[2 * mixer.sliceTaken + 1];
            ++mixer.sliceTaken;
        }
        float g = NextGain();
        left *= g;
        right *= g;
        if (mixer.channels == 1) left = right = (left + right) * 0.5f;
        samples[2 * i] = ToSample(left, mixer.bits);
        samples[2 * i + 1] = ToSample(right, mixer.bits);
    }
}

// Starts a ramp from the loudness now to `volume`.
void RampTo(uint8_t volume)
{
    mixer.rampFrom = mixer.gain;
    mixer.rampTo = static_cast<float>(volume) / 64.0f;
    mixer.rampFrame = 0;
    mixer.rampFrames = std::max(1, static_cast<int>(std::lround(rampSeconds * mixer.rateHz)));
}

// The output buffer asked of the device, in frames: the audio output takes a
// power of two only (platform/audio.h), so the power of two within the
// driver's range nearest to `want` (the largest not above it, else the
// smallest above it); 0 when the range holds none.
int BufferInRange(int want, int smallest, int largest)
{
    want = std::clamp(want, smallest, largest);
    int below = 1;
    while (below * 2 <= want) below *= 2;
    if (below >= smallest) return below;
    return below * 2 <= largest ? below * 2 : 0;
}

// Takes the module away from the mixer and releases it.
void DropModule(void)
{
    AudioLock();
    HeldModule m = mixer.module;
    bool held = mixer.moduleHeld;
    mixer.moduleHeld = false;
    mixer.playing = false;
    mixer.module = HeldModule{};
    AudioUnlock();
    if (held) ReleaseModule(&m);
}

// Closes the device (the stop entry: at once, and its thread with it) and
// releases the module, the mixing buffer and the image.
void ReleaseDriver(void)
{
    AudioClose();
    DropModule();
    std::free(mixer.slice);
    mixer = Mixer{};
    std::free(driverImage);
    driverImage = nullptr;
    driverHeld = false;
    outputStarted = false;
}
}  // namespace

uint16_t EngineLoadDriver(const char *fileName, uint32_t position, uint8_t rateSetting, uint16_t bufferSetting,
                          int16_t *, int16_t *, int16_t *)
{
    TraceLine("engine LoadDriver %s", fileName);
    if (driverHeld) ReleaseDriver();
    uint8_t *image = nullptr;
    DriverOutput output;
    uint16_t result = ReadDriverFile(fileName, position, &image, &output);
    if (result != 0) return result;

    int wantRate = std::clamp(static_cast<int>(rateSetting) * 1000, static_cast<int>(output.lowestRateHz),
                              static_cast<int>(output.highestRateHz));
    // The buffer word is the mixing buffer's size in bytes, as the card's DMA
    // buffer was given: frames of the device's 16-bit stereo, 4 bytes each
    // (4,096 bytes: 1,024 frames, about 23 ms at 45 kHz).
    int wantBuffer = BufferInRange(static_cast<int>(bufferSetting) / 4, output.smallestBufferFrames,
                                   output.largestBufferFrames);
    if (wantBuffer == 0) {
        std::free(image);
        return 13;
    }
    int rateHz = 0;
    int bufferFrames = 0;
    if (AudioOpen(wantRate, wantBuffer, Mix, nullptr, &rateHz, &bufferFrames) != 0 || rateHz <= 0 ||
        bufferFrames <= 0) {
        AudioClose();
        std::free(image);
        return 6;
    }
    // The device stays paused until EngineStartOutput.
    int sliceCapacity = SliceCapacity(rateHz);
    float *slice = static_cast<float *>(std::malloc(static_cast<size_t>(sliceCapacity) * 2 * sizeof(float)));
    if (!slice) {
        AudioClose();
        std::free(image);
        return 8;
    }
    AudioLock();
    mixer = Mixer{};
    mixer.rateHz = rateHz;
    mixer.slice = slice;
    mixer.channels = output.channels;
    mixer.bits = output.bits;
    mixer.gain = static_cast<float>(musicVolume) / 64.0f;
    mixer.rampFrom = mixer.rampTo = mixer.gain;
    AudioUnlock();
    driverImage = image;
    driverHeld = true;
    outputStarted = false;
    return 0;
}

uint16_t EngineEmsPresent(void)
{
    TraceLine("engine EmsPresent");
    return 0;
}

void EngineLoadModule(FILE *file, uint32_t position, uint16_t *flag, ModuleHeader *header)
{
    TraceLine("engine LoadModule");
    if (!driverHeld) return;
    DropModule();
    HeldModule module;
    uint16_t result = ReadModuleFile(file, position, header, &module);
    *flag = result;
    if (result != 0) return;
    AudioLock();
    mixer.module = module;
    mixer.moduleHeld = true;
    mixer.playing = false;
    ApplyOutputChannels();
    AudioUnlock();
}

uint16_t EngineStartOutput(uint8_t channels, uint8_t second)
{
    TraceLine("engine StartOutput %u %u", channels, second);
    if (!driverHeld) return 1;
    AudioLock();
    mixer.outputChannels = channels;
    ApplyOutputChannels();
    AudioUnlock();
    AudioPause(0);
    outputStarted = true;
    return 0;
}

void EngineStartMusic(void)
{
    TraceLine("engine StartMusic");
    if (!driverHeld) return;
    AudioLock();
    if (mixer.moduleHeld) {
        if (mixer.module.player) mixer.module.calls->module_set_position_order_row(mixer.module.player, 0, 0);
        mixer.playing = true;
        mixer.sliceFrames = 0;
        mixer.sliceTaken = 0;
        mixer.slicesRead = 0;
    }
    AudioUnlock();
}

void EngineSetMusicVolume(uint8_t volume)
{
    TraceLine("engine SetMusicVolume %u", volume);
    if (!driverHeld) return;
    musicVolume = std::min<uint8_t>(volume, 64);
    AudioLock();
    RampTo(musicVolume);
    AudioUnlock();
}

void EngineStopMusic(void)
{
    TraceLine("engine StopMusic");
    if (!driverHeld) return;
    AudioLock();
    mixer.playing = false;
    AudioUnlock();
}

void EngineStopOutput(void)
{
    TraceLine("engine StopOutput");
    if (!driverHeld || !outputStarted) return;
    AudioPause(1);
    outputStarted = false;
}

void EngineFreeModule(void)
{
    TraceLine("engine FreeModule");
    if (!driverHeld) return;
    DropModule();
}

void EngineUnloadDriver(void)
{
    TraceLine("engine UnloadDriver");
    if (!driverHeld) return;
    ReleaseDriver();
}
