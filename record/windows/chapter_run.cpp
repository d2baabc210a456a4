// The run that finds the show's chapters on Windows: none. The run is the
// recorder's own process played on from where it stands (a fork), which
// Windows cannot start, so --from, --to and --chapters are refused there.
#include "record/chapters.h"

pid_t StartChapterRun(std::string *error)
{
    *error = "--from, --to and --chapters need the show played once more in a process of its own, which the "
             "recorder cannot start on Windows; record the whole show there, or record a range on Linux";
    return -1;
}

bool ReadChapterRun(pid_t, ShowOutline *, std::string *error)
{
    *error = "no run of the show to find its chapters";
    return false;
}
