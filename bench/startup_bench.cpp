// A headless run's start: from the start of the process to the first flip in
// its trace (written to standard output, line by line), the show silent on
// the virtual clock. "first_flip_ms" is the median of the runs (the target:
// under 4 ms), "libraries" the shared objects mapped into the program at that
// moment (from /proc/PID/maps).
// STARTUP_BENCH_BINARY picks another tessaly program (an older build, say).
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/spawn.h"
#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {
std::string StartBinary()
{
    const char *other = std::getenv("STARTUP_BENCH_BINARY");
    return other && *other ? other : BuildFolder() + "/intro/tessaly";
}

// The shared objects mapped into process `pid`, each once.
std::set<std::string> SharedObjects(pid_t pid)
{
    std::set<std::string> names;
    std::istringstream maps(ReadWholeFile("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string row; std::getline(maps, row);) {
        size_t path = row.find('/');
        if (path != std::string::npos && row.find(".so", path) != std::string::npos) names.insert(row.substr(path));
    }
    return names;
}

void StartToFirstFlip(benchmark::State &state)
{
    run_program::Options options;
    options.program = StartBinary();
    options.dir = DataFolder();
    options.input = run_program::Input::null;
    options.env = {{"TESSALY_DISPLAY", "none"}, {"TESSALY_TRACE", "/dev/stdout"}};
    std::vector<double> times;
    std::set<std::string> mapped;
    for (auto _ : state) {
        run_program::Program program;
        auto start = std::chrono::steady_clock::now();
        if (!program.Start(options) || !program.WaitFor("\nflip ", 10000)) {
            state.SkipWithError("no flip in the trace");
            break;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        mapped = SharedObjects(program.Pid());
        program.Signal(SIGKILL);
        program.Finish(10000);
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["first_flip_ms"] = Median(times) * 1000;
    state.counters["libraries"] = static_cast<double>(mapped.size());
}
BENCHMARK(StartToFirstFlip)->Iterations(101)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
