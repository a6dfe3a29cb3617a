/*
 * Owns one QMediaPlayer at a time, built by load and dropped by tearDown, and publishes playing
 * state, position and duration through setPublished, which emits changed only when one of them
 * differs. Neither the player's signals nor a 250 ms timer that runs only while playing touch that
 * state directly. Each of them calls scheduleUpdate, which queues applyPeriodicUpdate tagged with
 * playerGeneration_, so an update queued for a dropped player is discarded. End of media is queued
 * the same way and rewinds to 0. On load, playerChanged comes before setSource; on tearDown it
 * comes after the player is gone.
 */
#include "VexoTreskApp/Views/Inspector/Media/MediaPreviewPlayerController.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vexo::app {

MediaPreviewPlayerController::MediaPreviewPlayerController(QObject* parent)
    : QObject(parent)
{
}

MediaPreviewPlayerController::~MediaPreviewPlayerController()
{
    // Members are destroyed after this body and before QObject drops its connections, so these are
    // cut first; otherwise a dying player or timer could call back into a half-destroyed
    // controller.
    for (const auto& connection : timeConnections_) {
        disconnect(connection);
    }
    if (endObserver_) {
        disconnect(*endObserver_);
    }
}

bool MediaPreviewPlayerController::isVideoExtension(const QString& extension)
{
    // Compared in lower case against a suffix without its dot, as QFileInfo::suffix gives it.
    static const QStringList extensions = {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                           QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("webm")};
    return extensions.contains(extension.toLower());
}

void MediaPreviewPlayerController::load(const QString& url)
{
    // tearDown clears loadedURL_, so the same file loads again after it.
    if (loadedURL_ == url && player_) {
        return;
    }
    tearDown();
    loadedURL_ = url;
    isVideo_ = isVideoExtension(QFileInfo(url).suffix());

    auto player = std::make_unique<QMediaPlayer>();
    // The audio output is parented to the player, so it goes with it; the mute state carries over
    // from the previous player.
    auto* audio = new QAudioOutput(player.get());
    audio->setMuted(isMuted_);
    player->setAudioOutput(audio);
    player_ = std::move(player);
    // Bumped once per new player, which invalidates every update still queued for the old one.
    ++playerGeneration_;

    timeObserver_ = std::make_unique<QTimer>();
    timeObserver_->setInterval(kUpdateIntervalMs);
    QMediaPlayer* raw = player_.get();
    timeConnections_.push_back(connect(timeObserver_.get(), &QTimer::timeout, this, [this] { scheduleUpdate(); }));
    timeConnections_.push_back(connect(raw, &QMediaPlayer::durationChanged, this, [this] { scheduleUpdate(); }));
    timeConnections_.push_back(
        connect(raw, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            // The timer runs only while the player plays, whoever started it.
            if (state == QMediaPlayer::PlayingState) {
                timeObserver_->start();
            } else {
                timeObserver_->stop();
            }
            scheduleUpdate();
        }));
    // Only EndOfMedia counts. The rewind is queued behind the player's own status handling and is
    // dropped if this player has since been replaced.
    endObserver_ = connect(raw, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::EndOfMedia) {
            return;
        }
        const QPointer<MediaPreviewPlayerController> weak(this);
        const std::uint64_t generation = playerGeneration_;
        QMetaObject::invokeMethod(
            this,
            [weak, generation] {
                if (weak && weak->playerGeneration_ == generation) {
                    weak->applyEndOfPlayback();
                }
            },
            Qt::QueuedConnection);
    });
    // The surface takes the player's picture before the file is set: a video output added to a pipeline
    // that is already prerolling can leave the pipeline running without its clock.
    emit playerChanged();
    // The backend reads the file on its own threads; the player starts paused.
    player_->setSource(QUrl::fromLocalFile(url));
    // Published for the new isVideo and loadedURL, although position and duration are still those
    // set by tearDown.
    emit changed();
}

