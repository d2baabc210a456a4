// Starting another program as a child process.
#include "record/spawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// StartChild turns a ChildPlan into posix_spawn file actions and attributes and returns a process
// id, which WaitChild later reaps and turns into an exit code. StartChild does no PATH lookup, so
// a bare program name goes through FindProgram first. For a changed environment, OwnEnvironment's
// items pass through ChangedEnvironment into the plan.
extern char **environ;

namespace {
// NAME of a NAME=VALUE item.
std::string_view NameOf(const std::string &item)
{
    // An item without '=' is all name, as substr takes npos as the rest. The view points into
    // `item`, which must outlive it.
    return std::string_view(item).substr(0, item.find('='));
}

// The spawn's file actions and attributes, given back however the start ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    std::vector<int> copies;   // our descriptors made for the start, closed after it
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        for (int fd : copies) close(fd);
    }
    // A copy would destroy the same actions and close the same descriptors twice.
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};
}  // namespace

// The file actions run in the child in the order they are added here: terminal, streams, folder.
// The program is run after them all.
pid_t StartChild(const ChildPlan &plan, std::string *error)
{
    SpawnSetup setup;
    // A stream copied from our 0, 1 or 2 is copied from a descriptor above
    // them, so that setting up one stream cannot overwrite the source of
    // another (and a copy onto itself would stay close-on-exec).
    int sources[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        const ChildStream &s = plan.streams[i];
        if (s.kind != ChildStream::descriptor) continue;
        sources[i] = s.fd;
        if (s.fd < 0 || s.fd > 2) continue;
        // Example: stream 1 copies our 2 and stream 2 copies our 1. Without copies from 3 up, the
        // first dup2 would overwrite 1, and the second would then copy our 2 back onto itself.
        sources[i] = fcntl(s.fd, F_DUPFD_CLOEXEC, 3);
        if (sources[i] < 0) {
            *error = "cannot start " + plan.program + ": " + std::strerror(errno);
            return -1;
        }
        setup.copies.push_back(sources[i]);
    }
    posix_spawn_file_actions_t *actions = &setup.actions;
    // Added before the streams, so an inherited stream stays on the terminal and the other kinds
    // replace it.
    if (!plan.terminal.empty()) {
        // Opened after the new session is made, the terminal becomes its controlling terminal.
        posix_spawn_file_actions_addopen(actions, 0, plan.terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(actions, 0, 1);
        posix_spawn_file_actions_adddup2(actions, 0, 2);
    }
    for (int i = 0; i < 3; ++i) {
        const ChildStream &s = plan.streams[i];
        switch (s.kind) {
        case ChildStream::inherited:
            break;
        case ChildStream::null:
            posix_spawn_file_actions_addopen(actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
            break;
        case ChildStream::descriptor:
            posix_spawn_file_actions_adddup2(actions, sources[i], i);
            break;
        case ChildStream::file:
            posix_spawn_file_actions_addopen(actions, i, s.path.c_str(), s.flags, 0666);
            break;
        case ChildStream::closed:
            posix_spawn_file_actions_addclose(actions, i);
            break;
        }
    }
    // Added last, so relative paths of the streams are opened from this process's folder, not from
    // `dir`.
    if (!plan.dir.empty()) posix_spawn_file_actions_addchdir_np(actions, plan.dir.c_str());

    sigset_t none, defaults;
    // A blocked signal and an ignored one both stay so across exec, so a child of a process that
    // ignores SIGPIPE would ignore it too.
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    // The mask and the defaults set above take effect only with these flags.
    int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // One or the other: a new session already puts the child in a process group of its own, and
    // setpgid fails for a session leader.
    if (!plan.terminal.empty()) {
        flags |= POSIX_SPAWN_SETSID;
    } else if (plan.ownProcessGroup) {
        posix_spawnattr_setpgroup(&setup.attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&setup.attr, static_cast<short>(flags));

    // The arrays borrow the plan's strings, which outlive the call, and each must end in a null
    // pointer.
    std::vector<char *> argv, envp;
    for (const std::string &a : plan.args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : plan.environment) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, plan.program.c_str(), actions, &setup.attr, argv.data(),
                         plan.ownEnvironment ? envp.data() : environ);
    // posix_spawn returns its error number instead of setting errno, hence strerror(rc).
    if (rc != 0) {
        *error = "cannot start " + plan.program + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

// A child ended by SIGKILL (9) gives 137, the same as one that exits with 137. A status that is
// neither an exit nor a death by signal gives -1.
int ChildExitCode(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int WaitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal caught during the wait only interrupts it, so the wait starts again.
        if (errno != EINTR) return -1;
    }
    return ChildExitCode(status);
}

std::vector<std::string> ChangedEnvironment(const std::vector<std::string> &base,
                                            const std::vector<std::string> &unset,
                                            const std::vector<std::string> &set)
{
    std::vector<std::string> items;
    for (const std::string &item : base) {
        bool dropped = false;
        for (const std::string &name : unset) dropped = dropped || NameOf(item) == name;
        if (!dropped) items.push_back(item);
    }
    // Applied after `unset`, so a name in both lists ends up set. Of two items with one name in
    // `set`, the later wins: A=1 then A=2 leaves only A=2, at the end.
    for (const std::string &item : set) {
        std::erase_if(items, [&](const std::string &old) { return NameOf(old) == NameOf(item); });
        items.push_back(item);
    }
    return items;
}

std::vector<std::string> OwnEnvironment(void)
{
    std::vector<std::string> items;
    for (char **e = environ; *e; ++e) items.emplace_back(*e);
    return items;
}

// Splits at each colon: "/usr/bin::/opt" tries /usr/bin, then ".", then /opt. A colon at the end
// leaves an empty last folder, which is tried as "." too.
std::string FindProgram(const std::string &name, const char *path)
{
    if (!path || !*path) return "";
    std::string_view dirs = path;
    while (true) {
        size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += '/';
        candidate += name;
        struct stat st;
        // access alone would accept a folder of that name, as X_OK on a folder means it can be
        // entered.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) return "";
        dirs.remove_prefix(colon + 1);
    }
}
