/*
 * Shows the sidebar's folder tree as a flat list. Its roots are the home folder and each mounted
 * volume, and `FolderTreeNodeRow::flatten` builds the rows from those roots and the tree model's
 * open folders and listings. RowsModel and RowDelegate read `rows_` directly, and each rebuild
 * replaces it inside a model reset. The list is sized to fit every row and never scrolls on its
 * own. A click on a chevron opens or closes that folder, and a click elsewhere on a row navigates
 * the active pane to it. The view also reacts to volume, language and active-pane changes and
 * accepts file drops onto rows.
 */
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeView.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeModel.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarSymbolButton.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskStudioViewModel;

// The shown rows as a flat list; the delegate reads the rows themselves.
class ExplorerFolderTreeView::RowsModel : public QAbstractListModel {
public:
    explicit RowsModel(const ExplorerFolderTreeView& view, QObject* parent)
        : QAbstractListModel(parent)
        , view_(view)
    {
    }
    int rowCount(const QModelIndex& parent) const override
    {
        // Flat list: only the invisible root has children.
        return parent.isValid() ? 0 : static_cast<int>(view_.rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid() && index.row() < rowCount({})) {
            // Only the title is exposed; the delegate paints icons, depth and state from the row
            // itself.
            return view_.rows_[static_cast<std::size_t>(index.row())].title;
        }
        return {};
    }
    // Takes the view mutably because `view_` is const; swapping `rows_` between begin and end
    // keeps the list view from seeing a row count that disagrees with the rows.
    void reset(std::vector<FolderTreeNodeRow> rows, ExplorerFolderTreeView& view)
    {
        beginResetModel();
        view.rows_ = std::move(rows);
        endResetModel();
    }
    void repaintAll()
    {
        // Skipped when empty, because `index(rowCount - 1)` would then be `index(-1)`, which is
        // invalid.
        if (rowCount({}) > 0) {
            emit dataChanged(index(0), index(rowCount({}) - 1));
        }
    }

private:
    const ExplorerFolderTreeView& view_;
};

class ExplorerFolderTreeView::RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const ExplorerFolderTreeView& view, QObject* parent)
        : QStyledItemDelegate(parent)
        , view_(view)
    {
    }
    // The row paints only its line's height, leaving kRowSpacing empty below it. Open and active
    // state are read at paint time, so a plain repaint is enough when only those change.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& row = view_.rows_.at(static_cast<std::size_t>(index.row()));
        const std::string key = ExplorerFolderTreeModel::key(row.url);
        QRect line = option.rect;
        line.setHeight(FolderTreeNodeRow::kLineHeight);
        // Saved and restored because the layout direction is changed on the shared painter.
        painter->save();
        painter->setLayoutDirection(option.direction);
        FolderTreeNodeRow::paint(*painter, line, row, view_.isActive(row),
                                 view_.treeModel().expandedPaths().contains(key));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Width 0 lets the row take the list's width; the height must match `fittingHeight` so
        // every row fits without scrolling.
        return {0, FolderTreeNodeRow::kLineHeight + FolderTreeNodeRow::kRowSpacing};
    }

private:
    const ExplorerFolderTreeView& view_;
};

// Clicks go to the row's line or to its chevron; there is no selection, no focus and no scrolling.
class ExplorerFolderTreeView::RowList : public QListView {
public:
    explicit RowList(ExplorerFolderTreeView& view)
        : QListView(&view)
        , view_(view)
    {
        setSelectionMode(QAbstractItemView::NoSelection);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setUniformItemSizes(true);
        setMouseTracking(false);
        setContextMenuPolicy(Qt::CustomContextMenu);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    }

    int fittingHeight() const
    {
        // 5 rows give 5 × (line height + row spacing), the same per-row height as the delegate's
        // sizeHint.
        return static_cast<int>(view_.rows_.size()) * (FolderTreeNodeRow::kLineHeight + FolderTreeNodeRow::kRowSpacing);
    }
    QSize sizeHint() const override { return {QListView::sizeHint().width(), fittingHeight()}; }
    QSize minimumSizeHint() const override { return {0, fittingHeight()}; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only a left press records its row; any other button stores -1 so the release does
        // nothing. The base class isn't called, so no selection or drag starts.
        pressedRow_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint point = event->position().toPoint();
        const int row = indexAt(point).row();
        // Reset on every release, so a stale press can't pair with a later release.
        const int pressed = std::exchange(pressedRow_, -1);
        event->accept();
        // Acts only when the release lands on the same row as the press, so dragging off a row
        // cancels the click.
        if (event->button() != Qt::LeftButton || row < 0 || row != pressed) {
            return;
        }
        const auto& node = view_.rows_.at(static_cast<std::size_t>(row));
        // The chevron hit test uses `rowRect`, trimmed to the painted line, with the row's depth
        // and the layout direction, matching where the chevron was drawn.
        if (FolderTreeNodeRow::chevronRect(view_.rowRect(row), node.depth, layoutDirection()).contains(point)) {
            view_.toggleRow(row);
        } else {
            view_.openRow(row);
        }
    }
    // The second press of a double click counts as a fresh press, so a quick double click acts
    // twice instead of once.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    // Ignored, so the wheel event goes on to the parent widget that scrolls the sidebar.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    ExplorerFolderTreeView& view_;
    int pressedRow_ = -1;
};

