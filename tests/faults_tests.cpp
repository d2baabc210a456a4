// Every way the program can be made to end, run for real: the binary in a
// folder of data files, with bad answers, ended input, signals, missing
// devices and failing memory. Each run must end in bounded time with the
// exit code and message the program promises, leave the terminal's mode as
// it found it, and leave no music playing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_program.h"
#include "tests/test_files.h"
#include "tests/x_server.h"   // last: Xlib's macros

namespace fs = std::filesystem;
using run_program::Input;
using run_program::Outcome;
using run_program::Options;
using run_program::Step;

namespace {
const char *const exitCredits = "Music...Keltor / Grimhold\n";
const char *const soundBlaster = "A220 I5 D1";

// A fresh folder holding a copy of the data files; removed afterwards.
struct DataFolder : DataCopy {
    fs::path path;
    DataFolder() : DataCopy("faults"), path(Path()) {}
    std::string Trace() const { return ReadWholeFile((path / "trace.txt").string()); }
};

// A headless run in `folder` with the trace on, sound off unless asked.
Options Headless(const DataFolder &folder)
{
    Options plan;
    plan.program = TESSALY_BINARY;
    plan.argv0 = "tessaly";
    plan.dir = folder.path.string();
    plan.dropCarriageReturns = true;
    plan.unset = {"BLASTER", "TESSALY_KEYS", "TESSALY_FAIL_ALLOC", "TESSALY_CLOCK", "TESSALY_PACE"};
    plan.env = {{"TESSALY_DISPLAY", "none"},
                {"TESSALY_TRACE", (folder.path / "trace.txt").string()},
                {"SDL_AUDIODRIVER", "dummy"}};
    return plan;
}

void SetEnv(Options *plan, const std::string &name, const std::string &value)
{
    plan->env.emplace_back(name, value);
}

// Every driver the run loaded was unloaded again, after the last start of
// the music was stopped: the engine holds nothing when the program ends.
void ExpectEngineReleased(const std::string &trace)
{
    size_t load = trace.rfind("engine LoadDriver");
    if (load == std::string::npos) return;
    size_t unload = trace.find("engine UnloadDriver", load);
    EXPECT_NE(unload, std::string::npos) << "the driver was never unloaded:\n" << trace;
    size_t music = trace.rfind("engine StartMusic");
    if (music != std::string::npos) {
        size_t stop = trace.find("engine StopMusic", music);
        size_t output = trace.find("engine StopOutput", stop == std::string::npos ? music : stop);
        EXPECT_NE(stop, std::string::npos) << "the music was never stopped:\n" << trace;
        EXPECT_NE(output, std::string::npos) << "the output was never stopped:\n" << trace;
    }
}

// ---------------------------------------------------------------------------
// The manual menu with its input ended early, closed or wrong.

struct MenuCase {
    const char *name;
    Input input;
    const char *answers;   // standard input (Input::text)
    const char *message;   // printed last before the end
    bool showRuns;         // the answers were complete: the show runs and ends
};

const MenuCase menuCases[] = {
    {"EndOfInputAtTheCard", Input::text, "", "Invalid selection. Please setup the sound again\n", false},
    {"ClosedInputAtTheCard", Input::closed, "", "Invalid selection. Please setup the sound again\n", false},
    {"EndOfInputAtThePort", Input::text, "1\n", "Invalid port. Please setup the sound again\n", false},
    {"EndOfInputAtTheIrq", Input::text, "1\n2\n", "Invalid irq. Please setup the sound again\n", false},
    {"EndOfInputAtTheDma", Input::text, "1\n2\n2\n", "Invalid DMA. Please setup the sound again\n", false},
    {"NotANumberAtThePort", Input::text, "1\nA\n", "Invalid port. Please setup the sound again\n", false},
    {"NoSoundThenEndOfInput", Input::text, "2", "NoSound selected\n", true},
    {"SoundBlasterThenEndOfInput", Input::text, "1\n2\n2\n2", "BWSB modplayer loaded...done\n", true},
};

void PrintTo(const MenuCase &c, std::ostream *os)
{
    *os << c.name;
}

class MenuInput : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuInput, EndsWithItsMessageAndCode)
{
    const MenuCase &c = GetParam();
    DataFolder folder;
    Options plan = Headless(folder);
    plan.args = {"-h"};
    plan.input = c.input;
    plan.stdinText = c.answers;
    Outcome o = run_program::Run(plan);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1) << run_program::Describe(o);
    ASSERT_NE(o.out.find(c.message), std::string::npos) << run_program::Describe(o);
    if (c.showRuns) {
        EXPECT_NE(o.out.find(exitCredits), std::string::npos) << run_program::Describe(o);
    } else {
        // The message is the last thing printed; nothing was set up to release.
        EXPECT_EQ(o.out.substr(o.out.size() - std::strlen(c.message)), c.message);
        EXPECT_EQ(folder.Trace(), "");
    }
    ExpectEngineReleased(folder.Trace());
}

INSTANTIATE_TEST_SUITE_P(Faults, MenuInput, testing::ValuesIn(menuCases),
                         [](const testing::TestParamInfo<MenuCase> &p) { return p.param.name; });

// An end of input typed on a terminal (Ctrl+D) at the card question.
TEST(MenuOnATerminal, EndOfInputTypedEndsWithTheMessageAndTheModeKept)
{
    DataFolder folder;
    Options plan = Headless(folder);
    plan.args = {"-h"};
    plan.input = Input::terminal;
    plan.steps = {run_program::At("-->", 50, 0, "\x04")};
    Outcome o = run_program::Run(plan);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.out.find("Invalid selection. Please setup the sound again\n"), std::string::npos) << o.out;
    EXPECT_TRUE(o.terminalKept) << o.terminalChange;
}

// The signal a control key typed on a terminal raises: Ctrl+C SIGINT,
// Ctrl+\\ SIGQUIT; 0 for any other key.
int TypedSignal(const char *typed)
{
    if (typed[0] == '\x03') return SIGINT;
    if (typed[0] == '\x1c') return SIGQUIT;
    return 0;
}

