// File URLs as the records hold them: the path itself, as bytes with no percent escapes, plus the few
// path operations and the URL text that the records' derived values and JSON forms need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace FileURL {

// The URL's path as the records show it: trailing separators dropped, "/" kept for the root.
std::string path(std::string_view url);
// The last component of path(url); "/" when there is none (the root, or an empty path).
std::string lastPathComponent(std::string_view url);
// The folder that holds the item: the path without its last component, "/" for an item at the root
// and "." for a bare name.
std::string deletingLastPathComponent(std::string_view url);

// The absolute URL text: "file://" and the path with every byte outside the path characters
// percent-escaped, so any byte string, UTF-8 or not, survives a round trip through fromString().
std::string toString(std::string_view url);
// The path of a "file:" URL text (scheme in any letter case, host empty or "localhost", query and
// fragment ignored); nothing for another scheme, another host or a malformed escape.
std::optional<std::string> fromString(std::string_view text);

} // namespace FileURL
