// The feedback composer's send and done buttons: an accent-filled rounded button with a white label, and a
// small activity indicator before the label while busy. Used by the composer only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QTimer>

class VexoFeedbackProminentButton : public QAbstractButton {
public:
    VexoFeedbackProminentButton(const QString& text, const QColor& accent, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    void setBusy(bool busy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    double indicatorSize() const;

    QColor accent_;
    bool busy_ = false;
    int spinnerStep_ = 0;
    QTimer spinner_;
};
