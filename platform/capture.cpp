// The retrace observer: one watcher outside the program (the recorder, the
// gallery, tests) that sees every retrace the clock passes.
#include "platform/capture.h"

#include "platform/capture_internal.h"

namespace {
void (*observer)(uint64_t, void *) = nullptr;
void *observerUser = nullptr;
}

void SetRetraceObserver(void (*fn)(uint64_t retrace, void *user), void *user)
{
    observer = fn;
    observerUser = user;
}

bool RetraceObserved(void)
{
    return observer != nullptr;
}

void ObserveRetrace(uint64_t retrace)
{
    if (observer) observer(retrace, observerUser);
}
