// The studio window's controller: one window for the life of the process, never smaller than its minimum,
// its frame kept across runs and put back only onto a screen that is there.
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "Support/WindowTestSupport.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowFrame.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"
#include "VexoTreskApp/Views/Window/TreskHeaderBarView.h"
#include "VexoTreskApp/Views/Window/TreskPaneCanvasView.h"

namespace {

using vexo::app::TreskStudioWindowController;
using vexo::app::test::AppTestModel;
namespace Frame = vexo::app::TreskStudioWindowFrame;

class StudioWindowControllerTest : public ::testing::Test {
protected:
    // Clearing the kept frame both before and after each test means no frame saved by one test
    // decides where the next test's window opens.
    void SetUp() override { vexo::app::test::forgetStudioWindowFrame(); }
    void TearDown() override { vexo::app::test::forgetStudioWindowFrame(); }

    // A new fixture object, and so a new model, is built for each test, and every controller in
    // that test is given this model.
    AppTestModel fixture;
};

TEST_F(StudioWindowControllerTest, PresentingTwiceKeepsTheOneWindowAndItsMinimum)
{
    TreskStudioWindowController controller(fixture.model());
    // Building the controller makes no window: the window exists only after the first
    // presentWindow.
    EXPECT_EQ(controller.window(), nullptr);
    controller.presentWindow();
    QMainWindow* first = controller.window();
    ASSERT_NE(first, nullptr);
    // The content's own minimum: what its compact form needs.
    EXPECT_EQ(first->minimumSize(), controller.studioView()->minimumSizeHint());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("VexoTresk — by Vexora"));
    // Closing only hides the window: the pointer stays valid, and the next presentWindow shows
    // this same object again instead of making another.
    first->close();
    EXPECT_FALSE(first->isVisible());
    controller.presentWindow();
    EXPECT_EQ(controller.window(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(StudioWindowControllerTest, TheWindowIsFramelessWithTheStudioViewAndItsHeaderAndNoMenuOfItsOwn)
{
    TreskStudioWindowController controller(fixture.model());
    controller.presentWindow();
    QMainWindow* window = controller.window();
    // The window has no system frame: its header row stands in for a title bar, with the window
    // buttons floating over it.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->centralWidget(), controller.studioView());
    ASSERT_NE(controller.studioView()->headerBar(), nullptr);
    // toolbarIdentifier reads back the identifier that the unified titlebar put on this window, so
    // equality shows the titlebar was installed on it.
    EXPECT_EQ(VexoUnifiedTitlebar::toolbarIdentifier(window), std::string(vexoUnifiedTitlebarIdentifier));
    EXPECT_EQ(window->menuWidget(), nullptr);
    // The header's content keeps clear of the window buttons that float over its row.
    const VexoWindowButton* zoom = vexoStandardWindowButton(window, VexoWindowButton::Kind::zoom);
    ASSERT_NE(zoom, nullptr);
    // The header's content is placed only once layout has run, so the check is polled rather than
    // made once: the content's left edge, in window coordinates, must lie at or right of the zoom
    // button's right edge.
    EXPECT_TRUE(AppTestModel::waitFor([&] {
        const QWidget* content = controller.studioView()->headerBar()->content();
        return content->mapTo(window, QPoint(0, 0)).x() >= zoom->mapTo(window, QPoint(0, 0)).x() + zoom->width();
    }));
    // The zoom button's top is above the header's bottom edge, so the button sits inside the
    // header row and not below it.
    EXPECT_LT(zoom->mapTo(window, QPoint(0, 0)).y(), controller.studioView()->headerBar()->height());
}

TEST_F(StudioWindowControllerTest, AControllerCanShareTheModelsOneSignalsBridge)
{
    // One bridge is made outside the controller, and the controller built from it uses it rather
    // than making its own, as the address comparison shows.
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    {
        TreskStudioWindowController controller(modelSignals);
        EXPECT_EQ(&controller.modelSignals(), &modelSignals);
        controller.presentWindow();
        // The check follows with no wait, so the layout change must reach the pane canvas through
        // the shared bridge at once.
        fixture.model().setLayoutMode(PaneLayoutMode::quad);
        EXPECT_EQ(controller.studioView()->paneCanvas()->shownLayout(), PaneLayoutMode::quad);
    }
    // The bridge outlives the controller and its window, and still tells.
    int heard = 0;
    // The lambda captures heard by reference, and context is the receiver of the connection. It is
    // destroyed before heard, because locals go in reverse order, which ends the connection first.
    QObject context;
    QObject::connect(&modelSignals, &vexo::app::TreskModelSignals::studioChanged, &context,
                     [&](vexo::viewmodel::StudioProperty) { ++heard; });
    // Going back to single must raise studioChanged at least once. The count is checked as more
    // than zero, not as an exact number.
    fixture.model().setLayoutMode(PaneLayoutMode::single);
    EXPECT_GT(heard, 0);
}

TEST_F(StudioWindowControllerTest, TheWindowCannotBeMadeSmallerThanItsMinimum)
{
    TreskStudioWindowController controller(fixture.model());
    controller.presentWindow();
    QMainWindow* window = controller.window();
    const QSize minimum = controller.studioView()->minimumSizeHint();
    // 200 by 150 is below the minimum, so the resize is held back and each side ends no smaller
    // than the content's minimum size hint.
    window->resize(200, 150);
    EXPECT_GE(window->width(), minimum.width());
    EXPECT_GE(window->height(), minimum.height());
}

TEST_F(StudioWindowControllerTest, ClosingKeepsTheContentAsItWas)
{
    TreskStudioWindowController controller(fixture.model());
    controller.presentWindow();
    // The view's address is kept across a close and a present: the same view is still the central
    // widget, so whatever it showed survives the close.
    vexo::app::MainTreskStudioView* view = controller.studioView();
    controller.window()->close();
    controller.presentWindow();
    EXPECT_EQ(controller.studioView(), view);
    EXPECT_EQ(controller.window()->centralWidget(), view);
}

TEST_F(StudioWindowControllerTest, PresentingAMinimisedWindowRestoresIt)
{
    TreskStudioWindowController controller(fixture.model());
    controller.presentWindow();
    controller.window()->showMinimized();
    ASSERT_TRUE(controller.window()->isMinimized());
    // Presenting a minimised window takes it out of the minimised state as well as showing it.
    controller.presentWindow();
    EXPECT_FALSE(controller.window()->isMinimized());
    EXPECT_TRUE(controller.window()->isVisible());
}

TEST_F(StudioWindowControllerTest, TheFrameIsKeptWhenTheWindowIsHiddenAndShortlyAfterAMove)
{
    TreskStudioWindowController controller(fixture.model());
    controller.presentWindow();
    // A move by 7 to the right and 5 down, with the size unchanged, so anything saved here can
    // come only from the move.
    const QRect moved(controller.window()->geometry().translated(7, 5));
    controller.window()->setGeometry(moved);
    // After a move the frame is saved a short while later, not at once, so the store is polled
    // until the kept frame equals the moved one.
    EXPECT_TRUE(AppTestModel::waitFor([&] {
        const auto saved = Frame::load(vexo::DefaultsStore::standard());
        return saved && saved->frame == moved;
    }));
    const QRect resized(moved.topLeft(), moved.size() + QSize(30, 20));
    controller.window()->setGeometry(resized);
    // Hiding saves at once: the load right after it has no wait and must already see the resized
    // frame, not the moved one before it.
    controller.window()->hide();
    const auto saved = Frame::load(vexo::DefaultsStore::standard());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->frame, resized);
    // The screen's name is kept with the frame so a later restore can tell whether that screen is
    // still there.
    EXPECT_EQ(saved->screen, controller.window()->screen()->name());
}

// The offscreen platform's own screen is smaller than the window's minimum: the frame cases run again in a
// child of this suite on two desktop-sized screens (the test main fixes the platform's name, its argument
// still takes a screen layout), "DP-1" (primary) and "HDMI-2" to its right.
constexpr char kDesktopScreensVariable[] = "VEXO_STUDIO_WINDOW_DESKTOP_SCREENS";
const QRect kPrimaryScreen(0, 0, 1920, 1080);
// The second screen starts at x 1920, right after the primary's last column, with a different
// height, 1024 against 1080.
const QRect kSecondScreen(1920, 0, 1280, 1024);

// Writes a two-screen layout as JSON, then runs this same test binary again. The child uses the
// offscreen platform with that config, a filter that picks only the StudioWindowOnDesktopScreens
// tests, and the variable set so they run instead of skipping.
TEST(StudioWindowControllerScreens, FramesOnDesktopSizedScreens)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString configPath = folder.filePath(QStringLiteral("screens.json"));
    QJsonArray screens;
    for (const auto& [name, geometry] : {std::pair{QStringLiteral("DP-1"), kPrimaryScreen},
                                          std::pair{QStringLiteral("HDMI-2"), kSecondScreen}}) {
        // Each screen is given 96 logical DPI and a device pixel ratio of 1, so logical and device
        // pixels match and the rects compare without scaling.
        screens.append(QJsonObject{{"name", name},
                                   {"x", geometry.x()},
                                   {"y", geometry.y()},
                                   {"width", geometry.width()},
                                   {"height", geometry.height()},
                                   {"logicalDpi", 96},
                                   {"logicalBaseDpi", 96},
                                   {"dpr", 1}});
    }
    QFile config(configPath);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // windowFrameMargins is set to false, turning off the offscreen platform's frame margins, so
    // the geometry the tests set is the geometry they read back.
    config.write(QJsonDocument(QJsonObject{{"screens", screens}, {"windowFrameMargins", false}}).toJson());
    config.close();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kDesktopScreensVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Merged channels put the child's stdout and stderr into one readAll, and that text is shown
    // when a check fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StudioWindowOnDesktopScreens.*"), QStringLiteral("-platform"),
                 QStringLiteral("offscreen:configfile=") + configPath});
    // If the child does not finish within 60 seconds, this assertion fails and the output is not
    // read.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 alone would also pass if every child test skipped or the filter matched nothing,
    // since both print 0 passed. Asking for 4 passed shows all four desktop-screen tests really
    // ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 4 tests"))) << output.toStdString();
}

