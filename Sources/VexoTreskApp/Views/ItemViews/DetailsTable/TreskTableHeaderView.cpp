/*
 * A horizontal header that paints its own ground and titles instead of the style's. The
 * constructor fixes the height, turns off sort indicators, highlighting, moving and stretching,
 * and makes the palette's grounds transparent. paintEvent fills a faint ground and a bottom
 * hairline on the viewport before QHeaderView draws the sections. paintSection then draws each
 * section's separator and its elided title, taken from the model's header data.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableHeaderView.h"

#include <QFontMetrics>
#include <QPainter>

#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace vexo::app {

TreskTableHeaderView::TreskTableHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , font_(vexoSystemFont(11, QFont::Medium))
{
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setSectionsMovable(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Right clicks emit customContextMenuRequested instead of showing a default menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFixedHeight(kHeight);
    // The style's own header ground would show under the titles: only ours is drawn.
    QPalette clear = palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
        clear.setColor(role, Qt::transparent);
    }
    setPalette(clear);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

// The width comes from QHeaderView; the height always stays kHeight.
QSize TreskTableHeaderView::sizeHint() const { return QSize(QHeaderView::sizeHint().width(), kHeight); }

void TreskTableHeaderView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), QColor::fromRgbF(1, 1, 1, 0.04f));
        painter.fillRect(QRect(0, viewport()->height() - 1, viewport()->width(), 1), QColor::fromRgbF(1, 1, 1, 0.12f));
    }
    QHeaderView::paintEvent(event);
}

void TreskTableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    // Each section's separator is a 1-pixel line at its right edge, 5 pixels short of the top and
    // the bottom.
    painter->fillRect(QRect(rect.right(), rect.top() + 5, 1, rect.height() - 10), QColor::fromRgbF(1, 1, 1, 0.10f));
    const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    if (!title.isEmpty()) {
        // The title is inset 6 on each side and lifted 1 pixel off the bottom hairline before
        // eliding to that width.
        const QRect text = rect.adjusted(kTitleInset, 0, -kTitleInset, -1);
        painter->setFont(font_);
        painter->setPen(QColor::fromRgbF(1, 1, 1, 0.72f));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(font_).elidedText(title, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

} // namespace vexo::app
