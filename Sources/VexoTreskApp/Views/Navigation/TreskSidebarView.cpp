/*
 * Builds the sidebar as a scroll area over one column with a block for each Block value: This PC
 * with the Trash and iCloud Drive, Quick Access, the folder tree, smart views, drives and volumes,
 * the tag filter and workspaces. Every block except the folder tree is a plain widget whose
 * contents are torn down and rebuilt from the model whenever a model signal names a property it
 * shows. Rows carry their own click, context-menu and drop handlers, which call into the view
 * model. The shown location and tag filter are cached in activeShown_, so pane and tab signals
 * rebuild only on a real change.
 */
#include "VexoTreskApp/Views/Navigation/TreskSidebarView.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <utility>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/CapitalMarks.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Helpers/SmartGroupSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeView.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarPlaceRow.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarSymbolButton.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarTagChip.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarVolumeCard.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace vexo::app {

using vexo::viewmodel::DropItemProviders;
using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskStudioViewModel;

namespace {

// The column's ground: black at 0.18 over the window's.
class SidebarGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Alpha 46 of 255 is the 0.18 black, laid over whatever is painted behind the column.
        painter.fillRect(rect(), QColor(0, 0, 0, 46));
    }
};

QString workspaceSymbol(PaneLayoutMode mode)
{
    // Maps each pane layout mode to a symbol name. The trailing return covers a value outside the
    // four listed modes.
    switch (mode) {
    case PaneLayoutMode::single:
        return QStringLiteral("rectangle");
    case PaneLayoutMode::dualHorizontal:
        return QStringLiteral("rectangle.split.2x1");
    case PaneLayoutMode::dualVertical:
        return QStringLiteral("rectangle.split.1x2");
    case PaneLayoutMode::quad:
        return QStringLiteral("rectangle.split.2x2");
    }
    return QStringLiteral("rectangle");
}

// A caption with its buttons at the trailing end.
QWidget* captionLine(QLabel* caption, const std::vector<QWidget*>& buttons, int spacing, QWidget* parent)
{
    // Reparents the caption and each button into the new line. The stretch between them pushes the
    // buttons to the trailing end, with spacing between each pair.
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    caption->setParent(line);
    layout->addWidget(caption);
    layout->addStretch(1);
    for (QWidget* button : buttons) {
        button->setParent(line);
        layout->addWidget(button);
    }
    return line;
}

} // namespace

TreskSidebarView::TreskSidebarView(TreskModelSignals& modelSignals, QWidget* parent)
    : QScrollArea(parent)
    , modelSignals_(modelSignals)
{
    // The column has one fixed width and horizontal scrolling is off, so rows must elide their
    // text rather than overflow.
    setFixedWidth(kWidth);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A thin indicator on the glass instead of the platform's grey trough.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 6px; background: transparent; margin: 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 46); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    setWidgetResizable(true);
    // The viewport is not filled, so nothing opaque is painted beneath SidebarGround's translucent
    // tint.
    viewport()->setAutoFillBackground(false);

    auto* content = new SidebarGround(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(14);
    // One inner row spacing per block, indexed by Block value. The folder tree's entry goes unused
    // because that block gets no layout of its own here.
    const std::array<int, kBlockCount> spacings = {3, 4, 0, 4, 6, 6, 4};
    for (std::size_t index = 0; index < kBlockCount; ++index) {
        // The folder tree is a complete view with its own contents. rebuild does nothing for it
        // and clearedLayout is never called on it.
        if (index == static_cast<std::size_t>(Block::folderTree)) {
            folderTree_ = new ExplorerFolderTreeView(modelSignals, content);
            blocks_[index] = folderTree_;
        } else {
            auto* blockWidget = new QWidget(content);
            auto* layout = new QVBoxLayout(blockWidget);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(spacings[index]);
            blocks_[index] = blockWidget;
        }
        stack->addWidget(blocks_[index]);
    }
    stack->addStretch(1);
    setWidget(content);
    // The scroll area fills its content with the palette's window colour; the column's ground shows instead.
    content->setAutoFillBackground(false);

    // Each studio property rebuilds only the blocks that show it. A settings change rebuilds every
    // block that text() fills, since all labels read the language from the settings at build time.
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::settings:
            for (Block each : {Block::thisPC, Block::favorites, Block::smartGroups, Block::volumes, Block::tags,
                               Block::workspaces}) {
                rebuild(each);
            }
            break;
        case StudioProperty::favorites:
            rebuild(Block::favorites);
            break;
        case StudioProperty::workspaces:
            rebuild(Block::workspaces);
            break;
        case StudioProperty::mountedVolumes:
            rebuild(Block::volumes);
            break;
        case StudioProperty::trashItemCount:
            rebuild(Block::thisPC);
            break;
        // Pane switches go through rebuildActiveParts, which skips the rebuild when the shown
        // location and tag filter are unchanged.
        case StudioProperty::activePaneIndex:
            rebuildActiveParts();
            break;
        default:
            break;
        }
    });
    connect(&modelSignals, &TreskModelSignals::activePaneTabsChanged, this, [this] { rebuildActiveParts(); });

    // The active state is cached before the first build, so the first pane or tab signal compares
    // against what is already on screen.
    activeShown_ = currentActiveShown();
    for (Block each :
         {Block::thisPC, Block::favorites, Block::smartGroups, Block::volumes, Block::tags, Block::workspaces}) {
        // This PC's rebuild also starts the background check for iCloud Drive, so its row can
        // appear a moment after the rest.
        rebuild(each);
    }
}

