/*
 * Builds a pane's tab bar and keeps its chips in step with the pane's tabs. The chips sit in a
 * layout inside a sideways-scrolling strip, ahead of a trailing stretch, and the new-tab button
 * sits beside the strip in the outer row. refresh() runs on tab, active-tab and settings changes.
 * It matches chips to tabs by position, reusing, trimming or creating chips, then scrolls the
 * active chip into view through a queued call. Every chip action and menu entry looks its tab up
 * by ID when it fires and acts through the model. Selecting, adding, pinning, duplicating and
 * opening elsewhere focus the pane first; closing does not.
 */
#include "VexoTreskApp/Views/Pane/Tabs/PaneTabBar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "VexoKit/Localization/VexoText.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbs.h"
#include "VexoTreskApp/Views/Pane/Tabs/PaneNewTabButton.h"
#include "VexoTreskApp/Views/Pane/Tabs/PaneTabChip.h"

namespace vexo::app {

using vexo::viewmodel::ClosedTab;
using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;
using vexo::viewmodel::TreskTabItem;

namespace {

// The strip: no scroll bars, and the wheel (either direction) moves it sideways.
class TabStripScrollArea : public QScrollArea {
public:
    explicit TabStripScrollArea(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Neither the viewport nor the area fills itself, so the bar's painted ground shows
        // through.
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }

    // The strip asks for its content's size, so the bar follows the chips' height. With no content
    // it has no preference.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    // A zero minimum width lets the row squeeze the strip below its content's width. The content
    // then scrolls instead of widening the bar.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        // A horizontal delta wins; otherwise a vertical turn scrolls sideways too.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = horizontalScrollBar();
        // The bar moves by half the delta in pixels, against its sign. One wheel notch toward the
        // user gives an angle delta of -120, so the value rises by 60 and later chips come into
        // view. The scroll bar clamps the value at its ends.
        bar->setValue(bar->value() - step / 2);
        // The event is accepted so the wheel never also scrolls whatever holds the bar.
        event->accept();
    }
};

} // namespace

PaneTabBar::PaneTabBar(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(4);

    strip_ = new TabStripScrollArea(this);
    auto* content = new QWidget;
    chipRow_ = new QHBoxLayout(content);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(4);
    // The stretch stays last because each chip is inserted at its own index ahead of it, which
    // packs the chips to the left.
    chipRow_->addStretch(1);
    strip_->setWidget(content);
    // The scroll area fills its content with the palette's window colour; the bar's own ground shows instead.
    content->setAutoFillBackground(false);
    // Stretch factor 1 gives the strip all the width the new-tab button leaves.
    row->addWidget(strip_, 1, Qt::AlignVCenter);

    newTab_ = new PaneNewTabButton(this);
    connect(newTab_, &QAbstractButton::clicked, this, [this] { addNewTab(); });
    row->addWidget(newTab_, 0, Qt::AlignVCenter);

    const PaneSignals& paneSignals = modelSignals.pane(paneIndex_);
    connect(&paneSignals, &PaneSignals::tabsChanged, this, [this] { refresh(); });
    connect(&paneSignals, &PaneSignals::activeTabChanged, this, [this] { refresh(); });
    // Of the studio's changes, only settings reach the bar, since the tooltip text depends on the
    // chosen language.
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            refresh();
        }
    });
    // Creates the chips for the tabs the pane already has.
    refresh();
}

TreskPaneState& PaneTabBar::pane() const { return modelSignals_.model().pane(paneIndex_); }

// A linear walk over the chips; it returns nullptr when no chip shows that ID.
PaneTabChip* PaneTabBar::chipFor(const std::string& tabID) const
{
    for (PaneTabChip* chip : chips_) {
        if (chip->state().tabID == tabID) {
            return chip;
        }
    }
    return nullptr;
}

