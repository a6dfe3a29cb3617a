/*
 * Paints the label's text itself, cut at the right with "…" to fit the contents rectangle, so the
 * label can be given less width than its full text; its height is fixed and its minimum width is
 * three ellipsis advances.
 */
#include "VexoTreskApp/Views/Pane/PaneElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace vexo::app {

PaneElidedLabel::PaneElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize PaneElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis and a letter or two.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, QLabel::minimumSizeHint().height()};
}

void PaneElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // elidedText returns the text unchanged when it fits the contents width, so a short title is
    // drawn whole.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace vexo::app
