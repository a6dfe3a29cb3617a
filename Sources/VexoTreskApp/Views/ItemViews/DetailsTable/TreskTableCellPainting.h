// What every cell of the details table paints the same way: the row's ground (the selection, brighter while
// the table has the keyboard focus), the one-pixel gap under each row, and white text at an alpha.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStyleOptionViewItem>

class QPainter;

namespace vexo::app::TreskTableCellPainting {

// The gap between rows, part of each row's section.
inline constexpr int kRowGap = 1;

// Selected rows: the accent-blue highlight while the table has the focus, a quiet grey otherwise.
QColor focusedSelectionColor();
QColor unfocusedSelectionColor();

bool isSelected(const QStyleOptionViewItem& option);
// The cell without the gap under it.
QRect contentRect(const QStyleOptionViewItem& option);
// Fills the cell's content rectangle when the row is selected.
void paintRowGround(QPainter* painter, const QStyleOptionViewItem& option);

QColor whiteAt(double alpha);
// One line of text inside `rect` (already inset), elided at `elide`, vertically centred.
void paintText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
               Qt::Alignment alignment, Qt::TextElideMode elide = Qt::ElideRight);

} // namespace vexo::app::TreskTableCellPainting
