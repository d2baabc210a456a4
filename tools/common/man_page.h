// Manual pages from their sources in docs/man/: a small markdown-like text
// turned into roff for man(7).
//
// The source is blocks separated by blank lines:
//   # NAME            a section (.SH); "## Title" a subsection (.SS)
//   TERM              a tagged paragraph (.TP): a line, then lines that start
//   :   text          with ":" and blanks, or blanks only, for its text
//   - item            a list of bullets, one "- " a bullet, continued by
//                     indented lines
//       example       a block of lines indented by four blanks: shown as
//                     they are (.nf), every blank kept
//   text              anything else: a paragraph (.PP)
// Inside text, `code` and **strong** are bold and *emphasis* italic; a
// backslash and a "-" are written so that roff shows them as they are.
#pragma once
#include <string>

// The page `source` as roff: a title line (.TH NAME 6 DATE "tessaly
// VERSION" Games) with NAME the upper-case `name`, then the blocks. `date`
// may be empty.
std::string ManPageRoff(const std::string &name, const std::string &source, const std::string &version,
                        const std::string &date);

// `text` as roff inline text: escapes and the bold and italic spans.
std::string ManInline(const std::string &text);
