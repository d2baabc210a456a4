// Where the programs find their data files: a copy of the program in a
// scratch bin/, run from a scratch current folder with HOME and the XDG
// folders in the scratch tree, the data files put in one place or another.
// The folder chosen is told by the one file each case leaves out of it,
// which the program then names on stderr with the folders it searched.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "intro/data_files.h"
#include "tests/run_program.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;

namespace {
const char *const exitCredits = "Music...Keltor / Grimhold\n";

// What a folder of a case holds.
enum class Fill {
    withoutGlyphs,   // every data file but quik12b.dat: the show runs to its credits without them
    whole,           // every data file
    musicOnly,       // only ascensio.gdm, which a silent show never reads
};

struct Place {
    const char *folder;   // in the scratch tree
    Fill fill;
};

struct SearchCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> env;   // besides HOME=@/home; "@" is the scratch tree
    std::vector<Place> places;
    int code;
    const char *out;   // in stdout
    const char *err;   // all of stderr
};

const char *const noGlyphs = "quik12b.dat not found\nPress any key to continue\n";
const char *const noPicture = "green_ic.dat not found\nPress any key to exit\n";

const SearchCase searchCases[] = {
    {"CurrentFolderFirst",
     {{"XDG_DATA_DIRS", "@/xdg1"}},
     {{"here", Fill::withoutGlyphs}, {"bin/data", Fill::whole}},
     1,
     noGlyphs,
     "tessaly: cannot open quik12b.dat in the data folder @/here (searched in order: @/here; the first holding any "
     "of the data files)\n"},
    // A current folder holding some of the files is the data folder: the
    // others are missing, never taken from another folder.
    {"CurrentFolderPartial",
     {{"XDG_DATA_DIRS", "@/xdg1"}},
     {{"here", Fill::musicOnly}, {"bin/data", Fill::whole}},
     1,
     noPicture,
     "tessaly: cannot open green_ic.dat in the data folder @/here (searched in order: @/here; the first holding any "
     "of the data files)\n"},
    {"BesideTheProgram",
     {{"XDG_DATA_DIRS", "@/xdg1"}},
     {{"bin/data", Fill::withoutGlyphs}, {"xdg1/tessaly", Fill::whole}},
     1,
     noGlyphs,
     "tessaly: cannot open quik12b.dat in the data folder @/bin/data (searched in order: @/here, @/bin/data; the "
     "first holding any of the data files)\n"},
    {"DataHome",
     {{"XDG_DATA_HOME", "@/xdghome"}, {"XDG_DATA_DIRS", "@/xdg1"}},
     {{"xdghome/tessaly", Fill::withoutGlyphs}, {"home/.local/share/tessaly", Fill::whole}, {"xdg1/tessaly", Fill::whole}},
     1,
     noGlyphs,
     "tessaly: cannot open quik12b.dat in the data folder @/xdghome/tessaly (searched in order: @/here, @/bin/data, "
     "@/xdghome/tessaly; the first holding any of the data files)\n"},
    {"DataHomeUnsetIsInHome",
     {{"XDG_DATA_DIRS", "@/xdg1"}},
     {{"home/.local/share/tessaly", Fill::withoutGlyphs}, {"xdg1/tessaly", Fill::whole}},
     1,
     noGlyphs,
     "tessaly: cannot open quik12b.dat in the data folder @/home/.local/share/tessaly (searched in order: @/here, "
     "@/bin/data, @/home/.local/share/tessaly; the first holding any of the data files)\n"},
    {"DataDirsInTheirOrder",
     {{"XDG_DATA_DIRS", "@/xdg1:@/xdg2/"}},
     {{"xdg2/tessaly", Fill::withoutGlyphs}, {"share/tessaly", Fill::whole}},
     1,
     noGlyphs,
     "tessaly: cannot open quik12b.dat in the data folder @/xdg2/tessaly (searched in order: @/here, @/bin/data, "
     "@/home/.local/share/tessaly, @/xdg1/tessaly, @/xdg2/tessaly; the first holding any of the data files)\n"},
    // Relative folders in the XDG variables are not folders to search.
    {"RelativeXdgFoldersLeftOut",
     {{"XDG_DATA_HOME", "xdghome"}, {"XDG_DATA_DIRS", "xdg1::@/xdg2"}},
     {{"share/tessaly", Fill::withoutGlyphs}, {"here/xdg1/tessaly", Fill::whole}},
     1,
     noGlyphs,
     "tessaly: cannot open quik12b.dat in the data folder @/share/tessaly (searched in order: @/here, @/bin/data, "
     "@/home/.local/share/tessaly, @/xdg2/tessaly, @/share/tessaly; the first holding any of the data files)\n"},
    {"TheInstallsOwnShareLast",
     {{"XDG_DATA_DIRS", "@/xdg1"}},
     {{"share/tessaly", Fill::withoutGlyphs}},
     1,
     noGlyphs,
     "tessaly: cannot open quik12b.dat in the data folder @/share/tessaly (searched in order: @/here, @/bin/data, "
     "@/home/.local/share/tessaly, @/xdg1/tessaly, @/share/tessaly; the first holding any of the data files)\n"},
    {"Nowhere",
     {{"XDG_DATA_DIRS", "@/xdg1:@/xdg2"}},
     {},
     1,
     noPicture,
     "tessaly: cannot open green_ic.dat: no data folder (searched in order: @/here, @/bin/data, "
     "@/home/.local/share/tessaly, @/xdg1/tessaly, @/xdg2/tessaly, @/share/tessaly; none holds any of the data "
     "files)\n"},
    {"TessalyDataNamesTheOnlyFolder",
     {{"TESSALY_DATA", "@/fixed"}, {"XDG_DATA_DIRS", "@/xdg1"}},
     {{"fixed", Fill::withoutGlyphs}, {"here", Fill::whole}},
     1,
     noGlyphs,
     "tessaly: cannot open quik12b.dat in the data folder @/fixed (given by TESSALY_DATA)\n"},
    {"TessalyDataNotAFolder",
     {{"TESSALY_DATA", "@/nothing"}, {"XDG_DATA_DIRS", "@/xdg1"}},
     {{"here", Fill::whole}},
     64,
     "",
     "tessaly: TESSALY_DATA must be a folder that exists, not \"@/nothing\"\n"},
};

