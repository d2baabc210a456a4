// The settings' one reader.
#include "platform/shared/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/shared/number.h"

namespace {
// Looks settings up in the environment and checks them against words, number ranges or folders. An
// unset or empty variable counts as not given, and the readers that can refuse a value then
// succeed without touching the caller's default. A refused value ends in one shared message, built
// here, with the value shortened by QuotedValue.
void Refuse(const char *name, const std::string &what, const char *value, char *error, int size)
{
    std::snprintf(error, static_cast<size_t>(size), "%s must be %s, not \"%s\"", name, what.c_str(),
                  QuotedValue(value).c_str());
}
}  // namespace

bool ReadFlagSetting(const char *name)
{
    const char *value = std::getenv(name);
    // Only an exact "0" turns a set flag off: "00" and "no" both count as on.
    return value && *value && std::strcmp(value, "0") != 0;
}

const char *ReadTextSetting(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string QuotedValue(const char *value)
{
    std::string text = value;
    // A 200-character value keeps its first 100 and last 50 around the dots, 153 characters in
    // all; up to 160 pass unchanged.
    if (text.size() > 160) text = text.substr(0, 100) + "..." + text.substr(text.size() - 50);
    return text;
}

bool ReadChoiceSetting(const char *name, const char *const *words, int count, int *choice, char *error, int size)
{
    const char *value = std::getenv(name);
    if (!value || !*value) return true;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(value, words[i]) == 0) {
            *choice = i;
            return true;
        }
    }
    std::string list;
    // Three words join as "sharp, crt or nearest", two as "shaped or raw".
    for (int i = 0; i < count; ++i) list += std::string(i == 0 ? "" : i == count - 1 ? " or " : ", ") + words[i];
    Refuse(name, list, value, error, size);
    return false;
}

bool ReadNumberSetting(const char *name, uint64_t lowest, uint64_t highest, const char *what, uint64_t *value,
                       char *error, int size)
{
    const char *text = std::getenv(name);
    if (!text || !*text) return true;
    if (ParseWholeNumber(text, lowest, highest, value)) return true;
    Refuse(name, what, text, error, size);
    return false;
}

bool ReadFolderSetting(const char *name, const char **folder, char *error, int size)
{
    // On success `*folder` becomes getenv's own pointer, not a copy, so it holds only while the
    // environment is left alone.
    const char *text = std::getenv(name);
    if (!text || !*text) return true;
    struct stat st;
    if (stat(text, &st) == 0 && S_ISDIR(st.st_mode)) {
        *folder = text;
        return true;
    }
    Refuse(name, "a folder that exists", text, error, size);
    return false;
}
