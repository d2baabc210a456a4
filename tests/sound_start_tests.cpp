// Music start-up as whole runs of the program: every engine message reached
// by a crafted driver or module file or a device that cannot open, the show
// then running in silence, the channel count handed to the output, and the
// music stopped on every way out.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/shared/wav.h"
#include "sound/engine/driver_format.h"
#include "sound/engine/gdm_format.h"
#include "tests/show_run.h"
#include "tools/common/driver_writer.h"
#include "tools/common/gdm_writer.h"

namespace {
using showrun::exitCredits;
// The start of standard output in the runs here that set BLASTER to A220 I5 D1. The tests compare
// the whole output, so these lines come first in the expected text, ahead of any message.
const char *const blasterLines =
    "tessaly -h for manual sound setup\n\nAutodetecting sound...Done\nBLASTER = A220 I5 D1\n\n";
// Expected after a failed driver or module load as well as after a good one. It is left out of the
// expected text only when the module file does not exist, because the program then ends before the
// show.
const char *const loadedLine = "BWSB modplayer loaded...done\n\n";
// The four calls that close the engine's part of the trace, in this order. They are expected even
// when the driver was refused and nothing was loaded or started, so a test adds them to whatever
// calls came before.
const std::vector<std::string> stopLines = {"engine StopMusic", "engine StopOutput", "engine FreeModule",
                                            "engine UnloadDriver"};
// A well-formed driver. Tests copy it and change one thing, in the description or in the file
// bytes made from it, so that the expected message can come from that change alone.
const DriverDescription sb16 = {"Sound Blaster 16", "1.00", 5000, 45454, 256, 16384, 2, 16};

// A module of `channels` channels (all panned to the centre).
std::vector<uint8_t> ModuleBytes(int channels)
{
    GdmModule m = EmptyGdmModule();
    // The panning entries decide the channel count the program is expected to find. With 4
    // channels, entries 0 to 3 become 8 and the rest stay as EmptyGdmModule left them.
    for (int c = 0; c < channels; ++c) m.panning[c] = 8;
    m.orders = {0};
    m.patterns.resize(1);
    GdmSample s;
    s.loop = true;
    s.loopEnd = 16;
    // One sine cycle over 16 frames, the same length as the loop, so the sample repeats without a
    // jump. Frame 0 is 0, frame 4 is 8000 and frame 12 is -8000.
    for (int i = 0; i < 16; ++i) s.frames.push_back(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI / 16)));
    m.samples = {s};
    std::vector<uint8_t> bytes;
    std::string error;
    // An ASSERT cannot stand here, because it returns without a value and this function returns
    // one. A failed write is therefore noted and the test goes on with whatever is in bytes.
    EXPECT_TRUE(WriteGdm(m, &bytes, &error)) << error;
    return bytes;
}

// The engine lines without the credits' volume calls.
std::vector<std::string> EngineCalls(const std::string &trace)
{
    // The fade's volume lines would fall between StartMusic and the stop calls. Without them a
    // run's calls can be compared with one fixed list.
    std::vector<std::string> lines;
    for (const std::string &line : EngineLines(trace)) {
        if (line.rfind("engine SetMusicVolume ", 0) != 0) lines.push_back(line);
    }
    return lines;
}

// Takes the first list by value and extends that copy, so a shared list such as stopLines can be
// passed as either argument and stays unchanged.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string> &rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

class SoundStart : public ::testing::Test {
protected:
    // Runs the program in the current dir with the test's variables and a fixed sound card. The
    // keys shorten the show: after the first flip, two q end the two zoom steps, and the third
    // stays waiting, which makes the fan and the spinning cube draw no frames.
    run_program::Outcome Run(std::vector<std::string> env = {})
    {
        env.push_back("BLASTER=A220 I5 D1");
        env.push_back("TESSALY_KEYS=1:qqq");
        return RunTessaly(dir, env);
    }
    // Must stay declared before dir, since members are initialised in the order of declaration and
    // dir takes its path from this folder. The fixture is built anew for each test, so a file
    // damaged in one test does not reach the next.
    DataCopy folder_;
    std::string dir = folder_.Path();
};

struct DriverMessage {
    const char *what;
    // Changes the driver file in the folder it is given. As a plain function pointer it takes only
    // lambdas without captures; sb16 can still be used in them because it is at namespace scope.
    void (*craft)(const std::string &dir);
    const char *audioDriver;
    const char *message;
};
}  // namespace

