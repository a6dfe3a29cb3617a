/*
 * Builds the column view of one pane as a strip of three columns: the parent folder's subfolders,
 * the pane's own rows, and the contents of the folder last clicked. The middle column's model
 * takes row changes straight from the pane's signals. The parent and preview columns are listed on
 * a userInitiated lane, and each result is posted back through the main executor. Each listing
 * carries a request number and a weak reference to alive_, and its result is dropped when a newer
 * request has been made or the view is gone. Clicks and keys go to the pane and view model, not to
 * the lists, which keep no selection or focus.
 */
#include "VexoTreskApp/Views/ItemViews/Columns/FileMillerColumnsView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/Columns/MillerColumnModels.h"
#include "VexoTreskApp/Views/ItemViews/ExplorerItemContextMenu.h"
#include "VexoTreskApp/Views/ItemViews/PaneKeyCommands.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

namespace vexo::app {

using vexo::viewmodel::Lane;
using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

namespace {

void fillGround(QWidget* widget, const QColor& color)
{
    // A fully transparent colour turns background filling off, so the widget behind shows through.
    widget->setAutoFillBackground(color.alpha() > 0);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

QWidget* columnDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    fillGround(line, VexoGlassTokens::borderSubtle());
    // One pixel wide and as tall as the strip, so the divider runs the full height between two
    // columns.
    line->setFixedWidth(1);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return line;
}

// A column's list, its rows inset from the column's edges.
class MillerColumnList : public QListView {
public:
    explicit MillerColumnList(QWidget* parent)
        : QListView(parent)
    {
        // These 6-pixel insets are why the titles and the hint add 6 to their leading margin:
        // their text lines up with the rows.
        setViewportMargins(6, 6, 6, 6);
    }
};

QListView* columnList(MillerColumnModel* model, MillerRowDelegate::Column column, QWidget* parent)
{
    auto* list = new MillerColumnList(parent);
    list->setModel(model);
    auto* delegate = new MillerRowDelegate(column, list);
    list->setItemDelegate(delegate);
    list->setUniformItemSizes(true);
    // The lists keep no selection and take no focus; the pane holds the selection, and the view
    // only repaints when the pane signals a change.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFocusPolicy(Qt::NoFocus);
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The panels behind supply the tint, so the list and its viewport paint no background of their
    // own.
    list->setAttribute(Qt::WA_TranslucentBackground);
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    return list;
}

QLabel* columnTitle(QWidget* parent)
{
    auto* title = new QLabel(parent);
    title->setFont(vexoSystemFont(10.5, QFont::DemiBold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, VexoGlassTokens::textMuted());
    title->setPalette(palette);
    title->setContentsMargins(8 + 6, 5 + 6, 8, 5);
    title->setTextFormat(Qt::PlainText);
    return title;
}

// The folder above `folder`, its last component removed.
std::string parentFolder(std::string folder)
{
    // Trailing slashes go first, because the parent of "/a/b/" would otherwise be "/a/b"; "/a/b/"
    // gives "/a", "/a" gives "/", and "/" stays "/".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    std::string parent = std::filesystem::path(folder).parent_path().string();
    // An empty parent, as for a bare name such as "a", becomes the root.
    return parent.empty() ? std::string("/") : parent;
}

std::string folderTitle(const std::string& folder)
{
    const std::string name = std::filesystem::path(folder).filename().string();
    // The root has no file name, so it is titled "/".
    return name.empty() ? std::string("/") : name;
}

} // namespace

FileMillerColumnsView::FileMillerColumnsView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    setObjectName(QStringLiteral("millerColumns"));
    // The rows take no focus of their own: a click on them gives it to the view, whose keys act on the pane.
    setFocusPolicy(Qt::StrongFocus);
    // The columns stand in a strip at least as wide as their widths add up to: in a narrower pane the strip
    // is cut off at the trailing edge instead of laying the columns over each other.
    strip_ = new QWidget(this);
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    parentPanel_ = new QWidget(strip_);
    // The parent panel is tinted slightly darker than the preview panel: alpha 36 here against 26
    // there.
    fillGround(parentPanel_, QColor(0, 0, 0, qRound(255 * 0.14)));
    parentPanel_->setFixedWidth(kParentWidth);
    auto* parentStack = new QVBoxLayout(parentPanel_);
    parentStack->setContentsMargins(0, 0, 0, 0);
    parentStack->setSpacing(0);
    parentTitle_ = columnTitle(parentPanel_);
    parentModel_ = new MillerEntryListModel(this);
    parentList_ = columnList(parentModel_, MillerRowDelegate::Column::parent, parentPanel_);
    parentStack->addWidget(parentTitle_);
    // The list takes the height the title leaves.
    parentStack->addWidget(parentList_, 1);
    parentDivider_ = columnDivider(strip_);

