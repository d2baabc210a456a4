// The trace writer and its hash.
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>

#include "platform/trace_internal.h"

namespace {
FILE *traceFile = nullptr;
}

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
    return traceFile != nullptr;
}

void TraceLine(const char *format, ...)
{
    if (!traceFile) return;
    va_list args;
    va_start(args, format);
    vfprintf(traceFile, format, args);
    va_end(args);
    fputc('\n', traceFile);
}

bool TraceOpen(const char *path)
{
    traceFile = std::fopen(path, "wb");
    if (!traceFile) return false;
    // Line by line, so that whoever watches a run sees each event as it comes.
    std::setvbuf(traceFile, nullptr, _IOLBF, 1 << 16);
    return true;
}

void TraceClose(void)
{
    if (!traceFile) return;
    std::fclose(traceFile);
    traceFile = nullptr;
}
