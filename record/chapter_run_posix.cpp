// The run that finds the show's chapters on POSIX: the recorder forks, and
// the child plays the show silently to its end and answers down a pipe.
#include <cerrno>
#include <cstring>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "intro/chapters.h"
#include "platform/machine.h"
#include "platform/timeline.h"
#include "record/chapters.h"
#include "record/process.h"
#include "record/side_run.h"

namespace {
// The pipe the process that plays the show answers on: its write end there,
// the read end in the recorder.
int answerPipe = -1;

// At the show's end: "NAME START" for every chapter, then "last FRAME" and
// "end", down the pipe.
void Answer(void)
{
    TimelineView view;
    TimelineState(&view);
    std::string text;
    for (int i = 0; i < view.chapterCount; ++i)
        text += std::string(view.chapterNames[i]) + " " + std::to_string(view.chapterStarts[i]) + "\n";
    text += "last " + std::to_string(view.frame) + "\nend\n";
    WriteAll(answerPipe, text.data(), text.size());
}
}  // namespace

pid_t StartChapterRun(std::string *error)
{
    pid_t pid = StartSideRun(&answerPipe);
    if (pid < 0) *error = std::string("cannot play the show to find its chapters: ") + std::strerror(errno);
    if (pid == 0) MachineAtExit(Answer);
    return pid;
}

bool ReadChapterRun(pid_t pid, ShowOutline *outline, std::string *error)
{
    std::string text;
    char buffer[4096];
    while (true) {
        ssize_t n = read(answerPipe, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(answerPipe);
    answerPipe = -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *outline = ShowOutline{};
    std::istringstream lines(text);
    std::string name;
    long frame = 0;
    bool ended = false;
    while (lines >> name) {
        if (name == "end") {
            ended = true;
            break;
        }
        if (!(lines >> frame)) break;
        if (name == "last") {
            outline->lastFrame = frame;
            continue;
        }
        const ChapterCue *cue = ChapterCueNamed(name);
        outline->chapters.push_back({name, cue ? cue->title : "", frame});
    }
    if (!ended) {
        *error = "the show played to find its chapters did not say where they are (its process " + DescribeEnd(status) +
                 ")";
        return false;
    }
    if (outline->lastFrame <= 0) {
        *error = "the show never switched to mode 13h, so it has no frames and no chapters";
        return false;
    }
    return true;
}

