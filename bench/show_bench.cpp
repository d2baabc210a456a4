// The whole show headless on the virtual clock, silent, as whole processes:
// with the trace off and on, run in pairs so that both see the same machine
// load. "traced_s" and "untraced_s" are medians of the runs, "ratio" the
// median of each pair's traced / untraced (the target: at most 3.5).
// SHOW_BENCH_BINARY picks another tessaly program (an older build, say).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/spawn.h"

namespace {
std::string ShowBinary()
{
    const char *other = std::getenv("SHOW_BENCH_BINARY");
    return other && *other ? other : BuildFolder() + "/intro/tessaly";
}

SpawnPlan ShowPlan(const std::string &trace)
{
    SpawnPlan plan;
    plan.args = {ShowBinary()};
    plan.dir = DataFolder();
    plan.unset = {"BLASTER", "TESSALY_KEYS", "TESSALY_PACE", "TESSALY_CLOCK", "TESSALY_FAIL_ALLOC", "TESSALY_TRACE"};
    plan.set = {"TESSALY_DISPLAY=none"};
    if (!trace.empty()) plan.set.push_back("TESSALY_TRACE=" + trace);
    return plan;
}

void TracedShow(benchmark::State &state)
{
    const std::string trace = BuildFolder() + "/bench/show-bench-" + std::to_string(getpid()) + ".trace";
    const SpawnPlan plain = ShowPlan(""), traced = ShowPlan(trace);
    std::vector<double> plainTimes, tracedTimes, ratios;
    bool tracedFirst = false;
    for (auto _ : state) {
        double p = 0, t = 0;
        // The order swaps every pair, so neither run always comes second.
        int plainEnd = 0, tracedEnd = 0;
        if (tracedFirst) tracedEnd = SpawnAndWait(traced, &t);
        plainEnd = SpawnAndWait(plain, &p);
        if (!tracedFirst) tracedEnd = SpawnAndWait(traced, &t);
        tracedFirst = !tracedFirst;
        // The show ends with exit code 1, as the original does.
        if (plainEnd != 1 || tracedEnd != 1) {
            state.SkipWithError("the show did not end with exit code 1");
            break;
        }
        plainTimes.push_back(p);
        tracedTimes.push_back(t);
        ratios.push_back(t / p);
        state.SetIterationTime(t);
    }
    unlink(trace.c_str());
    state.counters["untraced_s"] = Median(plainTimes);
    state.counters["traced_s"] = Median(tracedTimes);
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(TracedShow)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace
