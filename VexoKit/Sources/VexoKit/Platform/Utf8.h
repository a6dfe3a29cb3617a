// UTF-8 checks and lossy decoding for bytes that came from outside (file names, child output).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexo::utf8 {

bool isValid(std::string_view bytes);
// Replaces each invalid sequence (its maximal ill-formed subpart) by U+FFFD.
std::string decodeLossy(std::string_view bytes);
// Trims ASCII and Unicode white space and line breaks from both ends.
std::string trimmed(std::string_view text);
// User-perceived characters (grapheme clusters); the byte count when the text cannot be segmented.
std::size_t characterCount(std::string_view text);
// The first `count` user-perceived characters; the first `count` bytes when the text cannot be segmented.
std::string characterPrefix(std::string_view text, std::size_t count);

} // namespace vexo::utf8