ExplorerFolderTreeView::ExplorerFolderTreeView(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    TreskStudioViewModel& model = modelSignals.model();
    // Parented to this view, so Qt deletes it with the view.
    treeModel_ = new ExplorerFolderTreeModel(model.runtime().lanes, model.runtime().executor, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* header = new QWidget(this);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(6, 0, 6, 2);
    headerLine->setSpacing(6);
    caption_ = new QLabel(header);
    QFont captionFont = vexoSystemFont(10, QFont::Bold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    caption_->setFont(captionFont);
    QPalette captionPalette = caption_->palette();
    captionPalette.setColor(QPalette::WindowText, VexoGlassTokens::textMuted());
    caption_->setPalette(captionPalette);
    revealButton_ = sidebarSymbolButton(QStringLiteral("scope"), 10, QString(), header);
    refreshButton_ = sidebarSymbolButton(QStringLiteral("arrow.clockwise"), 9.5, QString(), header);
    headerLine->addWidget(caption_);
    headerLine->addStretch(1);
    headerLine->addWidget(revealButton_);
    headerLine->addWidget(refreshButton_);
    layout->addWidget(header);

    list_ = new RowList(*this);
    rowsModel_ = new RowsModel(*this, list_);
    list_->setModel(rowsModel_);
    // The delegate's only owner is `list_`, as is the model's.
    list_->setItemDelegate(new RowDelegate(*this, list_));
    layout->addWidget(list_);

    connect(revealButton_, &QAbstractButton::clicked, this, [this] { revealActiveFolder(); });
    connect(refreshButton_, &QAbstractButton::clicked, this, [this] { refreshTree(); });
    connect(treeModel_, &ExplorerFolderTreeModel::changed, this, [this] { rebuildRows(); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const int row = list_->indexAt(point).row();
        if (row < 0) {
            return;
        }
        QMenu* menu = makeRowMenu(row, this);
        // The menu deletes itself once closed, so the menu built for each request does not pile
        // up.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(list_->viewport()->mapToGlobal(point));
    });
    // A drop counts only when it lands on a row, and it goes into that row's folder; the hover
    // check accepts only points over a row.
    dropTarget_ = FileDropTarget::attach(
        list_->viewport(),
        [this](const vexo::viewmodel::DropItemProviders& providers, QPoint point) {
            const int row = list_->indexAt(point).row();
            if (row < 0) {
                return false;
            }
            const std::string folder = rows_.at(static_cast<std::size_t>(row)).url;
            return modelSignals_.model().handleDroppedFileProviders(providers, folder, false);
        },
        [this](QPoint point) { return list_->indexAt(point).isValid(); });

    // Volumes change the roots, so the rows are rebuilt; a pane switch changes only the highlight,
    // so a repaint suffices.
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::mountedVolumes:
            rebuildRows();
            break;
        case StudioProperty::settings:
            applyLanguage();
            break;
        case StudioProperty::activePaneIndex:
            refreshActive();
            break;
        default:
            break;
        }
    });
    // Switching tabs can change the active pane's folder and with it the highlighted row.
    connect(&modelSignals, &TreskModelSignals::activePaneTabsChanged, this, [this] { refreshActive(); });

    // Fills the caption and help texts and the first rows, since no signal has arrived yet.
    applyLanguage();
    rebuildRows();
}

ExplorerFolderTreeView::~ExplorerFolderTreeView() = default;

QListView* ExplorerFolderTreeView::list() const
{
    return list_;
}

// Home always comes first, followed by the volumes in the model's order; internal and external
// drives get different icons and colours.
std::vector<FolderTreeNodeRow> ExplorerFolderTreeView::roots() const
{
    const std::string home = vexo::paths::homeDirectory();
    std::vector<FolderTreeNodeRow> roots;
    roots.push_back({QString::fromStdString(vexo::pathtext::lastPathComponent(home)), home,
                     QStringLiteral("house.fill"), TreskVisualStyle::accent(), 0});
    for (const MountedVolumeInfo& volume : *modelSignals_.model().mountedVolumes) {
        const bool internal = volume.isInternal();
        roots.push_back({QString::fromStdString(volume.name()), volume.url(),
                         internal ? QStringLiteral("internaldrive.fill") : QStringLiteral("externaldrive.fill"),
                         internal ? TreskVisualStyle::accent() : TreskVisualStyle::success(), 0});
    }
    return roots;
}

