// The sound and film preview on real files played by the real backend: which surface a file gets, the time
// texts, seeks within bounds, the end of playback, the mute state across files, a change of file while
// playing, frames reaching the video surface, and a window being minimised. Waits are on real signals.
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QLayout>
#include <QMediaPlayer>
#include <QPointer>
#include <QShowEvent>
#include <QSignalSpy>
#include <QVideoSink>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "Views/Inspector/Media/MediaTestFiles.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskApp/Views/Inspector/Media/EmbeddedAVPlayerView.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioCard.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioVideoPreviewView.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaGlyphButton.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaSlider.h"
#include "VexoTreskApp/Views/Inspector/Media/MediaPreviewPlayerController.h"

namespace {

using vexo::app::InspectorAudioVideoPreviewView;
using vexo::app::MediaPreviewPlayerController;
using vexo::app::test::MediaTestFiles;

// Holds a plain window that owns the view through Qt parenting, so dropping the unique_ptr deletes
// both. The size gives the view the inspector column's 246-point width.
struct MediaViewHarness {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    InspectorAudioVideoPreviewView* view = new InspectorAudioVideoPreviewView(window.get());

    MediaViewHarness()
    {
        window->resize(246, 260);
        view->setGeometry(0, 0, 246, 260);
        // A summary is set so that the summary label has text to show in every case.
        view->setSummary(QStringLiteral("00:03 · 44.1 kHz"));
    }
    MediaPreviewPlayerController& controller() const { return view->controller(); }
    // Processing events lets the show reach the view, which only makes a player while it is on
    // screen.
    void show()
    {
        window->show();
        QCoreApplication::processEvents();
    }
    // The window is shown on the first open only. Later opens hand the already visible view a new
    // file.
    void open(const std::string& path)
    {
        view->setURL(QString::fromStdString(path));
        if (!window->isVisible()) {
            show();
        }
    }
    // Waits on the controller's changes until `condition` holds (at most `limitMs`).
    bool waitFor(const std::function<bool()>& condition, int limitMs = 8000) const
    {
        // The spy is made before the loop, so each wait below wakes on the controller's next
        // change.
        QSignalSpy changes(&view->controller(), &MediaPreviewPlayerController::changed);
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            // The remaining budget shrinks with the elapsed time. With 8000 ms allowed and 3000
            // already spent, the next wait lasts at most 5000 ms, so the whole wait never passes
            // the limit.
            const int left = limitMs - static_cast<int>(timer.elapsed());
            if (left <= 0) {
                return false;
            }
            // After each change, or once the remaining time runs out, the loop checks the
            // condition again.
            changes.wait(left);
        }
        return true;
    }
    // A positive duration means the backend has read the file's length.
    bool waitForDuration() const { return waitFor([this] { return controller().duration() > 0; }); }
    std::string elapsedText() const { return view->audioCard()->elapsedLabel()->text().toStdString(); }
    std::string durationText() const { return view->audioCard()->durationLabel()->text().toStdString(); }
};

class InspectorAudioVideoPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails every test of this fixture, with the recorded reason, when the shared media files
        // could not be made.
        ASSERT_TRUE(MediaTestFiles::shared().failure.empty()) << MediaTestFiles::shared().failure;
    }
    const MediaTestFiles& files = MediaTestFiles::shared();
};

// Seconds are cut, not rounded: 65.7 is 1 minute 5 seconds, so 01:05, and 59.999 stays 00:59.
// Minutes do not roll over into hours, so 3725 seconds is 62:05. NaN, infinity and negative values
// all read 00:00.
TEST(InspectorAudioVideoPreviewTime, WritesWholeMinutesAndSeconds)
{
    const struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {65.7, "01:05"},
        {3725, "62:05"},
        {59.999, "00:59"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00"},
        {std::numeric_limits<double>::infinity(), "00:00"},
        {-1, "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InspectorAudioVideoPreviewView::formatTime(c.seconds).toStdString(), c.text) << c.seconds;
    }
}

// Six extensions count as film in any letter case, as clip.MOV and clip.Mp4 show. mpg and every
// other name give sound.
TEST(InspectorAudioVideoPreviewTime, OnlyTheSixFilmExtensionsMakeAVideo)
{
    const struct Case {
        const char* name;
        bool video;
    } cases[] = {
        {"clip.MOV", true}, {"clip.mov", true}, {"clip.Mp4", true}, {"clip.m4v", true}, {"clip.mkv", true},
        {"clip.avi", true}, {"clip.webm", true}, {"song.mp3", false}, {"song.m4a", false}, {"README", false},
        {"clip.mpg", false},
    };
    vexo::test::TestDir dir;
    MediaViewHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file holds the same text, so only the extension decides which surface is used.
        h.open(dir.makeFile(c.name, "not really media"));
        EXPECT_EQ(h.controller().isVideo(), c.video);
        // The video surface and the sound card are never visible together, and the summary shows
        // under either.
        EXPECT_EQ(h.view->videoSurface()->isVisible(), c.video);
        EXPECT_EQ(h.view->audioCard()->isVisible(), !c.video);
        EXPECT_TRUE(h.view->summaryLabel()->isVisible());
    }
}

