/*
 * Assembles one pane as a column: the tab bar, the address row with the address bar and search
 * box, the search bar and type strip that show only when the pane calls for them, the content area
 * and the footer, with one-pixel dividers between. Pane signals drive four refreshes: which rows
 * show, which presentation fills the content, the loading capsule, and a queued refit of the
 * address row. Studio changes mark the active pane, pull the keys into it and refit for new
 * settings or volumes. An overlay draws the active border above everything, and the pane paints
 * its own translucent ground.
 */
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/Columns/FileMillerColumnsView.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"
#include "VexoTreskApp/Views/Navigation/ThisPCDashboardView.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/FileIconGridView.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchBox.h"
#include "VexoTreskApp/Views/Pane/Address/PaneAddressBar.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbBar.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/PaneClickFocusFilter.h"
#include "VexoTreskApp/Views/Pane/PaneContentArea.h"
#include "VexoTreskApp/Views/Pane/PaneEmptyStateView.h"
#include "VexoTreskApp/Views/Pane/PaneErrorStateView.h"
#include "VexoTreskApp/Views/Pane/Address/PaneGitPillButton.h"
#include "VexoTreskApp/Views/Pane/PaneLoadingCapsule.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchControlBar.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchTexts.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneStatusFooter.h"
#include "VexoTreskApp/Views/Pane/Tabs/PaneTabBar.h"
#include "VexoTreskApp/Views/Pane/Search/QuickTypeFilterStrip.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

namespace {

// A one-pixel line across the pane in the subtle border colour.
QWidget* paneDivider(QWidget* parent)
{
    // The line fills itself from its palette's window colour, is fixed at one pixel tall and
    // stretches across the pane.
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VexoGlassTokens::borderSubtle());
    line->setPalette(palette);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

// The active pane's border, over everything and deaf to the mouse.
class PaneActiveBorder : public QWidget {
public:
    explicit PaneActiveBorder(QWidget* parent)
        : QWidget(parent)
    {
        // Clicks fall through to the widgets beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    void setActive(bool active)
    {
        // The border repaints only when the flag flips.
        if (active != active_) {
            active_ = active;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // An inactive pane paints nothing here.
        if (!active_) {
            return;
        }
        // The pane's content repaints beneath this overlay on every key. A tall translucent stroke is one
        // that Qt hands to its thread pool line band by line band, so the ring is drawn once per size and
        // only the parts of its four sides that a repaint reaches are copied.
        const qreal pixelRatio = devicePixelRatioF();
        const QColor color = vexoColorWithOpacity(TreskVisualStyle::accent(), TreskPaneView::kActiveBorderOpacity);
        // The cached ring is redrawn only when the size, the device pixel ratio or the colour
        // differs from the one it was drawn for.
        if (ring_.isNull() || ringSize_ != size() || ringRatio_ != pixelRatio || ringColor_ != color) {
            ring_ = paintedRing(size(), pixelRatio, color);
            ringSize_ = size();
            ringRatio_ = pixelRatio;
            ringColor_ = color;
        }
        // The band is the border width rounded up to whole pixels; a width of 1.5, for example,
        // gives 2. The sides are the whole rect less the rect inset by that band.
        const int band = static_cast<int>(std::ceil(TreskPaneView::kActiveBorderWidth));
        const QRect all = rect();
        const QRegion sides = QRegion(all).subtracted(QRegion(all.adjusted(band, band, -band, -band)));
        QPainter painter(this);
        // Parts of the repaint that fall inside the ring draw nothing.
        for (const QRect& part : event->region().intersected(sides)) {
            // The ring is held in device pixels, so the source rect is scaled. At ratio 2, a 10 by
            // 2 part at (4, 0) copies 20 by 4 pixels from (8, 0).
            painter.drawPixmap(part, ring_, QRectF(QPointF(part.topLeft()) * pixelRatio, QSizeF(part.size()) * pixelRatio));
        }
    }

private:
    static QPixmap paintedRing(QSize size, qreal pixelRatio, const QColor& color)
    {
        // The image is sized in device pixels and tagged with the ratio, so the painter below
        // works in widget coordinates.
        QImage image((QSizeF(size) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const double width = TreskPaneView::kActiveBorderWidth;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color, width));
        painter.setBrush(Qt::NoBrush);
        // The rect is inset by half the pen so the whole stroke falls inside the widget.
        painter.drawRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(width / 2, width / 2, -width / 2, -width / 2));
        painter.end();
        return QPixmap::fromImage(std::move(image));
    }

    bool active_ = false;
    QPixmap ring_;
    QSize ringSize_;
    qreal ringRatio_ = 0;
    QColor ringColor_;
};

} // namespace

TreskPaneView::TreskPaneView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    // Each pane gets its own object name, for example "paneView1" for index 1.
    setObjectName(QStringLiteral("paneView%1").arg(paneIndex));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    tabBar_ = new PaneTabBar(modelSignals_, paneIndex_, this);
    column->addWidget(tabBar_);
    column->addWidget(paneDivider(this));

