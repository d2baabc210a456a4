// The sound card's output as the program sees it: the open output, whichever
// backend it is (platform/audio_output.h). While the timeline holds it
// (paused, slow motion, rebuilding the PC), the output itself stays paused and
// the show's clock pulls the music instead, to throw it away: the music stays
// where the show's time is, so that it goes on at the right sample when the
// output plays again.
//
// Those held frames are pulled on a thread of their own (the held puller),
// while the main thread goes on with the show's picture: a seek's replay
// mixes the music it passes beside the frames it computes. The main thread
// only says how many frames are due; whatever changes what the source reads
// or who pulls it (AudioLock, AudioPause, AudioHold, a close) first waits
// until every frame due so far has been pulled (Settle), so the source is
// read in the same pieces' order against the same state as if the main
// thread had pulled them, and the samples are the same. Where no thread can
// be had (the page), the main thread pulls them itself.
#include "platform/audio.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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

// The held puller: pulls the open output's source up to `due` frames (of
// framesPulled's count) and throws them away.
struct HeldPuller {
    std::mutex mutex;
    std::condition_variable wake;       // `due` has grown, or `quit`
    std::condition_variable caughtUp;   // every frame due has been pulled
    uint64_t due = 0;
    bool quit = false;
    pthread_t thread{};
    bool running = false;   // `thread` was started and is not joined yet
    std::vector<int16_t> scratch;
};
// Made at the first held pull and kept (never freed, so that a program that
// ends without closing the output leaves a waiting thread, not a destroyed
// one); its thread ends at the output's last close.
HeldPuller *puller = nullptr;
bool noPuller = false;   // no thread could be started: the main thread pulls

void Pull(int16_t *samples, int frames, void *);

// The held puller's thread. Started with pthread_create, which returns an
// error where a build has no threads (the page's), where std::thread would
// throw and the page's build catches no exceptions.
void *PullDue(void *)
{
    HeldPuller &p = *puller;
    std::unique_lock<std::mutex> lock(p.mutex);
    while (true) {
        p.wake.wait(lock, [&] { return p.quit || framesPulled < p.due; });
        if (p.quit) return nullptr;
        // What the main thread set before it made frames due stays as it is
        // until they are pulled: it waits for that before any change.
        AudioOutput *output = current;
        while (framesPulled < p.due) {
            int n = static_cast<int>(std::min<uint64_t>(p.due - framesPulled, 4096));
            lock.unlock();
            p.scratch.resize(static_cast<size_t>(n) * 2);
            output->Lock();
            Pull(p.scratch.data(), n, nullptr);
            output->Unlock();
            lock.lock();
        }
        p.caughtUp.notify_all();
    }
}

// True with the held puller's thread running (started now if need be).
bool PullerRunning()
{
    if (puller && puller->running) return true;
    if (noPuller) return false;
    if (!puller) puller = new HeldPuller;
    puller->quit = false;
    if (pthread_create(&puller->thread, nullptr, PullDue, nullptr) != 0) {
        noPuller = true;
        return false;
    }
    puller->running = true;
    return true;
}

// Waits until the held puller has pulled every frame due so far.
void Settle()
{
    if (!puller) return;
    std::unique_lock<std::mutex> lock(puller->mutex);
    puller->caughtUp.wait(lock, [] { return framesPulled >= puller->due; });
}

// Makes `due` frames due for the held puller; false when it has no thread.
bool PullerTakes(uint64_t due)
{
    if (!PullerRunning()) return false;
    std::lock_guard<std::mutex> lock(puller->mutex);
    if (due > puller->due) {
        puller->due = due;
        puller->wake.notify_one();
    }
    return true;
}

// The output's count starts again from 0.
void RestartCount()
{
    if (!puller) {
        framesPulled = 0;
        return;
    }
    std::lock_guard<std::mutex> lock(puller->mutex);
    framesPulled = 0;
    puller->due = 0;
}

// Ends the held puller's thread (once its frames are pulled).
void StopPuller()
{
    if (!puller || !puller->running) return;
    Settle();
    {
        std::lock_guard<std::mutex> lock(puller->mutex);
        puller->quit = true;
        puller->wake.notify_one();
    }
    pthread_join(puller->thread, nullptr);
    puller->running = false;
}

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
    Settle();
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
    return FramesInClockUnits(units, static_cast<uint64_t>(openRateHz), clockUnitsPerSecond);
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
    RestartCount();
    started = false;
    return 0;
}

void AudioPause(int pause)
{
    if (!current) return;
    Settle();
    paused = pause != 0;
    if (!paused && !started) {
        started = true;
        startUnits = ClockUnits();
    }
    Apply();
}

void AudioLock(void)
{
    if (!current) return;
    Settle();
    current->Lock();
}

void AudioUnlock(void)
{
    if (current) current->Unlock();
}

void AudioClose(void)
{
    CloseOpen();
    if (parking) return;
    CloseParked();
    StopPuller();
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
    Settle();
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
    if (PullerTakes(due)) return;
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
