// The files the programs write, opened as the system has them: binary, and
// never handed to a child process. platform/shared/system_files_posix.cpp or
// system_files_windows.cpp, the one platform/shared/CMakeLists.txt builds
// for the system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// fopen(path, mode) (mode "rb", "wb" and the like) with the system's flag
// for a stream no child process inherits: glibc's "e", Windows' "N".
FILE *SystemOpenStream(const char *path, const char *mode);

// What opening a file for writing does with one that is there already.
enum class IfThere {
    refuse,   // the open fails with EEXIST
    empty,    // it is emptied
    keep,     // it stays as it is
};

// Opens `path` for writing, made with `permissions` when missing, one that is
// there treated as `ifThere` says. Binary and close-on-exec. The descriptor,
// or -1 with errno set.
int SystemCreateFile(const char *path, IfThere ifThere, int permissions);

// Writes up to `size` bytes at offset `at` of `fd` (pwrite); how many, or -1
// with errno set. On Windows the descriptor's position moves.
long long SystemWriteAt(int fd, const void *bytes, size_t size, uint64_t at);

// Makes the folder `path` (one level, as mkdir does), for everyone to enter
// where the system has owners. 0, or -1 with errno set.
int SystemMakeFolder(const char *path);
