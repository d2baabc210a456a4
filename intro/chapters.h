// The show's chapters, as the viewer's timeline finds them.
#pragma once

#include "platform/show.h"

constexpr int showChapterCount = 9;

// The show's steps in order, each with the cue the stand-in finds its start
// by: what the step's first call to the PC is.
extern const ChapterCue showChapters[showChapterCount];
