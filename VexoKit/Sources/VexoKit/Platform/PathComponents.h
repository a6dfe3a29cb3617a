// Text operations on path components (names, extensions), the way file names read in a file manager.
#pragma once

#include <string>
#include <string_view>

namespace vexo::pathtext {

// "/a/b.txt" → "b.txt"; trailing slashes are ignored; "/" → "/".
std::string lastPathComponent(std::string_view path);
// "/a/b.txt" → "/a"; "/a" → "/"; "b" → "".
std::string deletingLastPathComponent(std::string_view path);
// The text after the last "." of the last component, when that dot is neither its first nor last
// character: "archive.tar.gz" → "gz", ".env" → "", "notes." → "", "Makefile" → "".
std::string pathExtension(std::string_view path);
// The last component without its extension (as defined above): "a.tar.gz" → "a.tar", ".env" → ".env".
std::string deletingPathExtension(std::string_view name);
// ASCII lower/upper case (file-system extensions are compared this way; no locale involved).
// `name` inside `folder`: one separator between them whether or not the folder ends in one.
std::string childPath(std::string_view folder, std::string_view name);

std::string asciiLowercased(std::string_view text);
std::string asciiUppercased(std::string_view text);

} // namespace vexo::pathtext
