// What a right-click menu needs to know from the desktop and the disk about its first entry (the applications
// that open it, their icons, the sibling applications it suits), asked off the main thread, which waits a
// bounded time: the menu is built at once, and a hung mount must not freeze the window.
#pragma once

#include <QImage>

#include <chrono>
#include <string>
#include <vector>

#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoTreskCore/Models/FileEntry.h"

namespace vexo::app {

struct OpenWithChoice {
    std::string name;
    std::string desktopFilePath;
    std::vector<std::string> iconThemeNames; // most specific first
    QImage iconImage;                        // when the entry names an image file: it, at 16 × 16
};

struct ContextMenuLookups {
    // False when the answer did not come in time; the lists are empty then.
    bool answered = false;
    std::vector<OpenWithChoice> openWith;
    std::vector<VexoSuiteApp> siblingApps;
};

// `openWithLimit` 0 asks for no applications; `withSiblings` false for no siblings.
ContextMenuLookups lookUpForContextMenu(const FileEntry& entry, int openWithLimit, bool withSiblings,
                                        std::chrono::milliseconds wait);

} // namespace vexo::app
