// Pictures of the Miller columns and the grouped views for a person and the goldens: the three columns with
// the current folder marked in the parent column and a folder previewed, the preview's hint, the grouped
// list with check boxes and sizes, and the grouped grid at three icon sizes; pixel probes for the marks.
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include "Views/Pane/PaneTestTree.h"
#include "Support/WindowTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/ItemViews/Columns/FileMillerColumnsView.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedEntryViews.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"

namespace {

using vexo::app::FileMillerColumnsView;
using vexo::app::GroupedExplorerView;
using vexo::app::test::PaneTestTree;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderWindowPart;
using vexo::app::test::windowColorOver;
using vexo::app::test::windowTestGround;

// Shows the widget at the given size, then settles the tree and runs Qt events three times in
// turn, so work queued by one step can run in the next before the widget is rendered into the
// returned picture.
QImage columnsShownPicture(QWidget& widget, QSize size, PaneTestTree& tree)
{
    widget.resize(size);
    widget.show();
    for (int round = 0; round < 3; ++round) {
        tree.settle();
        QCoreApplication::processEvents();
    }
    return renderWindowPart(widget);
}

// Keeps the picture under its name, then compares it with the golden of that name; a mismatch
// marks the test failed but lets it go on to the next check.
void keepColumnsPicture(const QImage& image, const QString& name)
{
    keepWindowPicture(image, name);
    EXPECT_TRUE(matchesWindowGolden(image, name));
}

// Compares red, green and blue separately and ignores alpha: with the default tolerance 3, (100,
// 50, 20) and (102, 47, 20) are close, while (100, 50, 20) and (104, 50, 20) are not.
bool columnsPictureCloseTo(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(ColumnsAndGroupsPictures, MillerColumnsWithMarkedParentAndPreview)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    FileMillerColumnsView view(*tree.modelSignals, 0);
    QImage hint = columnsShownPicture(view, QSize(720, 300), tree);
    // Taken before any click, so the preview shows only its hint.
    keepColumnsPicture(hint, QStringLiteral("miller-columns-hint"));

    QListView* current = view.currentColumn();
    // Looks up the row whose shown text is "sub"; -1 when there is none, which the ASSERT below
    // turns into a failure.
    const int subRow = [&] {
        for (int row = 0; row < current->model()->rowCount(); ++row) {
            if (current->model()->index(row, 0).data().toString() == QStringLiteral("sub")) {
                return row;
            }
        }
        return -1;
    }();
    ASSERT_GE(subRow, 0);
    // A click at the row's centre, in viewport coordinates, selects "sub" and previews it.
    QTest::mouseClick(current->viewport(), Qt::LeftButton, Qt::NoModifier,
                      current->visualRect(current->model()->index(subRow, 0)).center());
    const QImage picture = columnsShownPicture(view, QSize(720, 300), tree);
    keepColumnsPicture(picture, QStringLiteral("miller-columns-preview"));

    // The marked parent row: accent at 0.24 over the parent column's black at 0.14.
    const int marked = view.highlightedParentRow();
    ASSERT_GE(marked, 0);
    QListView* parent = view.parentColumn();
    const QRect row = parent->visualRect(parent->model()->index(marked, 0));
    // Probes 4 pixels in from the marked row's right end, mapped from the parent list's viewport
    // into the view's coordinates, which index the rendered picture.
    const QPoint probe = parent->viewport()->mapTo(&view, QPoint(row.right() - 4, row.center().y()));
    // The expected colour is built in two layers: black at 0.14 over the test ground, then the
    // accent at 0.24 over that result.
    const QColor parentGround = windowColorOver(windowTestGround(), QColor(0, 0, 0), 0.14);
    EXPECT_TRUE(columnsPictureCloseTo(picture.pixelColor(probe), windowColorOver(parentGround, vexo::app::TreskVisualStyle::accent(), 0.24)))
        << picture.pixelColor(probe).name().toStdString();
    // The selected current row: accent at 0.25 over the pane's own ground.
    const QRect selected = current->visualRect(current->model()->index(subRow, 0));
    const QPoint selectedProbe = current->viewport()->mapTo(&view, QPoint(selected.right() - 30, selected.center().y()));
    EXPECT_TRUE(columnsPictureCloseTo(picture.pixelColor(selectedProbe),
                        windowColorOver(windowTestGround(), vexo::app::TreskVisualStyle::accent(), 0.25)))
        << picture.pixelColor(selectedProbe).name().toStdString();
}

TEST(ColumnsAndGroupsPictures, GroupedListWithCheckboxesAndSizes)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    // List mode grouped by kind, with check boxes turned on; "plan.md" is selected before the view
    // is built, so the first picture already shows the selection.
    pane.setViewMode(ViewDisplayMode::list);
    pane.updateGroupBy(ExplorerGroupBy::kindCategory);
    tree.model->settings.modify([](TreskSettings& settings) { settings.showItemCheckboxes = true; });
    tree.settle();
    for (const FileEntry& entry : pane.visibleEntries()) {
        if (entry.name() == "plan.md") {
            pane.selectOnly(entry.id());
        }
    }
    GroupedExplorerView view(*tree.modelSignals, 0);
    const QImage picture = columnsShownPicture(view, QSize(560, 300), tree);
    keepColumnsPicture(picture, QStringLiteral("grouped-list-checkboxes"));
}

TEST(ColumnsAndGroupsPictures, GroupedGridAtThreeIconSizes)
{
    // Each icon size gets a fresh tree, so the settings of one size do not carry over into the
    // next picture.
    for (double size : {40.0, 80.0, 132.0}) {
        PaneTestTree tree;
        tree.open(0, tree.projects);
        auto& pane = tree.model->pane(0);
        pane.setViewMode(ViewDisplayMode::grid);
        pane.updateGroupBy(ExplorerGroupBy::kindCategory);
        tree.model->settings.modify([size](TreskSettings& settings) { settings.gridIconSize = size; });
        tree.settle();
        for (const FileEntry& entry : pane.visibleEntries()) {
            if (entry.name() == "sub") {
                pane.selectOnly(entry.id());
            }
        }
        GroupedExplorerView view(*tree.modelSignals, 0);
        const QImage picture = columnsShownPicture(view, QSize(560, 420), tree);
        // The size is cast to int for the name, so 132.0 gives "grouped-grid-132".
        keepColumnsPicture(picture, QStringLiteral("grouped-grid-%1").arg(static_cast<int>(size)));
        ASSERT_NE(view.gridView(), nullptr);
        // At least one painted tile shows the grid drew entries, not just its ground.
        EXPECT_GT(view.gridView()->lastPaintedTiles(), 0);
    }
}

} // namespace
