// A plain button of a sidebar caption: a symbol in the muted text colour, no plate; its tooltip says what
// it does.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace vexo::app {

class TreskSidebarSymbolButton : public QAbstractButton {
public:
    // `points`: the symbol's size as a font size.
    TreskSidebarSymbolButton(const QString& symbol, double points, const QString& help, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setHelp(const QString& help);
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int box_;
    QColor color_;
};

} // namespace vexo::app
