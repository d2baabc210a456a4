// Whole-process runs for the benchmarks.
#include "bench/spawn.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

#include "record/spawn.h"

int SpawnAndWait(const SpawnPlan &plan, double *seconds)
{
    ChildPlan child;
    child.program = plan.args.empty() ? "" : plan.args[0];
    child.args = plan.args;
    child.ownEnvironment = true;
    child.environment = ChangedEnvironment(OwnEnvironment(), plan.unset, plan.set);
    child.dir = plan.dir;
    child.streams[0].kind = ChildStream::null;
    child.streams[1] = {ChildStream::file, -1, plan.out, O_WRONLY | O_CREAT | O_TRUNC};
    child.streams[2] = {ChildStream::file, -1, plan.err, O_WRONLY | O_CREAT | O_TRUNC};
    // The clock starts before StartChild, so creating the process counts too.
    auto start = std::chrono::steady_clock::now();
    std::string error;
    pid_t pid = StartChild(child, &error);
    // *seconds is left unwritten here, so callers set it beforehand.
    if (pid < 0) return -1;
    int code = WaitChild(pid);
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return code;
}

double Median(std::vector<double> values)
{
    // A benchmark stopped in its first round still asks for medians; without this, middle - 1
    // would wrap.
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    // For 1, 2, 4, 9 middle is 2, giving (2 + 4) / 2 = 3.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string BuildFolder(void)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no terminating zero, so its count sets the length; a failure (-1) gives an
    // empty string.
    std::string exe(self, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind("/bench/"));
}

std::string DataFolder(void)
{
    // This path is fixed at compile time, so the sources must still be there at run time.
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/data";
}