// ---------------------------------------------------------------------------
// Signals from outside: the program ends by the signal, in bounded time, with
// the terminal restored and the music stopped.

struct SignalCase {
    const char *name;
    Input input;
    bool manual;      // started with an argument: the menu
    bool sound;       // BLASTER set
    bool realClock;   // the show and the final pause last as long as on a PC
    const char *keys; // key script, or null
    const char *when; // output that marks the moment
    int delayMs;
    int signal;
    const char *keysTyped;   // typed on the terminal instead of a kill
};

const SignalCase signalCases[] = {
    {"SigtermAtOnce", Input::text, false, true, true, nullptr, "", 0, SIGTERM, ""},
    {"SigintAtOnce", Input::text, false, true, true, nullptr, "", 0, SIGINT, ""},
    {"SigintInTheMenu", Input::openPipe, true, false, false, nullptr, "-->", 50, SIGINT, ""},
    {"SigtermInTheMenuOnATerminal", Input::terminal, true, false, false, nullptr, "-->", 50, SIGTERM, ""},
    {"CtrlCInTheMenuOnATerminal", Input::terminal, true, false, false, nullptr, "-->", 50, 0, "\x03"},
    {"SigtermDuringTheShow", Input::text, false, true, true, nullptr, "BWSB modplayer loaded...done", 1000,
     SIGTERM, ""},
    {"SigintDuringTheShowOnATerminal", Input::terminal, false, true, true, nullptr, "BWSB modplayer loaded...done",
     1000, SIGINT, ""},
    {"CtrlCDuringTheShowOnATerminal", Input::terminal, false, true, true, nullptr, "BWSB modplayer loaded...done",
     1000, 0, "\x03"},
    // (Piped, the credits come out only at the exit; on a terminal, line by line.)
    {"SigtermInTheFinalPauseOnATerminal", Input::terminal, false, true, true, "2:q,3:q,4:x", exitCredits, 100,
     SIGTERM, ""},
    {"SigintInTheFinalPauseOnATerminal", Input::terminal, false, false, true, "2:q,3:q,4:x", exitCredits, 100,
     SIGINT, ""},
    {"CtrlCInTheFinalPauseOnATerminal", Input::terminal, false, false, true, "2:q,3:q,4:x", exitCredits, 100, 0,
     "\x03"},
    // A closed terminal or a dropped session, and Ctrl+\\: the same orderly stop.
    {"SighupDuringTheShowOnATerminal", Input::terminal, false, true, true, nullptr, "BWSB modplayer loaded...done",
     1000, SIGHUP, ""},
    {"SigquitDuringTheShow", Input::text, false, true, true, nullptr, "BWSB modplayer loaded...done", 1000, SIGQUIT,
     ""},
    {"CtrlBackslashDuringTheShowOnATerminal", Input::terminal, false, true, true, nullptr,
     "BWSB modplayer loaded...done", 1000, 0, "\x1c"},
};

void PrintTo(const SignalCase &c, std::ostream *os)
{
    *os << c.name;
}

class Signals : public testing::TestWithParam<SignalCase> {};

TEST_P(Signals, EndTheProgramByTheSignalWithEverythingRestored)
{
    const SignalCase &c = GetParam();
    DataFolder folder;
    Options plan = Headless(folder);
    if (c.manual) plan.args = {"-h"};
    plan.input = c.input;
    if (c.sound) SetEnv(&plan, "BLASTER", soundBlaster);
    if (c.realClock) SetEnv(&plan, "TESSALY_CLOCK", "real");
    if (c.keys) SetEnv(&plan, "TESSALY_KEYS", c.keys);
    plan.steps = {run_program::At(c.when, c.delayMs, c.signal, c.keysTyped)};
    plan.timeoutSeconds = 60;
    Outcome o = run_program::Run(plan);
    ASSERT_FALSE(o.hung) << run_program::Describe(o);
    int expected = c.signal ? c.signal : TypedSignal(c.keysTyped);
    EXPECT_FALSE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.signal, expected) << run_program::Describe(o);
    if (c.input == Input::terminal) {
        EXPECT_TRUE(o.terminalKept) << o.terminalChange;
    }
    std::string trace = folder.Trace();
    if (std::strstr(c.name, "DuringTheShow")) {
        // Ended in the middle of the show: frames were shown, no credits.
        size_t flips = 0;
        for (size_t at = trace.find("flip "); at != std::string::npos; at = trace.find("flip ", at + 1)) ++flips;
        EXPECT_GT(flips, 2u) << "the show had not got going";
        EXPECT_EQ(o.out.find(exitCredits), std::string::npos) << run_program::Describe(o);
    }
    ExpectEngineReleased(trace);
}

INSTANTIATE_TEST_SUITE_P(Faults, Signals, testing::ValuesIn(signalCases),
                         [](const testing::TestParamInfo<SignalCase> &p) { return p.param.name; });

// ---------------------------------------------------------------------------
// Standard streams closed at the start: no file the program opens later may
// take their place (console text written into the trace, a file read as keys).

TEST(ClosedStreams, StdoutClosedKeepsConsoleTextOutOfTheTrace)
{
    DataFolder folder;
    Options plan = Headless(folder);
    plan.closeStdout = true;
    Outcome o = run_program::Run(plan);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1);
    std::string trace = folder.Trace();
    ASSERT_NE(trace, "");
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.rfind("mode ", 0) == 0 || line.rfind("flip ", 0) == 0 || line.rfind("retrace ", 0) == 0 ||
                    line.rfind("engine ", 0) == 0)
            << "not a trace line: " << line;
    }
}

// ---------------------------------------------------------------------------
// A setting that cannot be taken, and a trace that cannot be written: one
// line on stderr that names the setting or the file and gives the whole
// reason, however long the value.

struct SettingCase {
    const char *name;
    const char *variable;
    std::string value;
    int code;              // 64: refused before the start; 1: the show ran
    const char *message;   // the line on stderr (or its end)
};

