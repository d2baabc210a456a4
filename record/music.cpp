// The recorder's music: samples counted from the clock's start, kept from
// the first recorded retrace to the end of the last.
#include "record/music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unistd.h>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/offline_sink.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "record/frames.h"
#include "record/recorder.h"
#include "record/session.h"
#include "record/timing.h"
#include "platform/shared/wav.h"

namespace {
bool wantAudio = false;
WavFile wav;
std::string wavPath;          // --wav, or a file of our own for the video
bool wavIsTemporary = false;
uint64_t samplesSeen = 0;     // stereo frames the sink has had
uint64_t audioStart = 0, audioEnd = 0;
bool audioEndKnown = false;
uint64_t audioWanted = 0;     // the span's length in samples, once it has ended
std::vector<int16_t> early;   // samples before the first recorded retrace

// The samples of [audioStart, audioEnd) that are among [from, from + frames).
void AudioTake(const int16_t *samples, uint64_t from, uint64_t frames)
{
    uint64_t lo = std::max(from, audioStart);
    uint64_t hi = from + frames;
    if (audioEndKnown) hi = std::min(hi, audioEnd);
    if (hi <= lo) return;
    WavWrite(&wav, samples + (lo - from) * 2, hi - lo);
    if (session.video) session.video->PushMusic(samples + (lo - from) * 2, hi - lo);
}

void OnAudio(const int16_t *samples, int frames, void *)
{
    if (frames <= 0) return;
    uint64_t from = samplesSeen;
    samplesSeen += static_cast<uint64_t>(frames);
    if (recordedSpan.retraces == 0) {
        // Not started yet: keep them until the first retrace says where the show begins.
        early.insert(early.end(), samples, samples + frames * 2);
        return;
    }
    if (BiosVideoMode() != 0x13) MusicNoteEnd();
    AudioTake(samples, from, static_cast<uint64_t>(frames));
}

void DiscardAudio(const int16_t *, int, void *)
{
}
}  // namespace

bool MusicStart(std::string *error)
{
    const RecorderOptions &o = session.options;
    wantAudio = !o.wav.empty() || !o.video.empty();
    if (!wantAudio) {
        MusicDiscard();
        return true;
    }
    wavPath = o.wav;
    if (wavPath.empty()) {
        wavPath = session.video->TempFile("audio.wav");
        wavIsTemporary = true;
    }
    if (!WavOpen(&wav, wavPath, recordRateHz, error)) return false;
    // The sink counts from where the clock stands (its start).
    samplesSeen = static_cast<uint64_t>(std::floor(ClockSeconds() * recordRateHz));
    AudioUseOfflineSink(recordRateHz, OnAudio, nullptr);
    return true;
}

void MusicDiscard(void)
{
    AudioUseOfflineSink(recordRateHz, DiscardAudio, nullptr);
}

void MusicBegin(void)
{
    audioStart = SampleAtRetrace(recordedSpan.first, recordRateHz);
    AudioTake(early.data(), samplesSeen - early.size() / 2, early.size() / 2);
    early.clear();
    early.shrink_to_fit();
}

void MusicNoteEnd(void)
{
    if (audioEndKnown || recordedSpan.retraces == 0) return;
    audioEnd = SampleAtRetrace(recordedSpan.last + 1, recordRateHz);
    audioEndKnown = true;
}

void MusicEndVideo(void)
{
    MusicNoteEnd();
    if (wantAudio) {
        if (!audioEndKnown) audioEnd = audioStart;
        audioWanted = audioEnd > audioStart ? audioEnd - audioStart : 0;
        if (session.video && wav.frames < audioWanted) {
            std::vector<int16_t> silence((audioWanted - wav.frames) * 2, 0);
            session.video->PushMusic(silence.data(), audioWanted - wav.frames);
        }
    }
    if (session.video) session.video->EndMusic();
}

bool MusicFinish(void)
{
    if (!wantAudio) return true;
    if (wav.frames < audioWanted) WavWriteSilence(&wav, audioWanted - wav.frames);
    std::string error;
    if (WavFinish(&wav, &error)) return true;
    Fail(error);
    return false;
}

const std::string &MusicWavPath(void)
{
    return wavPath;
}

void MusicRemoveTemporary(void)
{
    if (wavIsTemporary) unlink(wavPath.c_str());
}