TEST_F(SoundStart, PlaysWithTheDataFiles)
{
    std::string tune = ReadWholeFile(std::string(TESSALY_DATA_DIR) + "/ascensio.gdm");
    // The loop below reads bytes of the header, so a missing or short file has to end the test
    // here.
    ASSERT_GE(tune.size(), static_cast<size_t>(gdmHeaderBytes));
    int used = 0;
    // A channel counts as used when its pan map byte is not 255. The cast matters where char is
    // signed: byte 255 would read as -1, never equal 255, and all 32 channels would be counted.
    for (int c = 0; c < 32; ++c) used += static_cast<uint8_t>(tune[static_cast<size_t>(gdmPanMapOffset + c)]) != 255;
    run_program::Outcome run = Run();
    // 1 is the exit code of a normal run of the show, not a sign of failure.
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.out, std::string(blasterLines) + loadedLine + exitCredits);
    EXPECT_EQ(EngineCalls(run.trace),
              Then({"engine LoadDriver SB16.MSE", "engine EmsPresent", "engine LoadModule",
                    "engine StartOutput " + std::to_string(used) + " 0", "engine StartMusic"},
                   stopLines));
}

TEST_F(SoundStart, EveryDriverMessageThenASilentShow)
{
    const DriverMessage cases[] = {
        {"no driver file", [](const std::string &d) { std::filesystem::remove(d + "/SB16.MSE"); }, "dummy",
         "MSE has invalid identification string (corrupt/non-existant)\n"},
        {"a directory in its place",
         [](const std::string &d) {
             // The file has to go first, because a directory cannot be created under a name that a
             // file still holds.
             std::filesystem::remove(d + "/SB16.MSE");
             std::filesystem::create_directory(d + "/SB16.MSE");
         },
         "dummy", "MSE has invalid identification string (corrupt/non-existant)\n"},
        {"a wrong identification",
         [](const std::string &d) {
             std::vector<uint8_t> b = DriverFileBytes(sb16);
             b[driverIdTwoOffset] = 'a';
             WriteWholeFile(d + "/SB16.MSE", b);
         },
         "dummy", "MSE has invalid identification string (corrupt/non-existant)\n"},
        {"a file cut short",
         [](const std::string &d) {
             std::vector<uint8_t> b = DriverFileBytes(sb16);
             // Only the end is cut, so the identification still passes and the failure is met
             // later, in reading the rest.
             b.resize(b.size() - 4);
             WriteWholeFile(d + "/SB16.MSE", b);
         },
         "dummy", "MSE disk read failure\n"},
        {"one entry point",
         [](const std::string &d) {
             std::vector<uint8_t> b = DriverFileBytes(sb16);
             b[driverEntryCountOffset] = 0;
             WriteWholeFile(d + "/SB16.MSE", b);
         },
         "dummy", "Unknown error on MSE startup 5\n"},
        {"a start record for an output the engine cannot make",
         [](const std::string &d) {
             DriverDescription mono12 = sb16;
             mono12.output.bits = 12;
             WriteWholeFile(d + "/SB16.MSE", DriverFileBytes(mono12));
         },
         "dummy", "Unknown error on MSE startup 13\n"},
        {"a device that cannot open", [](const std::string &) {}, "no-such-audio-driver",
         "Sound device does not respond\n"},
    };
    for (const DriverMessage &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an intact copy. The second case leaves a directory where the driver was,
        // and the last one crafts nothing and relies on a good driver to reach the device that
        // cannot open.
        DataCopy fresh;
        dir = fresh.Path();
        c.craft(dir);
        run_program::Outcome run = Run({std::string("SDL_AUDIODRIVER=") + c.audioDriver});
        EXPECT_EQ(run.ExitCode(), 1);
        EXPECT_EQ(run.out, std::string(blasterLines) + c.message + loadedLine + exitCredits);
        // After a driver failure the module is not tried: neither EmsPresent nor LoadModule
        // appears, though the output still holds the loaded line.
        EXPECT_EQ(EngineCalls(run.trace), Then({"engine LoadDriver SB16.MSE"}, stopLines));
        EXPECT_NE(run.trace.find("mode 13"), std::string::npos) << "the show ran";
    }
}

