/*
 * Shared painting steps for the cell delegates. paintRowGround fills a selected row's content
 * rectangle, and paintText then draws one line through the shared TreskTableTextLines. contentRect
 * drops the bottom kRowGap pixel, so the gap between rows is never filled.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"

#include <QPainter>
#include <QWidget>

#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableTextLines.h"

namespace vexo::app::TreskTableCellPainting {

QColor focusedSelectionColor() { return QColor(0, 88, 208); }

QColor unfocusedSelectionColor() { return QColor::fromRgbF(1, 1, 1, 0.14f); }

bool isSelected(const QStyleOptionViewItem& option) { return option.state.testFlag(QStyle::State_Selected); }

QRect contentRect(const QStyleOptionViewItem& option) { return option.rect.adjusted(0, 0, 0, -kRowGap); }

void paintRowGround(QPainter* painter, const QStyleOptionViewItem& option)
{
    if (!isSelected(option)) {
        return;
    }
    // Without a widget, the row is painted as unfocused.
    const bool focused = option.widget && option.widget->hasFocus();
    painter->fillRect(contentRect(option), focused ? focusedSelectionColor() : unfocusedSelectionColor());
}

QColor whiteAt(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }

void paintText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment alignment, Qt::TextElideMode elide)
{
    // Empty text or a rectangle with no width paints nothing and leaves the pen as it was.
    if (text.isEmpty() || rect.width() <= 0) {
        return;
    }
    painter->setPen(color);
    TreskTableTextLines::shared().paint(*painter, rect, text, font, alignment, elide);
}

} // namespace vexo::app::TreskTableCellPainting
