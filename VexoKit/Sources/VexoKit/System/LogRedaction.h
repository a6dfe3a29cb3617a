// Removes secrets (bearer tokens, service keys, key=value credentials) from text before it is logged.
#pragma once

#include <string>
#include <string_view>

namespace vexo::logredaction {

inline constexpr char kRedacted[] = "[REDACTED]";
inline constexpr char kRedactedKey[] = "[REDACTED_KEY]";

// Applies the rules in order, each to the previous rule's output:
//  1. "Bearer <8+ token68 characters>"          -> "Bearer [REDACTED]"
//  2. "Authorization: Basic|Negotiate|NTLM <x>" -> the scheme kept, "[REDACTED]"
//  3. "scheme://user:password@host"             -> "scheme://user:[REDACTED]@host"
//  4. OpenAI-style secret keys ("sk-" + 10+)    -> "[REDACTED_KEY]"
//  5. Google API keys ("AIza" + 16+)            -> "[REDACTED_KEY]"
//  6. api_key/token/secret/password/device_code/code_verifier = or : bare value -> key and separator
//     kept, value "[REDACTED]"
//  7. the same keys written in quotes, or with a quoted value ("password": "x", token='x')
//     -> key, separator and quotes kept, value "[REDACTED]"
// Invalid UTF-8 comes back with U+FFFD in place of the bad sequences.
std::string redactSecrets(std::string_view text);

} // namespace vexo::logredaction
