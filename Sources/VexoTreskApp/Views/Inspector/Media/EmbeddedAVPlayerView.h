// The video surface: paints the player's frames itself, fitted and clipped to a rounded rectangle (a native
// video window would neither clip nor draw offscreen), with a strip of inline controls over its bottom edge
// while the pointer is over it: play or pause and a position slider, acting on the player directly.
#pragma once

#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

namespace vexo::app {

class InspectorMediaGlyphButton;
class InspectorMediaSlider;

class EmbeddedAVPlayerView : public QWidget {
public:
    explicit EmbeddedAVPlayerView(QWidget* parent = nullptr);
    ~EmbeddedAVPlayerView() override;

    // Takes the player's picture; nothing happens for the player it already shows.
    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const { return player_; }
    QVideoSink* videoSink() const { return sink_; }

    // The frame to show (the sink hands each new one here).
    void setFrame(const QVideoFrame& frame);
    bool hasFrame() const { return frame_.isValid(); }
    // The last frame as drawn, scaled for the surface; converted once per frame.
    const QImage& surfaceImage();

    QWidget* controlsStrip() const { return strip_; }
    InspectorMediaGlyphButton* playButton() const { return play_; }
    InspectorMediaSlider* slider() const { return slider_; }

    static constexpr int kHeight = 158;
    static constexpr double kCornerRadius = 8;
    static constexpr int kStripHeight = 26;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshControls();
    QRectF pictureRect(const QSizeF& frameSize) const;

    QPointer<QMediaPlayer> player_;
    QVideoSink* sink_;
    QVideoFrame frame_;
    QImage image_;
    bool imageCurrent_ = false;
    QWidget* strip_;
    InspectorMediaGlyphButton* play_;
    InspectorMediaSlider* slider_;
    std::vector<QMetaObject::Connection> playerConnections_;
};

} // namespace vexo::app
