// The tests' one way to run a program as a child process: its settings and
// environment, its working folder (the data folder, for tessaly), standard
// input as text, a pipe, a closed descriptor or a pseudo-terminal, keys typed
// and signals sent when its output reaches a point, a time limit (the program
// is killed and the outcome says so), its trace file, what it writes to
// standard output and error, and how it ended: exit code or signal.
//
// Either in one call, Run(options), or step by step with a Program:
// Start, WaitFor, Write, Signal, Finish.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace run_program {

enum class Input {
    text,       // a pipe carrying `stdinText`, then end of input
    pipe,       // a pipe the test writes to (Write), closed by CloseStdin or when Finish begins
    openPipe,   // a pipe carrying `stdinText` that stays open until the end (a reader blocks)
    null,       // /dev/null
    closed,     // descriptor 0 closed
    terminal,   // a pseudo-terminal for stdin, stdout and stderr, as from a shell
};

// The environment the program starts from, before `unset` and `env`.
enum class Environment {
    inherited,   // the test's own, less every TESSALY_* variable, BLASTER and SDL_VIDEODRIVER
    bare,        // PATH=/usr/bin:/bin and nothing else
};

// Something to do once the output (stdout and stderr together) contains
// `when` (empty: at once), `delayMs` later; each step's marker is looked for
// after the previous step's.
struct Step {
    std::string when;
    int delayMs = 0;
    int signal = 0;               // sent to the program when not 0
    std::string keys;             // typed on the terminal, or written to an open stdin pipe
    bool listThreads = false;     // note the names of the program's threads
    bool noteTerminal = false;    // note the terminal's mode (Input::terminal), before any keys are typed
    std::function<void()> action; // run when not empty
};

// A step that sends `signal` and/or types `keys`.
Step At(const std::string &when, int delayMs, int signal = 0, const std::string &keys = "");

struct Options {
    std::string program;              // the path of the program
    std::vector<std::string> args;    // after the program's name
    std::string argv0;                // the program's name; empty: `program`
    std::string dir;                  // working folder; empty: the test's own
    Environment base = Environment::inherited;
    std::vector<std::pair<std::string, std::string>> env;   // set these
    std::vector<std::string> unset;                         // after removing these
    Input input = Input::text;
    std::string stdinText;            // Input::text and Input::openPipe; Input::terminal: typed before the start
    bool closeStdout = false;         // start the program with descriptor 1 closed
    bool dropCarriageReturns = false; // leave every \r out of what was read
    std::string trace;                // not empty: TESSALY_TRACE names this file, emptied first and read back
    size_t addressSpaceBytes = 0;     // not 0: the program's memory is capped (RLIMIT_AS, set by util-linux's
                                      // prlimit, which then runs the program under its path as its name)
    std::vector<Step> steps;          // done by Finish (and Run)
    double timeoutSeconds = 120;      // Run's time limit
};

struct Outcome {
    bool started = false;       // the program could be started
    bool hung = false;          // killed after the time limit
    bool exited = false;        // ended by exit (code) rather than by a signal
    int code = -1;              // the exit code when it exited
    int signal = 0;             // the signal that ended it, else 0
    std::string out;            // stdout (and stderr on a terminal)
    std::string err;            // stderr (not on a terminal)
    std::string log;            // stdout and stderr in the order they came
    std::string trace;          // the trace file, when Options::trace named one
    double seconds = 0;         // from the start to the end
    int stepsDone = 0;
    std::vector<std::vector<std::string>> threads;   // thread names, one list per listThreads step
    bool terminalNoted = false;                      // a noteTerminal step ran
    termios terminalAtStep{};                        // the mode it saw
    bool terminalKept = true;   // the terminal's mode after equals before (Input::terminal)
    std::string terminalChange; // which part of the mode changed

    // The exit code, or 128 + the signal's number when a signal ended it.
    int ExitCode() const { return exited ? code : 128 + signal; }
};

// A program running as a child of the test. Killed, if still running, when
// the object goes.
class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Starts the program; false when it could not be.
    bool Start(const Options &options);
    pid_t Pid() const { return pid_; }
    // The test's side of the pseudo-terminal (Input::terminal), open until
    // the object goes; tcgetattr on it reads the terminal's mode.
    int Terminal() const { return master_; }

    // Writes to standard input (a pipe or the terminal).
    void Write(const std::string &text);
    void CloseStdin();
    void Signal(int sig);

    // Reads until standard output holds `text` after what earlier waits
    // matched; false after `timeoutMs` or at the end of output.
    bool WaitFor(const std::string &text, int timeoutMs);
    // The same for standard error.
    bool WaitForError(const std::string &text, int timeoutMs);

    // Does the remaining steps, reads everything until the program ends and
    // waits for it; after `timeoutMs` it is killed and the outcome says so.
    Outcome Finish(int timeoutMs);

    // What was read so far.
    const std::string &Out() const { return outcome_.out; }
    const std::string &Err() const { return outcome_.err; }

private:
    bool ReadSome(int timeoutMs);
    void Append(int fd, const char *bytes, size_t count);
    bool WaitIn(const std::string *stream, size_t *matched, const std::string &text, int timeoutMs);
    double Elapsed() const;
    void DoStep(const Step &step);

    Options options_;
    Outcome outcome_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1, master_ = -1;
    termios before_{};
    double start_ = 0;
    size_t matchedOut_ = 0, matchedErr_ = 0;
};

// Starts the program, then Finish with the options' time limit.
Outcome Run(const Options &options);

// tessaly itself, headless in `dir`: no window, SDL's dummy audio, a bare
// environment and the trace in dir/.trace, with the items "NAME=value" of
// `env` set on top (they may name TESSALY_DISPLAY and SDL_AUDIODRIVER too).
Options Tessaly(const std::string &dir, const std::vector<std::string> &env = {});

// How an outcome ended, with its output, for failure messages.
std::string Describe(const Outcome &o);

// Waits up to `timeoutMs` for the terminal to leave canonical mode and echo
// (a program reading raw keys); false when it never did.
bool WaitForRawMode(int terminal, int timeoutMs);

// The names of the threads of process `pid`.
std::vector<std::string> ThreadNames(pid_t pid);

// The full path of `name` on PATH, or "".
std::string FindOnPath(const std::string &name);

}  // namespace run_program
