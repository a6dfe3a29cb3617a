/*
 * Assembles the main window's content. The header and ribbon run across the top; below them is a
 * work row of sidebar, pane canvas with the bottom drawer under it, and inspector, with a rail
 * beside each side panel that appears when the panel no longer fits. fit() alone decides, from the
 * current size and the model's layout mode and toggles, which panels stay docked, whether the
 * canvas stacks and whether the drawer shows; resizes and model changes both lead to it. An
 * undocked panel can float over the panes on an opaque ground, and an application-wide event
 * filter puts floating panels away on an outside click or Escape.
 */
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Drawer/TreskBottomDrawerView.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarView.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"
#include "VexoTreskApp/Views/Ribbon/ExplorerCommandRibbonView.h"
#include "VexoTreskApp/Views/Window/TreskHeaderBarView.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoTreskApp/Views/Window/TreskHeaderIconButton.h"
#include "VexoTreskApp/Views/Window/TreskPaneCanvasView.h"
#include "VexoTreskApp/Views/Window/TreskPaneSplitter.h"
#include "VexoTreskApp/Views/Window/TreskPanelRail.h"
#include "VexoTreskApp/Views/Window/ToastOverlay.h"
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// A one-pixel line in the subtle border colour, across a column or down a row.
QWidget* divider(Qt::Orientation orientation, QWidget* parent)
{
    // Auto-filling with the Window role set to the border colour makes a plain widget paint as a
    // solid line.
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VexoGlassTokens::borderSubtle());
    line->setPalette(palette);
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        line->setFixedWidth(1);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return line;
}

// An empty place for a view of its own, sized by what it will hold.
QWidget* viewSlot(const QString& name, QWidget* parent)
{
    // With zero margins and spacing, the single view placed in the slot fills it.
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

} // namespace