TreskSidebarView::~TreskSidebarView() = default;

QLabel* TreskSidebarView::sectionHeader(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The caption is a bold 10-point font with 0.8 points of absolute letter spacing and 6-point
    // side margins. Its colour is set through the palette's WindowText role, which QLabel draws
    // its text with.
    QFont font = vexoSystemFont(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    label->setFont(font);
    label->setContentsMargins(6, 0, 6, 0);
    keepCapitalMarks(*label);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VexoGlassTokens::textMuted());
    label->setPalette(palette);
    return label;
}

TreskSidebarPlaceRow* TreskSidebarView::sidebarRow(const QString& title, const QString& symbol, bool isActive,
                                                   const QColor& tint, QWidget* parent)
{
    return new TreskSidebarPlaceRow(title, symbol, isActive, tint, parent);
}

std::string TreskSidebarView::iCloudDrivePath()
{
    // The path is joined under the home folder on each call. rebuildThisPC compares its
    // standardized form with the current folder.
    return vexo::paths::join(vexo::paths::homeDirectory(), "Library/Mobile Documents/com~apple~CloudDocs");
}

QString TreskSidebarView::text(std::string_view en, std::string_view tr) const
{
    // Chooses between the two strings using the language setting at the moment of the call, so a
    // block's labels follow a language change only once that block is rebuilt.
    return QString::fromStdString(vexoText(en, tr, modelSignals_.model().settings->language));
}

std::optional<std::string> TreskSidebarView::currentFolder() const
{
    return modelSignals_.model().activePane().currentLocalDirectory();
}

void TreskSidebarView::openPlace(const VirtualLocation& location)
{
    TreskStudioViewModel& model = modelSignals_.model();
    // The active pane navigates first. Only local locations are then recorded as recent, so places
    // such as This PC or a smart group never enter the recents. publishLiveTile runs last, in
    // every case.
    model.activePane().navigate(location, true);
    if (const auto* local = location.getIf<VirtualLocation::Local>()) {
        model.recordRecentPath(local->url);
    }
    model.publishLiveTile();
}

