// The window chrome on a real X server: a private Xvfb started here (the tests skip when there is none), with
// no window manager, so what the kit draws and places is what the server shows.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/Gui/ImageChecks.h"
#include "TestSupport/IsolatedHome.h"
#include "VexoKitUI/Design/VexoFloatingPanel.h"
#include "VexoKitUI/Design/VexoSystemWindowGestures.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

namespace {

// An Xvfb of our own on the first free display, ended when the run ends.
class PrivateXServer {
public:
    // Forks. The child execs Xvfb with -displayfd pointing at the pipe's write end, so Xvfb itself
    // picks a free display and writes its number there, ending with a newline. If exec fails, the
    // child exits with 127 and nothing is written. The empty result then makes start() return
    // false.
    bool start()
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            return false;
        }
        pid_ = ::fork();
        // fork returned 0, so this branch runs only in the child. It keeps only the write end of
        // the pipe.
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // fork failed, so there is no child. The write end was closed just above, and the read end
        // is closed here.
        if (pid_ < 0) {
            ::close(fds[0]);
            return false;
        }
        std::string display;
        char c = 0;
        // Reads one byte at a time up to the newline. Because the parent has closed its own write
        // end, the read returns EOF instead of blocking if Xvfb exits without writing.
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            display += c;
        }
        ::close(fds[0]);
        // An empty display means Xvfb never reported one. stop() signals and reaps the child so it
        // does not linger.
        if (display.empty()) {
            stop();
            return false;
        }
        display_ = ":" + display;
        return true;
    }

    // Sends SIGTERM and reaps the child with waitpid. Resetting pid_ to -1 makes a second call do
    // nothing. It also covers a fork that failed, where pid_ stays negative.
    void stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Set once by main before any test runs; SetUp reads it to decide whether to skip.
bool gServerRunning = false;

class X11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gServerRunning) {
            GTEST_SKIP() << "no Xvfb on this machine (package xvfb)";
        }
    }

    // processEvents first lets pending paints reach the server. Window id 0 grabs the whole
    // screen, so callers offset their points by the window's origin.
    static QImage screenshot()
    {
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(X11Test, ButtonsAndHeaderAsTheServerShowsThem)
{
    QMainWindow window;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    const QColor ground(40, 44, 60);
    layout->addWidget(new VexoUnifiedHeaderBar(new QLabel("Files"), 52, 16, 8, ground));
    layout->addWidget(new QLabel("content"), 1);
    window.setCentralWidget(central);
    vexoUnifiedTitlebarWindow(&window, VexoUnifiedTitlebarMode::unifiedHeader, 16, 14);
    window.setGeometry(100, 80, 480, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50); // the server draws what the client sent

    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    // For the arguments 16 and 14, the measured titlebar metrics must match this exact tuple.
    EXPECT_EQ(vexoMeasureTitlebarMetrics(&window, 16, 14), (VexoUnifiedTitlebarMetrics{93, 26, 33, 47, false}));
    // There is no window manager, so the window sits exactly where setGeometry put it. Its
    // top-left turns window points into screen points.
    const QPoint origin = window.geometry().topLeft();
    // Not yet the active window: the three buttons are grey, as on the platform, and coloured once it is.
    const QImage inactive = screenshot();
    for (int x : {28, 50, 72}) {
        EXPECT_TRUE(vexo::test::pixelNear(inactive, origin + QPoint(x, 26), QColor(0x5A, 0x5A, 0x60), 8));
    }
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::qWait(50);
    const QImage shot = screenshot();
    shot.save(QString(VEXO_TEST_OUTPUT_DIR) + "/x11-unified-titlebar.png");
    EXPECT_TRUE(vexo::test::pixelNear(shot, origin + QPoint(28, 26), QColor(0xFF, 0x5F, 0x57), 8));
    EXPECT_TRUE(vexo::test::pixelNear(shot, origin + QPoint(50, 26), QColor(0xFE, 0xBC, 0x2E), 8));
    EXPECT_TRUE(vexo::test::pixelNear(shot, origin + QPoint(72, 26), QColor(0x28, 0xC8, 0x40), 8));
    EXPECT_TRUE(vexo::test::pixelNear(shot, origin + QPoint(300, 6), ground));

    // No window manager to take a move here: the request is refused, and nothing breaks.
    EXPECT_FALSE(VexoSystemWindowGestures::startMove(window.windowHandle()));
    // Clicking the kit's close button must hide the window.
    vexoStandardWindowButton(&window, VexoWindowButton::Kind::close)->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(X11Test, FloatingPanelLandsWhereItWasPlaced)
{
    VexoFloatingPanelController controller(QSize(400, 300), false, {});
    // The pointer position is fixed at (500, 400), so placement does not depend on where the real
    // pointer is.
    controller.setPointerProvider([] { return QPoint(500, 400); });
    controller.show(true, std::nullopt, [] {
        auto* label = new QLabel("Quick jump");
        label->setAutoFillBackground(true);
        return label;
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.panel()));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Worked example: (1024 − 400) / 2 = 312, and (768 − 300) / 2 − 40 = 194, on the 1024 x 768
    // screen that start() asks Xvfb for.
    const QPoint expected = VexoFloatingPanelPlacement::centered(available, QSize(400, 300));
    EXPECT_EQ(expected, QPoint(312, 194)) << "1024 x 768: 40 above the middle";
    EXPECT_EQ(controller.panel()->frameGeometry().topLeft(), expected);
    EXPECT_EQ(controller.panel()->frameGeometry().size(), QSize(400, 300)) << "no frame around it";
    // The anchor's lower-left corner is (50, 640). With a 300-pixel-tall panel, the panel's
    // top-left is (50, 640 − 300) = (50, 340).
    controller.show(false, QRectF(50, 600, 100, 40), [] { return new QLabel("Anchored"); });
    QTest::qWait(50);
    EXPECT_EQ(controller.panel()->geometry().topLeft(), QPoint(50, 340)) << "its lower-left corner on the anchor's";
    controller.hide();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests returns before an Xvfb is started or a QApplication is created.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // If the server fails to start, the run still goes on. Every X11Test then skips in SetUp.
    PrivateXServer server;
    gServerRunning = server.start();
    int result = 0;
    {
        if (gServerRunning) {
            // DISPLAY and QT_QPA_PLATFORM must be set before QApplication is constructed, because
            // that is when Qt picks its platform plugin.
            setenv("DISPLAY", server.display().c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        } else {
            // Without a server, the offscreen platform still lets QApplication be built, so the
            // tests can report their skips.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        QApplication application(argc, argv);
        // Loading one fixed font and making it the default keeps text rendering independent of the
        // fonts installed on the machine.
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        QApplication::setFont(QFont("DejaVu Sans", 10));
        ::testing::AddGlobalTestEnvironment(new vexo::test::IsolatedHome);
        result = RUN_ALL_TESTS();
    }
    // The inner scope has already destroyed QApplication, so the client disconnects before Xvfb
    // gets SIGTERM.
    server.stop();
    return result;
}
