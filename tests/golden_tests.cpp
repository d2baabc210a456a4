// The show pinned by its own traces: every case of tests/golden/cases.txt run
// headless and compared, line for line, with its committed trace and console
// output. With TESSALY_GOLDEN_UPDATE=1 (tests/golden/update) each case writes
// its expectations afresh instead and says what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/show_run.h"
#include "tests/test_files.h"
#include "tests/timeline_check.h"

namespace {
const std::string goldenDir = TESSALY_SOURCE_DIR "/tests/golden";

// One line of the table (its format is described at the top of cases.txt).
struct GoldenCase {
    std::string name;
    std::vector<std::string> env;    // "NAME=value"
    std::vector<std::string> args;
    std::string input;               // standard input, line ends decoded
    std::string missing;             // a data file left out, or ""
    std::string problem;             // why the line is not a case; "" when it is
};

// A case in gtest's messages: its name.
void PrintTo(const GoldenCase &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

bool IsCaseName(const std::string &name)
{
    if (name.empty()) return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// The case a line of the table gives; a line that is not one still comes
// back, named after its number, with `problem` saying what is wrong.
GoldenCase ParseCase(const std::string &line, int number, const std::vector<GoldenCase> &before)
{
    GoldenCase c;
    std::vector<std::string> fields = Split(line, '|');
    if (fields.size() != 5) {
        c.name = "line_" + std::to_string(number);
        c.problem = "line " + std::to_string(number) + " has " + std::to_string(fields.size()) +
                    " fields, not 5: " + line;
        return c;
    }
    c.name = fields[0];
    if (!IsCaseName(c.name)) {
        c.problem = "line " + std::to_string(number) + ": a name is lower-case letters, digits and _: " + line;
        c.name = "line_" + std::to_string(number);
        return c;
    }
    for (const GoldenCase &other : before) {
        if (other.name == c.name) c.problem = "line " + std::to_string(number) + ": a second case " + c.name;
    }
    if (!c.problem.empty()) {
        c.name = "line_" + std::to_string(number);
        return c;
    }
    for (const std::string &item : Split(fields[1], ';')) {
        if (item.find('=') == std::string::npos || item[0] == '=') {
            c.problem = "line " + std::to_string(number) + ": not NAME=value: " + item;
        }
        c.env.push_back(item);
    }
    std::istringstream words(fields[2]);
    for (std::string word; words >> word;) c.args.push_back(word);
    for (size_t i = 0; i < fields[3].size(); ++i) {
        if (fields[3].compare(i, 2, "\\n") == 0) {
            c.input += '\n';
            ++i;
        } else {
            c.input += fields[3][i];
        }
    }
    c.missing = fields[4];
    return c;
}

// Every case of the table, in its order.
std::vector<GoldenCase> ReadCases()
{
    std::vector<GoldenCase> cases;
    std::istringstream lines(ReadWholeFile(goldenDir + "/cases.txt"));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        cases.push_back(ParseCase(line, number, cases));
    }
    return cases;
}

// How two texts differ, line by line.
struct Difference {
    bool same = true;
    size_t firstLine = 0;       // from 1
    size_t linesDiffering = 0;  // compared position by position, a missing line counting as different
    std::string report;         // the first difference with a few lines around it
};

Difference Compare(const std::string &expected, const std::string &actual)
{
    Difference d;
    if (expected == actual) return d;
    d.same = false;
    const std::vector<std::string> want = timeline_check::TraceLines(expected);
    const std::vector<std::string> got = timeline_check::TraceLines(actual);
    const size_t longer = std::max(want.size(), got.size());
    size_t first = longer;
    for (size_t i = 0; i < longer; ++i) {
        const bool differs = i >= want.size() || i >= got.size() || want[i] != got[i];
        if (!differs) continue;
        if (first == longer) first = i;
        ++d.linesDiffering;
    }
    std::ostringstream report;
    if (first == longer) {   // the same lines, but a line end differs at the end
        first = longer == 0 ? 0 : longer - 1;
        d.linesDiffering = 1;
        report << "the same " << longer << " lines; one text ends without a line end\n";
    }
    d.firstLine = first + 1;
    report << "first difference at line " << d.firstLine << ", " << d.linesDiffering << " of " << longer
           << " lines differ (expected " << want.size() << " lines, got " << got.size() << ")\n";
    const size_t from = first < 3 ? 0 : first - 3;
    for (size_t i = from; i < first; ++i) report << "    " << i + 1 << "  " << want[i] << "\n";
    const auto show = [&](const char *title, const std::vector<std::string> &lines) {
        report << "  " << title << ":\n";
        for (size_t i = first; i < first + 3 && i < lines.size(); ++i) {
            report << "    " << i + 1 << "  " << lines[i] << "\n";
        }
        if (first >= lines.size()) report << "    (the end, after line " << lines.size() << ")\n";
    };
    show("expected", want);
    show("actual", got);
    d.report = report.str();
    return d;
}

class Golden : public testing::TestWithParam<GoldenCase> {};

// An expectation file's path: expected/NAME.EXTENSION.
std::string ExpectationPath(const std::string &name, const char *extension)
{
    return goldenDir + "/expected/" + name + "." + extension;
}

TEST_P(Golden, TraceAndConsoleAreTheExpectedOnes)
{
    const GoldenCase &c = GetParam();
    if (!c.problem.empty()) FAIL() << "tests/golden/cases.txt " << c.problem;

    DataCopy data("golden");
    if (!c.missing.empty()) {
        ASSERT_TRUE(std::filesystem::remove(data.Path(c.missing))) << c.name << ": no data file " << c.missing;
    }
    const run_program::Outcome o = RunTessaly(data.Path(), c.env, c.input, c.args);
    ASSERT_TRUE(o.started && !o.hung) << c.name << ": " << run_program::Describe(o);

    const std::string out = "exit " + std::to_string(o.ExitCode()) + "\n" + o.out;
    struct Output {
        const char *extension;
        const std::string &actual;
    };
    const Output outputs[] = {{"trace", o.trace}, {"out", out}};

    if (std::getenv("TESSALY_GOLDEN_UPDATE") != nullptr) {
        std::filesystem::create_directories(goldenDir + "/expected");
        std::vector<std::string> changes;
        size_t fresh = 0;
        for (const Output &output : outputs) {
            const std::string path = ExpectationPath(c.name, output.extension);
            const bool existed = std::filesystem::exists(path);
            const Difference d = Compare(ReadWholeFile(path), output.actual);
            if (!existed) {
                ++fresh;
                changes.push_back(std::string(output.extension) + " new");
            } else if (!d.same) {
                changes.push_back(std::string(output.extension) + " from line " + std::to_string(d.firstLine) +
                                  ", " + std::to_string(d.linesDiffering) + " lines differ");
            }
            if (!existed || !d.same) {
                ASSERT_TRUE(WriteWholeFile(path, output.actual)) << "cannot write " << path;
            }
        }
        std::string status = "unchanged";
        if (fresh == std::size(outputs)) {
            status = "new";
        } else if (!changes.empty()) {
            status = "changed";
            for (size_t i = 0; i < changes.size(); ++i) status += (i == 0 ? ": " : "; ") + changes[i];
        }
        std::printf("golden: %s: %s\n", c.name.c_str(), status.c_str());
        return;
    }

    for (const Output &output : outputs) {
        const std::string path = ExpectationPath(c.name, output.extension);
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << c.name << ": no expectation " << path
                          << "; expectations are written by tests/golden/update BUILD_DIR";
            continue;
        }
        const Difference d = Compare(ReadWholeFile(path), output.actual);
        if (!d.same) ADD_FAILURE() << "golden case " << c.name << ", " << path << ":\n" << d.report;
    }
}

// A seek back to the show's first frame after 60 flips rebuilds the PC from
// power-on: what follows is the case's show from its first frame, as the
// expectation has it, with nothing left over from before.
TEST_P(Golden, TheSameAfterASeekBackToTheStart)
{
    const GoldenCase &c = GetParam();
    if (!c.problem.empty()) FAIL() << "tests/golden/cases.txt " << c.problem;
    if (std::getenv("TESSALY_GOLDEN_UPDATE") != nullptr) GTEST_SKIP() << "expectations are being written";
    ASSERT_TRUE(std::filesystem::exists(ExpectationPath(c.name, "trace"))) << "no expectation for " << c.name;
    const std::string expected = ReadWholeFile(ExpectationPath(c.name, "trace"));

    DataCopy data("golden-seek");
    if (!c.missing.empty()) {
        ASSERT_TRUE(std::filesystem::remove(data.Path(c.missing)));
    }
    const timeline_check::Reference ref = timeline_check::RunReference(data.Path(), c.env, c.input, c.args);
    ASSERT_TRUE(Compare(expected, ref.outcome.trace).same) << c.name << ": the probe's run is not the case's";

    std::vector<std::string> env = c.env;
    env.push_back("TESSALY_CONTROL=60:seek:1");
    const run_program::Outcome o = RunTessaly(data.Path(), env, c.input, c.args);
    ASSERT_TRUE(o.started && !o.hung) << c.name << ": " << run_program::Describe(o);
    EXPECT_EQ(timeline_check::Check(ref, o.trace), "") << c.name;
    const std::string out = "exit " + std::to_string(o.ExitCode()) + "\n" + o.out;
    EXPECT_TRUE(Compare(ReadWholeFile(ExpectationPath(c.name, "out")), out).same) << c.name << ":\n" << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<GoldenCase> &p) { return p.param.name; });
}  // namespace
