// The credits pill and its wallet popover as a real popup on the private X server of this suite: the
// pointer is moved and clicked by xdotool, so the clicks come from the server as a person's would.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/Gui/QtEventLoopExecutor.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKitTests/FakeGateway.h"
#include "VexoKitUI/UI/Internal/VexoCreditsHeaderPillUIState.h"
#include "VexoKitUI/UI/VexoCreditsHeaderPill.h"
#include "VexoKitUI/UI/VexoCreditsWalletPopover.h"

namespace {

// The command runs through the shell, so the result is false both when xdotool fails and when it
// cannot be started. --sync makes xdotool wait until the pointer has reached the point before it
// clicks, so the click cannot land at the old position.
bool pressAt(const QPoint& global)
{
    const std::string command = "xdotool mousemove --sync " + std::to_string(global.x()) + " "
        + std::to_string(global.y()) + " click 1";
    return std::system(command.c_str()) == 0;
}

TEST(CreditsPillOnX11, ThePillOpensItsPopoverAndAClickOutsideOrOnThePillClosesIt)
{
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "no Xvfb on this machine (package xvfb)";
    }
    // A missing xdotool skips the test rather than failing it, the same way a missing X server
    // does.
    if (std::system("command -v xdotool > /dev/null") != 0) {
        GTEST_SKIP() << "no xdotool on this machine (package xdotool)";
    }
    vexo::test::TestDir dir;
    vexo::test::EnvironmentOverride data("XDG_DATA_HOME", (dir / "data").c_str());
    vexo::test::FakeGateway gateway;
    vexo::test::EnvironmentOverride api("VEXORA_API_URL", gateway.baseURL().c_str());
    gateway.script("GET /v1/me", {200, R"({"available_micros":12500000,"credit_unit_micros":1000000,)"
                                       R"("email":"ada@example.org","current_app_budget":{"app":"VexoTresk",)"
                                       R"("daily_limit_credits":10,"spent_today_credits":4,"monthly_limit_credits":100,)"
                                       R"("spent_month_credits":31}})"});
    gateway.script("GET /v1/ai/models", {200, R"({"credit_unit_micros":1000000,"providers":[],"aliases":[]})"});
    auto manager = std::make_shared<VexoCreditsAccountManager>();
    manager->saveToken("vxo_live");
    auto store = std::make_shared<VexoCreditsAccountStore>(manager, std::make_shared<vexo::test::QtEventLoopExecutor>());
    bool refreshed = false;
    // The refresh finishes asynchronously. qWaitFor keeps the event loop running for up to 10 s
    // until the callback sets refreshed.
    store->refresh([&] { refreshed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed; }, 10000));
    ASSERT_TRUE(*store->isSignedIn);

    QWidget window;
    window.setGeometry(40, 30, 560, 640);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(30, 34, 52));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // The pill is a child of the window, so it is destroyed with the window when the test returns.
    auto* pill = new VexoCreditsHeaderPill(store, QColor(56, 232, 255), VexoLanguage::en, &window);
    pill->move(200, 12);
    pill->resize(pill->sizeHint());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    // Global coordinates, because xdotool moves the pointer in screen coordinates. The value is
    // taken once: the window is not moved afterwards.
    const QPoint pillCentre = pill->mapToGlobal(pill->rect().center());

    // Open, then close with a click outside.
    ASSERT_TRUE(pressAt(pillCentre));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pill->popover() && pill->popover()->isVisible(); }, 5000));
    auto* popover = pill->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QTest::qWait(150);
    EXPECT_TRUE(popover->arrowOnTop());
    EXPECT_EQ(popover->width(), VexoCreditsWalletPopover::panelWidth);
    // The popover's top edge may be no higher than the pill's bottom edge, with one pixel of
    // slack. In other words it opens below the pill, which agrees with arrowOnTop.
    EXPECT_GE(popover->geometry().top(), pill->mapToGlobal(QPoint(0, pill->height())).y() - 1);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    shot.save(QString(VEXO_TEST_OUTPUT_DIR) + "/x11-credits-popover.png");
    // Window point (530, 620) lies near the lower right of the 560 x 640 window. That is far from
    // the pill at (200, 12) and outside the popover.
    ASSERT_TRUE(pressAt(window.mapToGlobal(QPoint(530, 620))));
    // The wait is on the UI state's presented flag rather than on widget visibility. Visibility is
    // checked separately after a short settle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pill->uiState().isPopoverPresented(); }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(!pill->popover() || !pill->popover()->isVisible());

    // Open, then a click on the pill closes it and does not open it again.
    ASSERT_TRUE(pressAt(pillCentre));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pill->popover() && pill->popover()->isVisible(); }, 5000));
    QTest::qWait(150);
    // A second click on the pill while the popover is open must only close it.
    ASSERT_TRUE(pressAt(pillCentre));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pill->uiState().isPopoverPresented(); }, 5000));
    QTest::qWait(300);
    EXPECT_FALSE(pill->uiState().isPopoverPresented());
    EXPECT_TRUE(!pill->popover() || !pill->popover()->isVisible());
}

} // namespace