void TreskSidebarView::showMenu(QMenu* menu)
{
    // The menu deletes itself when closed, so each request builds a fresh menu and none is kept.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

QVBoxLayout* TreskSidebarView::clearedLayout(Block block)
{
    // Every block except the tree got a QVBoxLayout in the constructor, and that is what makes
    // this static_cast hold.
    auto* layout = static_cast<QVBoxLayout*>(blocks_[static_cast<std::size_t>(block)]->layout());
    // The old rows go later: the click that asked for this rebuild may still be running in one of them.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The row pointers are dropped at once, even though the widgets survive until the event loop
    // deletes them.
    placeRows_[static_cast<std::size_t>(block)].clear();
    return layout;
}

void TreskSidebarView::rebuild(Block block)
{
    switch (block) {
    case Block::thisPC:
        rebuildThisPC();
        checkICloudDrive();
        break;
    case Block::favorites:
        rebuildFavorites();
        break;
    case Block::folderTree:
        break;
    case Block::smartGroups:
        rebuildSmartGroups();
        break;
    case Block::volumes:
        rebuildVolumes();
        break;
    case Block::tags:
        rebuildTags();
        break;
    case Block::workspaces:
        rebuildWorkspaces();
        break;
    }
}

TreskSidebarView::ActiveShown TreskSidebarView::currentActiveShown() const
{
    const vexo::viewmodel::TreskPaneState& active = modelSignals_.model().activePane();
    // The cached pair is what rows depend on for being drawn active: the active pane's location
    // and its active tab's tag filter.
    return ActiveShown{active.currentLocation(), active.activeTab().tagFilter};
}

void TreskSidebarView::rebuildActiveParts()
{
    // Switching between panes on the same folder, or a tab change that keeps its place, shows nothing new.
    ActiveShown shown = currentActiveShown();
    if (activeShown_ == shown) {
        return;
    }
    activeShown_ = std::move(shown);
    // Workspaces are left out because no workspace row is ever drawn active.
    for (Block each : {Block::thisPC, Block::favorites, Block::smartGroups, Block::volumes, Block::tags}) {
        rebuild(each);
    }
}

void TreskSidebarView::checkICloudDrive()
{
    TreskStudioViewModel& model = modelSignals_.model();
    // The path is computed here and captured by value, so the stat on the utility lane touches
    // nothing of the view. The second callback receives the result.
    vexo::viewmodel::runDetachedTask(
        lifetime_, *model.runtime().lanes, vexo::viewmodel::Lane::utility, model.runtime().executor,
        [path = iCloudDrivePath()](std::stop_token) { return vexo::fs::stat(path, true).has_value(); },
        [this](bool exists) {
            // It calls rebuildThisPC rather than rebuild, so a result never starts another check.
            // The row is rebuilt only when existence flipped.
            if (exists != iCloudDriveExists_) {
                iCloudDriveExists_ = exists;
                rebuildThisPC();
            }
        });
}

void TreskSidebarView::rebuildThisPC()
{
    QVBoxLayout* layout = clearedLayout(Block::thisPC);
    auto& rows = placeRows_[static_cast<std::size_t>(Block::thisPC)];
    QWidget* block = blocks_[static_cast<std::size_t>(Block::thisPC)];
    TreskStudioViewModel& model = modelSignals_.model();
    const std::optional<std::string> folder = currentFolder();

    // This PC is matched by location type, not by folder, since its location has no local path.
    const bool thisPCActive = model.activePane().currentLocation().getIf<VirtualLocation::ThisPC>() != nullptr;
    auto* thisPCRow = sidebarRow(text("This PC", "Bu Bilgisayar"), QStringLiteral("desktopcomputer"), thisPCActive,
                                 TreskVisualStyle::cyanGlow(), block);
    connect(thisPCRow, &QAbstractButton::clicked, this, [this] { openPlace(VirtualLocation::thisPC()); });
    rows.push_back(thisPCRow);

    // The count is read as the model holds it. Below 1 the row shows the plain title, the empty
    // symbol and the secondary tint. At 1 or more it appends the count, e.g. "Trash (3)", with the
    // filled symbol and the warning tint.
    const std::int64_t count = *model.trashItemCount;
    QString trashTitle = text("Trash", "Çöp Kutusu");
    if (count >= 1) {
        trashTitle += QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
    }
    const std::string trashPath = FileOperationsEngine::userTrashURL();
    trashRow_ = sidebarRow(
        trashTitle, count >= 1 ? QStringLiteral("trash.fill") : QStringLiteral("trash"),
        folder && *folder == trashPath, count >= 1 ? TreskVisualStyle::warning() : VexoGlassTokens::textSecondary(),
        block);
    connect(trashRow_, &QAbstractButton::clicked, this, [this, trashPath] {
        // Counted on a lane: the Trash may be large, and the GUI thread never reads the disk.
        modelSignals_.model().recountTrash();
        openPlace(VirtualLocation::local(trashPath));
    });
    trashRow_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row is the connection's context object, so the connection ends with the row when the
    // block is rebuilt.
    connect(trashRow_, &QWidget::customContextMenuRequested, trashRow_,
            [this] { showMenu(makeTrashMenu(this)); });
    // Drops on the Trash go to the model's trash handler rather than the folder-drop handler the
    // other rows use.
    FileDropTarget::attach(trashRow_, [this](const DropItemProviders& providers, QPoint) {
        return modelSignals_.model().handleDroppedProvidersToTrash(providers);
    });
    rows.push_back(trashRow_);

    // The member is reset first, so it is null instead of pointing at a row that clearedLayout
    // scheduled for deletion when iCloud Drive is absent.
    iCloudRow_ = nullptr;
    if (iCloudDriveExists_) {
        const std::string path = iCloudDrivePath();
        iCloudRow_ = sidebarRow(QStringLiteral("iCloud Drive"), QStringLiteral("icloud.fill"),
                                folder && *folder == vexo::standardpath::standardized(path),
                                TreskVisualStyle::cyanGlow(), block);
        connect(iCloudRow_, &QAbstractButton::clicked, this, [this, path] { openPlace(VirtualLocation::local(path)); });
        FileDropTarget::attach(iCloudRow_, [this, path](const DropItemProviders& providers, QPoint) {
            // The third argument is true here. For volumes the same argument is true only for
            // non-internal volumes, and for favourites it is false.
            return modelSignals_.model().handleDroppedFileProviders(providers, path, true);
        });
        rows.push_back(iCloudRow_);
    }
    // Rows join the layout only after all are built, in push order: This PC, the Trash, then
    // iCloud Drive when present.
    for (TreskSidebarPlaceRow* row : rows) {
        layout->addWidget(row);
    }
}

void TreskSidebarView::rebuildFavorites()
{
    QVBoxLayout* layout = clearedLayout(Block::favorites);
    auto& rows = placeRows_[static_cast<std::size_t>(Block::favorites)];
    QWidget* block = blocks_[static_cast<std::size_t>(Block::favorites)];
    TreskStudioViewModel& model = modelSignals_.model();
    const std::optional<std::string> folder = currentFolder();

    // A new pin button is made on each rebuild; the previous one was deleted along with its
    // caption line in clearedLayout.
    pinButton_ = sidebarSymbolButton(QStringLiteral("pin"), 10.5,
                                        text("Pin current folder", "Mevcut klasörü sabitle"));
    connect(pinButton_, &QAbstractButton::clicked, this, [this] { modelSignals_.model().pinCurrentFolderToFavorites(); });
    layout->addWidget(captionLine(sectionHeader(text("QUICK ACCESS", "HIZLI ERİŞİM")), {pinButton_}, 6, block));

    for (const FavoritePlace& favorite : *model.favorites) {
        // The path is copied per favourite, and the click and drop lambdas capture that copy, so
        // they do not depend on the favourites list staying unchanged.
        const std::string path = favorite.path();
        auto* row = sidebarRow(QString::fromStdString(favorite.name()), QString::fromStdString(favorite.symbolName()),
                               folder && *folder == path, TreskVisualStyle::accent(), block);
        connect(row, &QAbstractButton::clicked, this, [this, path] { openPlace(VirtualLocation::local(path)); });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, row,
                [this, favorite] { showMenu(makeFavoriteMenu(favorite, this)); });
        FileDropTarget::attach(row, [this, path](const DropItemProviders& providers, QPoint) {
            return modelSignals_.model().handleDroppedFileProviders(providers, path, false);
        });
        rows.push_back(row);
        layout->addWidget(row);
    }
}

