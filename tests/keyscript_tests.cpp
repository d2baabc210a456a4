// The key script of headless runs and the keyboard queue it fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_machine.h"
#include "gfx/double_buffer.h"
#include "platform/keyboard.h"
#include "platform/keyscript.h"
#include "platform/machine.h"
#include "tests/run_program.h"

namespace {
// One script and the items it must parse into, in the order the script lists them.
struct Parsed {
    const char *script;
    std::vector<KeyScriptItem> items;
};

class KeyScriptParses : public testing::TestWithParam<Parsed> {};

// Spells each byte as a decimal number and a space, so "\0H" becomes "0 72 ". A failed comparison
// then shows control bytes and zeros that would be lost in plain text.
std::string Bytes(const std::string &s)
{
    std::string out;
    // Without the cast, byte 0xff would print as -1 where char is signed.
    for (char c : s) out += std::to_string(static_cast<unsigned char>(c)) + " ";
    return out;
}
}  // namespace

TEST_P(KeyScriptParses, IntoItemsWithEscapesResolved)
{
    const Parsed &c = GetParam();
    std::vector<KeyScriptItem> items;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.script, &items, &error)) << c.script << ": " << error;
    // A fatal check, because the loop below indexes c.items by the parsed count.
    ASSERT_EQ(items.size(), c.items.size()) << c.script;
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].flip, c.items[i].flip) << c.script << " item " << i;
        EXPECT_EQ(Bytes(items[i].keys), Bytes(c.items[i].keys)) << c.script << " item " << i;
    }
}

// The scripts are C++ literals, so "\\x41" is a backslash followed by x41. The expected zero byte
// needs std::string's length argument, since a plain literal would end at it.
INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScriptParses,
    testing::Values(Parsed{"", {}}, Parsed{"5:q", {{5, "q"}}}, Parsed{"0:ab", {{0, "ab"}}},
                    Parsed{"1:a,300:xyz", {{1, "a"}, {300, "xyz"}}},
                    Parsed{"7:b,2:a,7:c", {{7, "b"}, {2, "a"}, {7, "c"}}},   // script order kept
                    Parsed{"3:", {{3, ""}}},                                   // no keys at all
                    Parsed{"1:\\x41", {{1, "A"}}}, Parsed{"1:\\x0d\\x1B", {{1, "\r\x1b"}}},
                    Parsed{"1:\\x00\\x48", {{1, std::string("\0H", 2)}}},      // an extended key
                    Parsed{"1:\\xff", {{1, "\xff"}}},
                    Parsed{"1:a\\,b,2:c", {{1, "a,b"}, {2, "c"}}},             // an escaped comma
                    Parsed{"1:\\\\", {{1, "\\"}}}, Parsed{"1:\\\\,2:x", {{1, "\\"}, {2, "x"}}},
                    Parsed{"1:\\q", {{1, "\\q"}}},                             // any other backslash
                    Parsed{"1:\\x4", {{1, "\\x4"}}},                           // two digits or none
                    Parsed{"1:\\x4g", {{1, "\\x4g"}}}, Parsed{"1:\\xg0", {{1, "\\xg0"}}},
                    Parsed{"1:\\x414", {{1, "A4"}}},                           // exactly two
                    Parsed{"1:a\\", {{1, "a\\"}}},                             // a backslash at the end
                    Parsed{"1:a:b", {{1, "a:b"}}}, Parsed{"1: a", {{1, " a"}}},
                    Parsed{"007:x", {{7, "x"}}}));

namespace {
class KeyScriptRefuses : public testing::TestWithParam<const char *> {};
}  // namespace

