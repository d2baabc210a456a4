// The trace: one line per event of a headless run, and the hash it uses.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint64_t fnv1a64Start = 0xcbf29ce484222325ULL;

// FNV-1a 64-bit over `size` bytes.
uint64_t Fnv1a64(const uint8_t *bytes, size_t size);

// The same hash carried on over more bytes: Fnv1a64On(Fnv1a64(a, n), b, m) is
// the hash of the n bytes at a followed by the m bytes at b.
uint64_t Fnv1a64On(uint64_t hash, const uint8_t *bytes, size_t size);

// 1 when a trace file is being written (and the timeline is not rebuilding
// the PC, which is never traced).
int TraceEnabled(void);

// Lines written to the trace so far.
long TraceLineCount(void);

// 1 once a write or the close of the trace file has failed (the trace is then
// cut short), else 0.
int TraceFailed(void);

// Writes one line (a newline is added), if tracing.
void TraceLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
