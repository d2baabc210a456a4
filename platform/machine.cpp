// The stand-in PC: settings, start, polling, aborts and the program's exit.
#include "platform/machine.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_internal.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock_internal.h"
#include "platform/console_internal.h"
#include "platform/dac_internal.h"
#include "platform/host.h"
#include "platform/keyboard_internal.h"
#include "platform/keyscript.h"
#include "platform/machine_internal.h"
#include "platform/memory_internal.h"
#include "platform/runtime_internal.h"
#include "platform/shared/settings.h"
#include "platform/timeline_internal.h"
#include "platform/trace_internal.h"
#include "platform/video_internal.h"

namespace {
MachineSettings settings;
Host *host = nullptr;
void (*exitSteps[8])(void);
int exitStepCount = 0;
int showExitStepsFrom = 0;   // the steps from here on are the show's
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

void Report(char *error, int errorSize, const std::string &text)
{
    std::snprintf(error, static_cast<size_t>(errorSize), "%s", text.c_str());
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
        // A line's length is small: it fits the count of any system's write.
        auto n = write(STDERR_FILENO, at, static_cast<unsigned>(left));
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
    static const char *const displays[] = {"window", "none"};
    static const char *const clocks[] = {"real", "virtual"};
    static const char *const paces[] = {"period", "fast"};
    MachineSettings s;
    int display = s.display, pace = s.pace;
    if (!ReadChoiceSetting("TESSALY_DISPLAY", displays, 2, &display, error, errorSize)) return 0;
    s.display = static_cast<DisplayKind>(display);
    int clock = s.display == displayNone ? clockVirtual : clockReal;
    if (!ReadChoiceSetting("TESSALY_CLOCK", clocks, 2, &clock, error, errorSize) ||
        !ReadChoiceSetting("TESSALY_PACE", paces, 2, &pace, error, errorSize))
        return 0;
    s.clock = static_cast<ClockKind>(clock);
    s.pace = static_cast<PaceKind>(pace);
    s.traceFile = ReadTextSetting("TESSALY_TRACE");
    const char *keys = std::getenv("TESSALY_KEYS");
    if (keys) s.keyScript = keys;
    const char *control = std::getenv("TESSALY_CONTROL");
    if (control) s.controlScript = control;
    s.start = ReadTextSetting("TESSALY_START");
    s.startPaused = ReadFlagSetting("TESSALY_PAUSED");
    s.resume = ReadTextSetting("TESSALY_RESUME");
    s.loop = ReadFlagSetting("TESSALY_LOOP");
    s.audioWav = ReadTextSetting("TESSALY_AUDIO_WAV");
    uint64_t fail = 0;
    if (!ReadNumberSetting("TESSALY_FAIL_ALLOC", 1, 2147483647, "a request number from 1 to 2147483647", &fail, error,
                           errorSize))
        return 0;
    s.failAlloc = static_cast<long>(fail);
    if (!ReadFolderSetting("TESSALY_DATA", &s.dataFolder, error, errorSize)) return 0;
    if (!ReadWindowSettings(&s.window, error, errorSize)) return 0;
    *out = s;
    return 1;
}

int MachineStart(const MachineSettings *s, char *error, int errorSize)
{
    settings = *s;
    mainThread = std::this_thread::get_id();
    ProcessStart();
    std::vector<KeyScriptItem> items;
    if (settings.keyScript) {
        std::string why;
        if (!ParseKeyScript(settings.keyScript, &items, &why)) {
            Report(error, errorSize, "TESSALY_KEYS: " + why);
            return 0;
        }
    }
    std::vector<ControlItem> controls;
    if (settings.controlScript) {
        std::string why;
        if (!ParseControlScript(settings.controlScript, &controls, &why)) {
            Report(error, errorSize, "TESSALY_CONTROL: " + why);
            return 0;
        }
    }
    if (settings.traceFile && !TraceOpen(settings.traceFile)) {
        int why = errno;
        Report(error, errorSize,
               std::string("cannot write the trace file ") + QuotedValue(settings.traceFile) + ": " +
                   std::strerror(why));
        return 0;
    }
    if (settings.audioWav) {
        char why[256];
        AudioOutput *wav = WavFileAudioOutput(settings.audioWav, why, sizeof why);
        if (!wav) {
            Report(error, errorSize, std::string("TESSALY_AUDIO_WAV: ") + why);
            return 0;
        }
        AudioUseOutput(wav);
    }
    host = settings.display == displayNone ? HeadlessHost() : WindowHost();
    ClockStart(settings.clock);
    VideoStart();
    TimelineStart(items, controls, settings.loop);
    if (settings.resume && !TimelineRestore(settings.resume)) {
        Report(error, errorSize, "TESSALY_RESUME is not a state of the timeline that this program saved");
        return 0;
    }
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

void MachineSignalArrived(int sig)
{
    pendingAbort = sig;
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
    // While the PC is rebuilt the host's events wait: keys typed then come
    // after it.
    if (host && !TimelineMuted()) host->Pump();
    if (displayLost) EndForLostDisplay();
    // What the viewer asked is done before the clock passes the retraces due
    // since the last poll: a pause asked then holds at the first of them.
    if (pendingAbort < 0) TimelineAct();
    AudioPoll();
    ClockPoll();
    if (pendingAbort < 0) return;
    aborting = true;
    int sig = pendingAbort;
    MachineRunAbortHandler();
    if (sig == 0) MachineExit(1);
    ShutStandIn();
    ProcessEndBySignal(sig);
}

void MachineExit(int code)
{
    TimelineExit();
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

void MachinePowerOff(void)
{
    // The show's exit steps, last registered first (the music stops there);
    // the program's own, registered before the show ran, stay.
    AudioPark(true);
    while (exitStepCount > showExitStepsFrom) exitSteps[--exitStepCount]();
    AudioClose();
    MemoryPowerOff();
}

void MachinePowerOn(void)
{
    AudioPark(false);
    VideoPowerOn();
    DacPowerOn();
    ClockPowerOn();
    KeyboardPowerOn();
    ConsolePowerOn();
    RunTimePowerOn();
    abortHandlerRan = false;
}

void MachineShowStarts(void)
{
    showExitStepsFrom = exitStepCount;
}
