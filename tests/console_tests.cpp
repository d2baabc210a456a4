// The console's key wait and the orderly end from outside, run in the
// platform probe as a process: from a pipe, from nothing, from a terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "tests/run_program.h"

namespace {
const std::string probe = std::string(TESSALY_PROBE_DIR) + "/platform_probe";

using run_program::Input;
using run_program::Options;
using run_program::Outcome;
using run_program::Program;

Options Probe(std::initializer_list<std::string> args)
{
    Options options;
    options.program = probe;
    options.args = args;
    options.input = Input::pipe;
    options.env = {{"TESSALY_DISPLAY", "none"}};
    return options;
}

// Waits until the terminal is in raw mode (the probe's key wait has begun).
bool WaitForRawMode(int terminal)
{
    return run_program::WaitForRawMode(terminal, 5000);
}
}  // namespace

// Standard input that is not a terminal: the next character of the stream.
TEST(ConsoleKey, FromAPipeIsTheNextCharacter)
{
    Program child;
    ASSERT_TRUE(child.Start(Probe({"read-key"})));
    child.Write("xy");
    child.CloseStdin();
    Outcome end = child.Finish(30000);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(child.Out(), "waiting\n120\n");
}

// At the end of input a key wait returns at once: no run without a keyboard
// hangs.
TEST(ConsoleKey, AtTheEndOfInputReturnsAtOnce)
{
    for (bool nullInput : {true, false}) {
        Options options = Probe({"read-key"});
        options.input = nullInput ? Input::null : Input::pipe;
        Program child;
        ASSERT_TRUE(child.Start(options));
        child.CloseStdin();
        Outcome end = child.Finish(30000);
        EXPECT_FALSE(end.hung);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(child.Out(), "waiting\n-1\n");
    }
}

// On a terminal: a fresh key, read raw and without echo; what was typed
// before the wait is not a key; the terminal is as it was afterwards.
TEST(ConsoleKey, OnATerminalAFreshRawKeyWithoutEcho)
{
    Options options = Probe({"read-key"});
    options.input = Input::terminal;
    Program child;
    ASSERT_TRUE(child.Start(options));
    struct termios before;
    ASSERT_EQ(tcgetattr(child.Terminal(), &before), 0);
    child.Write("ab");   // left in the line before the wait: not a key
    ASSERT_TRUE(child.WaitFor("waiting\r\n", 30000)) << child.Out();
    ASSERT_TRUE(WaitForRawMode(child.Terminal()));
    // The wait throws away what was typed before right after going raw.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    child.Write("k");
    ASSERT_TRUE(child.WaitFor("107\r\n", 30000)) << child.Out();
    Outcome end = child.Finish(30000);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(child.Out().find('k'), std::string::npos) << "echoed: " << child.Out();
    struct termios after;
    ASSERT_EQ(tcgetattr(child.Terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// Ctrl+C during the raw key wait: the program's abort handler runs, the
// terminal is restored, and the process ends by SIGINT.
TEST(ConsoleKey, CtrlCDuringTheWaitRestoresTheTerminal)
{
    Options options = Probe({"read-key"});
    options.input = Input::terminal;
    Program child;
    ASSERT_TRUE(child.Start(options));
    struct termios before;
    ASSERT_EQ(tcgetattr(child.Terminal(), &before), 0);
    ASSERT_TRUE(child.WaitFor("waiting\r\n", 30000));
    ASSERT_TRUE(WaitForRawMode(child.Terminal()));
    child.Write("\x03");
    Outcome end = child.Finish(30000);
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_NE(child.Out().find("abort handler"), std::string::npos) << child.Out();
    EXPECT_NE(child.Out().find("exit step"), std::string::npos) << child.Out();
    struct termios after;
    ASSERT_EQ(tcgetattr(child.Terminal(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

namespace {
class SignalDuringAWait : public testing::TestWithParam<int> {};
}  // namespace

// A signal during a real-clock wait: abort handler, then the stand-in's exit
// steps, then the end by the signal.
TEST_P(SignalDuringAWait, RunsTheOrderlyEndThenEndsByTheSignal)
{
    Options options = Probe({"wait-ticks", "2000"});
    options.env.push_back({"TESSALY_CLOCK", "real"});
    Program child;
    ASSERT_TRUE(child.Start(options));
    ASSERT_TRUE(child.WaitFor("waiting\n", 30000));
    auto start = std::chrono::steady_clock::now();
    child.Signal(GetParam());
    Outcome end = child.Finish(30000);
    // At once: long before the 110 seconds of the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.signal, GetParam());
    EXPECT_EQ(child.Out(), "waiting\nabort handler\n");
    EXPECT_EQ(child.Err(), "exit step\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringAWait, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int> &p) {
                             return std::string(p.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });
