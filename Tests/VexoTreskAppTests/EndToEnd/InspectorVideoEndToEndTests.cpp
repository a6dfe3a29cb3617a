// The inspector playing a film on a real X server: the panel over a real view model, a WebM made with
// gst-launch-1.0 inspected and played through the real backend into the video surface, and a screenshot of
// the screen kept for a person to look at. The surface paints the frames itself, so they show on X as
// offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QPointer>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "Views/Inspector/Media/MediaTestFiles.h"
#include "Support/InspectorTestModel.h"
#include "Support/XvfbDesktop.h"
#include "VexoTreskApp/Views/Inspector/InspectorMediaSlot.h"
#include "VexoTreskApp/Views/Inspector/InspectorPreviewCard.h"
#include "VexoTreskApp/Views/Inspector/Media/EmbeddedAVPlayerView.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioCard.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioVideoPreviewView.h"
#include "VexoTreskApp/Views/Inspector/Media/MediaPreviewPlayerController.h"

namespace {

using vexo::app::test::InspectorTestModel;
using vexo::app::test::MediaTestFiles;
using vexo::app::test::XvfbDesktop;

XvfbDesktop* gVideoDesktop = nullptr;

bool videoSpinUntil(const std::function<bool()>& done, int milliseconds = 10'000)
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

TEST(InspectorVideoEndToEnd, AFilmPlaysInTheInspectorOnARealScreen)
{
    if (!gVideoDesktop || !gVideoDesktop->isReady()) {
        GTEST_SKIP() << "no X server: " << (gVideoDesktop ? gVideoDesktop->failure() : "Xvfb is not installed");
    }
    const MediaTestFiles& files = MediaTestFiles::shared();
    ASSERT_TRUE(files.failure.empty()) << files.failure;
    InspectorTestModel fixture;
    const std::string film = fixture.home + "/pattern.webm";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(files.webm), QString::fromStdString(film)));
    fixture.inspect(film);
    fixture.panel->setGeometry(40, 40, vexo::app::FileInspectorPanelView::kWidth, 760);
    fixture.panel->show();
    ASSERT_TRUE(videoSpinUntil([&] { return fixture.panel->isVisible(); }));

    auto* slot = fixture.panel->previewCard()->mediaSlot();
    ASSERT_NE(slot, nullptr);
    auto* view = slot->mediaView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(videoSpinUntil([&] { return view->controller().player() != nullptr; }));
    EXPECT_TRUE(view->controller().isVideo());
    EXPECT_TRUE(view->videoSurface()->isVisible());
    EXPECT_FALSE(view->audioCard()->isVisible());

    const QPointer<QMediaPlayer> pressed = view->controller().player();
    view->controller().togglePlay();
    // A loaded machine decodes slowly: wait for the position to move and a frame to arrive, not for a time.
    ASSERT_TRUE(videoSpinUntil(
        [&] { return view->controller().currentTime() > 0.3 && view->videoSurface()->hasFrame(); }, 30'000))
        << "position " << view->controller().currentTime() << " s, frame " << view->videoSurface()->hasFrame()
        << ", status " << view->controller().player()->mediaStatus() << ", state "
        << view->controller().player()->playbackState() << ", error "
        << view->controller().player()->errorString().toStdString() << ", same player "
        << (pressed == view->controller().player()) << ", playing " << view->controller().isPlaying();
    // The picture reaches the screen: the surface is no longer all black in the middle.
    const QPoint middle = view->videoSurface()->mapToGlobal(view->videoSurface()->rect().center());
    const std::string shot = gVideoDesktop->screenshot("inspector-video-playing");
    ASSERT_FALSE(shot.empty());
    const QImage screen(QString::fromStdString(shot));
    ASSERT_FALSE(screen.isNull());
    EXPECT_GT(QColor(screen.pixel(middle)).lightness(), 20) << shot;
    std::cout << "screenshot: " << shot << std::endl;
    fixture.panel->hide();
    EXPECT_EQ(view->controller().player(), nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<XvfbDesktop> desktop;
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing && !XvfbDesktop::missingProgram()) {
        XvfbDesktop::Options options;
        options.width = 1024;
        options.height = 860;
        options.windowManager = false;
        options.panel = false;
        desktop = std::make_unique<XvfbDesktop>(options);
        gVideoDesktop = desktop.get();
    }
    if (gVideoDesktop && gVideoDesktop->isReady()) {
        ::setenv("DISPLAY", gVideoDesktop->display().c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", gVideoDesktop && gVideoDesktop->isReady() ? "xcb" : "offscreen", 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
