// The small capsule label that shows a count, a mode or a state in a colour: an optional symbol, then the
// text, on a faint fill of the same colour with a thin border. It keeps no state and takes no input.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace vexo::app {

class TreskStatusPill : public QWidget {
public:
    // `text` is shown as given; `symbol` names a kit symbol drawn before it, none for text alone.
    TreskStatusPill(const QString& text, const QColor& color, const std::optional<QString>& symbol = std::nullopt,
                    QWidget* parent = nullptr);

    void setState(const QString& text, const QColor& color, const std::optional<QString>& symbol = std::nullopt);

    const QString& text() const { return text_; }
    const QColor& color() const { return color_; }
    const std::optional<QString>& symbol() const { return symbol_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The box of the symbol's drawing, which fills about two thirds of it: as large as a 10-point font's symbol.
    static constexpr double kSymbolSize = 13;
    static constexpr double kTextSize = 10.5;
    static constexpr double kSpacing = 4;
    static constexpr double kHorizontalPadding = 7;
    static constexpr double kVerticalPadding = 3;
    static constexpr double kFillOpacity = 0.16;
    static constexpr double kBorderOpacity = 0.35;
    static constexpr double kBorderWidth = 0.8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    double textWidth() const;
    double contentHeight() const;

    QString text_;
    QColor color_;
    std::optional<QString> symbol_;
};

} // namespace vexo::app