MainTreskStudioView::MainTreskStudioView(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    // The ground stays out of the layout; resizeEvent keeps it covering the whole view.
    ground_ = new VexoGroundBackground(VexoProductPalette::deepCobalt, this);
    ground_->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new TreskHeaderBarView(modelSignals_, this);
    column->addWidget(header_);
    column->addWidget(divider(Qt::Horizontal, this));
    ribbon_ = viewSlot(QStringLiteral("ribbonSlot"), this);
    ribbon_->layout()->addWidget(new ExplorerCommandRibbonView(modelSignals_, ribbon_));
    column->addWidget(ribbon_);
    column->addWidget(divider(Qt::Horizontal, this));

    // The work row receives all height left under the header, the ribbon and their dividers
    // (stretch 1).
    workRow_ = new QHBoxLayout;
    workRow_->setContentsMargins(0, 0, 0, 0);
    workRow_->setSpacing(0);
    column->addLayout(workRow_, 1);

    // Both rails start hidden; fit shows a rail only once its panel is undocked.
    sidebarRail_ = new TreskPanelRail(QStringLiteral("sidebar.left"), this);
    sidebarRail_->hide();
    workRow_->addWidget(sidebarRail_);
    sidebar_ = viewSlot(QStringLiteral("sidebarSlot"), this);
    // fit assumes this fixed width, counting kSidebarWidth plus one pixel for the divider.
    sidebar_->setFixedWidth(kSidebarWidth);
    sidebar_->layout()->addWidget(new TreskSidebarView(modelSignals_, sidebar_));
    workRow_->addWidget(sidebar_);
    sidebarDivider_ = divider(Qt::Vertical, this);
    workRow_->addWidget(sidebarDivider_);

    auto* centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    canvas_ = new TreskPaneCanvasView(modelSignals_, this);
    canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Four pane views are built up front, one per canvas slot with indices 0 to 3, and the
    // minimums are updated only after every slot holds its pane.
    for (int index = 0; index < 4; ++index) {
        QWidget* slot = canvas_->paneSlot(index);
        slot->layout()->addWidget(new TreskPaneView(modelSignals_, index, slot));
    }
    canvas_->updateMinimums();
    centre->addWidget(canvas_, 1);
    drawerDivider_ = divider(Qt::Horizontal, this);
    centre->addWidget(drawerDivider_);
    drawer_ = viewSlot(QStringLiteral("drawerSlot"), this);
    drawer_->layout()->addWidget(new TreskBottomDrawerView(modelSignals_, drawer_));
    centre->addWidget(drawer_);
    workRow_->addLayout(centre, 1);

    inspectorDivider_ = divider(Qt::Vertical, this);
    workRow_->addWidget(inspectorDivider_);
    inspector_ = viewSlot(QStringLiteral("inspectorSlot"), this);
    inspector_->setFixedWidth(kInspectorWidth);
    inspector_->layout()->addWidget(new FileInspectorPanelView(modelSignals_, inspector_));
    workRow_->addWidget(inspector_);
    inspectorRail_ = new TreskPanelRail(QStringLiteral("sidebar.right"), this);
    inspectorRail_->hide();
    workRow_->addWidget(inspectorRail_);
    // Floating over the panes, a panel lies on a ground of its own: the window's dark blue, opaque.
    for (QWidget** ground : {&sidebarFloatGround_, &inspectorFloatGround_}) {
        *ground = new QWidget(this);
        (*ground)->setAutoFillBackground(true);
        QPalette palette = (*ground)->palette();
        palette.setColor(QPalette::Window, QColor(11, 24, 52));
        (*ground)->setPalette(palette);
        (*ground)->hide();
    }
    // A rail click flips floating; setSidebarFloating ignores it while the panel is docked.
    connect(sidebarRail_->toggle(), &QAbstractButton::clicked, this, [this] { setSidebarFloating(!sidebarFloating_); });
    connect(inspectorRail_->toggle(), &QAbstractButton::clicked, this,
            [this] { setInspectorFloating(!inspectorFloating_); });
    // Filtering the whole application lets eventFilter see presses and keys aimed at any child,
    // including those inside the panels.
    qApp->installEventFilter(this);

    // Last, so it lies over every other child.
    toast_ = new ToastOverlay(modelSignals_, this);
    sheets_ = new WindowSheetHost(modelSignals_, this, WindowSheetFactories::standard(), this);

    // Both refreshes end in fit, which sets the first docking and visibility before the view is
    // shown.
    refreshDrawer();
    refreshInspector();
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::showBottomDrawer) {
            refreshDrawer();
        } else if (property == StudioProperty::showInspector) {
            refreshInspector();
        } else if (property == StudioProperty::layoutMode || property == StudioProperty::settings) {
            // Another layout or language needs another minimum; the window grows to it when it must.
            canvas_->updateMinimums();
            // updateGeometry tells the enclosing window that minimumSizeHint may have changed; fit
            // then rearranges for the current size.
            updateGeometry();
            fit();
        }
    });
}

void MainTreskStudioView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ground_->setGeometry(rect());
    // Every resize reruns the docking decisions for the new width and height.
    fit();
}

void MainTreskStudioView::refreshDrawer()
{
    fit();
}

void MainTreskStudioView::refreshInspector()
{
    // Hiding the inspector clears its floating state, so showing it again does not bring it back
    // floating.
    if (!*modelSignals_.model().showInspector) {
        inspectorFloating_ = false;
    }
    updateGeometry();
    fit();
}

int MainTreskStudioView::chromeHeight() const
{
    // The header, the ribbon and the two lines under them, each as tall as the column lays it out.
    const auto laidOut = [](const QWidget* part) {
        // Takes the largest of the minimum size, the minimum hint and the hint, capped at the
        // maximum height. For example, 0, 40 and 44 with a large maximum give 44.
        const int wanted = std::max({part->minimumSize().height(), part->minimumSizeHint().height(), part->sizeHint().height()});
        return std::min(wanted, part->maximumHeight());
    };
    // Once laid out, where the work row starts says it exactly (the header's own parts may ask for more).
    const int measured = isVisible() ? workRow_->geometry().top() : 0;
    // The 2 is the two one-pixel dividers under the header and the ribbon.
    return std::max(measured, laidOut(header_) + laidOut(ribbon_) + 2);
}

