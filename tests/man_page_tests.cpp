// The manual pages' converter (tools/common/man_page.h): each kind of block
// of the source and the inline spans, as roff.
#include <gtest/gtest.h>

#include <string>

#include "tools/common/man_page.h"

namespace {
// Every block case expects this line first, so its name, version and date must match the arguments
// that ManBlocks passes to ManPageRoff.
const char *const title = ".TH TESSALY 6 \"2027-01-01\" \"tessaly 1.2.3\" \"Games\"\n";

struct BlockCase {
    const char *name;
    const char *source;
    const char *roff;   // after the title line
};

// In the verbatim case the four-blank indent goes but inner blanks stay, so "    a  -b \x" gives
// "a  \-b \ex"; "\&" keeps a leading dot from being read as a roff request.
const BlockCase blockCases[] = {
    {"Section", "# NAME\ntessaly - the intro", ".SH NAME\n.PP\ntessaly \\- the intro\n"},
    {"Subsection", "## Looks", ".SS Looks\n"},
    {"ParagraphsKeepTheirLines", "one\ntwo\n\nthree", ".PP\none\ntwo\n.PP\nthree\n"},
    {"TaggedParagraphs", "`q`\n:   ends the scene,\n    at once.\n`a`\n: again",
     ".TP\n\\fBq\\fR\nends the scene,\nat once.\n.TP\n\\fBa\\fR\nagain\n"},
    {"Bullets", "- one\n  more\n- two", ".IP \\(bu 2\none\nmore\n.IP \\(bu 2\ntwo\n"},
    {"VerbatimKeepsBlanksAndEscapes", "    a  -b \\x\n    .c",
     ".PP\n.RS 4\n.nf\na  \\-b \\ex\n\\&.c\n.fi\n.RE\n"},
    {"ALineStartingWithADotIsText", "end\n.profile", ".PP\nend\n\\&.profile\n"},
    {"TrailingBlanksAndCarriageReturnsGo", "text  \r\n\n", ".PP\ntext\n"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BlockCase's namespace;
// without it, failures show the struct's raw bytes.
void PrintTo(const BlockCase &c, std::ostream *os)
{
    *os << c.name;
}

class ManBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(ManBlocks, BecomeRoff)
{
    const BlockCase &c = GetParam();
    EXPECT_EQ(ManPageRoff("tessaly", c.source, "1.2.3", "2027-01-01"), std::string(title) + c.roff);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ManBlocks, testing::ValuesIn(blockCases),
                         [](const testing::TestParamInfo<BlockCase> &p) { return p.param.name; });

TEST(ManInline, SpansAndEscapes)
{
    EXPECT_EQ(ManInline("`--data` *folder* **bold**"), "\\fB\\-\\-data\\fR \\fIfolder\\fR \\fBbold\\fR");
    // Inside code, a star is a star.
    EXPECT_EQ(ManInline("`*.MSE`"), "\\fB*.MSE\\fR");
    // A bare backslash would start a roff escape; "\e" prints one.
    EXPECT_EQ(ManInline("Ctrl+\\"), "Ctrl+\\e");
    // A span left open ends with the text.
    EXPECT_EQ(ManInline("*open"), "\\fIopen\\fR");
}

TEST(ManTitle, NameIsUpperCaseAndTheDateMayBeEmpty)
{
    // An empty source yields the title line alone, and the empty date stays as "" so that later
    // arguments keep their positions.
    EXPECT_EQ(ManPageRoff("tessaly-record", "", "1.0.0", ""), ".TH TESSALY\\-RECORD 6 \"\" \"tessaly 1.0.0\" \"Games\"\n");
}
}  // namespace