// A driver's buffer range, on SDL's dummy device (which takes a power of two
// frames only): a range that holds a power of two plays, whatever size in it
// is nearest to the start-up's 1,024; one that holds none is refused with 13
// and the show runs silent. Never a crash.
TEST_F(SoundStart, ADriversBufferRangeGivesAPowerOfTwoOrIsRefused)
{
    struct Range {
        uint16_t smallest, largest;
        bool plays;
    };
    // What counts is whether a power of two lies between the two ends, both included. 1025 to 3000
    // holds 2048 and plays; 1025 to 2000 lies between 1024 and 2048, holds none and is refused.
    // 8448 to 30000 plays through 16384.
    const Range cases[] = {
        {64, 64, true},       {1024, 1024, true},  {32768, 32768, true}, {100, 1000, true},
        {1025, 3000, true},   {8448, 30000, true}, {2000, 32768, true},  {100, 100, false},
        {768, 768, false},    {1000, 1000, false}, {1025, 1025, false},  {1025, 2000, false},
        {2000, 2000, false},  {3000, 3000, false}, {8448, 8448, false},  {10000, 10000, false},
        {20000, 20000, false}, {30000, 30000, false},
    };
    for (const Range &c : cases) {
        SCOPED_TRACE(std::to_string(c.smallest) + " to " + std::to_string(c.largest) + " frames");
        DriverDescription card = sb16;
        card.output.smallestBufferFrames = c.smallest;
        card.output.largestBufferFrames = c.largest;
        // The same folder serves all cases, since each one overwrites the whole driver file.
        WriteWholeFile(dir + "/SB16.MSE", DriverFileBytes(card));
        run_program::Outcome run = Run();
        EXPECT_EQ(run.ExitCode(), 1) << run_program::Describe(run);
        if (c.plays) {
            EXPECT_EQ(run.out, std::string(blasterLines) + loadedLine + exitCredits);
            EXPECT_NE(run.trace.find("engine StartMusic"), std::string::npos);
        } else {
            EXPECT_EQ(run.out,
                      std::string(blasterLines) + "Unknown error on MSE startup 13\n" + loadedLine + exitCredits);
            EXPECT_EQ(EngineCalls(run.trace), Then({"engine LoadDriver SB16.MSE"}, stopLines));
        }
        EXPECT_NE(run.trace.find("mode 13"), std::string::npos) << "the show ran";
    }
}

TEST_F(SoundStart, EveryModuleMessageThenASilentShow)
{
    struct {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *message;
    } cases[] = {
        {"a text file", std::vector<uint8_t>(2000, 'x'), "Could not autodetect module type\n"},
        {"an empty file", {}, "Could not autodetect module type\n"},
        {"a bad format ID", ModuleBytes(4), "Bad format ID\n"},
        {"a module cut short", ModuleBytes(4), "Module is corrupt\n"},
        {"packed samples", ModuleBytes(4), "Cannot unpack samples\n"},
    };
    // The three lines of damage below find their cases by position, so adding or moving a row
    // above them means changing these indexes too.
    cases[2].bytes[gdmFormatIdOffset] = 'g';
    cases[3].bytes.resize(cases[3].bytes.size() - 1);
    // The offset of the sample headers is put together from two bytes, low byte first: 0x34 then
    // 0x12 gives 0x1234. That is enough for an offset below 65,536, as in this small module.
    uint32_t headers = static_cast<uint32_t>(cases[4].bytes[gdmSampleHeaderOffsetField] |
                                             (cases[4].bytes[gdmSampleHeaderOffsetField + 1] << 8));
    // Sets the packed flag of the first sample and keeps its other flags.
    cases[4].bytes[headers + gdmSampleFlagsField] |= gdmSampleFlagPacked;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(dir + "/ascensio.gdm", c.bytes);
        run_program::Outcome run = Run();
        EXPECT_EQ(run.ExitCode(), 1);
        EXPECT_EQ(run.out, std::string(blasterLines) + c.message + loadedLine + exitCredits);
        // The driver has loaded by now, so the calls go as far as LoadModule. A refused module
        // means no StartOutput and no StartMusic, but the four stop calls still follow.
        EXPECT_EQ(EngineCalls(run.trace),
                  Then({"engine LoadDriver SB16.MSE", "engine EmsPresent", "engine LoadModule"}, stopLines));
        EXPECT_NE(run.trace.find("mode 13"), std::string::npos) << "the show ran";
    }
}

