// Per-user base folders (XDG) and the maker's folders, computed at call time so tests can redirect them.
#pragma once

#include <string>

namespace vexo::paths {

inline constexpr const char* kMakerFolderName = "Vexora";

// $HOME, else the password database's home folder.
std::string homeDirectory();

// An XDG base folder: the variable's value when it is an absolute path, else the default under the home folder.
std::string dataHome();    // XDG_DATA_HOME, ~/.local/share
std::string configHome();  // XDG_CONFIG_HOME, ~/.config
std::string cacheHome();   // XDG_CACHE_HOME, ~/.cache
std::string stateHome();   // XDG_STATE_HOME, ~/.local/state
// XDG_RUNTIME_DIR when absolute, else a private folder under the temporary folder.
std::string runtimeDirectory();
// TMPDIR when absolute, else /tmp.
std::string temporaryDirectory();

// The maker's folder for application data: <dataHome>/Vexora.
std::string makerDataFolder();
// One application's folder inside the maker's folder: <dataHome>/Vexora/<appName>.
std::string applicationDataFolder(const std::string& appName);
// The maker's folder for defaults files: <configHome>/Vexora.
std::string makerConfigFolder();

// Joins two path pieces with exactly one separator.
std::string join(const std::string& base, const std::string& component);

// Creates the folder and its parents (mode 0700 for new ones); true when it exists afterwards.
bool createDirectories(const std::string& path, unsigned mode = 0700);

} // namespace vexo::paths