    currentModel_ = new MillerCurrentColumnModel(pane(), this);
    // The current column sits directly in the strip, without a panel or title, unlike the other
    // two columns.
    currentList_ = columnList(currentModel_, MillerRowDelegate::Column::current, strip_);
    currentList_->setMinimumWidth(kCurrentMinimumWidth);
    previewDivider_ = columnDivider(strip_);

    auto* previewPanel = new QWidget(strip_);
    fillGround(previewPanel, QColor(0, 0, 0, qRound(255 * 0.10)));
    previewPanel->setFixedWidth(kPreviewWidth);
    auto* previewStack = new QVBoxLayout(previewPanel);
    previewStack->setContentsMargins(0, 0, 0, 0);
    previewStack->setSpacing(0);
    previewTitle_ = columnTitle(previewPanel);
    previewModel_ = new MillerEntryListModel(this);
    previewList_ = columnList(previewModel_, MillerRowDelegate::Column::preview, previewPanel);
    previewHint_ = new QLabel(previewPanel);
    previewHint_->setFont(vexoSystemFont(VexoTextStyle::caption));
    QPalette hintPalette = previewHint_->palette();
    hintPalette.setColor(QPalette::WindowText, VexoGlassTokens::textMuted());
    previewHint_->setPalette(hintPalette);
    previewHint_->setContentsMargins(14 + 6, 14, 14, 14);
    previewHint_->setWordWrap(true);
    previewHint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    previewStack->addWidget(previewTitle_);
    previewStack->addWidget(previewList_, 1);
    previewStack->addWidget(previewHint_);
    // Takes up the height the hidden list leaves, so the hint stays at the top.
    previewStack->addStretch(0);

    row->addWidget(parentPanel_);
    row->addWidget(parentDivider_);
    // The only column with a stretch factor: the parent column (175) and the preview column (220)
    // keep their widths, and this one takes what is left.
    row->addWidget(currentList_, 1);
    row->addWidget(previewDivider_);
    row->addWidget(previewPanel);

    connect(parentList_, &QListView::clicked, this, [this](const QModelIndex& index) { parentClicked(index.row()); });
    connect(currentList_, &QListView::clicked, this, [this](const QModelIndex& index) { currentClicked(index.row()); });
    connect(currentList_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { currentDoubleClicked(index.row()); });
    connect(previewList_, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { previewDoubleClicked(index.row()); });
    // A point over no row gives no entry, and the menu then has no item to act on.
    ExplorerItemContextMenu::attach(*currentList_, pane(), viewModel(),
                                    [this](const QPoint& point) -> std::optional<FileEntry> {
                                        const FileEntry* entry = currentModel_->entryAt(currentList_->indexAt(point).row());
                                        if (entry == nullptr) {
                                            return std::nullopt;
                                        }
                                        return *entry;
                                    });

    const PaneSignals& paneSignals = modelSignals_.pane(paneIndex_);
    connect(&paneSignals, &PaneSignals::rowsChanged, this,
            [this](const vexo::viewmodel::RowChange& change) { currentModel_->apply(change); });
    connect(&paneSignals, &PaneSignals::selectionChanged, this, [this] { currentList_->viewport()->update(); });
    // A tab change only moves the highlight unless the parent folder or the hidden-files setting
    // differs; a new listing always lists the parent again.
    connect(&paneSignals, &PaneSignals::tabsChanged, this, [this] { refreshParent(false); });
    connect(&paneSignals, &PaneSignals::activeTabChanged, this, [this] { refreshParent(false); });
    connect(&paneSignals, &PaneSignals::listingChanged, this, [this] { refreshParent(true); });
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        // Settings may change the hidden-files choice or the language, so both are refreshed.
        if (property == StudioProperty::settings) {
            refreshParent(false);
            applyLanguage();
        }
    });
    // The parent is listed at once, and the preview starts empty, showing the hint.
    applyLanguage();
    refreshParent(true);
    refreshPreview();
}

FileMillerColumnsView::~FileMillerColumnsView() = default;

TreskPaneState& FileMillerColumnsView::pane() const { return modelSignals_.model().pane(paneIndex_); }

vexo::viewmodel::TreskStudioViewModel& FileMillerColumnsView::viewModel() const { return modelSignals_.model(); }

// isVisibleTo answers for this view even before the view itself is shown, which lets the answer be
// checked before the window appears.
bool FileMillerColumnsView::showsParentColumn() const { return parentPanel_->isVisibleTo(this); }

