/*
 * Builds the This PC dashboard as one content widget that is thrown away and rebuilt in full on
 * each relevant change, then swapped into the scroll area with the vertical scroll position
 * carried over. The model's studioChanged signal drives rebuild; rebuild calls header,
 * sectionHeader and driveTile, and each of those adds widgets to the new content and records
 * headings and buttons on the view. Every tile and row routes its click to openFolder, which
 * focuses this pane before navigating. The computer's name is read on a utility lane; the answer
 * updates a label that may already belong to a discarded build.
 */
#include "VexoTreskApp/Views/Navigation/ThisPCDashboardView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Navigation/ComputerName.h"
#include "VexoTreskApp/Views/Navigation/QuickJumpCandidates.h"
#include "VexoTreskApp/Views/Navigation/ThisPCDriveTile.h"
#include "VexoTreskApp/Views/Navigation/ThisPCFavoriteTile.h"
#include "VexoTreskApp/Views/Navigation/ThisPCRecentRow.h"

namespace vexo::app {

using vexo::viewmodel::DropItemProviders;
using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;
using vexo::viewmodel::TreskStudioViewModel;

namespace {

// A function-local static, so one path is shared by every dashboard and setMachineInfoPath changes
// it for all of them. Each build copies the value into its task, so a change affects only later
// builds.
std::string& machineInfoPath()
{
    static std::string path = kMachineInfoPath;
    return path;
}

// The colour goes through the label's palette as WindowText.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The image is rendered at the parent's device pixel ratio and tagged with it, so the pixmap shows
// at logical size; with no parent the ratio is 1. The label is fixed to the rounded-up size, for
// example 28 by 28.
QLabel* symbolLabel(const QString& name, double size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    const double dpr = parent ? parent->devicePixelRatioF() : 1.0;
    QImage image = VexoSymbols::image(name, size, color, dpr);
    image.setDevicePixelRatio(dpr);
    label->setPixmap(QPixmap::fromImage(image));
    label->setFixedSize(qCeil(size), qCeil(size));
    return label;
}

// A one-point rule in the subtle border colour, taking the rest of the row.
QWidget* rule(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VexoGlassTokens::borderSubtle());
    line->setPalette(palette);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

// findChildren searches the whole tree, so tiles nested inside the grid widgets are found too. A
// null content, before a build or once the QPointer has been cleared, gives an empty list.
template <typename Widget>
std::vector<Widget*> childrenOf(const QWidget* content)
{
    std::vector<Widget*> found;
    if (content) {
        // The tiles carry no meta-object of their own, so the type is told apart here.
        for (QWidget* child : content->findChildren<QWidget*>()) {
            if (auto* widget = dynamic_cast<Widget*>(child)) {
                found.push_back(widget);
            }
        }
    }
    return found;
}

} // namespace

// language_ starts from the current settings, so the first settings change is compared against the
// language shown by the first build.
ThisPCDashboardView::ThisPCDashboardView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QScrollArea(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
    , language_(modelSignals.model().settings->language)
{
    setObjectName(QStringLiteral("thisPCDashboard"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // A pane narrower than the header's buttons shows a bar to reach them rather than cutting them off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::favorites:
        case StudioProperty::mountedVolumes:
        case StudioProperty::recentFolderPaths:
            rebuild();
            break;
        // A settings change other than the language leaves the content as it is.
        case StudioProperty::settings:
            if (viewModel().settings->language != language_) {
                rebuild();
            }
            break;
        default:
            break;
        }
    });
    // The first build happens here, so the accessors have content as soon as the view exists.
    rebuild();
}

// The pane is looked up by index on each call instead of being held as a reference.
TreskPaneState& ThisPCDashboardView::pane() const { return modelSignals_.model().pane(paneIndex_); }

TreskStudioViewModel& ThisPCDashboardView::viewModel() const { return modelSignals_.model(); }

void ThisPCDashboardView::setMachineInfoPath(std::string path) { machineInfoPath() = std::move(path); }

// Picks the English or Turkish text by language_, which rebuild refreshes before it makes any
// text.
QString ThisPCDashboardView::text(std::string_view en, std::string_view tr) const
{
    return QString::fromStdString(vexoText(en, tr, language_));
}

std::vector<ThisPCFavoriteTile*> ThisPCDashboardView::favoriteTiles() const
{
    return childrenOf<ThisPCFavoriteTile>(content_);
}

std::vector<ThisPCDriveTile*> ThisPCDashboardView::driveTiles() const { return childrenOf<ThisPCDriveTile>(content_); }

std::vector<ThisPCRecentRow*> ThisPCDashboardView::recentRows() const { return childrenOf<ThisPCRecentRow>(content_); }

void ThisPCDashboardView::rebuild()
{
    // language_ is refreshed first because every text of this build reads it; headings_ is cleared
    // because sectionHeader appends to it.
    ++builds_;
    language_ = viewModel().settings->language;
    headings_.clear();
    // Read before the old content is replaced, then written back at the end. QScrollBar clamps the
    // value to the new range if the new content is shorter.
    const int scrolled = verticalScrollBar()->value();
    const std::string home = vexo::paths::homeDirectory();
    TreskStudioViewModel& model = viewModel();

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    column->addWidget(header());

    // The heading is always added; the body only when there is one. So empty favourites or drives
    // still show a heading with "(0)", while the recent section is skipped entirely when empty.
    auto section = [&](const QString& title, int count, QWidget* body) {
        auto* block = new QWidget(content);
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(10);
        blockColumn->addWidget(sectionHeader(title, count));
        if (body) {
            blockColumn->addWidget(body);
        }
        column->addWidget(block);
    };

    const std::vector<FavoritePlace>& favorites = *model.favorites;
    QWidget* favoriteGrid = nullptr;
    if (!favorites.empty()) {
        favoriteGrid = new QWidget(content);
        auto* grid = new VexoAdaptiveGridLayout(165, 10, 10, favoriteGrid);
        grid->setContentsMargins(0, 0, 0, 0);
        for (const FavoritePlace& favorite : favorites) {
            auto* tile = new ThisPCFavoriteTile(
                favorite, QString::fromStdString(quickJumpHomeShortened(favorite.path(), home)), favoriteGrid);
            tile->setMaximumWidth(230);
            // The path is copied into each lambda because a later rebuild may replace the model's
            // favourites vector.
            const std::string path = favorite.path();
            connect(tile, &QAbstractButton::clicked, this, [this, path] { openFolder(path); });
            // A drop on a favourite is handed to the model with copy turned off.
            FileDropTarget::attach(tile, [this, path](const DropItemProviders& providers, QPoint) {
                return viewModel().handleDroppedFileProviders(providers, path, false);
            });
            grid->addWidget(tile);
        }
    }
    section(text("Quick Access Folders", "Hızlı Erişim Klasörleri"), static_cast<int>(favorites.size()), favoriteGrid);

    const std::vector<MountedVolumeInfo>& volumes = *model.mountedVolumes;
    QWidget* driveGrid = nullptr;
    if (!volumes.empty()) {
        driveGrid = new QWidget(content);
        auto* grid = new VexoAdaptiveGridLayout(250, 12, 12, driveGrid);
        grid->setContentsMargins(0, 0, 0, 0);
        for (const MountedVolumeInfo& volume : volumes) {
            // driveTile builds the tile without a parent; it is reparented into the grid here.
            ThisPCDriveTile* tile = driveTile(volume);
            tile->setParent(driveGrid);
            grid->addWidget(tile);
        }
    }
    section(text("Devices and Drives", "Aygıtlar ve Sürücüler"), static_cast<int>(volumes.size()), driveGrid);

    const std::vector<std::string>& recent = *model.recentFolderPaths;
    if (!recent.empty()) {
        auto* rows = new QWidget(content);
        auto* rowColumn = new QVBoxLayout(rows);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(4);
        // At most kMaxRecentRows rows, and the heading counts the rows shown: 12 recent folders
        // give 8 rows and "(8)".
        const std::size_t shown = std::min<std::size_t>(recent.size(), kMaxRecentRows);
        for (std::size_t i = 0; i < shown; ++i) {
            const std::string path = recent[i];
            auto* row = new ThisPCRecentRow(path, QString::fromStdString(quickJumpHomeShortened(path, home)), rows);
            connect(row, &QAbstractButton::clicked, this, [this, path] { openFolder(path); });
            rowColumn->addWidget(row);
        }
        section(text("Recent Locations", "Son Ziyaret Edilen Klasörler"), static_cast<int>(shown), rows);
    }
    // The trailing stretch keeps the sections packed at the top when the pane is tall.
    column->addStretch(1);

    // A rebuild may come while a tile of the old content is still handling its event.
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setWidget(content);
    // content_ is a QPointer, so the accessors see null once the content is gone.
    content->setAutoFillBackground(false); // setWidget fills it; the pane's ground shows through
    content_ = content;
    // The scroll value saved at the start is restored on the new content.
    verticalScrollBar()->setValue(scrolled);
}

QWidget* ThisPCDashboardView::header()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(symbolLabel(QStringLiteral("desktopcomputer"), 28, TreskVisualStyle::cyanGlow(), row));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(text("This PC", "Bu Bilgisayar"), vexoSystemFont(20, QFont::Bold), Qt::white, row));
    // Read anew at every build, since the user may rename the computer meanwhile, but on a lane: until it
    // answers the name known before stays.
    if (computerName_.isEmpty()) {
        computerName_ = QString::fromStdString(kernelHostName());
    }
    // A QPointer, because the label dies with its build's content while the lane's answer may
    // still be on its way.
    computerNameLabel_ = textLabel(computerName_, vexoMonospacedFont(12), VexoGlassTokens::textSecondary(), row);
    titles->addWidget(computerNameLabel_);
    TreskStudioViewModel& model = viewModel();
    // The first callback reads the display name on the utility lane from the path copied now; the
    // second stores the answer and updates the newest label if it still exists.
    vexo::viewmodel::runDetachedTask(
        lifetime_, *model.runtime().lanes, vexo::viewmodel::Lane::utility, model.runtime().executor,
        [path = machineInfoPath()](std::stop_token) { return computerDisplayName(path); },
        [this](std::string name) {
            computerName_ = QString::fromStdString(name);
            if (computerNameLabel_) {
                computerNameLabel_->setText(computerName_);
            }
        });
    layout->addLayout(titles);
    layout->addStretch(1);
    auto* connectButton = new VexoStyledButton(text("Connect Server", "Sunucuya Bağlan"), VexoGlassButtonStyle{false}, row);
    connectButton->setSymbolName(QStringLiteral("externaldrive.connected.to.line.below"));
    // Only sets the model's flag; the dashboard opens no sheet itself.
    connect(connectButton, &QAbstractButton::clicked, this, [this] { viewModel().showConnectServerSheet = true; });
    auto* refreshButton = new VexoStyledButton(text("Refresh Drives", "Diskleri Yenile"), VexoGlassButtonStyle{false}, row);
    refreshButton->setSymbolName(QStringLiteral("arrow.clockwise"));
    // The list is read on a lane and replaces the published one when it arrives.
    connect(refreshButton, &QAbstractButton::clicked, this, [this] { viewModel().refreshMountedVolumes(); });
    layout->addWidget(connectButton);
    layout->addWidget(refreshButton);
    // These pointers are replaced at every build; the old buttons go with the old content.
    connect_ = connectButton;
    refresh_ = refreshButton;
    return row;
}

