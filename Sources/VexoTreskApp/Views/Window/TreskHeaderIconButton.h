// A small square icon button of the window header: a symbol on a rounded tile, glowing on an accent tile
// while active, the primary text colour on the plain surface otherwise. A disabled one is drawn faded.
#pragma once

#include <QAbstractButton>
#include <QString>

namespace vexo::app {

class TreskHeaderIconButton : public QAbstractButton {
public:
    TreskHeaderIconButton(const QString& symbol, const QString& help, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    // The tooltip.
    void setHelp(const QString& help);

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kWidth = 28;
    static constexpr int kHeight = 26;
    static constexpr double kCornerRadius = 7;
    // The symbol drawings fill about two thirds of their box: a 16-pixel box draws a symbol as large as a
    // 12.5-point font's.
    static constexpr int kSymbolBox = 16;
    static constexpr double kActiveFillOpacity = 0.24;
    static constexpr double kDisabledOpacity = 0.45;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool active_ = false;
};

} // namespace vexo::app
