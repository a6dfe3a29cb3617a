/*
 * Builds the properties sheet as a stacked layout with two pages: an empty page (shown while the
 * model has no inspection report) and a report page with a header, tab buttons, a scroll area and
 * a footer. Model changes arrive through one studioChanged handler, which picks the matching
 * refresh: showReport for a new report, retranslate for settings, or a page rebuild for stats or
 * checksums that the selected tab shows. The scroll area's page is thrown away and made again by
 * rebuildPage on each such change. Renames go through the model; a pending record and counts from
 * the undo stack tell when one has landed, and the dialog then inspects the item at its new path.
 */
#include "VexoTreskApp/Views/Properties/ExplorerPropertiesSheetView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Properties/PropertiesDialogParts.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskStudioViewModel;

namespace {

// Side of the header icon label and of its pixmap; showReport also takes it out of the folder
// label's width.
constexpr int kIconSide = 40;

QString fromBytes(const std::string& text) { return QString::fromStdString(text); }

// Counts the rename pairs, across every renamed action, whose source is fromURL. When lastTarget
// is given it ends up holding the target of the last such pair; with no match it is left
// untouched. Example: actions renaming a→b and then a→c give 2, with lastTarget c.
std::size_t renamesOf(const std::vector<UndoableFileAction>& actions, const std::string& fromURL,
                      std::optional<std::string>* lastTarget = nullptr)
{
    std::size_t count = 0;
    for (const UndoableFileAction& action : actions) {
        if (action.kind() != UndoableFileAction::Kind::renamed) {
            continue;
        }
        for (const URLPair& pair : action.pairs()) {
            if (pair.from == fromURL) {
                ++count;
                if (lastTarget) {
                    *lastTarget = pair.to;
                }
            }
        }
    }
    return count;
}

// The row that stands for an item known only by its path, as the model makes one for a shown folder.
FileEntry standaloneEntry(const std::string& url, bool isDirectory)
{
    // Directories get an empty extension; a file's extension is lowercased so that it matches what
    // showReport passes to the icon cache.
    const std::string name = vexo::pathtext::lastPathComponent(url);
    const std::string extension = isDirectory ? "" : vexo::pathtext::asciiLowercased(vexo::pathtext::pathExtension(name));
    return FileEntry(FileEntry::Members{url, url, name, extension, isDirectory, false, false, std::nullopt, false, 0,
                                        std::nullopt, std::nullopt, std::nullopt, "", 0644, {}, false,
                                        GitFileStatus::clean, false, std::nullopt, std::nullopt, std::nullopt});
}

} // namespace

ExplorerPropertiesSheetView::ExplorerPropertiesSheetView(TreskModelSignals& modelSignals,
                                                         QWidget* parent)
    : QWidget(parent), viewModel_(modelSignals.model()), modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("explorerPropertiesSheet"));
    // The sheet never resizes, so the ground's geometry set below and the folder width worked out
    // in showReport stay valid.
    setFixedSize(kWidth, kHeight);
    // Lowered so that it stays beneath both stacked pages.
    auto* ground = new VexoGroundBackground(VexoProductPalette::deepCobalt, this);
    ground->setGeometry(rect());
    ground->lower();

    // The empty page is added first, then the report page; both must exist before retranslate and
    // showReport touch their widgets.
    stack_ = new QStackedLayout(this);
    buildEmptyLayout();
    buildReportLayout();

    // Each property refreshes only what depends on it: stats matter only on General and checksums
    // only on Hashes & xattr. A settings change redoes the static texts and the page, whose texts
    // follow the language too.
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::inspectionReport: showReport(); break;
        case StudioProperty::settings:
            retranslate();
            rebuildPage();
            break;
        case StudioProperty::propertiesFolderStats:
        case StudioProperty::isLoadingPropertiesStats:
            if (state_.selectedTab == PropertiesDialogTab::general) {
                rebuildPage();
            }
            break;
        case StudioProperty::checksumReport:
        case StudioProperty::isComputingChecksums:
            if (state_.selectedTab == PropertiesDialogTab::details) {
                rebuildPage();
            }
            break;
        case StudioProperty::undoStack: followRename(); break;
        case StudioProperty::toastMessage:
            // A rename that failed never lands: the same name may be tried again.
            if (*viewModel_.toastIsError) {
                pendingRename_.reset();
            }
            break;
        default: break;
        }
    });
    // Texts are set before showReport chooses which page to show and fills it.
    retranslate();
    showReport();
}

