// The sound card's output as the program sees it: the open output, whichever
// backend it is (platform/audio_output.h).
#include "platform/audio.h"

#include "platform/audio_internal.h"
#include "platform/audio_output.h"
#include "platform/backend.h"

namespace {
AudioOutput *chosen = nullptr;   // null: the backend's device
AudioOutput *open = nullptr;     // the output while open
bool paused = true;

AudioOutput *Chosen()
{
    return chosen ? chosen : DeviceAudioOutput();
}
}  // namespace

void AudioUseOutput(AudioOutput *output)
{
    if (output == chosen) return;
    AudioClose();
    chosen = output;
}

int AudioOpen(int wantRateHz, int wantBufferFrames, AudioSource source, void *user, int *rateHz, int *bufferFrames)
{
    AudioClose();
    if (wantBufferFrames < 1 || wantBufferFrames > 32768 || (wantBufferFrames & (wantBufferFrames - 1)) != 0) return -1;
    AudioOutput *output = Chosen();
    paused = true;
    if (!output->Open(wantRateHz, wantBufferFrames, source, user, rateHz, bufferFrames)) return -1;
    open = output;
    return 0;
}

void AudioPause(int pause)
{
    if (!open) return;
    paused = pause != 0;
    if (paused) open->Pause();
    else open->Resume();
}

void AudioLock(void)
{
    if (open) open->Lock();
}

void AudioUnlock(void)
{
    if (open) open->Unlock();
}

void AudioClose(void)
{
    if (!open) return;
    open->Close();
    open = nullptr;
    paused = true;
}

int AudioIsOpen(void)
{
    return open ? 1 : 0;
}

void AudioPassTime(uint64_t units, uint64_t unitsPerSecond)
{
    // Only an output chosen by the stand-in's user (the offline sink) runs on
    // the virtual clock; the device keeps its own time.
    if (chosen) chosen->PassTime(units, unitsPerSecond);
}

void AudioPoll(void)
{
    if (!open) return;
    if (open->Lost()) AudioClose();
    else open->Poll();
}
