// The viewer's timeline headless: control scripts (TESSALY_CONTROL) against
// the uninterrupted show, in the trace, the console and the music.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/shared/wav.h"
#include "tests/run_program.h"
#include "tests/show_run.h"
#include "tests/test_files.h"
#include "tests/timeline_check.h"

namespace {
using timeline_check::Reference;

const char *const withSound[] = {"BLASTER=A220 I5 D1", "SDL_AUDIODRIVER=dummy"};

// The uninterrupted run of a key script (and sound or not), made once in a
// test's process (each test is a process of its own under CTest).
const Reference &ReferenceFor(const std::string &keys, bool sound)
{
    static std::map<std::string, Reference> made;
    const std::string key = keys + (sound ? "|sound" : "");
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    DataCopy data("timeline-reference");
    std::vector<std::string> env;
    if (!keys.empty()) env.push_back("TESSALY_KEYS=" + keys);
    if (sound) env.insert(env.end(), std::begin(withSound), std::end(withSound));
    return made[key] = timeline_check::RunReference(data.Path(), env);
}

struct ControlCase {
    const char *name;
    const char *keys;      // the key script, or ""
    const char *control;   // the control script
    bool sound;
};

void PrintTo(const ControlCase &c, std::ostream *os)
{
    *os << c.name;
}

const ControlCase controlCases[] = {
    // Seeks by frame, forward and back, inside scenes and at the ends.
    {"ForwardIntoTheFan", "", "100:seek:700", false},
    {"ForwardIntoTheCredits", "", "10:seek:1700", false},
    {"BackIntoTheFirstCube", "", "2800:seek:300", false},
    {"BackIntoTheWave", "", "2500:seek:1100", false},
    {"BackToTheFirstFrame", "", "2000:seek:1", false},
    {"ToTheLastFrame", "", "10:seek:3022", false},
    {"PastTheLastFrame", "", "10:seek:99999", false},
    {"BackThenForwardTwice", "", "1500:seek:300,1700:seek:2500,2000:seek:300,2200:seek:2500", false},
    {"OneFrameBack", "", "700:back,700:back,700:resume", false},
    // Every chapter's start, from before it and from after it.
    {"ChapterThrobFromLater", "", "2600:chapter:throb", false},
    {"ChapterAlightFromLater", "", "2600:chapter:alight", false},
    {"ChapterDyingFromLater", "", "2600:chapter:dying", false},
    {"ChapterFanFromLater", "", "2600:chapter:fan", false},
    {"ChapterWaveFromLater", "", "2600:chapter:wave", false},
    {"ChapterCubeFromLater", "", "2600:chapter:cube", false},
    {"ChapterPulsesFromLater", "", "2600:chapter:pulses", false},
    {"ChapterCreditsFromLater", "", "2600:chapter:credits", false},
    {"ChapterRippleFromLater", "", "2848:chapter:ripple", false},
    {"ChapterAlightFromTheStart", "", "1:chapter:alight", false},
    {"ChapterWaveFromTheStart", "", "1:chapter:wave", false},
    {"ChapterRippleFromTheStart", "", "1:chapter:ripple", false},
    // Keys typed before a seek are the show's history: a replay gives them
    // again, and the chapters move with the scenes they shorten.
    {"KeysThenBack", "1:a,300:q", "900:seek:200", false},
    {"KeySkippingTheRestThenBack", "1300:x", "1301:seek:1250", false},
    {"KeySkippingTheRestChapterCredits", "1300:x", "1:chapter:credits", false},
    {"KeyInTheCircleChapterWave", "700:x", "701:chapter:wave", false},
    // With the music: the engine's calls come again after a seek, once.
    {"SoundBackIntoTheCredits", "", "2800:seek:1600", true},
    {"SoundForwardIntoTheRipple", "", "100:seek:2600", true},
    // A pause on the virtual clock, steps and speeds change nothing but
    // their control lines; a pause nothing resumes ends with the script.
    {"PauseAndResume", "", "700:pause,700:resume", false},
    {"PauseStepsResume", "", "700:pause,700:step,700:step,700:step,700:resume", false},
    {"Speeds", "", "300:speed:1/2,900:speed:1/4,1500:speed:1", false},
    {"PauseNothingResumes", "", "2000:pause", false},
    {"SoundPauseStepResume", "", "1600:pause,1600:step,1600:resume", true},
};

class Controls : public testing::TestWithParam<ControlCase> {};

TEST_P(Controls, TraceGoesOnAsTheShowDoesFromWhereTheyWent)
{
    const ControlCase &c = GetParam();
    const Reference &ref = ReferenceFor(c.keys, c.sound);
    ASSERT_EQ(ref.LastFrame() > 0, true) << run_program::Describe(ref.outcome);
    DataCopy data("timeline");
    std::vector<std::string> env = {std::string("TESSALY_CONTROL=") + c.control};
    if (*c.keys) env.push_back(std::string("TESSALY_KEYS=") + c.keys);
    if (c.sound) env.insert(env.end(), std::begin(withSound), std::end(withSound));
    const run_program::Outcome o = RunTessaly(data.Path(), env);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_NE(o.trace.find("control "), std::string::npos) << "no control was acted on";
    EXPECT_EQ(timeline_check::Check(ref, o.trace), "");
    // The console: the start-up's lines once, the credits once, and the
    // uninterrupted run's end.
    EXPECT_EQ(o.out, ref.outcome.out);
    EXPECT_EQ(o.code, ref.outcome.code);
}

INSTANTIATE_TEST_SUITE_P(Timeline, Controls, testing::ValuesIn(controlCases),
                         [](const testing::TestParamInfo<ControlCase> &p) { return p.param.name; });

// The chapters are the show's steps, found from the run: the uninterrupted
// show's, where a key moves them, and where it leaves one out (empty: at the
// next one's start).
TEST(Chapters, StartWhereTheirScenesDo)
{
    const std::map<std::string, long> whole = {{"throb", 1},   {"alight", 254}, {"dying", 478},
                                               {"fan", 502},   {"wave", 1002},  {"cube", 1202},
                                               {"pulses", 1403}, {"credits", 1543}, {"ripple", 2533}};
    EXPECT_EQ(ReferenceFor("", false).chapters, whole);
    EXPECT_EQ(ReferenceFor("", true).chapters, whole);
    // A key waiting in the circle ends it, leaves the wave and the pulses
    // out and cuts the credits short.
    const std::map<std::string, long> skipped = {{"throb", 1},  {"alight", 254}, {"dying", 478},
                                                 {"fan", 502},  {"wave", 701},   {"cube", 701},
                                                 {"pulses", 702}, {"credits", 702}, {"ripple", 702}};
    EXPECT_EQ(ReferenceFor("700:x", false).chapters, skipped);
    // q in the first cube scene moves everything after it.
    const Reference &q = ReferenceFor("1:a,300:q", false);
    EXPECT_LT(q.chapters.at("ripple"), whole.at("ripple"));
    EXPECT_EQ(q.chapters.at("ripple") - q.chapters.at("credits"), whole.at("ripple") - whole.at("credits"));
}

// What the sound card plays (TESSALY_AUDIO_WAV) after a seek is the
// recorder's music from the frame it went to, sample for sample, to the end.
struct MusicCase {
    const char *name;
    const char *control;
    long frame;   // where the last seek went
};

void PrintTo(const MusicCase &c, std::ostream *os)
{
    *os << c.name;
}

const MusicCase musicCases[] = {
    {"Back", "2800:seek:400", 400},
    {"BackIntoTheFade", "2840:seek:2800", 2800},
    {"Forward", "100:seek:1700", 1700},
    {"ToAChapter", "2000:chapter:credits", 1543},
    {"PausedStepsThenBack", "900:pause,900:step,900:step,900:back,900:resume", 922},
};

class Music : public testing::TestWithParam<MusicCase> {};

// The recorder's music of the whole show, read once.
const std::vector<int16_t> &RecordedMusic()
{
    static std::vector<int16_t> samples;
    if (!samples.empty()) return samples;
    DataCopy data("timeline-music");
    run_program::Options o;
    o.program = TESSALY_RECORD_BINARY;
    o.dir = data.Path();
    o.args = {"--wav", data.Path("music.wav"), "--no-progress"};
    run_program::Outcome r = run_program::Run(o);
    int rate = 0;
    if (r.exited && r.code == 0) WavRead(ReadWholeFile(data.Path("music.wav")), &rate, &samples);
    return samples;
}

TEST_P(Music, AfterASeekIsTheRecordersFromThatFrame)
{
    const MusicCase &c = GetParam();
    const std::vector<int16_t> &recorded = RecordedMusic();
    ASSERT_FALSE(recorded.empty()) << "the recorder wrote no music";
    DataCopy data("timeline-wav");
    const std::string wavPath = data.Path("played.wav");
    std::vector<std::string> env = {std::string("TESSALY_CONTROL=") + c.control, "TESSALY_AUDIO_WAV=" + wavPath};
    env.insert(env.end(), std::begin(withSound), std::end(withSound));
    const run_program::Outcome o = RunTessaly(data.Path(), env);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    std::vector<int16_t> played;
    int rate = 0;
    ASSERT_TRUE(WavRead(ReadWholeFile(wavPath), &rate, &played));
    ASSERT_EQ(rate, 44100);
    // The recorder's music starts with frame 1: frame F's sample is
    // (F - 1) frames of 44,100 / retraceHz in, to within the rounding of
    // either clock's samples.
    const long expected = std::lround(static_cast<double>(c.frame - 1) * 44100.0 / retraceHz);
    // What was played after the seek is the recorder's from one of those
    // samples, to the end of what was played.
    bool found = false;
    const size_t window = 4096;
    for (long at = expected - 2; at <= expected + 2 && !found; ++at) {
        const size_t from = static_cast<size_t>(at) * 2;
        if (at < 0 || from + window > recorded.size()) continue;
        const auto recordedFrom = recorded.begin() + static_cast<long>(from);
        // The last place it was played (the same music may have been played
        // before the seek too).
        for (size_t q = played.size() - window + 1; q-- > 0;) {
            const size_t p = q;
            const auto playedFrom = played.begin() + static_cast<long>(p);
            if (!std::equal(recordedFrom, recordedFrom + static_cast<long>(window), playedFrom)) continue;
            // From there on, all that was played is the recorder's; the
            // show stops its output a little before the recorder's last frame.
            const size_t left = played.size() - p;
            found = left <= recorded.size() - from && recorded.size() - from - left < 2u * 44100 &&
                    std::equal(playedFrom, played.end(), recordedFrom);
            break;
        }
    }
    EXPECT_TRUE(found) << "what was played last is not the recorder's music from frame " << c.frame
                       << " to its end";
}

INSTANTIATE_TEST_SUITE_P(Timeline, Music, testing::ValuesIn(musicCases),
                         [](const testing::TestParamInfo<MusicCase> &p) { return p.param.name; });

// Controls that cannot be taken are refused before the show, as key scripts
// are: one line on stderr, exit code 64.
struct RefusedCase {
    const char *name;
    const char *variable;
    const char *value;
    const char *message;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

const RefusedCase refusedCases[] = {
    {"NoSuchAction", "TESSALY_CONTROL", "10:jump", "control script: item 1 (\"jump\") is none of"},
    {"SeekToNothing", "TESSALY_CONTROL", "10:seek:", "control script: item 1"},
    {"SeekToFrameZero", "TESSALY_CONTROL", "10:seek:0", "control script: item 1"},
    {"OddSpeed", "TESSALY_CONTROL", "10:speed:1/3", "control script: item 1"},
    {"NotAnItem", "TESSALY_CONTROL", "pause", "TESSALY_CONTROL: control script: item 1 is not N:TEXT"},
    {"NoSuchChapter", "TESSALY_CONTROL", "10:chapter:intermission", "names no chapter"},
    {"StartAtNoSuchChapter", "TESSALY_START", "intermission", "TESSALY_START must be a chapter"},
    {"StartAtABadTime", "TESSALY_START", "1:75", "TESSALY_START must be a chapter"},
};

class Refused : public testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, BeforeTheShowWithOneLine)
{
    const RefusedCase &c = GetParam();
    DataCopy data("timeline-refused");
    const run_program::Outcome o = RunTessaly(data.Path(), {std::string(c.variable) + "=" + c.value});
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 64);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(Timeline, Refused, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase> &p) { return p.param.name; });

