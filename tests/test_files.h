// Test helpers for files: a scratch folder that removes itself, and reading
// or writing a whole file at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh folder of its own under the tests' temporary folder (tests run in
// parallel processes), removed with everything in it when the object goes.
class ScratchFolder {
public:
    // `tag` goes into the folder's name, to tell whose it is.
    explicit ScratchFolder(const std::string &tag = "scratch");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // The folder's path, without a trailing slash; empty when it could not
    // be made.
    const std::string &Path() const { return path_; }
    // The path of `name` inside it.
    std::string Path(const std::string &name) const { return path_ + "/" + name; }
    // Leaves the folder in place when the object goes (say, for a failed
    // test's pictures to be looked at).
    void Keep() { keep_ = true; }
    // Copies every regular file of `folder` (not its subfolders) in.
    bool CopyFilesOf(const std::string &folder) const;

private:
    std::string path_;
    bool keep_ = false;
};

// A scratch folder holding a copy of every file of data/, so that a test
// may remove or change files.
class DataCopy : public ScratchFolder {
public:
    explicit DataCopy(const std::string &tag = "data");
};

// The whole of a file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string &path);
std::vector<uint8_t> ReadFileBytes(const std::string &path);

// Writes `bytes` as the whole of the file at `path`; false when it cannot.
bool WriteWholeFile(const std::string &path, const std::string &bytes);
bool WriteWholeFile(const std::string &path, const std::vector<uint8_t> &bytes);
