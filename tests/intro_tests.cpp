// The real program as a process: what it prints, how it ends and the trace
// it writes, headless, without a display, short of memory and interrupted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/trace.h"
#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {
// With BLASTER unset: the start-up lines and the environment's verdict.
const char *const startUpLines =
    "tessaly -h for manual sound setup\n\n"
    "Autodetecting sound...Done\n"
    "BLASTER not set\nPress -h for help on manual setup\nUsing NoSound mode.\n";

// The exit credits: a first line of our own, the web address and a blank
// line, then the three credit lines with their contact addresses. Returns ""
// or what is wrong.
std::string CheckCredits(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start != text.size()) return "the last line has no newline";
    if (lines.size() != 6) return std::to_string(lines.size()) + " lines, not 6";
    if (lines[0].empty()) return "no first line";
    if (lines[1].empty() || lines[1].find(' ') != std::string::npos) return "no web address: " + lines[1];
    if (!lines[2].empty()) return "no blank line after the address";
    auto contact = [](const std::string &line, const std::string &head) {
        return line.rfind(head + " (", 0) == 0 && line.back() == ')' && line.find('@') != std::string::npos;
    };
    if (!contact(lines[3], "Code....Tobrenn")) return "code line: " + lines[3];
    if (!contact(lines[4], "Gfx.....Zarvokk")) return "gfx line: " + lines[4];
    if (lines[5] != "Music...Keltor / Grimhold") return "music line: " + lines[5];
    return "";
}

// The program reads its files from the current directory: the data folder.
std::string DataDir()
{
    struct stat st;
    if (stat(TESSALY_DATA_DIR, &st) == 0 && S_ISDIR(st.st_mode)) return TESSALY_DATA_DIR;
    // Before any data file has been made there is no folder; the start-up
    // and the end need none.
    return testing::TempDir();
}

using run_program::Input;
using run_program::Options;
using run_program::Outcome;
using run_program::Program;

std::string Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// "flip S P" for a black screen with an all-black DAC.
std::string BlackFlipLine()
{
    static const uint8_t zeros[64000] = {};
    return "flip " + Hex(Fnv1a64(zeros, 64000)) + " " + Hex(Fnv1a64(zeros, 768)) + "\n";
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

Options Headless(const std::string &trace)
{
    Options options;
    options.program = TESSALY_BINARY;
    options.dir = DataDir();
    options.input = Input::null;
    options.env = {{"TESSALY_DISPLAY", "none"}};
    options.trace = trace;
    return options;
}
}  // namespace

TEST(Program, HeadlessShowPrintsStartUpAndCreditsAndEndsWith1)
{
    ScratchFolder scratch("intro");
    std::string trace = scratch.Path("show_trace.txt");
    Program child;
    ASSERT_TRUE(child.Start(Headless(trace)));
    Outcome end = child.Finish(600000);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(child.Err(), "");
    ASSERT_EQ(child.Out().rfind(startUpLines, 0), 0u) << child.Out();
    // Stdout is a pipe: no clearing of the text screen is written.
    std::string rest = child.Out().substr(std::string(startUpLines).size());
    EXPECT_EQ(CheckCredits(rest), "") << rest;

    std::string lines = ReadWholeFile(trace);
    EXPECT_EQ(lines.rfind("mode 13\n" + BlackFlipLine(), 0), 0u) << lines.substr(0, 200);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines.substr(lines.size() - 8), "mode 03\n");
    EXPECT_EQ(Count(lines, "mode 13\n"), 1u);
    EXPECT_EQ(Count(lines, "mode 03\n"), 1u);
}

namespace {
struct NoMemory {
    const char *name;
    const char *failAlloc;
    const char *message;
};

class ProgramShortOfMemory : public testing::TestWithParam<NoMemory> {};
}  // namespace

// The two buffers' messages end without a newline; the display never leaves
// text mode.
TEST_P(ProgramShortOfMemory, PrintsTheBuffersMessageAndEndsWith1)
{
    ScratchFolder scratch("intro");
    std::string trace = scratch.Path("no_memory_trace.txt");
    Options options = Headless(trace);
    options.env.push_back({"TESSALY_FAIL_ALLOC", GetParam().failAlloc});
    Program child;
    ASSERT_TRUE(child.Start(options));
    Outcome end = child.Finish(60000);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(child.Out(), std::string(startUpLines) + GetParam().message);
    EXPECT_EQ(ReadWholeFile(trace), "");
}

INSTANTIATE_TEST_SUITE_P(Buffers, ProgramShortOfMemory,
                         testing::Values(NoMemory{"DoubleBuffer", "1", "\nNot enough memory to create double buffer."},
                                         NoMemory{"ScratchBuffer", "2",
                                                  "\nNot enough memory to create scratch double buffer."}),
                         [](const testing::TestParamInfo<NoMemory> &p) { return p.param.name; });

namespace {
struct NoDisplay {
    const char *name;
    const char *display;   // null: DISPLAY unset
};

class ProgramWithoutDisplay : public testing::TestWithParam<NoDisplay> {};
}  // namespace

// No window can be had: one line on standard error that says why and how to
// run headless, the start-up lines before it, exit code 1.
TEST_P(ProgramWithoutDisplay, SaysHowToRunHeadlessAndEndsWith1)
{
    Options options;
    options.program = TESSALY_BINARY;
    options.dir = DataDir();
    options.input = Input::null;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    if (GetParam().display) options.env = {{"DISPLAY", GetParam().display}};
    Program child;
    ASSERT_TRUE(child.Start(options));
    Outcome end = child.Finish(60000);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(child.Out(), startUpLines);
    ASSERT_FALSE(child.Err().empty());
    EXPECT_EQ(child.Err().find('\n'), child.Err().size() - 1) << child.Err();
    EXPECT_NE(child.Err().find("TESSALY_DISPLAY=none"), std::string::npos) << child.Err();
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramWithoutDisplay,
                         testing::Values(NoDisplay{"Unset", nullptr}, NoDisplay{"Unreachable", ":1999"}),
                         [](const testing::TestParamInfo<NoDisplay> &p) { return p.param.name; });

