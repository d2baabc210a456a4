// Shared parts of the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

// Lets a fuzz target run the program's code again and again in one process: an exit becomes a
// return value, standard input comes from memory, and data files are memory descriptors. The jump
// buffer, saved stream and descriptor are single file-level variables, so catches, feeds and
// memory files cannot nest.
extern "C" [[noreturn]] void __real_exit(int code);

namespace {
std::jmp_buf jump;
bool catching = false;
int caughtCode = 0;
FILE *savedStdin = nullptr;
int memoryFd = -1;
}  // namespace

// Every call of exit in the linked program lands here (-Wl,--wrap=exit).
extern "C" [[noreturn]] void __wrap_exit(int code)
{
    if (catching) {
        // Cleared before the jump, so a later exit outside RunCatchingExit really ends the
        // process.
        catching = false;
        caughtCode = code;
        std::longjmp(jump, 1);
    }
    __real_exit(code);
}

int RunCatchingExit(void (*body)(void *), void *user, int *code)
{
    // setjmp gives 0 on the direct call, then 1 when __wrap_exit jumps back here.
    if (setjmp(jump) != 0) {
        *code = caughtCode;
        return 1;
    }
    catching = true;
    body(user);
    catching = false;
    return 0;
}

void FeedStandardInput(const uint8_t *data, size_t size)
{
    savedStdin = stdin;
    // fmemopen refuses a buffer of 0 bytes; an empty input is /dev/null.
    FILE *f = size > 0 ? fmemopen(const_cast<uint8_t *>(data), size, "rb") : std::fopen("/dev/null", "rb");
    Require(f != nullptr, "cannot open the input stream");
    stdin = f;
}

void RestoreStandardInput(void)
{
    std::fclose(stdin);
    stdin = savedStdin;
}

void SilenceStandardOutput(void)
{
    Require(std::freopen("/dev/null", "w", stdout) != nullptr, "cannot silence stdout");
}

std::string MemoryFile(const uint8_t *data, size_t size)
{
    ReleaseMemoryFile();
    memoryFd = memfd_create("fuzz", 0);
    Require(memoryFd >= 0, "memfd_create failed");
    size_t done = 0;
    // write may take fewer bytes than asked, so it resumes at `done`; size 0 leaves an empty file.
    while (done < size) {
        ssize_t n = write(memoryFd, data + done, size - done);
        Require(n > 0, "cannot write the memory file");
        done += static_cast<size_t>(n);
    }
    // Opening this path starts at offset 0, although memoryFd itself now stands at the end.
    return "/proc/self/fd/" + std::to_string(memoryFd);
}

void ReleaseMemoryFile(void)
{
    if (memoryFd >= 0) close(memoryFd);
    memoryFd = -1;
}

void Require(bool ok, const char *what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}
