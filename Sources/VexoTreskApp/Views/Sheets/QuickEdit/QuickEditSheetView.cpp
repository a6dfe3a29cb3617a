/*
 * Builds and drives the quick edit sheet around one QuickEditLocalState. The sheet shows a header
 * with name, path, dirty dot and buttons, then an error banner, the disk-change question, the
 * framed editor, the find bar and a status footer. The editor edits the state's store directly.
 * The state's hooks refresh the dot, the banner and the counts, and count updates are gathered
 * into one per turn of the event loop. Save and reload go through the view model with callbacks
 * guarded by a QPointer, and saving_ lets only one of them run at a time while Save and Close are
 * disabled. Format JSON and replace-all change the text as undoable steps that keep the editor's
 * selection.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditSheetView.h"

#include <QKeySequence>
#include <QPointer>
#include <QTimer>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/QtText.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditDiskChangeBar.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditFindBar.h"
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditSheetParts.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// What a failed save says: the engine's own errors in the sheet's language, the system's text otherwise.
std::string failureText(const std::exception& error, VexoLanguage language)
{
    // The engine's file errors are tried first, then the editor's own; both describe themselves in
    // the given language, and any other exception gives its what() text.
    if (const auto* own = dynamic_cast<const FileOperationError*>(&error)) {
        return own->description(language);
    }
    if (const auto* quick = dynamic_cast<const QuickEditorError*>(&error)) {
        return quick->description(language);
    }
    return error.what();
}

} // namespace

// document_ keeps the url, encoding name and JSON flag with an empty text, so the text itself is
// held only once, in local_'s store.
QuickEditSheetView::QuickEditSheetView(LoadedQuickDocument document,
                                       TreskModelSignals& modelSignals, QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 10, kQuickEditPadding, parent)
    , document_{document.url, {}, document.encodingName, document.isJSON}
    , viewModel_(modelSignals.model())
    , local_(std::make_unique<QuickEditLocalState>(std::move(document.text)))
    , modelSignals_(&modelSignals)
{
    // The text lives on in the editor only; the sheet keeps what names it.
    setObjectName(QStringLiteral("quickEditSheet"));

    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    header->addWidget(symbolLabel(QStringLiteral("doc.text.fill"), 18, TreskVisualStyle::cyanGlow(), this), 0,
                      Qt::AlignVCenter);
    auto* naming = new QVBoxLayout();
    naming->setSpacing(1);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(6);
    // Middle elision keeps both the start and the extension of a long file name.
    name_ = new SheetElidedLabel(vexoSystemFont(VexoTextStyle::headline, QFont::Bold), Qt::white, Qt::ElideMiddle, this);
    name_->setObjectName(QStringLiteral("fileName"));
    name_->setText(qs(vexo::pathtext::lastPathComponent(document_.url)));
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    nameRow->addWidget(name_, 0, Qt::AlignVCenter);
    dot_ = new QuickEditDirtyDot(this);
    nameRow->addWidget(dot_, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    naming->addLayout(nameRow);
    path_ = new SheetElidedLabel(vexoMonospacedFont(10.5), VexoGlassTokens::textMuted(), Qt::ElideMiddle, this);
    path_->setObjectName(QStringLiteral("filePath"));
    // "~/Documents/a.txt" reads left to right in either interface.
    path_->setText(LocaleFormat::isolated(qs(homeRelativePath(document_.url, vexo::paths::homeDirectory()))));
    naming->addWidget(path_);
    header->addLayout(naming, 1);
    // The Format JSON button exists only for JSON documents; otherwise format_ stays null, and
    // retranslate checks for that.
    if (document_.isJSON) {
        format_ = secondaryButton(QString(), this);
        format_->setObjectName(QStringLiteral("formatJSON"));
        format_->setSymbolName(QStringLiteral("curlybraces"));
        // Without focus, the header buttons leave the keyboard focus in the editor when clicked.
        format_->setFocusPolicy(Qt::NoFocus);
        connect(format_, &QAbstractButton::clicked, this, [this] { formatJSON(); });
        header->addWidget(format_, 0, Qt::AlignVCenter);
    }
    // The spinner shows only while a save or reload runs; refreshSaving toggles it.
    saveSpinner_ = new VexoActivitySpinner(12, VexoGlassTokens::textSecondary(), this);
    saveSpinner_->setObjectName(QStringLiteral("saveSpinner"));
    saveSpinner_->hide();
    header->addWidget(saveSpinner_, 0, Qt::AlignVCenter);
    save_ = primaryButton(QString(), this);
    save_->setObjectName(QStringLiteral("saveDocument"));
    save_->setSymbolName(QStringLiteral("square.and.arrow.down"));
    save_->setFocusPolicy(Qt::NoFocus);
    connect(save_, &QAbstractButton::clicked, this, [this] { saveNow(); });
    header->addWidget(save_, 0, Qt::AlignVCenter);
    close_ = secondaryButton(QString(), this);
    close_->setObjectName(QStringLiteral("closeEditor"));
    close_->setFocusPolicy(Qt::NoFocus);
    // Close emits closed straight away. Only refreshSaving, which disables the button during a
    // write, holds it back.
    connect(close_, &QAbstractButton::clicked, this, &QuickEditSheetView::closed);
    header->addWidget(close_, 0, Qt::AlignVCenter);
    column()->addLayout(header);

    // The banner is the danger colour at 0.14 opacity and stays hidden until refreshBanner gets a
    // message.
    banner_ = new SheetPanel(vexoColorWithOpacity(TreskVisualStyle::danger(), 0.14), 7, std::nullopt, 0, this);
    banner_->setObjectName(QStringLiteral("errorBanner"));
    auto* bannerLayout = new QHBoxLayout(banner_);
    bannerLayout->setContentsMargins(10, 5, 10, 5);
    bannerText_ = textLabel(vexoSystemFont(VexoTextStyle::caption), TreskVisualStyle::danger(), banner_);
    bannerText_->setWordWrap(true);
    bannerLayout->addWidget(bannerText_, 1);
    banner_->hide();
    column()->addWidget(banner_);

    diskChange_ = new QuickEditDiskChangeBar(this);
    diskChange_->hide();
    column()->addWidget(diskChange_);
    // These are the three answers to the changed-on-disk question, which only saveEnded shows.
    connect(diskChange_, &QuickEditDiskChangeBar::overwriteChosen, this, [this] { overwriteChangeOnDisk(); });
    connect(diskChange_, &QuickEditDiskChangeBar::reloadChosen, this, [this] { reloadFromDisk(); });
    connect(diskChange_, &QuickEditDiskChangeBar::keepEditingChosen, this, [this] { keepEditing(); });

    // The lambda reads the usual ending each time it is called, so a new ending after a reload
    // applies to the next typed line.
    editor_ = new MonospaceCodeTextView(local_->store(), [this] { return local_->usualEnding(); }, this);
    // Each edit in the editor marks the state dirty and schedules a recount of the status.
    connect(editor_, &MonospaceCodeTextView::edited, this, [this] { local_->userEdited(); });
    column()->addWidget(new QuickEditEditorFrame(editor_, this), 1);

    findBar_ = new QuickEditFindBar(*editor_, this);
    connect(findBar_, &QuickEditFindBar::replaceAllRequested, this,
            [this](const QString& find, const QString& replacement, Qt::CaseSensitivity sensitivity) {
                replaceAll(find, replacement, sensitivity);
            });
    column()->addWidget(findBar_);

    auto* footer = new QHBoxLayout();
    footer->setSpacing(12);
    status_ = textLabel(vexoMonospacedFont(10.5), VexoGlassTokens::textSecondary(), this);
    status_->setObjectName(QStringLiteral("statusText"));
    footer->addWidget(status_, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    hint_ = textLabel(vexoSystemFont(10), VexoGlassTokens::textMuted(), this);
    hint_->setObjectName(QStringLiteral("editorHint"));
    footer->addWidget(hint_, 0, Qt::AlignVCenter);
    column()->addLayout(footer);

    // Ctrl+S saves and Ctrl+F finds from anywhere in the sheet, the editor included.
    auto* saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // With this context the keys work while focus is anywhere inside the sheet, the editor
    // included, but not outside it.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] { saveNow(); });
    auto* findKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    findKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QShortcut::activated, this, [this] { findBar_->openBar(); });
    // Escape never closes the sheet: no key is bound to Close, and an Escape meant for the find bar must
    // not drop the edits. The window's close button still closes it.
    setDismissalHook([this] {
        // The hook always returns false, so a dismissal request only closes a visible find bar and
        // never the sheet.
        if (findBar_->isVisible()) {
            findBar_->closeBar();
        }
        return false;
    });

    // The hooks are set only after every widget exists, since each refresh touches them.
    local_->onDirtyChanged = [this] { refreshDirty(); };
    local_->onErrorBannerChanged = [this] { refreshBanner(); };
    local_->onTextChanged = [this] { scheduleStatus(); };
    // Only a settings change can switch the language, so no other studio change retranslates the
    // sheet.
    connect(modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            retranslate();
        }
    });
    // retranslate writes the status from the still-empty counts_; refreshStatus then fills in the
    // real counts.
    refreshDirty();
    retranslate();
    refreshStatus();
    setFocusProxy(editor_);
    editor_->setFocus(Qt::OtherFocusReason);
}

// local_ is a member and is destroyed before QWidget's destructor deletes the child widgets.
// Without the early delete, the editor would outlive the store it shows.
QuickEditSheetView::~QuickEditSheetView()
{
    // The editor shows the state's store: it goes first.
    delete editor_;
    editor_ = nullptr;
}

std::string QuickEditSheetView::homeRelativePath(const std::string& path, const std::string& home)
{
    // Only the home folder goes through standardized; the path is used as given. With home
    // "/Users/a", the path "/Users/a/Documents/a.txt" becomes "~/Documents/a.txt".
    return vexo::standardpath::abbreviatingHome(path, vexo::standardpath::standardized(home));
}

QString QuickEditSheetView::statusText(const QuickEditCounts& counts, const std::string& encodingName,
                                       VexoLanguage language)
{
    // For 12 lines, 80 characters and "UTF-8" in English, this gives "12 lines · 80 chars ·
    // UTF-8". The line count is raised to at least 1.
    return qs(fmt::format("{} {} · {} {} · {}", std::max<qint64>(counts.lines, 1), vexoText("lines", "satır", language),
                          counts.characters, vexoText("chars", "karakter", language), encodingName));
}

VexoLanguage QuickEditSheetView::language() const { return viewModel_.settings->language; }

void QuickEditSheetView::retranslate()
{
    // The view model picks the English or Turkish string for the current language setting.
    const auto text = [this](std::string_view en, std::string_view tr) { return qs(viewModel_.text(en, tr)); };
    dot_->setToolTip(text("Unsaved changes", "Kaydedilmemiş değişiklikler"));
    if (format_ != nullptr) {
        format_->setText(text("Format JSON", "JSON Biçimle"));
    }
    save_->setText(text("Save (Ctrl+S)", "Kaydet (Ctrl+S)"));
    close_->setText(text("Close", "Kapat"));
    hint_->setText(text("Press Ctrl+F inside editor to Find & Replace · Atomic save preserves POSIX chmod",
                        "Düzenleyici içinde Bul/Değiştir için Ctrl+F · Atomik kayıt POSIX izinlerini korur"));
    // The child bars and the editor get the language too, since they carry their own texts.
    findBar_->retranslate(language());
    diskChange_->retranslate(language());
    editor_->setLanguage(language());
    // The cached counts_ are used, so switching language does not count the text again.
    status_->setText(statusText(counts_, document_.encodingName, language()));
}

void QuickEditSheetView::refreshDirty() { dot_->setVisible(local_->isDirty()); }

void QuickEditSheetView::refreshBanner()
{
    const std::optional<QString>& message = local_->errorBanner();
    // With no message the label is emptied and the banner hidden.
    bannerText_->setText(message.value_or(QString()));
    banner_->setVisible(message.has_value());
}

void QuickEditSheetView::scheduleStatus()
{
    // Many changes in one turn of the event loop post only one timer. Because the timer has this
    // as its context, it is dropped if the sheet is destroyed first.
    if (statusQueued_) {
        return;
    }
    statusQueued_ = true;
    QTimer::singleShot(0, this, [this] { refreshStatus(); });
}

void QuickEditSheetView::refreshStatus()
{
    // The flag is cleared first, so a change after this point posts a new timer, also when this is
    // called directly.
    statusQueued_ = false;
    counts_ = local_->counts();
    status_->setText(statusText(counts_, document_.encodingName, language()));
}

bool QuickEditSheetView::keepingSelection(const std::function<bool(QuickEditTextStore::Selection)>& change)
{
    // The selection is read before the change and handed to it as `around`, so undoing the step
    // brings it back. When nothing changed, the editor is left as it was.
    const std::size_t anchor = editor_->anchor();
    const std::size_t position = editor_->position();
    if (!change({anchor, position})) {
        return false;
    }
    editor_->restoreSelection(anchor, position);
    return true;
}

void QuickEditSheetView::saveNow(vexo::viewmodel::QuickEditSaveMode mode)
{
    // One write at a time: a press while one runs does nothing.
    if (saving_) {
        return;
    }
    saving_ = true;
    // A new write answers any open changed-on-disk question, so the bar goes.
    diskChange_->hide();
    refreshSaving();
    // The store's revision before the write lets saveEnded tell whether the user typed while the
    // file was being written.
    const std::uint64_t revision = local_->store().revision();
    viewModel_.saveQuickEditDocument(
        document_, local_->text(), mode,
        [sheet = QPointer<QuickEditSheetView>(this), revision](vexo::viewmodel::QuickEditSaveOutcome outcome) {
            // The QPointer is null once the sheet is destroyed, so a late outcome is ignored.
            if (sheet) {
                sheet->saveEnded(outcome, revision);
            }
        });
}

void QuickEditSheetView::saveEnded(const vexo::viewmodel::QuickEditSaveOutcome& outcome, std::uint64_t savedRevision)
{
    using Kind = vexo::viewmodel::QuickEditSaveOutcome::Kind;
    // saving_ is cleared before the outcome is handled, so Save and Close come back whatever the
    // result.
    saving_ = false;
    refreshSaving();
    switch (outcome.kind) {
    case Kind::saved:
        // Typing during the write made changes the file does not hold yet.
        local_->setDirty(local_->store().revision() != savedRevision);
        local_->setErrorBanner(std::nullopt);
        return;
    case Kind::failed:
        try {
            // Rethrowing the stored exception recovers its type for failureText; a non-standard
            // exception gets the generic message.
            std::rethrow_exception(outcome.error);
        } catch (const std::exception& error) {
            local_->setErrorBanner(qs(failureText(error, language())));
        } catch (...) {
            local_->setErrorBanner(qs(viewModel_.text("The file could not be saved.", "Dosya kaydedilemedi.")));
        }
        return;
    case Kind::changedOnDisk:
        // A change on disk leaves the text, the dirty flag and the banner as they are and asks the
        // user what to do.
        diskChange_->show();
        return;
    }
}

void QuickEditSheetView::refreshSaving()
{
    saveSpinner_->setVisible(saving_);
    // Close is disabled too, so the sheet stays until the write has ended.
    save_->setEnabled(!saving_);
    close_->setEnabled(!saving_);
}

// Overwrite mode writes even though the file changed on disk; it is reached only through the bar's
// answer.
void QuickEditSheetView::overwriteChangeOnDisk() { saveNow(vexo::viewmodel::QuickEditSaveMode::overwrite); }

void QuickEditSheetView::reloadFromDisk()
{
    // A reload uses the same saving_ flag and spinner as a save.
    if (saving_) {
        return;
    }
    saving_ = true;
    diskChange_->hide();
    refreshSaving();
    viewModel_.reloadQuickEditDocument(
        document_.url, [sheet = QPointer<QuickEditSheetView>(this)](std::optional<LoadedQuickDocument> document,
                                                                   std::string refusal) {
            // The sheet may have been destroyed while the file was read; the callback then does
            // nothing.
            if (!sheet) {
                return;
            }
            sheet->saving_ = false;
            sheet->refreshSaving();
            // With no document, the refusal is shown in the banner and the text stays as it was.
            if (!document) {
                sheet->local_->setErrorBanner(qs(refusal));
                return;
            }
            // The file's text replaces the working text as one undoable step, and its usual ending
            // is taken first.
            sheet->keepingSelection([&](QuickEditTextStore::Selection around) {
                return sheet->local_->replaceWithFileText(std::move(document->text), around);
            });
            // The text now matches the file, so the dirty flag is cleared even when the
            // replacement found nothing to change.
            sheet->local_->setDirty(false);
            sheet->local_->setErrorBanner(std::nullopt);
        });
}

// The question is dismissed; the text and the dirty flag stay as they are.
void QuickEditSheetView::keepEditing() { diskChange_->hide(); }

void QuickEditSheetView::formatJSON()
{
    std::string pretty;
    try {
        // Text that is not valid JSON throws QuickEditorError; the banner then shows why, and the
        // text is untouched.
        pretty = QuickTextEditorEngine::prettyFormatJSON(local_->text());
    } catch (const QuickEditorError& error) {
        local_->setErrorBanner(qs(error.description(language())));
        return;
    }
    keepingSelection([this, &pretty](QuickEditTextStore::Selection around) {
        return local_->replaceText(std::move(pretty), around);
    });
    // replaceText leaves the dirty flag alone, so the sheet sets it here; the banner of an earlier
    // failure is cleared.
    local_->setDirty(true);
    local_->setErrorBanner(std::nullopt);
}

void QuickEditSheetView::replaceAll(const QString& find, const QString& replacement, Qt::CaseSensitivity sensitivity)
{
    // The dirty flag is set only when at least one match was replaced.
    if (keepingSelection([&](QuickEditTextStore::Selection around) {
            return local_->replaceAll(find, replacement, sensitivity, around);
        })) {
        local_->setDirty(true);
    }
}

} // namespace vexo::app