TEST_P(KeyScriptRefuses, MalformedScriptsWithAReason)
{
    std::vector<KeyScriptItem> items;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(GetParam(), &items, &error)) << GetParam();
    EXPECT_FALSE(error.empty());
    // A line break inside the reason would spoil the single line a refused run must print.
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// A comma without a backslash starts a new item that needs its own flip number, so leading,
// trailing and doubled commas are refused. A blank before the number is refused too, though after
// the colon it counts as a key. The last script's number has twenty digits, too many for 64 bits.
INSTANTIATE_TEST_SUITE_P(Scripts, KeyScriptRefuses,
                         testing::Values("q", ":q", "x:q", "1", "1q", "-1:q", " 1:q", "1:a,", "1:a,,2:b", ",1:a",
                                         "1:a, 2:b", "+1:a", "99999999999999999999:a"));

namespace {
// Empties the queue before starting, so keys left by an earlier test do not mix in. Draining after
// the start would swallow the keys of flip 0.
void StartHeadless(const char *script)
{
    while (KeyWaiting()) KeyRead();
    StartHeadlessMachine({.clock = clockVirtual, .pace = paceFast, .keyScript = script});
}

// Takes one character for each KeyRead, so an extended key gives two: a zero and then its code.
std::string Drain()
{
    std::string keys;
    while (KeyWaiting()) keys += static_cast<char>(KeyRead());
    return keys;
}
}  // namespace

// Keys join the queue right after the Nth flip (flip 0: at the start), items
// of the same flip in script order, whatever order the script lists flips in.
TEST(KeyScriptFeed, KeysJoinAfterTheirFlip)
{
    StartHeadless("3:c,0:a,1:b,3:d,5:\\x00\\x3b");
    // Read before the first flip, or "a" would turn up together with the "b" of flip 1.
    EXPECT_EQ(Drain(), "a");
    ASSERT_EQ(CreateDoubleBuffer(200), 1);
    std::vector<std::string> afterFlip;
    // One flip more than the script's last, 5, to show that nothing is fed again afterwards.
    for (int flip = 1; flip <= 6; ++flip) {
        FlipToScreen(doubleBufferPixels);
        afterFlip.push_back(Drain());
    }
    FreeDoubleBuffer();
    std::vector<std::string> expected = {"b", "", "cd", "", std::string("\0;", 2), ""};
    EXPECT_EQ(afterFlip, expected);
}

TEST(Keyboard, KeyWaitingNeverConsumes)
{
    StartHeadless(nullptr);
    EXPECT_EQ(KeyWaiting(), 0);
    KeyPush('x');
    // A zero at the head of the queue must still count as a waiting key, which the check after the
    // first read proves.
    KeyPush(0);
    KeyPush(0x48);
    // Three keys are queued, yet the answer is 1: it is a flag and not a count.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(KeyWaiting(), 1);
    EXPECT_EQ(KeyRead(), 'x');
    EXPECT_EQ(KeyWaiting(), 1);
    EXPECT_EQ(KeyRead(), 0);
    EXPECT_EQ(KeyRead(), 0x48);
    EXPECT_EQ(KeyWaiting(), 0);
}

// A malformed script is refused before the program starts: one line on
// standard error, nothing on standard output, exit code 64.
TEST(KeyScriptRun, MalformedScriptEndsTheProgramWith64)
{
    for (const char *script : {"q", "1:a,", "x:1"}) {
        run_program::Program child;
        run_program::Options options;
        options.program = TESSALY_BINARY;
        options.env = {{"TESSALY_DISPLAY", "none"}, {"TESSALY_KEYS", script}};
        options.input = run_program::Input::null;
        ASSERT_TRUE(child.Start(options));
        run_program::Outcome end = child.Finish(20000);
        EXPECT_TRUE(end.exited) << script;
        EXPECT_EQ(end.code, 64) << script;
        EXPECT_EQ(child.Out(), "") << script;
        // Must be fatal: on empty text both find and size() - 1 give npos, so the next check would
        // pass.
        ASSERT_FALSE(child.Err().empty()) << script;
        // The first line break is also the last character, so there is exactly one complete line.
        EXPECT_EQ(child.Err().find('\n'), child.Err().size() - 1) << child.Err();
        EXPECT_NE(child.Err().find("TESSALY_KEYS"), std::string::npos) << child.Err();
    }
}