const std::vector<FileEntry>& FileMillerColumnsView::parentEntries() const { return parentModel_->entries(); }

int FileMillerColumnsView::highlightedParentRow() const { return parentModel_->markedRow(); }

int FileMillerColumnsView::dividerCount() const
{
    return (parentDivider_->isVisibleTo(this) ? 1 : 0) + (previewDivider_->isVisibleTo(this) ? 1 : 0);
}

void FileMillerColumnsView::applyLanguage()
{
    previewHint_->setText(QString::fromStdString(
        vexoText("Select a folder to peek inside", "İçini görmek için bir klasör seçin", viewModel().settings->language)));
}

void FileMillerColumnsView::refreshParent(bool relist)
{
    // The parent column is hidden for the root, and whenever the pane has no local folder.
    const std::optional<std::string> folder = pane().currentLocalDirectory();
    const bool shown = folder.has_value() && *folder != "/";
    parentPanel_->setVisible(shown);
    parentDivider_->setVisible(shown);
    placeStrip();
    if (!shown) {
        // An answer still on its way is for a place no longer shown.
        ++parentRequest_;
        listedParentOf_.clear();
        parentModel_->setMarkedPath({});
        // The model is only reset when it still has rows.
        if (!parentModel_->entries().empty()) {
            parentModel_->setEntries({});
        }
        return;
    }
    const std::string parent = parentFolder(*folder);
    parentTitle_->setText(QString::fromStdString(folderTitle(parent)));
    // The highlight follows the place at once; the rows follow when the listing answers.
    parentModel_->setMarkedPath(*folder);
    const bool showHidden = viewModel().settings->showHiddenFiles;
    // Example: moving from /a/b to /a/c keeps parent /a, so only the highlight moves and no
    // listing runs.
    if (!relist && parent == listedParentOf_ && showHidden == listedShowingHidden_) {
        return;
    }
    listedParentOf_ = parent;
    listedShowingHidden_ = showHidden;
    // This listing's number; the result is used only if no newer request has been made by the time
    // it arrives.
    const std::uint64_t request = ++parentRequest_;
    std::weak_ptr<int> alive = alive_;
    // The executor is held by a shared pointer, so the lane can still post through it whatever
    // happens to the view.
    std::shared_ptr<VexoMainExecutor> executor = viewModel().runtime().executor;
    viewModel().runtime().lanes->run(Lane::userInitiated, [this, alive, executor, request, parent, showHidden](
                                                              std::stop_token) {
        auto folders = std::make_shared<std::vector<FileEntry>>();
        try {
            std::vector<FileEntry> listed = FastDirectoryEngine::listDirectory(parent, showHidden, false);
            // Only folders are kept, sorted by name whatever sort the pane uses.
            std::erase_if(listed, [](const FileEntry& entry) { return !entry.isDirectory(); });
            *folders = FastDirectoryEngine::filterAndSort(std::move(listed), {}, std::nullopt,
                                                          SortSpec(SortField::name, true, false));
        } catch (...) {
            // A parent that cannot be read shows no rows.
            folders->clear();
        }
        // The list is shared, so copies of the posted closure all point at one list, whose rows
        // are moved out once on the main thread.
        executor->post([this, alive, request, folders] {
            // This is the only place this is used; it is reached only after the weak reference
            // shows the view is still alive.
            if (alive.expired() || request != parentRequest_) {
                return;
            }
            parentModel_->setEntries(std::move(*folders));
        });
    });
}

void FileMillerColumnsView::loadChildColumn(const FileEntry& entry)
{
    // The counter is bumped even for a file, so a folder listing still pending from an earlier
    // click is discarded.
    const std::uint64_t request = ++previewRequest_;
    if (!entry.isDirectory() || entry.isVirtualArchiveEntry()) {
        // Any row that is not a plain local folder empties the preview back to the hint.
        columnState_ = MillerColumnPreviewState{};
        refreshPreview();
        return;
    }
    columnState_.childPreviewTitle = entry.name();
    // The title changes at once; the rows of the folder peeked before stay until this listing
    // answers.
    refreshPreview();
    const std::string folder = entry.url();
    const bool showHidden = viewModel().settings->showHiddenFiles;
    // The peeked folder uses the active tab's sort, unlike the parent column.
    const SortSpec sort = pane().activeTab().sort;
    std::weak_ptr<int> alive = alive_;
    std::shared_ptr<VexoMainExecutor> executor = viewModel().runtime().executor;
    viewModel().runtime().lanes->run(Lane::userInitiated, [this, alive, executor, request, folder, showHidden,
                                                           sort](std::stop_token) {
        auto rows = std::make_shared<std::vector<FileEntry>>();
        try {
            *rows = FastDirectoryEngine::filterAndSort(FastDirectoryEngine::listDirectory(folder, showHidden, false),
                                                       {}, std::nullopt, sort);
        } catch (...) {
            // An unreadable folder gives no rows, so the hint shows.
            rows->clear();
        }
        executor->post([this, alive, request, rows] {
            if (alive.expired() || request != previewRequest_) {
                return;
            }
            columnState_.childPreviewEntries = std::move(*rows);
            refreshPreview();
        });
    });
}