const SettingCase settingCases[] = {
    {"FailAllocOutOfRange", "TESSALY_FAIL_ALLOC", "99999999999999999999", 64,
     "TESSALY_FAIL_ALLOC must be a request number from 1 to 2147483647, not \"99999999999999999999\"\n"},
    {"FailAllocWithASign", "TESSALY_FAIL_ALLOC", "+3", 64, "TESSALY_FAIL_ALLOC must be a request number"},
    {"TracePathTooLong", "TESSALY_TRACE", "/tmp/" + std::string(600, 'a') + "/trace.txt", 64,
     "/trace.txt: File name too long\n"},
    {"TraceOnAFullDevice", "TESSALY_TRACE", "/dev/full", 1,
     "tessaly: cannot write the trace file /dev/full: No space left on device\n"},
    {"DataFolderMissing", "TESSALY_DATA", "/nonexistent-folder", 64,
     "tessaly: TESSALY_DATA must be a folder that exists, not \"/nonexistent-folder\"\n"},
    {"DataFolderIsAFile", "TESSALY_DATA", "/dev/null", 64, "TESSALY_DATA must be a folder that exists"},
};

void PrintTo(const SettingCase &c, std::ostream *os)
{
    *os << c.name;
}

class Settings : public testing::TestWithParam<SettingCase> {};

TEST_P(Settings, SayWhyInOneWholeLine)
{
    const SettingCase &c = GetParam();
    DataFolder folder;
    Options plan = Headless(folder);
    SetEnv(&plan, c.variable, c.value);
    Outcome o = run_program::Run(plan);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, c.code) << run_program::Describe(o);
    const std::string message = c.message;
    ASSERT_GE(o.err.size(), message.size()) << run_program::Describe(o);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.rfind("tessaly: ", 0), 0u) << o.err;
    if (message.back() == '\n') EXPECT_EQ(o.err.substr(o.err.size() - message.size()), message) << o.err;
    else EXPECT_NE(o.err.find(message), std::string::npos) << o.err;
    // Refused: nothing ran. Else the show went on to its end.
    EXPECT_EQ(o.out.find(exitCredits) != std::string::npos, c.code != 64) << run_program::Describe(o);
}

INSTANTIATE_TEST_SUITE_P(Faults, Settings, testing::ValuesIn(settingCases),
                         [](const testing::TestParamInfo<SettingCase> &p) { return p.param.name; });

// ---------------------------------------------------------------------------
// Data files missing, unreadable, empty, cut short or of another format.

// `fifo`: a named pipe nobody writes to; `oversized`: the file padded (a
// sparse file, so no disk is used) to one byte more than 64 MiB.
enum class Damage { missing, directory, empty, truncated, foreign, fifo, oversized };

struct DataFileCase {
    const char *name;
    const char *file;
    Damage damage;
    const char *foreignFrom;   // Damage::foreign: the file whose bytes take its place
    const char *message;       // printed for it
    bool showRuns;             // the show goes on (else the run ends at the file)
    bool credits;              // the exit credits end the run
    int code;
};

const char *const noDriver = "MSE has invalid identification string (corrupt/non-existant)\n"
                             "BWSB modplayer loaded...done\n";
const char *const noModule = "Can't find the file ascensio.gdm\nPress any key to continue\n";
const char *const noPicture = "green_ic.dat not found\nPress any key to exit\n";
const char *const noGlyphs = "quik12b.dat not found\nPress any key to continue\n";

const DataFileCase dataFileCases[] = {
    {"DriverMissing", "SB16.MSE", Damage::missing, nullptr, noDriver, true, true, 1},
    {"DriverIsADirectory", "SB16.MSE", Damage::directory, nullptr, noDriver, true, true, 1},
    {"DriverEmpty", "SB16.MSE", Damage::empty, nullptr, noDriver, true, true, 1},
    {"DriverTruncated", "SB16.MSE", Damage::truncated, nullptr,
     "MSE disk read failure\nBWSB modplayer loaded...done\n", true, true, 1},
    {"DriverIsAModule", "SB16.MSE", Damage::foreign, "ascensio.gdm", noDriver, true, true, 1},
    {"DriverIsAFifo", "SB16.MSE", Damage::fifo, nullptr, noDriver, true, true, 1},
    {"DriverOver64MiB", "SB16.MSE", Damage::oversized, nullptr,
     "MSE disk read failure\nBWSB modplayer loaded...done\n", true, true, 1},
    {"ModuleMissing", "ascensio.gdm", Damage::missing, nullptr, noModule, false, true, 1},
    {"ModuleIsADirectory", "ascensio.gdm", Damage::directory, nullptr, noModule, false, true, 1},
    {"ModuleEmpty", "ascensio.gdm", Damage::empty, nullptr,
     "Could not autodetect module type\nBWSB modplayer loaded...done\n", true, true, 1},
    {"ModuleTruncated", "ascensio.gdm", Damage::truncated, nullptr,
     "Module is corrupt\nBWSB modplayer loaded...done\n", true, true, 1},
    {"ModuleIsADriver", "ascensio.gdm", Damage::foreign, "SB16.MSE",
     "Could not autodetect module type\nBWSB modplayer loaded...done\n", true, true, 1},
    {"ModuleIsAFifo", "ascensio.gdm", Damage::fifo, nullptr, noModule, false, true, 1},
    {"ModuleOver64MiB", "ascensio.gdm", Damage::oversized, nullptr,
     "Could not autodetect module type\nBWSB modplayer loaded...done\n", true, true, 1},
    // The picture loader trusts what it reads: a damaged picture still shows
    // (as whatever it decodes to) and the show goes on.
    {"PictureMissing", "green_ic.dat", Damage::missing, nullptr, noPicture, true, false, 1},
    {"PictureIsADirectory", "green_ic.dat", Damage::directory, nullptr, noPicture, true, false, 1},
    {"PictureEmpty", "green_ic.dat", Damage::empty, nullptr, exitCredits, true, true, 1},
    {"PictureTruncated", "green_ic.dat", Damage::truncated, nullptr, exitCredits, true, true, 1},
    {"PictureIsADriver", "green_ic.dat", Damage::foreign, "SB16.MSE", exitCredits, true, true, 1},
    {"PictureIsAModule", "green_ic.dat", Damage::foreign, "ascensio.gdm", exitCredits, true, true, 1},
    {"PictureIsAFifo", "green_ic.dat", Damage::fifo, nullptr, noPicture, true, false, 1},
    // Read only as far as the picture goes, then its last 768 bytes (here
    // zeros: a black palette).
    {"PictureOver64MiB", "green_ic.dat", Damage::oversized, nullptr, exitCredits, true, true, 1},
    {"GlyphSheetMissing", "quik12b.dat", Damage::missing, nullptr, noGlyphs, true, true, 1},
    {"GlyphSheetIsADirectory", "quik12b.dat", Damage::directory, nullptr, noGlyphs, true, true, 1},
    {"GlyphSheetEmpty", "quik12b.dat", Damage::empty, nullptr, exitCredits, true, true, 1},
    {"GlyphSheetTruncated", "quik12b.dat", Damage::truncated, nullptr, exitCredits, true, true, 1},
    {"GlyphSheetIsADriver", "quik12b.dat", Damage::foreign, "SB16.MSE", exitCredits, true, true, 1},
    {"GlyphSheetIsAModule", "quik12b.dat", Damage::foreign, "ascensio.gdm", exitCredits, true, true, 1},
    {"GlyphSheetIsAFifo", "quik12b.dat", Damage::fifo, nullptr, noGlyphs, true, true, 1},
};

