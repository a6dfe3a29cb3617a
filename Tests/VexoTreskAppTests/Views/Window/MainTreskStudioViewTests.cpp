// The studio window's arrangement: the pane canvas in each layout with its minimums, and where the drawer
// and the inspector go.
#include <QSplitter>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "Support/WindowTestSupport.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Views/Drawer/TreskBottomDrawerView.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"
#include "VexoTreskApp/Views/Window/TreskHeaderBarView.h"
#include "VexoTreskApp/Views/Window/TreskPaneCanvasView.h"
#include "VexoTreskApp/Views/Window/TreskPaneSplitter.h"

namespace {

using vexo::app::MainTreskStudioView;
using vexo::app::TreskBottomDrawerView;
using vexo::app::TreskModelSignals;
using vexo::app::TreskPaneCanvasView;
using vexo::app::test::AppTestModel;

// Members are built in declaration order: the model fixture, then the signals over its model, then
// the view over the signals. Reordering them would hand the view an object not yet built.
class StudioViewTest : public ::testing::Test {
protected:
    StudioViewTest()
    {
        // Shown at a fixed size, so the pixel checks in every test run against the same geometry.
        view.resize(1400, 860);
        view.show();
        settle();
    }

    // Posted events are sent first, then the pending ones are processed, then the layout is
    // forced, so geometry read right after a model change already reflects it.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        view.layout()->activate();
    }

    // A widget's rectangle in the view's coordinates, so widgets under different parents can be
    // compared.
    QRect inView(const QWidget* widget) const { return QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size()); }

    std::vector<int> shownSlots() const
    {
        std::vector<int> shown;
        for (int index = 0; index < 4; ++index) {
            // isVisibleTo(canvas) asks only whether the slot would show within the canvas,
            // ignoring the canvas's own ancestors.
            if (canvas()->paneSlot(index)->isVisibleTo(canvas())) {
                shown.push_back(index);
            }
        }
        return shown;
    }

    TreskPaneCanvasView* canvas() const { return view.paneCanvas(); }

    AppTestModel fixture;
    TreskModelSignals modelSignals{fixture.model()};
    MainTreskStudioView view{modelSignals};
};

