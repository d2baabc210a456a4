// The viewer's timeline: where the show stands, what it has been given from
// outside (its history), and the controls that move it: pause, step, seek,
// chapters, speed, and the show mode's loop.
//
// The show is deterministic but for what comes in from outside: the keys
// typed and the console's input. Both are kept, each at the point of the
// show where it came (a key at the key test it was seen by, a key script's
// key after its flip), so that a replay from power-on gives them again at the
// same points and rebuilds the PC exactly as it was at any frame.
#include "platform/timeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio_internal.h"
#include "platform/backend.h"
#include "platform/chapters_internal.h"
#include "platform/clock_internal.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/keyboard_internal.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/shared/number.h"
#include "platform/shared/settings.h"
#include "platform/timeline_internal.h"
#include "platform/trace.h"
#include "platform/trace_internal.h"
#include "platform/video.h"

namespace {
using Steady = std::chrono::steady_clock;

// ------------------------------------------------------------ the history

struct HistoryKey {
    long afterFlip;    // >= 0: joins the queue right after this flip (a key script's)
    long beforeTest;   // >= 1: joins the queue as this key test begins (a key typed)
    unsigned char key;
};

std::vector<HistoryKey> scriptKeys;   // the key script's, where every loop starts again
std::vector<HistoryKey> keys;         // the show's keys, in the order they came
size_t keysGiven = 0;                 // of them, in the queue in this run
std::vector<int> consoleInput;        // every byte (or end of input) the console read
size_t consoleGiven = 0;
long consolePrints = 0;               // the console's prints in this run
long consolePrinted = 0;              // the most of them ever printed

// ------------------------------------------------------------ this run of the show

const ShowProgram *show = nullptr;
long showFlips = 0;
long keyTests = 0;
bool inKeyTest = false;
long frame = 0;          // the video frame on screen
bool inShow = false;     // a frame has been shown
bool showEnded = false;  // the show has left mode 13h after its frames

// What the run does: plays as it is seen, replays muted up to a target (a
// seek), or looks ahead muted to the show's end (for every chapter's start).
enum class Run { live, replay, look };

struct Plan {
    Run run = Run::live;
    long frame = 0;        // replay: the frame to reach
    int chapter = -1;      // replay: or the start of this chapter
    bool hold = false;     // paused when there
    Steady::time_point asked;   // when the seek was asked for
};

Run run = Run::live;
Plan target;          // the replay's
Plan next;            // the next power-on's
Plan afterLook;       // the replay that follows a look ahead

bool paused = false;
long stepUntil = 0;   // a step ends at this frame
int speed = 1;        // the divisor of real time
bool noteBackRefused = false;
bool canRebuild = false;   // the PC can be rebuilt (MachineRun says)
bool restarts = false;     // by a restart of the process, not a power cycle
bool poweredOn = false;    // MachineRun has powered the PC on once
bool resumed = false;      // the run starts from a saved state (TimelineRestore)

// What the whole show holds, from a look ahead, for the history as it is.
bool known = false;
long knownLast = 0;
int knownCount = 0;
long knownStarts[timelineMostChapters];

// The show mode's loop: where each pass starts.
bool loop = false;
Plan loopStart;

// ------------------------------------------------------------ controls

struct Request {
    TimelineAction action;
    long value;
};
std::vector<Request> requests;   // asked by a host, done at the next poll

std::vector<ControlItem> controls;
size_t nextControl = 0;
long seenFlips = 0;   // flips of the run as it is seen

bool Headless()
{
    return Machine()->display == displayNone;
}

int ChapterIndex(const char *name)
{
    for (int i = 0; show && i < show->chapterCount; ++i) {
        if (std::strcmp(show->chapters[i].name, name) == 0) return i;
    }
    return -1;
}

// The clock and the sound card's output as the run and the controls want them.
// The output first: it may wait for the music pulled while held to catch up
// (platform/audio.cpp), and the clock goes on from the show's time after it,
// so that the music plays on in step with the picture.
void ApplyRunMode()
{
    bool stepping = stepUntil > 0;
    AudioHold(run != Run::live || paused || stepping || speed != 1, run != Run::look);
    ClockReplay(run != Run::live || stepping);
    ClockSetSpeed(run == Run::live ? speed : 1);
}

// The replay has reached its target: the run goes on as it is seen.
void GoLive()
{
    Steady::time_point asked = target.asked;
    paused = target.hold;
    run = Run::live;
    target = Plan{};
    ApplyRunMode();
    if (Machine()->window.stats) {
        double ms = std::chrono::duration<double, std::milli>(Steady::now() - asked).count();
        std::fprintf(stderr, "tessaly: timeline: at frame %ld in %.1f ms\n", frame, ms);
    }
}

// Rebuilds the PC: power-on, then `plan`.
[[noreturn]] void Rebuild(const Plan &plan)
{
    next = plan;
    if (!restarts) throw PowerCycle{};
    // The new process replays the show from its power-on as a rebuilt PC
    // would; what this one printed and traced stays, and its window and the
    // sound card's output are left to the new one.
    const std::string state = TimelineSave();
    std::fflush(stdout);
    std::fflush(stderr);
    TraceClose();
    ProcessRestart(state.c_str());
}

void ForgetTheFuture()
{
    keys.resize(keysGiven);
    known = false;
}

void SeekTo(long to, bool hold)
{
    if (to < 1) to = 1;
    if (known && to > knownLast) to = knownLast;
    Plan plan;
    plan.run = Run::replay;
    plan.frame = to;
    plan.hold = hold;
    plan.asked = Steady::now();
    if (to > frame || !inShow) {
        // Forward: the replay goes on from here.
        stepUntil = 0;
        paused = false;
        run = Run::replay;
        target = plan;
        ApplyRunMode();
        return;
    }
    if (to == frame) {
        paused = hold;
        return;
    }
    if (!canRebuild) {
        if (!noteBackRefused) std::fprintf(stderr, "tessaly: this program cannot rebuild its PC: no seek backwards\n");
        noteBackRefused = true;
        return;
    }
    Rebuild(plan);
}

void SeekChapter(int chapter, bool hold)
{
    if (!show || chapter < 0 || chapter >= show->chapterCount) return;
    if (chapter < ChaptersFound()) {
        SeekTo(ChapterStartFrame(chapter), hold);
        return;
    }
    // Still to come in this run: the replay goes on until it starts.
    stepUntil = 0;
    paused = false;
    run = Run::replay;
    target = Plan{Run::replay, 0, chapter, hold, Steady::now()};
    ApplyRunMode();
}

// The chapter of the frame on screen: the last one started by it.
int CurrentChapter()
{
    int c = -1;
    for (int i = 0; i < ChaptersFound(); ++i) {
        if (ChapterStartFrame(i) <= frame) c = i;
    }
    return c;
}

void Perform(TimelineAction action, long value)
{
    switch (action) {
    case timelinePause:
        paused = true;
        break;
    case timelineResume:
        paused = false;
        stepUntil = 0;
        break;
    case timelineTogglePause:
        paused = !paused;
        stepUntil = 0;
        break;
    case timelineStep:
        if (known && frame >= knownLast) break;
        if (!paused || !inShow) {
            paused = true;
            break;
        }
        stepUntil = frame + 1;
        paused = false;
        break;
    case timelineBack:
        SeekTo(frame - 1, true);
        break;
    case timelineSeek:
        SeekTo(value, paused);
        break;
    case timelineSeekBy:
        SeekTo(frame + value, paused);
        break;
    case timelineChapter:
        SeekChapter(static_cast<int>(value), paused);
        break;
    case timelineNextChapter:
        SeekChapter(CurrentChapter() + 1, paused);
        break;
    case timelinePreviousChapter: {
        int c = CurrentChapter();
        if (c > 0 && ChapterStartFrame(c) == frame) --c;
        SeekChapter(c < 0 ? 0 : c, paused);
        break;
    }
    case timelineSpeed:
        speed = value == 2 || value == 4 ? static_cast<int>(value) : 1;
        break;
    case timelineLoop:
        loop = value != 0;
        break;
    }
    ApplyRunMode();
}

// One item of the control script: its trace line, then what it does.
void ApplyControl(const ControlItem &item)
{
    const std::string &a = item.action;
    size_t colon = a.find(':');
    std::string name = a.substr(0, colon);
    std::string arg = colon == std::string::npos ? "" : a.substr(colon + 1);
    if (name == "seek") {
        TraceLine("control seek %s", arg.c_str());
        uint64_t to = 0;
        ParseWholeNumber(arg, 1, 1000000000, &to);
        Perform(timelineSeek, static_cast<long>(to));
    } else if (name == "chapter") {
        TraceLine("control chapter %s", arg.c_str());
        Perform(timelineChapter, ChapterIndex(arg.c_str()));
    } else if (name == "speed") {
        TraceLine("control speed %s", arg.c_str());
        Perform(timelineSpeed, arg == "1/2" ? 2 : arg == "1/4" ? 4 : 1);
    } else {
        TraceLine("control %s", name.c_str());
        Perform(name == "pause"    ? timelinePause
                : name == "resume" ? timelineResume
                : name == "step"   ? timelineStep
                                   : timelineBack,
                0);
    }
}

void ApplyDueControls()
{
    while (run == Run::live && nextControl < controls.size() && controls[nextControl].flip <= seenFlips)
        ApplyControl(controls[nextControl++]);
}

// The keys of the history whose point of the show has come, into the queue.
void GiveDueKeys()
{
    while (keysGiven < keys.size()) {
        const HistoryKey &k = keys[keysGiven];
        bool due = k.afterFlip >= 0 ? showFlips >= k.afterFlip : inKeyTest && keyTests >= k.beforeTest;
        if (!due) break;
        KeyboardQueue(k.key);
        ++keysGiven;
    }
}

// The chapters this run has found so far, kept as what the whole show holds
// once the show has ended.
void NoteTheEnd()
{
    known = true;
    knownLast = frame;
    knownCount = ChaptersFound();
    for (int i = 0; i < knownCount; ++i) knownStarts[i] = ChapterStartFrame(i);
}

// A chapter started by `event`.
void See(CueEvent event, const char *file)
{
    if (ChaptersSee(event, file, frame + 1) < 0) return;
    if (run == Run::replay && target.chapter >= 0 && ChaptersFound() > target.chapter) {
        target.frame = ChapterStartFrame(target.chapter);
        target.chapter = -1;
    }
}

// Paused at the frame on screen: the show waits here, the host shows the
// frame and its overlay, and the controls (a host's keys, the control
// script's next item) decide what comes next.
void Hold()
{
    if (!known && !Headless() && canRebuild) {
        // Once for a history: a look ahead finds every chapter's start and
        // the show's last frame for the overlay, then the PC is rebuilt here.
        afterLook = Plan{Run::replay, frame, -1, true, Steady::now()};
        Plan look;
        look.run = Run::look;
        Rebuild(look);
    }
    ClockHold(true);
    CurrentHost()->Present(VideoMemory(), DacBytes());
    while (paused && run == Run::live) {
        if (nextControl < controls.size()) {
            ApplyControl(controls[nextControl++]);
            continue;
        }
        if (Headless()) {
            // Nothing left to resume it: the script's end lets the show go on.
            paused = false;
            break;
        }
        SleepUntil(Steady::now() + std::chrono::milliseconds(5));
        MachinePoll();
    }
    ClockHold(false);
    ApplyRunMode();
}
}  // namespace

