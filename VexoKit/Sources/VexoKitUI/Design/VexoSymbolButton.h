// A button that is nothing but a tinted symbol: no plate, the drawing centred on whole pixels so it stays sharp.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

class VexoSymbolButton : public QAbstractButton {
public:
    // `box`: the square, in logical pixels, the symbol is drawn in; the button is that box unless given a side.
    VexoSymbolButton(const QString& symbol, double box, const QColor& color, QWidget* parent = nullptr);

    const QString& symbolName() const { return symbol_; }
    const QColor& symbolColor() const { return color_; }
    double box() const { return box_; }

    void setSymbol(const QString& symbol);
    void setSymbol(const QString& symbol, const QColor& color);
    void setSymbolColor(const QColor& color);

    // The tooltip, which is also the name read out; the symbol's name while there is none.
    void setHelp(const QString& help);

    // Fixes the button at a square of `side` around the symbol's box.
    void setFixedSide(int side);

    // How opaque the symbol is while held down; 1, unchanged, by default.
    void setPressedOpacity(double opacity) { pressedOpacity_ = opacity; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double box_;
    QColor color_;
    int side_ = 0;
    double pressedOpacity_ = 1;
};