void PrintTo(const DataFileCase &c, std::ostream *os)
{
    *os << c.name;
}

// Damages `file` in `folder` as the case says.
void Damage_(const DataFolder &folder, const DataFileCase &c)
{
    fs::path path = folder.path / c.file;
    std::string bytes = ReadWholeFile(path.string());
    ASSERT_FALSE(bytes.empty()) << c.file << " is not among the data files";
    fs::remove(path);
    std::string replacement;
    switch (c.damage) {
    case Damage::missing: return;
    case Damage::directory: fs::create_directory(path); return;
    case Damage::empty: break;
    case Damage::truncated: replacement = bytes.substr(0, bytes.size() / 2); break;
    case Damage::foreign: replacement = ReadWholeFile((folder.path / c.foreignFrom).string()); break;
    case Damage::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); return;
    case Damage::oversized: replacement = bytes; break;
    }
    std::ofstream(path, std::ios::binary) << replacement;
    if (c.damage == Damage::oversized) fs::resize_file(path, (uint64_t{64} << 20) + 1);
}

class DataFiles : public testing::TestWithParam<DataFileCase> {};

TEST_P(DataFiles, EndAsPromised)
{
    const DataFileCase &c = GetParam();
    DataFolder folder;
    Damage_(folder, c);
    if (HasFatalFailure()) return;
    Options plan = Headless(folder);
    SetEnv(&plan, "BLASTER", soundBlaster);
    plan.timeoutSeconds = 60;   // a run that waits on a file ends there
    Outcome o = run_program::Run(plan);
    ASSERT_FALSE(o.hung) << run_program::Describe(o);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, c.code) << run_program::Describe(o);
    EXPECT_NE(o.out.find(c.message), std::string::npos) << run_program::Describe(o);
    EXPECT_EQ(o.out.find(exitCredits) != std::string::npos, c.credits) << run_program::Describe(o);
    std::string trace = folder.Trace();
    EXPECT_EQ(trace.find("mode 13") != std::string::npos, c.showRuns) << trace;
    // A file the program cannot open is named on stderr with the data folder:
    // here the current one, the first of the search, holding the others.
    const bool missing = c.damage == Damage::missing || c.damage == Damage::directory || c.damage == Damage::fifo;
    const std::string here = fs::canonical(folder.path).string();
    EXPECT_EQ(o.err, missing ? "tessaly: cannot open " + std::string(c.file) + " in the data folder " + here +
                                   " (searched in order: " + here + "; the first holding any of the data files)\n"
                             : "");
    ExpectEngineReleased(trace);
}

INSTANTIATE_TEST_SUITE_P(Faults, DataFiles, testing::ValuesIn(dataFileCases),
                         [](const testing::TestParamInfo<DataFileCase> &p) { return p.param.name; });

// ---------------------------------------------------------------------------
// The key waits after a message: a key typed, input at its end or closed, or
// a signal while the program waits. On a terminal the wait reads a raw key;
// the terminal's mode must come back whatever ends the wait.

struct KeyWaitCase {
    const char *name;
    const char *file;      // removed, so that its message and key wait come
    const char *prompt;    // the wait's last line
    Input input;
    const char *typed;     // typed at the prompt (terminal)
    int signal;            // sent at the prompt
    bool credits;          // the wait ends in the exit credits
};

