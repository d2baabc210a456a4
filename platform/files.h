// DOS file presence tests and the opening of data files.
#pragma once
#include <cstdio>

// Opens `name` for reading as a data file, as a DOS open of it would succeed:
// a regular file only. A directory, a FIFO, a device or a socket counts as
// missing, and so does a file that cannot be read; none of them is waited
// for (the open never blocks). Null when missing; the stream is the caller's.
FILE *FileOpenForReading(const char *name);

// 1 when `name` is a regular file that FileOpenForReading would open.
int FileCanOpen(const char *name);