bool ParseControlScript(const std::string &script, std::vector<ControlItem> *items, std::string *error)
{
    items->clear();
    std::vector<KeyScriptItem> parsed;
    if (!ParseKeyScript(script, &parsed, error)) {
        // The item syntax is the key script's; the message names the control script.
        if (error->rfind("key script", 0) == 0) error->replace(0, 10, "control script");
        return false;
    }
    for (size_t i = 0; i < parsed.size(); ++i) {
        const std::string &a = parsed[i].keys;
        size_t colon = a.find(':');
        std::string name = a.substr(0, colon);
        std::string arg = colon == std::string::npos ? "" : a.substr(colon + 1);
        bool plain = name == "pause" || name == "resume" || name == "step" || name == "back";
        uint64_t number = 0;
        bool ok = (plain && colon == std::string::npos) ||
                  (name == "seek" && ParseWholeNumber(arg, 1, 1000000000, &number)) ||
                  (name == "chapter" && !arg.empty()) ||
                  (name == "speed" && (arg == "1" || arg == "1/1" || arg == "1/2" || arg == "1/4"));
        if (!ok) {
            *error = "control script: item " + std::to_string(i + 1) + " (\"" + a +
                     "\") is none of pause, resume, step, back, seek:FRAME, chapter:NAME, speed:1, speed:1/2, "
                     "speed:1/4";
            return false;
        }
        items->push_back({parsed[i].flip, a});
    }
    return true;
}