// The start setting: the run begins at a chapter or a time, as a seek there
// from the show's start would (the console's start-up lines come all the
// same, once).
struct StartCase {
    const char *name;
    const char *start;
    long frame;
};

void PrintTo(const StartCase &c, std::ostream *os)
{
    *os << c.name;
}

const StartCase startCases[] = {
    {"AChapter", "credits", 1543},
    {"Seconds", "30", 2103},
    {"MinutesAndSeconds", "0:12.5", 877},
};

class Start : public testing::TestWithParam<StartCase> {};

TEST_P(Start, IsASeekFromThePowerOn)
{
    const StartCase &c = GetParam();
    const Reference &ref = ReferenceFor("", false);
    DataCopy data("timeline-start");
    const run_program::Outcome o =
        RunTessaly(data.Path(), {std::string("TESSALY_START=") + c.start, "TESSALY_STATS=1"});
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_NE(o.err.find("at frame " + std::to_string(c.frame) + " "), std::string::npos) << o.err;
    EXPECT_EQ(timeline_check::Check(ref, "control seek " + std::to_string(c.frame) + "\n" + o.trace), "");
    EXPECT_EQ(o.out, ref.outcome.out);
}

INSTANTIATE_TEST_SUITE_P(Timeline, Start, testing::ValuesIn(startCases),
                         [](const testing::TestParamInfo<StartCase> &p) { return p.param.name; });