TEST_F(InspectorAudioVideoPreview, BeforeTheDurationIsKnownTheSliderSpansOneSecondAndSeeksStayNearZero)
{
    MediaViewHarness h;
    h.open(files.wav);
    // The duration is learnt by an update on a later turn.
    EXPECT_EQ(h.controller().duration(), 0);
    EXPECT_EQ(h.durationText(), "00:00");
    EXPECT_EQ(h.view->audioCard()->slider()->minimum(), 0);
    // Before the duration is known, the slider spans 0 to 1000 milliseconds, one second.
    EXPECT_EQ(h.view->audioCard()->slider()->maximum(), 1000);
    // With no duration known, a seek to 2.5 seconds lands at no more than 0.01 seconds.
    h.controller().seek(2.5);
    EXPECT_LE(h.controller().currentTime(), 0.01);
    EXPECT_GE(h.controller().currentTime(), 0);
}

TEST_F(InspectorAudioVideoPreview, SeeksPastTheEndAndBelowZeroAreClamped)
{
    MediaViewHarness h;
    h.open(files.wav);
    ASSERT_TRUE(h.waitForDuration());
    EXPECT_NEAR(h.controller().duration(), 3.0, 0.1);
    EXPECT_EQ(h.durationText(), "00:03");
    // The slider counts milliseconds, so a 3.0 second duration gives a maximum of 3000.
    EXPECT_EQ(h.view->audioCard()->slider()->maximum(), static_cast<int>(std::llround(h.controller().duration() * 1000)));
    h.controller().seek(99);
    // A seek beyond the end stops at the duration, and one below zero stops at 0.
    EXPECT_EQ(h.controller().currentTime(), h.controller().duration());
    h.controller().seek(-4);
    EXPECT_EQ(h.controller().currentTime(), 0);
    h.controller().seek(1.5);
    EXPECT_EQ(h.controller().currentTime(), 1.5);
    // 1.5 seconds reads 00:01 because the time text cuts the half second, while the slider holds
    // 1500.
    EXPECT_EQ(h.elapsedText(), "00:01");
    EXPECT_EQ(h.view->audioCard()->slider()->value(), 1500);
    // The seek's own update does not move the position back.
    ASSERT_TRUE(h.waitFor([&] { return std::abs(h.controller().player()->position() - 1500) < 50; }, 3000));
    QCoreApplication::processEvents();
    // Once the backend has reached 1500 ms and its updates are handled, the controller still
    // reports about 1.5 seconds.
    EXPECT_NEAR(h.controller().currentTime(), 1.5, 0.05);
}

TEST_F(InspectorAudioVideoPreview, TheSliderSeeksAndAValueFromThePlayerDoesNot)
{
    MediaViewHarness h;
    h.open(files.wav);
    ASSERT_TRUE(h.waitForDuration());
    auto* slider = h.view->audioCard()->slider();
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step moves the slider by pageStep milliseconds, and the controller seeks to the same
    // point in seconds.
    EXPECT_NEAR(h.controller().currentTime(), slider->pageStep() / 1000.0, 1e-9);
    // Setting the card from the controller reports no move.
    QSignalSpy moves(slider, &QSlider::sliderMoved);
    QSignalSpy actions(slider, &QSlider::actionTriggered);
    // A controller seek sets the slider's value without firing either signal, so the card does not
    // send the seek back.
    h.controller().seek(2.0);
    EXPECT_EQ(slider->value(), 2000);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(actions.count(), 0);
}

