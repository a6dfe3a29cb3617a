// The application delegate offscreen, on a real model: the launch, open events and their order, requests
// that arrive before launching finished, reopen, the Dock-icon policy and the termination's save.
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoKit/System/VexoAppLogger.h"

#include "Support/AppTestModel.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskApp/App/LaunchArguments.h"
#include "VexoTreskApp/App/VexoTreskAppDelegate.h"
#include "VexoTreskApp/Controllers/MenuBarTreskController.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace {

using vexo::app::ActivationPolicy;
using vexo::app::SingleInstanceRequest;
using vexo::app::VexoTreskAppDelegate;
using vexo::app::test::AppTestModel;
using vexo::viewmodel::StudioRuntime;

// A runtime with the Qt main-thread executor, threaded lanes and the desktop workspace; ports not
// set here keep their defaults. The delegate receives it by move.
std::unique_ptr<VexoTreskAppDelegate> makeAppDelegate()
{
    StudioRuntime runtime;
    runtime.executor = std::make_shared<vexo::viewmodel::QtMainExecutor>();
    runtime.lanes = std::make_shared<vexo::viewmodel::ThreadedLanes>();
    runtime.ports.workspace = std::make_shared<vexo::viewmodel::DesktopWorkspace>();
    return std::make_unique<VexoTreskAppDelegate>(std::move(runtime));
}

// The delegate is created at member initialization but not launched, so tests can act before
// launching. TearDown runs the termination path and then destroys the delegate.
class VexoTreskAppDelegateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (delegate_) {
            delegate_->applicationWillTerminate();
            delegate_.reset();
        }
    }

    // Launch happens only when a test calls this.
    VexoTreskAppDelegate& launched()
    {
        delegate_->applicationDidFinishLaunching();
        return *delegate_;
    }

    // nullptr until launch creates the window controller.
    QMainWindow* window() const
    {
        auto* controller = delegate_->studioWindowController();
        return controller ? controller->window() : nullptr;
    }

    VirtualLocation activeLocation() const { return delegate_->viewModel().activePane().currentLocation(); }
    // Whether a path is a folder is looked up on a lane: the commands land a moment later, in order.
    bool arrivesAt(const VirtualLocation& location) const
    {
        return vexo::app::test::AppTestModel::waitFor([&] { return activeLocation() == location; });
    }

    // The path goes into the query unescaped.
    static std::string openURL(const std::string& path) { return "vexotresk://open?path=" + path; }

    vexo::test::TestDir dir_;
    std::unique_ptr<VexoTreskAppDelegate> delegate_ = makeAppDelegate();
};

// Before launch there is no window and no model callback. After launch the window is visible, the
// model's callbacks are set, the menu bar controller exists and the suite bus is listened on.
// Closing the last window does not end the app.
TEST_F(VexoTreskAppDelegateTest, LaunchingOpensTheWindowAndSetsTheCallbacks)
{
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(delegate_->viewModel().onOpenStudioRequested);
    launched();
    EXPECT_TRUE(delegate_->hasLaunched());
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(delegate_->viewModel().onOpenStudioRequested);
    EXPECT_TRUE(delegate_->viewModel().onHideDockIconChanged);
    EXPECT_TRUE(delegate_->viewModel().onQuickLookRequested);
    EXPECT_NE(delegate_->menuBarController(), nullptr);
    EXPECT_TRUE(delegate_->isListeningOnSuiteBus());
    EXPECT_FALSE(VexoTreskAppDelegate::applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(VexoTreskAppDelegateTest, TheMenuTitlesFollowALanguageChange)
{
    launched();
    ASSERT_NE(window(), nullptr);
    const auto titles = [this] {
        QStringList shown;
        for (QAction* menu : window()->menuBar()->actions()) {
            shown << menu->text();
        }
        return shown;
    };
    ASSERT_TRUE(titles().contains(QStringLiteral("File"))) << titles().join(u',').toStdString();
    // The language changes through the model's settings alone; no explicit refresh call is made,
    // so the delegate must pass the change on.
    delegate_->viewModel().settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    EXPECT_TRUE(vexo::app::test::AppTestModel::waitFor([&] { return titles().contains(QStringLiteral("Dosya")); }))
        << titles().join(u',').toStdString();
}

// The model's preview request opens the preview window with both files as file URLs in the order
// given; the window is titled after the first file.
TEST_F(VexoTreskAppDelegateTest, TheModelsPreviewRequestShowsThePreviewWindowWithItsItems)
{
    const std::string first = dir_.makeFile("first.txt", "one");
    const std::string second = dir_.makeFile("second.txt", "two");
    launched();
    delegate_->viewModel().onQuickLookRequested({first, second});
    vexo::app::QuickLookWindow* preview = delegate_->studioWindowController()->quickLookWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(delegate_->studioWindowController()->quickLookURLs(),
              (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(first)),
                           QUrl::fromLocalFile(QString::fromStdString(second))}));
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("first.txt"));
}

