/*
 * Combines a MediaPreviewPlayerController with a video surface, an audio card and a summary label,
 * stacked in one column. Loading follows visibility. setURL loads only while the view is on
 * screen, showEvent loads the stored URL, and hideEvent tears the controller down; spontaneous
 * show and hide events, such as a window being minimised and restored, are ignored. The
 * controller's changed signal drives refresh, which shows either the surface or the card and feeds
 * the card its state. playerChanged hands the player to the surface only for video.
 */
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioVideoPreviewView.h"

#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include <fmt/format.h>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Views/Inspector/Media/EmbeddedAVPlayerView.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorAudioCard.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaGlyphButton.h"
#include "VexoTreskApp/Views/Inspector/Media/InspectorMediaSlider.h"
#include "VexoTreskApp/Views/Inspector/Media/MediaPreviewPlayerController.h"

namespace vexo::app {

InspectorAudioVideoPreviewView::InspectorAudioVideoPreviewView(QWidget* parent)
    : QWidget(parent)
    , controller_(new MediaPreviewPlayerController(this))
    , video_(new EmbeddedAVPlayerView(this))
    , audio_(new InspectorAudioCard(this))
    , summary_(new QLabel(this))
{
    setObjectName(QStringLiteral("inspectorMediaPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(video_);
    column->addWidget(audio_);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    summary_->setFont(vexoMonospacedFont(10.5));
    QPalette palette = summary_->palette();
    palette.setColor(QPalette::WindowText, VexoGlassTokens::textSecondary());
    summary_->setPalette(palette);
    column->addWidget(summary_);

    // The card's buttons only forward to the controller; the card's display catches up when the
    // controller signals changed.
    connect(audio_->playButton(), &QAbstractButton::clicked, this, [this] { controller_->togglePlay(); });
    connect(audio_->muteButton(), &QAbstractButton::clicked, this, [this] { controller_->toggleMute(); });
    // The slider's milliseconds are converted back to seconds for the controller; for example,
    // 1500 becomes 1.5.
    const auto seekToSlider = [this] { controller_->seek(audio_->slider()->sliderPosition() / 1000.0); };
    connect(audio_->slider(), &QSlider::sliderMoved, this, seekToSlider);
    connect(audio_->slider(), &QSlider::actionTriggered, this, [seekToSlider](int action) {
        // A drag's moves come through sliderMoved already.
        if (action != QAbstractSlider::SliderMove) {
            seekToSlider();
        }
    });
    connect(controller_, &MediaPreviewPlayerController::changed, this, &InspectorAudioVideoPreviewView::refresh);
    connect(controller_, &MediaPreviewPlayerController::playerChanged, this,
            [this] { video_->setPlayer(controller_->isVideo() ? controller_->player() : nullptr); });
    refresh();
}

InspectorAudioVideoPreviewView::~InspectorAudioVideoPreviewView()
{
    // The surface lets go of the player before the controller drops it.
    video_->setPlayer(nullptr);
}

QString InspectorAudioVideoPreviewView::formatTime(double seconds)
{
    // NaN, infinities and negatives all read as 00:00.
    if (!std::isfinite(seconds) || seconds < 0) {
        return QStringLiteral("00:00");
    }
    // Examples: 125.9 gives a whole 125, shown as "02:05"; 3725 gives "62:05", because minutes are
    // not folded into hours.
    const auto whole = static_cast<long long>(std::floor(seconds));
    return QString::fromStdString(fmt::format("{:02}:{:02}", whole / 60, whole % 60));
}

void InspectorAudioVideoPreviewView::setURL(const QString& url)
{
    // The same URL is a no-op, so a repeated refresh of the card does not reload the file.
    if (url == url_) {
        return;
    }
    url_ = url;
    // While off screen the URL is only stored, and showEvent loads it later.
    if (onScreen_) {
        controller_->load(url_);
    }
}

void InspectorAudioVideoPreviewView::setSummary(const QString& summary)
{
    summary_->setText(summary);
}

void InspectorAudioVideoPreviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring a minimised window is no new appearance: the player goes on where it was.
    if (event->spontaneous()) {
        return;
    }
    onScreen_ = true;
    // Because hideEvent tears the controller down, every real appearance loads the file again.
    if (!url_.isEmpty()) {
        controller_->load(url_);
    }
}

void InspectorAudioVideoPreviewView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    onScreen_ = false;
    // Tearing down on a real hide stops playback when the preview leaves the screen.
    controller_->tearDown();
}

void InspectorAudioVideoPreviewView::refresh()
{
    // Exactly one of the surface and the card is visible, chosen by whether the controller holds a
    // video.
    const auto& c = *controller_;
    video_->setVisible(c.isVideo());
    audio_->setVisible(!c.isVideo());
    audio_->setState(c.isPlaying(), c.isMuted(), c.currentTime(), c.duration());
}

} // namespace vexo::app
