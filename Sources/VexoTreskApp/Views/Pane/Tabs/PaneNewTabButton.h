// The tab bar's "+" at its right end: a symbol on a small rounded tile.
#pragma once

#include <QAbstractButton>

namespace vexo::app {

class PaneNewTabButton : public QAbstractButton {
public:
    explicit PaneNewTabButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kWidth = 24;
    static constexpr int kHeight = 22;
    static constexpr double kCornerRadius = 6;
    static constexpr double kSymbolPoints = 11;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vexo::app