const KeyWaitCase keyWaitCases[] = {
    {"ModuleMissingKeyTyped", "ascensio.gdm", "Press any key to continue\n", Input::terminal, "x", 0, true},
    {"ModuleMissingEndOfInput", "ascensio.gdm", "Press any key to continue\n", Input::text, "", 0, true},
    {"ModuleMissingInputClosed", "ascensio.gdm", "Press any key to continue\n", Input::closed, "", 0, true},
    {"ModuleMissingSigterm", "ascensio.gdm", "Press any key to continue\n", Input::terminal, "", SIGTERM, false},
    {"ModuleMissingCtrlC", "ascensio.gdm", "Press any key to continue\n", Input::terminal, "\x03", 0, false},
    {"ModuleMissingSigintOnAPipe", "ascensio.gdm", "Press any key to continue\n", Input::openPipe, "", SIGINT,
     false},
    {"PictureMissingKeyTyped", "green_ic.dat", "Press any key to exit\n", Input::terminal, "x", 0, false},
    {"PictureMissingEndOfInput", "green_ic.dat", "Press any key to exit\n", Input::text, "", 0, false},
    {"PictureMissingInputClosed", "green_ic.dat", "Press any key to exit\n", Input::closed, "", 0, false},
    {"PictureMissingSigterm", "green_ic.dat", "Press any key to exit\n", Input::terminal, "", SIGTERM, false},
    {"PictureMissingCtrlC", "green_ic.dat", "Press any key to exit\n", Input::terminal, "\x03", 0, false},
    {"GlyphSheetMissingKeyTyped", "quik12b.dat", "Press any key to continue\n", Input::terminal, "x", 0, true},
    {"GlyphSheetMissingEndOfInput", "quik12b.dat", "Press any key to continue\n", Input::text, "", 0, true},
    {"GlyphSheetMissingInputClosed", "quik12b.dat", "Press any key to continue\n", Input::closed, "", 0, true},
    {"GlyphSheetMissingSigint", "quik12b.dat", "Press any key to continue\n", Input::terminal, "", SIGINT, false},
    {"GlyphSheetMissingSigtermOnAPipe", "quik12b.dat", "Press any key to continue\n", Input::openPipe, "",
     SIGTERM, false},
    {"ModuleMissingSighup", "ascensio.gdm", "Press any key to continue\n", Input::terminal, "", SIGHUP, false},
    {"PictureMissingSigquit", "green_ic.dat", "Press any key to exit\n", Input::terminal, "", SIGQUIT, false},
    {"GlyphSheetMissingCtrlBackslash", "quik12b.dat", "Press any key to continue\n", Input::terminal, "\x1c", 0,
     false},
};

void PrintTo(const KeyWaitCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeyWaits : public testing::TestWithParam<KeyWaitCase> {};

TEST_P(KeyWaits, EndAsPromisedWithTheTerminalRestored)
{
    const KeyWaitCase &c = GetParam();
    DataFolder folder;
    fs::remove(folder.path / c.file);
    Options plan = Headless(folder);
    SetEnv(&plan, "BLASTER", soundBlaster);
    plan.input = c.input;
    Step step = run_program::At(c.prompt, 300, c.signal, c.typed);
    step.noteTerminal = true;
    plan.steps = {step};
    plan.timeoutSeconds = 60;
    Outcome o = run_program::Run(plan);
    ASSERT_FALSE(o.hung) << run_program::Describe(o);
    EXPECT_NE(o.out.find(c.prompt), std::string::npos) << run_program::Describe(o);
    int typedSignal = TypedSignal(c.typed);
    if (c.signal || typedSignal) {
        EXPECT_FALSE(o.exited) << run_program::Describe(o);
        EXPECT_EQ(o.signal, c.signal ? c.signal : typedSignal) << run_program::Describe(o);
    } else {
        ASSERT_TRUE(o.exited) << run_program::Describe(o);
        EXPECT_EQ(o.code, 1) << run_program::Describe(o);
    }
    EXPECT_EQ(o.out.find(exitCredits) != std::string::npos, c.credits) << run_program::Describe(o);
    if (c.input == Input::terminal) {
        // The wait read a raw key (so the restore below is a real one).
        ASSERT_TRUE(o.terminalNoted);
        EXPECT_EQ(o.terminalAtStep.c_lflag & (ICANON | ECHO), 0u) << "the key wait was not raw";
        EXPECT_TRUE(o.terminalKept) << o.terminalChange;
    }
    ExpectEngineReleased(folder.Trace());
}

INSTANTIATE_TEST_SUITE_P(Faults, KeyWaits, testing::ValuesIn(keyWaitCases),
                         [](const testing::TestParamInfo<KeyWaitCase> &p) { return p.param.name; });

// Ctrl+Z at a key wait, then fg, under a shell with job control: while the
// program is stopped the terminal has the shell's mode (stty -a as before the
// run), after fg the wait is raw again (one key, no echo, no Enter), and at
// the end the mode is as it was.
struct ShellCase {
    const char *name;
    const char *shell;
};

void PrintTo(const ShellCase &c, std::ostream *os)
{
    *os << c.name;
}

class StopAndContinue : public testing::TestWithParam<ShellCase> {};

TEST_P(StopAndContinue, GiveTheShellItsModeAndTheWaitItsRawMode)
{
    const ShellCase &c = GetParam();
    if (access(c.shell, X_OK) != 0) GTEST_SKIP() << c.shell << " is not installed";
    DataFolder folder;
    fs::remove(folder.path / "ascensio.gdm");   // a key wait: "Press any key to continue"
    Options plan = Headless(folder);
    SetEnv(&plan, "BLASTER", soundBlaster);
    plan.program = c.shell;
    plan.argv0 = "";
    plan.args = {"-c",
                 "set -m; stty -a > before.txt; \"$0\"; stty -a > stopped.txt; echo resuming; fg; code=$?; "
                 "stty -a > after.txt; exit $code",
                 TESSALY_BINARY};
    plan.input = Input::terminal;
    Step resumed = run_program::At("resuming", 500);
    resumed.noteTerminal = true;
    plan.steps = {run_program::At("Press any key to continue\n", 300, 0, "\x1a"), resumed,
                  run_program::At("", 100, 0, "x")};
    plan.timeoutSeconds = 30;
    Outcome o = run_program::Run(plan);
    ASSERT_FALSE(o.hung) << "the key after fg did not end the wait\n" << run_program::Describe(o);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1) << run_program::Describe(o);
    EXPECT_NE(o.out.find(exitCredits), std::string::npos) << run_program::Describe(o);
    std::string before = ReadWholeFile((folder.path / "before.txt").string());
    ASSERT_NE(before, "");
    EXPECT_EQ(ReadWholeFile((folder.path / "stopped.txt").string()), before) << "the mode while stopped";
    EXPECT_EQ(ReadWholeFile((folder.path / "after.txt").string()), before) << "the mode at the end";
    ASSERT_TRUE(o.terminalNoted);
    EXPECT_EQ(o.terminalAtStep.c_lflag & (ICANON | ECHO), 0u) << "the key wait was not raw after fg";
    EXPECT_TRUE(o.terminalKept) << o.terminalChange;
}