std::optional<std::string> PaneTabBar::tabFolder(const std::string& tabID) const
{
    // An unknown ID and a tab on anything other than a local location both give no folder, and
    // that is what turns drops on such a chip away.
    for (const TreskTabItem& tab : pane().tabs()) {
        if (tab.id == tabID) {
            if (const auto* local = tab.location.getIf<VirtualLocation::Local>()) {
                return local->url;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void PaneTabBar::refresh()
{
    const TreskPaneState& shown = pane();
    // The tooltip is set on every refresh so a language change reaches it.
    newTab_->setToolTip(QString::fromStdString(
        vexoText("New Tab (Ctrl+T)", "Yeni Sekme (Ctrl+T)", modelSignals_.model().settings->language)));
    const std::vector<TreskTabItem>& tabs = shown.tabs();
    // With a single tab, no chip is closable.
    const bool several = tabs.size() >= 2;
    // Surplus chips go from the end, since chip i always stands for tab i.
    while (chips_.size() > tabs.size()) {
        PaneTabChip* chip = chips_.back();
        chips_.pop_back();
        chipRow_->removeWidget(chip);
        // The chip is hidden at once because the deletion itself waits for the event loop.
        chip->hide();
        // Its own signal may be what got here.
        chip->deleteLater();
    }
    // For example, with three chips and two tabs, chip 2 is dropped and chips 0 and 1 take tabs 0
    // and 1 through setState, which does nothing when their state is unchanged.
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        const TreskTabItem& tab = tabs[index];
        // A tab is closable only when there are several tabs and it is not pinned. With one pinned
        // and one unpinned tab, only the unpinned chip gets a close mark.
        PaneTabChipState state{tab.id,
                               QString::fromStdString(tab.location.displayTitle()),
                               iconForLocation(tab.location),
                               tab.id == shown.activeTabID(),
                               tab.isPinned,
                               several && !tab.isPinned};
        if (index < chips_.size()) {
            chips_[index]->setState(state);
            continue;
        }
        // The chip is parented to the strip's content widget, the one the chip row lays out.
        auto* chip = new PaneTabChip(state, strip_->widget());
        // Every action asks the chip for its tab at that moment: a chip is reused for another tab.
        connect(chip, &PaneTabChip::selectRequested, this, [this, chip] { selectTab(chip->state().tabID); });
        connect(chip, &PaneTabChip::closeRequested, this, [this, chip] { closeTab(chip->state().tabID); });
        connect(chip, &PaneTabChip::menuRequested, this, [this, chip](QPoint at) {
            popUpContextMenu(makeChipMenu(chip->state().tabID, this), at);
        });
        // A chip takes drops only while its tab shows a local folder. The folder is looked up
        // afresh for both the test and the drop, so a tab that has moved elsewhere turns them
        // away.
        FileDropTarget::attach(
            chip,
            [this, chip](const vexo::viewmodel::DropItemProviders& providers, QPoint) {
                const std::optional<std::string> folder = tabFolder(chip->state().tabID);
                // Neither selects the tab nor focuses the pane; the model copies when Ctrl is down.
                return folder && modelSignals_.model().handleDroppedFileProviders(providers, *folder, false);
            },
            [this, chip](QPoint) { return tabFolder(chip->state().tabID).has_value(); });
        // New chips are only ever appended, so index equals the number of chips placed so far and
        // the insert lands just before the stretch.
        chipRow_->insertWidget(static_cast<int>(index), chip, 0, Qt::AlignVCenter);
        chips_.push_back(chip);
    }
    // The content takes its new size hint at once, and the strip then tells the bar's row that its
    // own hint changed.
    strip_->widget()->adjustSize();
    strip_->updateGeometry();
    // Only a change of active tab scrolls the strip, so refreshes for titles, pins or settings
    // leave the scroll position alone.
    if (shown.activeTabID() != shownActiveTabID_) {
        shownActiveTabID_ = shown.activeTabID();
        revealActiveChipLater();
    }
}

void PaneTabBar::revealActiveChipLater()
{
    // Once the strip has laid out the chips it was just given.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (PaneTabChip* active = chipFor(shownActiveTabID_)) {
                // Zero margins scroll just far enough to bring the chip's edges inside the
                // viewport. A chip that is gone by then is skipped.
                strip_->ensureWidgetVisible(active, 0, 0);
            }
        },
        Qt::QueuedConnection);
}

void PaneTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A narrower strip may have cut off the active chip.
    revealActiveChipLater();
}

void PaneTabBar::selectTab(const std::string& tabID)
{
    // Clicking a chip in an inactive pane makes that pane the focused one as well.
    modelSignals_.model().focusPane(paneIndex_);
    // Also the active tab: selecting it again lists it again.
    pane().selectTab(tabID);
}

void PaneTabBar::closeTab(const std::string& tabID)
{
    // closeTab hands back the removed tab, or nothing when it was not closed. Only a removed tab
    // is recorded, with its pane index, at the end of the closed-tab list, which the menu's reopen
    // entry depends on.
    if (std::optional<TreskTabItem> closed = pane().closeTab(tabID)) {
        modelSignals_.model().closedTabs.modify(
            [&](std::vector<ClosedTab>& all) { all.push_back(ClosedTab{paneIndex_, std::move(*closed)}); });
    }
}

