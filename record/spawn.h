// Starting another program as a child process: the one way the recorder (its
// ffmpegs), the tests and the benchmarks do it, through posix_spawn, with an
// argument vector and never a shell.
#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

// What one of the child's standard descriptors (0, 1 or 2) is.
struct ChildStream {
    enum Kind {
        inherited,    // ours, as it is
        null,         // /dev/null
        descriptor,   // a copy of our descriptor `fd`
        file,         // `path` opened with `flags` (made with mode 0666 when O_CREAT is among them)
        closed,       // no descriptor
    };
    Kind kind = inherited;
    int fd = -1;
    std::string path;
    int flags = 0;
};

// How the child is started.
struct ChildPlan {
    std::string program;                    // the file run: a path, not looked up on the PATH
    std::vector<std::string> args;          // args[0] is the name the program is given
    bool ownEnvironment = false;            // false: this process's environment
    std::vector<std::string> environment;   // with ownEnvironment: the whole of it, NAME=VALUE items
    std::string dir;                        // the working folder; empty: this process's
    ChildStream streams[3];                 // descriptors 0, 1 and 2
    // Not empty: a pseudo-terminal's path. The child leads a session of its
    // own whose controlling terminal this is, on 0, 1 and 2 (then `streams`
    // change what they name).
    std::string terminal;
    bool ownProcessGroup = false;           // a Ctrl+C at our terminal does not reach it
};

// Starts the plan. The child starts with no signal blocked and SIGINT,
// SIGTERM, SIGHUP, SIGQUIT and SIGPIPE at their defaults, whatever this
// process does with them. It also inherits every descriptor of ours that is
// not close-on-exec: the programs open all their files close-on-exec.
// Returns the child's process id, or -1 with the reason in `error` (a
// program that cannot be run, a folder that cannot be entered, a file that
// cannot be opened).
pid_t StartChild(const ChildPlan &plan, std::string *error);

// The exit code in a wait status, or 128 + the signal that ended the child.
int ChildExitCode(int status);

// Waits for child `pid` to end; ChildExitCode of its end, or -1 when there is
// no such child.
int WaitChild(pid_t pid);

// `base` (NAME=VALUE items) without the variables named in `unset` and with
// the items of `set`, each replacing a variable of its name.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string> &base,
                                            const std::vector<std::string> &unset,
                                            const std::vector<std::string> &set);

// This process's environment as NAME=VALUE items.
std::vector<std::string> OwnEnvironment(void);

// The full path of `name` in the folders of `path` (a PATH: colon-separated,
// an empty folder is the current one): the first executable regular file; ""
// when there is none or `path` is null or empty.
std::string FindProgram(const std::string &name, const char *path);
