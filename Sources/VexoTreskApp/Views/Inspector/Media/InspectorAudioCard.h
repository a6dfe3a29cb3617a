// The compact player of a sound: play or pause, the position slider over the time played and the duration,
// and the mute button, on black at 0.3 in a rounded rectangle. Shows values; its owner acts on its signals.
#pragma once

#include <QLabel>
#include <QWidget>

namespace vexo::app {

class InspectorMediaGlyphButton;
class InspectorMediaSlider;

class InspectorAudioCard : public QWidget {
public:
    explicit InspectorAudioCard(QWidget* parent = nullptr);

    // Sets what the card shows; the slider's value is set without reporting a move.
    void setState(bool isPlaying, bool isMuted, double currentTime, double duration);

    InspectorMediaGlyphButton* playButton() const { return play_; }
    InspectorMediaGlyphButton* muteButton() const { return mute_; }
    InspectorMediaSlider* slider() const { return slider_; }
    QLabel* elapsedLabel() const { return elapsed_; }
    QLabel* durationLabel() const { return duration_; }

    static constexpr int kMargin = 8;
    static constexpr double kCornerRadius = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InspectorMediaGlyphButton* play_;
    InspectorMediaSlider* slider_;
    QLabel* elapsed_;
    QLabel* duration_;
    InspectorMediaGlyphButton* mute_;
};

} // namespace vexo::app
