/*
 * Runs a program as a child process for tests, on pipes or on a pseudo-terminal, and gathers what
 * it did into an Outcome. Start builds the child's plan, opens the descriptors and spawns it;
 * Finish then loops, reading output, carrying out the scripted steps and checking for the end,
 * before it fills in the exit status, terminal mode and trace. Output passes through ReadSome and
 * Append into the shared outcome_, where WaitFor, WaitForError and the steps search it. Start has
 * to come first, and a test may write, signal or wait between it and Finish. Run does both calls
 * in one go.
 */
#include "tests/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "record/spawn.h"
#include "tests/test_files.h"

namespace run_program {
namespace {

// Seconds on the steady clock, so a change of the system's date cannot stretch or cut a deadline.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Setting the descriptor to -1 makes a second close harmless and marks the stream as ended for
// ReadSome, Write and Finish.
void CloseFd(int *fd)
{
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// Names the groups of settings that differ; an empty result means the mode is unchanged, which
// Finish turns into terminalKept.
std::string DescribeMode(const termios &a, const termios &b)
{
    std::string d;
    if (a.c_iflag != b.c_iflag) d += " iflag";
    if (a.c_oflag != b.c_oflag) d += " oflag";
    if (a.c_cflag != b.c_cflag) d += " cflag";
    if (a.c_lflag != b.c_lflag) d += " lflag";
    if (std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) != 0) d += " cc";
    return d;
}

// The program's environment as "NAME=value" items.
std::vector<std::string> EnvironmentOf(const Options &options)
{
    std::vector<std::string> base;
    if (options.base == Environment::bare) {
        base.push_back("PATH=/usr/bin:/bin");
    } else {
        for (const std::string &entry : OwnEnvironment()) {
            std::string name = entry.substr(0, entry.find('='));
            // The prefix test drops the tester's own settings from the inherited environment, so
            // they cannot alter a run. A test can still pass these names through options.env,
            // which is added afterwards.
            if (name.rfind("TESSALY_", 0) == 0 || name == "BLASTER" || name == "SDL_VIDEODRIVER") continue;
            base.push_back(entry);
        }
    }
    std::vector<std::string> set;
    for (const auto &[name, value] : options.env) set.push_back(name + "=" + value);
    if (!options.trace.empty()) set.push_back("TESSALY_TRACE=" + options.trace);
    return ChangedEnvironment(base, options.unset, set);
}

}  // namespace

Step At(const std::string &when, int delayMs, int signal, const std::string &keys)
{
    Step step;
    step.when = when;
    step.delayMs = delayMs;
    step.signal = signal;
    step.keys = keys;
    return step;
}

// A pid still held here means Finish did not reap the child, as when a test returns early. The
// waitpid after the kill keeps it from staying behind as a zombie.
Program::~Program()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    CloseFd(&in_);
    CloseFd(&out_);
    CloseFd(&err_);
    CloseFd(&master_);
}