TEST_F(InspectorAudioVideoPreview, TheEndReturnsToTheStartAndTheNextPressPlaysFromThere)
{
    MediaViewHarness h;
    h.open(files.wav);
    ASSERT_TRUE(h.waitForDuration());
    // Starting 2.4 seconds in leaves about 0.6 seconds to play before the end.
    h.controller().seek(2.4);
    h.view->audioCard()->playButton()->click();
    EXPECT_TRUE(h.controller().isPlaying());
    EXPECT_EQ(h.view->audioCard()->playButton()->symbolName().toStdString(), "pause.circle.fill");
    // Passing 2.5 seconds shows that playback really ran before the end is awaited.
    ASSERT_TRUE(h.waitFor([&] { return h.controller().currentTime() > 2.5; }));
    // At the end the controller stops and returns to 0 on its own, with the play glyph shown again
    // and the duration kept.
    ASSERT_TRUE(h.waitFor([&] { return !h.controller().isPlaying() && h.controller().currentTime() == 0; }));
    EXPECT_EQ(h.view->audioCard()->playButton()->symbolName().toStdString(), "play.circle.fill");
    EXPECT_NEAR(h.controller().duration(), 3.0, 0.1);

    h.view->audioCard()->playButton()->click();
    EXPECT_TRUE(h.controller().isPlaying());
    // The second press plays from the start: after more than 0.2 seconds it is still under 1.5,
    // far from the 2.4 where the first run began.
    ASSERT_TRUE(h.waitFor([&] { return h.controller().currentTime() > 0.2; }));
    EXPECT_LT(h.controller().currentTime(), 1.5);
    EXPECT_TRUE(h.controller().isPlaying());
}

TEST_F(InspectorAudioVideoPreview, APressWhileTheFileIsStillOpeningPlaysOnceItIsOpen)
{
    // The controller is used without a view, so load() makes its player at once.
    MediaPreviewPlayerController controller;
    controller.load(QString::fromStdString(files.wav));
    // No turn of the event loop yet: the backend is still opening the file.
    EXPECT_EQ(controller.player()->mediaStatus(), QMediaPlayer::LoadingMedia);
    // The press comes while the file is still loading, and playback has to begin once loading
    // ends.
    controller.togglePlay();
    QSignalSpy changes(&controller, &MediaPreviewPlayerController::changed);
    QElapsedTimer timer;
    timer.start();
    // Polls in waits of up to 500 ms, for at most 8 seconds in all.
    while (controller.currentTime() <= 0.2 && timer.elapsed() < 8000) {
        changes.wait(500);
    }
    EXPECT_GT(controller.currentTime(), 0.2);
    EXPECT_TRUE(controller.isPlaying());
    EXPECT_EQ(controller.player()->playbackState(), QMediaPlayer::PlayingState);
}

TEST_F(InspectorAudioVideoPreview, MutingSurvivesAChangeOfFile)
{
    MediaViewHarness h;
    h.open(files.wav);
    h.view->audioCard()->muteButton()->click();
    EXPECT_TRUE(h.controller().isMuted());
    EXPECT_TRUE(h.controller().player()->audioOutput()->isMuted());
    EXPECT_EQ(h.view->audioCard()->muteButton()->symbolName().toStdString(), "speaker.slash.fill");
    // The mp4 gets its own player, and the mute state set earlier is applied to the new player's
    // audio output.
    h.open(files.mp4);
    EXPECT_TRUE(h.controller().isMuted());
    ASSERT_NE(h.controller().player(), nullptr);
    EXPECT_TRUE(h.controller().player()->audioOutput()->isMuted());
    // An mp4 is a film, whatever it holds: the surface shows, the card with its button does not.
    EXPECT_TRUE(h.view->videoSurface()->isVisible());
    h.open(files.wav);
    // Back on the WAV, the card's glyph still shows the muted state.
    EXPECT_EQ(h.view->audioCard()->muteButton()->symbolName().toStdString(), "speaker.slash.fill");
    h.view->audioCard()->muteButton()->click();
    // Unmuting reaches the current player's output and switches the glyph back.
    EXPECT_FALSE(h.controller().player()->audioOutput()->isMuted());
    EXPECT_EQ(h.view->audioCard()->muteButton()->symbolName().toStdString(), "speaker.wave.2.fill");
}

TEST_F(InspectorAudioVideoPreview, AChangeOfFileWhilePlayingDropsTheOldPlayerAndDoesNotStartTheNew)
{
    MediaViewHarness h;
    h.open(files.wav);
    h.controller().togglePlay();
    ASSERT_TRUE(h.waitFor([&] { return h.controller().currentTime() > 0.3; }));
    QPointer<QMediaPlayer> old = h.controller().player();
    h.open(files.webm);
    // The QPointer turns null only when the player it watches is destroyed, so the old player was
    // dropped, not reused.
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(h.controller().player(), nullptr);
    // The new file starts stopped at 0, even though the old one was playing.
    EXPECT_FALSE(h.controller().isPlaying());
    EXPECT_EQ(h.controller().currentTime(), 0);
    EXPECT_EQ(h.controller().player()->playbackState(), QMediaPlayer::StoppedState);
    // Updates meant for the old player are not applied to the new one; the new one stays put.
    ASSERT_TRUE(h.waitForDuration());
    EXPECT_EQ(h.controller().currentTime(), 0);
    EXPECT_FALSE(h.controller().isPlaying());
}

