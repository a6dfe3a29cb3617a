// Decoding of text files that are not UTF-8: the Turkish Windows code page, then ISO Latin-1, which every
// byte string decodes as.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace LegacyTextDecoding {

// The bytes read as Windows-1254, as UTF-8; nothing when a byte has no character in that code page.
std::optional<std::string> windows1254(std::string_view bytes);

// The bytes read as ISO Latin-1 (each byte its own code point), as UTF-8.
std::string latin1(std::string_view bytes);

} // namespace LegacyTextDecoding
