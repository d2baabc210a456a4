// A second run of the show beside the recording, in a process of its own:
// it plays the same show to its end, unseen and unheard, and answers down a
// pipe. How the recorder learns the show's length (record/frame_count.cpp)
// and its chapters (record/chapter_run_posix.cpp) before it records. POSIX
// only: the process is a fork of the recorder.
#pragma once
#include <sys/types.h>

// Forks the recorder. In the new process (0 is returned) nothing is read or
// printed, no music is mixed, none of the recorder's files is removed and a
// fatal signal has its default action; *pipeEnd is the answer pipe's write
// end. In the recorder: the process's id, *pipeEnd the read end. -1 with
// errno set when the pipe or the process could not be made.
pid_t StartSideRun(int *pipeEnd);
