// Starting and opening things on the desktop: desktop entries, URIs, files, folders shown in the file
// manager and running applications brought forward. GIO builds every command line; no shell is involved.
#pragma once

#include <string>
#include <vector>

namespace vexo::desktop {

enum class LaunchOutcome {
    started,       // the program was started (what it does afterwards is not observed)
    noApplication, // nothing can open it: no handler, or an entry that cannot be loaded
    failed,        // a handler exists but its program could not be started
};

// Launches the desktop entry at `desktopFilePath` with the files (GIO places them for %f %F %u %U).
// Without `activate`, no startup-notification token is passed on, so the program need not take focus.
LaunchOutcome launchDesktopEntry(const std::string& desktopFilePath, const std::vector<std::string>& files = {},
                                 bool activate = true);

// The icon a desktop entry names, as GIO reads it: theme names, the most specific first, or an image file.
struct DesktopEntryIcon {
    std::vector<std::string> themeNames;
    std::string filePath; // empty unless the entry names a file
};

// Nothing in either field when the entry cannot be loaded or names no icon.
DesktopEntryIcon desktopEntryIcon(const std::string& desktopFilePath);

// Opens the URI with the default handler of its scheme (for file: URIs, of the file's type).
LaunchOutcome openURI(const std::string& uri);

// Opens the file or folder with the default application of its MIME type. The file itself is never run,
// even when it is an executable or a desktop entry.
LaunchOutcome openFile(const std::string& path);

// Shows the items selected in the file manager (org.freedesktop.FileManager1.ShowItems); when no file
// manager answers, opens the first item's parent folder instead. True when either worked.
bool revealItems(const std::vector<std::string>& paths);

// Shows the folders in the file manager (ShowFolders), else opens the first folder. True when either worked.
bool showFolders(const std::vector<std::string>& paths);

// org.freedesktop.Application.Activate (empty platform data) on the bus name's derived object path.
bool activateApplication(const std::string& busName);

} // namespace vexo::desktop