    auto* addressRow = new QWidget(this);
    addressRow_ = addressRow;
    auto* address = new QHBoxLayout(addressRow);
    address->setContentsMargins(8, 5, 8, 5);
    address->setSpacing(6);
    addressSlot_ = new QWidget(addressRow);
    addressSlot_->setObjectName(QStringLiteral("addressSlot"));
    // The slot takes the spare width, while the search box keeps its own.
    addressSlot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* slotRow = new QHBoxLayout(addressSlot_);
    slotRow->setContentsMargins(0, 0, 0, 0);
    slotRow->setSpacing(6);
    address->addWidget(addressSlot_, 1);
    searchBox_ = new PaneSearchBox(modelSignals_, paneIndex_, addressRow);
    address->addWidget(searchBox_, 0, Qt::AlignVCenter);
    column->addWidget(addressRow);
    column->addWidget(paneDivider(this));

    searchBar_ = new PaneSearchControlBar(modelSignals_, paneIndex_, this);
    column->addWidget(searchBar_);
    // The rows that can hide keep handles on their dividers so each divider hides with its row.
    searchBarDivider_ = paneDivider(this);
    column->addWidget(searchBarDivider_);
    typeStrip_ = new QuickTypeFilterStrip(modelSignals_, paneIndex_, this);
    column->addWidget(typeStrip_);
    typeStripDivider_ = paneDivider(this);
    column->addWidget(typeStripDivider_);

    // The content area must exist before the address bar, which is handed its completion slot.
    content_ = new PaneContentArea(this);
    column->addWidget(content_, 1);
    // The capsule's stop button ends the pane's active search.
    connect(content_->loadingCapsule()->stopButton(), &QAbstractButton::clicked, this,
            [this] { pane().stopActiveSearch(); });
    PaneClickFocusFilter::watch(content_);
    // The filter reports presses in any watched area; only presses in this pane's content make it
    // the focused pane.
    connect(&PaneClickFocusFilter::instance(), &PaneClickFocusFilter::pressedInside, this, [this](QWidget* area) {
        if (area == content_) {
            viewModel().focusPane(paneIndex_);
        }
    });
    addressBar_ = new PaneAddressBar(modelSignals_, paneIndex_, content_->completionSlot(), addressSlot_);
    addressSlot_->layout()->addWidget(addressBar_);
    // Return in either field sends the keys to the list.
    connect(addressBar_, &PaneAddressBar::keysReturned, this, &TreskPaneView::focusList);
    connect(searchBox_, &PaneSearchBox::keysReturned, this, &TreskPaneView::focusList);

    column->addWidget(paneDivider(this));
    footer_ = new PaneStatusFooter(modelSignals_, paneIndex_, this);
    column->addWidget(footer_);

    // The border is created last and raised on each resize so it stays above every other child.
    border_ = new PaneActiveBorder(this);

