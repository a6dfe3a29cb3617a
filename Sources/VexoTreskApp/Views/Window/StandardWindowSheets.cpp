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

const WindowSheetFactories& WindowSheetFactories::standard()
{
    static const WindowSheetFactories table = [] {
        WindowSheetFactories factories;
        factories.set(WindowSheet::batchRename, [](const WindowSheetContext& context) -> QWidget* {
            return new BatchRenameSheetView(context.modelSignals, context.close);
        });
        factories.set(WindowSheet::directoryDiff, [](const WindowSheetContext& context) -> QWidget* {
            return new DirectoryDiffSheetView(context.modelSignals, context.close);
        });
        factories.set(WindowSheet::conflictResolution, [](const WindowSheetContext& context) -> QWidget* {
            return context.pendingTransfer ? new ConflictResolutionSheetView(*context.pendingTransfer, context.modelSignals)
                                           : nullptr;
        });
        factories.set(WindowSheet::properties, [](const WindowSheetContext& context) -> QWidget* {
            return new ExplorerPropertiesSheetView(context.modelSignals, context.close);
        });
        factories.set(WindowSheet::selectPattern, [](const WindowSheetContext& context) -> QWidget* {
            return new SelectPatternSheetView(context.modelSignals, context.close);
        });
        factories.set(WindowSheet::settings, [](const WindowSheetContext& context) -> QWidget* {
            return new TreskSettingsSheetView(context.modelSignals, context.close);
        });
        factories.set(WindowSheet::newFile, [](const WindowSheetContext& context) -> QWidget* {
            return new NewFileTemplateSheetView(context.modelSignals, context.close);
        });
        factories.set(WindowSheet::inlineRename, [](const WindowSheetContext& context) -> QWidget* {
            return new InlineRenameSheetView(context.modelSignals);
        });
        factories.set(WindowSheet::saveWorkspace, [](const WindowSheetContext& context) -> QWidget* {
            return new SaveWorkspaceSheetView(context.modelSignals, context.close);
        });
        factories.set(WindowSheet::connectServer, [](const WindowSheetContext& context) -> QWidget* {
            return new ConnectToServerSheetView(context.modelSignals, context.close, context.serverPrefixes);
        });
        factories.set(WindowSheet::quickEdit, [](const WindowSheetContext& context) -> QWidget* {
            return context.document ? new QuickEditSheetView(std::move(*context.document), context.modelSignals, context.close)
                                    : nullptr;
        });
        factories.set(WindowSheet::quickJump, [](const WindowSheetContext& context) -> QWidget* {
            return new QuickJumpPaletteView(context.modelSignals, context.close);
        });
        return factories;
    }();
    return table;
}

} // namespace vexo::app
