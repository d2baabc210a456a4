// Runs the real tessaly binary as a user would: in a folder of data files,
// with its environment, standard input from text, a closed descriptor or a
// pseudo-terminal, and steps that type keys or send signals when its output
// reaches a point. Reports how it ended, its output, how long it took, and
// whether the terminal's mode came back as it was.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace program_run {

enum class Input {
    text,       // a pipe carrying `stdinText`, then end of input
    openPipe,   // a pipe carrying `stdinText` that stays open (a reader blocks)
    closed,     // descriptor 0 closed
    terminal,   // a pseudo-terminal for stdin, stdout and stderr
};

// Something to do once the output (stdout and stderr together) contains
// `when` (empty: at once), `delayMs` later.
struct Step {
    std::string when;
    int delayMs = 0;
    int signal = 0;        // sent to the program when not 0
    std::string keys;      // typed on the terminal (Input::terminal only)
    bool listThreads = false;   // note the names of the program's threads
    bool noteTerminal = false;  // note the terminal's mode (Input::terminal)
    std::function<void()> action;   // run when not empty
};

// A step that sends `signal` and/or types `keys`.
inline Step At(const std::string &when, int delayMs, int signal = 0, const std::string &keys = "")
{
    Step step;
    step.when = when;
    step.delayMs = delayMs;
    step.signal = signal;
    step.keys = keys;
    return step;
}

struct RunPlan {
    std::string binary;
    std::vector<std::string> args;   // after the program name
    std::string dir;                 // working directory
    std::vector<std::pair<std::string, std::string>> env;   // set these
    std::vector<std::string> unset;                          // and remove these
    Input input = Input::text;
    std::string stdinText;
    std::vector<Step> steps;
    double timeoutSeconds = 120;
    bool closeStdout = false;   // start the program with descriptor 1 closed
};

struct Outcome {
    bool hung = false;          // killed after timeoutSeconds
    bool exited = false;        // ended by exit (code) rather than by a signal
    int code = -1;
    int signal = 0;
    std::string out;            // stdout (and stderr on a terminal), \r removed
    std::string err;            // stderr (pipes only)
    double seconds = 0;
    std::string log;            // stdout and stderr in the order they came
    int stepsDone = 0;
    std::vector<std::vector<std::string>> threads;   // thread names, one list per listThreads step
    bool terminalNoted = false;         // a noteTerminal step ran
    termios terminalAtStep{};           // the mode it saw
    bool terminalKept = true;   // the terminal's mode after equals before
    std::string terminalChange; // which part of the mode changed
};

inline std::string DescribeMode(const termios &a, const termios &b)
{
    std::string d;
    if (a.c_iflag != b.c_iflag) d += " iflag";
    if (a.c_oflag != b.c_oflag) d += " oflag";
    if (a.c_cflag != b.c_cflag) d += " cflag";
    if (a.c_lflag != b.c_lflag) d += " lflag";
    if (std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) != 0) d += " cc";
    return d;
}

// The names of the threads of process `pid`.
inline std::vector<std::string> ThreadNames(pid_t pid)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &entry : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

inline void AppendAvailable(int fd, std::string *to, std::string *log)
{
    char buffer[4096];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\r') continue;
            to->push_back(buffer[i]);
            log->push_back(buffer[i]);
        }
        if (n < static_cast<ssize_t>(sizeof buffer)) return;
    }
}