// Two URLs in one call run in the order given, so the second folder ends up active. The recent
// list puts the newest first: `second` at 0, `first` at 1. Reversing the order leaves `first`
// active.
TEST_F(VexoTreskAppDelegateTest, OpenEventsRunInTheOrderGivenEachAsItsOwnCommand)
{
    const std::string first = dir_.makeFolder("first");
    const std::string second = dir_.makeFolder("second");
    launched();
    delegate_->applicationOpenURLs({openURL(first), vexo::app::LaunchArguments::fileURL(second)});
    ASSERT_TRUE(arrivesAt(VirtualLocation::local(second)));
    EXPECT_EQ(activeLocation(), VirtualLocation::local(second));
    const auto& recent = delegate_->viewModel().recentFolderPaths.get();
    // Recorded once each folder is known to be there.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return recent.size() >= 2 && recent[0] == second; }));
    EXPECT_EQ(recent[0], second);
    EXPECT_EQ(recent[1], first);

    delegate_->applicationOpenURLs({vexo::app::LaunchArguments::fileURL(second), openURL(first)});
    ASSERT_TRUE(arrivesAt(VirtualLocation::local(first)));
    EXPECT_EQ(activeLocation(), VirtualLocation::local(first));
}

// After a valid open the window is closed. Each unknown host, foreign scheme, file URL with a
// host, or bad percent escape must leave the window hidden and the location where it was.
TEST_F(VexoTreskAppDelegateTest, AnUnknownHostOrSchemeDoesNothingAtAll)
{
    const std::string folder = dir_.makeFolder("kept");
    launched();
    delegate_->applicationOpenURLs({openURL(folder)});
    ASSERT_TRUE(arrivesAt(VirtualLocation::local(folder)));
    window()->close();
    const std::string unknown[] = {"vexotresk://format?path=/", "https://example.invalid/x", "file://other/share",
                                   "vexotresk://open?path=%ZZ"};
    for (const std::string& url : unknown) {
        delegate_->applicationOpenURLs({url});
        EXPECT_FALSE(window()->isVisible()) << url;
        EXPECT_EQ(activeLocation(), VirtualLocation::local(folder)) << url;
    }
}

// A missing file still brings the window forward, and its folder path becomes the location even
// though that folder does not exist either.
TEST_F(VexoTreskAppDelegateTest, AFileURLOfAMissingItemStillBringsTheWindowForward)
{
    launched();
    window()->close();
    const std::string missing = dir_ / "missing/item.txt";
    delegate_->applicationOpenURLs({vexo::app::LaunchArguments::fileURL(missing)});
    EXPECT_TRUE(window()->isVisible());
    ASSERT_TRUE(arrivesAt(VirtualLocation::local(dir_ / "missing")));
    EXPECT_EQ(activeLocation(), VirtualLocation::local(dir_ / "missing"));
}

// Requests made before launch are held, so no window appears and the location stays put. After
// launch both run in order, leaving `second` active, and the window is shown even with
// `startInMenuBarOnly` set.
TEST_F(VexoTreskAppDelegateTest, RequestsBeforeLaunchingWaitForItAndKeepTheirOrder)
{
    const std::string first = dir_.makeFolder("early1");
    const std::string second = dir_.makeFolder("early2");
    delegate_->viewModel().settings.modify([](TreskSettings& settings) { settings.startInMenuBarOnly = true; });
    delegate_->handleRequest(SingleInstanceRequest{{openURL(first)}, ""});
    delegate_->handleRequest(SingleInstanceRequest{{vexo::app::LaunchArguments::fileURL(second)}, ""});
    EXPECT_EQ(window(), nullptr);
    EXPECT_NE(activeLocation(), VirtualLocation::local(first));
    launched();
    ASSERT_TRUE(arrivesAt(VirtualLocation::local(second)));
    EXPECT_EQ(activeLocation(), VirtualLocation::local(second));
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
}

