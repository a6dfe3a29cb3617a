// A borderless button of the inspector: an optional symbol and an optional text side by side in one colour,
// no fill. Dimmed while pressed or disabled.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

namespace vexo::app {

class InspectorPlainButton : public QAbstractButton {
public:
    // `symbolSize`: the drawing's side in points (0 with no symbol).
    InspectorPlainButton(const QString& symbol, double symbolSize, const QString& text, const QFont& font,
                         const QColor& color, QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& text, const QColor& color);
    const QString& symbolName() const { return symbol_; }
    const QColor& color() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kSpacing = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double symbolSize_;
    QColor color_;
};

} // namespace vexo::app
