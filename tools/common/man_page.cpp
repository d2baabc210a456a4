// Manual pages from their markdown-like sources.
#include "tools/common/man_page.h"

#include <cctype>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// Searching backwards from position 0 can match only there, so the rest of the text is not
// scanned.
bool StartsWith(const std::string &text, const char *head)
{
    return text.rfind(head, 0) == 0;
}

// `text` without the blanks at its start.
std::string Unindented(const std::string &text)
{
    size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? "" : text.substr(at);
}

// A line of roff that is text: one that starts with a control character
// would be read as a request.
std::string TextLine(const std::string &line)
{
    // The \& prints nothing, but it keeps the control character from being first on the line.
    return !line.empty() && (line[0] == '.' || line[0] == '\'') ? "\\&" + line : line;
}

// `lines` as one run of inline text, each line of the source a line of roff.
std::string InlineLines(const Lines &lines)
{
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + Unindented(lines[i]);
    // The lines are joined before the markup is read, so a span may open on one line and close on
    // a later one. They are split again because the control character check applies to each output
    // line.
    std::string roff = ManInline(joined), out;
    size_t at = 0;
    while (at <= roff.size()) {
        size_t end = roff.find('\n', at);
        if (end == std::string::npos) end = roff.size();
        out += TextLine(roff.substr(at, end - at)) + "\n";
        at = end + 1;
    }
    return out;
}

bool IsDefinitionText(const std::string &line)
{
    return StartsWith(line, ":") || StartsWith(line, " ");
}

// `block` must hold at least one line. The kinds are tried in order, and a paragraph is what
// remains.
std::string Block(const Lines &block)
{
    const std::string &first = block[0];
    if (StartsWith(first, "# ") || StartsWith(first, "## ")) {
        std::string out = (first[1] == '#' ? ".SS " : ".SH ") + first.substr(first.find(' ') + 1) + "\n";
        // The lines under the heading are a block of their own.
        if (block.size() > 1) out += Block(Lines(block.begin() + 1, block.end()));
        return out;
    }
    // One line with fewer than four blanks makes the whole block something other than an example.
    bool verbatim = true;
    for (const std::string &line : block) verbatim = verbatim && StartsWith(line, "    ");
    if (verbatim) {
        std::string out = ".PP\n.RS 4\n.nf\n";
        for (const std::string &line : block) {
            std::string text;
            // Escaped here and not by ManInline, so that asterisks and backquotes in an example
            // stay as they are.
            for (char c : line.substr(4)) text += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, c);
            out += TextLine(text) + "\n";
        }
        return out + ".fi\n.RE\n";
    }
    if (StartsWith(first, "- ")) {
        std::string out;
        Lines item;
        // Writes the bullet gathered so far; on the first "- " there is none yet, and nothing is
        // written.
        auto flush = [&]() {
            if (!item.empty()) out += ".IP \\(bu 2\n" + InlineLines(item);
            item.clear();
        };
        for (const std::string &line : block) {
            if (StartsWith(line, "- ")) {
                flush();
                item.push_back(line.substr(2));
            } else {
                item.push_back(line);
            }
        }
        // No further "- " follows the last bullet, so it is written here.
        flush();
        return out;
    }
    // The second line alone decides that this is a list of terms.
    if (block.size() > 1 && StartsWith(block[1], ":")) {
        std::string out;
        size_t i = 0;
        while (i < block.size()) {
            out += ".TP\n" + InlineLines({block[i]});
            Lines text;
            // Steps past the term, then takes its text up to the next line without ":" or a blank
            // in front, which is the next term.
            for (++i; i < block.size() && IsDefinitionText(block[i]); ++i) {
                text.push_back(StartsWith(block[i], ":") ? block[i].substr(1) : block[i]);
            }
            out += InlineLines(text);
        }
        return out;
    }
    return ".PP\n" + InlineLines(block);
}
}  // namespace

std::string ManInline(const std::string &text)
{
    std::string out;
    bool code = false, strong = false, emphasis = false;
    // Roff font changes do not nest, so the font is worked out from all three flags at each
    // marker: "*a `b` c*" becomes \fIa \fBb\fI c\fR.
    auto font = [&]() { return code || strong ? "\\fB" : emphasis ? "\\fI" : "\\fR"; };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '`') {
            code = !code;
            out += font();
        } else if (!code && c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            // The double asterisk is tested before the single one, which would otherwise toggle
            // emphasis twice.
            strong = !strong;
            out += font();
            ++i;
        } else if (!code && c == '*') {
            emphasis = !emphasis;
            out += font();
        } else if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // A span left open ends with its text and does not run on into the next block.
    if (code || strong || emphasis) out += "\\fR";
    return out;
}

std::string ManPageRoff(const std::string &name, const std::string &source, const std::string &version,
                        const std::string &date)
{
    std::string title;
    // The cast matters because toupper is undefined for negative values other than EOF.
    for (char c : name) title += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string out = ".TH " + ManInline(title) + " 6 \"" + date + "\" \"tessaly " + version + "\" \"Games\"\n";
    Lines block;
    size_t at = 0;
    while (at <= source.size()) {
        size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(at, end - at);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        // A line of blanks alone has been stripped to nothing by now and also separates blocks.
        // With several in a row `block` is already empty, and Block must not be called on it.
        if (line.empty()) {
            if (!block.empty()) out += Block(block);
            block.clear();
        } else {
            block.push_back(line);
        }
        at = end + 1;
    }
    // A source that does not end in a newline still has its last block waiting here.
    if (!block.empty()) out += Block(block);
    return out;
}