bool Program::Start(const Options &options)
{
    options_ = options;
    outcome_ = Outcome{};
    // The trace begins empty, so what Finish reads back comes from this run.
    if (!options.trace.empty()) WriteWholeFile(options.trace, "");
    ChildPlan plan;
    plan.program = options.program;
    plan.args = {options.argv0.empty() ? options.program : options.argv0};
    plan.args.insert(plan.args.end(), options.args.begin(), options.args.end());
    if (options.addressSpaceBytes) {
        // posix_spawn sets no limits: util-linux's prlimit caps its own
        // memory and then becomes the program (which is given its path as
        // its name).
        std::string cap = std::to_string(options.addressSpaceBytes);
        plan.program = FindOnPath("prlimit");
        plan.args[0] = options.program;
        // With program /bin/x, argument a and a limit of N bytes, the command becomes prlimit
        // --as=N:N -- /bin/x a. N is both the soft and the hard limit, so an unprivileged program
        // cannot raise it again.
        plan.args.insert(plan.args.begin(), {"prlimit", "--as=" + cap + ":" + cap, "--"});
    }
    plan.ownEnvironment = true;
    plan.environment = EnvironmentOf(options);
    plan.dir = options.dir;

    int slave = -1;
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    bool terminal = options.input == Input::terminal;
    bool stdinPipe = options.input == Input::text || options.input == Input::pipe || options.input == Input::openPipe;
    if (terminal) {
        if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return false;
        // openpty leaves both ends inheritable. The child is to get the terminal by the name in
        // plan.terminal, not through stray copies that would outlast its own use of it.
        fcntl(master_, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        // The mode before the program has touched it, which Finish compares with the mode after
        // the end.
        tcgetattr(slave, &before_);
        char name[256];
        if (ttyname_r(slave, name, sizeof name) != 0) {
            close(slave);
            return false;
        }
        plan.terminal = name;
        // Typed before the program starts: in the terminal's line already.
        if (!options.stdinText.empty() &&
            write(master_, options.stdinText.data(), options.stdinText.size()) !=
                static_cast<ssize_t>(options.stdinText.size())) {
            close(slave);
            return false;
        }
        // The terminal takes what is written to it in on a kernel thread of
        // its own, a moment later: the text is in the line once its echo
        // comes back (read by Finish with the program's output), and not
        // before, or the program's first flush of its input could miss it.
        if (!options.stdinText.empty()) {
            struct pollfd echoed = {master_, POLLIN, 0};
            poll(&echoed, 1, 2000);
        }
    } else {
        // Close-on-exec keeps the parent's ends out of the child. If the child inherited the write
        // end of its own input pipe, it would never see end of file there.
        if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return false;
        if (stdinPipe && pipe2(inPipe, O_CLOEXEC) != 0) return false;
        plan.streams[0] = stdinPipe                         ? ChildStream{ChildStream::descriptor, inPipe[0], "", 0}
                          : options.input == Input::null ? ChildStream{ChildStream::null, -1, "", 0}
                                                         : ChildStream{ChildStream::closed, -1, "", 0};
        plan.streams[1] = {ChildStream::descriptor, outPipe[1], "", 0};
        plan.streams[2] = {ChildStream::descriptor, errPipe[1], "", 0};
    }
    // Comes after both branches, so it overrides the stream chosen above.
    if (options.closeStdout) plan.streams[1].kind = ChildStream::closed;

    start_ = Now();
    std::string error;
    // An empty path, for the program or for prlimit, counts as a failed start and takes the same
    // cleanup path as a failed spawn.
    pid_ = plan.program.empty() ? -1 : StartChild(plan, &error);
    // The parent has to drop its copies of the child's ends: while it held a write end, reading
    // would not reach end of output even after the program had gone.
    if (terminal) close(slave);
    CloseFd(&outPipe[1]);
    CloseFd(&errPipe[1]);
    CloseFd(&inPipe[0]);
    if (pid_ < 0) {
        CloseFd(&outPipe[0]);
        CloseFd(&errPipe[0]);
        CloseFd(&inPipe[1]);
        CloseFd(&master_);
        return false;
    }
    outcome_.started = true;
    if (terminal) {
        out_ = master_;
    } else {
        out_ = outPipe[0];
        err_ = errPipe[0];
        in_ = inPipe[1];
    }
    // The terminal's side is read on a descriptor of its own, closed at the
    // end of output; Terminal() stays open for the mode after the end.
    if (terminal) out_ = fcntl(master_, F_DUPFD_CLOEXEC, 0);
    // ReadSome reads until nothing is left, which would block on a blocking descriptor. A
    // duplicated descriptor shares its status flags, so on a terminal master_ becomes non-blocking
    // too, and Write has to expect EAGAIN.
    if (out_ >= 0) fcntl(out_, F_SETFL, O_NONBLOCK);
    if (err_ >= 0) fcntl(err_, F_SETFL, O_NONBLOCK);
    if (stdinPipe) {
        Write(options.stdinText);
        // Input::text gives the program end of file right after the text. Input::pipe stays open
        // until Finish begins, and Input::openPipe until Finish ends, unless CloseStdin is called
        // before.
        if (options.input == Input::text) CloseFd(&in_);
    }
    return true;
}

// Sends to the terminal if there is one, otherwise to the stdin pipe; with neither open it does
// nothing. A short write goes on from where it stopped.
void Program::Write(const std::string &text)
{
    int fd = master_ >= 0 ? master_ : in_;
    size_t done = 0;
    while (fd >= 0 && done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            // A full terminal gets up to a second to make room. After that, or on another error,
            // the rest of the text is left unsent.
            pollfd ready = {fd, POLLOUT, 0};
            if (n < 0 && errno == EAGAIN && poll(&ready, 1, 1000) > 0) continue;
            break;
        }
        done += static_cast<size_t>(n);
    }
}

void Program::CloseStdin()
{
    CloseFd(&in_);
}

