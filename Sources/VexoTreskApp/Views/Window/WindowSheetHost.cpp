/*
 * Turns model changes into one window-modal dialog at a time. refresh() keeps a shown sheet only
 * while its driver still asks for it with the same item identity; otherwise the sheet is dismissed
 * and a new pass is queued. With nothing shown, refresh() presents the first requested sheet, in
 * kAllWindowSheets order, that has a factory. A platform dismissal runs dialogFinished, which
 * writes the driver back, while a clear from the model side only dismisses. Quick-edit text moves
 * out of the model into the sheet's context, and quickEditHandedOver_ records which document went
 * over.
 */
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "VexoKit/Localization/VexoText.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"
#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskStudioViewModel;

namespace {

// Covers every studio property that drives a sheet, flags and items alike; a change to any other
// property leaves the host alone.
bool drivesSheet(StudioProperty property)
{
    switch (property) {
    case StudioProperty::showBatchRenameSheet:
    case StudioProperty::showDirectoryDiffSheet:
    case StudioProperty::showNewFileSheet:
    case StudioProperty::showSaveWorkspaceSheet:
    case StudioProperty::showSettingsSheet:
    case StudioProperty::renameTargetEntry:
    case StudioProperty::showPropertiesSheet:
    case StudioProperty::showSelectPatternSheet:
    case StudioProperty::showQuickJumpSheet:
    case StudioProperty::pendingConflictTransfer:
    case StudioProperty::quickEditDocument:
    case StudioProperty::showConnectServerSheet: return true;
    default: return false;
    }
}

// Flag-driven sheets get a pointer to their Published<bool>. The three item-driven sheets get
// null, so callers fall back to the item's optional.
vexo::viewmodel::Published<bool>* flagOf(TreskStudioViewModel& model, WindowSheet sheet)
{
    switch (sheet) {
    case WindowSheet::batchRename: return &model.showBatchRenameSheet;
    case WindowSheet::directoryDiff: return &model.showDirectoryDiffSheet;
    case WindowSheet::newFile: return &model.showNewFileSheet;
    case WindowSheet::saveWorkspace: return &model.showSaveWorkspaceSheet;
    case WindowSheet::settings: return &model.showSettingsSheet;
    case WindowSheet::properties: return &model.showPropertiesSheet;
    case WindowSheet::selectPattern: return &model.showSelectPatternSheet;
    case WindowSheet::quickJump: return &model.showQuickJumpSheet;
    case WindowSheet::connectServer: return &model.showConnectServerSheet;
    case WindowSheet::inlineRename:
    case WindowSheet::conflictResolution:
    case WindowSheet::quickEdit: return nullptr;
    }
    return nullptr;
}

} // namespace

WindowSheetHost::WindowSheetHost(TreskModelSignals& modelSignals, QWidget* anchor,
                                 const WindowSheetFactories& factories, QObject* parent)
    : QObject(parent), modelSignals_(modelSignals), anchor_(anchor), factories_(factories)
{
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (drivesSheet(property)) {
            refresh();
        }
    });
    // A driver set before the window existed shows once the window's event loop turns.
    scheduleRefresh();
}

WindowSheetHost::~WindowSheetHost() { dismissDialog(); }

bool WindowSheetHost::isRequested(WindowSheet sheet) const
{
    TreskStudioViewModel& model = modelSignals_.model();
    if (const auto* flag = flagOf(model, sheet)) {
        return flag->get();
    }
    switch (sheet) {
    case WindowSheet::inlineRename: return model.renameTargetEntry->has_value();
    case WindowSheet::conflictResolution: return model.pendingConflictTransfer->has_value();
    case WindowSheet::quickEdit: return model.quickEditDocument->has_value();
    default: return false;
    }
}

std::string WindowSheetHost::itemIdentity(WindowSheet sheet) const
{
    TreskStudioViewModel& model = modelSignals_.model();
    switch (sheet) {
    // Rename and quick-edit items are told apart by id(), and the conflict transfer by its id
    // field. An absent item gives an empty string.
    case WindowSheet::inlineRename: return model.renameTargetEntry.get() ? model.renameTargetEntry->value().id() : "";
    case WindowSheet::conflictResolution:
        return model.pendingConflictTransfer.get() ? model.pendingConflictTransfer->value().id : "";
    case WindowSheet::quickEdit: return model.quickEditDocument.get() ? model.quickEditDocument->value().id() : "";
    default: return {};
    }
}

