// A borderless button that is a small tinted symbol opening a menu at once on press: the Recent Pages menu
// and each crumb's subfolder menu. The menu's content is made each time it is about to show.
#pragma once

#include <QColor>
#include <QToolButton>

namespace vexo::app {

class PaneMenuSymbolButton : public QToolButton {
public:
    PaneMenuSymbolButton(const QString& symbol, double points, const QColor& color, QSize frame,
                         QWidget* parent = nullptr);

    const QString& symbolName() const { return symbol_; }
    const QColor& symbolColor() const { return color_; }

    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double points_;
    QColor color_;
    QSize frame_;
};

} // namespace vexo::app
