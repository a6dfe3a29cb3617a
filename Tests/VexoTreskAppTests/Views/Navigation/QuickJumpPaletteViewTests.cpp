// The quick jump palette on the real model: path completion on a lane where the newest query wins and
// Return waits for it, jumps with history and a recent folder, the typed path itself (an existing folder, an
// existing file shown in its folder, a missing path), "ESC", and Escape through the window's sheet host.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>

#include "Support/NavigationTestModel.h"
#include "VexoTreskApp/Views/Navigation/QuickJumpPaletteView.h"
#include "VexoTreskApp/Views/Navigation/QuickJumpRow.h"
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

namespace {

using vexo::app::QuickJumpPaletteView;
using vexo::app::QuickJumpTarget;
using vexo::app::test::NavigationTestModel;
using vexo::viewmodel::Lane;

// A palette as the window builds it, counting how often it asked to close.
struct JumpPaletteFixture {
    NavigationTestModel fixture;
    int closes = 0;
    QuickJumpPaletteView palette{*fixture.modelSignals};

    JumpPaletteFixture()
    {
        QObject::connect(&palette, &QuickJumpPaletteView::closed, [this] { ++closes; });
    }

    void type(const std::string& text) { palette.queryField()->setText(QString::fromStdString(text)); }
    std::vector<std::string> rowIDs() const
    {
        std::vector<std::string> ids;
        for (const QuickJumpTarget& target : palette.candidates()) {
            ids.push_back(target.id);
        }
        return ids;
    }
    const VirtualLocation& activeLocation() const { return fixture.activePane().activeTab().location; }
    std::string home(const std::string& rest = "") const { return fixture.home + rest; }
};

TEST(QuickJumpPalette, TheNewestPathQueryWinsWhenCompletionsFinishInReverseOrder)
{
    JumpPaletteFixture f;
    const std::vector<std::string> before = f.rowIDs();
    f.type("~/D");
    f.type("~/Doc");
    EXPECT_TRUE(f.palette.isCompletionPending());
    // The folder is read on a lane; until then the rows stay as they were.
    EXPECT_EQ(f.fixture.lanes->pending(Lane::userInitiated), 2U);
    EXPECT_EQ(f.rowIDs(), before);

    ASSERT_TRUE(f.fixture.lanes->runJob(Lane::userInitiated, 1)); // "~/Doc" answers first
    f.fixture.executor->runUntilIdle();
    EXPECT_EQ(f.rowIDs(), (std::vector<std::string>{"path:" + f.home("/Documents")}));
    ASSERT_TRUE(f.fixture.lanes->runJob(Lane::userInitiated, 0)); // the stale "~/D" comes late
    f.fixture.executor->runUntilIdle();
    EXPECT_EQ(f.rowIDs(), (std::vector<std::string>{"path:" + f.home("/Documents")}));
    EXPECT_FALSE(f.palette.isCompletionPending());
    ASSERT_EQ(f.palette.rows().size(), 1U);
    EXPECT_EQ(f.palette.rows()[0]->target().badge, "PATH");
}

TEST(QuickJumpPalette, ReturnWhileCompletionsArePendingActsWhenTheyArrive)
{
    struct Case {
        const char* query;
        std::string expected; // below the test folder
    };
    const std::vector<Case> cases = {
        // Name order: Desktop comes first, and the home folder itself is not offered.
        {"~/", "/alice/Desktop"},
        {"~/Dow", "/alice/Downloads"},
        // "~" completes in the home folder's parent: the home folder itself.
        {"~", "/alice"},
    };
    for (const Case& c : cases) {
        JumpPaletteFixture f;
        const std::string root = f.fixture.home.substr(0, f.fixture.home.size() - std::string("/alice").size());
        f.fixture.settle();
        f.fixture.model->recentFolderPaths = std::vector<std::string>{};
        // Start away from every folder the cases reach.
        f.fixture.activePane().navigate(VirtualLocation::thisPC(), false);
        f.fixture.settle();
        f.type(c.query);
        f.palette.submit();
        // Nothing moves on the stale list.
        EXPECT_EQ(f.closes, 0) << c.query;
        EXPECT_NE(f.activeLocation(), VirtualLocation::local(root + c.expected)) << c.query;
        f.fixture.settle();
        EXPECT_EQ(f.activeLocation(), VirtualLocation::local(root + c.expected)) << c.query;
        EXPECT_EQ(*f.fixture.model->recentFolderPaths, std::vector<std::string>{root + c.expected}) << c.query;
        EXPECT_FALSE(f.fixture.activePane().activeTab().backStack.empty()) << c.query;
        EXPECT_EQ(f.closes, 1) << c.query;
    }
}

TEST(QuickJumpPalette, ReturnTakesTheFirstRowAndABlankQueryTakesThisPC)
{
    JumpPaletteFixture f;
    const std::vector<std::string> recent = *f.fixture.model->recentFolderPaths;
    f.type("   ");
    EXPECT_EQ(f.palette.candidates().size(), 2U + f.fixture.model->favorites->size()
                                                 + f.fixture.model->mountedVolumes->size()
                                                 + f.fixture.model->recentFolderPaths->size());
    f.palette.submit();
    EXPECT_EQ(f.activeLocation(), VirtualLocation::thisPC());
    EXPECT_EQ(f.closes, 1);
    // This PC is no local folder: nothing is recorded.
    EXPECT_EQ(*f.fixture.model->recentFolderPaths, recent);
}

TEST(QuickJumpPalette, ARowClickJumpsAndESCClosesWithoutMoving)
{
    JumpPaletteFixture f;
    f.fixture.settle();
    const VirtualLocation start = f.activeLocation();
    f.palette.escapeButton()->click();
    EXPECT_EQ(f.closes, 1);
    EXPECT_EQ(f.activeLocation(), start);
    EXPECT_EQ(f.palette.escapeButton()->text(), QStringLiteral("ESC"));

    f.type("documents");
    ASSERT_FALSE(f.palette.rows().empty());
    f.palette.rows().front()->click();
    EXPECT_EQ(f.activeLocation(), VirtualLocation::local(f.home("/Documents")));
    EXPECT_EQ(f.fixture.model->recentFolderPaths->front(), f.home("/Documents"));
    EXPECT_EQ(f.closes, 2);
}

TEST(QuickJumpPalette, ATypedPathJumpsToAFolderShowsAFileInItsFolderAndReportsAMissingOne)
{
    {
        // A folder no row offers.
        JumpPaletteFixture f;
        const std::string folder = f.fixture.dir.makeFolder("elsewhere/deep");
        f.fixture.settle();
        f.type(" " + folder + "/ ");
        f.fixture.settle();
        ASSERT_TRUE(f.palette.candidates().empty());
        f.palette.submit();
        f.fixture.settle();
        EXPECT_EQ(f.activeLocation(), VirtualLocation::local(folder));
        EXPECT_EQ(f.closes, 1);
    }
    {
        // An existing file: its folder opens with the file selected, never the file as a folder.
        JumpPaletteFixture f;
        const std::string file = f.fixture.home + "/report.pdf";
        std::ofstream(file) << "pdf";
        f.fixture.settle();
        f.type(file);
        f.fixture.settle();
        ASSERT_TRUE(f.palette.candidates().empty());
        f.palette.submit();
        f.fixture.settle();
        f.fixture.executor->advance(std::chrono::milliseconds(200));
        f.fixture.settle();
        EXPECT_EQ(f.activeLocation(), VirtualLocation::local(f.fixture.home));
        EXPECT_TRUE(f.fixture.activePane().selectedIDs().contains(file));
        EXPECT_FALSE(f.fixture.activePane().errorMessage().has_value());
        EXPECT_EQ(f.fixture.model->recentFolderPaths->front(), f.fixture.home);
        EXPECT_EQ(f.closes, 1);
    }
    {
        JumpPaletteFixture f;
        f.fixture.settle();
        const VirtualLocation start = f.activeLocation();
        f.type("/no/such/place");
        f.fixture.settle();
        EXPECT_TRUE(f.palette.candidates().empty());
        f.palette.submit();
        f.fixture.settle();
        EXPECT_EQ(*f.fixture.model->toastMessage, "Path not found: /no/such/place");
        EXPECT_TRUE(*f.fixture.model->toastIsError);
        EXPECT_EQ(f.closes, 0);
        EXPECT_EQ(f.palette.queryField()->text(), QStringLiteral("/no/such/place"));
        EXPECT_EQ(f.activeLocation(), start);

        f.type("~/nothing-here");
        f.fixture.settle();
        f.palette.submit();
        f.fixture.settle();
        // The toast names the path with the tilde expanded.
        EXPECT_EQ(*f.fixture.model->toastMessage, "Path not found: " + f.home("/nothing-here"));
    }
}

TEST(QuickJumpPalette, ListFollowsTheModelAndTheLanguage)
{
    JumpPaletteFixture f;
    f.fixture.model->settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    EXPECT_EQ(f.palette.candidates().front().title, "Bu Bilgisayar");
    EXPECT_EQ(f.palette.queryField()->placeholderText(), QStringLiteral("Klasör, disk, favori ara veya ~/yol yaz…"));
    f.fixture.model->trashItemCount = 7;
    EXPECT_EQ(f.palette.candidates()[1].badge, "7");
}

TEST(QuickJumpPalette, TheSheetHostPresentsItAndEscapeClosesIt)
{
    NavigationTestModel fixture;
    QWidget window;
    window.resize(900, 600);
    vexo::app::WindowSheetHost host(*fixture.modelSignals, &window);
    window.show();
    fixture.model->showQuickJumpSheet = true;
    QCoreApplication::processEvents();
    ASSERT_TRUE(host.dialog());
    EXPECT_EQ(host.presentedSheet(), vexo::app::WindowSheet::quickJump);
    QuickJumpPaletteView* palette = nullptr;
    for (QWidget* child : host.dialog()->findChildren<QWidget*>()) {
        palette = palette ? palette : dynamic_cast<QuickJumpPaletteView*>(child);
    }
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->size(), QSize(560, 400));
    EXPECT_TRUE(palette->queryField()->text().isEmpty());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(palette->queryField(), &escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(*fixture.model->showQuickJumpSheet);
}

} // namespace
