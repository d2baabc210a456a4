// The program's shared modules: the parts that pull in large libraries (SDL
// with the display's and the sound server's, the module player) are files of
// their own beside the program (or in an install's lib/tessaly/), loaded only when a run first needs them, so
// that a headless, silent run loads none of those libraries. The loader is
// the backend's: platform/posix/module_loader.cpp on the desktop; the page has
// its modules linked in (web/linked_modules.cpp).
#pragma once
#include <cstddef>

// The symbol `symbol` of the module `fileName` in the program's own folder,
// else in ../lib/tessaly/ from it (an install's), both found from
// /proc/self/exe, never from the current folder or a search path; the first
// folder holding the file is the one loaded from, the module on the first
// call. Null with a one-line reason in
// `error` when the module or the symbol cannot be had; the answer is kept, so
// a module that failed to load is not tried again.
void *ModuleSymbol(const char *fileName, const char *symbol, char *error, size_t errorSize);

// The path of the module `fileName` as ModuleSymbol would load it (for a
// module the caller loads and lets go itself, the show's). False with a
// one-line reason in `error` when no folder has it.
bool ModuleFile(const char *fileName, char *path, size_t pathSize, char *error, size_t errorSize);