const ShellCase shellCases[] = {{"Dash", "/bin/dash"}, {"Bash", "/bin/bash"}};
INSTANTIATE_TEST_SUITE_P(Faults, StopAndContinue, testing::ValuesIn(shellCases),
                         [](const testing::TestParamInfo<ShellCase> &p) { return p.param.name; });

// The audio device's thread (SDL names it SDLAudio...) runs while a driver is
// held, and is gone once the program has stopped the sound: none is left
// during the pause at the end.
bool HasAudioThread(const std::vector<std::string> &threads)
{
    for (const std::string &name : threads) {
        if (name.rfind("SDLAudio", 0) == 0) return true;
    }
    return false;
}

TEST(AudioThread, RunsWhileTheDriverIsHeldAndIsGoneInTheFinalPause)
{
    DataFolder folder;
    fs::remove(folder.path / "ascensio.gdm");   // a key wait with the driver held
    Options plan = Headless(folder);
    SetEnv(&plan, "BLASTER", soundBlaster);
    SetEnv(&plan, "TESSALY_CLOCK", "real");
    plan.input = Input::terminal;
    Step wait = run_program::At("Press any key to continue\n", 300, 0, "x");
    wait.listThreads = true;
    Step pause = run_program::At(exitCredits, 200);
    pause.listThreads = true;
    plan.steps = {wait, pause};
    Outcome o = run_program::Run(plan);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1);
    ASSERT_EQ(o.threads.size(), 2u) << run_program::Describe(o);
    EXPECT_TRUE(HasAudioThread(o.threads[0])) << "no audio thread while the driver was held";
    EXPECT_FALSE(HasAudioThread(o.threads[1])) << "an audio thread ran on into the final pause";
    EXPECT_TRUE(o.terminalKept) << o.terminalChange;
}

// ---------------------------------------------------------------------------
// Each far-block request of a whole show failing in turn. A show without keys
// makes 204: 1 and 2 the two buffers, 3 to 10 the picture pulses, 11 the
// glyph sheet, 12 to 199 the glyph sprites (background, then frame, for each
// of the 94), 200 to 204 the credits' pictures; 205 is never made.

enum class AllocEnd { doubleBuffer, scratchBuffer, silentTwo, glyphSheet, showGoesOn, noSuchRequest };

AllocEnd ExpectedEnd(int request)
{
    if (request == 1) return AllocEnd::doubleBuffer;
    if (request == 2) return AllocEnd::scratchBuffer;
    if (request <= 10) return AllocEnd::silentTwo;
    if (request == 11) return AllocEnd::glyphSheet;
    if (request <= 199) return AllocEnd::showGoesOn;
    if (request <= 204) return AllocEnd::silentTwo;
    return AllocEnd::noSuchRequest;
}

// The whole range in the normal build; in the sanitizer build, whose runs are
// slower, every case of each kind at its edges and one sprite pair inside.
std::vector<int> AllocRequests()
{
#if defined(__SANITIZE_ADDRESS__)
    return {1, 2, 3, 10, 11, 12, 13, 104, 105, 198, 199, 200, 204, 205};
#else
    std::vector<int> all;
    for (int n = 1; n <= 205; ++n) all.push_back(n);
    return all;
#endif
}

class FailingRequest : public testing::TestWithParam<int> {};

TEST_P(FailingRequest, EndsAsPromised)
{
    int request = GetParam();
    DataFolder folder;
    Options plan = Headless(folder);
    SetEnv(&plan, "BLASTER", soundBlaster);
    SetEnv(&plan, "TESSALY_FAIL_ALLOC", std::to_string(request));
    Outcome o = run_program::Run(plan);
    ASSERT_FALSE(o.hung) << run_program::Describe(o);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    std::string trace = folder.Trace();
    const std::string startUp = "BWSB modplayer loaded...done\n\n";
    switch (ExpectedEnd(request)) {
    case AllocEnd::doubleBuffer:
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out.substr(o.out.rfind(startUp)), startUp + "\nNot enough memory to create double buffer.");
        EXPECT_EQ(trace.find("mode "), std::string::npos) << "the display never left text mode";
        break;
    case AllocEnd::scratchBuffer:
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out.substr(o.out.rfind(startUp)),
                  startUp + "\nNot enough memory to create scratch double buffer.");
        EXPECT_EQ(trace.find("mode "), std::string::npos) << "the display never left text mode";
        break;
    case AllocEnd::silentTwo:
        // No message, and the display left as it was: in mode 13h.
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out.substr(o.out.rfind(startUp)), startUp);
        EXPECT_EQ(trace.substr(trace.rfind("mode ")).substr(0, 8), "mode 13\n");
        break;
    case AllocEnd::glyphSheet:
        EXPECT_EQ(o.code, 1);
        EXPECT_NE(o.out.find("not enought mem for quik12b.dat\nPress any key to quit\n"), std::string::npos)
            << o.out;
        EXPECT_NE(o.out.find(exitCredits), std::string::npos) << o.out;
        break;
    case AllocEnd::showGoesOn:
        EXPECT_EQ(o.code, 1);
        EXPECT_NE(o.out.find(exitCredits), std::string::npos) << o.out;
        break;
    case AllocEnd::noSuchRequest: {
        // Exactly as a run without the setting: there is no such request.
        EXPECT_EQ(o.code, 1);
        DataFolder plainFolder;
        Options plain = Headless(plainFolder);
        SetEnv(&plain, "BLASTER", soundBlaster);
        Outcome p = run_program::Run(plain);
        EXPECT_EQ(o.out, p.out);
        EXPECT_EQ(trace, plainFolder.Trace());
        break;
    }
    }
    EXPECT_EQ(o.err, "") << run_program::Describe(o);
    ExpectEngineReleased(trace);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingRequest, testing::ValuesIn(AllocRequests()),
                         [](const testing::TestParamInfo<int> &p) { return "Request" + std::to_string(p.param); });

// ---------------------------------------------------------------------------
// Devices that are not there.

