/*
 * Paints the details table's name cell: the entry's icon, its name, and a row of badges laid out
 * from the right edge leftwards. The name gets whatever width the badges leave over. While a
 * committed rename waits for the reload, `paint` shows the typed name in that entry's row.
 * Tooltips are hit-tested with the same `badgeRects` that painting uses, so a hover always meets
 * the badge that is drawn there. The fonts are built once in the constructor and shared by layout,
 * painting and hit-testing.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/NameEntryCellView.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"

namespace vexo::app {

namespace Painting = TreskTableCellPainting;
using Badge = TreskTableRow::Badge;

namespace {

constexpr int kBadgeHeight = 14;

} // namespace

NameEntryCellView::NameEntryCellView(const TreskFileTableModel& model, QObject* parent)
    : QAbstractItemDelegate(parent)
    , model_(model)
    , regularFont_(vexoSystemFont(12.5))
    , folderFont_(vexoSystemFont(12.5, QFont::Medium))
    , snippetFont_(vexoMonospacedFont(9.5))
    , quarantineFont_(vexoMonospacedFont(9.5, QFont::Bold))
    , gitFont_(vexoMonospacedFont(10, QFont::Bold))
{
}

// Cut wins over hidden: a row that is both cut and hidden gets 0.42.
double NameEntryCellView::textAlpha(const TreskTableRow& row)
{
    return row.isCut ? 0.42 : row.isHidden ? 0.62 : 0.96;
}

double NameEntryCellView::iconAlpha(const TreskTableRow& row)
{
    return row.isCut ? 0.45 : row.isHidden ? 0.65 : 1.0;
}

QColor NameEntryCellView::archiveEntryTextColor(double alpha)
{
    return QColor::fromRgbF(0.68f, 0.92f, 1.0f, static_cast<float>(alpha));
}

QString NameEntryCellView::quarantineToolTip() { return QStringLiteral("user.xdg.origin.url"); }

// One rect for each badge, in the row's badge order. Placement starts from the last badge, at the
// cell's right edge minus kBadgeInset. With the cell's right at 299, a trailing tag dot spans 287
// to 293, and the next badge ends at 283. Each badge is centred vertically in the cell.
std::vector<QRect> NameEntryCellView::badgeRects(const TreskTableRow& row, const QRect& cell) const
{
    std::vector<QRect> rects(row.badges.size());
    int right = cell.right() + 1 - kBadgeInset;
    const int middle = cell.top() + cell.height() / 2;
    for (std::size_t i = row.badges.size(); i-- > 0;) {
        const Badge& badge = row.badges[i];
        int width = 0;
        int height = kBadgeHeight;
        switch (badge.kind) {
        case Badge::Kind::tagDot:
            width = kTagDotSide;
            height = kTagDotSide;
            break;
        case Badge::Kind::snippet:
            // Capped at kSnippetMaxWidth, so a long snippet leaves room for the name.
            width = std::min(QFontMetrics(snippetFont_).horizontalAdvance(badge.text), kSnippetMaxWidth);
            break;
        case Badge::Kind::quarantine:
            width = QFontMetrics(quarantineFont_).horizontalAdvance(badge.text);
            break;
        case Badge::Kind::git:
            // Six pixels of padding around the letter, and never narrower than kGitBadgeMinWidth.
            width = std::max(QFontMetrics(gitFont_).horizontalAdvance(badge.text) + 6, kGitBadgeMinWidth);
            break;
        }
        rects[i] = QRect(right - width, middle - height / 2, width, height);
        right -= width + kBadgeSpacing;
    }
    return rects;
}

void NameEntryCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const TreskTableRow* row = model_.row(index.row())) {
        const auto& visible = model_.pane().visibleEntries();
        // The match is by entry id, not by row number. The bound check keeps idAt inside the
        // visible entries when the model has more rows than the pane shows.
        if (pendingName_ && static_cast<std::size_t>(index.row()) < visible.size()
            && visible.idAt(static_cast<std::size_t>(index.row())) == pendingName_->first) {
            // Painting uses a copy, so the model's own row keeps its old name until the reload.
            TreskTableRow renamed = *row;
            renamed.displayName = pendingName_->second;
            paintCell(painter, option, renamed);
            return;
        }
        paintCell(painter, option, *row);
    } else {
        Painting::paintRowGround(painter, option);
    }
}

void NameEntryCellView::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const TreskTableRow& shown) const
{
    Painting::paintRowGround(painter, option);
    const TreskTableRow* row = &shown;
    const QRect cell = Painting::contentRect(option);
    // Save and restore keep this cell's opacity, pen, brush and antialiasing from reaching the
    // cells painted after it.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRect iconRect(cell.left() + kIconInset, cell.top() + (cell.height() - kIconSide) / 2, kIconSide, kIconSide);
    painter->setOpacity(iconAlpha(*row));
    row->icon.paint(painter, iconRect);
    // Back to full opacity, so the text and badges carry only their own alpha.
    painter->setOpacity(1.0);

    const std::vector<QRect> badges = badgeRects(*row, cell);
    // The leftmost badge bounds the name, less six pixels of gap. With the cell's left at 0, the
    // icon spans 6 to 23 and the name starts at 31.
    const int badgesLeft = badges.empty() ? cell.right() + 1 - kBadgeInset : badges.front().left();
    const int nameLeft = iconRect.right() + 1 + kNameGap;
    const double alpha = textAlpha(*row);
    Painting::paintText(painter, QRect(nameLeft, cell.top(), badgesLeft - 6 - nameLeft, cell.height()),
                        LocaleFormat::isolated(row->displayName), row->isDirectory ? folderFont_ : regularFont_,
                        row->isArchiveEntry ? archiveEntryTextColor(alpha) : Painting::whiteAt(alpha), Qt::AlignLeft,
                        Qt::ElideMiddle);

    // badges[i] belongs to row->badges[i], because badgeRects returns one rect for each badge in
    // the same order.
    for (std::size_t i = 0; i < badges.size(); ++i) {
        const Badge& badge = row->badges[i];
        const QRect& rect = badges[i];
        switch (badge.kind) {
        case Badge::Kind::tagDot:
            painter->setPen(Qt::NoPen);
            painter->setBrush(badge.color);
            painter->drawEllipse(QRectF(rect));
            break;
        case Badge::Kind::snippet:
            Painting::paintText(painter, rect, badge.text, snippetFont_, badge.color, Qt::AlignLeft);
            break;
        case Badge::Kind::quarantine:
            Painting::paintText(painter, rect, badge.text, quarantineFont_, badge.color, Qt::AlignLeft);
            break;
        case Badge::Kind::git: {
            QColor ground = badge.color;
            // The git badge's ground is its colour at 18%; the letter is drawn at full colour.
            ground.setAlphaF(0.18f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(ground);
            painter->drawRoundedRect(QRectF(rect), 3, 3);
            Painting::paintText(painter, rect, badge.text, gitFont_, badge.color, Qt::AlignHCenter);
            break;
        }
        }
    }
    painter->restore();
}

QSize NameEntryCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The cell takes exactly the rect the view offers, so row height and column width decide its
    // size.
    return option.rect.size();
}

bool NameEntryCellView::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    const TreskTableRow* row = model_.row(index.row());
    if (!row) {
        return false;
    }
    // Built on the same content rect as paintCell, so the hit areas match what is drawn.
    const std::vector<QRect> badges = badgeRects(*row, Painting::contentRect(option));
    for (std::size_t i = 0; i < badges.size(); ++i) {
        if (!badges[i].contains(event->pos())) {
            continue;
        }
        const Badge& badge = row->badges[i];
        if (badge.kind == Badge::Kind::snippet) {
            QToolTip::showText(event->globalPos(), badge.text, view);
            return true;
        }
        if (badge.kind == Badge::Kind::quarantine) {
            QToolTip::showText(event->globalPos(), quarantineToolTip(), view);
            return true;
        }
    }
    // Not over a snippet or quarantine badge: any open tooltip closes, and false reports the event
    // as not handled here.
    QToolTip::hideText();
    return false;
}

} // namespace vexo::app
