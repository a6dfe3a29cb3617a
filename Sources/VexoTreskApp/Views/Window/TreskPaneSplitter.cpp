/*
 * Makes every pane split non-collapsible, with a 5-pixel handle and live resizing while it is
 * dragged. createHandle puts in a handle that paints only a one-pixel line through its middle in
 * the subtle border colour, so the rest of its width works as an invisible grip.
 */
#include "VexoTreskApp/Views/Window/TreskPaneSplitter.h"

#include <QPainter>
#include <QSplitterHandle>

#include "VexoKitUI/Design/HuevaneTheme.h"

namespace vexo::app {

namespace {

class PaneSplitterHandle : public QSplitterHandle {
public:
    PaneSplitterHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = rect();
        // A horizontal splitter's handle sits between panes side by side, so its line runs from
        // top to bottom.
        if (orientation() == Qt::Horizontal) {
            painter.fillRect(QRect(area.center().x(), area.top(), 1, area.height()), VexoGlassTokens::borderSubtle());
        } else {
            painter.fillRect(QRect(area.left(), area.center().y(), area.width(), 1), VexoGlassTokens::borderSubtle());
        }
    }
};

} // namespace

TreskPaneSplitter::TreskPaneSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(kHandleWidth);
    setOpaqueResize(true);
}

QSplitterHandle* TreskPaneSplitter::createHandle() { return new PaneSplitterHandle(orientation(), this); }

} // namespace vexo::app