// A run resumed from a saved state (TESSALY_RESUME, written here by hand as
// TimelineSave writes it) starts where the state says, with its history: its
// trace is the uninterrupted run's from there, as after a seek.
struct ResumeCase {
    const char *name;
    const char *keys;      // the reference's key script
    const char *control;   // the resumed run's control script, or ""
    const char *state;
    const char *trace;     // what the resumed run's trace continues (Check's control lines)
};

void PrintTo(const ResumeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The parts of a state after the history and the control script's place.
#define RESUME_TAIL(next) next " afterlook 0 0 -1 0 speed 1 known 0 0 0 loop 0 loopstart 0 0 -1 0"

const ResumeCase resumeCases[] = {
    {"AtAFrame", "", "", "tessaly-timeline-1 keys 0 console 0 printed 0 controls 0 0 " RESUME_TAIL("next 1 1600 -1 0"),
     "control seek 1600\n"},
    {"AtAChapter", "", "", "tessaly-timeline-1 keys 0 console 0 printed 0 controls 0 0 " RESUME_TAIL("next 1 0 7 0"),
     "control chapter credits\n"},
    {"PausedThere", "", "", "tessaly-timeline-1 keys 0 console 0 printed 0 controls 0 0 " RESUME_TAIL("next 1 900 -1 1"),
     "control seek 900\n"},
    // The keys of the history ('a' after flip 1, 'q' after flip 300) shape
    // the show up to the frame it starts at.
    {"WithTheKeysTyped", "1:a,300:q", "",
     "tessaly-timeline-1 keys 2 1 -1 97 300 -1 113 console 0 printed 0 controls 0 0 " RESUME_TAIL("next 1 700 -1 0"),
     "control seek 700\n"},
    // A look ahead to the show's end first, then where it was to go.
    {"LookThenAFrame", "", "",
     "tessaly-timeline-1 keys 0 console 0 printed 0 controls 0 0 next 2 0 -1 0 afterlook 1 2000 -1 1 speed 1 known 0 0 "
     "0 loop 0 loopstart 0 0 -1 0",
     "control seek 2000\n"},
    // The control script goes on from its place: its first item was done,
    // the second comes when the flips seen reach 1200.
    {"TheControlScriptGoesOn", "", "300:seek:2000,1200:seek:400",
     "tessaly-timeline-1 keys 0 console 0 printed 0 controls 1 900 " RESUME_TAIL("next 1 2000 -1 0"),
     "control seek 2000\n"},
};

class Resume : public testing::TestWithParam<ResumeCase> {};

TEST_P(Resume, StartsWhereTheStateSays)
{
    const ResumeCase &c = GetParam();
    const Reference &ref = ReferenceFor(c.keys, false);
    DataCopy data("timeline-resume");
    std::vector<std::string> env = {std::string("TESSALY_RESUME=") + c.state};
    if (*c.control) env.push_back(std::string("TESSALY_CONTROL=") + c.control);
    const run_program::Outcome o = RunTessaly(data.Path(), env);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, ref.outcome.code) << o.err;
    EXPECT_EQ(timeline_check::Check(ref, c.trace + o.trace), "");
    // Nothing was printed before (printed 0): the console is the whole run's.
    EXPECT_EQ(o.out, ref.outcome.out);
}

