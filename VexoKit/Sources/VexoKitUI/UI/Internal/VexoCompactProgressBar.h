// A thin bar of fixed height showing a fraction in a tint over a track across the width it is given.
#pragma once

#include <QColor>
#include <QWidget>

class VexoCompactProgressBar : public QWidget {
public:
    static constexpr int barHeight = 5;

    VexoCompactProgressBar(double ratio, const QColor& tint, QWidget* parent = nullptr);

    double ratio() const { return ratio_; }
    const QColor& tint() const { return tint_; }
    void setRatio(double ratio);
    void setTint(const QColor& tint);

    // The fill's width on a bar `width` wide: the clamped ratio of it, at least a 4-point stub for any
    // positive ratio, none for a ratio that is not a number.
    static double fillWidth(double ratio, double width);

    QSize sizeHint() const override { return {0, barHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double ratio_;
    QColor tint_;
};
