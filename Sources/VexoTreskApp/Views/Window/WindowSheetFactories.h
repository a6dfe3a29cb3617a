// The table from which the studio window builds its sheets: one factory per sheet, registered by the view
// that draws it. A sheet whose view is not registered is simply not shown.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/ViewModels/Studio/PendingConflictTransfer.h"
#include "VexoTreskCore/Engine/QuickTextEditorEngine.h"

namespace vexo::app {

class TreskModelSignals;

// The window's sheets, in the order the window attaches them (and presents them when several wait).
enum class WindowSheet {
    batchRename,
    directoryDiff,
    newFile,
    saveWorkspace,
    settings,
    inlineRename,
    properties,
    selectPattern,
    quickJump,
    conflictResolution,
    quickEdit,
    connectServer,
};

inline constexpr std::array<WindowSheet, 12> kAllWindowSheets = {
    WindowSheet::batchRename,  WindowSheet::directoryDiff, WindowSheet::newFile,
    WindowSheet::saveWorkspace, WindowSheet::settings,     WindowSheet::inlineRename,
    WindowSheet::properties,   WindowSheet::selectPattern, WindowSheet::quickJump,
    WindowSheet::conflictResolution, WindowSheet::quickEdit, WindowSheet::connectServer,
};

// What a sheet's view is built with.
struct WindowSheetContext {
    // The window's one bridge to the model.
    TreskModelSignals& modelSignals;
    // Writes the sheet's driver back (false, or no item); empty for the rename and conflict sheets, which
    // close through the model.
    std::function<void()> close;
    // The conflict sheet's transfer.
    std::optional<vexo::viewmodel::PendingConflictTransfer> pendingTransfer;
    // The quick editor's document; the sheet takes its text over.
    mutable std::optional<LoadedQuickDocument> document;
    // The connect-to-server sheet's protocol prefixes.
    std::vector<std::string> serverPrefixes;
};

// Builds the sheet's view; the dialog that hosts it takes it over.
using WindowSheetFactory = std::function<QWidget*(const WindowSheetContext&)>;

class WindowSheetFactories {
public:
    void set(WindowSheet sheet, WindowSheetFactory factory);
    // Empty when no view is registered for the sheet.
    const WindowSheetFactory& factory(WindowSheet sheet) const;
    bool contains(WindowSheet sheet) const { return static_cast<bool>(factory(sheet)); }

    // The application's own sheet views; each registers in StandardWindowSheets.cpp.
    static const WindowSheetFactories& standard();

private:
    std::array<WindowSheetFactory, kAllWindowSheets.size()> factories_;
};

// The prefixes the connect-to-server sheet offers, in this order.
std::vector<std::string> connectServerPrefixes();

} // namespace vexo::app