void PrintTo(const SearchCase &c, std::ostream *os)
{
    *os << c.name;
}

// `text` with every "@" replaced by `root`.
std::string Rooted(const std::string &text, const std::string &root)
{
    std::string out;
    for (char c : text) {
        if (c == '@') out += root;
        else out += c;
    }
    return out;
}

// A scratch tree: bin/ with copies of the programs (and the show's module
// beside tessaly, which it cannot run without), here/ (the current folder) and
// home/.
class SearchTree : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch_.Path().empty());
        root_ = fs::canonical(scratch_.Path()).string();
        for (const char *folder : {"bin", "here", "home"}) fs::create_directories(root_ + "/" + folder);
        for (const char *program : {TESSALY_BINARY, TESSALY_RECORD_BINARY}) {
            fs::copy_file(program, root_ + "/bin/" + fs::path(program).filename().string());
        }
        fs::copy_file(fs::path(TESSALY_BINARY).parent_path() / "tessaly-show.so", root_ + "/bin/tessaly-show.so");
    }

    // Puts the data files `fill` says into `folder` of the tree.
    void Put(const std::string &folder, Fill fill) const
    {
        const std::string path = root_ + "/" + folder;
        fs::create_directories(path);
        for (int i = 0; i < introDataFileCount; ++i) {
            const std::string name = introDataFiles[i];
            if (fill == Fill::withoutGlyphs && name == "quik12b.dat") continue;
            if (fill == Fill::musicOnly && name != "ascensio.gdm") continue;
            fs::copy_file(std::string(TESSALY_DATA_DIR) + "/" + name, path + "/" + name);
        }
    }

    // A headless, silent run of the tree's copy of `program`, in here/.
    run_program::Options Plan(const std::string &program,
                              const std::vector<std::pair<std::string, std::string>> &env) const
    {
        run_program::Options plan;
        plan.program = root_ + "/bin/" + program;
        plan.argv0 = program;
        plan.dir = root_ + "/here";
        plan.input = run_program::Input::null;
        plan.unset = {"XDG_DATA_HOME", "XDG_DATA_DIRS"};
        plan.env = {{"TESSALY_DISPLAY", "none"}, {"HOME", root_ + "/home"}};
        for (const auto &[name, value] : env) plan.env.emplace_back(name, Rooted(value, root_));
        return plan;
    }

    ScratchFolder scratch_{"search"};
    std::string root_;
};

class DataSearch : public SearchTree, public testing::WithParamInterface<SearchCase> {};