bool ParseStart(const char *text, const ChapterCue *chapters, int chapterCount, long *frameOut, int *chapterOut)
{
    *frameOut = 0;
    *chapterOut = -1;
    for (int i = 0; i < chapterCount; ++i) {
        if (std::strcmp(chapters[i].name, text) == 0) {
            *chapterOut = i;
            return true;
        }
    }
    // Seconds, or minutes and seconds: digits, at most one colon, an optional
    // fraction.
    std::string s = text;
    double minutes = 0;
    size_t colon = s.find(':');
    if (colon != std::string::npos) {
        uint64_t m = 0;
        if (!ParseWholeNumber(s.substr(0, colon), 0, 1000, &m)) return false;
        minutes = static_cast<double>(m);
        s = s.substr(colon + 1);
    }
    size_t dot = s.find('.');
    uint64_t whole = 0, fraction = 0;
    if (!ParseWholeNumber(s.substr(0, dot), 0, 100000, &whole)) return false;
    double seconds = static_cast<double>(whole);
    if (dot != std::string::npos) {
        std::string f = s.substr(dot + 1);
        if (f.empty() || f.size() > 6 || !ParseWholeNumber(f, 0, 999999, &fraction)) return false;
        seconds += static_cast<double>(fraction) / std::pow(10.0, static_cast<double>(f.size()));
    }
    if (colon != std::string::npos && whole >= 60) return false;
    *frameOut = FrameAtSeconds(minutes * 60 + seconds);
    return true;
}

