// RFC 3986 percent-encoding of bytes and its strict decoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo::percent {

// True for the unreserved characters A-Z a-z 0-9 - . _ ~
bool isUnreserved(unsigned char c);

// Encodes every byte except unreserved characters and those listed in `alsoAllowed`, as %XX (upper-case hex).
std::string encode(std::string_view bytes, std::string_view alsoAllowed = {});

// Decodes %XX escapes; a "%" not followed by two hexadecimal digits gives nothing. '+' stays '+'.
std::optional<std::string> decode(std::string_view text);

} // namespace vexo::percent
