// The key script of headless runs: "N:TEXT" items that join the keyboard
// queue right after the Nth flip.
#pragma once
#include <string>
#include <vector>

struct KeyScriptItem {
    long flip;          // 0: before the program starts
    std::string keys;   // bytes, escapes resolved
};

// Parses a script. Returns true, or false with a reason in `error`.
// Items keep script order; escapes: \xHH, \, and \\ (any other backslash
// stands for itself).
bool ParseKeyScript(const std::string &script, std::vector<KeyScriptItem> *items, std::string *error);

// Installs the script for this run (items for flip 0 join at once).
void KeyScriptStart(const std::vector<KeyScriptItem> &items);

// Called after flip number `flip` (counted from 1) is complete.
void KeyScriptAfterFlip(long flip);
