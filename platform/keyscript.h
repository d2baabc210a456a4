// The key script of headless runs: "N:TEXT" items that join the keyboard
// queue right after the Nth flip (the timeline gives them, as the first keys
// of the show's history). Its items' form is the control script's too.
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