int MainTreskStudioView::chromeMinimumWidth() const
{
    return std::max(header_->minimumSizeHint().width(), ribbon_->minimumSizeHint().width());
}

QSize MainTreskStudioView::minimumSizeHint() const
{
    const auto& model = modelSignals_.model();
    const PaneLayoutMode mode = *model.layoutMode;
    // The minimum assumes the worst case fit can reach: the stacked canvas in dual-horizontal mode
    // and both panels collapsed to rails. The inspector's rail counts only while the inspector is
    // shown.
    const QSize canvas = canvas_->canvasMinimum(mode, mode == PaneLayoutMode::dualHorizontal);
    const int rail = TreskPanelRail::kWidth + 1;
    const int rails = rail + (*model.showInspector ? rail : 0);
    return {std::max(chromeMinimumWidth(), rails + canvas.width()), chromeHeight() + canvas.height()};
}

void MainTreskStudioView::fit()
{
    // fitting_ stops re-entry, because activating the layout and changing visibility inside fit
    // can resize this view and call fit again; the null check returns while the work row is not
    // yet built.
    if (fitting_ || workRow_ == nullptr) {
        return;
    }
    fitting_ = true;
    const auto& model = modelSignals_.model();
    const PaneLayoutMode mode = *model.layoutMode;
    const bool inspectorWanted = *model.showInspector;
    const bool drawerWanted = *model.showBottomDrawer;
    const int rail = TreskPanelRail::kWidth + 1;
    // Each panel's width includes one pixel for its divider.
    const int sidebarFull = kSidebarWidth + 1;
    const int inspectorFull = inspectorWanted ? kInspectorWidth + 1 : 0;
    const int inspectorRail = inspectorWanted ? rail : 0;
    const QSize sideBySide = canvas_->canvasMinimum(mode, false);
    const QSize stacked = canvas_->canvasMinimum(mode, mode == PaneLayoutMode::dualHorizontal);
    const int room = width();

    // The order in which parts give way, each step kept only while the one before does not fit.
    bool inspectorDocked = true;
    bool sidebarDocked = true;
    bool stack = false;
    // Panels give way inspector first, then sidebar, then the canvas stacks. Suppose the sidebar
    // needed 241, the canvas 600, the inspector 281 and a rail 29, in a room of 1000. Then 241 +
    // 600 + 281 = 1122 does not fit, so the inspector undocks, but 241 + 600 + 29 = 870 fits, so
    // the sidebar stays docked and stacking is never considered.
    if (sidebarFull + sideBySide.width() + inspectorFull > room) {
        inspectorDocked = false;
        if (sidebarFull + sideBySide.width() + inspectorRail > room) {
            sidebarDocked = false;
            // Stacking happens only when even two rails cannot sit beside the side-by-side canvas
            // and stacking actually makes the canvas narrower.
            stack = rail + sideBySide.width() + inspectorRail > room && stacked.width() < sideBySide.width();
        }
    }
    const QSize canvasNeeds = stack ? stacked : sideBySide;
    const int drawerHeight = drawer_->sizeHint().height() + 1;
    // A wanted drawer docks only if it fits under the chrome and the canvas in the current height;
    // otherwise it stays hidden.
    const bool drawerDocked = drawerWanted && chromeHeight() + canvasNeeds.height() + drawerHeight <= height();

    canvas_->setStacked(stack);
    // A panel is removed from or reinserted into the row only when its docked state changes. The
    // sidebar goes back just after its rail and the inspector just before its rail, which restores
    // the build order. Once removed, the panel remains a child, so placeFloating can position it
    // freely.
    if (sidebarDocked != sidebarDocked_) {
        sidebarDocked_ = sidebarDocked;
        if (sidebarDocked) {
            // Docking clears any floating state, so a panel that undocks again starts put away.
            sidebarFloating_ = false;
            workRow_->insertWidget(workRow_->indexOf(sidebarRail_) + 1, sidebar_);
        } else {
            workRow_->removeWidget(sidebar_);
        }
    }
    if (inspectorDocked != inspectorDocked_) {
        inspectorDocked_ = inspectorDocked;
        if (inspectorDocked) {
            inspectorFloating_ = false;
            workRow_->insertWidget(workRow_->indexOf(inspectorRail_), inspector_);
        } else {
            workRow_->removeWidget(inspector_);
        }
    }
    drawerDocked_ = drawerDocked;
    sidebarRail_->setVisible(!sidebarDocked);
    sidebar_->setVisible(sidebarDocked || sidebarFloating_);
    // The inspector's divider shows whenever the inspector is wanted, docked or not, which
    // separates the canvas from its rail.
    inspectorDivider_->setVisible(inspectorWanted);
    inspectorRail_->setVisible(inspectorWanted && !inspectorDocked);
    inspector_->setVisible(inspectorWanted && (inspectorDocked || inspectorFloating_));
    drawerDivider_->setVisible(drawerDocked);
    drawer_->setVisible(drawerDocked);
    sidebarRail_->setOpen(sidebarFloating_);
    inspectorRail_->setOpen(inspectorFloating_);
    const VexoLanguage language = model.settings->language;
    sidebarRail_->setHelp(QString::fromStdString(vexoText("Sidebar", "Kenar Çubuğu", language)));
    inspectorRail_->setHelp(
        QString::fromStdString(vexoText("Inspector & Preview (Ctrl+Alt+I)", "Müfettiş & Önizleme (Ctrl+Alt+I)", language)));
    // Activating now makes the work row's and the rails' geometry current before placeFloating
    // reads it.
    layout()->activate();
    placeFloating();
    fitting_ = false;
}

