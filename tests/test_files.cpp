#include "tests/test_files.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string &tag)
{
    // Where the tests' temporary files go: TEST_TMPDIR as with Google Test,
    // else the system's temporary folder.
    std::error_code ec;
    const char *testTmp = std::getenv("TEST_TMPDIR");
    std::string pattern = testTmp && *testTmp ? testTmp : fs::temp_directory_path(ec).string();
    if (pattern.empty()) pattern = "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += "tessaly-" + tag + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data())) path_ = name.data();
}

ScratchFolder::~ScratchFolder()
{
    if (path_.empty() || keep_) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

bool ScratchFolder::CopyFilesOf(const std::string &folder) const
{
    if (path_.empty()) return false;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename(), fs::copy_options::overwrite_existing,
                      ec);
        if (ec) return false;
    }
    return !ec;
}

DataCopy::DataCopy(const std::string &tag) : ScratchFolder(tag)
{
    CopyFilesOf(TESSALY_DATA_DIR);
}

std::string ReadWholeFile(const std::string &path)
{
    // Read through istream::read, which turns a failing read(2) into the
    // stream's bad state: the stream buffer itself throws on one (a folder,
    // or /proc/PID/stat of a process that has just ended).
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[1 << 16];
    while (in) {
        in.read(block, sizeof block);
        bytes.append(block, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) return {};
    return bytes;
}

std::vector<uint8_t> ReadFileBytes(const std::string &path)
{
    std::string bytes = ReadWholeFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool WriteWholeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

bool WriteWholeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    return WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}