    const PaneSignals& paneSignals = modelSignals_.pane(paneIndex_);
    // In the order the pane refreshes its parts for one change: the address row, rows, content, capsule.
    for (auto change : {&PaneSignals::tabsChanged, &PaneSignals::activeTabChanged, &PaneSignals::gitReportChanged}) {
        connect(&paneSignals, change, this, [this] {
            // After the address bar has shown the change.
            QMetaObject::invokeMethod(this, [this] { fitAddressRow(); }, Qt::QueuedConnection);
        });
    }
    for (auto change : {&PaneSignals::tabsChanged, &PaneSignals::activeTabChanged, &PaneSignals::visibleEntriesChanged,
                        &PaneSignals::searchingSubfoldersChanged}) {
        connect(&paneSignals, change, this, [this] { refreshRows(); });
    }
    for (auto change : {&PaneSignals::tabsChanged, &PaneSignals::activeTabChanged, &PaneSignals::errorChanged,
                        &PaneSignals::visibleEntriesChanged, &PaneSignals::loadingChanged,
                        &PaneSignals::searchingSubfoldersChanged}) {
        connect(&paneSignals, change, this, [this] { refreshContent(); });
    }
    for (auto change : {&PaneSignals::loadingChanged, &PaneSignals::searchingSubfoldersChanged,
                        &PaneSignals::contentSearchChanged, &PaneSignals::searchProgressChanged,
                        &PaneSignals::visibleEntriesChanged}) {
        connect(&paneSignals, change, this, [this] { refreshCapsule(); });
    }
    connect(&paneSignals, &PaneSignals::searchFocusRequested, this, [this] { focusSearchField(); });
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        // Every pane hears this signal. Each updates its marking, and only the newly active pane
        // pulls the keys.
        if (property == StudioProperty::activePaneIndex) {
            refreshMarking();
            if (isActivePane()) {
                takeKeysFromOtherPane();
            }
        } else if (property == StudioProperty::settings || property == StudioProperty::mountedVolumes) {
            if (property == StudioProperty::settings) {
                // The capsule's Stop text follows the language in the settings.
                refreshCapsule();
            }
            // Another language or root name gives the crumbs other widths.
            QMetaObject::invokeMethod(this, [this] { fitAddressRow(); }, Qt::QueuedConnection);
        }
    });
    // Brings the rows, content, capsule and marking in line with the pane as it stands.
    refreshRows();
    refreshContent();
    refreshCapsule();
    refreshMarking();
}

TreskPaneView::~TreskPaneView() = default;

TreskPaneState& TreskPaneView::pane() const { return modelSignals_.model().pane(paneIndex_); }

vexo::viewmodel::TreskStudioViewModel& TreskPaneView::viewModel() const { return modelSignals_.model(); }

bool TreskPaneView::hasActiveSearchQuery() const { return vexo::app::hasActiveSearchQuery(pane().activeTab().filterQuery); }

std::string TreskPaneView::liveSearchOverlayLabel() const
{
    const TreskPaneState& shown = pane();
    return vexo::app::liveSearchOverlayLabel(shown.isContentSearchActive(), shown.visibleEntries().size(),
                                             shown.searchScannedEntries(), viewModel().settings->language);
}

bool TreskPaneView::isSearchFocused() const { return searchBox_->field()->hasFocus(); }

// Compares the studio's active index with this pane's index.
bool TreskPaneView::isActivePane() const { return *viewModel().activePaneIndex == paneIndex_; }

QWidget* TreskPaneView::presentation() const { return content_->presentation(); }

PaneLoadingCapsule* TreskPaneView::loadingCapsule() const { return content_->loadingCapsule(); }

QWidget* TreskPaneView::completionSlot() const { return content_->completionSlot(); }