class StudioWindowOnDesktopScreens : public StudioWindowControllerTest {
protected:
    void SetUp() override
    {
        // Without the variable this is the parent on the default offscreen screen, which is
        // smaller than the minimum, so the test is skipped.
        if (!qEnvironmentVariableIsSet(kDesktopScreensVariable)) {
            GTEST_SKIP() << "runs in the child of StudioWindowControllerScreens.FramesOnDesktopSizedScreens";
        }
        // Confirms that the child really got the two-screen layout with DP-1 as primary before any
        // frame is asserted; only then does the base SetUp clear the kept frame.
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        ASSERT_EQ(QGuiApplication::primaryScreen()->name(), QStringLiteral("DP-1"));
        StudioWindowControllerTest::SetUp();
    }
};

TEST_F(StudioWindowOnDesktopScreens, TheFirstFrameIsTheInitialSizeCentredOnThePrimaryScreen)
{
    TreskStudioWindowController controller(fixture.model());
    controller.presentWindow();
    // 1420 by 860 is the first size. On a 1920 by 1080 available area starting at the origin,
    // QRect's centre is (959, 539), so the window lands at (250, 110).
    QRect expected(QPoint(), QSize(1420, 860));
    expected.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(controller.window()->geometry(), expected);
}

TEST_F(StudioWindowOnDesktopScreens, AResizedFrameSurvivesANewController)
{
    const QRect resized(100, 80, 1200, 700);
    {
        TreskStudioWindowController controller(fixture.model());
        controller.presentWindow();
        controller.window()->setGeometry(resized);
        // Closing hides and saves the frame. The controller then goes out of scope, so the next
        // controller can only get this frame from the store.
        controller.window()->close();
    }
    TreskStudioWindowController next(fixture.model());
    next.presentWindow();
    EXPECT_EQ(next.window()->geometry(), resized);
}