std::optional<std::string> ExplorerFolderTreeView::activeFolder() const
{
    // None when the active pane has no current local directory; then no row is highlighted and
    // reveal does nothing.
    return modelSignals_.model().activePane().currentLocalDirectory();
}

bool ExplorerFolderTreeView::isActive(const FolderTreeNodeRow& row) const
{
    const std::optional<std::string> folder = activeFolder();
    // The row's URL is compared in key form, so a trailing slash or ".." in it does not prevent a
    // match.
    return folder && *folder == ExplorerFolderTreeModel::key(row.url);
}

bool ExplorerFolderTreeView::showHidden() const
{
    return modelSignals_.model().settings->showHiddenFiles;
}

QRect ExplorerFolderTreeView::rowRect(int row) const
{
    // Trimmed to the line height like the painted line, leaving the spacing below it outside.
    QRect rect = list_->visualRect(rowsModel_->index(row));
    rect.setHeight(FolderTreeNodeRow::kLineHeight);
    return rect;
}

void ExplorerFolderTreeView::rebuildRows()
{
    rowsModel_->reset(FolderTreeNodeRow::flatten(roots(), *treeModel_), *this);
    // The fixed height follows the row count, and `updateGeometry` makes the enclosing layout take
    // the new size.
    list_->setFixedHeight(list_->fittingHeight());
    list_->updateGeometry();
}

void ExplorerFolderTreeView::refreshActive()
{
    // Rows are unchanged; only the active highlight may differ, and the delegate computes it while
    // painting.
    rowsModel_->repaintAll();
}

void ExplorerFolderTreeView::applyLanguage()
{
    const VexoLanguage language = modelSignals_.model().settings->language;
    // Picks one of the two texts by the language setting.
    const auto text = [language](std::string_view en, std::string_view tr) {
        return QString::fromStdString(vexoText(en, tr, language));
    };
    caption_->setText(text("FOLDER TREE", "KLASÖR AĞACI"));
    revealButton_->setHelp(text("Expand tree to active folder", "Ağacı aktif klasöre genişlet"));
    refreshButton_->setHelp(text("Refresh folder tree", "Klasör ağacını yenile"));
}

void ExplorerFolderTreeView::openRow(int row)
{
    TreskStudioViewModel& model = modelSignals_.model();
    // Copied before navigating, because the navigation can lead to a rebuild that replaces
    // `rows_`.
    const std::string url = rows_.at(static_cast<std::size_t>(row)).url;
    model.activePane().navigate(VirtualLocation::local(url), true);
    model.recordRecentPath(url);
    model.publishLiveTile();
}

void ExplorerFolderTreeView::toggleRow(int row)
{
    const std::string url = rows_.at(static_cast<std::size_t>(row)).url;
    treeModel_->toggleExpand(url, showHidden());
}

QMenu* ExplorerFolderTreeView::makeRowMenu(int row, QWidget* parent)
{
    TreskStudioViewModel& model = modelSignals_.model();
    const VexoLanguage language = model.settings->language;
    const auto text = [language](std::string_view en, std::string_view tr) {
        return QString::fromStdString(vexoText(en, tr, language));
    };
    // Each action captures the URL by value, so it remains valid after `rows_` is rebuilt while
    // the menu is open.
    const std::string url = rows_.at(static_cast<std::size_t>(row)).url;
    auto* menu = new QMenu(parent);
    menu->addAction(text("Open in New Tab", "Yeni Sekmede Aç"),
                    [&model, url] { model.activePane().addTab(VirtualLocation::local(url)); });
    if (model.targetOppositePane() != nullptr) {
        menu->addAction(text("Open in Opposite Pane", "Karşı Panelde Aç"), [&model, url] {
            // Checked again when the action fires, since the opposite pane may be gone by then.
            if (auto* opposite = model.targetOppositePane()) {
                opposite->navigate(VirtualLocation::local(url), true);
            }
        });
    }
    menu->addAction(text("Pin to Quick Access", "Hızlı Erişime Sabitle"),
                    [&model, url] { model.pinFolderToQuickAccess(url); });
    menu->addSeparator();
    menu->addAction(text("Open in VexoRostel", "VexoRostel'de Aç"),
                    [&model, url] { model.openInSiblingApp(VexoSuiteApp::vexoRostel, url); });
    return menu;
}

void ExplorerFolderTreeView::revealActiveFolder()
{
    if (const std::optional<std::string> folder = activeFolder()) {
        // Reveals only when there is an active local folder.
        treeModel_->revealPath(*folder, showHidden());
    }
}

// Re-lists the open levels with the current hidden-files setting.
void ExplorerFolderTreeView::refreshTree()
{
    treeModel_->refreshExpanded(showHidden());
}

} // namespace vexo::app
