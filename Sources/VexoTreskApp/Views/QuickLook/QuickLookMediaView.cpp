/*
 * Plays a sound or film preview through a child QMediaPlayer. setContent stops the player, shows
 * the video surface or the file's icon, and sets the source without starting playback. The
 * player's signals keep the slider and the "position / duration" label current, and the button
 * toggles play and pause. stop clears the source, so the file is let go.
 */
#include "VexoTreskApp/Views/QuickLook/QuickLookMediaView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"

namespace vexo::app {

namespace {

constexpr int kCoverSize = 128;

QString clock(qint64 milliseconds)
{
    return QString::fromStdString(VexoByteFormatter::formatDuration(static_cast<double>(milliseconds) / 1000.0));
}

} // namespace

QuickLookMediaView::QuickLookMediaView(QWidget* parent)
    : QWidget(parent)
    , player_(new QMediaPlayer(this))
    , audio_(new QAudioOutput(this))
    , video_(new QVideoWidget(this))
    , cover_(new QLabel(this))
    , playPause_(new QToolButton(this))
    , position_(new QSlider(Qt::Horizontal, this))
    , time_(new QLabel(this))
{
    // The player sends sound to its own audio output and pictures to the embedded video widget.
    player_->setAudioOutput(audio_);
    player_->setVideoOutput(video_);
    cover_->setAlignment(Qt::AlignCenter);
    // The window keeps the keyboard: its arrows step through the items.
    for (QWidget* control : {static_cast<QWidget*>(video_), static_cast<QWidget*>(playPause_),
                             static_cast<QWidget*>(position_)}) {
        control->setFocusPolicy(Qt::NoFocus);
    }
    QPalette palette = time_->palette();
    palette.setColor(QPalette::WindowText, VexoGlassTokens::textSecondary());
    time_->setPalette(palette);
    time_->setObjectName(QStringLiteral("quickLookMediaTime"));
    playPause_->setObjectName(QStringLiteral("quickLookPlayPause"));
    position_->setObjectName(QStringLiteral("quickLookPosition"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(playPause_);
    controls->addWidget(position_, 1);
    controls->addWidget(time_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(video_, 1);
    layout->addWidget(cover_, 1);
    layout->addLayout(controls);

    connect(playPause_, &QToolButton::clicked, this, &QuickLookMediaView::togglePlaying);
    // sliderMoved fires only while the user drags the thumb, so seeking follows the drag and the
    // player's own position updates never feed back into setPosition.
    connect(position_, &QSlider::sliderMoved, player_, [this](int value) { player_->setPosition(value); });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 milliseconds) {
        // Milliseconds are the slider's units, so its range covers the whole length. durationKnown
        // is emitted only once the length is above 0.
        position_->setRange(0, static_cast<int>(milliseconds));
        refreshControls();
        if (milliseconds > 0) {
            emit durationKnown(milliseconds);
        }
    });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 milliseconds) {
        // While the user holds the thumb it is left alone, so it does not jump back under the
        // pointer.
        if (!position_->isSliderDown()) {
            position_->setValue(static_cast<int>(milliseconds));
        }
        refreshControls();
    });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &QuickLookMediaView::refreshControls);
    refreshControls();
}

QuickLookMediaView::~QuickLookMediaView()
{
    // Stopped before the child widgets are destroyed.
    player_->stop();
}

void QuickLookMediaView::setContent(const QuickLookContent& content, VexoLanguage language)
{
    language_ = language;
    player_->stop();
    const bool isVideo = content.kind == QuickLookContent::Kind::video;
    video_->setVisible(isVideo);
    cover_->setVisible(!isVideo);
    if (!isVideo) {
        // A sound shows its type's icon in place of a picture.
        const QIcon icon = TreskIconCache::shared().icon(content.path, content.extension, false, false, false);
        cover_->setPixmap(icon.pixmap(QSize(kCoverSize, kCoverSize), devicePixelRatioF()));
    }
    // The slider has no range until the new source reports its length.
    position_->setRange(0, 0);
    // Setting a source does not start playback, so the item waits paused at its start.
    player_->setSource(QUrl::fromLocalFile(content.path));
    refreshControls();
}

void QuickLookMediaView::stop()
{
    player_->stop();
    // An empty source makes the player let go of the file.
    player_->setSource(QUrl());
}

bool QuickLookMediaView::isPlaying() const
{
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

qint64 QuickLookMediaView::duration() const
{
    return player_->duration();
}

void QuickLookMediaView::togglePlaying()
{
    if (isPlaying()) {
        player_->pause();
    } else {
        player_->play();
    }
}

void QuickLookMediaView::refreshControls()
{
    playPause_->setText(QString::fromStdString(isPlaying() ? vexoText("Pause", "Duraklat", language_)
                                                           : vexoText("Play", "Oynat", language_)));
    // At 90 500 ms the position is formatted from 90.5 seconds; an unknown duration is formatted
    // from 0.
    time_->setText(clock(player_->position()) + QStringLiteral(" / ") + clock(player_->duration()));
}

} // namespace vexo::app