TEST_F(InspectorAudioVideoPreview, FramesOfAFilmReachTheSurfaceAndItsControlsActOnThePlayer)
{
    MediaViewHarness h;
    h.open(files.webm);
    auto* surface = h.view->videoSurface();
    // The surface draws from the same player object as the controller.
    EXPECT_EQ(surface->player(), h.controller().player());
    h.controller().togglePlay();
    // The spy is made before the event loop turns, so the first frame after play is caught.
    QSignalSpy frames(surface->videoSink(), &QVideoSink::videoFrameChanged);
    ASSERT_TRUE(frames.wait(8000));
    // Lets the surface take in the frame that the sink reported.
    QCoreApplication::processEvents();
    EXPECT_TRUE(surface->hasFrame());
    EXPECT_FALSE(surface->surfaceImage().isNull());
    // Frames are scaled to fit within the surface's fixed height.
    EXPECT_LE(surface->surfaceImage().height(), vexo::app::EmbeddedAVPlayerView::kHeight);

    // The inline pause: the controller learns of it at its next update.
    surface->playButton()->click();
    // The pause reaches the backend at once, while the controller's playing flag only catches up
    // later.
    EXPECT_EQ(h.controller().player()->playbackState(), QMediaPlayer::PausedState);
    ASSERT_TRUE(h.waitFor([&] { return !h.controller().isPlaying(); }));
}

TEST_F(InspectorAudioVideoPreview, TheSummarySitsSevenPointsUnderTheVideo)
{
    MediaViewHarness h;
    h.open(files.webm);
    // Activating the layout places the children at once, without waiting for the event loop.
    h.view->layout()->activate();
    const QRect video = h.view->videoSurface()->geometry();
    EXPECT_EQ(video.height(), 158);
    EXPECT_EQ(video.width(), 246);
    // QRect::bottom() is top + height - 1, so the first row under the video is bottom + 1, and the
    // label starts 7 points below that.
    EXPECT_EQ(h.view->summaryLabel()->geometry().top(), video.bottom() + 1 + 7);
    EXPECT_FALSE(h.view->audioCard()->isVisible());
}

TEST_F(InspectorAudioVideoPreview, LeavingTheScreenTearsDownButMinimisingTheWindowDoesNot)
{
    MediaViewHarness h;
    h.open(files.wav);
    h.controller().togglePlay();
    ASSERT_TRUE(h.waitFor([&] { return h.controller().currentTime() > 0.2; }));

    QHideEvent hide;
    // Marking the events spontaneous makes them look like the window being minimised and restored.
    QSpontaneKeyEvent::setSpontaneous(&hide);
    // notify() keeps the flag that sendEvent() clears.
    QCoreApplication::instance()->notify(h.view, &hide);
    QShowEvent show;
    QSpontaneKeyEvent::setSpontaneous(&show);
    QCoreApplication::instance()->notify(h.view, &show);
    EXPECT_NE(h.controller().player(), nullptr);
    // The spontaneous pair leaves the player and its playback untouched.
    EXPECT_TRUE(h.controller().isPlaying());

    // An ordinary hide takes the view off screen and tears the player down.
    h.view->hide();
    EXPECT_EQ(h.controller().player(), nullptr);
    // The loaded URL, the time and the duration are all cleared together with the player.
    EXPECT_FALSE(h.controller().loadedURL().has_value());
    EXPECT_EQ(h.controller().currentTime(), 0);
    EXPECT_EQ(h.controller().duration(), 0);
    EXPECT_FALSE(h.controller().isPlaying());
    // Back on screen: the same file again, from the start and paused.
    h.view->show();
    // On showing again, the view reopens the file it still holds, paused and from the start.
    ASSERT_NE(h.controller().player(), nullptr);
    EXPECT_EQ(h.controller().loadedURL(), QString::fromStdString(files.wav));
    EXPECT_FALSE(h.controller().isPlaying());
}

TEST(InspectorAudioVideoPreviewController, WithoutAPlayerOnlyTheStateChanges)
{
    MediaPreviewPlayerController controller;
    // With no player, play, seek and mute change only the controller's own state.
    controller.togglePlay();
    EXPECT_FALSE(controller.isPlaying());
    controller.seek(5);
    // A seek without a player lands on exactly 0.01, within the same bound as a seek made before
    // the duration is known.
    EXPECT_EQ(controller.currentTime(), 0.01);
    controller.toggleMute();
    EXPECT_TRUE(controller.isMuted());
    controller.tearDown();
    // tearDown resets the time to 0 but keeps the mute state.
    EXPECT_TRUE(controller.isMuted());
    EXPECT_EQ(controller.currentTime(), 0);
}

} // namespace
