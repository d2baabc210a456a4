// The viewer's timeline checked against the show without it: a run of the
// frame-lines probe gives the uninterrupted run's trace, where each video
// frame begins in it and where each chapter starts; a run with a control
// script must then trace, after each control line, exactly what the
// uninterrupted run traces from the frame it went to.
#pragma once

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/show_run.h"
#include "tests/test_files.h"

namespace timeline_check {

// The uninterrupted run.
struct Reference {
    run_program::Outcome outcome;
    std::vector<std::string> lines;     // its trace
    std::vector<long> linesBefore;      // [f - 1]: trace lines before frame f
    std::map<std::string, long> chapters;

    long LastFrame() const { return static_cast<long>(linesBefore.size()); }
    // The line where frame `f` begins (f clamped to the show's frames).
    long LineOfFrame(long f) const
    {
        f = std::clamp(f, 1L, LastFrame());
        return linesBefore[static_cast<size_t>(f - 1)];
    }
    // The frame on screen when the trace has `line` lines: the last that
    // began before them.
    long FrameAtLine(long line) const
    {
        long f = 0;
        while (f < LastFrame() && linesBefore[static_cast<size_t>(f)] < line) ++f;
        return f;
    }
};

inline std::vector<std::string> TraceLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The probe's run in `dir` with the items "NAME=value" of `env`, as
// RunTessaly runs tessaly.
inline Reference RunReference(const std::string &dir, const std::vector<std::string> &env,
                              const std::string &input = "", const std::vector<std::string> &args = {})
{
    Reference r;
    run_program::Options options = run_program::Tessaly(dir, env);
    options.program = std::string(TESSALY_PROBE_DIR) + "/frame_lines_probe";
    const std::string frames = dir + "/.frames";
    options.args = {frames};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.stdinText = input;
    options.timeoutSeconds = 600;
    r.outcome = run_program::Run(options);
    r.lines = TraceLines(r.outcome.trace);
    std::istringstream in(ReadWholeFile(frames));
    for (std::string word; in >> word;) {
        if (word == "chapter") {
            std::string name;
            long start = 0;
            in >> name >> start;
            r.chapters[name] = start;
        } else {
            long lines = 0;
            in >> lines;
            r.linesBefore.push_back(lines);
        }
    }
    return r;
}

// "" when `trace`, the trace of a run with a control script, is the
// reference's: its lines as they come, and after each control line those
// the reference has from the frame the control went to. Else what differs.
inline std::string Check(const Reference &ref, const std::string &trace)
{
    const std::vector<std::string> lines = TraceLines(trace);
    long at = 0;          // the reference's next line
    long seekedTo = 0;    // the frame a control went to, while no line has come since
    long seekedAt = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (line.rfind("control ", 0) == 0) {
            std::istringstream words(line.substr(8));
            std::string action, arg;
            words >> action >> arg;
            // The frame on screen: where a control went, or the last to begin
            // before the lines so far.
            const long frame = seekedAt == at ? seekedTo : ref.FrameAtLine(at);
            long to = 0;
            if (action == "seek") to = std::stol(arg);
            if (action == "back") to = frame - 1;
            if (action == "chapter") {
                auto c = ref.chapters.find(arg);
                if (c == ref.chapters.end()) return "line " + std::to_string(i + 1) + ": no chapter " + arg;
                to = c->second;
            }
            if (to != 0) {
                seekedTo = std::clamp(to, 1L, ref.LastFrame());
                at = ref.LineOfFrame(seekedTo);
                seekedAt = at;
            }
            continue;
        }
        if (at >= static_cast<long>(ref.lines.size()))
            return "line " + std::to_string(i + 1) + " \"" + line + "\" after the reference's end";
        if (line != ref.lines[static_cast<size_t>(at)]) {
            return "line " + std::to_string(i + 1) + " is \"" + line + "\", the reference's line " +
                   std::to_string(at + 1) + " (frame " + std::to_string(ref.FrameAtLine(at)) + ") is \"" +
                   ref.lines[static_cast<size_t>(at)] + "\"";
        }
        ++at;
    }
    if (at != static_cast<long>(ref.lines.size()))
        return "the trace ends at the reference's line " + std::to_string(at) + " of " +
               std::to_string(ref.lines.size());
    return "";
}

}  // namespace timeline_check