double FrameSeconds(long f)
{
    return static_cast<double>(f - 1) / retraceHz;
}

long FrameAtSeconds(double seconds)
{
    return static_cast<long>(std::floor(seconds * retraceHz + 1e-9)) + 1;
}

namespace {
// What a run of the show has seen so far, as before its first flip.
void ForgetTheRun(void)
{
    showFlips = 0;
    keyTests = 0;
    inKeyTest = false;
    frame = 0;
    inShow = false;
    showEnded = false;
    keysGiven = 0;
    consoleGiven = 0;
    consolePrints = 0;
    stepUntil = 0;
}
}  // namespace

void TimelineStart(const std::vector<KeyScriptItem> &script, const std::vector<ControlItem> &items, bool loopIt)
{
    // By flip; items of one flip join in the script's order.
    std::vector<KeyScriptItem> sorted = script;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const KeyScriptItem &a, const KeyScriptItem &b) { return a.flip < b.flip; });
    scriptKeys.clear();
    for (const KeyScriptItem &item : sorted) {
        for (char c : item.keys) scriptKeys.push_back({item.flip, -1, static_cast<unsigned char>(c)});
    }
    keys = scriptKeys;
    consoleInput.clear();
    consolePrinted = 0;
    controls = items;
    nextControl = 0;
    seenFlips = 0;
    loop = loopIt;
    paused = false;
    speed = 1;
    known = false;
    next = Plan{};
    loopStart = Plan{};
    // The run before its first power-on (a program that runs no show, a
    // test): a key script's keys for flip 0 are in the queue at once.
    ForgetTheRun();
    poweredOn = false;
    resumed = false;
    GiveDueKeys();
}