void MainTreskStudioView::placeFloating()
{
    // Floating panels span the work row's full height, the sidebar just right of its rail and the
    // inspector just left of its rail.
    const QRect rows = workRow_->geometry();
    const auto place = [](QWidget* panel, QWidget* ground, bool floating, const QRect& area) {
        ground->setVisible(floating);
        if (floating) {
            ground->setGeometry(area);
            panel->setGeometry(area);
            // The ground is raised before the panel so the panel lies on it above the panes; the
            // toast is raised last so it stays on top.
            ground->raise();
            panel->raise();
        }
    };
    place(sidebar_, sidebarFloatGround_, !sidebarDocked_ && sidebarFloating_,
          QRect(sidebarRail_->geometry().right() + 1, rows.top(), kSidebarWidth, rows.height()));
    place(inspector_, inspectorFloatGround_, !inspectorDocked_ && inspectorFloating_,
          QRect(inspectorRail_->geometry().left() - kInspectorWidth, rows.top(), kInspectorWidth, rows.height()));
    toast_->raise();
}

void MainTreskStudioView::setSidebarFloating(bool floating)
{
    // This does nothing while the panel is docked or its state is unchanged; otherwise fit shows
    // or hides the panel and places it.
    if (sidebarDocked_ || floating == sidebarFloating_) {
        return;
    }
    sidebarFloating_ = floating;
    fit();
}

void MainTreskStudioView::setInspectorFloating(bool floating)
{
    if (inspectorDocked_ || floating == inspectorFloating_) {
        return;
    }
    inspectorFloating_ = floating;
    fit();
}

bool MainTreskStudioView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter does no work unless a panel floats, and only widgets are examined.
    if ((sidebarFloating_ || inspectorFloating_) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const auto inside = [widget](const QWidget* area) { return area == widget || area->isAncestorOf(widget); };
        // Only presses on widgets inside this window count.
        if (event->type() == QEvent::MouseButtonPress && window()->isAncestorOf(widget)) {
            // A click beside a floating panel (not on it or on its rail) puts it away.
            if (sidebarFloating_ && !inside(sidebar_) && !inside(sidebarRail_)) {
                setSidebarFloating(false);
            }
            if (inspectorFloating_ && !inside(inspector_) && !inside(inspectorRail_)) {
                setInspectorFloating(false);
            }
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
                   && (inside(sidebar_) || inside(inspector_))) {
            setSidebarFloating(false);
            setInspectorFloating(false);
        }
    }
    // The event is never consumed, so clicks and Escape still reach their targets after the panels
    // close.
    return QWidget::eventFilter(watched, event);
}

} // namespace vexo::app
