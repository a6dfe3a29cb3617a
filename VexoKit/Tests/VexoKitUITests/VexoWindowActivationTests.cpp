/*
 * Tests the activation delegate and the launcher: the launch line built from bundle info, logging
 * on launch, and bringing forward the first window that can be main. That window is restored if
 * minimised, while tool panels and popups are skipped. Further tests cover posting a reopen notice
 * only when no window is visible, and installing the menu for an application's own delegate.
 * ReopenRecorder observes the default notification center for its own lifetime, so a test counts
 * only the notices posted while it lives. The window searches run over Qt's window list, so each
 * test keeps its windows on its own stack, and they are gone before the next test.
 */
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "VexoKit/Platform/NotificationCenter.h"
#include "VexoKit/Platform/OsRelease.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoKitUI/Design/VexoWindowActivation.h"

namespace {

// Counts the reopen notices while it lives.
class ReopenRecorder {
public:
    // The observer lambda captures this, so a recorder must stay where it was built while
    // registered; copying or moving it would leave the callback pointing at the old object.
    ReopenRecorder()
        : token_(vexo::NotificationCenter::defaultCenter().addObserver(
              vexoReopenStudioWindow, [this](const vexo::Notification& note) {
                  ++count;
                  // Reopen notices are expected to carry no object.
                  EXPECT_FALSE(note.object.has_value());
              }))
    {
    }
    // Unregistering here is what lets the inner scope of the reopen test end without later notices
    // reaching a destroyed counter.
    ~ReopenRecorder() { vexo::NotificationCenter::defaultCenter().removeObserver(token_); }
    int count = 0;

private:
    vexo::NotificationCenter::Token token_;
};

// A tool window: what the kit's floating panels are.
std::unique_ptr<QWidget> showPanel()
{
    // A parentless tool window; the caller owns it through the returned pointer, and the tests use
    // it as a window that must never be taken for the main one.
    auto panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    panel->resize(200, 100);
    panel->show();
    return panel;
}

TEST(VexoWindowActivation, LaunchLineNamesTheApplicationItsVersionAndTheSystem)
{
    using Info = std::map<std::string, vexo::Bundle::InfoValue>;
    // The line ends with whatever the running system reports; the checks after the loop require
    // that text to be non-empty and free of "macOS".
    const std::string system = vexo::osrelease::prettyName();
    const struct {
        const char* label;
        Info info;
        std::string name;
        std::string line;
    } cases[] = {
        {"both names", Info{{"CFBundleDisplayName", std::string("Vexo Tresk")}, {"CFBundleName", std::string("VexoTresk")},
                            {"CFBundleShortVersionString", std::string("2.4.1")}, {"CFBundleVersion", std::string("241")}},
         "Vexo Tresk", "Vexo Tresk v2.4.1 (241) launched (" + system + ")"},
        {"bundle name only", Info{{"CFBundleName", std::string("VexoTresk")}, {"CFBundleDisplayName", 3.0}},
         "VexoTresk", "VexoTresk v1.0.0 (100) launched (" + system + ")"},
        {"empty display name counts", Info{{"CFBundleDisplayName", std::string()}, {"CFBundleName", std::string("X")}},
         "", " v1.0.0 (100) launched (" + system + ")"},
        {"no names", Info{}, program_invocation_short_name,
         std::string(program_invocation_short_name) + " v1.0.0 (100) launched (" + system + ")"},
    };
    for (const auto& c : cases) {
        const vexo::Bundle bundle{c.info, std::nullopt};
        EXPECT_EQ(VexoAppActivationDelegate::applicationName(bundle), c.name) << c.label;
        EXPECT_EQ(VexoAppActivationDelegate::launchLine(bundle), c.line) << c.label;
    }
    EXPECT_FALSE(system.empty());
    EXPECT_EQ(system.find("macOS"), std::string::npos);
}

TEST(VexoWindowActivation, LaunchingLogsAndBringsTheMainWindowForward)
{
    const vexo::Bundle bundle{{{"CFBundleDisplayName", std::string("Activation Probe")}}, std::nullopt};
    QMainWindow other;
    other.show();
    QMainWindow main;
    main.show();
    // Shown and then minimised while another window is made active, so the test can see both the
    // restore and the change of active window.
    main.showMinimized();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Shown last, so it is the newest window: the delegate must pass over it to reach main.
    auto panel = showPanel();

    VexoAppActivationDelegate delegate(bundle);
    delegate.applicationDidFinishLaunching();
    // The logger is looked up by the bundle's display name; the first entry returned must be the
    // launch line, at info level in the lifecycle category.
    const auto entries = VexoAppLogger::shared("Activation Probe").recentEntries(10, VexoLogLevel::debug);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].level, VexoLogLevel::info);
    EXPECT_EQ(entries[0].category, "lifecycle");
    EXPECT_EQ(entries[0].message, VexoAppActivationDelegate::launchLine(bundle));
    // The first window that can be main in Qt's window list (the newest first) comes forward a moment later,
    // restored; the panel, shown last, is left alone.
    ASSERT_EQ(VexoAppActivationDelegate::studioWindow(), &main);
    // Still minimised straight after the call: on launch, bringing the window forward is deferred
    // to the event loop.
    EXPECT_TRUE(main.isMinimized()) << "not at once";
    // QTRY_VERIFY spins the event loop until the condition holds or its timeout passes.
    QTRY_VERIFY(QApplication::activeWindow() == &main);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_FALSE(panel->isActiveWindow());
}