void FileMillerColumnsView::refreshPreview()
{
    previewTitle_->setText(QString::fromStdString(columnState_.childPreviewTitle));
    previewTitle_->setVisible(!columnState_.childPreviewTitle.empty());
    const bool withRows = !columnState_.childPreviewEntries.empty();
    // The model is reset when there are rows or when the count changed. For example, 3 rows to 0
    // clears the list, while 0 to 0 leaves it alone.
    if (previewModel_->entries().size() != columnState_.childPreviewEntries.size() || withRows) {
        previewModel_->setEntries(columnState_.childPreviewEntries);
    }
    // The list and the hint are never shown together.
    previewList_->setVisible(withRows);
    previewHint_->setVisible(!withRows);
}

void FileMillerColumnsView::currentClicked(int row)
{
    const FileEntry* clicked = currentModel_->entryAt(row);
    if (clicked == nullptr) {
        return;
    }
    // Copied before the pane and model are told, so the calls that follow cannot leave it pointing
    // into rows they change.
    const FileEntry entry = *clicked;
    viewModel().focusPane(paneIndex_);
    pane().selectOnly(entry.id());
    // A single click both selects the row in the pane and peeks into it.
    loadChildColumn(entry);
}

void FileMillerColumnsView::currentDoubleClicked(int row)
{
    const FileEntry* clicked = currentModel_->entryAt(row);
    if (clicked == nullptr) {
        return;
    }
    const FileEntry entry = *clicked;
    viewModel().openEntry(entry, pane());
}

void FileMillerColumnsView::parentClicked(int row)
{
    const FileEntry* clicked = parentModel_->entryAt(row);
    if (clicked == nullptr) {
        return;
    }
    // The path is copied before navigating, since navigating relists the parent model that clicked
    // points into.
    const std::string folder = clicked->url();
    pane().navigate(VirtualLocation::local(folder), true);
}

void FileMillerColumnsView::previewDoubleClicked(int row)
{
    const FileEntry* clicked = previewModel_->entryAt(row);
    if (clicked == nullptr) {
        return;
    }
    const FileEntry entry = *clicked;
    // A row in the peeked folder opens through the view model in this pane, as a row of the
    // current column would.
    viewModel().openEntry(entry, pane());
}

void FileMillerColumnsView::placeStrip()
{
    // Invalidated first, so the minimum width counts the columns just shown or hidden.
    strip_->layout()->invalidate();
    const int width = std::max(this->width(), strip_->layout()->minimumSize().width());
    // Example: with the parent shown the strip needs 175 + 1 + 220 + 1 + 220 = 617. In a 500-wide
    // view it is 617 wide; left to right it starts at 0 and is cut at the right, and right to left
    // it starts at −117, so the leading edge stays visible.
    strip_->setGeometry(isRightToLeft() ? this->width() - width : 0, 0, width, height());
}

bool FileMillerColumnsView::event(QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange) {
        placeStrip();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Pane-wide keys are tried first; only the keys they leave become moves through the
        // current column.
        if (handlePaneKey(key, pane(), viewModel(), this)) {
            return true;
        }
        if (const std::optional<PaneCommand> command = paneCommandFor(key)) {
            // The rows as the current column shows them, in order; rows without an entry are
            // skipped.
            std::vector<const FileEntry*> shown;
            for (int row = 0; row < currentModel_->rowCount(); ++row) {
                if (const FileEntry* entry = currentModel_->entryAt(row)) {
                    shown.push_back(entry);
                }
            }
            // Only a command that actually moved the selection is taken; otherwise the key goes on
            // to QWidget.
            if (const std::optional<std::size_t> moved = keyboard_.apply(*command, pane(), viewModel(), shown)) {
                currentList_->scrollTo(currentModel_->index(static_cast<int>(*moved)));
                return true;
            }
        }
    }
    return QWidget::event(event);
}

} // namespace vexo::app
