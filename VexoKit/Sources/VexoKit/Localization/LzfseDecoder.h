// Decoder for LZFSE streams (the compressed form of language packs).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace VexoLzfse {

inline constexpr std::size_t kDefaultOutputCap = 64u * 1024u * 1024u;

class DecodeError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// Decodes a whole stream (one or more blocks ending with the end-of-stream marker).
// Throws DecodeError on malformed, truncated or unterminated input, or when the output would exceed outputCap.
// Bytes after the end-of-stream marker count as malformed input.
std::string decode(std::string_view compressed, std::size_t outputCap = kDefaultOutputCap);

} // namespace VexoLzfse