void Program::Signal(int sig)
{
    // The check matters because kill with -1, the value after Finish, would signal every process
    // the user may signal.
    if (pid_ > 0) kill(pid_, sig);
}

double Program::Elapsed() const
{
    return Now() - start_;
}

// Bytes go to their own stream and also to the log, which holds both streams in the order they
// were read, not necessarily the order they were written. On a terminal err_ is -1, so everything
// counts as standard output.
void Program::Append(int fd, const char *bytes, size_t count)
{
    std::string &to = fd == err_ ? outcome_.err : outcome_.out;
    for (size_t i = 0; i < count; ++i) {
        // Dropped from the log as well, so a terminal's "a\r\n" is matched as "a\n" by waits and
        // steps alike.
        if (options_.dropCarriageReturns && bytes[i] == '\r') continue;
        to.push_back(bytes[i]);
        outcome_.log.push_back(bytes[i]);
    }
}

// Returns false only when both streams have already ended. A timeout or an interrupted poll
// returns true, so callers must keep their own deadline.
bool Program::ReadSome(int timeoutMs)
{
    pollfd fds[2];
    nfds_t n = 0;
    if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
    if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
    if (n == 0) return false;
    if (poll(fds, n, timeoutMs) <= 0) return true;
    for (nfds_t i = 0; i < n; ++i) {
        // A hangup without data must be handled too: the read below then reports the end and
        // closes the descriptor, where poll would otherwise wake at once on each call.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        int fd = fds[i].fd;
        while (true) {
            char buffer[4096];
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got > 0) {
                Append(fd, buffer, static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            CloseFd(fd == out_ ? &out_ : &err_);   // end of output (EIO on a terminal)
            break;
        }
    }
    return true;
}

// Each match moves *matched past the text found, so a later wait needs a new occurrence: with "ok
// ok" two waits for "ok" leave it at 2 and then 5. On failure it stays where it was.
bool Program::WaitIn(const std::string *stream, size_t *matched, const std::string &text, int timeoutMs)
{
    double deadline = Now() + timeoutMs / 1000.0;
    while (true) {
        // Searching before looking at the clock lets text that has already been read match even
        // with a timeout of 0.
        size_t at = stream->find(text, *matched);
        if (at != std::string::npos) {
            *matched = at + text.size();
            return true;
        }
        int left = static_cast<int>((deadline - Now()) * 1000);
        if (left <= 0 || !ReadSome(left)) return false;
    }
}

bool Program::WaitFor(const std::string &text, int timeoutMs)
{
    return WaitIn(&outcome_.out, &matchedOut_, text, timeoutMs);
}

bool Program::WaitForError(const std::string &text, int timeoutMs)
{
    return WaitIn(&outcome_.err, &matchedErr_, text, timeoutMs);
}

// The order counts: the mode is noted before keys can change it, and threads are listed before the
// action or signal can end the program.
void Program::DoStep(const Step &step)
{
    if (step.noteTerminal && master_ >= 0) {
        // A program reading a raw key may still be on its way there: give it
        // time, then note the mode before any key can end the wait.
        WaitForRawMode(master_, 10000);
        outcome_.terminalNoted = tcgetattr(master_, &outcome_.terminalAtStep) == 0;
    }
    if (!step.keys.empty()) Write(step.keys);
    if (step.listThreads) outcome_.threads.push_back(ThreadNames(pid_));
    if (step.action) step.action();
    if (step.signal) Signal(step.signal);
}

// Drives the program to its end and reaps it. Once pid_ is cleared, a further call returns the
// stored outcome.
Outcome Program::Finish(int timeoutMs)
{
    if (pid_ <= 0) return outcome_;
    if (options_.input == Input::pipe) CloseStdin();
    const double deadline = Now() + timeoutMs / 1000.0;
    const double drainSeconds = 2;   // for output still held by a program's own children
    size_t nextStep = 0;
    double stepDue = -1;
    size_t searchFrom = 0;
    int status = 0;
    bool ended = false;
    double endedAt = 0;
    while (true) {
        // With both streams closed ReadSome returns at once, so the empty poll serves as a 10 ms
        // sleep and keeps the loop from spinning while the program runs on.
        if (!ReadSome(10)) poll(nullptr, 0, ended ? 0 : 10);
        if (!ended && nextStep < options_.steps.size()) {
            const Step &step = options_.steps[nextStep];
            if (stepDue < 0) {
                // Steps run strictly in order, and each looks in the log only beyond the previous
                // step's match. An empty text matches immediately.
                size_t at = step.when.empty() ? searchFrom : outcome_.log.find(step.when, searchFrom);
                if (at != std::string::npos) {
                    searchFrom = at + step.when.size();
                    // The delay counts from the moment the text was noticed: seen at 1.0 s with
                    // delayMs 250, the step is due at 1.25 s. A stepDue of -1 means the text is
                    // still awaited.
                    stepDue = Elapsed() + step.delayMs / 1000.0;
                }
            }
            if (stepDue >= 0 && Elapsed() >= stepDue) {
                DoStep(step);
                ++nextStep;
                ++outcome_.stepsDone;
                stepDue = -1;
            }
        }
        if (!ended) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended = true;
            } else if (Now() > deadline) {
                // The status will show SIGKILL as for any killed program, so hung is what tells a
                // timeout apart.
                outcome_.hung = true;
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                ended = true;
            }
            if (ended) {
                endedAt = Now();
                // Taken as soon as the end is noticed, so time spent draining output is not
                // counted.
                outcome_.seconds = Elapsed();
            }
        }
        // Output may still be buffered after the end, so reading goes on until both streams close,
        // or for at most drainSeconds if a descendant holds them open.
        if (ended && ((out_ < 0 && err_ < 0) || Now() - endedAt > drainSeconds)) break;
    }
    // The child is reaped and its number may be reused, so Signal and the destructor must no
    // longer act on it.
    pid_ = -1;
    if (WIFEXITED(status)) {
        outcome_.exited = true;
        outcome_.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome_.signal = WTERMSIG(status);
    }
    CloseFd(&in_);
    CloseFd(&out_);
    CloseFd(&err_);
    if (master_ >= 0) {
        termios after{};
        tcgetattr(master_, &after);
        outcome_.terminalChange = DescribeMode(before_, after);
        outcome_.terminalKept = outcome_.terminalChange.empty();
    }
    if (!options_.trace.empty()) outcome_.trace = ReadWholeFile(options_.trace);
    return outcome_;
}

