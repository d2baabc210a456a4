// The recorder's progress report on stderr: a bar on a terminal, a plain line
// a second otherwise.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

struct Progress {
    bool enabled = false;
    bool terminal = false;   // stderr is a terminal: redraw one bar in place
    FILE *out = stderr;
    std::chrono::steady_clock::time_point start, last;
    bool shown = false;      // a bar is on the screen
};

// Starts the report on `out` (stderr); `terminal` chooses the bar.
void ProgressStart(Progress *progress, bool enabled, bool terminal, FILE *out);

// Reports `done` frames of `total` (0: the total is not known yet), at most
// ten times a second on a terminal and once a second otherwise.
void ProgressUpdate(Progress *progress, uint64_t done, uint64_t total);

// One line of what is happening now ("muxing the audio in"), after the bar.
void ProgressNote(Progress *progress, const char *text);

// Ends the report: the bar stays at its last state and the line ends.
void ProgressStop(Progress *progress);

// The report's text for `done` of `total` after `seconds` of work: the bar
// (terminal) or the line, without line end.
std::string ProgressText(bool terminal, uint64_t done, uint64_t total, double seconds);