void TimelineStartAt(long startFrame, int startChapter)
{
    next = Plan{};
    if (startFrame > 0 || startChapter >= 0) next = Plan{Run::replay, startFrame, startChapter, false, Steady::now()};
    loopStart = next;
}

void TimelinePowerOn(const ShowProgram *program)
{
    show = program;
    ChaptersStart(show->chapters, show->chapterCount);
    run = next.run;
    target = next;
    if (run == Run::look) target = Plan{};
    next = Plan{};
    if (!poweredOn) {
        // The machine's start set this run up (TimelineStart). A run that
        // starts with a replay (a start setting, a resumed state) has the
        // time of a rebuilt PC from 0, as every replay does, however long
        // the program took to get here.
        poweredOn = true;
        if (run != Run::live) ClockPowerOn();
        ApplyRunMode();
        return;
    }
    ForgetTheRun();
    ApplyRunMode();
    GiveDueKeys();
}

bool TimelineCheck(const ShowProgram *program, Rebuilds rebuilds, const char *start, bool startPaused,
                   std::string *error)
{
    show = program;
    canRebuild = rebuilds != Rebuilds::never;
    restarts = rebuilds == Rebuilds::restart;
    std::string names;
    for (int i = 0; i < program->chapterCount; ++i) names += std::string(i ? ", " : "") + program->chapters[i].name;
    if (start) {
        long startFrame = 0;
        int startChapter = -1;
        if (!ParseStart(start, program->chapters, program->chapterCount, &startFrame, &startChapter)) {
            *error = "TESSALY_START must be a chapter (" + names + ") or a time (seconds, or minutes:seconds), not \"" +
                     QuotedValue(start) + "\"";
            return false;
        }
        if (!resumed) TimelineStartAt(startFrame, startChapter);
    }
    if (startPaused && !resumed) {
        // Paused where the run starts: a replay there that holds.
        if (next.frame == 0 && next.chapter < 0) next = Plan{Run::replay, 1, -1, false, Steady::now()};
        next.hold = true;
    }
    for (const ControlItem &item : controls) {
        if (item.action.rfind("chapter:", 0) == 0 && ChapterIndex(item.action.c_str() + 8) < 0) {
            *error = "TESSALY_CONTROL: \"" + item.action + "\" names no chapter (" + names + ")";
            return false;
        }
    }
    return true;
}

void TimelinePowerOff(void)
{
    run = Run::replay;
    requests.clear();
}

bool TimelineMuted(void)
{
    return run != Run::live;
}

void TimelineRetrace(uint64_t)
{
    if (BiosVideoMode() == 0x13 && !showEnded) {
        inShow = true;
        ++frame;
    } else if (inShow) {
        showEnded = true;
    }
    if (!inShow || showEnded) return;
    if (run == Run::replay && target.chapter < 0 && target.frame > 0 && frame >= target.frame) GoLive();
    if (run != Run::live) return;
    if (stepUntil > 0 && frame >= stepUntil) {
        stepUntil = 0;
        paused = true;
        ApplyRunMode();
    }
    if (paused) Hold();
}

void TimelineModeSet(uint8_t mode)
{
    if (mode == 0x13) {
        if (!inShow && frame == 0) See(cueShowStart, nullptr);
        return;
    }
    if (!inShow || frame == 0) return;
    // The show leaves its picture: its end.
    if (run == Run::look) {
        NoteTheEnd();
        Rebuild(afterLook);
    }
    if (run == Run::replay) {
        // The target lies past the show's last frame: that frame, then.
        NoteTheEnd();
        if (canRebuild) {
            Plan plan = target;
            plan.frame = knownLast;
            plan.chapter = -1;
            Rebuild(plan);
        }
        GoLive();
    }
    if (loop && run == Run::live) {
        // The show mode's loop: again from where the run started, with the
        // key script's keys only.
        keys = scriptKeys;
        known = false;
        paused = false;
        Plan plan = loopStart;
        plan.run = Run::replay;
        if (plan.frame == 0 && plan.chapter < 0) plan.frame = 1;
        plan.asked = Steady::now();
        Rebuild(plan);
    }
}

