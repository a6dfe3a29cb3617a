// Helpers of the design-system tests: widgets rendered over a known ground and the colours expected there.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

#include "TestSupport/Gui/ImageChecks.h"

namespace vexo::test {

// The widget painted over an opaque ground of its own size.
inline QImage renderOver(QWidget& widget, const QColor& ground)
{
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// `color` (with its alpha, times `opacity`) laid over an opaque `ground`.
inline QColor over(const QColor& ground, const QColor& color, double opacity = 1.0)
{
    const double a = color.alphaF() * opacity;
    auto mix = [&](int top, int bottom) { return static_cast<int>(std::lround(top * a + bottom * (1 - a))); };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()), mix(color.blue(), ground.blue()));
}

inline void sendMouse(QWidget& widget, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace vexo::test