void WindowSheetHost::scheduleRefresh()
{
    // Several changes within one turn of the event loop fold into a single refresh.
    if (refreshQueued_) {
        return;
    }
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before refreshing, so a refresh that queues another is not swallowed
        // by the early return.
        refreshQueued_ = false;
        refresh();
    });
}

void WindowSheetHost::refresh()
{
    // The hand-over mark lasts only while the model holds a quick-edit document; once the document
    // is gone, a later one with the same id is presented normally.
    if (!modelSignals_.model().quickEditDocument->has_value()) {
        quickEditHandedOver_.reset();
    }
    if (presented_) {
        // Cleared elsewhere, or replaced by another item: this presentation is over.
        if (isRequested(*presented_) && itemIdentity(*presented_) == presentedIdentity_ && dialog_) {
            return;
        }
        // The dialog is only dismissed here, not written back, since the model has already moved
        // on.
        dismissDialog();
        returnFocusToActivePane();
        // The next one shows from the event loop, not from inside whatever cleared this one.
        scheduleRefresh();
        return;
    }
    // Without the anchor's window there is nothing to hang a dialog on, and any drivers that are
    // set stay set.
    if (!anchor_) {
        return;
    }
    // The enum order decides which of several waiting sheets shows first.
    for (WindowSheet sheet : kAllWindowSheets) {
        if (isRequested(sheet) && factories_.contains(sheet)) {
            present(sheet);
            return;
        }
    }
}

std::string windowSheetTitle(WindowSheet sheet, VexoLanguage language)
{
    // vexoText picks one of the two forms according to the interface language.
    const auto pick = [language](std::string_view en, std::string_view tr) { return vexoText(en, tr, language); };
    switch (sheet) {
    case WindowSheet::batchRename: return pick("Batch Rename", "Toplu Adlandır");
    case WindowSheet::directoryDiff: return pick("Compare & Sync Panes", "Panelleri Karşılaştır & Eşitle");
    case WindowSheet::newFile: return pick("New File From Template", "Şablondan Yeni Dosya");
    case WindowSheet::saveWorkspace: return pick("Save Multi-Pane Workspace", "Çoklu Panel Çalışma Alanını Kaydet");
    case WindowSheet::settings: return pick("VexoTresk Settings", "VexoTresk Ayarları");
    case WindowSheet::inlineRename: return pick("Rename Item", "Öğeyi Yeniden Adlandır");
    case WindowSheet::properties: return pick("Properties", "Özellikler");
    case WindowSheet::selectPattern: return pick("Select Files by Pattern", "Desene Göre Dosya Seç");
    case WindowSheet::quickJump: return pick("Quick Jump Palette", "Hızlı Atlama Paleti");
    case WindowSheet::conflictResolution: return pick("Replace or Skip Files", "Dosyaları Değiştir veya Atla");
    case WindowSheet::quickEdit: return pick("Quick Edit", "Hızlı Düzenle");
    case WindowSheet::connectServer: return pick("Connect to Network Server", "Ağ Sunucusuna Bağlan");
    }
    return {};
}

