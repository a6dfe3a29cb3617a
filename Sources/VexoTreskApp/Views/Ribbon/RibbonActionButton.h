// One action button of the command ribbon: a symbol and a label on a rounded tile, highlighted while its
// state is on, at 0.4 opacity and deaf to clicks while disabled.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace vexo::app {

class RibbonActionButton : public QAbstractButton {
public:
    static constexpr double kFontSize = 11.5;
    static constexpr double kSymbolSize = 13;
    static constexpr int kHorizontalPadding = 8;
    static constexpr int kVerticalPadding = 5;
    static constexpr int kSpacing = 4;
    static constexpr double kCornerRadius = 7;

    RibbonActionButton(QString symbol, QString label, std::optional<QColor> tint = std::nullopt,
                       QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    void setLabel(const QString& label);
    bool isActive() const { return active_; }
    void setActive(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    std::optional<QColor> tint_;
    bool active_ = false;
};

} // namespace vexo::app
