// The sound set-up: BLASTER and the manual menu, as values and as whole runs
// of the program (exact standard output and exit code).
#include "sound/setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/show_run.h"

namespace {
using showrun::exitCredits;
// Whole-run tests compare standard output character for character, so a changed space or newline
// in these strings fails them. This one opens the runs started without -h.
const char *const autodetectLines = "tessaly -h for manual sound setup\n\nAutodetecting sound...Done\n";
// Expected only when sound comes on; the silent runs and the refused answers must lack it.
const char *const loadedLine = "BWSB modplayer loaded...done\n\n";
const char *const cardMenu =
    "Intro released on April 3, 1999 at Varnacon\n\n"
    "Manual Sound Setup\n\n"
    "The sound in this intro only works for Sound Blaster-compatible cards\n\n"
    "Try adding the line\n"
    "SET BLASTER = A220 I10 D1\n"
    "to your autoexec.bat file, where \nA is the port in hex\n"
    "I is the interrupt\nD is the DMA\n\n"
    "Typical settings:  SB16: BLASTER=A220 I5  D1\n"
    "                  Awe64: BLASTER=A220 I10 D1\n\n"
    "Select number for sound card\n"
    "1)Sound Blaster\n"
    "2)No sound\n"
    "-->";
// Answer n stands for port 0x200 + n * 0x10, so 8 gives 0x280; an answer of 9 is refused.
const char *const portMenu =
    "Select number for sound port\n1) 210h\n2) 220h\n3) 230h\n4) 240h\n5) 250h\n6) 260h\n7) 270h\n8) 280h\n-->";
// The numbers on the left are the answers, those on the right the resulting lines: answering 4
// selects IRQ 10, and 8 is one past the end.
const char *const irqMenu =
    "\nSelect number for IRQ (interrupt)\n1)  2\n2)  5\n3)  7\n4) 10\n5) 11\n6) 12\n7) 15\n-->";
const char *const dmaMenu = "\nSelect number for DMA\n1)  0\n2)  1\n3)  3\n4)  5\n5)  6\n6)  7\n-->";

// The keys end both cube scenes and every later loop: a short show.
const char *const shortShow = "TESSALY_KEYS=1:qqq";

// Gives a test its own data folder to run the program in.
class SoundRun : public ::testing::Test {
protected:
    // Must stay declared before dir: members are initialised in declaration order, and dir takes
    // its path from this object.
    DataCopy folder_;
    std::string dir = folder_.Path();
};
}  // namespace

// ---- BLASTER ------------------------------------------------------------

struct BlasterCase {
    const char *value;
    int16_t port, irq, dma;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter as its
// BLASTER text instead of raw bytes.
void PrintTo(const BlasterCase &c, std::ostream *os)
{
    *os << '"' << c.value << '"';
}

class BlasterValues : public ::testing::TestWithParam<BlasterCase> {};

// Calls the detection in this process, so the 16-bit results can be checked directly rather than
// through printed text.
TEST_P(BlasterValues, GiveTheSettings)
{
    const BlasterCase &c = GetParam();
    // Settings are global; without the reset, a value left by an earlier case could pass for one
    // set by this call.
    soundSettings = SoundSettings{};
    setenv("BLASTER", c.value, 1);
    DetectSoundFromEnvironment();
    // Card 5 is expected even for values such as "A I D": being set is enough, whatever the text
    // holds.
    EXPECT_EQ(soundSettings.cardNumber, 5);
    EXPECT_EQ(soundSettings.basePort, c.port);
    EXPECT_EQ(soundSettings.irqLine, c.irq);
    EXPECT_EQ(soundSettings.dmaChannel, c.dma);
}

// The expected ports fit 512 + v % 200 / 10 * 16 in C integer arithmetic, where v is the number
// after A. 220 leaves 20, so 2 * 16 gives 544; 225 drops its last digit and gives 544 too; 330
// leaves 130 and gives 720. -220 leaves -20 and gives 480, and a missing number counts as 0 and
// gives 512. 65756 wraps to 220 in 16 bits, and 65541 to 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlasterValues,
    ::testing::Values(BlasterCase{"A220 I5 D1 H5 P330 T6", 544, 5, 1}, BlasterCase{"a240 i7 d3", 576, 7, 3},
                      BlasterCase{"A 220 I\t5 D  1", 544, 5, 1},   // blanks and a tab after the letter
                      BlasterCase{"A I D", 512, 0, 0},             // letters with no digits
                      BlasterCase{"T6 P330", 512, 0, 0},           // no A, I or D at all
                      BlasterCase{"A220 I5 D1 A240 I7 D3", 544, 5, 1},   // only the first counts
                      BlasterCase{"A210", 528, 0, 0}, BlasterCase{"A280", 640, 0, 0},
                      BlasterCase{"A300", 672, 0, 0}, BlasterCase{"A330", 720, 0, 0},
                      BlasterCase{"A225", 544, 0, 0}, BlasterCase{"A-220 I-5", 480, -5, 0},
                      BlasterCase{"A65756 I65541", 544, 5, 0},   // digits wrap in 16 bits
                      BlasterCase{"H5 D1", 512, 0, 1}));          // D is not taken from the H5 before it