TEST_F(StudioWindowOnDesktopScreens, AFrameOnTheSecondScreenComesBackThere)
{
    // It spans x 1960 to 3059 and y 60 to 759, entirely inside HDMI-2, which runs from x 1920 to
    // 3199 and y 0 to 1023, so it comes back unchanged.
    const QRect onSecond(kSecondScreen.x() + 40, 60, 1100, 700);
    // Writes the frame straight to the store, the way an earlier run would leave it, with no
    // window ever having been there.
    ASSERT_TRUE(Frame::save(vexo::DefaultsStore::standard(), {onSecond, QStringLiteral("HDMI-2")}));
    TreskStudioWindowController controller(fixture.model());
    controller.presentWindow();
    EXPECT_EQ(controller.window()->geometry(), onSecond);
    EXPECT_EQ(controller.window()->screen()->name(), QStringLiteral("HDMI-2"));
}

TEST_F(StudioWindowOnDesktopScreens, AFrameOnAScreenThatIsGoneIsCentredOnThePrimaryOne)
{
    // Where a third screen to the right used to be.
    const QRect onGone(kSecondScreen.right() + 200, 100, 1000, 640);
    ASSERT_TRUE(Frame::save(vexo::DefaultsStore::standard(), {onGone, QStringLiteral("HDMI-9")}));
    TreskStudioWindowController controller(fixture.model());
    controller.presentWindow();
    QRect expected(QPoint(), onGone.size());
    // The gone screen's name matches no screen, so the size is kept and the frame is centred on
    // the primary screen's full rect, which the test takes to be its available area here.
    expected.moveCenter(kPrimaryScreen.center());
    EXPECT_EQ(controller.window()->geometry(), expected);
    EXPECT_EQ(controller.window()->screen()->name(), QStringLiteral("DP-1"));
}

} // namespace
