/*
 * Implements the two shared sheet pieces. SheetElidedLabel paints its own text on one line, elided
 * to its current width, and reports a size taken from the text's full advance, so a layout can
 * either give it exactly that width or stretch it and let it shrink to nothing. SheetPanel paints
 * a continuous rounded fill and, when a stroke colour was given, a border kept inside its bounds.
 */
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace vexo::app {

SheetElidedLabel::SheetElidedLabel(const QFont& font, const QColor& color, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , mode_(mode)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SheetElidedLabel::setText(const QString& text)
{
    // An unchanged text returns early, so repeated calls with the same string cause no relayout or
    // repaint.
    if (text == text_) {
        return;
    }
    text_ = text;
    // The accessible name and tooltip carry the full text, since the painted text may be cut
    // short.
    setAccessibleName(text);
    setToolTip(text);
    // The size hint is computed from the text, so layouts must learn of the change as well as the
    // repaint.
    updateGeometry();
    update();
}

void SheetElidedLabel::setColor(const QColor& color)
{
    if (color != color_) {
        color_ = color;
        update();
    }
}

void SheetElidedLabel::setTextFont(const QFont& font)
{
    setFont(font);
    updateGeometry();
    update();
}

void SheetElidedLabel::setFitsText(bool fits)
{
    fitsText_ = fits;
    // Fitting the text fixes the width at the size hint; otherwise the label expands, and
    // minimumSizeHint lets it shrink to zero width.
    setSizePolicy(fits ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometry();
}

QSize SheetElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The advance is rounded up and one pixel added, so the text is not elided at its own hint.
    // For example, an advance of 40.2 gives a width of 42.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

QSize SheetElidedLabel::minimumSizeHint() const
{
    // While stretching, the minimum width is zero so the layout may squeeze the label and
    // paintEvent elides; the height always stays the text's height.
    return fitsText_ ? sizeHint() : QSize(0, sizeHint().height());
}

void SheetElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    const QFontMetricsF metrics(font());
    // Elision uses the current width, so the ellipsis follows each resize; mode_ decides which
    // part of the text is cut.
    const QString shown = metrics.elidedText(text_, mode_, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

SheetPanel::SheetPanel(const QColor& fill, double radius, std::optional<QColor> stroke, double strokeWidth,
                       QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , radius_(radius)
    , stroke_(stroke)
    , strokeWidth_(strokeWidth)
{
}

void SheetPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(vexoContinuousRoundedRect(bounds, radius_), fill_);
    if (stroke_) {
        painter.setPen(QPen(*stroke_, strokeWidth_));
        painter.setBrush(Qt::NoBrush);
        // The stroke follows a path inset by its width, so it stays within the widget instead of
        // being clipped at the edges.
        painter.drawPath(vexoInsideBorderPath(bounds, radius_, strokeWidth_));
    }
}

} // namespace vexo::app