INSTANTIATE_TEST_SUITE_P(Timeline, Resume, testing::ValuesIn(resumeCases),
                         [](const testing::TestParamInfo<ResumeCase> &p) { return p.param.name; });

// The history's console input is read again where it was read, and what was
// printed is not printed again: the sound menu answered before, its lines
// printed, the resumed run prints only what comes after them.
TEST(Resume, ReadsTheConsoleInputAgainAndPrintsOnlyWhatIsNew)
{
    DataCopy refData("timeline-resume-menu-ref");
    const Reference ref = timeline_check::RunReference(refData.Path(), {}, "1\n2\n2\n2\n", {"-h"});
    ASSERT_GT(ref.LastFrame(), 0) << run_program::Describe(ref.outcome);
    DataCopy data("timeline-resume-menu");
    const std::string state = "tessaly-timeline-1 keys 0 console 8 49 10 50 10 50 10 50 10 printed 0 controls 0 0 "
                              RESUME_TAIL("next 1 300 -1 0");
    const run_program::Outcome o = RunTessaly(data.Path(), {"TESSALY_RESUME=" + state}, "", {"-h"});
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(timeline_check::Check(ref, "control seek 300\n" + o.trace), "");
    EXPECT_EQ(o.out, ref.outcome.out);
    // With the start-up's prints counted as printed, only the exit credits come.
    const std::string printed = "tessaly-timeline-1 keys 0 console 8 49 10 50 10 50 10 50 10 printed 1000000 "
                                "controls 0 0 " RESUME_TAIL("next 1 300 -1 0");
    const run_program::Outcome quiet = RunTessaly(data.Path(), {"TESSALY_RESUME=" + printed}, "", {"-h"});
    ASSERT_TRUE(quiet.exited) << run_program::Describe(quiet);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(timeline_check::Check(ref, "control seek 300\n" + quiet.trace), "");
}