ExplorerPropertiesSheetView::~ExplorerPropertiesSheetView() = default;

std::string ExplorerPropertiesSheetView::text(const char* en, const char* tr) const
{
    // Picks the English or the Turkish string according to the language in the current settings.
    return vexoText(en, tr, viewModel_.settings->language);
}

QString ExplorerPropertiesSheetView::qtext(const char* en, const char* tr) const { return fromBytes(text(en, tr)); }

void ExplorerPropertiesSheetView::buildEmptyLayout()
{
    emptyLayout_ = new QWidget;
    auto* outer = new QVBoxLayout(emptyLayout_);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(12);
    // The stretches above and below centre the message and the Close button vertically.
    outer->addStretch();
    emptyText_ = propertiesLabel({}, vexoSystemFont(13), VexoGlassTokens::textSecondary());
    emptyText_->setObjectName(QStringLiteral("propertiesEmptyText"));
    outer->addWidget(emptyText_, 0, Qt::AlignHCenter);
    closeButton_ = new VexoStyledButton({}, VexoPrimaryButtonStyle{});
    closeButton_->setObjectName(QStringLiteral("propertiesCloseButton"));
    connect(closeButton_, &QAbstractButton::clicked, this, &ExplorerPropertiesSheetView::closed);
    outer->addWidget(closeButton_, 0, Qt::AlignHCenter);
    outer->addStretch();
    stack_->addWidget(emptyLayout_);
}

void ExplorerPropertiesSheetView::buildReportLayout()
{
    reportLayout_ = new QWidget;
    auto* column = new QVBoxLayout(reportLayout_);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    iconLabel_ = new QLabel;
    iconLabel_->setObjectName(QStringLiteral("propertiesIcon"));
    iconLabel_->setFixedSize(kIconSide, kIconSide);
    header->addWidget(iconLabel_, 0, Qt::AlignVCenter);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(4);
    nameField_ = new QLineEdit;
    nameField_->setObjectName(QStringLiteral("propertiesNameField"));
    QWidget* nameBox = vexoGlassInputField(nameField_, 6, 8, 4);
    nameField_->setFont(vexoSystemFont(13.5, QFont::DemiBold));
    // textEdited fires only for user edits, so the setText in showReport does not reach this
    // handler; showReport sets draftName itself.
    connect(nameField_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { state_.draftName = typed.toStdString(); });
    // Return applies the typed name only while a report exists; the field stays open for further
    // edits.
    connect(nameField_, &QLineEdit::returnPressed, this, [this] {
        if (const std::optional<FileInspectionReport> report = *viewModel_.inspectionReport) {
            applyRenameIfChanged(*report);
        }
    });
    titleColumn->addWidget(nameBox);
    folderLabel_ = propertiesLabel({}, vexoMonospacedFont(10.5), VexoGlassTokens::textMuted());
    folderLabel_->setObjectName(QStringLiteral("propertiesFolder"));
    titleColumn->addWidget(folderLabel_);
    header->addLayout(titleColumn, 1);
    column->addLayout(header);

    // Tab bar.
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    // The array index must equal the enum's value (general 0, security 1, details 2), because
    // selectTab compares the two to mark the selected button.
    tabButtons_[0] = tabButton(PropertiesDialogTab::general, {}, QStringLiteral("info.circle"));
    tabButtons_[1] = tabButton(PropertiesDialogTab::security, {}, QStringLiteral("lock.shield"));
    tabButtons_[2] = tabButton(PropertiesDialogTab::details, {}, QStringLiteral("checkmark.seal"));
    for (PropertiesTabButton* button : tabButtons_) {
        tabs->addWidget(button);
    }
    tabs->addStretch();
    column->addLayout(tabs);

    // The page.
    scrollArea_ = new QScrollArea;
    scrollArea_->setObjectName(QStringLiteral("propertiesScrollArea"));
    // The page takes the viewport's width, so rows wrap rather than scroll sideways.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setAutoFillBackground(false);
    scrollArea_->viewport()->setAutoFillBackground(false);
    column->addWidget(scrollArea_, 1);

    // Footer.
    auto* footer = new QHBoxLayout;
    copyPathButton_ = new VexoStyledButton({}, VexoGlassButtonStyle{false});
    copyPathButton_->setObjectName(QStringLiteral("propertiesCopyPathButton"));
    connect(copyPathButton_, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<FileInspectionReport> report = *viewModel_.inspectionReport) {
            copyPath(*report);
        }
    });
    okButton_ = new VexoStyledButton({}, VexoPrimaryButtonStyle{});
    okButton_->setObjectName(QStringLiteral("propertiesOKButton"));
    // OK applies a changed name first and then asks the host to close, whether or not a rename was
    // sent.
    connect(okButton_, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<FileInspectionReport> report = *viewModel_.inspectionReport) {
            applyRenameIfChanged(*report);
        }
        emit closed();
    });
    footer->addWidget(copyPathButton_);
    footer->addStretch();
    footer->addWidget(okButton_);
    column->addLayout(footer);
    stack_->addWidget(reportLayout_);
}

