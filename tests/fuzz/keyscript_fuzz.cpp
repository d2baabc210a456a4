// Fuzz target: the key script of headless runs (TESSALY_KEYS).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyscript.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string script(reinterpret_cast<const char *>(data), size);
    std::vector<KeyScriptItem> items;
    std::string error;
    bool ok = ParseKeyScript(script, &items, &error);
    if (!ok) {
        Require(!error.empty(), "a refused script says why");
        return 0;
    }
    size_t keys = 0;
    for (const KeyScriptItem &item : items) {
        Require(item.flip >= 0, "flip numbers count from 0");
        keys += item.keys.size();
    }
    // Escapes only shorten the text: no item can hold more keys than the
    // script has bytes.
    Require(keys <= size, "the keys come from the script's own bytes");
    return 0;
}
