/*
 * Chooses and writes line breaks. usual finds the kind of break a text uses most. withBreaks
 * rewrites every break in typed or pasted text to one given kind, spelt by spelling.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditLineEndings.h"

#include <array>
#include <cstddef>

namespace QuickEditLineEndings {

namespace {

constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

} // namespace

Ending usual(std::string_view text)
{
    std::array<std::size_t, 3> counts{0, 0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++counts[lf];
        } else if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++counts[crlf];
                ++i;
            } else {
                ++counts[cr];
            }
        }
    }
    // Ties lean to LF: "a\r\nb\nc" gives lf. CRLF wins a tie with CR. Text with no breaks gives
    // lf.
    if (counts[crlf] > counts[lf] && counts[crlf] >= counts[cr]) {
        return crlf;
    }
    if (counts[cr] > counts[lf] && counts[cr] > counts[crlf]) {
        return cr;
    }
    return lf;
}

std::string_view spelling(Ending ending)
{
    switch (ending) {
    case crlf: return "\r\n";
    case cr: return "\r";
    case lf: break;
    }
    // Reached for lf and for any value outside the three cases.
    return "\n";
}

std::string withBreaks(std::string_view typed, Ending ending)
{
    std::string spelt;
    spelt.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] == '\r' || typed[i] == '\n') {
            // CR LF counts as one break, so "a\r\nb\nc" with cr becomes "a\rb\rc". A lone CR or LF
            // is one break each.
            if (typed[i] == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') {
                ++i;
            }
            spelt += spelling(ending);
        } else if (typed.substr(i, kParagraphSeparator.size()) == kParagraphSeparator) {
            i += kParagraphSeparator.size() - 1;
            spelt += spelling(ending);
        } else {
            spelt += typed[i];
        }
    }
    return spelt;
}

} // namespace QuickEditLineEndings