void TimelineAfterFlip(bool paced)
{
    ++showFlips;
    GiveDueKeys();
    if (!paced) See(cueUnpacedFlip, nullptr);
    if (run != Run::live) return;
    ++seenFlips;
    ApplyDueControls();
}

void TimelineKeyTest(bool begin)
{
    if (!begin) {
        inKeyTest = false;
        return;
    }
    ++keyTests;
    inKeyTest = true;
    GiveDueKeys();
    See(cueKeyTest, nullptr);
}

void TimelineKeyTyped(unsigned char key)
{
    ForgetTheFuture();
    keys.push_back({-1, inKeyTest ? keyTests : keyTests + 1, key});
    keysGiven = keys.size();
}

void TimelineRetraceWait(void)
{
    See(cueRetraceWait, nullptr);
}

void TimelinePaletteLoad(void)
{
    See(cuePaletteLoad, nullptr);
}

void TimelineFileOpened(const char *name)
{
    See(cueFileOpen, name);
}

bool TimelineConsolePrint(void)
{
    if (run == Run::look) return false;
    if (++consolePrints <= consolePrinted) return false;
    consolePrinted = consolePrints;
    return true;
}

bool TimelineConsoleReplay(int *value)
{
    if (consoleGiven >= consoleInput.size()) return false;
    *value = consoleInput[consoleGiven++];
    return true;
}

void TimelineConsoleRead(int value)
{
    consoleInput.push_back(value);
    consoleGiven = consoleInput.size();
}

void TimelineAct(void)
{
    if (run != Run::live) {
        requests.clear();
        return;
    }
    std::vector<Request> asked;
    asked.swap(requests);
    for (const Request &r : asked) Perform(r.action, r.value);
}

void TimelineExit(void)
{
    if (run == Run::look) {
        NoteTheEnd();
        Rebuild(afterLook);
    }
    if (run == Run::replay) GoLive();
}

long TimelineShowFlips(void)
{
    return showFlips;
}

namespace {
constexpr char stateMark[] = "tessaly-timeline-1";

void SavePlan(std::ostringstream &out, const char *label, const Plan &plan)
{
    out << ' ' << label << ' ' << static_cast<int>(plan.run) << ' ' << plan.frame << ' ' << plan.chapter << ' '
        << (plan.hold ? 1 : 0);
}

// The next word of `in` is `label`.
bool Label(std::istringstream &in, const char *label)
{
    std::string word;
    return in >> word && word == label;
}

// A whole number of `in` from `low` to `high`.
template <typename T> bool Number(std::istringstream &in, long long low, long long high, T *value)
{
    long long n = 0;
    if (!(in >> n) || n < low || n > high) return false;
    *value = static_cast<T>(n);
    return true;
}

bool RestorePlan(std::istringstream &in, const char *label, Plan *plan)
{
    int kind = 0, hold = 0;
    if (!Label(in, label) || !Number(in, 0, 2, &kind) || !Number(in, 0, 1000000000, &plan->frame) ||
        !Number(in, -1, timelineMostChapters - 1, &plan->chapter) || !Number(in, 0, 1, &hold))
        return false;
    plan->run = static_cast<Run>(kind);
    plan->hold = hold != 0;
    plan->asked = Steady::now();
    return true;
}
}  // namespace

