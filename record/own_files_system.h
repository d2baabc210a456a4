// The system's side of the recorder's own files (record/own_files_posix.cpp,
// record/windows/own_files.cpp) and what it uses of the rest
// (record/own_files.cpp). record/own_files.h has the recorder's side.
#pragma once
#include <string>

// Removes the files the checks made that are still empty, and the folders
// still empty: nothing of a recording that ended before writing them. Only
// async-signal-safe calls.
void RemoveEmptyMadeFiles(void);

// Forgets the private folder without removing it (ForgetOwnFiles).
void ForgetTempFolder(void);

// Whether `path` is a regular file itself, not a link to one, a folder or a
// device.
bool IsPlainFile(const std::string &path);