TEST(BlasterMissing, MeansNoSound)
{
    // The three distinct values show whether a field was overwritten or swapped, and the card
    // starts at 5 so that the 0 expected below has to come from the call.
    soundSettings = SoundSettings{0, 1, 2, 3};
    soundSettings.cardNumber = 5;
    // The parameterised cases leave BLASTER set in this process, so it has to be removed here.
    unsetenv("BLASTER");
    DetectSoundFromEnvironment();
    EXPECT_EQ(soundSettings.cardNumber, 0);
    EXPECT_EQ(soundSettings.basePort, 1);   // left as they were
    EXPECT_EQ(soundSettings.irqLine, 2);
    EXPECT_EQ(soundSettings.dmaChannel, 3);
}

// The value must be echoed exactly as given, blanks and case included, even where the parsed
// numbers differ from the text.
TEST_F(SoundRun, BlasterRunsPrintTheValueAsFoundAndPlay)
{
    for (const char *value : {"A220 I5 D1 H5 P330 T6", "a240 i7 d3", "A 220 I5 D1", "A I D", "A220 A240 I5 I7 D1",
                              "A300 I5 D1", "A330 I5 D1", "A225 I5 D1"}) {
        SCOPED_TRACE(value);
        run_program::Outcome run = RunTessaly(dir, {std::string("BLASTER=") + value, shortShow});
        EXPECT_EQ(run.ExitCode(), 1);
        EXPECT_EQ(run.out, std::string(autodetectLines) + "BLASTER = " + value + "\n\n" + loadedLine + exitCredits);
        std::vector<std::string> engine = EngineLines(run.trace);
        // An assertion that stops the test, because front() on an empty vector is undefined.
        ASSERT_FALSE(engine.empty());
        EXPECT_EQ(engine.front(), "engine LoadDriver SB16.MSE");
    }
}

TEST_F(SoundRun, WithoutBlasterTheShowIsSilentAndTheEngineUntouched)
{
    run_program::Outcome run = RunTessaly(dir, {shortShow});
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.out, std::string(autodetectLines) +
                           "BLASTER not set\nPress -h for help on manual setup\nUsing NoSound mode.\n" + exitCredits);
    // Volume lines may still appear in a silent run; another engine call, such as loading a
    // driver, fails. An empty list passes as well.
    for (const std::string &line : EngineLines(run.trace)) {
        EXPECT_EQ(line.rfind("engine SetMusicVolume ", 0), 0u) << line;
    }
}

// ---- The manual menu ----------------------------------------------------

struct MenuValues {
    const char *input;
    int16_t port, irq, dma;
};

void PrintTo(const MenuValues &c, std::ostream *os)
{
    *os << "answers \"" << c.input << '"';
}

class ManualValues : public ::testing::TestWithParam<MenuValues> {};

// Feeds the menu through the real stdin of this process, with a temporary file in place of the
// keyboard.
TEST_P(ManualValues, GiveTheSettings)
{
    const MenuValues &c = GetParam();
    // A writable array, since mkstemp replaces the six X characters in place with a unique suffix.
    char path[] = "/tmp/tessaly-menu-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, c.input, std::strlen(c.input)), static_cast<ssize_t>(std::strlen(c.input)));
    close(fd);
    // Reopening also drops buffered input and the end-of-file state left by the previous case, so
    // the new answers are read from their start.
    ASSERT_NE(std::freopen(path, "r", stdin), nullptr);
    soundSettings = SoundSettings{};
    ManualSoundSetup();
    // Removes the name after the answers have been read; stdin stays attached to the file until
    // the next reopening.
    unlink(path);
    EXPECT_EQ(soundSettings.cardNumber, 5);
    EXPECT_EQ(soundSettings.basePort, c.port);
    EXPECT_EQ(soundSettings.irqLine, c.irq);
    EXPECT_EQ(soundSettings.dmaChannel, c.dma);
}

