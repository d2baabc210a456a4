// The host's file system as the data files need it: opening a regular file,
// telling one, the current folder and the system's own data folders. The
// backend the program links supplies it: platform/posix/file_system.cpp (a
// POSIX system, the page's too) or platform/windows/file_system.cpp.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Opens `path` for reading when it is a regular file that can be read, never
// waiting on what is not one (a FIFO with no writer, a device); null for
// anything else: a folder, a device, a FIFO, a socket, a file that cannot be
// read. The stream is binary, never handed to a child process, and the
// caller's.
FILE *FileSystemOpenRegular(const char *path);

// Whether `path` names a regular file.
bool FileSystemIsRegular(const char *path);

// The current folder, absolute; "." when the system cannot say.
std::string FileSystemCurrentFolder(void);

// The folders the system keeps programs' data in, searched in this order
// after data/ beside the program (`programFolder`, empty when unknown), each
// absolute. POSIX: $XDG_DATA_HOME/tessaly (~/.local/share/tessaly when
// unset), each of $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset)
// with /tessaly, then an install's own share/tessaly beside the program's
// bin/ (a relative folder in the XDG variables is left out, as the XDG base
// directory rules say). Windows: none, the data being beside the program.
std::vector<std::string> FileSystemDataFolders(const std::string &programFolder);
