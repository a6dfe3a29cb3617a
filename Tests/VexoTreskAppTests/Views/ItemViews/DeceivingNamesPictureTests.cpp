// Names that would pass for other names, on real files, in every view that lists a folder: each pair must
// look different (a zero-width space, a direction override, a line break, a trailing blank), and the
// pictures are kept for a person to look at.
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Views/Pane/PaneTestTree.h"
#include "Support/WindowTestSupport.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/ItemViews/Columns/FileMillerColumnsView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/FileIconGridView.h"

namespace {

using vexo::app::test::PaneTestTree;

struct ViewKind {
    const char* name;
    ViewDisplayMode mode;
    bool grouped;
    std::function<std::unique_ptr<QWidget>(vexo::app::TreskModelSignals&)> make;
};

const ViewKind kViews[] = {
    {"table", ViewDisplayMode::list, false,
     [](vexo::app::TreskModelSignals& s) { return std::make_unique<vexo::app::VirtualizedFileListView>(s, 0); }},
    {"grid", ViewDisplayMode::grid, false,
     [](vexo::app::TreskModelSignals& s) { return std::make_unique<vexo::app::FileIconGridView>(s, 0); }},
    {"columns", ViewDisplayMode::columns, false,
     [](vexo::app::TreskModelSignals& s) { return std::make_unique<vexo::app::FileMillerColumnsView>(s, 0); }},
    {"grouped-list", ViewDisplayMode::list, true,
     [](vexo::app::TreskModelSignals& s) { return std::make_unique<vexo::app::GroupedExplorerView>(s, 0); }},
    {"grouped-grid", ViewDisplayMode::grid, true,
     [](vexo::app::TreskModelSignals& s) { return std::make_unique<vexo::app::GroupedExplorerView>(s, 0); }},
};

// The view showing a folder that holds only `name`.
QImage pictureOfFolderWith(const ViewKind& kind, const std::string& name)
{
    PaneTestTree tree;
    const std::string folder = tree.dir.makeFolder("alice/shown");
    tree.dir.makeFileOfSize("alice/shown/" + name, 10);
    // The same date for every picture, so only the names can tell them apart.
    tree.dir.setTimes("alice/shown/" + name, 1700000000);
    tree.open(0, folder);
    auto& pane = tree.model->pane(0);
    pane.setViewMode(kind.mode);
    if (kind.grouped) {
        pane.updateGroupBy(ExplorerGroupBy::kindCategory);
    }
    tree.settle();
    std::unique_ptr<QWidget> view = kind.make(*tree.modelSignals);
    view->resize(QSize(640, 240));
    view->show();
    for (int round = 0; round < 3; ++round) {
        tree.settle();
        QCoreApplication::processEvents();
    }
    return vexo::app::test::renderWindowPart(*view);
}

} // namespace

TEST(DeceivingNamesPictures, NoNameLooksLikeAnotherInAnyView)
{
    struct Pair {
        const char* label;
        std::string hostile;
        std::string plain;
    };
    const Pair pairs[] = {
        {"zero-width", "a\xe2\x80\x8b" "b.txt", "ab.txt"},
        {"override", "in\xe2\x80\xae" "abc\xe2\x80\xac.txt", "incba.txt"},
        {"line-break", "new\nline.txt", "new line.txt"},
        {"trailing-blank", "name.txt ", "name.txt"},
    };
    for (const ViewKind& kind : kViews) {
        // Two pictures of one name are the same: a difference below is the name's doing.
        EXPECT_EQ(pictureOfFolderWith(kind, "ab.txt"), pictureOfFolderWith(kind, "ab.txt")) << kind.name;
        for (const Pair& pair : pairs) {
            const QImage hostile = pictureOfFolderWith(kind, pair.hostile);
            const QImage plain = pictureOfFolderWith(kind, pair.plain);
            EXPECT_NE(hostile, plain) << kind.name << ": " << pair.label << " looks like its plain twin";
            vexo::app::test::keepWindowPicture(
                hostile, QStringLiteral("deceiving-%1-%2").arg(QLatin1String(kind.name), QLatin1String(pair.label)));
        }
    }
}