// Answers may be parted by blanks or newlines, and a leading plus sign is accepted. The DMA menu
// has six entries, so the seventh row repeats answer 6. In the last row the numbers wrap in 16
// bits: 65537 counts as 1, 65538 as 2 (IRQ 5) and 65539 as 3 (DMA 3).
INSTANTIATE_TEST_SUITE_P(Cases, ManualValues,
                         ::testing::Values(MenuValues{"1\n1\n1\n1\n", 0x210, 2, 0},
                                           MenuValues{"1\n2\n2\n2\n", 0x220, 5, 1},
                                           MenuValues{"1 3 3 3", 0x230, 7, 3},
                                           MenuValues{"  +1\n4\n4\n4\n", 0x240, 10, 5},
                                           MenuValues{"1\n5\n5\n5\n", 0x250, 11, 6},
                                           MenuValues{"1\n6\n6\n6\n", 0x260, 12, 7},
                                           MenuValues{"1\n7\n7\n6\n", 0x270, 15, 7},
                                           MenuValues{"65537\n8\n65538\n65539\n", 0x280, 5, 3}));

struct MenuRun {
    const char *what;
    const char *input;
    std::string out;   // standard output up to the end of the set-up
    // Decides whether the trace must begin with the driver load or may hold volume lines at most.
    bool soundOn;
    bool finishes;     // false: the set-up ends the program (exit code 1)
};

TEST_F(SoundRun, ManualMenuAnswersAsWholeRuns)
{
    // The prompts build on one another, so an answer refused at one stage is expected after the
    // full text of the stages before it. Typed answers do not appear, as piped input is not
    // echoed.
    const std::string card = cardMenu;
    const std::string toPort = card + portMenu;
    const std::string toIrq = toPort + irqMenu;
    const std::string toDma = toIrq + dmaMenu;
    const std::string noSound = "\n\nNoSound selected\n";
    const std::string badCard = "Invalid selection. Please setup the sound again\n";
    const std::string badPort = "Invalid port. Please setup the sound again\n";
    const std::string badIrq = "Invalid irq. Please setup the sound again\n";
    const std::string badDma = "Invalid DMA. Please setup the sound again\n";
    // The port, IRQ and DMA questions are tried with one past the last entry, 0, or input that
    // ends early, and refuse them alike. The card question differs: 0 means no sound there, just
    // as 2 does.
    const MenuRun cases[] = {
        {"card 2", "2\n", card + noSound, false, true},
        {"card 0", "0\n", card + noSound, false, true},
        {"card 1, the rest valid", "1\n2\n2\n2\n", toDma + "\n", true, true},
        {"card 3", "3\n", card + badCard, false, false},
        {"card -1", "-1\n", card + badCard, false, false},
        {"card letters", "yes\n", card + badCard, false, false},
        {"card end of input", "", card + badCard, false, false},
        {"port 9", "1\n9\n", toPort + badPort, false, false},
        {"port 0", "1\n0\n", toPort + badPort, false, false},
        {"port -1", "1\n-1\n", toPort + badPort, false, false},
        {"port letters", "1\nx\n", toPort + badPort, false, false},
        {"port end of input", "1\n", toPort + badPort, false, false},
        {"irq 8", "1\n2\n8\n", toIrq + badIrq, false, false},
        {"irq 0", "1\n2\n0\n", toIrq + badIrq, false, false},
        {"irq end of input", "1\n2\n", toIrq + badIrq, false, false},
        {"dma 7", "1\n2\n2\n7\n", toDma + badDma, false, false},
        {"dma 0", "1\n2\n2\n0\n", toDma + badDma, false, false},
        {"dma letters", "1\n2\n2\nD1\n", toDma + badDma, false, false},
        {"dma end of input", "1\n2\n2\n", toDma + badDma, false, false},
    };
    for (const MenuRun &c : cases) {
        SCOPED_TRACE(c.what);
        run_program::Outcome run = RunTessaly(dir, {shortShow}, c.input, {"-h"});
        // Finished shows and refused answers both exit with 1, so the output and the trace have to
        // tell them apart.
        EXPECT_EQ(run.ExitCode(), 1);
        std::string expected = c.out;
        // A refused answer ends the output at its error message, with no credits after it.
        if (c.finishes) expected += std::string(c.soundOn ? loadedLine : "") + exitCredits;
        EXPECT_EQ(run.out, expected);
        std::vector<std::string> engine = EngineLines(run.trace);
        if (c.soundOn) {
            ASSERT_FALSE(engine.empty());
            EXPECT_EQ(engine.front(), "engine LoadDriver SB16.MSE");
        } else {
            for (const std::string &line : engine) EXPECT_EQ(line.rfind("engine SetMusicVolume ", 0), 0u) << line;
        }
        // A refused set-up must end before the program switches to the graphics mode, which the
        // trace would record as this line.
        if (!c.finishes) {
            EXPECT_EQ(run.trace.find("mode 13"), std::string::npos);
        }
    }
}
