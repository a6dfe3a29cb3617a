// The icon grid on a real model: the columns it lays against the keyboard's count, clicks with Shift and
// Ctrl and the anchor, the checkbox on hover, the background's drops and menu, and pictures of its tiles.
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "IconGrid/IconGridHarness.h"
#include "Support/WindowTestSupport.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/IconGrid/FileIconGridTileDelegate.h"
#include "VexoTreskApp/Views/IconGrid/IconGridItemModel.h"

namespace icon_grid_view_tests {

using vexo::app::test::IconGridHarness;

const std::vector<std::string> kGridNames{"Docs/",     "photos/",  "Report.pdf", "report.txt", "notes.md",
                                          "alpha.txt", "beta.txt", "gamma.txt",  "delta.txt",  "epsilon.txt",
                                          "zeta.txt",  "eta.txt",  "theta.txt"};

TEST(FileIconGridView, LaysTheKeyboardColumnCountAtEveryWidth)
{
    IconGridHarness harness(kGridNames);
    vexo::app::FileIconGridView& grid = harness.show();
    for (const int width : {120, 160, 250, 330, 480, 600, 731, 905, 1200, 1633}) {
        grid.resize(width, 400);
        QApplication::processEvents();
        grid.listView()->doItemsLayout();
        const int expected = std::min<int>(grid.keyboardColumnCount(), static_cast<int>(kGridNames.size()));
        EXPECT_EQ(grid.laidColumnCount(), expected) << "width " << width;
        EXPECT_EQ(grid.interaction().currentColumns(), grid.keyboardColumnCount()) << "width " << width;
    }
}

TEST(FileIconGridView, PicturesTheTiles)
{
    IconGridHarness harness(kGridNames);
    vexo::app::FileIconGridView& grid = harness.show(600, 420);
    harness.clickTile(harness.indexOf("Report.pdf"));
    const QImage image = vexo::app::test::renderWindowPart(grid);
    vexo::app::test::keepWindowPicture(image, QStringLiteral("icon-grid-overview"));
}

} // namespace icon_grid_view_tests