// A state that is not one the timeline wrote is refused before the show.
TEST(Resume, RefusesWhatIsNotAState)
{
    const char *const refused[] = {
        "garbage",
        "tessaly-timeline-1 keys 1 0 -1",   // cut short
        "tessaly-timeline-1 keys 0 console 0 printed 0 controls 0 0 " RESUME_TAIL("next 7 1600 -1 0"),   // no such run
        "tessaly-timeline-1 keys 0 console 0 printed 0 controls 0 0 " RESUME_TAIL("next 1 1600 -1 0") " more",
        "tessaly-timeline-1 keys 0 console 0 printed 0 controls 3 0 " RESUME_TAIL("next 1 1600 -1 0"),   // past the script
        "tessaly-timeline-1 keys 0 console 0 printed 0 controls 0 0 next 1 1600 -1 0 afterlook 0 0 -1 0 speed 3 known 0 0 "
        "0 loop 0 loopstart 0 0 -1 0",
    };
    for (const char *state : refused) {
        DataCopy data("timeline-resume-refused");
        const run_program::Outcome o = RunTessaly(data.Path(), {std::string("TESSALY_RESUME=") + state});
        ASSERT_TRUE(o.exited) << run_program::Describe(o);
        EXPECT_EQ(o.code, 64) << state;
        EXPECT_EQ(o.out, "") << state;
        EXPECT_EQ(o.err, "tessaly: TESSALY_RESUME is not a state of the timeline that this program saved\n") << state;
    }
}

// TESSALY_PAUSED opens the run paused where it starts; headless, with no
// control left to resume it, the show goes on: the trace is the uninterrupted
// run's from there, and the timeline's stats say where it stood.
TEST(Start, PausedWhereItStarts)
{
    const Reference &ref = ReferenceFor("", false);
    DataCopy data("timeline-start-paused");
    const run_program::Outcome o =
        RunTessaly(data.Path(), {"TESSALY_START=credits", "TESSALY_PAUSED=1", "TESSALY_STATS=1"});
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_NE(o.err.find("at frame 1543 "), std::string::npos) << o.err;
    EXPECT_EQ(timeline_check::Check(ref, "control seek 1543\n" + o.trace), "");
}
}  // namespace