std::string TimelineSave(void)
{
    std::ostringstream out;
    out << stateMark << " keys " << keys.size();
    for (const HistoryKey &k : keys) out << ' ' << k.afterFlip << ' ' << k.beforeTest << ' ' << static_cast<int>(k.key);
    out << " console " << consoleInput.size();
    for (int c : consoleInput) out << ' ' << c;
    out << " printed " << consolePrinted << " controls " << nextControl << ' ' << seenFlips;
    SavePlan(out, "next", next);
    SavePlan(out, "afterlook", afterLook);
    out << " speed " << speed << " known " << (known ? 1 : 0) << ' ' << knownLast << ' ' << knownCount;
    for (int i = 0; i < knownCount; ++i) out << ' ' << knownStarts[i];
    out << " loop " << (loop ? 1 : 0);
    SavePlan(out, "loopstart", loopStart);
    return out.str();
}

bool TimelineRestore(const std::string &state)
{
    std::istringstream in(state);
    constexpr long long most = 1000000000;
    size_t keyCount = 0, inputCount = 0;
    if (!Label(in, stateMark) || !Label(in, "keys") || !Number(in, 0, 1000000, &keyCount)) return false;
    std::vector<HistoryKey> savedKeys(keyCount);
    for (HistoryKey &k : savedKeys) {
        if (!Number(in, -1, most, &k.afterFlip) || !Number(in, -1, most, &k.beforeTest) || !Number(in, 0, 255, &k.key))
            return false;
    }
    if (!Label(in, "console") || !Number(in, 0, 1000000, &inputCount)) return false;
    std::vector<int> savedInput(inputCount);
    for (int &c : savedInput) {
        if (!Number(in, -1, 255, &c)) return false;
    }
    long printed = 0, flipsSeen = 0, last = 0;
    size_t control = 0;
    int savedSpeed = 1, isKnown = 0, count = 0, looping = 0;
    long starts[timelineMostChapters] = {};
    Plan savedNext, savedAfterLook, savedLoopStart;
    if (!Label(in, "printed") || !Number(in, 0, most, &printed) || !Label(in, "controls") ||
        !Number(in, 0, static_cast<long long>(controls.size()), &control) || !Number(in, 0, most, &flipsSeen) ||
        !RestorePlan(in, "next", &savedNext) || !RestorePlan(in, "afterlook", &savedAfterLook) ||
        !Label(in, "speed") || !Number(in, 1, 4, &savedSpeed) || savedSpeed == 3 || !Label(in, "known") ||
        !Number(in, 0, 1, &isKnown) || !Number(in, 0, most, &last) || !Number(in, 0, timelineMostChapters, &count))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!Number(in, 0, most, &starts[i])) return false;
    }
    std::string rest;
    if (!Label(in, "loop") || !Number(in, 0, 1, &looping) || !RestorePlan(in, "loopstart", &savedLoopStart) ||
        in >> rest)
        return false;
    keys = savedKeys;
    consoleInput = savedInput;
    consolePrinted = printed;
    nextControl = control;
    seenFlips = flipsSeen;
    next = savedNext;
    afterLook = savedAfterLook;
    speed = savedSpeed;
    known = isKnown != 0;
    knownLast = last;
    knownCount = count;
    std::copy(starts, starts + count, knownStarts);
    loop = looping != 0;
    loopStart = savedLoopStart;
    resumed = true;
    // The keys the machine's start gave are those of the history as it was
    // set up; they are given again from the saved one.
    KeyboardPowerOn();
    keysGiven = 0;
    GiveDueKeys();
    return true;
}

void TimelineDo(TimelineAction action, long value)
{
    requests.push_back({action, value});
}

void TimelineState(TimelineView *view)
{
    *view = TimelineView{};
    view->inShow = inShow && !showEnded;
    view->frame = frame;
    view->lastFrame = known ? knownLast : 0;
    view->paused = paused;
    view->speedDivisor = speed;
    view->chapter = CurrentChapter();
    view->chapterCount = show ? std::min(show->chapterCount, timelineMostChapters) : 0;
    for (int i = 0; i < view->chapterCount; ++i) {
        view->chapterNames[i] = show->chapters[i].name;
        view->chapterStarts[i] = known ? (i < knownCount ? knownStarts[i] : 0) : ChapterStartFrame(i);
    }
    view->canSeekBack = canRebuild;
    view->loop = loop;
}
