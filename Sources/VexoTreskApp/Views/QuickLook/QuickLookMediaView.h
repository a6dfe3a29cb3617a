// The preview of a sound or a film: the picture (or the file's icon for a sound), play and pause, a
// position slider and the time played of the whole. Paused at the start.
#pragma once

#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookContent.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;

namespace vexo::app {

class QuickLookMediaView : public QWidget {
    Q_OBJECT

public:
    explicit QuickLookMediaView(QWidget* parent = nullptr);
    ~QuickLookMediaView() override;

    // Loads the item paused at its start; the player reads the file on its own threads.
    void setContent(const QuickLookContent& content, VexoLanguage language);
    // Stops and lets go of the file.
    void stop();

    bool isPlaying() const;
    // Milliseconds; 0 until the player knows it.
    qint64 duration() const;
    // "position / duration".
    QString timeText() const { return time_->text(); }
    QMediaPlayer* player() const { return player_; }

signals:
    // The player has read the file far enough to know its length.
    void durationKnown(qint64 milliseconds);

private:
    void togglePlaying();
    void refreshControls();

    QMediaPlayer* player_;
    QAudioOutput* audio_;
    QVideoWidget* video_;
    QLabel* cover_;
    QToolButton* playPause_;
    QSlider* position_;
    QLabel* time_;
    VexoLanguage language_ = VexoLanguage::en;
};

} // namespace vexo::app
