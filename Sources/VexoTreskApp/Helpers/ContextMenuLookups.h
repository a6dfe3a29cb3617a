// What a right-click menu needs to know from the desktop and the disk about its first entry (the applications
// that open it, their icons, the sibling applications it suits). It is asked on a lane: the menu opens at
// once and its entries fill in when the answer comes, since a hung mount must not freeze the window.
#pragma once

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoTreskApp/ViewModels/Runtime/BackgroundLanes.h"
#include "VexoTreskCore/Models/FileEntry.h"

class QObject;

namespace vexo::app {

struct OpenWithChoice {
    std::string name;
    std::string desktopFilePath;
    std::vector<std::string> iconThemeNames; // most specific first
    QImage iconImage;                        // when the entry names an image file: it, at 16 × 16
};

struct ContextMenuLookups {
    std::vector<OpenWithChoice> openWith;
    std::vector<VexoSuiteApp> siblingApps;
};

// The answer, asked where it is made: on a lane, never on the GUI thread. `openWithLimit` 0 asks for no
// applications; `withSiblings` false for no siblings.
ContextMenuLookups lookUpForContextMenu(const FileEntry& entry, int openWithLimit, bool withSiblings);

// Asks on the utility lane and hands the answer to `answered` on the main thread while `receiver` lives; an
// answer that never comes leaves nothing waiting but the lane's one task.
void lookUpForContextMenuLater(const FileEntry& entry, int openWithLimit, bool withSiblings,
                               vexo::viewmodel::BackgroundLanes& lanes, std::shared_ptr<VexoMainExecutor> executor,
                               QObject* receiver, std::function<void(ContextMenuLookups)> answered);

} // namespace vexo::app
