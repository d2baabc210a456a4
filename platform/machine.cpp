// The stand-in PC: settings, start, polling, aborts and the program's exit.
#include "platform/machine.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_internal.h"
#include "platform/clock_internal.h"
#include "platform/console_internal.h"
#include "platform/host.h"
#include "platform/keyscript.h"
#include "platform/machine_internal.h"
#include "platform/number.h"
#include "platform/trace_internal.h"
#include "platform/video.h"
#include "platform/video_internal.h"
#include "platform/window/settings.h"

namespace {
MachineSettings settings;
Host *host = nullptr;
void (*exitSteps[8])(void);
int exitStepCount = 0;
void (*abortHandler)(void) = nullptr;
bool abortHandlerRan = false;
bool aborting = false;
// -1 none, 0 window, else signal; set by the signal handler on whichever
// thread the signal reaches, read by the main thread (and MachineStopSignal).
std::atomic<int> pendingAbort{-1};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
std::thread::id mainThread;   // the thread that started the machine

// The display lost (see MachineDisplayLost): set by whichever thread met the
// loss first, with the line to say; said once.
std::atomic<bool> displayLost{false};
std::atomic<bool> displayLostSaid{false};
std::mutex displayLostLock;
char displayLostLine[256] = "";

void OnSignal(int sig)
{
    pendingAbort = sig;
}

struct sigaction stopAction;

// Ctrl+Z (SIGTSTP): the terminal gets its own mode back for the shell, then
// the process stops as it would have by default; the window stays open. On
// continuing, a key read in progress is raw again.
void OnStop(int)
{
    int savedErrno = errno;
    TerminalSuspend();
    struct sigaction byDefault;
    std::memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTSTP, &byDefault, nullptr);
    // Pending while this handler runs (it is blocked here); unblocked, it
    // stops the process. A process the kernel may not stop (an orphaned
    // process group) goes straight on.
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &stopAction, nullptr);
    TerminalResume();
    errno = savedErrno;
}

// SIGCONT however the process was stopped (SIGSTOP included, or a stop by
// the shell): a key read in progress is raw again.
void OnContinue(int)
{
    int savedErrno = errno;
    TerminalResume();
    errno = savedErrno;
}

void Report(char *error, int errorSize, const std::string &text)
{
    std::snprintf(error, static_cast<size_t>(errorSize), "%s", text.c_str());
}

// A value as a message quotes it: a long one loses its middle, so that the
// reason after it always fits in the message.
std::string Quoted(const char *value)
{
    std::string text = value;
    if (text.size() > 160) text = text.substr(0, 100) + "..." + text.substr(text.size() - 50);
    return text;
}

// Closes everything the stand-in holds, in the order an orderly end needs.
void ShutStandIn()
{
    // The program's steps first (the music stops there), then the sound card's
    // output, then the window.
    while (exitStepCount > 0) exitSteps[--exitStepCount]();
    AudioClose();
    if (host) host->Close();
    TerminalRestore();
    std::fflush(stdout);
    TraceClose();
}

// Says the line of the lost display on standard error, once whichever thread
// gets here.
void SayDisplayLost()
{
    if (displayLostSaid.exchange(true)) return;
    char line[sizeof displayLostLine + 1];
    {
        std::lock_guard<std::mutex> hold(displayLostLock);
        std::snprintf(line, sizeof line, "%s\n", displayLostLine);
    }
    size_t left = std::strlen(line);
    const char *at = line;
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
        left -= static_cast<size_t>(n);
    }
}

// Main thread: the orderly end once the display is lost. _exit rather than
// exit: the handlers that exit runs may speak to the display again.
[[noreturn]] void EndForLostDisplay()
{
    aborting = true;
    ShutStandIn();
    SayDisplayLost();
    _exit(1);
}
}  // namespace

int ReadMachineSettings(MachineSettings *out, char *error, int errorSize)
{
    MachineSettings s;
    const char *display = std::getenv("TESSALY_DISPLAY");
    if (display && *display) {
        if (std::strcmp(display, "window") == 0) s.display = displayWindow;
        else if (std::strcmp(display, "none") == 0) s.display = displayNone;
        else {
            Report(error, errorSize,
                   std::string("TESSALY_DISPLAY must be window or none, not \"") + Quoted(display) + "\"");
            return 0;
        }
    }
    s.clock = s.display == displayNone ? clockVirtual : clockReal;
    const char *clock = std::getenv("TESSALY_CLOCK");
    if (clock && *clock) {
        if (std::strcmp(clock, "real") == 0) s.clock = clockReal;
        else if (std::strcmp(clock, "virtual") == 0) s.clock = clockVirtual;
        else {
            Report(error, errorSize,
                   std::string("TESSALY_CLOCK must be real or virtual, not \"") + Quoted(clock) + "\"");
            return 0;
        }
    }
    const char *pace = std::getenv("TESSALY_PACE");
    if (pace && *pace) {
        if (std::strcmp(pace, "period") == 0) s.pace = pacePeriod;
        else if (std::strcmp(pace, "fast") == 0) s.pace = paceFast;
        else {
            Report(error, errorSize,
                   std::string("TESSALY_PACE must be period or fast, not \"") + Quoted(pace) + "\"");
            return 0;
        }
    }
    const char *trace = std::getenv("TESSALY_TRACE");
    if (trace && *trace) s.traceFile = trace;
    const char *keys = std::getenv("TESSALY_KEYS");
    if (keys) s.keyScript = keys;
    const char *fail = std::getenv("TESSALY_FAIL_ALLOC");
    if (fail && *fail) {
        uint64_t n = 0;
        if (!ParseWholeNumber(fail, 1, 2147483647, &n)) {
            Report(error, errorSize,
                   std::string("TESSALY_FAIL_ALLOC must be a request number from 1 to 2147483647, not \"") +
                       Quoted(fail) + "\"");
            return 0;
        }
        s.failAlloc = static_cast<long>(n);
    }
    // The window's own settings are kept by the window's code (the page
    // reads them too, for its screenshots; its looks are the page's own).
    if (!ReadWindowSettings(error, errorSize)) return 0;
    *out = s;
    return 1;
}