TEST_P(DataSearch, TheFirstFolderHoldingAnyFileIsTheDataFolder)
{
    const SearchCase &c = GetParam();
    for (const Place &place : c.places) Put(place.folder, place.fill);
    run_program::Outcome o = run_program::Run(Plan("tessaly", c.env));
    ASSERT_TRUE(o.exited) << run_program::Describe(o);
    EXPECT_EQ(o.code, c.code) << run_program::Describe(o);
    EXPECT_EQ(o.err, Rooted(c.err, root_));
    EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
    // Without the glyph sheet the show ends in its credits; without the
    // picture before them.
    EXPECT_EQ(o.out.find(exitCredits) != std::string::npos, c.out == noGlyphs) << o.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, DataSearch, testing::ValuesIn(searchCases),
                         [](const testing::TestParamInfo<SearchCase> &p) { return p.param.name; });

// Without XDG_DATA_DIRS the system's folders are searched, /usr/local first.
TEST_F(SearchTree, DataDirsUnsetAreTheSystemsShareFolders)
{
    for (const char *system : {"/usr/local/share/tessaly", "/usr/share/tessaly"}) {
        if (fs::exists(system)) GTEST_SKIP() << system << " exists here (tessaly is installed on this machine)";
    }
    run_program::Outcome o = run_program::Run(Plan("tessaly", {}));
    EXPECT_EQ(o.err, Rooted("tessaly: cannot open green_ic.dat: no data folder (searched in order: @/here, @/bin/data, "
                            "@/home/.local/share/tessaly, /usr/local/share/tessaly, /usr/share/tessaly, "
                            "@/share/tessaly; none holds any of the data files)\n",
                            root_));
}

// The recorder searches as the show does; its --data names the one folder,
// before TESSALY_DATA.
struct RecorderCase {
    const char *name;
    std::vector<std::string> args;                              // after --shot 2:@/shot.png --silent --no-progress
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<Place> places;
    int code;
    const char *err;   // all of stderr
};

const RecorderCase recorderCases[] = {
    {"Searches", {}, {{"XDG_DATA_DIRS", "@/xdg1"}}, {{"xdg1/tessaly", Fill::whole}}, 0, ""},
    {"DataOptionBeforeTessalyData",
     {"--data", "@/fixed"},
     {{"TESSALY_DATA", "@/other"}},
     {{"fixed", Fill::whole}, {"other", Fill::musicOnly}},
     0,
     ""},
    {"TessalyDataWhenNoDataOption",
     {},
     {{"TESSALY_DATA", "@/other"}},
     {{"other", Fill::musicOnly}, {"here", Fill::whole}},
     1,
     "tessaly-record: cannot open green_ic.dat in the data folder @/other (given by TESSALY_DATA)\n"
     "tessaly-record: the show's data files are not in the data folder (green_ic.dat is missing); give --data with "
     "the folder that holds them (data/ in the source tree)\n"},
    {"TessalyDataNotAFolder",
     {},
     {{"TESSALY_DATA", "@/nothing"}},
     {{"here", Fill::whole}},
     2,
     "tessaly-record: TESSALY_DATA must be a folder that exists, not \"@/nothing\"\n"},
};

void PrintTo(const RecorderCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecorderDataSearch : public SearchTree, public testing::WithParamInterface<RecorderCase> {};

TEST_P(RecorderDataSearch, FindsTheShowsFiles)
{
    const RecorderCase &c = GetParam();
    for (const Place &place : c.places) Put(place.folder, place.fill);
    run_program::Options plan = Plan("tessaly-record", c.env);
    plan.args = {"--shot", "2:" + root_ + "/shot.png", "--silent", "--no-progress"};
    for (const std::string &arg : c.args) plan.args.push_back(Rooted(arg, root_));
    run_program::Outcome o = run_program::Run(plan);
    EXPECT_EQ(o.ExitCode(), c.code) << run_program::Describe(o);
    EXPECT_EQ(o.err, Rooted(c.err, root_));
    EXPECT_EQ(fs::exists(root_ + "/shot.png"), c.code == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecorderDataSearch, testing::ValuesIn(recorderCases),
                         [](const testing::TestParamInfo<RecorderCase> &p) { return p.param.name; });

// The list the search looks for is the show's: every file of data/ (but the
// screenshots a run there may have saved), and no other.
TEST(DataFiles, TheListIsEveryFileOfTheDataFolder)
{
    std::vector<std::string> listed(introDataFiles, introDataFiles + introDataFileCount), found;
    for (const auto &entry : fs::directory_iterator(TESSALY_DATA_DIR)) {
        if (entry.path().extension() != ".png") found.push_back(entry.path().filename());
    }
    std::sort(listed.begin(), listed.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(listed, found);
}
}  // namespace