void PaneTabBar::addNewTab()
{
    modelSignals_.model().focusPane(paneIndex_);
    // Every new tab opens on This PC.
    pane().addTab(VirtualLocation::thisPC());
}

QMenu* PaneTabBar::makeChipMenu(const std::string& tabID, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    applyContextMenuStyle(*menu);
    const TreskPaneState& shown = pane();
    const TreskTabItem* tab = nullptr;
    // The tab is found by ID. When it is gone, the caller gets an empty styled menu.
    for (const TreskTabItem& candidate : shown.tabs()) {
        if (candidate.id == tabID) {
            tab = &candidate;
        }
    }
    if (tab == nullptr) {
        return menu;
    }
    const VexoLanguage language = modelSignals_.model().settings->language;
    const auto text = [language](std::string_view en, std::string_view tr) { return vexoText(en, tr, language); };
    // These values are read now. The tab count, the pin and the location decide which entries
    // exist and what "Open in Opposite Pane" opens, even if the tab changes before an entry is
    // chosen.
    const bool several = shown.tabs().size() >= 2;
    const bool pinned = tab->isPinned;
    const VirtualLocation location = tab->location;
    const int paneIndex = paneIndex_;
    // The model is captured by reference and must outlive the menu. The pane is found by index
    // only when an entry runs.
    auto& model = modelSignals_.model();

    // Each entry finds the pane again when chosen: the menu outlives this moment, not the model.
    addContextItem(*menu, pinned ? text("Unpin Tab", "Sabitlemeyi Kaldır") : text("Pin Tab", "Sekmeyi Sabitle"),
                   pinned ? "pin.slash" : "pin", [&model, paneIndex, tabID] {
                       model.focusPane(paneIndex);
                       model.pane(paneIndex).togglePinTab(tabID);
                   });
    addContextItem(*menu, text("Duplicate Tab", "Sekmeyi Çoğalt"), "plus.square.on.square", [&model, paneIndex, tabID] {
        model.focusPane(paneIndex);
        model.pane(paneIndex).duplicateTab(tabID);
    });
    addContextItem(*menu, text("Open in Opposite Pane", "Karşı Panelde Aç"), "rectangle.split.2x1",
                   [&model, paneIndex, location] {
                       model.focusPane(paneIndex);
                       model.openLocationInOppositePane(location);
                   });
    menu->addSeparator();
    // Gathers whatever a close returned into one change of the closed-tab list, keeping its order.
    // When nothing was closed, the list is left untouched.
    const auto record = [&model, paneIndex](std::vector<TreskTabItem> closed) {
        if (closed.empty()) {
            return;
        }
        model.closedTabs.modify([&](std::vector<ClosedTab>& all) {
            for (TreskTabItem& item : closed) {
                all.push_back(ClosedTab{paneIndex, std::move(item)});
            }
        });
    };
    // This follows the same rule as the chip's close mark: there is no Close Tab for the last tab
    // or a pinned one.
    if (several && !pinned) {
        addContextItem(*menu, text("Close Tab", "Sekmeyi Kapat"), "xmark", [&model, paneIndex, tabID, record] {
            std::vector<TreskTabItem> closed;
            if (std::optional<TreskTabItem> one = model.pane(paneIndex).closeTab(tabID)) {
                closed.push_back(std::move(*one));
            }
            record(std::move(closed));
        });
    }
    // Closing the other tabs or those to the right is offered even on a pinned tab; which tabs
    // actually close is up to the pane.
    if (several) {
        addContextItem(*menu, text("Close Other Tabs", "Diğer Sekmeleri Kapat"), "xmark.square",
                       [&model, paneIndex, tabID, record] { record(model.pane(paneIndex).closeOtherTabs(tabID)); });
        addContextItem(*menu, text("Close Tabs to the Right", "Sağdaki Sekmeleri Kapat"), "arrow.right.to.line",
                       [&model, paneIndex, tabID, record] { record(model.pane(paneIndex).closeTabsToRight(tabID)); });
    }
    // The reopen entry appears only when there is a closed tab to bring back.
    if (!model.closedTabs->empty()) {
        menu->addSeparator();
        addContextItem(*menu, text("Reopen Closed Tab (Ctrl+Shift+T)", "Kapatılan Sekmeyi Geri Aç (Ctrl+Shift+T)"),
                       "arrow.uturn.backward", [&model] { model.reopenLastClosedTab(); });
    }
    return menu;
}

void PaneTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The bar's ground is black at 18% opacity over whatever lies beneath.
    QColor ground(Qt::black);
    ground.setAlphaF(0.18f);
    painter.fillRect(rect(), ground);
}

} // namespace vexo::app
