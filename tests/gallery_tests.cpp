// The gallery runs to its end headless (writing its snapshots) and in a window
// on SDL's offscreen driver, on the virtual clock; an unknown option is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {
run_program::Options Gallery(const std::vector<std::string> &args)
{
    run_program::Options options;
    options.program = TESSALY_GALLERY_BINARY;
    options.args = args;
    options.input = run_program::Input::null;
    return options;
}

// A line of its own in `text`.
bool HasLine(const std::string &text, const std::string &line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}
}  // namespace

TEST(Gallery, HeadlessRunWritesTwelvePalettedSnapshots)
{
    ScratchFolder out("gallery");
    run_program::Outcome o = run_program::Run(Gallery({"--png", out.Path()}));
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 0) << run_program::Describe(o);
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(out.Path())) {
        if (entry.path().extension() != ".png") continue;
        ++count;
        // An 8-bit paletted PNG of 320 x 200: signature, IHDR width and
        // height, depth 8, colour type 3.
        std::string bytes = ReadWholeFile(entry.path().string());
        ASSERT_GE(bytes.size(), 26u) << entry.path();
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << entry.path() << ": not a PNG";
        EXPECT_EQ(bytes.substr(16, 10), std::string("\x00\x00\x01\x40\x00\x00\x00\xc8\x08\x03", 10))
            << entry.path() << ": not a 320 x 200 paletted picture";
    }
    EXPECT_EQ(count, 12);
    EXPECT_TRUE(HasLine(o.out, "tessaly-gallery: done")) << o.out;
}

// The README's `--png DIR` with a folder that is not there yet makes it; a
// file in its place, or a folder that cannot be made, is refused with the
// reason and nothing written.
TEST(Gallery, SnapshotFolderIsMadeOrRefusedWithTheReason)
{
    ScratchFolder out("gallery");
    const std::string fresh = out.Path() + "/snapshots";
    run_program::Outcome made = run_program::Run(Gallery({"--png", fresh}));
    ASSERT_TRUE(made.exited) << run_program::Describe(made);
    EXPECT_EQ(made.code, 0) << run_program::Describe(made);
    EXPECT_TRUE(std::filesystem::exists(fresh + "/01-character-set.png")) << run_program::Describe(made);

    const std::string file = out.Path() + "/a-file";
    WriteWholeFile(file, "not a folder");
    run_program::Outcome onFile = run_program::Run(Gallery({"--png", file}));
    ASSERT_TRUE(onFile.exited) << run_program::Describe(onFile);
    EXPECT_EQ(onFile.code, 1);
    EXPECT_NE(onFile.err.find("that is a file, not a folder"), std::string::npos) << onFile.err;

    run_program::Outcome deep = run_program::Run(Gallery({"--png", out.Path() + "/no/such"}));
    ASSERT_TRUE(deep.exited) << run_program::Describe(deep);
    EXPECT_EQ(deep.code, 1);
    EXPECT_NE(deep.err.find("No such file or directory"), std::string::npos) << deep.err;
    EXPECT_FALSE(std::filesystem::exists(out.Path() + "/no"));
}

TEST(Gallery, WindowRunOnTheOffscreenDriverFinishes)
{
    run_program::Options options = Gallery({});
    options.env = {{"SDL_VIDEODRIVER", "offscreen"}, {"TESSALY_DISPLAY", "window"}, {"TESSALY_CLOCK", "virtual"}};
    run_program::Outcome o = run_program::Run(options);
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 0) << run_program::Describe(o);
    EXPECT_TRUE(HasLine(o.out, "tessaly-gallery: done")) << o.out;
}

TEST(Gallery, VersionIsTheProjects)
{
    run_program::Outcome o = run_program::Run(Gallery({"--version"}));
    EXPECT_EQ(o.ExitCode(), 0) << run_program::Describe(o);
    EXPECT_EQ(o.out, std::string("tessaly-gallery ") + TESSALY_VERSION + "\n");
}

TEST(Gallery, UnknownOptionEndsWith64)
{
    run_program::Outcome o = run_program::Run(Gallery({"--bogus"}));
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, 64);
}