void TreskSidebarView::rebuildSmartGroups()
{
    QVBoxLayout* layout = clearedLayout(Block::smartGroups);
    auto& rows = placeRows_[static_cast<std::size_t>(Block::smartGroups)];
    QWidget* block = blocks_[static_cast<std::size_t>(Block::smartGroups)];
    const VexoLanguage language = modelSignals_.model().settings->language;
    // shown is non-null only while the active pane is on a smart group, and only the row of that
    // kind is drawn active.
    const auto* shown = modelSignals_.model().activePane().currentLocation().getIf<VirtualLocation::SmartGroup>();

    layout->addWidget(sectionHeader(text("SMART VIEWS", "AKILLI GRUPLAR"), block));
    // One row per SmartGroupKind, in allCases order, each titled in the current language.
    for (SmartGroupKind kind : allCases<SmartGroupKind>()) {
        auto* row = sidebarRow(QString::fromStdString(title(kind, language)), smartGroupSymbol(kind),
                               shown && shown->kind == kind, TreskVisualStyle::cyanGlow(), block);
        connect(row, &QAbstractButton::clicked, this, [this, kind] { openPlace(VirtualLocation::smartGroup(kind)); });
        rows.push_back(row);
        layout->addWidget(row);
    }
}

void TreskSidebarView::rebuildVolumes()
{
    QVBoxLayout* layout = clearedLayout(Block::volumes);
    QWidget* block = blocks_[static_cast<std::size_t>(Block::volumes)];
    TreskStudioViewModel& model = modelSignals_.model();
    const std::optional<std::string> folder = currentFolder();
    // volumeCards_ holds only this build's cards. The volume cards are kept apart from placeRows_,
    // which clearedLayout empties.
    volumeCards_.clear();

    connectButton_ = sidebarSymbolButton(
        QStringLiteral("externaldrive.connected.to.line.below"), 10.5,
        text("Connect to Network Server (Ctrl+Shift+K)", "Ağ Sunucusuna Bağlan (Ctrl+Shift+K)"));
    connect(connectButton_, &QAbstractButton::clicked, this,
            [this] { modelSignals_.model().showConnectServerSheet = true; });
    // The refresh button is built with an empty help text.
    refreshVolumesButton_ = sidebarSymbolButton(QStringLiteral("arrow.clockwise"), 10, QString());
    // Listed on a lane: reading the mounts can wait on a dead network server.
    connect(refreshVolumesButton_, &QAbstractButton::clicked, this,
            [this] { modelSignals_.model().refreshMountedVolumes(); });
    layout->addWidget(captionLine(sectionHeader(text("DRIVES & VOLUMES", "DİSKLER & BİRİMLER")),
                                  {connectButton_, refreshVolumesButton_}, 6, block));

    for (const MountedVolumeInfo& volume : *model.mountedVolumes) {
        // A card is active only when the current folder is exactly the volume's root URL, not a
        // folder inside it.
        auto* card = new TreskSidebarVolumeCard(volume, folder && *folder == volume.url(), model.settings->language,
                                                block);
        const std::string url = volume.url();
        connect(card, &TreskSidebarVolumeCard::openRequested, this,
                [this, url] { openPlace(VirtualLocation::local(url)); });
        connect(card, &TreskSidebarVolumeCard::ejectRequested, this,
                [this, volume] { modelSignals_.model().ejectVolume(volume); });
        // Drops onto an internal volume pass false, and drops onto any other volume pass true.
        FileDropTarget::attach(card, [this, url, copy = !volume.isInternal()](const DropItemProviders& providers,
                                                                              QPoint) {
            return modelSignals_.model().handleDroppedFileProviders(providers, url, copy);
        });
        volumeCards_.push_back(card);
        layout->addWidget(card);
    }
}

