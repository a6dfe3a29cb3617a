#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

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
#include "VexoTreskApp/Views/Window/TreskPaneCanvasView.h"
#include "VexoTreskApp/Views/Window/ToastOverlay.h"
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// A one-pixel line in the subtle border colour, across a column or down a row.
QWidget* divider(Qt::Orientation orientation, QWidget* parent)
{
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

    auto* workRow = new QHBoxLayout;
    workRow->setContentsMargins(0, 0, 0, 0);
    workRow->setSpacing(0);
    column->addLayout(workRow, 1);

    sidebar_ = viewSlot(QStringLiteral("sidebarSlot"), this);
    sidebar_->setFixedWidth(kSidebarWidth);
    sidebar_->layout()->addWidget(new TreskSidebarView(modelSignals_, sidebar_));
    workRow->addWidget(sidebar_);
    workRow->addWidget(divider(Qt::Vertical, this));

    auto* centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(0);
    canvas_ = new TreskPaneCanvasView(modelSignals_, this);
    canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (int index = 0; index < 4; ++index) {
        QWidget* slot = canvas_->paneSlot(index);
        slot->layout()->addWidget(new TreskPaneView(modelSignals_, index, slot));
    }
    centre->addWidget(canvas_, 1);
    drawerDivider_ = divider(Qt::Horizontal, this);
    centre->addWidget(drawerDivider_);
    drawer_ = viewSlot(QStringLiteral("drawerSlot"), this);
    drawer_->layout()->addWidget(new TreskBottomDrawerView(modelSignals_, drawer_));
    centre->addWidget(drawer_);
    workRow->addLayout(centre, 1);

    inspectorDivider_ = divider(Qt::Vertical, this);
    workRow->addWidget(inspectorDivider_);
    inspector_ = viewSlot(QStringLiteral("inspectorSlot"), this);
    inspector_->setFixedWidth(kInspectorWidth);
    inspector_->layout()->addWidget(new FileInspectorPanelView(modelSignals_, inspector_));
    workRow->addWidget(inspector_);

    // Last, so it lies over every other child.
    toast_ = new ToastOverlay(modelSignals_, this);
    sheets_ = new WindowSheetHost(modelSignals_, this, WindowSheetFactories::standard(), this);

    refreshDrawer();
    refreshInspector();
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::showBottomDrawer) {
            refreshDrawer();
        } else if (property == StudioProperty::showInspector) {
            refreshInspector();
        }
    });
}

void MainTreskStudioView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ground_->setGeometry(rect());
}

void MainTreskStudioView::refreshDrawer()
{
    const bool shown = *modelSignals_.model().showBottomDrawer;
    drawerDivider_->setVisible(shown);
    drawer_->setVisible(shown);
}

void MainTreskStudioView::refreshInspector()
{
    const bool shown = *modelSignals_.model().showInspector;
    inspectorDivider_->setVisible(shown);
    inspector_->setVisible(shown);
}

} // namespace vexo::app
