// The whole show as tessaly runs it (its settings from the environment), and
// where each video frame begins in its trace: for every frame, counted as the
// recorder counts them, the number of trace lines written before it, and the
// frame each chapter starts at. Writes "FRAME LINES" lines, then
// "chapter NAME FRAME" lines, to the file its first argument names, at the
// end.
//   frame_lines_probe FILE [ARGS...]   (ARGS: the intro's own, counted)
#include <cstdio>
#include <vector>

#include "platform/capture.h"
#include "platform/machine.h"
#include "platform/show.h"
#include "platform/timeline.h"
#include "platform/trace.h"
#include "platform/video.h"

namespace {
std::vector<long> linesBefore;   // linesBefore[f - 1]: lines before frame f
const char *outPath = nullptr;
bool ended = false;

void OnRetrace(uint64_t, void *)
{
    if (ended) return;
    if (BiosVideoMode() != 0x13) {
        ended = !linesBefore.empty();
        return;
    }
    linesBefore.push_back(TraceLineCount());
}

void WriteFrames(void)
{
    FILE *out = std::fopen(outPath, "w");
    if (!out) return;
    for (size_t f = 0; f < linesBefore.size(); ++f) std::fprintf(out, "%zu %ld\n", f + 1, linesBefore[f]);
    TimelineView view;
    TimelineState(&view);
    for (int c = 0; c < view.chapterCount; ++c)
        std::fprintf(out, "chapter %s %ld\n", view.chapterNames[c], view.chapterStarts[c]);
    std::fclose(out);
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: frame_lines_probe FILE [ARGS...]\n");
        return 64;
    }
    outPath = argv[1];
    MachineSettings settings;
    char error[512];
    if (!ReadMachineSettings(&settings, error, sizeof error) || !MachineStart(&settings, error, sizeof error)) {
        std::fprintf(stderr, "frame_lines_probe: %s\n", error);
        return 64;
    }
    SetRetraceObserver(OnRetrace, nullptr);
    MachineAtExit(WriteFrames);
    MachineRun(argc - 1);
}
