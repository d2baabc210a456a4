// Finding the show's chapters as it runs: its cue sheet (platform/show.h)
// matched against what the stand-in sees.
#pragma once

#include "platform/show.h"

// At power-on: none found yet.
void ChaptersStart(const ChapterCue *cues, int count);

// The show made `event` (`file`: the data file of cueFileOpen); a chapter it
// starts begins at video frame `frame`. Returns the index of the last chapter
// this event started (those before it that were still to come start there
// too, empty), or -1.
int ChaptersSee(CueEvent event, const char *file, long frame);

// Chapters found so far in this run, and where each starts.
int ChaptersFound(void);
long ChapterStartFrame(int chapter);