void TreskSidebarView::rebuildTags()
{
    QVBoxLayout* layout = clearedLayout(Block::tags);
    QWidget* block = blocks_[static_cast<std::size_t>(Block::tags)];
    tagChips_.clear();
    const VexoLanguage language = modelSignals_.model().settings->language;
    // This is the active tab's filter; with nullopt no chip is selected.
    const std::optional<FinderTagColor> filter = modelSignals_.model().activePane().activeTab().tagFilter;

    layout->addWidget(sectionHeader(text("TAG FILTER", "ETİKET FİLTRESİ"), block));
    auto* strip = new QWidget(block);
    auto* chips = new QHBoxLayout(strip);
    chips->setContentsMargins(6, 4, 6, 4);
    chips->setSpacing(8);
    for (FinderTagColor color : allCases<FinderTagColor>()) {
        // Comparing the optional with a colour yields false when no filter is set, so every chip
        // is then unselected.
        auto* chip = new TreskSidebarTagChip(color, filter == color,
                                             QString::fromStdString(localizedName(color, language)), strip);
        connect(chip, &QAbstractButton::clicked, this, [this, color] {
            vexo::viewmodel::TreskPaneState& pane = modelSignals_.model().activePane();
            const std::size_t tab = pane.activeTabIndex();
            // Clicking the selected colour clears the filter, and any other colour replaces it.
            // With a red filter, clicking red gives none and clicking blue gives blue. The tab
            // index is read before modifyTabs runs.
            pane.modifyTabs([tab, color](std::vector<vexo::viewmodel::TreskTabItem>& tabs) {
                std::optional<FinderTagColor>& tagFilter = tabs.at(tab).tagFilter;
                tagFilter = tagFilter == color ? std::nullopt : std::optional<FinderTagColor>(color);
            });
            // The list is re-filtered right after the tab's filter changes, so the files shown
            // match the new filter.
            pane.applyFilterAndSort();
        });
        tagChips_.push_back(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addWidget(strip);
}

void TreskSidebarView::rebuildWorkspaces()
{
    QVBoxLayout* layout = clearedLayout(Block::workspaces);
    auto& rows = placeRows_[static_cast<std::size_t>(Block::workspaces)];
    QWidget* block = blocks_[static_cast<std::size_t>(Block::workspaces)];
    TreskStudioViewModel& model = modelSignals_.model();

    saveWorkspaceButton_ = sidebarSymbolButton(
        QStringLiteral("plus.circle"), 11,
        text("Save current panes & tabs as Workspace", "Mevcut panelleri Çalışma Alanı olarak kaydet"));
    connect(saveWorkspaceButton_, &QAbstractButton::clicked, this,
            [this] { modelSignals_.model().showSaveWorkspaceSheet = true; });
    layout->addWidget(captionLine(sectionHeader(text("WORKSPACES", "ÇALIŞMA ALANLARI")), {saveWorkspaceButton_}, 6,
                                  block));

    // Reset so the member is null whenever rows are shown instead of the note.
    emptyWorkspacesNote_ = nullptr;
    // With no workspaces a muted note takes the rows' place and the function returns early.
    if (model.workspaces->empty()) {
        emptyWorkspacesNote_ = new QLabel(text("Save multi-pane layouts here", "Çoklu panel düzenlerini kaydet"), block);
        emptyWorkspacesNote_->setFont(vexoSystemFont(10.5));
        emptyWorkspacesNote_->setContentsMargins(8, 3, 8, 3);
        QPalette palette = emptyWorkspacesNote_->palette();
        palette.setColor(QPalette::WindowText, VexoGlassTokens::textMuted());
        emptyWorkspacesNote_->setPalette(palette);
        layout->addWidget(emptyWorkspacesNote_);
        return;
    }
    for (const SavedWorkspace& workspace : *model.workspaces) {
        // Passes false because workspace rows are never drawn active.
        auto* row = sidebarRow(QString::fromStdString(workspace.name()), workspaceSymbol(workspace.layoutMode()), false,
                               TreskVisualStyle::accent(), block);
        connect(row, &QAbstractButton::clicked, this,
                [this, workspace] { modelSignals_.model().applyWorkspace(workspace); });
        row->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(row, &QWidget::customContextMenuRequested, row,
                [this, workspace] { showMenu(makeWorkspaceMenu(workspace, this)); });
        rows.push_back(row);
        layout->addWidget(row);
    }
}

QMenu* TreskSidebarView::makeTrashMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(text("Open Trash", "Çöp Kutusunu Aç"),
                    [this] { openPlace(VirtualLocation::local(FileOperationsEngine::userTrashURL())); });
    menu->addAction(text("Empty Trash…", "Çöp Kutusunu Boşalt…"),
                    [this] { modelSignals_.model().emptyTrashWithConfirmation(); });
    return menu;
}

QMenu* TreskSidebarView::makeFavoriteMenu(const FavoritePlace& favorite, QWidget* parent)
{
    TreskStudioViewModel& model = modelSignals_.model();
    const std::string path = favorite.path();
    auto* menu = new QMenu(parent);
    menu->addAction(text("Open in New Tab", "Yeni Sekmede Aç"),
                    [&model, path] { model.activePane().addTab(VirtualLocation::local(path)); });
    // The opposite-pane action is offered only if a target pane exists when the menu is built. It
    // is looked up again when chosen, and does nothing if none exists then.
    if (model.targetOppositePane() != nullptr) {
        menu->addAction(text("Open in Opposite Pane", "Karşı Panelde Aç"), [&model, path] {
            if (auto* opposite = model.targetOppositePane()) {
                opposite->navigate(VirtualLocation::local(path), true);
            }
        });
    }
    menu->addSeparator();
    // The favourite is captured by value, so the removal names the favourite this menu was built
    // for.
    menu->addAction(text("Unpin Favorite", "Favoriden Kaldır"), [&model, favorite] { model.removeFavorite(favorite); });
    return menu;
}

QMenu* TreskSidebarView::makeWorkspaceMenu(const SavedWorkspace& workspace, QWidget* parent)
{
    TreskStudioViewModel& model = modelSignals_.model();
    auto* menu = new QMenu(parent);
    menu->addAction(text("Delete Workspace", "Çalışma Alanını Sil"),
                    [&model, workspace] { model.deleteWorkspace(workspace); });
    return menu;
}

} // namespace vexo::app