// Each request holds `kMaxURLs` URLs: `kMaxURLs - 5` copies of folder 0 plus folders 1 to 5. The
// duplicates open once, and only four distinct folders (0 to 3) are opened, so folder 3 ends
// active. Folders 4 and 5 are left out of each of the 52 requests: 52 × 2 = 104 items, reported in
// a single log line.
TEST_F(VexoTreskAppDelegateTest, ABurstOfRequestsOpensEachItemOnceAndAtMostFourPanesWorth)
{
    launched();
    std::vector<std::string> folders;
    for (int i = 0; i < 6; ++i) {
        folders.push_back(dir_.makeFolder("burst" + std::to_string(i)));
    }
    SingleInstanceRequest request;
    for (std::size_t i = 0; i < SingleInstanceRequest::kMaxURLs - 5; ++i) {
        request.urls.push_back(vexo::app::LaunchArguments::fileURL(folders[0]));
    }
    for (std::size_t i = 1; i < folders.size(); ++i) {
        // The trailing slash must still lead to the same folder, since `arrivesAt` checks a
        // location without one.
        request.urls.push_back(vexo::app::LaunchArguments::fileURL(folders[i] + "/"));
    }
    for (int launch = 0; launch < 52; ++launch) {
        delegate_->handleRequest(request);
    }
    ASSERT_TRUE(arrivesAt(VirtualLocation::local(folders[3])));
    auto leftOutLines = [] {
        // The test reads the log file itself, which the window never does on its GUI thread.
        const vexo::VexoMainThreadMark asTheTest(false);
        std::vector<std::string> lines;
        // Scans only the 200 most recent entries for "left out " lines.
        for (const VexoLogEntry& entry : VexoAppLogger::shared("VexoTresk").recentEntries(200, VexoLogLevel::debug)) {
            if (entry.message.starts_with("left out ")) {
                lines.push_back(entry.message);
            }
        }
        return lines;
    };
    // Counts from here so earlier lines in the shared log do not affect the test.
    const std::size_t linesBefore = leftOutLines().size();
    // One line once the burst is over, counting the two folders of every request.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return leftOutLines().size() == linesBefore + 1; },
                                      std::chrono::milliseconds(5000)));
    EXPECT_TRUE(leftOutLines().back().starts_with("left out 104 item(s)")) << leftOutLines().back();
    EXPECT_EQ(activeLocation(), VirtualLocation::local(folders[3]));

    // A later burst starts afresh.
    delegate_->handleRequest(SingleInstanceRequest{{vexo::app::LaunchArguments::fileURL(folders[5])}, ""});
    EXPECT_TRUE(arrivesAt(VirtualLocation::local(folders[5])));
}

// The offscreen test run has no status item, so starting in the menu bar only still opens the
// window.
TEST_F(VexoTreskAppDelegateTest, WithoutATrayStartingInTheMenuBarOnlyStillOpensTheWindow)
{
    delegate_->viewModel().settings.modify([](TreskSettings& settings) { settings.startInMenuBarOnly = true; });
    launched();
    ASSERT_FALSE(delegate_->menuBarController()->hasStatusItem());
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
}

// A reopen request after closing shows the same window object again. A reopen while the window is
// minimized returns true and restores it.
TEST_F(VexoTreskAppDelegateTest, AReopenShowsTheSameWindowAgain)
{
    launched();
    QMainWindow* first = window();
    first->close();
    delegate_->handleRequest(SingleInstanceRequest{});
    EXPECT_EQ(window(), first);
    EXPECT_TRUE(first->isVisible());
    first->showMinimized();
    EXPECT_TRUE(delegate_->applicationShouldHandleReopen(true));
    EXPECT_FALSE(first->isMinimized());
}

// Hiding the Dock icon before launch gives the accessory policy with one change. Reporting the
// same value again changes nothing, and false switches back to regular for a second change. The
// window stays visible throughout.
TEST_F(VexoTreskAppDelegateTest, TheDockIconSettingChangesThePolicyOnlyWhenItDiffers)
{
    delegate_->viewModel().settings.modify([](TreskSettings& settings) { settings.hideDockIcon = true; });
    launched();
    EXPECT_EQ(delegate_->activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(delegate_->activationPolicyChanges(), 1);
    delegate_->viewModel().onHideDockIconChanged(true);
    EXPECT_EQ(delegate_->activationPolicyChanges(), 1);
    delegate_->viewModel().onHideDockIconChanged(false);
    EXPECT_EQ(delegate_->activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(delegate_->activationPolicyChanges(), 2);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
}

// Terminating without ever launching still writes the state file and stops listening on the suite
// bus. TearDown calls termination once more afterwards.
TEST_F(VexoTreskAppDelegateTest, TerminationSavesTheStateWithNoWindowEverShown)
{
    const std::filesystem::path state
        = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vexora" / "VexoTresk" / "state.json";
    std::filesystem::remove(state);
    delegate_->viewModel().settings.modify([](TreskSettings& settings) { settings.showHiddenFiles = true; });
    delegate_->applicationWillTerminate();
    EXPECT_EQ(window(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(state));
    EXPECT_FALSE(delegate_->isListeningOnSuiteBus());
    // A second call (the loop's end after the quit signal) does nothing more.
    delegate_->applicationWillTerminate();
}

} // namespace
