/*
 * Shows a QMediaPlayer's video on a rounded black surface of fixed height. setPlayer points the
 * player at this widget's own sink; frames reach setFrame through a queued connection. Each frame
 * is converted to a scaled image lazily at paint time and cached until the next frame or resize. A
 * strip with play/pause and a position slider covers the bottom edge while the pointer is inside.
 * The controls act on the player directly, and refreshControls mirrors the player's state,
 * position and duration back into them. The player is held in a QPointer, so a destroyed player
 * reads as null.
 */
#include "VexoTreskApp/Views/Inspector/Media/EmbeddedAVPlayerView.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QPainter>
#include <QSignalBlocker>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaGlyphButton.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaSlider.h"

namespace vexo::app {

EmbeddedAVPlayerView::EmbeddedAVPlayerView(QWidget* parent)
    : QWidget(parent)
    , sink_(new QVideoSink(this))
    , strip_(new QWidget(this))
{
    setObjectName(QStringLiteral("embeddedVideoSurface"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sink hands frames from the backend's thread; they are queued to this one.
    connect(sink_, &QVideoSink::videoFrameChanged, this, &EmbeddedAVPlayerView::setFrame, Qt::QueuedConnection);

    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(8, 0, 10, 0);
    row->setSpacing(8);
    InspectorMediaGlyphButton::Look look;
    look.size = QSize(18, 18);
    look.symbolSide = vexoSymbolSide(11);
    look.color = Qt::white;
    play_ = new InspectorMediaGlyphButton(QStringLiteral("play.fill"), look, strip_);
    slider_ = new InspectorMediaSlider(TreskVisualStyle::cyanGlow(), strip_);
    row->addWidget(play_, 0, Qt::AlignVCenter);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    // Hidden until the pointer enters; enterEvent and leaveEvent show and hide it.
    strip_->hide();

    connect(play_, &QAbstractButton::clicked, this, [this] {
        if (!player_) {
            return;
        }
        // Any state other than playing, including stopped, starts playback.
        if (player_->playbackState() == QMediaPlayer::PlayingState) {
            player_->pause();
        } else {
            player_->play();
        }
    });
    // Positions are in milliseconds, the player's unit, which matches the slider range that
    // refreshControls sets.
    const auto seekTo = [this] {
        if (player_) {
            player_->setPosition(slider_->sliderPosition());
        }
    };
    connect(slider_, &QSlider::sliderMoved, this, seekTo);
    // Clicks on the track and page steps arrive as actions other than SliderMove. Drags are
    // already handled by sliderMoved, so skipping SliderMove avoids seeking twice.
    connect(slider_, &QSlider::actionTriggered, this, [seekTo](int action) {
        if (action != QAbstractSlider::SliderMove) {
            seekTo();
        }
    });
    refreshControls();
}

EmbeddedAVPlayerView::~EmbeddedAVPlayerView()
{
    // The sink is detached only if the player still renders into this widget's sink, so a player
    // whose output was redirected elsewhere is left alone.
    if (player_ && player_->videoSink() == sink_) {
        player_->setVideoSink(nullptr);
    }
}

void EmbeddedAVPlayerView::setPlayer(QMediaPlayer* player)
{
    if (player == player_) {
        return;
    }
    // The old player's connections are dropped first so that its signals cannot drive the controls
    // for the new player.
    for (const auto& connection : playerConnections_) {
        disconnect(connection);
    }
    playerConnections_.clear();
    if (player_ && player_->videoSink() == sink_) {
        player_->setVideoSink(nullptr);
    }
    player_ = player;
    // Clearing the frame and the cache leaves the surface black until the new player delivers a
    // frame.
    frame_ = QVideoFrame();
    image_ = QImage();
    imageCurrent_ = false;
    if (player_) {
        player_->setVideoSink(sink_);
        // Any change of playback state, position or duration re-syncs the controls.
        playerConnections_.push_back(
            connect(player_, &QMediaPlayer::playbackStateChanged, this, &EmbeddedAVPlayerView::refreshControls));
        playerConnections_.push_back(
            connect(player_, &QMediaPlayer::positionChanged, this, &EmbeddedAVPlayerView::refreshControls));
        playerConnections_.push_back(
            connect(player_, &QMediaPlayer::durationChanged, this, &EmbeddedAVPlayerView::refreshControls));
    }
    refreshControls();
    update();
}

void EmbeddedAVPlayerView::setFrame(const QVideoFrame& frame)
{
    frame_ = frame;
    imageCurrent_ = false;
    update();
}

const QImage& EmbeddedAVPlayerView::surfaceImage()
{
    // imageCurrent_ is set before converting, so a frame that fails to convert leaves an empty
    // image cached until the next frame or resize.
    if (!imageCurrent_) {
        imageCurrent_ = true;
        image_ = QImage();
        if (frame_.isValid()) {
            const QImage full = frame_.toImage();
            if (!full.isNull()) {
                // Only as many pixels as the surface shows.
                const double ratio = devicePixelRatioF();
                // The image is scaled to the fitted rectangle in device pixels. Example: a
                // 1920x1080 frame in a 300x158 widget scales by min(0.15625, 0.1463) = 0.1463,
                // giving about 280.9x158. At a pixel ratio of 2 the image becomes 562x316.
                const QSizeF shown = pictureRect(QSizeF(full.size())).size() * ratio;
                // expandedTo keeps the target at least 1x1 when the widget is tiny or not yet laid
                // out.
                image_ = full.scaled(shown.toSize().expandedTo(QSize(1, 1)), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
                // With the ratio set, deviceIndependentSize returns the logical size, which
                // paintEvent passes back to pictureRect.
                image_.setDevicePixelRatio(ratio);
            }
        }
    }
    return image_;
}

QRectF EmbeddedAVPlayerView::pictureRect(const QSizeF& frameSize) const
{
    // An empty size, such as a zero dimension, falls back to the whole widget.
    if (frameSize.isEmpty()) {
        return QRectF(rect());
    }
    // Fits the frame inside the widget while keeping its aspect ratio and centres it, leaving
    // black bars on the spare axis.
    const double scale = std::min(width() / frameSize.width(), height() / frameSize.height());
    const QSizeF shown = frameSize * scale;
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void EmbeddedAVPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = vexoContinuousRoundedRect(QRectF(rect()), kCornerRadius);
    // Clipping before filling and drawing keeps both the black fill and the picture inside the
    // rounded corners.
    painter.setClipPath(shape);
    painter.fillPath(shape, Qt::black);
    const QImage& image = surfaceImage();
    if (!image.isNull()) {
        painter.drawImage(pictureRect(image.deviceIndependentSize()), image);
    }
    if (strip_->isVisible()) {
        // The translucent band under the controls is painted here, over the picture, only while
        // the strip is shown.
        painter.fillRect(strip_->geometry(), QColor::fromRgbF(0, 0, 0, 0.55f));
    }
}

void EmbeddedAVPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the strip pinned to the bottom kStripHeight pixels. The cached image is invalidated
    // because its scaled size depends on the widget's size.
    strip_->setGeometry(0, height() - kStripHeight, width(), kStripHeight);
    imageCurrent_ = false;
}

void EmbeddedAVPlayerView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    strip_->show();
    update();
}

void EmbeddedAVPlayerView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    strip_->hide();
    update();
}

void EmbeddedAVPlayerView::refreshControls()
{
    const bool playing = player_ && player_->playbackState() == QMediaPlayer::PlayingState;
    play_->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Qt::white);
    play_->setEnabled(player_ != nullptr);
    slider_->setEnabled(player_ != nullptr);
    // The slider's signals are blocked while the player's values are copied in, so these
    // programmatic updates emit nothing.
    const QSignalBlocker blocker(slider_);
    const qint64 length = player_ ? player_->duration() : 0;
    // A floor of 1000 ms gives an unknown or zero duration a usable range.
    slider_->setRange(0, static_cast<int>(std::max<qint64>(length, 1000)));
    // While the user holds the handle, the player's position does not overwrite it, so the handle
    // does not jump mid-drag.
    if (!slider_->isSliderDown()) {
        slider_->setValue(player_ ? static_cast<int>(player_->position()) : 0);
    }
}

} // namespace vexo::app