// A module larger than the memory the run may have (a file of 64 MiB, the
// most a module may hold, mostly a hole, under a cap of 60 MB): "Out of
// memory", then a silent show.
TEST_F(SoundStart, AModuleLargerThanTheMemoryIsOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves a very large range of addresses for its shadow memory, so a
    // program built with it cannot start under such a cap.
    GTEST_SKIP() << "no memory caps under AddressSanitizer";
#endif
    WriteWholeFile(dir + "/ascensio.gdm", ModuleBytes(4));
    // The file keeps its valid start and grows to 67,108,864 bytes; the added part reads as zeros
    // and takes almost no disk space. The cap below is 62,914,560 bytes for the whole program, so
    // the file can never fit in it.
    ASSERT_EQ(truncate((dir + "/ascensio.gdm").c_str(), 64L << 20), 0);
    // Built by hand because the fixture's Run has no way to pass a memory cap. The card, the keys
    // and the time limit repeat what Run and RunTessaly set.
    run_program::Options capped = run_program::Tessaly(dir, {"BLASTER=A220 I5 D1", "TESSALY_KEYS=1:qqq"});
    capped.addressSpaceBytes = size_t{60} << 20;
    capped.timeoutSeconds = 600;
    run_program::Outcome run = run_program::Run(capped);
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.out, std::string(blasterLines) + "Out of memory\n" + loadedLine + exitCredits);
    EXPECT_EQ(EngineCalls(run.trace),
              Then({"engine LoadDriver SB16.MSE", "engine EmsPresent", "engine LoadModule"}, stopLines));
    EXPECT_NE(run.trace.find("mode 13"), std::string::npos) << "the show ran";
}

TEST_F(SoundStart, OutputStartsWithTheChannelsTheModuleUses)
{
    // 32 fills the whole pan map. 0 leaves it without a used channel, and the output and the music
    // are still expected to start.
    for (int channels : {4, 32, 0}) {
        SCOPED_TRACE(channels);
        WriteWholeFile(dir + "/ascensio.gdm", ModuleBytes(channels));
        run_program::Outcome run = Run();
        EXPECT_EQ(run.ExitCode(), 1);
        EXPECT_EQ(run.out, std::string(blasterLines) + loadedLine + exitCredits);
        EXPECT_EQ(EngineCalls(run.trace),
                  Then({"engine LoadDriver SB16.MSE", "engine EmsPresent", "engine LoadModule",
                        "engine StartOutput " + std::to_string(channels) + " 0", "engine StartMusic"},
                       stopLines));
    }
}

TEST_F(SoundStart, AMissingModuleEndsTheProgramAndStopsTheSound)
{
    // A file that does not exist is treated differently from an empty one: the empty one gives a
    // message and a silent show, this one ends the program before LoadModule and before the
    // graphics mode is set.
    std::filesystem::remove(dir + "/ascensio.gdm");
    run_program::Outcome run = Run();
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(run.out, std::string(blasterLines) + "Can't find the file ascensio.gdm\nPress any key to continue\n" +
                           exitCredits);
    EXPECT_EQ(EngineCalls(run.trace), Then({"engine LoadDriver SB16.MSE"}, stopLines));
    EXPECT_EQ(run.trace.find("mode 13"), std::string::npos);
}

TEST_F(SoundStart, NoMemoryForTheBuffersStopsTheSound)
{
    struct {
        const char *fail;
        const char *message;
    } cases[] = {{"1", "\nNot enough memory to create double buffer."},
                 {"2", "\nNot enough memory to create scratch double buffer."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fail);
        run_program::Outcome run = Run({std::string("TESSALY_FAIL_ALLOC=") + c.fail});
        EXPECT_EQ(run.ExitCode(), 1);
        // The output stops at the message, without the credits text that the other ways out print.
        EXPECT_EQ(run.out, std::string(blasterLines) + loadedLine + c.message);
        std::vector<std::string> calls = EngineCalls(run.trace);
        // The comparison below steps back four places from the end, which is valid only when there
        // are at least four calls.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()), stopLines);
    }
}

// A stop from outside (SIGTERM) during the show on the real clock: the music
// is stopped before the program ends.
TEST_F(SoundStart, AStopFromOutsideStopsTheSound)
{
    run_program::Program child;
    // No keys are given, so the show runs at full length and is still going when the signal
    // arrives.
    ASSERT_TRUE(child.Start(run_program::Tessaly(dir, {"BLASTER=A220 I5 D1", "TESSALY_CLOCK=real"})));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The trace file is read again and again while the program writes it, until the graphics mode
    // shows that the show has begun. After 20 seconds the wait gives up and the signal is sent
    // anyway; the checks below then decide.
    while (ReadWholeFile(dir + "/.trace").find("mode 13") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    child.Signal(SIGTERM);
    run_program::Outcome run = child.Finish(600000);
    std::vector<std::string> calls = EngineCalls(run.trace);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()), stopLines);
    // Two endings are accepted: exit code 1, or 128 + 15 = 143. ExitCode gives 143 both for a
    // program ended by SIGTERM and for one that exits with that code itself.
    EXPECT_TRUE(run.ExitCode() == 1 || run.ExitCode() == 128 + SIGTERM) << run.ExitCode();
}