void TreskPaneView::refreshRows()
{
    const TreskPaneState& shown = pane();
    const bool withSearchBar = PaneSearchControlBar::isShown(shown);
    // Each optional row and its divider show and hide together.
    searchBar_->setVisible(withSearchBar);
    searchBarDivider_->setVisible(withSearchBar);
    const bool withStrip = QuickTypeFilterStrip::isShown(shown);
    typeStrip_->setVisible(withStrip);
    typeStripDivider_->setVisible(withStrip);
}

// Each call builds a fresh widget. The details list forwards any focus it gets to its table.
QWidget* TreskPaneView::makePresentation(PanePresentation kind)
{
    switch (kind) {
    case PanePresentation::thisPCDashboard:
        return new ThisPCDashboardView(modelSignals_, paneIndex_);
    case PanePresentation::error:
        return new PaneErrorStateView;
    case PanePresentation::details: {
        auto* list = new VirtualizedFileListView(modelSignals_, paneIndex_);
        // Focus given to the presentation lands in the table.
        list->setFocusProxy(list->tableView());
        return list;
    }
    case PanePresentation::grouped:
        return new GroupedExplorerView(modelSignals_, paneIndex_);
    case PanePresentation::grid:
        return new FileIconGridView(modelSignals_, paneIndex_);
    case PanePresentation::columns:
        return new FileMillerColumnsView(modelSignals_, paneIndex_);
    case PanePresentation::empty:
        return new PaneEmptyStateView(modelSignals_, paneIndex_);
    }
    // Reached only for a kind outside the enumerators.
    return nullptr;
}

void TreskPaneView::refreshContent()
{
    // Counts every content refresh, whether or not the presentation changes.
    ++contentRevision_;
    const PanePresentation kind = choosePanePresentation(PaneContentFacts::of(pane()));
    // The presentation is rebuilt only on the first call or when the kind changes; the same kind
    // keeps its widget.
    if (!hasPresentation_ || kind != presentationKind_) {
        presentationKind_ = kind;
        hasPresentation_ = true;
        // This is read before the swap, while the old presentation may still hold the focus.
        const bool keysWereHere = PaneClickFocusFilter::contentAreaHolding(QApplication::focusWidget()) == content_;
        content_->setPresentation(makePresentation(kind));
        if (keysWereHere) {
            // The keys stay in the pane when what it shows changes under them.
            content_->presentation()->setFocus(Qt::OtherFocusReason);
        }
    }
    // The error text is set on every refresh and is empty when the pane has no message.
    if (kind == PanePresentation::error) {
        static_cast<PaneErrorStateView*>(content_->presentation())
            ->setMessage(QString::fromStdString(pane().errorMessage().value_or(std::string())));
    }
}

void TreskPaneView::refreshCapsule()
{
    const TreskPaneState& shown = pane();
    const bool searching = shown.isSearchingSubfolders();
    // The capsule shows while the pane is loading or searching subfolders; only a search gets a
    // label.
    const bool shownCapsule = shown.isLoading() || searching;
    PaneLoadingCapsule* capsule = content_->loadingCapsule();
    if (shownCapsule) {
        const VexoLanguage language = viewModel().settings->language;
        capsule->setState(searching, searching ? QString::fromStdString(liveSearchOverlayLabel()) : QString(),
                          QString::fromStdString(vexoText("Stop", "Durdur", language)));
    }
    // isVisibleTo checks the capsule's own visibility relative to the content area, so the capsule
    // is toggled only on a real change, whether or not the pane is on screen.
    if (capsule->isVisibleTo(content_) != shownCapsule) {
        capsule->setVisible(shownCapsule);
    }
    content_->arrangeLayers();
}

void TreskPaneView::refreshMarking()
{
    const bool active = isActivePane();
    // The ground's opacity depends on active_, so a change repaints the pane.
    if (active != active_) {
        active_ = active;
        update();
    }
    static_cast<PaneActiveBorder*>(border_)->setActive(active_);
}

void TreskPaneView::focusList()
{
    if (QWidget* shown = content_->presentation()) {
        // Nothing happens while there is no presentation.
        shown->setFocus(Qt::OtherFocusReason);
    }
}

