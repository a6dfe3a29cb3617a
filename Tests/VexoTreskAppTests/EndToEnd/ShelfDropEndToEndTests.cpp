// A real file dragged from another program onto the Drop Shelf on a real X server, driven as a user would
// with xdotool: the shelf takes it as a copy, the file stays where it was, and the shelf shows its card.
// The drawer sits over a real view model on the manual executor and lanes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"
#include "Support/XvfbDesktop.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Views/Drawer/ShelfCardView.h"
#include "VexoTreskApp/Views/Drawer/ShelfDrawerTab.h"
#include "VexoTreskApp/Views/Drawer/TreskBottomDrawerView.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace {

using vexo::app::test::XvfbDesktop;
using vexo::viewmodel::test::StudioFixture;

// Drives a real drag from a separate peer process onto the shelf drawer under Xvfb. main starts
// the X server and sets the display and Qt platform before QApplication exists, then publishes the
// desktop through gShelfDesktop. The test builds the drawer over a settled StudioFixture model and
// starts the peer with a list file of paths. It then scripts xdotool to press on the peer and
// glide onto the shelf. The result is checked from both sides: the action the peer reports, the
// model's shelf URLs and toast, the file still on disk, and the card widget.
XvfbDesktop* gShelfDesktop = nullptr;

// Pumps the Qt event loop in 10 ms slices, re-checking done before each slice; returns false once
// more than milliseconds have passed with done still false.
bool shelfDropSpinUntil(const std::function<bool()>& done, int milliseconds = 10'000)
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

// The other program: it drags the paths of its list file when pressed, and prints how the drop answered.
class ShelfDropPeer {
public:
    ShelfDropPeer(QPoint at, const std::string& listFile)
    {
        process_.start(QStringLiteral(VEXO_DROP_PEER), {QString::number(at.x()), QString::number(at.y()),
                                                        QStringLiteral("--drag"), QString::fromStdString(listFile)});
    }
    ~ShelfDropPeer()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    // buffer_ keeps a partial line between reads and calls; every complete line without the prefix
    // is dropped, so a line printed before the awaited one cannot be found by a later call.
    // Returns an empty string on timeout.
    std::string waitForLine(const std::string& prefix, int milliseconds = 10'000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            buffer_ += process_.readAllStandardOutput();
            for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
                const std::string line = buffer_.left(end).toStdString();
                buffer_.remove(0, end + 1);
                // rfind at position 0 is a starts-with test.
                if (line.rfind(prefix, 0) == 0) {
                    return line;
                }
            }
        }
        return {};
    }

private:
    QProcess process_;
    QByteArray buffer_;
};

} // namespace

