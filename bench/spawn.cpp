// Whole-process runs for the benchmarks.
#include "bench/spawn.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
// The plan's environment: this process's, less `unset` and the names `set`
// replaces, plus `set`.
std::vector<std::string> PlanEnvironment(const SpawnPlan &plan)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string &u : plan.unset) drop = drop || u == name;
        for (const std::string &s : plan.set) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), plan.set.begin(), plan.set.end());
    return env;
}

// Starts the plan; `traceTo`, when 0 or more, becomes the child's fd 3.
// Returns the child's id, or -1.
pid_t Start(const SpawnPlan &plan, int traceTo)
{
    std::vector<std::string> env = PlanEnvironment(plan);
    std::vector<char *> envp, argv;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = plan.args;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, plan.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addopen(&actions, 2, plan.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (traceTo >= 0) posix_spawn_file_actions_adddup2(&actions, traceTo, 3);
    if (!plan.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, plan.dir.c_str());
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int Wait(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
}  // namespace

int SpawnAndWait(const SpawnPlan &plan, double *seconds)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = Start(plan, -1);
    if (pid < 0) return -1;
    int end = Wait(pid);
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return end;
}

int SpawnUntilTraceLine(const SpawnPlan &plan, const std::string &prefix, double *seconds,
                        std::vector<std::string> *mapped)
{
    int ends[2];
    if (pipe(ends) != 0) return -1;
    SpawnPlan traced = plan;
    traced.set.push_back("TESSALY_TRACE=/dev/fd/3");
    auto start = std::chrono::steady_clock::now();
    pid_t pid = Start(traced, ends[1]);
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return -1;
    }
    std::string seen;
    bool found = false;
    char chunk[4096];
    while (!found) {
        ssize_t n = read(ends[0], chunk, sizeof chunk);
        if (n <= 0) break;
        seen.append(chunk, static_cast<size_t>(n));
        for (size_t line = 0; line < seen.size() && !found;) {
            size_t end = seen.find('\n', line);
            if (end == std::string::npos) break;
            found = seen.compare(line, prefix.size(), prefix) == 0;
            line = end + 1;
        }
    }
    if (found && seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (found && mapped) {
        // The shared objects mapped into the child, each once.
        mapped->clear();
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        for (std::string row; std::getline(maps, row);) {
            size_t path = row.find('/');
            if (path == std::string::npos || row.find(".so", path) == std::string::npos) continue;
            std::string name = row.substr(path);
            if (std::find(mapped->begin(), mapped->end(), name) == mapped->end()) mapped->push_back(name);
        }
    }
    kill(pid, SIGKILL);
    close(ends[0]);
    Wait(pid);
    return found ? 0 : -1;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string BuildFolder(void)
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe(self, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind("/bench/"));
}

std::string DataFolder(void)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/data";
}
