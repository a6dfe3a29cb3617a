// A labelled on/off switch: the label, then a capsule track with a round knob. It shows the state the host
// gives it and never flips itself: a click only emits clicked(), and the host sets the state it then has.
#pragma once

#include <QAbstractButton>
#include <QString>

class VexoToggleSwitch : public QAbstractButton {
public:
    explicit VexoToggleSwitch(const QString& label, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The track's frame within the widget.
    QRectF trackRect() const;

    static constexpr double kTrackWidth = 30;
    static constexpr double kTrackHeight = 18;
    static constexpr double kLabelSpacing = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool on_ = false;
};
