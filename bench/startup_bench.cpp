// A headless run's start: from the start of the process to the first flip in
// its trace (written to a pipe, line by line), the show silent on the virtual
// clock. "first_flip_ms" is the median of the runs (the target: under 4 ms),
// "libraries" the shared objects mapped into the program at that moment.
// STARTUP_BENCH_BINARY picks another tessaly program (an older build, say).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/spawn.h"

namespace {
std::string StartBinary()
{
    const char *other = std::getenv("STARTUP_BENCH_BINARY");
    return other && *other ? other : BuildFolder() + "/intro/tessaly";
}

void StartToFirstFlip(benchmark::State &state)
{
    SpawnPlan plan;
    plan.args = {StartBinary()};
    plan.dir = DataFolder();
    plan.unset = {"BLASTER", "TESSALY_KEYS", "TESSALY_PACE", "TESSALY_CLOCK", "TESSALY_FAIL_ALLOC", "TESSALY_TRACE"};
    plan.set = {"TESSALY_DISPLAY=none"};
    std::vector<double> times;
    std::vector<std::string> mapped;
    for (auto _ : state) {
        double seconds = 0;
        if (SpawnUntilTraceLine(plan, "flip ", &seconds, &mapped) != 0) {
            state.SkipWithError("no flip in the trace");
            break;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["first_flip_ms"] = Median(times) * 1000;
    state.counters["libraries"] = static_cast<double>(mapped.size());
}
BENCHMARK(StartToFirstFlip)->Iterations(101)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