TEST(ShelfDropEndToEnd, AFileDraggedFromAnotherProgramLandsOnTheShelfAsACopy)
{
    // gShelfDesktop stays null when main is only listing tests or found Xvfb or xdotool missing.
    if (!gShelfDesktop || !gShelfDesktop->isReady()) {
        GTEST_SKIP() << "no X server: " << (gShelfDesktop ? gShelfDesktop->failure() : "Xvfb or xdotool is missing");
    }
    StudioFixture studio;
    const std::string file = studio.dir.makeFile("elsewhere/report 2026.pdf", "%PDF-1.4");
    studio.start();
    studio.settle();
    // Chosen before the drawer is built, so the shelf content is what becomes visible and what the
    // spin below waits for.
    studio.model->bottomDrawerTab = vexo::viewmodel::BottomDrawerTab::shelf;
    vexo::app::TreskModelSignals modelSignals(*studio.model);
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: rgb(9, 20, 44);"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* drawer = new vexo::app::TreskBottomDrawerView(modelSignals, &window);
    layout->addWidget(drawer);
    // Height comes from the drawer's size hint so the window holds exactly the drawer.
    window.setGeometry(20, 20, 900, drawer->sizeHint().height());
    window.show();
    ASSERT_TRUE(shelfDropSpinUntil([&] { return drawer->shelfContent()->isVisible(); }));

    // The peer's window is placed here; the press point below, 200 by 130 further in, lands at
    // (260, 490).
    const QPoint peerAt(60, 360);
    const std::string list = studio.dir / "dragged-paths";
    std::ofstream(list) << file << '\n';
    ShelfDropPeer peer(peerAt, list);
    ASSERT_EQ(peer.waitForLine("ready"), "ready");

    vexo::app::ShelfDrawerTab* shelf = drawer->shelfContent();
    const QPoint from = peerAt + QPoint(200, 130);
    // Horizontal centre of the shelf, 40 px above its bottom edge, in global screen coordinates as
    // xdotool needs.
    const QPoint to = shelf->mapToGlobal(QPoint(shelf->width() / 2, shelf->height() - 40));
    QStringList script{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                       QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1"),
                       QStringLiteral("sleep"), QStringLiteral("0.2")};
    // Sixteen evenly spaced moves; for example step 8 is from + (to - from) * 8 / 16, the
    // midpoint.
    constexpr int kSteps = 16;
    for (int step = 1; step <= kSteps; ++step) {
        const QPoint at = from + (to - from) * step / kSteps;
        script << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
               << QStringLiteral("sleep") << QStringLiteral("0.04");
    }
    // A last one-pixel move, then a 0.8 s pause, gives the target a fresh motion event and time to
    // answer before the button is released.
    script << QStringLiteral("mousemove") << QString::number(to.x() + 1) << QString::number(to.y())
           << QStringLiteral("sleep") << QStringLiteral("0.8") << QStringLiteral("mouseup") << QStringLiteral("1")
           << QStringLiteral("sleep") << QStringLiteral("0.3");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), script);
    ASSERT_TRUE(xdotool.waitForStarted());
    // The script's sleeps add up to about 2.1 s (0.2 + 0.2 + 16 × 0.04 + 0.8 + 0.3), well inside
    // the 30 s budget.
    ASSERT_TRUE(shelfDropSpinUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 30'000));
    EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();

    // The peer reports the action the drop accepted; "Copy" means the shelf took the file without
    // moving it.
    EXPECT_EQ(peer.waitForLine("dragged "), "dragged Copy");
    // settle runs inside the loop so model work queued by the drop completes between event slices.
    ASSERT_TRUE(shelfDropSpinUntil([&] {
        studio.settle();
        return !studio.model->shelfURLs->empty();
    }));
    EXPECT_EQ(*studio.model->shelfURLs, std::vector<std::string>{file});
    EXPECT_EQ(*studio.model->toastMessage, "Added 1 item(s) to Shelf");
    EXPECT_TRUE(std::filesystem::exists(file)) << "the shelf only stages: the file stays";
    ASSERT_EQ(shelf->cards().size(), 1u);
    EXPECT_EQ(shelf->cards().front()->nameLabel()->text(), QStringLiteral("report 2026.pdf"));
    // Painted on the server before the picture is taken.
    QElapsedTimer painted;
    painted.start();
    // The result is ignored; this only spins events for 300 ms.
    shelfDropSpinUntil([&] { return painted.elapsed() > 300; });
    gShelfDesktop->screenshot("shelf-drop");
    EXPECT_TRUE(shelf->cards().front()->isVisible());
    EXPECT_GE(shelf->cardsArea()->height(), shelf->cards().front()->height());
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<XvfbDesktop> desktop;
    // Listing tests starts no X server.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing && !XvfbDesktop::missingProgram() && std::system("command -v xdotool > /dev/null") == 0) {
        XvfbDesktop::Options options;
        options.width = 1280;
        options.height = 800;
        options.windowManager = false;
        options.panel = false;
        desktop = std::make_unique<XvfbDesktop>(options);
        gShelfDesktop = desktop.get();
    }
    // DISPLAY must be set before QApplication connects; without a ready server the offscreen
    // platform lets QApplication start, and the test then skips.
    if (gShelfDesktop && gShelfDesktop->isReady()) {
        ::setenv("DISPLAY", gShelfDesktop->display().c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", gShelfDesktop && gShelfDesktop->isReady() ? "xcb" : "offscreen", 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
