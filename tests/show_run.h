// Headless runs of the real program for the tests: a copy of the data files
// to run in, the run itself, and its trace read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace showrun {

// A fresh directory of its own (tests run in parallel processes).
inline std::string FreshDir(const char *tag)
{
    std::string pattern = std::string(testing::TempDir()) + "tessaly_" + tag + "_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return "";
    return std::string(name.data());
}

// A fresh copy of data/ to run in, so that a test may remove or change files.
inline std::string CopyOfData(const char *tag)
{
    std::string dir = FreshDir(tag);
    std::string command = "cp -r '" TESSALY_DATA_DIR "'/. '" + dir + "'";
    if (dir.empty() || std::system(command.c_str()) != 0) return "";
    return dir;
}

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

inline std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program headless in `dir` with the extra variables `settings`
// (shell words such as "TESSALY_KEYS='9:x'"), no sound, no input.
inline Run RunShow(const std::string &dir, const std::string &settings = "")
{
    Run run;
    std::string trace = dir + "/trace.txt", out = dir + "/stdout.txt";
    std::string command = "cd '" + dir + "' && env -u BLASTER TESSALY_DISPLAY=none TESSALY_TRACE='" + trace + "' " +
                          settings + " '" TESSALY_BINARY "' > '" + out + "' 2>&1 < /dev/null";
    int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWhole(out);
    std::istringstream lines(ReadWhole(trace));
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
