// The sheet views the studio window presents. A sheet not listed here has no view yet: its driver can be
// set, but nothing is shown for it.
#include "VexoTreskApp/Views/Window/WindowSheetFactories.h"

#include "VexoTreskApp/Views/Navigation/QuickJumpPaletteView.h"
#include "VexoTreskApp/Views/Sheets/BatchRename/BatchRenameSheetView.h"
#include "VexoTreskApp/Views/Sheets/ConflictResolution/ConflictResolutionSheetView.h"
#include "VexoTreskApp/Views/Sheets/DirectoryDiff/DirectoryDiffSheetView.h"
#include "VexoTreskApp/Views/Properties/ExplorerPropertiesSheetView.h"
#include "VexoTreskApp/Views/Sheets/SelectPattern/SelectPatternSheetView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditSheetView.h"
#include "VexoTreskApp/Views/Sheets/ConnectToServer/ConnectToServerSheetView.h"
#include "VexoTreskApp/Views/Sheets/InlineRename/InlineRenameSheetView.h"
#include "VexoTreskApp/Views/Sheets/NewFileTemplate/NewFileTemplateSheetView.h"
#include "VexoTreskApp/Views/Sheets/SaveWorkspace/SaveWorkspaceSheetView.h"
#include "VexoTreskApp/Views/Sheets/Settings/TreskSettingsSheetView.h"

namespace vexo::app {

namespace {

// A sheet that is done asks the host to close it, which writes its driver back.
template <typename Sheet>
QWidget* closingThroughHost(Sheet* sheet, const WindowSheetContext& context)
{
    // close is copied into the lambda, so the handler does not depend on the context outliving
    // this call, and an empty close is skipped. The connection's context object is the sheet, so
    // the connection ends with the sheet.
    QObject::connect(sheet, &Sheet::closed, sheet, [close = context.close] {
        if (close) {
            close();
        }
    });
    return sheet;
}

} // namespace

// The table is built once, on the first call, as a function-local static, so every caller shares
// it; C++ guarantees that this initialisation happens once even across threads.
const WindowSheetFactories& WindowSheetFactories::standard()
{
    static const WindowSheetFactories table = [] {
        WindowSheetFactories factories;
        // Each entry creates a new, parentless view on every call, so whoever calls the factory
        // takes the widget in.
        factories.set(WindowSheet::batchRename, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new BatchRenameSheetView(context.modelSignals), context);
        });
        factories.set(WindowSheet::directoryDiff, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new DirectoryDiffSheetView(context.modelSignals), context);
        });
        // Conflict resolution needs the pending transfer: without one the factory returns nullptr.
        // Its view is returned as it is, with no route from a closed signal to context.close.
        factories.set(WindowSheet::conflictResolution, [](const WindowSheetContext& context) -> QWidget* {
            return context.pendingTransfer ? new ConflictResolutionSheetView(*context.pendingTransfer, context.modelSignals)
                                           : nullptr;
        });
        factories.set(WindowSheet::properties, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new ExplorerPropertiesSheetView(context.modelSignals), context);
        });
        factories.set(WindowSheet::selectPattern, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new SelectPatternSheetView(context.modelSignals), context);
        });
        factories.set(WindowSheet::settings, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new TreskSettingsSheetView(context.modelSignals), context);
        });
        factories.set(WindowSheet::newFile, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new NewFileTemplateSheetView(context.modelSignals), context);
        });
        // The inline rename view is returned without the closingThroughHost hookup, so nothing
        // here links it to context.close.
        factories.set(WindowSheet::inlineRename, [](const WindowSheetContext& context) -> QWidget* {
            return new InlineRenameSheetView(context.modelSignals);
        });
        factories.set(WindowSheet::saveWorkspace, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new SaveWorkspaceSheetView(context.modelSignals), context);
        });
        // The server sheet also receives the context's serverPrefixes.
        factories.set(WindowSheet::connectServer, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new ConnectToServerSheetView(context.modelSignals, context.serverPrefixes),
                                      context);
        });
        // The context's document is passed to the view through std::move; with no document the
        // factory returns nullptr, so nothing is shown.
        factories.set(WindowSheet::quickEdit, [](const WindowSheetContext& context) -> QWidget* {
            return context.document
                       ? closingThroughHost(new QuickEditSheetView(std::move(*context.document), context.modelSignals),
                                            context)
                       : nullptr;
        });
        factories.set(WindowSheet::quickJump, [](const WindowSheetContext& context) -> QWidget* {
            return closingThroughHost(new QuickJumpPaletteView(context.modelSignals), context);
        });
        // The lambda is invoked at once, so the static is initialised from a table that is already
        // fully built.
        return factories;
    }();
    return table;
}

} // namespace vexo::app
