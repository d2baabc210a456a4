// The chapter finder: each chapter's cue counted from the start of the
// chapter before it; a cue with a `then` waits for the show's next event.
#include "platform/chapters_internal.h"

#include <cstring>
#include <vector>

#include "platform/timeline.h"

namespace {
const ChapterCue *cues = nullptr;
int cueCount = 0;
int found = 0;                 // chapters 0 to found - 1 have started
long starts[timelineMostChapters];
int counts[timelineMostChapters];   // each chapter's cue events since the last chapter found started
int waiting = -1;              // a chapter whose cue came, waiting for its `then`
long waitingFrame = 0;

bool Matches(const ChapterCue &cue, CueEvent event, const char *file)
{
    if (cue.event != event) return false;
    return event != cueFileOpen || (cue.file && file && std::strcmp(cue.file, file) == 0);
}

// Chapters found to `chapter` start at `frame`; the counting starts again.
int Start(int chapter, long frame)
{
    while (found <= chapter) starts[found++] = frame;
    for (int &c : counts) c = 0;
    waiting = -1;
    return chapter;
}
}  // namespace

void ChaptersStart(const ChapterCue *from, int count)
{
    cues = from;
    cueCount = count < timelineMostChapters ? count : timelineMostChapters;
    found = 0;
    for (int &c : counts) c = 0;
    waiting = -1;
}

int ChaptersSee(CueEvent event, const char *file, long frame)
{
    int started = -1;
    // A cue waiting for its `then` counts only when it comes next.
    if (waiting >= 0) {
        int chapter = waiting;
        waiting = -1;
        if (event == cues[chapter].then && ++counts[chapter] == cues[chapter].count)
            started = Start(chapter, waitingFrame);
    }
    // The event is the next chapter's, if its cue; a chapter the show may
    // leave out lets it go on to the one after it. A chapter's cue is never
    // taken for a later one's.
    for (int i = found; i < cueCount; ++i) {
        const ChapterCue &cue = cues[i];
        if (!Matches(cue, event, file)) {
            if (cue.optional) continue;
            break;
        }
        if (cue.then != cueAny) {
            waiting = i;
            waitingFrame = frame;
        } else if (++counts[i] == cue.count) {
            started = Start(i, frame);
        }
        break;
    }
    return started;
}

int ChaptersFound(void)
{
    return found;
}

long ChapterStartFrame(int chapter)
{
    return chapter >= 0 && chapter < found ? starts[chapter] : 0;
}
