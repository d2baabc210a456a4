// DOS file presence tests, the opening of data files and the data folder
// they are read from.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Opens `name` for reading as a data file, as a DOS open of it would succeed:
// a regular file only. A directory, a FIFO, a device or a socket counts as
// missing, and so does a file that cannot be read; none of them is waited
// for (the open never blocks). Null when missing; the stream is the caller's.
// A bare name (no '/') is looked for in the data folder once one has been
// chosen (DataFolderChoose), and a missing one is then said on stderr, once
// a name; any other name, and every name before the choice, is opened as it
// is given (from the current folder).
FILE *FileOpenForReading(const char *name);

// 1 when `name` is a regular file that FileOpenForReading would open (and
// said as FileOpenForReading says it when it is missing).
int FileCanOpen(const char *name);

// The folders the data files are searched in, in order, each once and
// absolute: the current folder, data/ beside the program, then the system's
// own (platform/file_system.h: on POSIX $XDG_DATA_HOME/tessaly
// (~/.local/share/tessaly when unset), each of $XDG_DATA_DIRS
// (/usr/local/share:/usr/share when unset) with /tessaly, and the install's
// own share/tessaly beside the program's folder (../share/tessaly from its
// bin/); on Windows none). A relative folder in the XDG variables is left
// out, as the XDG base directory rules say; the folders beside the program
// are left out where the program's folder is unknown.
std::vector<std::string> DataSearchFolders(void);

// Chooses the folder the data files are read from, once at the start: `fixed`
// when not null (a folder the user named: `fixedBy` says how, such as
// "TESSALY_DATA"; it is not searched past); else the first of
// DataSearchFolders() that holds any of the `count` files of `names` (the
// program's data files, as regular files), all of them from that one folder;
// the current folder when none holds any. The current folder, when chosen,
// is read by bare names as before any choice. `program` starts the lines
// said on stderr for a missing file: "PROGRAM: cannot open NAME in the data
// folder ..." with the folders that were searched, in order.
void DataFolderChoose(const char *program, const char *const *names, int count, const char *fixed,
                      const char *fixedBy);
