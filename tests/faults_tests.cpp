// Every way the program can be made to end, run for real: the binary in a
// folder of data files, with bad answers, ended input, signals, missing
// devices and failing memory. Each run must end in bounded time with the
// exit code and message the program promises, leave the terminal's mode as
// it found it, and leave no music playing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/x_server.h"   // last: Xlib's macros

namespace fs = std::filesystem;
using program_run::Input;
using program_run::Outcome;
using program_run::Spec;
using program_run::Step;

namespace {
const char *const exitCredits = "Music...Keltor / Grimhold\n";
const char *const soundBlaster = "A220 I5 D1";

// A fresh folder holding a copy of the data files; removed afterwards.
struct DataFolder {
    fs::path path;
    DataFolder()
    {
        static int serial = 0;
        path = fs::path(testing::TempDir()) /
               ("faults-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(path);
        fs::create_directories(path);
        if (fs::is_directory(TESSALY_DATA_DIR)) {
            for (const auto &entry : fs::directory_iterator(TESSALY_DATA_DIR)) {
                if (entry.is_regular_file()) fs::copy_file(entry.path(), path / entry.path().filename());
            }
        }
    }
    ~DataFolder() { fs::remove_all(path); }
    std::string Trace() const { return program_run::ReadFile((path / "trace.txt").string()); }
};

// A headless run in `folder` with the trace on, sound off unless asked.
Spec Headless(const DataFolder &folder)
{
    Spec spec;
    spec.binary = TESSALY_BINARY;
    spec.dir = folder.path.string();
    spec.unset = {"BLASTER", "TESSALY_KEYS", "TESSALY_FAIL_ALLOC", "TESSALY_CLOCK", "TESSALY_PACE"};
    spec.env = {{"TESSALY_DISPLAY", "none"},
                {"TESSALY_TRACE", (folder.path / "trace.txt").string()},
                {"SDL_AUDIODRIVER", "dummy"}};
    return spec;
}

void SetEnv(Spec *spec, const std::string &name, const std::string &value)
{
    spec->env.emplace_back(name, value);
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
    Spec spec = Headless(folder);
    spec.args = {"-h"};
    spec.input = c.input;
    spec.stdinText = c.answers;
    Outcome o = program_run::Run(spec);
    ASSERT_TRUE(o.exited) << program_run::Describe(o);
    EXPECT_EQ(o.code, 1) << program_run::Describe(o);
    ASSERT_NE(o.out.find(c.message), std::string::npos) << program_run::Describe(o);
    if (c.showRuns) {
        EXPECT_NE(o.out.find(exitCredits), std::string::npos) << program_run::Describe(o);
    } else {
        // The message is the last thing printed; nothing was set up to release.
        EXPECT_EQ(o.out.substr(o.out.size() - std::strlen(c.message)), c.message);
        EXPECT_EQ(folder.Trace(), "");
    }
    ExpectEngineReleased(folder.Trace());
}

INSTANTIATE_TEST_SUITE_P(Faults, MenuInput, testing::ValuesIn(menuCases),
                         [](const testing::TestParamInfo<MenuCase> &info) { return info.param.name; });

// An end of input typed on a terminal (Ctrl+D) at the card question.
TEST(MenuOnATerminal, EndOfInputTypedEndsWithTheMessageAndTheModeKept)
{
    DataFolder folder;
    Spec spec = Headless(folder);
    spec.args = {"-h"};
    spec.input = Input::terminal;
    spec.steps = {program_run::At("-->", 50, 0, "\x04")};
    Outcome o = program_run::Run(spec);
    ASSERT_TRUE(o.exited) << program_run::Describe(o);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.out.find("Invalid selection. Please setup the sound again\n"), std::string::npos) << o.out;
    EXPECT_TRUE(o.terminalKept) << o.terminalChange;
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
    // (Piped, the credits come out only at the exit; on a terminal, line by line.)
    {"SigtermInTheFinalPauseOnATerminal", Input::terminal, false, true, true, "2:q,3:q,4:x", exitCredits, 100,
     SIGTERM, ""},
    {"SigintInTheFinalPauseOnATerminal", Input::terminal, false, false, true, "2:q,3:q,4:x", exitCredits, 100,
     SIGINT, ""},
    {"CtrlCInTheFinalPauseOnATerminal", Input::terminal, false, false, true, "2:q,3:q,4:x", exitCredits, 100, 0,
     "\x03"},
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
    Spec spec = Headless(folder);
    if (c.manual) spec.args = {"-h"};
    spec.input = c.input;
    if (c.sound) SetEnv(&spec, "BLASTER", soundBlaster);
    if (c.realClock) SetEnv(&spec, "TESSALY_CLOCK", "real");
    if (c.keys) SetEnv(&spec, "TESSALY_KEYS", c.keys);
    spec.steps = {program_run::At(c.when, c.delayMs, c.signal, c.keysTyped)};
    spec.timeoutSeconds = 60;
    Outcome o = program_run::Run(spec);
    ASSERT_FALSE(o.hung) << program_run::Describe(o);
    int expected = c.signal ? c.signal : SIGINT;
    EXPECT_FALSE(o.exited) << program_run::Describe(o);
    EXPECT_EQ(o.signal, expected) << program_run::Describe(o);
    if (c.input == Input::terminal) {
        EXPECT_TRUE(o.terminalKept) << o.terminalChange;
    }
    ExpectEngineReleased(folder.Trace());
}

INSTANTIATE_TEST_SUITE_P(Faults, Signals, testing::ValuesIn(signalCases),
                         [](const testing::TestParamInfo<SignalCase> &info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Standard streams closed at the start: no file the program opens later may
// take their place (console text written into the trace, a file read as keys).

TEST(ClosedStreams, StdoutClosedKeepsConsoleTextOutOfTheTrace)
{
    DataFolder folder;
    Spec spec = Headless(folder);
    spec.closeStdout = true;
    Outcome o = program_run::Run(spec);
    ASSERT_TRUE(o.exited) << program_run::Describe(o);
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
// Devices that are not there.

TEST(Devices, NoDisplaySaysSoAndEndsWithOne)
{
    DataFolder folder;
    Spec spec = Headless(folder);
    spec.env = {{"TESSALY_DISPLAY", "window"}, {"BLASTER", soundBlaster},
                {"TESSALY_TRACE", (folder.path / "trace.txt").string()}, {"SDL_AUDIODRIVER", "dummy"}};
    spec.unset.insert(spec.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    Outcome o = program_run::Run(spec);
    ASSERT_TRUE(o.exited) << program_run::Describe(o);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("tessaly: cannot open a window"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("TESSALY_DISPLAY=none"), std::string::npos) << o.err;
    ExpectEngineReleased(folder.Trace());
}

// ---------------------------------------------------------------------------
// The show in a real window on a private X server: the close button, and a
// signal while the window is open.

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
    Spec spec = Headless(folder);
    spec.env = {{"TESSALY_DISPLAY", "window"}, {"DISPLAY", server.display}, {"BLASTER", soundBlaster},
                {"TESSALY_TRACE", (folder.path / "trace.txt").string()}, {"SDL_AUDIODRIVER", "dummy"}};
    spec.unset.insert(spec.unset.end(), {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    bool closed = false;
    std::string display = server.display;
    Step step = program_run::At("BWSB modplayer loaded...done", 1500, c.closeButton ? 0 : SIGTERM);
    if (c.closeButton) step.action = [&closed, display] { closed = x_server::CloseWindow(display, "tessaly", 10); };
    spec.steps = {step};
    spec.timeoutSeconds = 90;
    Outcome o = program_run::Run(spec);
    ASSERT_FALSE(o.hung) << program_run::Describe(o);
    ASSERT_EQ(o.stepsDone, 1) << program_run::Describe(o);
    std::string trace = folder.Trace();
    EXPECT_NE(trace.find("mode 13"), std::string::npos) << program_run::Describe(o);
    if (c.closeButton) {
        EXPECT_TRUE(closed) << "no window titled tessaly appeared";
        ASSERT_TRUE(o.exited) << program_run::Describe(o);
        EXPECT_EQ(o.code, 1) << program_run::Describe(o);
    } else {
        EXPECT_FALSE(o.exited) << program_run::Describe(o);
        EXPECT_EQ(o.signal, SIGTERM) << program_run::Describe(o);
    }
    // Ended from outside in the middle of the show: no credits.
    EXPECT_EQ(o.out.find(exitCredits), std::string::npos) << program_run::Describe(o);
    ExpectEngineReleased(trace);
}

const WindowCase windowCases[] = {{"CloseButton", true}, {"Sigterm", false}};
INSTANTIATE_TEST_SUITE_P(Faults, InAWindow, testing::ValuesIn(windowCases),
                         [](const testing::TestParamInfo<WindowCase> &info) { return info.param.name; });

}  // namespace
