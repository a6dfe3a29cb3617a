// The line breaks of the quick editor's text. The text keeps every break the file has; lines the user
// starts (Return, or breaks in pasted text) take the break the file uses most.
#pragma once

#include <string>
#include <string_view>

namespace QuickEditLineEndings {

enum Ending : int { lf = 0, crlf = 1, cr = 2 };

// The most frequent of LF, CR LF and CR; LF when there is none.
Ending usual(std::string_view text);
std::string_view spelling(Ending ending);
// Typed or pasted text with each of its line breaks (LF, CR LF, CR, PS) spelt as `ending`.
std::string withBreaks(std::string_view typed, Ending ending);

} // namespace QuickEditLineEndings