int MachineStart(const MachineSettings *s, char *error, int errorSize)
{
    settings = *s;
    mainThread = std::this_thread::get_id();
    // A standard stream started closed reads as /dev/null, so that no file
    // opened later (the trace, a picture) takes its place and gets console
    // text written into it or read as keys.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
    }
    std::vector<KeyScriptItem> items;
    if (settings.keyScript) {
        std::string why;
        if (!ParseKeyScript(settings.keyScript, &items, &why)) {
            Report(error, errorSize, "TESSALY_KEYS: " + why);
            return 0;
        }
    }
    if (settings.traceFile && !TraceOpen(settings.traceFile)) {
        int why = errno;
        Report(error, errorSize,
               std::string("cannot write the trace file ") + Quoted(settings.traceFile) + ": " + std::strerror(why));
        return 0;
    }
#ifdef __EMSCRIPTEN__
    host = settings.display == displayNone ? HeadlessHost() : WebHost();
#else
    host = settings.display == displayNone ? HeadlessHost() : LoadedSdlHost();
#endif
    ClockStart(settings.clock);
    VideoStart();
    KeyScriptStart(items);

    // Ctrl+C, a kill, a closed terminal or a dropped session, Ctrl+\: each
    // ends the program in order (see MachinePoll).
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;   // no SA_RESTART: a blocked read returns so the abort is seen
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
    // Stop and continue are handled where they come, and whatever was
    // interrupted by them simply goes on.
    std::memset(&stopAction, 0, sizeof stopAction);
    stopAction.sa_handler = OnStop;
    sigemptyset(&stopAction.sa_mask);
    stopAction.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &stopAction, nullptr);
    struct sigaction continueAction = stopAction;
    continueAction.sa_handler = OnContinue;
    sigaction(SIGCONT, &continueAction, nullptr);
    return 1;
}

const MachineSettings *Machine(void)
{
    return &settings;
}

Host *CurrentHost(void)
{
    return host ? host : HeadlessHost();
}

void MachineAtExit(void (*step)(void))
{
    if (exitStepCount < 8) exitSteps[exitStepCount++] = step;
}

void MachineSetAbortHandler(void (*handler)(void))
{
    abortHandler = handler;
}

void MachineRunAbortHandler(void)
{
    if (abortHandlerRan || !abortHandler) return;
    abortHandlerRan = true;
    abortHandler();
}

void MachineRequestAbort(int sig)
{
    if (pendingAbort < 0) pendingAbort = sig;
}

int MachineStopSignal(void)
{
    int sig = pendingAbort.load();
    return sig > 0 ? sig : 0;
}

void MachinePoll(void)
{
    // While an abort is being handled, the waits its cleanup makes must not
    // start it again.
    if (aborting) return;
    if (displayLost) EndForLostDisplay();
    if (host) host->Pump();
    if (displayLost) EndForLostDisplay();
    AudioPoll();
    ClockPoll();
    if (pendingAbort < 0) return;
    aborting = true;
    int sig = pendingAbort;
    MachineRunAbortHandler();
    if (sig == 0) MachineExit(1);
    ShutStandIn();
    // SIGQUIT's default would also dump core: after the stop above a core
    // shows nothing of the moment the signal came, so none is written.
    if (sig == SIGQUIT) {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    _exit(128 + sig);
}

void MachineExit(int code)
{
    ShutStandIn();
    if (displayLost) {
        SayDisplayLost();
        _exit(1);
    }
    std::exit(code);
}

void MachineDisplayLost(const char *line)
{
    {
        std::lock_guard<std::mutex> hold(displayLostLock);
        if (!displayLost) std::snprintf(displayLostLine, sizeof displayLostLine, "%s", line);
        displayLost = true;
    }
    if (std::this_thread::get_id() == mainThread) EndForLostDisplay();
    // Not the main thread: it ends the program at its next poll, and this
    // thread, met by the loss inside a call to the display, has nowhere to
    // go back to.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    TerminalRestore();
    SayDisplayLost();
    _exit(1);
}

bool MachineDisplayIsLost(void)
{
    return displayLost;
}
