// DOS file presence tests.
#pragma once

// 1 when `name` is a regular file that can be opened for reading, as a DOS
// open of a data file would succeed; a directory or an unreadable file counts
// as missing.
int FileCanOpen(const char *name);
