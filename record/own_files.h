// The recorder's own files: the private folder for the video's files, the
// files and folders made to check that the outputs can be written, and their
// removal however the recorder ends.
#pragma once
#include <string>

// Makes the private folder, .tessaly-record-XXXXXX, in the folder of `video`
// (an absolute path). Returns true, or false with the reason.
bool MakeTempFolder(const std::string &video, std::string *error);

// The private folder's path; empty when there is none.
const char *TempFolder(void);

// Empties and removes the private folder. Only async-signal-safe calls: a
// crash handler runs it too.
void RemoveTempFolder(void);

// Checks that `path`, the file of `option`, can be written by creating it
// (empty) if it is missing. Returns true, or false with the reason.
bool CheckWritable(const std::string &option, const std::string &path, std::string *error);

// Removes `path`, an output that was not written whole, when it is a regular
// file that this run made (a check did) or wrote over (`writtenOver`): never
// a file that was there before and that the run did not touch, nor a device,
// a FIFO or a link.
void RemoveOutput(const std::string &path, bool writtenOver);

// Notes a folder made for an output (the --frames folder).
void NoteMadeFolder(const std::string &path);

// Removes what the checks made, for a run that stops before the show.
void RemoveWhatChecksMade(void);

// From here on (`catching`) a crash or a signal before the stand-in handles
// signals ends the programs started and removes the recorder's files; false
// gives the signals their defaults back.
void CatchFatalSignals(bool catching);

// The recorder's files are not this process's (the counting process): they
// are left alone at its end.
void ForgetOwnFiles(void);
