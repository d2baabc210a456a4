// The trace writer and its hash.
#include "platform/trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/shared/system_files.h"
#include "platform/timeline_internal.h"
#include "platform/trace_internal.h"

namespace {
FILE *traceFile = nullptr;
std::string tracePath;
bool traceFailed = false;
long lines = 0;

// The first write or close of the trace that fails says so on stderr, once:
// the show goes on (the trace only watches it), but a cut trace is never
// taken for a whole one.
void ReportTraceError(int error)
{
    if (traceFailed) return;
    traceFailed = true;
    std::fprintf(stderr, "%s: cannot write the trace file %s: %s\n", ProgramName(),
                 tracePath.c_str(), std::strerror(error));
}
}  // namespace

uint64_t Fnv1a64(const uint8_t *bytes, size_t size)
{
    return Fnv1a64On(fnv1a64Start, bytes, size);
}

uint64_t Fnv1a64On(uint64_t hash, const uint8_t *bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

int TraceEnabled(void)
{
    return traceFile != nullptr && !TimelineMuted();
}

long TraceLineCount(void)
{
    return lines;
}

int TraceFailed(void)
{
    return traceFailed ? 1 : 0;
}

void TraceLine(const char *format, ...)
{
    // The frames a seek replays to rebuild the PC are not traced.
    if (!traceFile || TimelineMuted()) return;
    va_list args;
    va_start(args, format);
    errno = 0;
    int written = vfprintf(traceFile, format, args);
    va_end(args);
    if (written >= 0 && fputc('\n', traceFile) != EOF) {
        ++lines;
        return;
    }
    // Nothing more is written after a failed line: a trace with a hole in it
    // would read as a different show.
    ReportTraceError(errno);
    std::fclose(traceFile);
    traceFile = nullptr;
}

bool TraceOpen(const char *path)
{
    traceFile = SystemOpenStream(path, "wb");
    if (!traceFile) return false;
    tracePath = path;
    traceFailed = false;
    // Line by line, so that whoever watches a run sees each event as it comes.
    std::setvbuf(traceFile, nullptr, _IOLBF, 1 << 16);
    return true;
}

void TraceClose(void)
{
    if (!traceFile) return;
    errno = 0;
    bool ok = std::fflush(traceFile) == 0;
    int error = errno;
    if (std::fclose(traceFile) != 0 && ok) {
        ok = false;
        error = errno;
    }
    traceFile = nullptr;
    if (!ok) ReportTraceError(error);
}
