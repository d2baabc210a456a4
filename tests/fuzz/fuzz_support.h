// Shared parts of the fuzz targets: catching the program's exit, feeding
// standard input and making data files from a fuzzer's bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Runs `body`; when it ends the program (std::exit, as MachineExit does),
// returns 1 and the exit code in `code`, else returns 0. Needs the target to
// be linked with -Wl,--wrap=exit. Nothing that `body` skips may own memory
// (no destructors run).
int RunCatchingExit(void (*body)(void *), void *user, int *code);

// Makes standard input read `size` bytes of `data`, then end of input.
// Undone by RestoreStandardInput.
void FeedStandardInput(const uint8_t *data, size_t size);
void RestoreStandardInput(void);

// Sends standard output to /dev/null (the readers print a lot).
void SilenceStandardOutput(void);

// Writes `size` bytes to a regular file in memory and returns a name that
// opens it (/proc/self/fd/N); the file lives until ReleaseMemoryFile.
std::string MemoryFile(const uint8_t *data, size_t size);
void ReleaseMemoryFile(void);

// Aborts with `what` when `ok` is false: a broken property is a finding.
void Require(bool ok, const char *what);
