// The tests' own file reader: a file whole, and nothing (never an exception)
// for what cannot be read, since tests read /proc entries of processes that
// may end while they read them.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_files.h"

TEST(TestFiles, ReadWholeFileReadsAllOrNothing)
{
    ScratchFolder folder("read");
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    ASSERT_TRUE(WriteWholeFile(folder.Path() + "/big", big));
    ASSERT_TRUE(WriteWholeFile(folder.Path() + "/empty", std::string()));

    const struct {
        std::string path;
        std::string want;
    } cases[] = {
        {folder.Path() + "/big", big},            // more than one block
        {folder.Path() + "/empty", ""},
        {folder.Path() + "/missing", ""},
        {folder.Path(), ""},                      // opens, but read(2) fails: EISDIR
    };
    for (const auto &c : cases) {
        std::string got;
        EXPECT_NO_THROW(got = ReadWholeFile(c.path)) << c.path;
        EXPECT_EQ(got.size(), c.want.size()) << c.path;
        EXPECT_TRUE(got == c.want) << c.path;
    }
}
