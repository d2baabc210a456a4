// Whole-process runs for the benchmarks.
#include "bench/spawn.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

int SpawnAndWait(const SpawnPlan &plan, double *seconds)
{
    // Names in plan.set are dropped from the inherited block as well as those in plan.unset, so a
    // replaced variable does not appear twice: an inherited TESSALY_DISPLAY goes out before
    // TESSALY_DISPLAY=none is appended.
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
    // These arrays point into the strings of env and args, so neither vector may change before
    // posix_spawn returns.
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
    // File actions run in order: relative out and err paths are opened before the folder changes,
    // so they resolve against this process's folder.
    if (!plan.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, plan.dir.c_str());
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so it is tried again.
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    // Four values 1, 2, 3, 4 have middle 2 and give (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string BuildFolder(void)
{
    char self[4096];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe(self, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind("/bench/"));
}

std::string DataFolder(void)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/data";
}
