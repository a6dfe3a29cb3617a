// A plain button that is nothing but a tinted symbol: the search box's scope and clear buttons and the tab
// chips' close mark. It keeps only what it draws.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vexo::app {

class PaneSymbolButton : public QAbstractButton {
public:
    // `points`: the symbol's size; the button is the symbol's box.
    PaneSymbolButton(const QString& symbol, double points, const QColor& color, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, const QColor& color);
    const QString& symbolName() const { return symbol_; }
    const QColor& symbolColor() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double points_;
    QColor color_;
};

} // namespace vexo::app
