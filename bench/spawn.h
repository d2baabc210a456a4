// Whole-process runs for the benchmarks: one program of the build started
// (through record/spawn.h) with its own environment and folder, its output
// sent to files, timed to its end.
#pragma once
#include <string>
#include <vector>

struct SpawnPlan {
    std::vector<std::string> args;     // args[0]: the program's path
    std::vector<std::string> set;      // NAME=VALUE, added to (or replacing in) this environment
    std::vector<std::string> unset;    // names removed first
    std::string dir;                   // empty: this process's folder
    std::string out = "/dev/null";     // where standard output goes
    std::string err = "/dev/null";     // where standard error goes
};

// Runs the plan to its end; the exit code (128 + N for signal N, -1 when it
// cannot start). *seconds, when given, gets the wall time from start to end.
int SpawnAndWait(const SpawnPlan &plan, double *seconds);

// The middle value (the mean of the two middle ones for an even count).
double Median(std::vector<double> values);

// The build folder this benchmark program lives in (its parent's parent).
std::string BuildFolder(void);

// The project's data folder beside the benchmark sources.
std::string DataFolder(void);
