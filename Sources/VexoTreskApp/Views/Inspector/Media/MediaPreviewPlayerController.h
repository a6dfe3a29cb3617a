// The audio and video preview's playback state: one player at a time for the loaded file, with the position,
// duration and playing state kept in step with it by a 250 ms update while it plays and one update after each
// seek, play, pause and newly known duration. The mute state outlives the players.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QAudioOutput;
class QMediaPlayer;
class QTimer;

namespace vexo::app {

class MediaPreviewPlayerController : public QObject {
    Q_OBJECT

public:
    explicit MediaPreviewPlayerController(QObject* parent = nullptr);
    ~MediaPreviewPlayerController() override;

    bool isPlaying() const { return isPlaying_; }
    bool isMuted() const { return isMuted_; }
    // Seconds.
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    bool isVideo() const { return isVideo_; }
    QMediaPlayer* player() const { return player_.get(); }
    const std::optional<QString>& loadedURL() const { return loadedURL_; }

    // Builds a paused player for the file unless it is the one loaded.
    void load(const QString& url);
    // Stops and drops the player; position and duration back to 0.
    void tearDown();
    void togglePlay();
    // Moves to `seconds`, kept within 0 and the duration.
    void seek(double seconds);
    // The mute button.
    void toggleMute();

    // The periodic update for a time the player reported: the position when it is a time, the duration
    // once the player knows it, and whether it plays. The observers run it on a later turn.
    void applyPeriodicUpdate(double reportedSeconds);

    // mp4, mov, m4v, mkv, avi and webm, in any case.
    static bool isVideoExtension(const QString& extension);

    static constexpr int kUpdateIntervalMs = 250;

signals:
    void changed();
    // A player was made or dropped.
    void playerChanged();

private:
    // Runs the periodic update on a later turn for the time the player reports now.
    void scheduleUpdate();
    void scheduleUpdate(double reportedSeconds);
    void applyEndOfPlayback();
    void setPublished(bool isPlaying, double currentTime, double duration);

    bool isPlaying_ = false;
    bool isMuted_ = false;
    double currentTime_ = 0;
    double duration_ = 0;
    bool isVideo_ = false;
    std::unique_ptr<QMediaPlayer> player_;
    std::optional<QString> loadedURL_;
    // The periodic update: its timer and the player's signals that ask for one.
    std::unique_ptr<QTimer> timeObserver_;
    std::vector<QMetaObject::Connection> timeConnections_;
    std::optional<QMetaObject::Connection> endObserver_;
    // Counts players, so an update meant for a dropped one is not applied to the next.
    std::uint64_t playerGeneration_ = 0;
};

} // namespace vexo::app
