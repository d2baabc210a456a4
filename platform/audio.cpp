// The sound card's output as the program sees it: the open output, whichever
// backend it is (platform/audio_output.h). While the timeline holds it
// (paused, slow motion, rebuilding the PC), the output itself stays paused and
// the show's clock pulls the music instead, to throw it away: the music stays
// where the show's time is, so that it goes on at the right sample when the
// output plays again.
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/audio_internal.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock_internal.h"

namespace {
AudioOutput *chosen = nullptr;   // null: the backend's device
AudioOutput *current = nullptr;     // the output while open
bool paused = true;              // as the program asked
bool held = false;               // as the timeline asked
bool heldPulls = false;          // the clock pulls while held
bool running = false;            // the output is playing (neither paused nor held)
AudioSource source = nullptr;
void *sourceUser = nullptr;
int openRateHz = 0;
std::atomic<uint64_t> framesPulled{0};   // frames the source gave since the output opened
bool started = false;                    // the program has started the output once
uint64_t startUnits = 0;                 // the show's time then
std::vector<int16_t> scratch;
// A power cycle keeps the device: the show's close parks it (paused), and
// the rebuilt show's open with the same wishes takes it back, so that a seek
// does not wait for a device to close and open again.
bool parking = false;
AudioOutput *parked = nullptr;
int parkedWantRateHz = 0, parkedWantFrames = 0, parkedRateHz = 0, parkedFrames = 0;
int openWantRateHz = 0, openWantFrames = 0, openBufferFrames = 0;

void CloseParked()
{
    if (!parked) return;
    parked->Close();
    parked = nullptr;
}

// The output pulls through this, so that every frame is counted.
void Pull(int16_t *samples, int frames, void *)
{
    source(samples, frames, sourceUser);
    framesPulled += static_cast<uint64_t>(frames);
}

AudioOutput *Chosen()
{
    return chosen ? chosen : DeviceAudioOutput();
}

// Plays or pauses the open output as the program and the timeline ask.
void Apply()
{
    bool play = current && !paused && !held;
    if (!current || play == running) return;
    running = play;
    if (play) current->Resume();
    else current->Pause();
}

// Closes the open output; while a power cycle parks, the device is kept.
void CloseOpen()
{
    if (!current) return;
    if (parking) {
        if (running) current->Pause();
        CloseParked();
        parked = current;
        parkedWantRateHz = openWantRateHz;
        parkedWantFrames = openWantFrames;
        parkedRateHz = openRateHz;
        parkedFrames = openBufferFrames;
    } else {
        current->Close();
    }
    current = nullptr;
    paused = true;
    running = false;
    source = nullptr;
    sourceUser = nullptr;
}

uint64_t FramesAt(uint64_t units)
{
    return static_cast<uint64_t>(static_cast<ClockWide>(units) * static_cast<unsigned>(openRateHz) /
                                 clockUnitsPerSecond);
}
}  // namespace

void AudioUseOutput(AudioOutput *output)
{
    if (output == chosen) return;
    AudioClose();
    chosen = output;
}

int AudioOpen(int wantRateHz, int wantBufferFrames, AudioSource pull, void *user, int *rateHz, int *bufferFrames)
{
    CloseOpen();
    if (wantBufferFrames < 1 || wantBufferFrames > 32768 || (wantBufferFrames & (wantBufferFrames - 1)) != 0) return -1;
    AudioOutput *output = Chosen();
    paused = true;
    running = false;
    source = pull;
    sourceUser = user;
    if (parked == output && parkedWantRateHz == wantRateHz && parkedWantFrames == wantBufferFrames) {
        // The device kept over a power cycle: paused, with its thread on.
        parked = nullptr;
        *rateHz = parkedRateHz;
        *bufferFrames = parkedFrames;
    } else {
        CloseParked();
        if (!output->Open(wantRateHz, wantBufferFrames, Pull, nullptr, rateHz, bufferFrames)) {
            source = nullptr;
            sourceUser = nullptr;
            return -1;
        }
    }
    openWantRateHz = wantRateHz;
    openWantFrames = wantBufferFrames;
    openBufferFrames = *bufferFrames;
    current = output;
    openRateHz = *rateHz;
    framesPulled = 0;
    started = false;
    return 0;
}

void AudioPause(int pause)
{
    if (!current) return;
    paused = pause != 0;
    if (!paused && !started) {
        started = true;
        startUnits = ClockUnits();
    }
    Apply();
}

void AudioLock(void)
{
    if (current) current->Lock();
}

void AudioUnlock(void)
{
    if (current) current->Unlock();
}

void AudioClose(void)
{
    CloseOpen();
    if (!parking) CloseParked();
}

int AudioIsOpen(void)
{
    return current ? 1 : 0;
}

void AudioPark(bool park)
{
    parking = park;
}

void AudioHold(bool hold, bool pull)
{
    held = hold;
    heldPulls = hold && pull;
    Apply();
}

void AudioPassTime(uint64_t units, uint64_t unitsPerSecond)
{
    // An output chosen by the stand-in's user (the offline sink) runs on the
    // virtual clock; the device keeps its own time.
    if (chosen) chosen->PassTime(units, unitsPerSecond);
    if (!current || !heldPulls || paused || !started || openRateHz <= 0) return;
    // Held: the frames the show's time has reached since the output started,
    // as the recorder's sink pulls them, thrown away.
    uint64_t due = FramesAt(units) - FramesAt(startUnits);
    while (framesPulled < due) {
        int n = static_cast<int>(std::min<uint64_t>(due - framesPulled, 4096));
        scratch.resize(static_cast<size_t>(n) * 2);
        current->Lock();
        Pull(scratch.data(), n, nullptr);
        current->Unlock();
    }
}

void AudioPoll(void)
{
    if (!current) return;
    if (current->Lost()) AudioClose();
    else current->Poll();
}
