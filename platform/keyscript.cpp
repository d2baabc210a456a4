// The key script's parser.
#include "platform/keyscript.h"

#include <cctype>

#include "platform/shared/number.h"

namespace {
// The latest flip a key may come after: far beyond any show.
constexpr uint64_t largestFlip = 1000000000;

// Gives 0 to 15, or -1 for a character that is no hex digit; either case of letter works.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

// Each pass of the loop reads one item and its closing comma. On failure, `items` keeps those read
// before the bad one.
bool ParseKeyScript(const std::string &script, std::vector<KeyScriptItem> *items, std::string *error)
{
    items->clear();
    if (script.empty()) return true;
    size_t i = 0;
    const size_t n = script.size();
    while (true) {
        // N: one or more decimal digits, then a colon.
        size_t start = i;
        while (i < n && std::isdigit(static_cast<unsigned char>(script[i]))) ++i;
        // The end test comes before the look at script[i]; a script that stops after its digits,
        // such as "12", is refused here.
        if (i == start || i >= n || script[i] != ':') {
            *error = "key script: item " + std::to_string(items->size() + 1) +
                     " is not N:TEXT (N a frame number, then a colon)";
            return false;
        }
        uint64_t flip = 0;
        // The upper limit also keeps the number within a 32-bit long for the cast below.
        if (!ParseWholeNumber(std::string_view(script).substr(start, i - start), 0, largestFlip, &flip)) {
            *error = "key script: frame number too large at item " + std::to_string(items->size() + 1) +
                     " (at most " + std::to_string(largestFlip) + ")";
            return false;
        }
        ++i;
        std::string keys;
        // Only an unescaped comma ends the text. It may be empty: "5:" gives an item with no keys.
        while (i < n && script[i] != ',') {
            char c = script[i];
            if (c == '\\' && i + 1 < n) {
                char e = script[i + 1];
                if (e == ',' || e == '\\') {
                    keys += e;
                    i += 2;
                    continue;
                }
                // Both digits must lie inside the script. "\x1b" gives 1 * 16 + 11 = 27, and
                // "\x2c" puts a comma in the text without ending the item.
                if (e == 'x' && i + 3 < n) {
                    int hi = HexValue(script[i + 2]);
                    int lo = HexValue(script[i + 3]);
                    if (hi >= 0 && lo >= 0) {
                        keys += static_cast<char>(hi * 16 + lo);
                        i += 4;
                        continue;
                    }
                }
            }
            // An unfinished or unknown escape lands here: "\q" keeps its backslash now and its q
            // on the next pass.
            keys += c;
            ++i;
        }
        items->push_back({static_cast<long>(flip), keys});
        if (i >= n) break;
        ++i;   // the comma
        // A comma promises another item, so "1:a," fails while "1:a" ends cleanly above.
        if (i >= n) {
            *error = "key script: empty item after the last comma";
            return false;
        }
    }
    return true;
}