void WindowSheetHost::present(WindowSheet sheet)
{
    TreskStudioViewModel& model = modelSignals_.model();
    WindowSheetContext context{modelSignals_, {}, std::nullopt, std::nullopt, {}};
    if (sheet != WindowSheet::inlineRename && sheet != WindowSheet::conflictResolution) {
        context.close = [this, sheet] { writeBack(sheet); };
    }
    if (sheet == WindowSheet::conflictResolution) {
        context.pendingTransfer = model.pendingConflictTransfer.get();
    }
    // The same quick-edit document is asked for again after its text was handed over, which leaves
    // the model with only its name. Clearing the driver ends the request instead of opening the
    // sheet.
    if (sheet == WindowSheet::quickEdit && model.quickEditDocument->has_value()
        && quickEditHandedOver_ == model.quickEditDocument->value().id()) {
        // Its text went to an editor that is gone: an empty one could be saved over the file.
        writeBack(sheet);
        return;
    }
    if (sheet == WindowSheet::connectServer) {
        context.serverPrefixes = connectServerPrefixes();
    }

    // The dialog is parented to the anchor's window, so window modality ties it to the studio
    // window; a new dialog is built at every showing.
    auto* dialog = new QDialog(anchor_->window());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setObjectName(QStringLiteral("windowSheet"));
    dialog->setWindowTitle(QString::fromStdString(windowSheetTitle(sheet, model.settings->language)));
    // A dialog is a window of its own and inherits no palette: it takes the studio window's dark one, so
    // scroll bars, pickers and fields match the sheet's ground.
    dialog->setPalette(anchor_->window()->palette());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // presented_, the identity and dialog_ are recorded before anything below can announce a model
    // change, so a refresh set off meanwhile finds this sheet standing.
    presented_ = sheet;
    presentedIdentity_ = itemIdentity(sheet);
    dialog_ = dialog;
    if (sheet == WindowSheet::quickEdit && model.quickEditDocument->has_value()) {
        // The text is held once: the editor takes it over, and the model keeps what names the file. Told
        // once this presentation stands, so the change it announces finds the sheet shown.
        quickEditHandedOver_ = model.quickEditDocument->value().id();
        model.quickEditDocument.modify([&context](std::optional<LoadedQuickDocument>& shown) {
            // Only the url, the encoding name and the JSON flag stay in the model, with the second
            // field left empty; the whole previous document moves into the context.
            LoadedQuickDocument named{shown->url, {}, shown->encodingName, shown->isJSON};
            context.document = std::exchange(shown, std::move(named));
        });
    }
    // A null view leaves the dialog empty.
    view_ = factories_.factory(sheet)(context);
    if (view_) {
        layout->addWidget(view_);
    }
    // The check against dialog_ ignores a finished signal from a dialog that has since been
    // replaced.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (dialog == dialog_) {
            dialogFinished();
        }
    });
    dialog->adjustSize();
    placeDialog();
    dialog->open();
    // A window manager may place a new window by its own rule; once mapped it goes where it belongs.
    placeDialog();
}

void WindowSheetHost::placeDialog()
{
    if (!dialog_ || !anchor_) {
        return;
    }
    const QWidget* window = anchor_->window();
    const QRect frame = window->geometry();
    const QSize size = dialog_->size();
    // Centred over the window; a sheet taller than the window hangs from just under its top.
    const int top = std::max(frame.top() + kTopInset, frame.top() + (frame.height() - size.height()) / 2);
    dialog_->move(frame.left() + (frame.width() - size.width()) / 2, top);
}

void WindowSheetHost::dismissDialog()
{
    // The host's state is cleared before the dialog goes, and the disconnect keeps anything the
    // hide sets off from reaching the host.
    QPointer<QDialog> dialog = dialog_;
    presented_.reset();
    presentedIdentity_.clear();
    dialog_ = nullptr;
    view_ = nullptr;
    if (dialog) {
        dialog->disconnect(this);
        dialog->hide();
        // deleteLater is used because this can run from inside the dialog's own finished signal.
        dialog->deleteLater();
    }
}

void WindowSheetHost::returnFocusToActivePane()
{
    if (anchor_) {
        // Focus goes to the list of the pane at the model's activePaneIndex.
        focusActivePaneList(anchor_, *modelSignals_.model().activePaneIndex);
    }
}

void WindowSheetHost::dialogFinished()
{
    if (!presented_) {
        return;
    }
    const WindowSheet sheet = *presented_;
    // The scaffold hears of the dismissal while its view still exists, since dismissDialog drops
    // the view pointer right after.
    if (auto* scaffold = dynamic_cast<TreskSheetScaffold*>(view_.data())) {
        scaffold->aboutToBeDismissed();
    }
    // presented_ is cleared before the driver is written back, and the queued refresh then lets
    // any waiting sheet show on the next turn of the event loop.
    dismissDialog();
    writeBack(sheet);
    returnFocusToActivePane();
    scheduleRefresh();
}

void WindowSheetHost::writeBack(WindowSheet sheet)
{
    TreskStudioViewModel& model = modelSignals_.model();
    // A flag becomes false and an item driver becomes empty; either way, isRequested is false for
    // this sheet afterwards.
    if (auto* flag = flagOf(model, sheet)) {
        *flag = false;
        return;
    }
    switch (sheet) {
    case WindowSheet::inlineRename: model.renameTargetEntry = std::nullopt; break;
    case WindowSheet::conflictResolution: model.pendingConflictTransfer = std::nullopt; break;
    case WindowSheet::quickEdit: model.quickEditDocument = std::nullopt; break;
    default: break;
    }
}

} // namespace vexo::app
