// Paths in the standard form that the kit keys stored records by: absolute, tilde expanded, "." and ".."
// resolved by text alone.
#pragma once

#include <string>
#include <string_view>

namespace vexo::standardpath {

// Expands a leading "~" or "~user" (an unknown user leaves the text as it is); nothing else.
std::string expandingTilde(std::string_view path);

// Relative paths are taken from the current directory; "." and ".." components are resolved and repeated
// or trailing "/" dropped ("/" stays "/"). Symbolic links are left untouched, so this never reads the disk.
// ".." at the root stays at the root.
std::string standardized(std::string_view path);

// standardized(expandingTilde(path)).
std::string standardizedExpandingTilde(std::string_view path);

// The shell's short form of a path under the home folder: "~" for the home folder itself and "~/…" inside it;
// any other path, and every path when `home` is empty or "/", as it is. Both are expected in standard form.
std::string abbreviatingHome(std::string_view path, std::string_view home);

// Whether `path` equals `ancestor` or lies inside it; both are expected in standard form.
bool isSameOrInside(std::string_view path, std::string_view ancestor);
// Whether `path` lies strictly inside `ancestor`: starts with it followed by "/" (never true for "/").
bool isInside(std::string_view path, std::string_view ancestor);

} // namespace vexo::standardpath