TEST(VexoWindowActivation, OnlyPanelsMeansNothingHappens)
{
    auto panel = showPanel();
    // Never shown: the call below must not show a window that cannot be main.
    auto popup = std::make_unique<QWidget>(nullptr, Qt::Popup);
    EXPECT_EQ(VexoAppActivationDelegate::studioWindow(), nullptr);
    // With no candidate window the call does nothing.
    VexoAppActivationDelegate::bringStudioWindowToFront();
    EXPECT_FALSE(panel->isActiveWindow());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(vexoCanBeMainWindow(panel.get()));
}

TEST(VexoWindowActivation, MinimisedMainWindowIsRestored)
{
    auto panel = showPanel();
    QMainWindow main;
    main.show();
    main.showMinimized();
    ASSERT_TRUE(main.isMinimized());
    // Called directly, the restore happens at once, unlike after launch; only the activation waits
    // for the window system.
    VexoAppActivationDelegate::bringStudioWindowToFront();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
}

TEST(VexoWindowActivation, ReopenPostsOnlyWithoutAVisibleWindow)
{
    VexoAppActivationDelegate delegate;
    {
        // Scoped so that this recorder and window are destroyed before the second half, where no
        // window is visible and a fresh recorder starts at zero.
        ReopenRecorder recorder;
        QMainWindow main;
        main.show();
        // True says windows are visible: the delegate handles the reopen but posts nothing.
        EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
        EXPECT_EQ(recorder.count, 0);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    ReopenRecorder recorder;
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    // Counted straight after the call with no event loop run, so the notice is delivered
    // synchronously, once.
    EXPECT_EQ(recorder.count, 1);
    // Pins the notice name, so renaming it fails here.
    EXPECT_STREQ(vexoReopenStudioWindow, "com.vexora.reopenStudioWindow");
}

// A delegate of the application's own, which handles windows itself.
class OwnDelegate : public VexoApplicationDelegate {
public:
    // Creates the panel before the window and queues exit(7) for the next pass of the event loop,
    // so run returns 7 once launching is done.
    void applicationDidFinishLaunching() override
    {
        ++launched;
        window = std::make_unique<QMainWindow>();
        panel = showPanel(); // shows first, and is no place for a menu bar
        window->show();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(7); });
    }
    int launched = 0;
    std::unique_ptr<QWidget> panel;
    std::unique_ptr<QMainWindow> window;
};

TEST(VexoAppKitLauncher, RunInstallsTheMenuForAnyDelegate)
{
    auto delegate = std::make_shared<OwnDelegate>();
    const int code = VexoAppKitLauncher::run("Vexo Tresk", delegate, [] { return VexoLanguage::en; }, {}, [] {},
                                             {}, std::nullopt, {}, "w", VexoModifierFlag::command);
    // run returns the event loop's exit code, here the 7 queued by the delegate.
    EXPECT_EQ(code, 7);
    EXPECT_EQ(delegate->launched, 1);
    // The launcher keeps shared ownership of the delegate after run returns.
    EXPECT_EQ(VexoAppKitLauncher::strongDelegate(), delegate);
    VexoAppMenuController* controller = VexoAppKitLauncher::strongMenuController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->mainMenu(), nullptr);
    // The panel was shown first, yet the menu bar goes to the QMainWindow.
    EXPECT_EQ(delegate->window->menuBar(), controller->mainMenu()) << "the first studio window gets the menu bar";
    EXPECT_EQ(controller->mainMenu()->actions().size(), 3);
    delegate->window.reset();
    // Destroying the window destroys the menu bar it held: the controller's pointer reads null and
    // its tables are empty.
    EXPECT_EQ(controller->mainMenu(), nullptr) << "the window owned it";
    EXPECT_EQ(controller->tableSizes(), VexoAppMenuController::TableSizes{});
    // The launcher keeps the delegate until the process ends, after the QApplication: it must hold no widget.
    delegate->panel.reset();
}

} // namespace