namespace {
// A run in a window's setting and the libraries it must (not) load, as the
// dynamic linker reports them (LD_DEBUG=files).
struct LoadCase {
    const char *name;
    std::vector<std::string> args;
    const char *input;
    bool loadsSdl;   // the SDL module and SDL itself, with the sound server's library
};

class ProgramLoads : public testing::TestWithParam<LoadCase> {};
}  // namespace

// SDL and what it pulls in (the display's libraries, ALSA) are loaded when a
// run first needs a window or an audio device, not at the start: a menu run
// that ends before the show loads none of them, although the setting asks
// for a window. A run that does try to open a window (none can be had here:
// no display) loads the module, which shows that the check sees a load.
TEST_P(ProgramLoads, SdlOnlyWhenAWindowOrADeviceIsOpened)
{
    const LoadCase &c = GetParam();
    Options options;
    options.program = TESSALY_BINARY;
    options.dir = DataDir();
    options.args = c.args;
    options.stdinText = c.input;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.env = {{"TESSALY_DISPLAY", "window"}, {"LD_DEBUG", "files"}};
    Outcome o = run_program::Run(options);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 1);
    ASSERT_NE(o.err.find("file=libc.so"), std::string::npos) << "no report of the dynamic linker:\n" << o.err;
    for (const char *library : {"tessaly-sdl.so", "libSDL2", "libasound"}) {
        EXPECT_EQ(o.err.find(library) != std::string::npos, c.loadsSdl) << library;
    }
    EXPECT_EQ(o.err.find("tessaly-openmpt.so"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramLoads,
                         testing::Values(LoadCase{"MenuEndingBeforeTheShow", {"-h"}, "9\n", false},
                                         LoadCase{"SilentShowWithoutADisplay", {}, "", true}),
                         [](const testing::TestParamInfo<LoadCase> &p) { return p.param.name; });

// On a terminal the switch to mode 3 clears the text screen (ANSI clear and
// home) before the credits.
TEST(Program, OnATerminalTheCreditsComeOnAClearedScreen)
{
    ScratchFolder scratch("intro");
    std::string trace = scratch.Path("terminal_trace.txt");
    Options options = Headless(trace);
    options.input = Input::terminal;
    Program child;
    ASSERT_TRUE(child.Start(options));
    Outcome end = child.Finish(600000);
    EXPECT_EQ(end.code, 1);
    size_t clear = child.Out().find("\x1b[2J\x1b[H");
    ASSERT_NE(clear, std::string::npos) << child.Out();
    EXPECT_LT(clear, child.Out().find("Music...Keltor / Grimhold"));
    EXPECT_GT(clear, child.Out().find("Using NoSound mode."));
}

namespace {
struct Interrupt {
    const char *name;
    int signal;
    bool typed;   // Ctrl+C typed on the terminal rather than sent by kill
};

class ProgramInterrupted : public testing::TestWithParam<Interrupt> {};
}  // namespace

// On a terminal, during the show (real clock): the orderly end from outside
// leaves the terminal as it was and prints no credits, and the program ends at
// once by the signal itself, as shells expect (status 128 + n).
TEST_P(ProgramInterrupted, CleansUpThenEndsByTheSignal)
{
    ScratchFolder scratch("intro");
    std::string trace = scratch.Path("interrupted_trace.txt");
    Options options = Headless(trace);
    options.input = Input::terminal;
    options.env.push_back({"TESSALY_CLOCK", "real"});
    Program child;
    ASSERT_TRUE(child.Start(options));
    struct termios before;
    ASSERT_EQ(tcgetattr(child.Terminal(), &before), 0);
    ASSERT_TRUE(child.WaitFor("Using NoSound mode.\r\n", 60000)) << child.Out();
    // The show has begun once the trace holds the first frame.
    for (int i = 0; i < 3000 && ReadWholeFile(trace).find("flip ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(ReadWholeFile(trace).find("mode 13\nflip "), std::string::npos);
    auto start = std::chrono::steady_clock::now();
    if (GetParam().typed) child.Write("\x03");
    else child.Signal(GetParam().signal);
    Outcome end = child.Finish(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.signal, GetParam().signal);
    EXPECT_EQ(child.Out().find("Music..."), std::string::npos) << child.Out();
    EXPECT_EQ(ReadWholeFile(trace).find("mode 03"), std::string::npos);
    struct termios after;
    ASSERT_EQ(tcgetattr(child.Terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramInterrupted,
                         testing::Values(Interrupt{"CtrlC", SIGINT, true}, Interrupt{"SIGINT", SIGINT, false},
                                         Interrupt{"SIGTERM", SIGTERM, false}),
                         [](const testing::TestParamInfo<Interrupt> &p) { return p.param.name; });

TEST(Trace, HashIsFnv1a64)
{
    struct Case {
        const char *text;
        uint64_t hash;
    } cases[] = {{"", 0xcbf29ce484222325ULL}, {"a", 0xaf63dc4c8601ec8cULL}, {"foobar", 0x85944171f73967e8ULL}};
    for (const Case &c : cases) {
        EXPECT_EQ(Fnv1a64(reinterpret_cast<const uint8_t *>(c.text), std::strlen(c.text)), c.hash) << c.text;
    }
}
