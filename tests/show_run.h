// Headless runs of the real program for the tests, with their trace read
// back line by line (the runs themselves: tests/run_program.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/test_files.h"

// tessaly headless in `dir` to its end (run_program::Tessaly): the items
// "NAME=value" of `env` set, `input` as standard input, `args` after its
// name. The test's own time limit is the only one.
inline run_program::Outcome RunTessaly(const std::string &dir, const std::vector<std::string> &env,
                                       const std::string &input = "", const std::vector<std::string> &args = {})
{
    run_program::Options options = run_program::Tessaly(dir, env);
    options.stdinText = input;
    options.args = args;
    options.timeoutSeconds = 600;
    return run_program::Run(options);
}

// The trace's engine lines, in order.
inline std::vector<std::string> EngineLines(const std::string &trace)
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("engine ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

namespace showrun {

// What the program prints last, after the show or a key wait's end.
inline const char *const exitCredits =
    "Vessalumine, a 1999 intro by Zentor and Vantorelle\n"
    "http://www.example.org/vantorelle/\n\n"
    "Code....Tobrenn (tobrenn@example.org)\n"
    "Gfx.....Zarvokk (zarvokk@example.net)\n"
    "Music...Keltor / Grimhold\n";

// One line of the trace.
struct Event {
    std::string kind;   // "flip", "retrace", "mode", "engine"
    std::string screen; // S of flip and retrace lines
    std::string dac;    // P of flip and retrace lines
    std::string rest;   // the text after the kind (mode, engine lines)
};

struct Run {
    int exitCode = -1;
    std::string out;
    std::vector<Event> trace;

    // The flip lines, in order.
    std::vector<const Event *> Flips() const
    {
        std::vector<const Event *> flips;
        for (const Event &e : trace) {
            if (e.kind == "flip") flips.push_back(&e);
        }
        return flips;
    }
    // The arguments of every "engine SetMusicVolume" line.
    std::vector<int> Volumes() const
    {
        std::vector<int> volumes;
        for (const Event &e : trace) {
            if (e.kind == "engine" && e.rest.rfind("SetMusicVolume ", 0) == 0) volumes.push_back(std::atoi(e.rest.c_str() + 15));
        }
        return volumes;
    }
    // Retrace lines between flip n - 1 and flip n (n from 1).
    int RetracesBeforeFlip(size_t n) const
    {
        size_t flips = 0;
        int retraces = 0;
        for (const Event &e : trace) {
            if (e.kind == "retrace") ++retraces;
            if (e.kind == "flip") {
                if (++flips == n) return retraces;
                retraces = 0;
            }
        }
        return -1;
    }
};

// Runs the program headless in `dir` with the extra variables `env`
// ("NAME=value"), no sound, no input, and reads its trace back.
inline Run RunShow(const std::string &dir, const std::vector<std::string> &env = {})
{
    run_program::Outcome raw = RunTessaly(dir, env);
    Run run;
    run.exitCode = raw.ExitCode();
    run.out = raw.out;
    std::istringstream lines(raw.trace);
    std::string line;
    while (std::getline(lines, line)) {
        Event e;
        std::istringstream words(line);
        words >> e.kind;
        if (e.kind == "flip" || e.kind == "retrace") words >> e.screen >> e.dac;
        else std::getline(words >> std::ws, e.rest);
        run.trace.push_back(e);
    }
    return run;
}

// The hash a trace line gives 64,000 screen bytes or 768 DAC bytes.
inline std::string HashText(uint64_t hash)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace showrun