PropertiesTabButton* ExplorerPropertiesSheetView::tabButton(PropertiesDialogTab tab, const QString& title,
                                                            const QString& symbol)
{
    auto* button = new PropertiesTabButton(symbol);
    button->setText(title);
    // The object name carries the enum's value, for example propertiesTab2 for details.
    button->setObjectName(QStringLiteral("propertiesTab%1").arg(static_cast<int>(tab)));
    // At build time state_ still holds its default, so General starts selected.
    button->setSelectedTab(state_.selectedTab == tab);
    connect(button, &QAbstractButton::clicked, this, [this, tab] { selectTab(tab); });
    return button;
}

void ExplorerPropertiesSheetView::selectTab(PropertiesDialogTab tab)
{
    state_.selectedTab = tab;
    // The loop bound of 3 matches the size of tabButtons_ and the number of enum values.
    for (int index = 0; index < 3; ++index) {
        tabButtons_[index]->setSelectedTab(static_cast<int>(tab) == index);
    }
    rebuildPage();
}

void ExplorerPropertiesSheetView::retranslate()
{
    emptyText_->setText(qtext("No item selected.", "Seçili öğe yok."));
    closeButton_->setText(qtext("Close", "Kapat"));
    tabButtons_[0]->setText(qtext("General", "Genel"));
    tabButtons_[1]->setText(qtext("Security & chmod", "Güvenlik & İzinler"));
    tabButtons_[2]->setText(qtext("Hashes & xattr", "Hash & Öznitelikler"));
    for (PropertiesTabButton* button : tabButtons_) {
        // New text changes each button's size hint, and the layout has to be told so.
        button->updateGeometry();
    }
    copyPathButton_->setText(qtext("Copy Path", "Yolu Kopyala"));
    okButton_->setText(qtext("OK", "Tamam"));
}