QWidget* ThisPCDashboardView::sectionHeader(const QString& title, int count)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The count text, for example "(3)", is recorded in headings_ as shown.
    const QString countText = QStringLiteral("(") + QString::number(count) + QStringLiteral(")");
    layout->addWidget(textLabel(title, vexoSystemFont(13, QFont::Bold), Qt::white, row));
    layout->addWidget(textLabel(countText, vexoMonospacedFont(11.5), VexoGlassTokens::textMuted(), row));
    // The rule gets stretch factor 1, so it fills the rest of the row after the title and count.
    layout->addWidget(rule(row), 1, Qt::AlignVCenter);
    headings_.push_back({title, countText});
    return row;
}

ThisPCDriveTile* ThisPCDashboardView::driveTile(const MountedVolumeInfo& volume)
{
    auto* tile = new ThisPCDriveTile(volume, language_);
    tile->setMaximumWidth(340);
    const std::string path = volume.url();
    connect(tile, &ThisPCDriveTile::openRequested, this, [this, path] { openFolder(path); });
    // The volume is captured by copy, so ejecting does not depend on the model's list staying in
    // place.
    connect(tile, &ThisPCDriveTile::ejectRequested, this, [this, volume] { viewModel().ejectVolume(volume); });
    // Files put on a volume that is not internal are copied there, never moved away.
    FileDropTarget::attach(tile, [this, path, copy = !volume.isInternal()](const DropItemProviders& providers, QPoint) {
        return viewModel().handleDroppedFileProviders(providers, path, copy);
    });
    return tile;
}

void ThisPCDashboardView::openFolder(const std::string& path)
{
    // The pane is focused first, so the navigation happens in the active pane.
    viewModel().focusPane(paneIndex_);
    pane().navigate(VirtualLocation::local(path), true);
}

} // namespace vexo::app
