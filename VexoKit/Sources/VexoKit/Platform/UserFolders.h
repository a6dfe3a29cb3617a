// The user's well-known folders (Desktop, Downloads, Documents, Videos …) as xdg-user-dirs names them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo::userfolders {

enum class UserFolder { desktop, documents, downloads, music, pictures, videos, templates, publicShare };

// The value of one folder's line in a user-dirs.dirs text ("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\""): "$HOME/…"
// is taken from `home`, an absolute path is used as it is; other values, and a folder pointing at the home
// folder itself (the xdg-user-dirs way of switching a folder off), give nothing. The last line wins.
std::optional<std::string> parseUserDirsEntry(std::string_view contents, UserFolder folder, const std::string& home);

// The folder as <configHome>/user-dirs.dirs names it; nothing when the file or its line is missing or unusable.
// The folder need not exist.
std::optional<std::string> configuredPath(UserFolder folder, const std::string& home, const std::string& configHome);

// The configured folder of the current user (paths::homeDirectory(), paths::configHome()), else
// <home>/<fallbackName>.
std::string path(UserFolder folder, std::string_view fallbackName);

} // namespace vexo::userfolders
