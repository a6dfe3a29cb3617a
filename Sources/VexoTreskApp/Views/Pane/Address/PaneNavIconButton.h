// The square icon buttons of a pane's address bar (back, forward, up, refresh): a symbol on a small rounded
// square, dimmed and deaf to clicks while disabled.
#pragma once

#include <QAbstractButton>


namespace vexo::app {

class PaneNavIconButton : public QAbstractButton {
public:
    PaneNavIconButton(const QString& symbol, bool enabled, const QString& help, QWidget* parent = nullptr);

    const QString& symbolName() const { return symbol_; }
    // The symbol's colour: the primary text while enabled, the muted text at 0.42 while not.
    QColor symbolColor() const;

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kSide = 24;
    static constexpr double kSymbolPoints = 11.5;
    static constexpr double kCornerRadius = 6;
    static constexpr double kDisabledOpacity = 0.42;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString symbol_;
};


} // namespace vexo::app
