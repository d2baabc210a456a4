// The recorder's music: the sound card's output from the offline audio sink,
// cut to the span of the recorded retraces, so that sound and picture start
// and end together, into the WAV and the video.
#pragma once
#include <string>

// Sets up the music for the recording about to start (after the session's
// options and video are set): the WAV (--wav, or a file of the video's own in
// the private folder) and the sink. Returns true, or false with the reason.
bool MusicStart(std::string *error);

// The music of a run that keeps none (the counting process): the sink takes
// it and nothing is heard.
void MusicDiscard(void);

// The recording has begun: the show's first frame is at recordedSpan.first.
void MusicBegin(void);

// The recorded span has ended at recordedSpan.last.
void MusicNoteEnd(void);

// No more music: the video's music is made as long as the span (silence to
// its end, as in the WAV) and ends.
void MusicEndVideo(void);

// Finishes the WAV, silence up to the span's end; fails the run when it
// cannot be written. Returns false then.
bool MusicFinish(void);

// The WAV the video takes its music from when it has not encoded it yet.
const std::string &MusicWavPath(void);

// Removes the WAV when it was only the video's.
void MusicRemoveTemporary(void);