Outcome Run(const Options &options)
{
    Program program;
    if (!program.Start(options)) {
        Outcome failed;
        // started stays false in this outcome, so Describe reports "not started" and shows this
        // message as the output.
        failed.out = "could not start " + options.program;
        return failed;
    }
    return program.Finish(static_cast<int>(options.timeoutSeconds * 1000));
}

// Begins from the bare environment, so the tester's own variables do not reach the program, and
// keeps the trace inside the test's directory.
Options Tessaly(const std::string &dir, const std::vector<std::string> &env)
{
    Options options;
    options.program = TESSALY_BINARY;
    options.dir = dir;
    options.base = Environment::bare;
    options.trace = dir + "/.trace";
    options.env = {{"TESSALY_DISPLAY", "none"}, {"SDL_AUDIODRIVER", "dummy"}};
    for (const std::string &e : env) {
        size_t eq = e.find('=');
        // Splits at the first equals sign: "A=b=c" gives A the value "b=c", and a plain "A" gives
        // it an empty value.
        options.env.emplace_back(e.substr(0, eq), eq == std::string::npos ? "" : e.substr(eq + 1));
    }
    return options;
}

std::string Describe(const Outcome &o)
{
    // hung is tested before the rest because a program killed at the limit also carries a signal
    // number.
    std::string d = !o.started ? "not started"
                    : o.hung   ? "hung (killed after the time limit)"
                    : o.exited ? "exit code " + std::to_string(o.code)
                               : "signal " + std::to_string(o.signal);
    d += ", " + std::to_string(o.seconds) + " s\n--- stdout\n" + o.out + "\n--- stderr\n" + o.err;
    return d;
}

// Polls every 5 ms until line editing and echo are both off. A timeout of 0 still checks once.
bool WaitForRawMode(int terminal, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
        termios mode{};
        if (tcgetattr(terminal, &mode) == 0 && !(mode.c_lflag & (ICANON | ECHO))) return true;
        usleep(5000);
    }
    return false;
}

std::vector<std::string> ThreadNames(pid_t pid)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    // With an error code the iterator does not throw when the process is gone; the list is then
    // empty. A thread that ends before its name is read adds an empty name.
    for (const auto &entry : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// Searches the test's own PATH, not the one given to the program.
std::string FindOnPath(const std::string &name)
{
    return FindProgram(name, std::getenv("PATH"));
}

}  // namespace run_program
