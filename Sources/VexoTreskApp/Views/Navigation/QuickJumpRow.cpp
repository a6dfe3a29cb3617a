/*
 * Paints one quick jump row by hand: a faint rounded ground, the target's symbol centred in a
 * 20-wide slot at the left, a badge capsule at the right end, and the title over the subtitle in
 * the room between them. The row keeps its own copy of the target and never takes keyboard focus,
 * so the palette's field keeps the focus while rows are clicked.
 */
#include "VexoTreskApp/Views/Navigation/QuickJumpRow.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

QuickJumpRow::QuickJumpRow(QuickJumpTarget target, QWidget* parent)
    : QAbstractButton(parent)
    , target_(std::move(target))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Assistive tools get the title alone; the subtitle and badge are only painted.
    setAccessibleName(QString::fromStdString(target_.title));
}

// The 480 width is only a preference; minimumSizeHint reports zero width, so the palette can
// squeeze the row, while the height stays at kHeight.
QSize QuickJumpRow::sizeHint() const { return {480, kHeight}; }

void QuickJumpRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath ground;
    ground.addRoundedRect(frame, 7, 7);
    // 5% white: the alpha is qRound(12.75), which is 13.
    painter.fillPath(ground, QColor(255, 255, 255, qRound(255 * 0.05)));

    const double left = 10;
    const double right = width() - 10.0;
    const double dpr = devicePixelRatioF();
    const QImage symbol = VexoSymbols::image(QString::fromStdString(target_.symbol), 13, TreskVisualStyle::accent(), dpr);
    if (!symbol.isNull()) {
        // A 13-px symbol centred in the 20-wide slot that starts at 10: x = 10 + 3.5 = 13.5, and
        // for the 46-px row y = 16.5. A null image draws nothing, but the texts still start after
        // the slot.
        painter.drawImage(QPointF(left + (20 - 13) / 2.0, (height() - 13) / 2.0), symbol);
    }

    // The badge sits at the right end; the texts take what is left of it.
    const QFont badgeFont = vexoMonospacedFont(9, QFont::Bold);
    const QString badge = QString::fromStdString(target_.badge);
    const QFontMetricsF badgeMetrics(badgeFont);
    // The capsule is 6 px wider than the badge text on each side and 4 px taller than its font. It
    // is laid out before the texts because they stop 10 px short of its left edge.
    const double badgeWidth = badgeMetrics.horizontalAdvance(badge) + 12;
    const double badgeHeight = badgeMetrics.height() + 4;
    const QRectF badgeRect(right - badgeWidth, (height() - badgeHeight) / 2.0, badgeWidth, badgeHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(badgeRect, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.fillPath(capsule, vexoWithOpacity(TreskVisualStyle::accent(), 0.16));
    painter.setFont(badgeFont);
    painter.setPen(TreskVisualStyle::cyanGlow());
    painter.drawText(badgeRect, Qt::AlignCenter, badge);

    // Symbol slot plus gaps: 10 + 20 + 10 = 40. The width is clamped at 0 when the badge takes the
    // whole row.
    const double textLeft = left + 20 + 10;
    const double textWidth = std::max(0.0, badgeRect.left() - 10 - textLeft);
    const QFont titleFont = vexoSystemFont(12.5, QFont::DemiBold);
    const QFont subtitleFont = vexoMonospacedFont(10.5);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // Title, a 1-px gap and the subtitle form one block, centred vertically as a whole.
    const double blockHeight = titleMetrics.height() + 1 + subtitleMetrics.height();
    const double top = (height() - blockHeight) / 2.0;
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(QString::fromStdString(target_.title), Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(VexoGlassTokens::textMuted());
    // A subtitle elided in the middle keeps both its start and its end in view.
    painter.drawText(QRectF(textLeft, top + titleMetrics.height() + 1, textWidth, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(QString::fromStdString(target_.subtitle), Qt::ElideMiddle, textWidth));
}

} // namespace vexo::app