void TreskPaneView::focusSearchField() { searchBox_->field()->setFocus(Qt::ShortcutFocusReason); }

void TreskPaneView::takeKeysFromOtherPane()
{
    QWidget* holder = PaneClickFocusFilter::contentAreaHolding(QApplication::focusWidget());
    // Only focus in another pane's content area is taken. Focus in an address bar, a search field
    // or outside any content area stays where it is.
    if (holder != nullptr && holder != content_ && content_->presentation() != nullptr) {
        content_->presentation()->setFocus(Qt::TabFocusReason);
    }
}

void TreskPaneView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The active pane gets a different black opacity from the others.
    const QColor ground = vexoColorWithOpacity(Qt::black, active_ ? kActiveGroundOpacity : kInactiveGroundOpacity);
    // Repainted beneath the list on every key. Over the window's ground the pane paints both from one picture
    // and is opaque to Qt, which then neither fills the window nor copies the ground beneath it.
    const bool composed = veiledGround_.paint(painter, *this, event->region(), ground);
    if (composed != testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Changed after this paint; without a ground a paint of its own follows, over what lies beneath.
        QMetaObject::invokeMethod(this, [this, composed] {
            setAttribute(Qt::WA_OpaquePaintEvent, composed);
            if (!composed) {
                update();
            }
        }, Qt::QueuedConnection);
    }
    if (composed) {
        return;
    }
    // Qt hands a translucent fill of 96 lines or more to its thread pool, whose wake-ups cost more than the
    // fill: it is laid in bands it fills at once.
    constexpr int kBand = 64;
    for (const QRect& exposed : event->region()) {
        for (int top = exposed.top(); top <= exposed.bottom(); top += kBand) {
            // For example, an exposed rect 150 lines tall is filled as bands of 64, 64 and 22
            // lines.
            painter.fillRect(QRect(exposed.left(), top, exposed.width(), std::min(kBand, exposed.bottom() + 1 - top)), ground);
        }
    }
}

void TreskPaneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The border covers the whole pane and is raised above its siblings.
    border_->setGeometry(rect());
    border_->raise();
    // A new width changes what the address row can give the search box and the pill.
    fitAddressRow();
}

void TreskPaneView::fitAddressRow()
{
    const QMargins margins = addressRow_->layout()->contentsMargins();
    // This matches the address row's layout spacing.
    const int spacing = 6;
    const int room = width() - margins.left() - margins.right();
    PaneGitPillButton* pill = addressBar_->gitPill();
    const bool withPill = !pill->isHidden();
    const int pillNatural = withPill ? pill->sizeHint().width() : 0;
    const int pillLeast = withPill ? pill->minimumSizeHint().width() : 0;
    const int crumbs = addressBar_->breadcrumbBar()->wholeCurrentFolderWidth();
    // Left of the search box: the navigation group, the crumbs and the pill, with the spacings between.
    int slack = room - addressBar_->navigationGroup()->sizeHint().width() - spacing - crumbs
                - (withPill ? spacing + pillNatural : 0) - spacing;
    // std::clamp needs leastWidth() to be no greater than kWidth. For example, a room of 600 with
    // navigation 80, crumbs 300 and pill 90 leaves 600 - 80 - 6 - 300 - 96 - 6 = 112 for the
    // search box, which gets 112 if that lies between its least width and kWidth.
    const int search = std::clamp(slack, searchBox_->leastWidth(), PaneSearchBox::kWidth);
    slack -= search;
    searchBox_->setPreferredWidth(search);
    if (withPill) {
        // Any shortfall after the search box comes off the pill, but never below its least width.
        // With crumbs of 350 the slack is 62; a search box held at a least width of 100 leaves
        // -38, so the pill is capped at max(least, 52). With slack to spare, it keeps its natural
        // width.
        pill->setMaximumWidth(std::max(pillLeast, pillNatural + std::min(0, slack)));
    }
}

} // namespace vexo::app