void ExplorerPropertiesSheetView::showReport()
{
    const std::optional<FileInspectionReport>& report = *viewModel_.inspectionReport;
    // With no report, rebuildPage only drops the old page and leaves page_ null.
    if (!report) {
        stack_->setCurrentWidget(emptyLayout_);
        rebuildPage();
        return;
    }
    stack_->setCurrentWidget(reportLayout_);
    // The name field is filled only once, so later reports (stats, checksums) never overwrite what
    // the user is typing.
    if (!nameFilled_) {
        nameFilled_ = true;
        state_.draftName = report->name;
        nameField_->setText(fromBytes(report->name));
    }
    const QString path = fromBytes(report->url);
    const QString extension = fromBytes(vexo::pathtext::asciiLowercased(vexo::pathtext::pathExtension(report->url)));
    const QIcon icon = TreskIconCache::shared().icon(path, extension, report->isDirectory, false, false);
    iconLabel_->setPixmap(icon.pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
    const QString folder = fromBytes(vexo::pathtext::deletingLastPathComponent(report->url));
    // Sheet width minus both 18 margins, the icon and the 12 spacing: 540 − 36 − 40 − 12 = 452
    // pixels.
    const int folderWidth = kWidth - 2 * 18 - kIconSide - 12;
    folderLabel_->setText(folderLabel_->fontMetrics().elidedText(folder, Qt::ElideMiddle, folderWidth));
    rebuildPage();
}

void ExplorerPropertiesSheetView::rebuildPage()
{
    // The scroll position is read before the page is replaced, so that a refresh (for example from
    // stats coming in) does not jump back to the top.
    const int scroll = scrollArea_->verticalScrollBar()->value();
    // takeWidget hands ownership back here; without it setWidget would delete the old page while
    // its click signal may still be running.
    if (QWidget* old = scrollArea_->takeWidget()) {
        // A page button may be the one whose click brought us here: it goes once its signal is done.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    page_ = nullptr;
    const std::optional<FileInspectionReport>& report = *viewModel_.inspectionReport;
    if (!report) {
        return;
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("propertiesPage"));
    page->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    switch (state_.selectedTab) {
    case PropertiesDialogTab::general: stack->addWidget(generalTab(*report)); break;
    case PropertiesDialogTab::security: stack->addWidget(securityTab(*report)); break;
    case PropertiesDialogTab::details: stack->addWidget(detailsTab(*report)); break;
    }
    stack->addStretch();
    scrollArea_->setWidget(page);
    // The scroll area fills what it is given; the page lies on the dialog's ground.
    page->setAutoFillBackground(false);
    page_ = page;
    // Set after setWidget so the new page is the one scrolled.
    scrollArea_->verticalScrollBar()->setValue(scroll);
}

QWidget* ExplorerPropertiesSheetView::propRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("propRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* labelText = propertiesLabel(label, vexoSystemFont(11.5), VexoGlassTokens::textMuted());
    labelText->setObjectName(QStringLiteral("propRowLabel"));
    // A fixed label column keeps the values of all rows lined up.
    labelText->setFixedWidth(118);
    labelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(labelText, 0, Qt::AlignTop);
    auto* valueText = new PropertiesValueText(value, vexoMonospacedFont(11.5), QColor(255, 255, 255));
    valueText->setObjectName(QStringLiteral("propRowValue"));
    layout->addWidget(valueText, 1, Qt::AlignTop);
    return row;
}

void ExplorerPropertiesSheetView::applyRenameIfChanged(const FileInspectionReport& report)
{
    // Surrounding blanks are ignored; an empty name or the current name sends nothing.
    const std::string name = vexo::utf8::trimmed(state_.draftName);
    if (name.empty() || name == report.name) {
        return;
    }
    // Asked for already and still on its way: the report has not caught up yet.
    if (pendingRename_ && pendingRename_->fromURL == report.url && pendingRename_->newName == name) {
        return;
    }
    const std::optional<FileEntry> entry = *viewModel_.inspectedEntry;
    if (!entry) {
        return;
    }
    // The rename count is taken before the commit, so followRename can tell this rename apart from
    // earlier ones of the same path. Example: one earlier rename of the path gives renamesBefore
    // 1, and the rename lands once the count reaches 2.
    pendingRename_ = PendingRename{entry->url(), name, entry->isDirectory(), renamesOf(*viewModel_.undoStack, entry->url())};
    viewModel_.commitInPlaceRename(*entry, name);
}

void ExplorerPropertiesSheetView::followRename()
{
    if (!pendingRename_) {
        return;
    }
    std::optional<std::string> renamedTo;
    // Nothing happens until the count rises above renamesBefore and a target is known; other undo
    // stack changes leave the pending rename in place.
    if (renamesOf(*viewModel_.undoStack, pendingRename_->fromURL, &renamedTo) <= pendingRename_->renamesBefore
        || !renamedTo) {
        return;
    }
    const bool isDirectory = pendingRename_->isDirectory;
    // Reset before inspectEntry, so undo stack changes that the inspection sets off find nothing
    // pending.
    pendingRename_.reset();
    // The new entry is built from the path alone, because the undo pair carries only the path, and
    // the directory flag comes from the pending record.
    viewModel_.inspectEntry(standaloneEntry(*renamedTo, isDirectory));
}

void ExplorerPropertiesSheetView::copyPath(const FileInspectionReport& report)
{
    viewModel_.runtime().ports.pasteboard->writeText(report.url);
    // Passing false shows the toast as a non-error, so it does not clear a pending rename.
    viewModel_.showToast(text("Path copied", "Yol kopyalandı"), false);
}

// Only the nine permission bits are kept: a mode of 0100755 gives "755", and 0 gives "000".
std::string ExplorerPropertiesSheetView::octalModeText(std::uint16_t mode) { return fmt::format("{:03o}", mode & 0777); }

std::uint16_t ExplorerPropertiesSheetView::flippedMode(std::uint16_t mode, std::uint16_t bit, int shift)
{
    // The bit is moved into the owner, group or other triad. Example: bit 2 with shift 3 gives
    // mask 020.
    const auto mask = static_cast<std::uint16_t>(bit << shift);
    // Toggles the masked bit: with the mask above, 0644 becomes 0664, and flipping it again gives
    // back 0644.
    return (mode & mask) != 0 ? static_cast<std::uint16_t>(mode & ~mask) : static_cast<std::uint16_t>(mode | mask);
}

} // namespace vexo::app