// ALSA with a card that is not there, as on a machine without sound
// hardware: the device named (hw:77,0), or ALSA's default device on card 99
// (eight lines of ALSA's own on stderr before they were silenced). The
// console says the device does not respond and the show runs silent; stderr
// holds one line, saying so and how to choose silence, and nothing of ALSA's.
TEST(Devices, NoAudioDeviceIsADeviceThatDoesNotRespond)
{
    const std::pair<const char *, const char *> missingCards[] = {{"AUDIODEV", "hw:77,0"}, {"ALSA_CARD", "99"}};
    for (const auto &[name, value] : missingCards) {
        SCOPED_TRACE(std::string(name) + "=" + value);
        DataFolder folder;
        Options plan = Headless(folder);
        SetEnv(&plan, "BLASTER", soundBlaster);
        SetEnv(&plan, "SDL_AUDIODRIVER", "alsa");
        SetEnv(&plan, name, value);
        Outcome o = run_program::Run(plan);
        ASSERT_TRUE(o.exited) << run_program::Describe(o);
        EXPECT_EQ(o.code, 1);
        EXPECT_NE(o.out.find("Sound device does not respond\nBWSB modplayer loaded...done\n"), std::string::npos)
            << run_program::Describe(o);
        EXPECT_NE(o.out.find(exitCredits), std::string::npos) << run_program::Describe(o);
        EXPECT_EQ(o.out.find("silence"), std::string::npos) << "the console is the PC's own";
        EXPECT_EQ(o.err.find("ALSA lib"), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.err.rfind("tessaly: no sound device could be opened (", 0), 0u) << o.err;
        EXPECT_NE(o.err.find("the show plays in silence (to choose silence, unset BLASTER: env -u BLASTER ./run)\n"),
                  std::string::npos)
            << o.err;
        ExpectEngineReleased(folder.Trace());
    }
}