void MediaPreviewPlayerController::tearDown()
{
    if (timeObserver_) {
        timeObserver_->stop();
    }
    for (const auto& connection : timeConnections_) {
        disconnect(connection);
    }
    timeConnections_.clear();
    timeObserver_.reset();
    if (endObserver_) {
        disconnect(*endObserver_);
        endObserver_.reset();
    }
    // playerChanged fires only when a player really went away.
    const bool hadPlayer = player_ != nullptr;
    if (player_) {
        player_->pause();
        player_.reset();
    }
    loadedURL_.reset();
    if (hadPlayer) {
        emit playerChanged();
    }
    setPublished(false, 0, 0);
}

void MediaPreviewPlayerController::togglePlay()
{
    if (!player_) {
        return;
    }
    // Decided from the published state, not the player's. The new state shows at once, and the
    // update queued by playbackStateChanged corrects it if the player disagrees.
    if (!isPlaying_) {
        player_->play();
        setPublished(true, currentTime_, duration_);
    } else {
        player_->pause();
        setPublished(false, currentTime_, duration_);
    }
}

void MediaPreviewPlayerController::seek(double seconds)
{
    // With no known duration the target is held to 0 to 0.01 s: seeking to 5 with duration 0 gives
    // 10 ms, and seeking to 75 with duration 60 gives 60000 ms. std::min and std::max would pass
    // NaN through, hence the explicit test.
    const double upper = duration_ <= 0.01 ? 0.01 : duration_;
    // NaN goes to 0 as well.
    const double target = std::isnan(seconds) ? 0.0 : std::max(std::min(seconds, upper), 0.0);
    // Published before the player moves, and the queued update carries the target rather than the
    // player's position, which may not have moved yet, so the knob does not snap back.
    setPublished(isPlaying_, target, duration_);
    if (player_) {
        player_->setPosition(static_cast<qint64>(std::llround(target * 1000)));
        scheduleUpdate(target);
    }
}

void MediaPreviewPlayerController::toggleMute()
{
    // Toggles even with no player; load applies it to the next one.
    isMuted_ = !isMuted_;
    if (player_ && player_->audioOutput()) {
        player_->audioOutput()->setMuted(isMuted_);
    }
    emit changed();
}

void MediaPreviewPlayerController::scheduleUpdate()
{
    if (player_) {
        // The player reports milliseconds.
        scheduleUpdate(static_cast<double>(player_->position()) / 1000.0);
    }
}

void MediaPreviewPlayerController::scheduleUpdate(double reportedSeconds)
{
    // The weak pointer stops a queued update after the controller is gone, and the generation
    // check stops it after the player is replaced.
    const QPointer<MediaPreviewPlayerController> weak(this);
    const std::uint64_t generation = playerGeneration_;
    QMetaObject::invokeMethod(
        this,
        [weak, generation, reportedSeconds] {
            if (weak && weak->playerGeneration_ == generation) {
                weak->applyPeriodicUpdate(reportedSeconds);
            }
        },
        Qt::QueuedConnection);
}

void MediaPreviewPlayerController::applyPeriodicUpdate(double reportedSeconds)
{
    // A negative or non-finite time keeps the last position, and the duration stays at its last
    // value until the player reports a positive one. Playing means the playing state with a rate
    // above 0.05.
    double time = currentTime_;
    if (std::isfinite(reportedSeconds) && reportedSeconds >= 0) {
        time = reportedSeconds;
    }
    double length = duration_;
    if (player_) {
        const double known = static_cast<double>(player_->duration()) / 1000.0;
        if (std::isfinite(known) && known > 0) {
            length = known;
        }
    }
    const bool playing = player_ && player_->playbackState() == QMediaPlayer::PlayingState &&
                         player_->playbackRate() > 0.05;
    setPublished(playing, time, length);
}

void MediaPreviewPlayerController::applyEndOfPlayback()
{
    if (player_) {
        // Rewinds and shows paused at 0 and keeps the duration, so the next play starts from the
        // beginning.
        player_->setPosition(0);
    }
    setPublished(false, 0, duration_);
}

void MediaPreviewPlayerController::setPublished(bool isPlaying, double currentTime, double duration)
{
    // Exact comparison: while paused, updates that change nothing emit nothing, and while playing
    // each tick that moves the time emits once.
    if (isPlaying == isPlaying_ && currentTime == currentTime_ && duration == duration_) {
        return;
    }
    isPlaying_ = isPlaying;
    currentTime_ = currentTime;
    duration_ = duration;
    emit changed();
}

} // namespace vexo::app
