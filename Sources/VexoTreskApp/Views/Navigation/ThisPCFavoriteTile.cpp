/*
 * Paints one Quick Access favourite as a rounded glass card. A 20-point accent symbol sits centred
 * in a 28-point slot, followed by the name above the path as two text lines, centred vertically as
 * a pair. sizeHint and paintEvent use the same two fonts and the same 2-point gap between lines,
 * so the hinted height always holds both lines plus 10 points above and below. Every rectangle is
 * laid out left to right and passed through LeadingEdge::placed with the widget's layout direction
 * before it is drawn.
 */
#include "VexoTreskApp/Views/Navigation/ThisPCFavoriteTile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/LeadingEdge.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

// The fonts are rebuilt on each call. sizeHint and paintEvent must keep using the same pair, or
// the measured height and the drawn text will disagree.
QFont nameFont() { return vexoSystemFont(12.5, QFont::DemiBold); }
QFont pathFont() { return vexoMonospacedFont(10); }

} // namespace

ThisPCFavoriteTile::ThisPCFavoriteTile(const FavoritePlace& favorite, QString shownPath, QWidget* parent)
    : QAbstractButton(parent)
    , favorite_(favorite)
    , shownPath_(std::move(shownPath))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Expanding width with a fixed height lets a grid stretch tiles sideways while each keeps the
    // height from sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(favorite_.name()));
}

QSize ThisPCFavoriteTile::sizeHint() const
{
    // Worked example: a 16-point name line, the 2-point gap and a 13-point path line give 31. The
    // 20 floor covers the icon when fonts are tiny, and the extra 20 is the padding, so the hint
    // is 200 by 51.
    const double column = QFontMetricsF(nameFont()).height() + 2 + QFontMetricsF(pathFont()).height();
    return {200, qCeil(std::max(20.0, column)) + 20};
}

void ThisPCFavoriteTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The path is inset by 0.4 because the 0.8-wide border stroke is centred on it; this keeps the
    // whole stroke inside the widget instead of clipped at its edges.
    card.addRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 10, 10);
    painter.fillPath(card, VexoGlassTokens::surface1());
    painter.setPen(QPen(VexoGlassTokens::borderSubtle(), 0.8));
    painter.drawPath(card);

    const Qt::LayoutDirection direction = layoutDirection();
    painter.setLayoutDirection(direction);
    const auto place = [&](const QRectF& laidOut) { return LeadingEdge::placed(QRectF(rect()), laidOut, direction); };
    // The symbol slot starts 10 in and is 28 wide. (28 - 20) / 2 = 4 centres the 20-point image
    // across it, and (height - 20) / 2 centres it down the card.
    painter.drawImage(place(QRectF(10 + (28 - 20) / 2.0, (height() - 20) / 2.0, 20, 20)).topLeft(),
                      VexoSymbols::image(QString::fromStdString(favorite_.symbolName()), 20, TreskVisualStyle::accent(),
                                         devicePixelRatioF()));
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF pathMetrics(pathFont());
    // Text starts after the 10 margin, the 28 slot and a 10 gap, so at 48. room is what remains
    // before the 10-point right margin, clamped at zero on very narrow cards.
    const double left = 10 + 28 + 10;
    const double room = std::max(0.0, width() - 10 - left);
    const double top = (height() - nameMetrics.height() - 2 - pathMetrics.height()) / 2.0;
    painter.setFont(nameFont());
    painter.setPen(Qt::white);
    painter.drawText(place(QRectF(left, top, room, nameMetrics.height())), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(QString::fromStdString(favorite_.name()), Qt::ElideRight, room));
    painter.setFont(pathFont());
    painter.setPen(VexoGlassTokens::textMuted());
    // The path is elided in the middle, so its start and its last folder both stay visible.
    // Elision measures the plain text before it is passed to LocaleFormat::isolated.
    painter.drawText(place(QRectF(left, top + nameMetrics.height() + 2, room, pathMetrics.height())),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     LocaleFormat::isolated(pathMetrics.elidedText(shownPath_, Qt::ElideMiddle, room)));
}

} // namespace vexo::app
