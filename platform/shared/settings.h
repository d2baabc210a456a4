// The settings as environment variables, read once at start: the one reader
// of their values and the one way a refused value is quoted.
#pragma once
#include <cstdint>
#include <string>

// Reads variable `name` as one of the `count` words of `words`; an unset or
// empty variable leaves `*choice` as it is. Returns true, or false with
// `NAME must be a, b or c, not "VALUE"` in `error` (`size` bytes).
bool ReadChoiceSetting(const char *name, const char *const *words, int count, int *choice, char *error, int size);

// Reads variable `name` as a whole number from `lowest` to `highest`
// (platform/shared/number.h); an unset or empty variable leaves `*value` as
// it is. Returns true, or false with `NAME must be WHAT, not "VALUE"` in
// `error`.
bool ReadNumberSetting(const char *name, uint64_t lowest, uint64_t highest, const char *what, uint64_t *value,
                       char *error, int size);

// Reads variable `name` as a folder that exists; an unset or empty variable
// leaves `*folder` as it is. Returns true, or false with `NAME must be a
// folder that exists, not "VALUE"` in `error`.
bool ReadFolderSetting(const char *name, const char **folder, char *error, int size);

// Whether variable `name` is on: set to anything but nothing or "0".
bool ReadFlagSetting(const char *name);

// Variable `name`'s text; null when it is unset or empty.
const char *ReadTextSetting(const char *name);

// A value as a message quotes it (without the quotes): a long one loses its
// middle, so that the reason after it always fits in a message.
std::string QuotedValue(const char *value);
