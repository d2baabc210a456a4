// Test helper: runs a program of the project as a child process with its
// environment, working directory and standard input set, collects what it
// writes and how it ends. Optionally on a pseudo-terminal, as from a shell.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

struct ChildOptions {
    std::vector<std::string> args;                            // args[0]: the program's path
    std::vector<std::pair<std::string, std::string>> env;     // set after the clean-up below
    std::vector<std::string> unset;                           // removed as well
    std::string cwd;                                          // empty: the test's own
    bool pty = false;           // stdin, stdout and stderr on one pseudo-terminal
    bool stdinNull = false;     // stdin from /dev/null (else a pipe, see Write)
};

// How a child ended.
struct ChildEnd {
    bool exited = false;
    int code = -1;       // exit code when it exited
    int signal = 0;      // the signal that ended it, else 0
    bool timedOut = false;
};

class Child {
public:
    ~Child()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        CloseFd(&in_);
        CloseFd(&out_);
        CloseFd(&err_);
        CloseFd(&term_);
    }

    // Starts the program. Every TESSALY_* variable, BLASTER and
    // SDL_VIDEODRIVER of the test's own environment are removed first.
    bool Start(const ChildOptions &options)
    {
        int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
        if (options.pty) {
            int master = -1;
            pid_ = forkpty(&master, nullptr, nullptr, nullptr);
            if (pid_ < 0) return false;
            if (pid_ == 0) Exec(options);
            fcntl(master, F_SETFD, FD_CLOEXEC);
            out_ = master;
            in_ = fcntl(master, F_DUPFD_CLOEXEC, 0);
            term_ = fcntl(master, F_DUPFD_CLOEXEC, 0);
            return true;
        }
        if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return false;
        if (!options.stdinNull && pipe2(inPipe, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            int in = options.stdinNull ? open("/dev/null", O_RDONLY) : inPipe[0];
            dup2(in, 0);
            dup2(outPipe[1], 1);
            dup2(errPipe[1], 2);
            Exec(options);
        }
        close(outPipe[1]);
        close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
        if (!options.stdinNull) {
            close(inPipe[0]);
            in_ = inPipe[1];
        }
        return true;
    }

    pid_t Pid() const { return pid_; }

    // The terminal's side the test holds (pty only), open until the end.
    int Terminal() const { return term_; }

    void Write(const std::string &text)
    {
        if (in_ >= 0 && !text.empty()) {
            ssize_t ignored = write(in_, text.data(), text.size());
            (void)ignored;
        }
    }

    void CloseStdin() { CloseFd(&in_); }

    void Signal(int sig) { kill(pid_, sig); }

    // Reads until standard output holds `text` after what earlier waits
    // matched; false after `timeoutMs` or at the end of output.
    bool WaitFor(const std::string &text, int timeoutMs) { return WaitIn(out, &matched_, text, timeoutMs); }

    // The same for standard error.
    bool WaitForError(const std::string &text, int timeoutMs)
    {
        return WaitIn(err, &matchedErr_, text, timeoutMs);
    }

    // Reads everything until the child ends and waits for it; after
    // `timeoutMs` the child is killed and the end says so.
    ChildEnd Finish(int timeoutMs)
    {
        ChildEnd end;
        if (pid_ < 0) return end;
        CloseStdin();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out_ >= 0 || err_ >= 0) {
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count());
            if (left <= 0) {
                end.timedOut = true;
                kill(pid_, SIGKILL);
                break;
            }
            ReadSome(left);
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (WIFEXITED(status)) {
            end.exited = true;
            end.code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            end.signal = WTERMSIG(status);
        }
        return end;
    }

    std::string out;   // standard output (on a pty: everything the terminal shows)
    std::string err;   // standard error

private:
    bool WaitIn(const std::string &stream, size_t *matched, const std::string &text, int timeoutMs)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            size_t at = stream.find(text, *matched);
            if (at != std::string::npos) {
                *matched = at + text.size();
                return true;
            }
            int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count());
            if (left <= 0 || !ReadSome(left)) return false;
        }
    }

    [[noreturn]] static void Exec(const ChildOptions &options)
    {
        std::vector<std::string> drop = {"BLASTER", "SDL_VIDEODRIVER"};
        for (char **e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("TESSALY_", 0) == 0) drop.push_back(entry.substr(0, entry.find('=')));
        }
        for (const std::string &name : drop) unsetenv(name.c_str());
        for (const std::string &name : options.unset) unsetenv(name.c_str());
        for (const auto &[name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(121);
        std::vector<char *> argv;
        for (const std::string &a : options.args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(122);
    }

    static void CloseFd(int *fd)
    {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }

    // Waits up to `timeoutMs` for output and reads what came; false when
    // nothing more can come.
    bool ReadSome(int timeoutMs)
    {
        struct pollfd fds[2];
        int n = 0;
        if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        if (n == 0) return false;
        if (poll(fds, static_cast<nfds_t>(n), timeoutMs) <= 0) return true;
        for (int i = 0; i < n; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            bool isOut = fds[i].fd == out_;
            if (got > 0) (isOut ? out : err).append(buffer, static_cast<size_t>(got));
            else CloseFd(isOut ? &out_ : &err_);   // end of output (EIO on a pty)
        }
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1, term_ = -1;
    size_t matched_ = 0;
    size_t matchedErr_ = 0;
};