inline Outcome Run(const RunPlan &plan)
{
    Outcome outcome;
    int master = -1, slave = -1;
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
    termios before{};
    if (plan.input == Input::terminal) {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            outcome.out = "openpty failed";
            return outcome;
        }
        tcgetattr(slave, &before);
    } else {
        if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return outcome;
        if ((plan.input == Input::text || plan.input == Input::openPipe) && pipe(inPipe) != 0) return outcome;
    }

    // SIGINT and SIGTERM stay blocked across the fork until the child has
    // reset them, so that a signal sent at once still meets the defaults even
    // when the test runner was started with them ignored.
    sigset_t stops, saved;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(SIG_BLOCK, &stops, &saved);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid != 0) sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (pid == 0) {
        if (plan.input == Input::terminal) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            close(master);
            if (slave > 2) close(slave);
        } else {
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            close(outPipe[0]);
            close(outPipe[1]);
            close(errPipe[0]);
            close(errPipe[1]);
            if (inPipe[0] >= 0) {
                dup2(inPipe[0], 0);
                close(inPipe[0]);
                close(inPipe[1]);
            } else {
                close(0);
            }
        }
        if (plan.closeStdout) close(1);
        // The test runner's own signal settings must not reach the program.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!plan.dir.empty() && chdir(plan.dir.c_str()) != 0) _exit(125);
        for (const auto &name : plan.unset) unsetenv(name.c_str());
        for (const auto &[name, value] : plan.env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>("tessaly"));
        for (const auto &a : plan.args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(plan.binary.c_str(), argv.data());
        _exit(127);
    }

    std::vector<pollfd> fds;
    if (plan.input == Input::terminal) {
        fcntl(master, F_SETFL, O_NONBLOCK);
        fds.push_back({master, POLLIN, 0});
    } else {
        close(outPipe[1]);
        close(errPipe[1]);
        fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
        fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
        fds.push_back({outPipe[0], POLLIN, 0});
        fds.push_back({errPipe[0], POLLIN, 0});
        if (inPipe[0] >= 0) {
            close(inPipe[0]);
            ssize_t written = write(inPipe[1], plan.stdinText.data(), plan.stdinText.size());
            (void)written;
            if (plan.input == Input::text) {
                close(inPipe[1]);
                inPipe[1] = -1;
            }
        }
    }

    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    size_t nextStep = 0;
    double stepDue = -1;
    size_t searchFrom = 0;   // each step's marker is looked for after the previous one
    int status = 0;
    bool done = false;
    while (!done) {
        poll(fds.data(), fds.size(), 10);
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & (POLLIN | POLLHUP)) AppendAvailable(fds[i].fd, i == 1 ? &outcome.err : &outcome.out, &outcome.log);
        }
        if (nextStep < plan.steps.size()) {
            const Step &step = plan.steps[nextStep];
            if (stepDue < 0) {
                size_t at = step.when.empty() ? searchFrom : outcome.log.find(step.when, searchFrom);
                if (at != std::string::npos) {
                    searchFrom = at + step.when.size();
                    stepDue = elapsed() + step.delayMs / 1000.0;
                }
            }
            if (stepDue >= 0 && elapsed() >= stepDue) {
                if (!step.keys.empty() && master >= 0) {
                    ssize_t written = write(master, step.keys.data(), step.keys.size());
                    (void)written;
                }
                if (step.listThreads) outcome.threads.push_back(ThreadNames(pid));
                if (step.noteTerminal && slave >= 0) outcome.terminalNoted = tcgetattr(slave, &outcome.terminalAtStep) == 0;
                if (step.action) step.action();
                if (step.signal) kill(pid, step.signal);
                ++nextStep;
                ++outcome.stepsDone;
                stepDue = -1;
            }
        }
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            done = true;
        } else if (elapsed() > plan.timeoutSeconds) {
            outcome.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            done = true;
        }
    }
    outcome.seconds = elapsed();
    for (size_t i = 0; i < fds.size(); ++i) AppendAvailable(fds[i].fd, i == 1 ? &outcome.err : &outcome.out, &outcome.log);
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    if (plan.input == Input::terminal) {
        termios after{};
        tcgetattr(slave, &after);
        outcome.terminalChange = DescribeMode(before, after);
        outcome.terminalKept = outcome.terminalChange.empty();
        close(master);
        close(slave);
    } else {
        close(outPipe[0]);
        close(errPipe[0]);
        if (inPipe[1] >= 0) close(inPipe[1]);
    }
    return outcome;
}

// The whole of a text file; empty when it cannot be read.
inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How an outcome ended, for failure messages.
inline std::string Describe(const Outcome &o)
{
    std::string d = o.hung ? "hung (killed after the time limit)"
                   : o.exited ? "exit code " + std::to_string(o.code)
                              : "signal " + std::to_string(o.signal);
    d += ", " + std::to_string(o.seconds) + " s\n--- stdout\n" + o.out + "\n--- stderr\n" + o.err;
    return d;
}

}  // namespace program_run
