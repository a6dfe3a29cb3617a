// The tray popover in a real popup window on a real X server with a window manager and a panel tray: the
// tray controller of the test's own process opens it, xdotool clicks its buttons as a user would, and a
// screenshot of the desktop with the popup open is left for a person to look at. The model is real, on the
// manual executor and lanes, with its state file under the test's home.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"
#include "Support/XvfbDesktop.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Controllers/MenuBarTreskController.h"
#include "VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarFavoriteRow.h"
#include "VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarTreskPopoverView.h"

namespace {

using vexo::app::MenuBarTreskController;
using vexo::app::MenuBarTreskPopoverView;
using vexo::app::test::XvfbDesktop;
using vexo::viewmodel::test::StudioFixture;

// One X server for the whole run: the application object is made once, on it.
XvfbDesktop* gTrayDesktop = nullptr;

class TrayPopoverEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gTrayDesktop || !gTrayDesktop->isReady()) {
            GTEST_SKIP() << "no X server: " << (gTrayDesktop ? gTrayDesktop->failure() : "Xvfb is not installed");
        }
        ASSERT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "the panel has no tray";
        TreskPersistedState state = StudioFixture::quietState();
        state.settings.language = VexoLanguage::en;
        studio_.start(state);
        studio_.settle();
        modelSignals_ = std::make_unique<vexo::app::TreskModelSignals>(model());
        controller_ = std::make_unique<MenuBarTreskController>(*modelSignals_);
        QObject::connect(controller_.get(), &MenuBarTreskController::openStudioRequested, [this] { ++opened_; });
        ASSERT_TRUE(controller_->hasStatusItem());
        // The popup hangs from the icon once the panel has embedded it and moved it to its place (at first
        // the icon's window stands at the origin).
        ASSERT_TRUE(spinUntil([this] {
            const QRect icon = controller_->statusItem()->geometry();
            return !icon.isEmpty() && icon.topLeft() != QPoint(0, 0);
        }));
    }

    void TearDown() override { controller_.reset(); }

    vexo::viewmodel::TreskStudioViewModel& model() { return *studio_.model; }

    static bool spinUntil(const std::function<bool()>& done, int milliseconds = 10'000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > milliseconds) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    static void spin(int milliseconds)
    {
        spinUntil([] { return false; }, milliseconds);
    }

    // Opens the popup as the icon's click does; the launcher inside it.
    MenuBarTreskPopoverView* openPopover()
    {
        controller_->togglePopover();
        QWidget* popup = controller_->popover();
        if (!popup || !spinUntil([popup] { return popup->isVisible(); })) {
            return nullptr;
        }
        // Mapped and painted before anything is clicked or pictured.
        spin(400);
        return popup->findChild<MenuBarTreskPopoverView*>();
    }

    // A click of the real pointer on the middle of the widget.
    static void clickOn(const QWidget& widget)
    {
        const QPoint centre = widget.mapToGlobal(widget.rect().center());
        const auto result = gTrayDesktop->run({"xdotool", "mousemove", std::to_string(centre.x()),
                                               std::to_string(centre.y()), "click", "1"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }

    StudioFixture studio_;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals_;
    std::unique_ptr<MenuBarTreskController> controller_;
    int opened_ = 0;
};

TEST_F(TrayPopoverEndToEnd, ThePopupHoldsTheLauncherAndALayoutButtonSwitchesClosesAndOpensTheStudio)
{
    MenuBarTreskPopoverView* view = openPopover();
    ASSERT_NE(view, nullptr);
    QWidget* popup = controller_->popover();
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(popup->size(), QSize(MenuBarTreskController::kPopupWidth, MenuBarTreskController::kPopupHeight));
    EXPECT_EQ(view->geometry(), popup->rect()) << "the launcher fills the popup";
    const QRect icon = controller_->statusItem()->geometry();
    EXPECT_GE(popup->geometry().top(), icon.bottom());
    EXPECT_TRUE(popup->geometry().left() <= icon.center().x() && icon.center().x() <= popup->geometry().right())
        << "under the icon";
    // The four layouts share the row equally.
    for (int index = 1; index < 4; ++index) {
        EXPECT_LE(std::abs(view->layoutButton(index)->width() - view->layoutButton(0)->width()), 1) << index;
    }
    EXPECT_EQ(view->favoriteRows().size(), std::min<std::size_t>(model().favorites->size(), 6));
    gTrayDesktop->screenshot("tray-popover");

    clickOn(*view->layoutButton(3));
    ASSERT_TRUE(spinUntil([this] { return controller_->popover() == nullptr; }));
    EXPECT_EQ(*model().layoutMode, PaneLayoutMode::quad);
    EXPECT_EQ(opened_, 1);
    model().waitForPendingWrites();
    EXPECT_EQ(studio_.readState()->settings.defaultLayout, PaneLayoutMode::quad);
}

TEST_F(TrayPopoverEndToEnd, AFavouriteClickedInThePopupOpensThereAndLeadsTheRecentFolders)
{
    const std::string target = studio_.dir.makeFolder("home/Projects");
    model().favorites = std::vector<FavoritePlace>{
        {"00000000-0000-4000-8000-000000000001", "Home", studio_.home, "house.fill"},
        {"00000000-0000-4000-8000-000000000002", "Projects", target, "hammer.fill"},
    };
    MenuBarTreskPopoverView* view = openPopover();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->favoriteRows().size(), 2u);

    clickOn(*view->favoriteRows()[1]);
    ASSERT_TRUE(spinUntil([this] { return controller_->popover() == nullptr; }));
    EXPECT_EQ(model().activePane().currentLocalDirectory(), std::optional<std::string>(target));
    ASSERT_FALSE(model().recentFolderPaths->empty());
    EXPECT_EQ(model().recentFolderPaths->front(), target);
    EXPECT_EQ(opened_, 1);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<XvfbDesktop> desktop;
    // Listing the tests needs no X server.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing && !XvfbDesktop::missingProgram() && std::system("command -v xdotool > /dev/null") == 0) {
        XvfbDesktop::Options options;
        options.width = 1280;
        options.height = 800;
        desktop = std::make_unique<XvfbDesktop>(options);
        gTrayDesktop = desktop.get();
    }
    if (gTrayDesktop && gTrayDesktop->isReady()) {
        ::setenv("DISPLAY", gTrayDesktop->display().c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", gTrayDesktop && gTrayDesktop->isReady() ? "xcb" : "offscreen", 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