// The whole show on the virtual clock through the offline sink, as the
// recorder plays it (the engine's path to a device, without the device): the
// music sounds from start to end, and the credits' fade takes it down to the
// last volume step (4 of 64) without cutting it off. SDL's own device is
// played to on the real clock by the engine's disk-driver test.
TEST_F(SoundStart, TheWholeShowsOutputEndsInTheCreditsFade)
{
    // The recorder is given its trace file as an argument, not through Options::trace, so the
    // outcome's own trace stays empty and the file is read below. Unlike the show program, it ends
    // with 0 on success.
    run_program::Options record;
    record.program = TESSALY_RECORD_BINARY;
    record.args = {"--data", dir, "--wav", dir + "/show.wav", "--trace", dir + "/show.trace", "--no-progress"};
    run_program::Outcome run = run_program::Run(record);
    ASSERT_EQ(run.ExitCode(), 0) << run_program::Describe(run);
    std::vector<std::string> volumes;
    for (const std::string &line : EngineLines(ReadWholeFile(dir + "/show.trace"))) {
        // 22 is the length of the prefix with its trailing space, so what is left is the volume as
        // text.
        if (line.rfind("engine SetMusicVolume ", 0) == 0) volumes.push_back(line.substr(22));
    }
    ASSERT_FALSE(volumes.empty()) << "the credits set the volume";
    ASSERT_EQ(volumes.back(), "4");

    int rateHz = 0;
    std::vector<int16_t> s;
    ASSERT_TRUE(WavRead(ReadWholeFile(dir + "/show.wav"), &rateHz, &s));
    const size_t rate = static_cast<size_t>(rateHz);
    // Left and right samples alternate, so two make a frame. At 44,100 frames a second, 882,000
    // samples are 441,000 frames, or 10 seconds; a part of a second at the end is dropped.
    size_t seconds = s.size() / 2 / rate;
    ASSERT_GE(seconds, 40u) << "the show's sound lasts as long as the show";
    // The root mean square of both channels over a stretch of frames, in sample units: a steady
    // 300 gives 300. The sum is a double because the squares of a second of sound would overflow
    // an int.
    auto level = [&](size_t fromFrame, size_t frames) {
        double sum = 0;
        for (size_t i = fromFrame * 2; i < (fromFrame + frames) * 2; ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / static_cast<double>(frames * 2));
    };
    // Before the fade (the last 8 s hold it), every second sounds.
    double loudest = 0;
    // Second 0 is left out. With 40 seconds of sound, t runs from 1 to 31. The loudest of these
    // seconds becomes the measure for the end of the fade.
    for (size_t t = 1; t + 8 < seconds; ++t) {
        EXPECT_GT(level(t * rate, rate), 300) << "music at second " << t;
        loudest = std::max(loudest, level(t * rate, rate));
    }
    // The last half second is all at volume 4 (the last three steps).
    double last = level(s.size() / 2 - rate / 2, rate / 2);
    EXPECT_GT(last, 0) << "the music plays on to the end";
    // Volume 4 of 64 is about 0.06 of full volume, so 0.15 leaves room for the music itself being
    // louder or softer at that point. With a loudest second of 4000, the end must stay below 600.
    EXPECT_LT(last, 0.15 * loudest) << "the fade reached volume 4";
}

// A stop from outside during the last pause, after the program has stopped the
// music itself: the engine is stopped once, not twice.
TEST_F(SoundStart, AStopFromOutsideDuringTheLastPauseStopsTheSoundOnce)
{
    // Without the module the program skips the show and soon reaches its last pause, having
    // already made its stop calls.
    std::remove((dir + "/ascensio.gdm").c_str());
    run_program::Program child;
    ASSERT_TRUE(child.Start(run_program::Tessaly(dir, {"BLASTER=A220 I5 D1", "TESSALY_CLOCK=real"})));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The return to text mode is the sign that the pause is near. On the real clock the pause
    // takes real time, so the signal can arrive within it.
    while (ReadWholeFile(dir + "/.trace").find("mode 03") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    child.Signal(SIGTERM);
    run_program::Outcome run = child.Finish(600000);
    // Here 1 is not accepted: the program ends with 1 by itself when the module is missing, so 143
    // shows that the signal came before that end.
    EXPECT_EQ(run.ExitCode(), 128 + SIGTERM);
    std::vector<std::string> calls = EngineCalls(run.trace);
    // The count is needed beside the check of the last four calls, which would also pass if the
    // whole stop sequence had run twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("engine StopMusic")), 1) << run.trace;
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()), stopLines);
}