TEST(Devices, NoDisplaySaysSoAndEndsWithOne)
{
    DataFolder folder;
    Options plan = Headless(folder);
    plan.env = {{"TESSALY_DISPLAY", "window"}, {"BLASTER", soundBlaster},
                {"TESSALY_TRACE", (folder.path / "trace.txt").string()}, {"SDL_AUDIODRIVER", "dummy"}};
    plan.unset.insert(plan.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    Outcome o = run_program::Run(plan);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("tessaly: cannot open a window"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("TESSALY_DISPLAY=none"), std::string::npos) << o.err;
    ExpectEngineReleased(folder.Trace());
}

// ---------------------------------------------------------------------------
// The show in a real window on a private X server: the close button, and a
// signal while the window is open.

// The show with its music in a window on `server`, in `folder`.
Options InAWindowOn(const x_server::Xvfb &server, const DataFolder &folder)
{
    Options plan = Headless(folder);
    plan.env = {{"TESSALY_DISPLAY", "window"}, {"DISPLAY", server.display}, {"BLASTER", soundBlaster},
                {"TESSALY_TRACE", (folder.path / "trace.txt").string()}, {"SDL_AUDIODRIVER", "dummy"}};
    plan.unset.insert(plan.unset.end(), {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    return plan;
}

struct WindowCase {
    const char *name;
    bool closeButton;   // else SIGTERM
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

class InAWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(InAWindow, TheShowEndsInOrder)
{
    const WindowCase &c = GetParam();
    x_server::Xvfb server;
    if (server.display.empty()) GTEST_SKIP() << "Xvfb cannot start here";
    DataFolder folder;
    Options plan = InAWindowOn(server, folder);
    bool closed = false;
    std::string display = server.display;
    Step step = run_program::At("BWSB modplayer loaded...done", 1500, c.closeButton ? 0 : SIGTERM);
    if (c.closeButton) step.action = [&closed, display] { closed = x_server::CloseWindow(display, "Vessalumine", 10); };
    plan.steps = {step};
    plan.timeoutSeconds = 90;
    Outcome o = run_program::Run(plan);
    ASSERT_FALSE(o.hung) << run_program::Describe(o);
    ASSERT_EQ(o.stepsDone, 1) << run_program::Describe(o);
    std::string trace = folder.Trace();
    EXPECT_NE(trace.find("mode 13"), std::string::npos) << run_program::Describe(o);
    if (c.closeButton) {
        EXPECT_TRUE(closed) << "no window titled tessaly appeared";
        ASSERT_TRUE(o.exited) << run_program::Describe(o);
        EXPECT_EQ(o.code, 1) << run_program::Describe(o);
    } else {
        EXPECT_FALSE(o.exited) << run_program::Describe(o);
        EXPECT_EQ(o.signal, SIGTERM) << run_program::Describe(o);
    }
    // Ended from outside in the middle of the show: no credits.
    EXPECT_EQ(o.out.find(exitCredits), std::string::npos) << run_program::Describe(o);
    ExpectEngineReleased(trace);
}

const WindowCase windowCases[] = {{"CloseButton", true}, {"Sigterm", false}};
INSTANTIATE_TEST_SUITE_P(Faults, InAWindow, testing::ValuesIn(windowCases),
                         [](const testing::TestParamInfo<WindowCase> &p) { return p.param.name; });

// ---------------------------------------------------------------------------
// The X server the window is on goes away in the middle of the show (ended or
// restarted). Whichever of the program's threads meets the broken connection
// first (the main thread pumping the window's events, or the presenter
// drawing), the program ends in order within a second: the music stopped, one
// line saying the display was lost, the terminal's mode as it was, exit code 1.
//
// The server goes when the show has waited a given number of retraces (70.086
// a second on the real clock), so that it goes at the same moment of the show
// however busy the machine is. The run starts a second or two before that
// moment (TESSALY_START), the show replayed up to there on the virtual clock
// and untraced: the retraces it waited in that replay are those of a
// headless run's whole show less those it waits from the same start on.

struct LostDisplayCase {
    const char *name;
    int retraces;           // the server goes once the show has waited this many retraces
    const char *start;      // TESSALY_START: a time shortly before that
    int serverSignal;       // what ends the X server
    const char *renderer;   // TESSALY_RENDERER: the presenter draws with GL or the CPU
};

void PrintTo(const LostDisplayCase &c, std::ostream *os)
{
    *os << c.name;
}

// Waits until the trace file at `path`, which the program is writing, holds
// `count` retrace lines; false when it does not within `timeoutMs`.
bool WaitForRetraces(const std::string &path, int count, int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::ifstream in;
    std::string line;
    int seen = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (!in.is_open()) in.open(path);
        // Whole lines only: a line still being written is read again later.
        std::streampos at = in.tellg();
        while (in.is_open() && std::getline(in, line)) {
            if (in.eof()) break;
            at = in.tellg();
            if (line.rfind("retrace ", 0) == 0 && ++seen >= count) return true;
        }
        in.clear();
        if (in.is_open()) in.seekg(at);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The retraces the show waits for in a headless run with the music, from
// TESSALY_START=`start` on (null: the whole show); -1 when the run fails.
int HeadlessRetraceWaits(const char *start)
{
    DataFolder folder;
    Options plan = Headless(folder);
    SetEnv(&plan, "BLASTER", soundBlaster);
    if (start) SetEnv(&plan, "TESSALY_START", start);
    Outcome o = run_program::Run(plan);
    if (!o.exited || o.code != 1) return -1;
    std::istringstream lines(folder.Trace());
    int waits = 0;
    for (std::string line; std::getline(lines, line);) waits += line.rfind("retrace ", 0) == 0 ? 1 : 0;
    return waits;
}

class DisplayLost : public testing::TestWithParam<LostDisplayCase> {};

TEST_P(DisplayLost, TheShowEndsInOrderWithinASecond)
{
    const LostDisplayCase &c = GetParam();
    x_server::Xvfb server;
    if (server.display.empty()) GTEST_SKIP() << "Xvfb cannot start here";
    int whole = HeadlessRetraceWaits(nullptr), fromStart = HeadlessRetraceWaits(c.start);
    ASSERT_GT(fromStart, 0) << "no headless run from " << c.start << " s";
    int beforeStart = whole - fromStart;
    ASSERT_LT(beforeStart, c.retraces) << "the start at " << c.start << " s is past the moment";
    DataFolder folder;
    Options plan = InAWindowOn(server, folder);
    plan.env.emplace_back("TESSALY_RENDERER", c.renderer);
    plan.env.emplace_back("TESSALY_START", c.start);
    plan.input = Input::terminal;
    std::chrono::steady_clock::time_point killed;
    bool reached = false;
    run_program::Program *xvfb = &server.server;
    std::string trace = (folder.path / "trace.txt").string();
    Step step = run_program::At("BWSB modplayer loaded...done", 0);
    step.action = [&killed, &reached, xvfb, trace, &c, beforeStart] {
        reached = WaitForRetraces(trace, c.retraces - beforeStart, 60000);
        xvfb->Signal(c.serverSignal);
        killed = std::chrono::steady_clock::now();
    };
    plan.steps = {step};
    plan.timeoutSeconds = 90;
    Outcome o = run_program::Run(plan);
    double afterKill = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    ASSERT_EQ(o.stepsDone, 1) << run_program::Describe(o);
    ASSERT_TRUE(reached) << "the show never waited " << c.retraces << " retraces\n" << run_program::Describe(o);
    ASSERT_FALSE(o.hung) << run_program::Describe(o);
    std::string lines = folder.Trace();
    // The window was still up when its display went: the show had not left
    // mode 13h (entered before the start, in the replay, which is not traced).
    size_t lastMode = lines.rfind("\nmode ");
    EXPECT_TRUE(lastMode == std::string::npos || lines.compare(lastMode, 9, "\nmode 13\n") == 0)
        << "the show had left the window before the X server ended";
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1) << run_program::Describe(o);
    EXPECT_LT(afterKill, 1.0) << run_program::Describe(o);
    EXPECT_TRUE(o.terminalKept) << "the terminal's mode changed:" << o.terminalChange;
    // One line, and none of Xlib's own.
    const std::string line = "tessaly: the display was lost (the X server " + server.display + " went away)\n";
    size_t said = o.out.find(line);
    EXPECT_NE(said, std::string::npos) << run_program::Describe(o);
    if (said != std::string::npos) {
        EXPECT_EQ(o.out.find(line, said + 1), std::string::npos) << o.out;
    }
    EXPECT_EQ(o.out.find("X connection"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("terminate called"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find(exitCredits), std::string::npos) << run_program::Describe(o);
    // The driver was loaded and the music started in the replay up to the
    // start: their release is in the trace, in order.
    size_t stop = lines.find("engine StopMusic");
    size_t output = lines.find("engine StopOutput", stop == std::string::npos ? 0 : stop);
    size_t unload = lines.find("engine UnloadDriver", output == std::string::npos ? 0 : output);
    EXPECT_NE(stop, std::string::npos) << "the music was never stopped:\n" << lines;
    EXPECT_NE(output, std::string::npos) << "the output was never stopped:\n" << lines;
    EXPECT_NE(unload, std::string::npos) << "the driver was never unloaded:\n" << lines;
}

// Moments across the show's 43 s in the window, by the retraces the show has
// waited (350 in 5 s): "5 s", "15 s", "25 s" and "35 s". The spinning cube
// flips without waiting for the retrace, so the moments after it come later
// in the show than their counts say: 5.0 s (the burning cube), 15.4 s (the
// wave), 28.2 s (the credits), 38.2 s (the ripple, the music fading). Each
// run starts a second or two before its moment.
const LostDisplayCase lostDisplayCases[] = {
    {"At5sServerEndedGl", 350, "3.5", SIGTERM, "gl"},
    {"At15sServerKilledCpu", 1051, "14", SIGKILL, "cpu"},
    {"At25sServerEndedCpu", 1752, "27", SIGTERM, "cpu"},
    {"At35sServerKilledGl", 2453, "37", SIGKILL, "gl"},
};
INSTANTIATE_TEST_SUITE_P(Faults, DisplayLost, testing::ValuesIn(lostDisplayCases),
                         [](const testing::TestParamInfo<LostDisplayCase> &p) { return p.param.name; });

}  // namespace
