// The inspector's player for a sound or a film: a video file gets the video surface with its inline
// controls, any other media file the compact audio card; the file's media summary sits under either. The
// controller lives as long as the view: a new file reuses it, so the mute state carries over.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace vexo::app {

class EmbeddedAVPlayerView;
class InspectorAudioCard;
class MediaPreviewPlayerController;

class InspectorAudioVideoPreviewView : public QWidget {
public:
    explicit InspectorAudioVideoPreviewView(QWidget* parent = nullptr);
    ~InspectorAudioVideoPreviewView() override;

    // The file to play: loaded now while the view is on screen, else when it comes on screen.
    void setURL(const QString& url);
    const QString& url() const { return url_; }
    void setSummary(const QString& summary);

    MediaPreviewPlayerController& controller() const { return *controller_; }
    EmbeddedAVPlayerView* videoSurface() const { return video_; }
    InspectorAudioCard* audioCard() const { return audio_; }
    QLabel* summaryLabel() const { return summary_; }

    // "mm:ss" with whole seconds and minutes unbounded; "00:00" for a value not finite or negative.
    static QString formatTime(double seconds);

    static constexpr int kSpacing = 7;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    MediaPreviewPlayerController* controller_;
    EmbeddedAVPlayerView* video_;
    InspectorAudioCard* audio_;
    QLabel* summary_;
    QString url_;
    bool onScreen_ = false;
};

} // namespace vexo::app
