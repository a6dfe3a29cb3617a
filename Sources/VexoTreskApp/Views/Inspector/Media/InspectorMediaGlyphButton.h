// A plain button of the inspector's previews that shows one symbol: optionally centred on a small filled
// rounded rectangle (the PDF page steps), or alone (the player's buttons). Dimmed while pressed or disabled.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QSize>
#include <QString>

namespace vexo::app {

class InspectorMediaGlyphButton : public QAbstractButton {
public:
    struct Look {
        QSize size;
        // The symbol's side in logical pixels.
        double symbolSide = 12;
        QColor color;
        // Transparent: no plate.
        QColor plate = Qt::transparent;
        double plateRadius = 0;
    };

    InspectorMediaGlyphButton(const QString& symbol, Look look, QWidget* parent = nullptr);

    const QString& symbolName() const { return symbol_; }
    const QColor& color() const { return look_.color; }
    void setSymbol(const QString& symbol, const QColor& color);

    QSize sizeHint() const override { return look_.size; }
    QSize minimumSizeHint() const override { return look_.size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    Look look_;
};

} // namespace vexo::app