TEST_F(StudioViewTest, EachLayoutShowsItsPanesInOrder)
{
    const struct {
        PaneLayoutMode mode;
        std::vector<int> shown;
    } cases[] = {
        {PaneLayoutMode::single, {0}},
        {PaneLayoutMode::dualHorizontal, {0, 1}},
        {PaneLayoutMode::dualVertical, {0, 1}},
        {PaneLayoutMode::quad, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        fixture.model().setLayoutMode(c.mode);
        settle();
        EXPECT_EQ(canvas()->shownLayout(), c.mode);
        // The slots must appear in index order: single shows only slot 0, and quad shows all four.
        EXPECT_EQ(shownSlots(), c.shown) << rawValue(c.mode);
    }
    // Side by side, stacked, and a grid of two rows.
    fixture.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    settle();
    // Side by side means the same top, with the first slot ending left of where the second starts.
    EXPECT_EQ(inView(canvas()->paneSlot(0)).top(), inView(canvas()->paneSlot(1)).top());
    EXPECT_LT(inView(canvas()->paneSlot(0)).right(), inView(canvas()->paneSlot(1)).left());
    fixture.model().setLayoutMode(PaneLayoutMode::dualVertical);
    settle();
    EXPECT_EQ(inView(canvas()->paneSlot(0)).left(), inView(canvas()->paneSlot(1)).left());
    EXPECT_LT(inView(canvas()->paneSlot(0)).bottom(), inView(canvas()->paneSlot(1)).top());
    fixture.model().setLayoutMode(PaneLayoutMode::quad);
    settle();
    // Quad is two rows of two: slots 0 and 1 above slots 2 and 3.
    EXPECT_EQ(inView(canvas()->paneSlot(0)).top(), inView(canvas()->paneSlot(1)).top());
    EXPECT_EQ(inView(canvas()->paneSlot(2)).top(), inView(canvas()->paneSlot(3)).top());
    EXPECT_LT(inView(canvas()->paneSlot(0)).bottom(), inView(canvas()->paneSlot(2)).top());
    EXPECT_LT(inView(canvas()->paneSlot(2)).right(), inView(canvas()->paneSlot(3)).left());
}

// A pane's repaint (its list's, on every key) leaves the window and its ground alone: each shown pane lies on
// the window's ground, paints it beneath itself with its own veil, and is opaque to Qt, and the ground leaves
// the panes' areas to them.
TEST_F(StudioViewTest, EachShownPanePaintsTheWindowsGroundBeneathItself)
{
    for (const PaneLayoutMode mode : {PaneLayoutMode::single, PaneLayoutMode::dualHorizontal, PaneLayoutMode::quad}) {
        SCOPED_TRACE(rawValue(mode));
        fixture.model().setLayoutMode(mode);
        settle();
        // grab paints the whole view, so every shown pane has composed its veiled ground at least
        // once before the counts are read.
        view.grab();
        settle();
        VexoGroundBackground* ground = nullptr;
        for (QObject* child : view.children()) {
            // The ternary keeps the first ground found among the view's direct children.
            ground = ground ? ground : dynamic_cast<VexoGroundBackground*>(child);
        }
        ASSERT_NE(ground, nullptr);
        QRegion panes;
        for (QWidget* widget : view.findChildren<QWidget*>()) {
            auto* pane = dynamic_cast<vexo::app::TreskPaneView*>(widget);
            // Panes hidden by the current layout are skipped.
            if (!pane || !pane->isVisible()) {
                continue;
            }
            EXPECT_EQ(VexoGroundBackground::beneath(*pane), ground);
            EXPECT_TRUE(pane->testAttribute(Qt::WA_OpaquePaintEvent));
            EXPECT_GE(pane->veiledGround().compositions(), 1);
            panes += inView(pane);
        }
        EXPECT_FALSE(panes.isEmpty());
        // Together these two checks say the ground paints exactly what the panes don't cover: they
        // don't overlap, and the ground plus the panes give its full rectangle.
        EXPECT_FALSE(ground->regionToPaint(QRegion(ground->rect())).intersects(panes));
        EXPECT_EQ(ground->regionToPaint(QRegion(ground->rect())) + panes, QRegion(ground->rect()));
    }
}

TEST_F(StudioViewTest, QuadToSingleAndBackKeepsEveryPaneAndItsSlot)
{
    fixture.model().setLayoutMode(PaneLayoutMode::quad);
    settle();
    std::vector<QWidget*> slotsBefore;
    std::vector<QWidget*> contents;
    for (int index = 0; index < 4; ++index) {
        slotsBefore.push_back(canvas()->paneSlot(index));
        // Stands in for the pane's view, which a slot holds for the life of the canvas.
        auto* content = new QWidget;
        canvas()->paneSlot(index)->layout()->addWidget(content);
        contents.push_back(content);
    }
    const VirtualLocation third = fixture.model().pane(2).currentLocation();
    fixture.model().setLayoutMode(PaneLayoutMode::single);
    settle();
    EXPECT_EQ(shownSlots(), std::vector<int>{0});
    // Single has no splitter at all, yet the slots survive it.
    EXPECT_EQ(canvas()->rootSplitter(), nullptr);
    fixture.model().setLayoutMode(PaneLayoutMode::quad);
    settle();
    EXPECT_EQ(shownSlots(), (std::vector<int>{0, 1, 2, 3}));
    for (int index = 0; index < 4; ++index) {
        // The same slot objects come back, still parenting their content, which is visible again
        // in quad.
        EXPECT_EQ(canvas()->paneSlot(index), slotsBefore[static_cast<std::size_t>(index)]);
        EXPECT_EQ(contents[static_cast<std::size_t>(index)]->parentWidget(), slotsBefore[static_cast<std::size_t>(index)]);
        EXPECT_TRUE(contents[static_cast<std::size_t>(index)]->isVisibleTo(&view));
    }
    // The layout switches leave the hidden pane's location as it was.
    EXPECT_EQ(fixture.model().pane(2).currentLocation(), third);
}

TEST_F(StudioViewTest, AFreshSplitStartsEven)
{
    // Quad appears twice, so it is also checked when entered from a stacked split, not only from a
    // side-by-side one.
    for (const PaneLayoutMode mode : {PaneLayoutMode::dualHorizontal, PaneLayoutMode::quad,
                                      PaneLayoutMode::dualVertical, PaneLayoutMode::quad}) {
        fixture.model().setLayoutMode(mode);
        settle();
        const QRect first = inView(canvas()->paneSlot(0));
        const QRect second = inView(canvas()->paneSlot(1));
        if (mode == PaneLayoutMode::dualVertical) {
            // One pixel of slack for an odd total, e.g. 1001 pixels split as 500 and 501.
            EXPECT_LE(std::abs(first.height() - second.height()), 1) << rawValue(mode);
        } else {
            EXPECT_LE(std::abs(first.width() - second.width()), 1) << rawValue(mode);
        }
        if (mode == PaneLayoutMode::quad) {
            // In quad, slot 2 below slot 0 shares its width and, within a pixel, its height.
            EXPECT_EQ(inView(canvas()->paneSlot(2)).width(), first.width());
            EXPECT_LE(std::abs(first.height() - inView(canvas()->paneSlot(2)).height()), 1);
        }
    }
}

TEST_F(StudioViewTest, NoSplitLetsAPaneBelowItsMinimum)
{
    const struct {
        PaneLayoutMode mode;
        bool width;
        int minimum;
    } cases[] = {
        {PaneLayoutMode::dualHorizontal, true, 320},
        {PaneLayoutMode::dualVertical, false, 200},
        {PaneLayoutMode::quad, true, 280},
    };
    for (const auto& c : cases) {
        fixture.model().setLayoutMode(c.mode);
        settle();
        std::vector<QSplitter*> splitters{canvas()->rootSplitter()};
        if (c.mode == PaneLayoutMode::quad) {
            // In quad, the root splitter holds the two row splitters, and each row's two panes are
            // what the minimum applies to.
            splitters = {qobject_cast<QSplitter*>(canvas()->rootSplitter()->widget(0)),
                         qobject_cast<QSplitter*>(canvas()->rootSplitter()->widget(1))};
        }
        for (QSplitter* splitter : splitters) {
            ASSERT_NE(splitter, nullptr);
            EXPECT_FALSE(splitter->childrenCollapsible());
            EXPECT_FALSE(splitter->isCollapsible(0));
            EXPECT_FALSE(splitter->isCollapsible(1));
            // total is the space the two panes share, so sizes of {0, total} ask one pane to
            // vanish entirely.
            const int total = splitter->sizes()[0] + splitter->sizes()[1];
            // Dragged all the way one way, then the other.
            for (const QList<int>& sizes : {QList<int>{0, total}, QList<int>{total, 0}}) {
                // The splitter must refuse: each pane keeps at least its minimum whichever way it
                // is pushed.
                splitter->setSizes(sizes);
                for (int index = 0; index < 2; ++index) {
                    const QWidget* pane = splitter->widget(index);
                    EXPECT_GE(c.width ? pane->width() : pane->height(), c.minimum) << rawValue(c.mode);
                }
            }
        }
    }
}

TEST_F(StudioViewTest, TheDrawerGoesUnderTheCanvasAndTheInspectorAtTheFarRight)
{
    fixture.model().showInspector = false;
    fixture.model().showBottomDrawer = false;
    settle();
    const QRect sidebar = inView(view.sidebarSlot());
    const QRect canvasOnly = inView(canvas());
    // The canvas starting at sidebar.right() + 2 leaves a one-pixel divider; a sidebar spanning 0
    // to 223 puts the divider at 224 and the canvas at 225.
    EXPECT_EQ(sidebar.width(), 224);
    // Everything right of the sidebar's divider and below the ribbon's.
    EXPECT_EQ(canvasOnly.left(), sidebar.right() + 2);
    EXPECT_EQ(canvasOnly.right(), view.width() - 1);
    EXPECT_EQ(canvasOnly.bottom(), view.height() - 1);
    EXPECT_EQ(canvasOnly.top(), sidebar.top());
    EXPECT_TRUE(view.drawerSlot()->isHidden());
    EXPECT_TRUE(view.inspectorSlot()->isHidden());

    // The drawer's view has a height of its own: its tab bar over a content area of fixed height.
    const auto* drawerView = view.drawerSlot()->findChild<TreskBottomDrawerView*>();
    ASSERT_NE(drawerView, nullptr);
    fixture.model().showBottomDrawer = true;
    settle();
    const QRect drawer = inView(view.drawerSlot());
    const QRect canvasOverDrawer = inView(canvas());
    // The drawer takes its view's size hint, which is taller than the fixed content height because
    // the tab bar sits on top of it.
    EXPECT_EQ(drawer.height(), drawerView->sizeHint().height());
    EXPECT_GT(drawer.height(), TreskBottomDrawerView::kContentHeight);
    EXPECT_EQ(drawer.left(), canvasOverDrawer.left());
    EXPECT_EQ(drawer.width(), canvasOverDrawer.width());
    // Again a one-pixel divider, this time between canvas and drawer.
    EXPECT_EQ(drawer.top(), canvasOverDrawer.bottom() + 2);
    EXPECT_EQ(drawer.bottom(), view.height() - 1);
    // The sidebar keeps the work row's full height.
    EXPECT_EQ(inView(view.sidebarSlot()), sidebar);

    fixture.model().showInspector = true;
    settle();
    const QRect inspector = inView(view.inspectorSlot());
    // The inspector runs from the sidebar's top to the bottom, with a one-pixel divider against
    // both the canvas and the drawer, while the sidebar keeps its place.
    EXPECT_EQ(inspector.width(), 288);
    EXPECT_EQ(inspector.right(), view.width() - 1);
    EXPECT_EQ(inspector.top(), sidebar.top());
    EXPECT_EQ(inspector.bottom(), view.height() - 1);
    EXPECT_EQ(inView(canvas()).right() + 2, inspector.left());
    EXPECT_EQ(inView(view.drawerSlot()).right() + 2, inspector.left());
    EXPECT_EQ(inView(view.sidebarSlot()), sidebar);
}

TEST_F(StudioViewTest, TheHeaderLeadsAndTheRibbonFollows)
{
    EXPECT_EQ(inView(view.headerBar()).top(), 0);
    EXPECT_GE(view.headerBar()->height(), 52);
    // With the header starting at 0, a ribbon top of height + 1 leaves one pixel between the
    // header's last row and the ribbon.
    EXPECT_EQ(inView(view.ribbonSlot()).top(), view.headerBar()->height() + 1);
    // One pixel again, between the ribbon and the sidebar.
    EXPECT_EQ(inView(view.sidebarSlot()).top(), inView(view.ribbonSlot()).bottom() + 2);
}

TEST_F(StudioViewTest, APictureOfEachLayoutForAPersonToLookAt)
{
    std::vector<vexo::test::SheetCell> cells;
    for (const PaneLayoutMode mode : allCases<PaneLayoutMode>()) {
        fixture.model().setLayoutMode(mode);
        // Quad leaves the inspector off, so its picture shows the panes with more room; every
        // other layout shows the inspector.
        fixture.model().showInspector = mode != PaneLayoutMode::quad;
        settle();
        // Half-size grabs, each captioned with its layout's raw value.
        cells.push_back({view.grab().toImage().scaled(view.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         QString::fromStdString(rawValue(mode))});
    }
    const QImage sheet = vexo::test::contactSheet(cells, 2, Qt::black, Qt::white, view.width() / 2, 20);
    // Kept only for viewing: no golden comparison is made, only the check that the sheet was
    // produced.
    EXPECT_FALSE(sheet.isNull());
    vexo::app::test::keepWindowPicture(sheet, QStringLiteral("studio-view-sheet"));
}

} // namespace
