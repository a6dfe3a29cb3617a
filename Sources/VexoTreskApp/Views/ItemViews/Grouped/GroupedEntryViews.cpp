/*
 * Lays out, paints and handles clicks for the grouped view's two scrolling bodies, a list of rows
 * and a grid of tiles, calling back into the owning GroupedExplorerView for groups, collapse
 * state, selection and opening. Each body's relayout walks the owner's groups once and stores one
 * Section per group, in group order, holding content-coordinate offsets; painting, hit testing and
 * the rect lookups derive every position from those sections minus the scroll bar's value. Because
 * sections index the owner's groups by position, relayout has to run again whenever the groups,
 * their collapse state, the icon size or the viewport's size change. The list acts on a release
 * that lands on the same hit as its press, while the grid acts on the release alone. In both, a
 * double-click opens the entry and sets a flag so the release that follows it is ignored.
 */
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedEntryViews.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/LeadingEdge.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/Grouped/GroupedExplorerView.h"
#include "VexoTreskApp/Views/ItemViews/ExplorerItemContextMenu.h"
#include "VexoTreskApp/Helpers/VisibleNames.h"

namespace vexo::app {

namespace {

// Side margin in both bodies; in the list it is also the space above the first header, and in the
// grid the content's top and bottom padding.
constexpr int kInset = 12;
constexpr int kSectionSpacing = 14;
constexpr int kHeaderBodySpacing = 6;
// Gap under each list row: counted in rowHeight, then cut off by rowArea so it stays unpainted.
constexpr int kRowSpacing = 2;
constexpr int kGridSpacing = 10;
// Shared by tileHeight and the grid's paint, so the height reserved for two name lines matches the
// text drawn.
constexpr double kTileNameSize = 11.5;

// Scale for the symbol images; falls back to 1.0 when the painter has no device.
double ratioOf(const QPainter& painter)
{
    return painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
}

QIcon iconOf(const FileEntry& entry)
{
    return TreskIconCache::shared().icon(QString::fromStdString(entry.url()),
                                         QString::fromStdString(entry.fileExtension()), entry.isDirectory(),
                                         entry.isPackage(), entry.isVirtualArchiveEntry());
}

// Selection is matched by id, so a copied or rebuilt FileEntry with the same id still paints as
// selected.
bool isSelected(const GroupedExplorerView& owner, const FileEntry& entry)
{
    return owner.pane().selectedIDs().contains(entry.id());
}

// A modifier counts if either the event or the keyboard state queried now reports it held.
Qt::KeyboardModifiers heldModifiers(Qt::KeyboardModifiers fromEvent)
{
    return fromEvent | QGuiApplication::queryKeyboardModifiers();
}

// Both bodies scroll only vertically, without a frame, over the pane's ground.
void showsOverGround(QAbstractScrollArea& area)
{
    area.setFrameShape(QFrame::NoFrame);
    // Both layouts take their width from the viewport, so there is no horizontal scrolling.
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without auto-fill the viewport paints nothing itself, so only the rows, tiles and headers
    // cover the ground behind.
    area.viewport()->setAutoFillBackground(false);
    area.setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; border: none; }"));
}

} // namespace

// Advances an x cursor from the left in left-to-right terms: 10px chevron, 7px gap, bold title,
// 7px gap, muted count, 7px gap, then a rule to the right edge. Each piece goes through place()
// with the painter's direction, so the same arithmetic serves both directions. save/restore keep
// the font, pen and hints from reaching the caller.
void GroupedPainting::paintHeader(QPainter& painter, const QRectF& rect, const FileEntryGroup& group, bool collapsed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection direction = painter.layoutDirection();
    const auto place = [&](const QRectF& laidOut) { return LeadingEdge::placed(rect, laidOut, direction); };
    const double midY = rect.center().y();
    double x = rect.left();
    const double chevron = 10;
    // A closed group's chevron points the way the text reads.
    const QString closed = LeadingEdge::forwardChevron(direction);
    // The chevron is a square of 10px centred on the row's middle.
    painter.drawImage(place(QRectF(x, midY - chevron / 2, chevron, chevron)),
                      VexoSymbols::image(collapsed ? closed : QStringLiteral("chevron.down"), chevron,
                                         TreskVisualStyle::cyanGlow(), ratioOf(painter)));
    x += chevron + 7;
    const QFont titleFont = vexoSystemFont(12.5, QFont::Bold);
    const QString title = QString::fromStdString(group.title);
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(place(QRectF(x, rect.top(), titleWidth + 1, rect.height())), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    x += titleWidth + 7;
    const QFont countFont = vexoMonospacedFont(11);
    // Counts every entry of the group, collapsed or not, so a closed group of 42 still reads
    // "(42)".
    const QString count = QStringLiteral("(%1)").arg(group.entries.size());
    const double countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    painter.setFont(countFont);
    painter.setPen(VexoGlassTokens::textMuted());
    painter.drawText(place(QRectF(x, rect.top(), countWidth + 1, rect.height())), Qt::AlignLeft | Qt::AlignVCenter,
                     LocaleFormat::isolated(count));
    x += countWidth + 7;
    // When the title and count already reach the right edge, no rule is drawn.
    if (x < rect.right()) {
        // Flooring midY keeps the one-pixel rule on a whole pixel row.
        painter.fillRect(place(QRectF(x, std::floor(midY), rect.right() - x, 1)), VexoGlassTokens::borderSubtle());
    }
    painter.restore();
}

// ---- List

int GroupedListRow::rowHeight()
{
    // Text line height, at least the 17px icon, plus 10px padding, rounded up, plus the row gap. A
    // line of 15.2 gives max 17, then 27, then 29; a line of 19.4 gives 29.4, rounded up to 30,
    // then 32.
    const double line = QFontMetricsF(vexoSystemFont(12.5)).height();
    return static_cast<int>(std::ceil(std::max(line, 17.0) + 10)) + kRowSpacing;
}

// For a 600px viewport the painted area runs from x 12 to 588 and is 2px shorter than the row's
// slot.
QRectF GroupedListRow::rowArea(const QRect& item) { return QRectF(item).adjusted(kInset, 0, -kInset, -kRowSpacing); }

QRectF GroupedListRow::checkboxRect(const QRectF& row, Qt::LayoutDirection direction)
{
    // A 14px square, 8px in from the row's left and centred vertically, then placed for the given
    // direction.
    return LeadingEdge::placed(row, QRectF(row.left() + 8, row.center().y() - 7, 14, 14), direction);
}

GroupedListView::GroupedListView(GroupedExplorerView& owner, QWidget* parent)
    : QAbstractScrollArea(parent)
    , owner_(owner)
{
    showsOverGround(*this);
    setFocusPolicy(Qt::NoFocus);
    // The list has no item menu, and its right clicks do not reach the pane's either.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Builds the sections and the scroll range before the first paint, from the owner's groups as
    // they stand.
    relayout();
}

void GroupedListView::relayout()
{
    // Recomputed on each relayout, so a change in the font's metrics reaches the layout here.
    rowHeight_ = GroupedListRow::rowHeight();
    sections_.clear();
    const auto& groups = owner_.groups();
    sections_.reserve(groups.size());
    int y = 0;
    // Sections are contiguous: each one's top is the previous one's bottom, which hitAt and
    // paintEvent rely on when they search by bottom.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        Section section;
        section.group = static_cast<int>(g);
        section.top = y;
        // The space between sections sits above each header but the first, which has the list's inset.
        const int above = g == 0 ? kInset : kSectionSpacing;
        // For the first group, starting at 0: 0 + 12 + 22 + 6 = 40. With three 29px rows its
        // bottom is 127, so the next section has top 127 and bodyTop 127 + 14 + 22 + 6 = 169.
        section.bodyTop = y + above + GroupedPainting::kHeaderHeight + kHeaderBodySpacing;
        // A collapsed or empty group has no rows, so its bottom equals bodyTop and only the header
        // space stays.
        section.rows = owner_.collapseState().isCollapsed(groups[g].id) ? 0 : static_cast<int>(groups[g].entries.size());
        section.bottom = section.bodyTop + section.rows * rowHeight_;
        sections_.push_back(section);
        y = section.bottom;
    }
    // Zero when all content fits, so the bar then has nothing to scroll.
    verticalScrollBar()->setRange(0, std::max(0, y - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    // A wheel or arrow step moves exactly one row.
    verticalScrollBar()->setSingleStep(rowHeight_);
    viewport()->update();
}

// The full viewport width, at the row's content y minus the scroll; rowArea later insets the
// painted part.
QRect GroupedListView::rowRectAt(const Section& section, int entry) const
{
    return QRect(0, section.bodyTop + entry * rowHeight_ - verticalScrollBar()->value(), viewport()->width(),
                 rowHeight_);
}

// A linear scan over the laid-out rows only, so entries of a collapsed group, or ids not present,
// give an invalid QRect.
QRect GroupedListView::rowRect(const std::string& entryID) const
{
    const auto& groups = owner_.groups();
    for (const Section& section : sections_) {
        const auto& entries = groups[static_cast<std::size_t>(section.group)].entries;
        for (int i = 0; i < section.rows; ++i) {
            if (entries[static_cast<std::size_t>(i)].id() == entryID) {
                return rowRectAt(section, i);
            }
        }
    }
    return {};
}

// Spans from the section's top to its bodyTop, so the space above the header and the 6px gap under
// it belong to it, the same span hitAt treats as the header.
QRect GroupedListView::headerRect(const std::string& groupID) const
{
    const auto& groups = owner_.groups();
    for (const Section& section : sections_) {
        if (groups[static_cast<std::size_t>(section.group)].id == groupID) {
            return QRect(0, section.top - verticalScrollBar()->value(), viewport()->width(),
                         section.bodyTop - section.top);
        }
    }
    return {};
}

// False both for a collapsed group and for an expanded group with no entries, since each has zero
// rows.
bool GroupedListView::showsEntriesOf(const std::string& groupID) const
{
    const auto& groups = owner_.groups();
    return std::any_of(sections_.begin(), sections_.end(), [&](const Section& section) {
        return groups[static_cast<std::size_t>(section.group)].id == groupID && section.rows > 0;
    });
}

GroupedListView::Hit GroupedListView::hitAt(const QPoint& viewportPoint) const
{
    const int y = viewportPoint.y() + verticalScrollBar()->value();
    // Finds the first section whose bottom lies past y; with contiguous sections that is the one
    // containing y.
    const auto found = std::upper_bound(sections_.begin(), sections_.end(), y,
                                        [](int at, const Section& section) { return at < section.bottom; });
    // Only a y past the last bottom, a y above the content, or an x outside the viewport misses.
    if (found == sections_.end() || y < found->top || viewportPoint.x() < 0 || viewportPoint.x() >= viewport()->width()) {
        return {};
    }
    // For a collapsed section bodyTop equals bottom, so every y in it lands here as a header hit.
    if (y < found->bodyTop) {
        return Hit{HitKind::header, found->group, 0};
    }
    // The row gap counts as part of the row above it. In the first section, y 100 gives (100 - 40)
    // / 29 = 2, the third row.
    return Hit{HitKind::row, found->group, (y - found->bodyTop) / rowHeight_};
}

void GroupedListView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setLayoutDirection(layoutDirection());
    const int scroll = verticalScrollBar()->value();
    const int visibleTop = scroll;
    const int visibleBottom = scroll + viewport()->height();
    const auto& groups = owner_.groups();
    // Skips every section that ends at or above the visible top.
    const auto first = std::upper_bound(sections_.begin(), sections_.end(), visibleTop,
                                        [](int at, const Section& section) { return at < section.bottom; });
    int painted = 0;
    for (auto section = first; section != sections_.end() && section->top < visibleBottom; ++section) {
        const FileEntryGroup& group = groups[static_cast<std::size_t>(section->group)];
        // A header is painted only while some of its span reaches below the top edge; once
        // scrolled fully past, it is skipped.
        if (section->bodyTop > visibleTop) {
            // Recomputes relayout's space above, so the header is drawn under that space rather
            // than at the section's top.
            const int above = section->group == 0 ? kInset : kSectionSpacing;
            GroupedPainting::paintHeader(painter,
                                         QRectF(kInset, section->top + above - scroll, viewport()->width() - 2 * kInset,
                                                GroupedPainting::kHeaderHeight),
                                         group, section->rows == 0);
        }
        if (section->rows == 0) {
            continue;
        }
        // Clamped at 0 for sections starting below the top. With visibleTop 100, bodyTop 40 and
        // 29px rows this gives 60 / 29 = 2; the last row also counts a row only partly visible at
        // the bottom.
        const int firstRow = std::max(0, (visibleTop - section->bodyTop) / rowHeight_);
        const int lastRow = std::min(section->rows - 1, (visibleBottom - section->bodyTop) / rowHeight_);
        for (int row = firstRow; row <= lastRow; ++row) {
            paintRow(painter, rowRectAt(*section, row), group.entries[static_cast<std::size_t>(row)]);
            ++painted;
        }
    }
    // Counts only rows painted by this paint, which lets a caller confirm the painting stays
    // bounded by the viewport.
    lastPaintedRows_ = painted;
}

void GroupedListView::paintRow(QPainter& painter, const QRect& item, const FileEntry& entry) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected(owner_, entry);
    const QRectF row = GroupedListRow::rowArea(item);
    const Qt::LayoutDirection direction = layoutDirection();
    const auto place = [&](const QRectF& laidOut) { return LeadingEdge::placed(row, laidOut, direction); };
    // Selected rows get the accent at 24%; the rest get white at about 3% (alpha 8).
    painter.fillPath(vexoContinuousRoundedRect(row, 6), selected ? vexoColorWithOpacity(TreskVisualStyle::accent(), 0.24)
                                                                 : QColor(255, 255, 255, qRound(255 * 0.03)));
    const double midY = row.center().y();
    // x runs in left-to-right terms, and place() turns each rect into the real direction.
    double x = row.left() + 8;
    if (owner_.viewModel().settings->showItemCheckboxes) {
        // Left-to-right here because place() below applies the direction and because x continues
        // from box.right() in left-to-right terms.
        const QRectF box = GroupedListRow::checkboxRect(row, Qt::LeftToRight);
        painter.drawImage(place(box), VexoSymbols::image(selected ? QStringLiteral("checkmark.square.fill")
                                                           : QStringLiteral("square"),
                                                  box.width(),
                                                  selected ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textMuted(),
                                                  ratioOf(painter)));
        x = box.right() + 8;
    }
    iconOf(entry).paint(&painter, place(QRectF(x, midY - 8.5, 17, 17)).toAlignedRect());
    x += 17 + 8;
    // Columns are fixed from the right: an 82px size column ends 8px in, and a 110px kind column
    // sits 8px before it. For a row from 12 to 588 that gives size 498–580 and kind 380–490; the
    // name takes what remains.
    const double sizeRight = row.right() - 8;
    const double sizeLeft = sizeRight - 82;
    const double kindLeft = sizeLeft - 8 - 110;
    const QFont nameFont = vexoSystemFont(12.5, entry.isDirectory() ? QFont::Medium : QFont::Normal);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // Clamped so a narrow row gives the name no width instead of a negative one.
    const double nameWidth = std::max(0.0, kindLeft - 8 - x);
    painter.drawText(place(QRectF(x, row.top(), nameWidth, row.height())), Qt::AlignLeft | Qt::AlignVCenter,
                     LocaleFormat::isolated(QFontMetricsF(nameFont).elidedText(visibleName(entry.name()),
                                                                               Qt::ElideRight, nameWidth)));
    const QFont kindFont = vexoSystemFont(11);
    painter.setFont(kindFont);
    painter.setPen(VexoGlassTokens::textMuted());
    painter.drawText(place(QRectF(kindLeft, row.top(), 110, row.height())), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(kindFont).elidedText(QString::fromStdString(entry.kindDescription()),
                                                        Qt::ElideRight, 110));
    painter.setFont(vexoMonospacedFont(11));
    painter.setPen(VexoGlassTokens::textSecondary());
    painter.drawText(place(QRectF(sizeLeft, row.top(), 82, row.height())), Qt::AlignRight | Qt::AlignVCenter,
                     LocaleFormat::isolated(GroupedExplorerView::sizeText(entry)));
    painter.restore();
}

void GroupedListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll range and page step depend on the viewport's height.
    relayout();
}

// Nothing is shifted; every position subtracts the scroll value, so a full repaint follows the
// bar.
void GroupedListView::scrollContentsBy(int, int) { viewport()->update(); }

void GroupedListView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press records a hit; any other button clears it so the matching release does
    // nothing.
    pressed_ = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit{};
    // Kept so the checkbox test uses where the press began, not where the release ended.
    pressPoint_ = event->position().toPoint();
    pressModifiers_ = event->modifiers();
}

void GroupedListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The pending press is cleared on every release, whatever happens next.
    const Hit pressed = std::exchange(pressed_, Hit{});
    // The flag is consumed on every release, since the exchange runs before the button test.
    if (std::exchange(releaseFromDoubleClick_, false) || event->button() != Qt::LeftButton) {
        return;
    }
    // A click is a press and a release on the same row.
    if (pressed.kind == HitKind::none || hitAt(event->position().toPoint()) != pressed) {
        return;
    }
    // Valid only while sections_ matches the owner's groups, which relayout keeps true.
    const auto& group = owner_.groups()[static_cast<std::size_t>(pressed.group)];
    if (pressed.kind == HitKind::header) {
        // Copied so the id passed on does not refer into the groups toggleGroup acts on.
        const std::string id = group.id;
        owner_.toggleGroup(id);
        return;
    }
    const FileEntry entry = group.entries[static_cast<std::size_t>(pressed.entry)];
    // Sections are indexed by group number, which holds because relayout pushes one section per
    // group, in order.
    const QRectF row = GroupedListRow::rowArea(rowRectAt(sections_[static_cast<std::size_t>(pressed.group)], pressed.entry));
    // The 14px checkbox gets a 22px target: 4px more on each side.
    if (owner_.viewModel().settings->showItemCheckboxes
        && GroupedListRow::checkboxRect(row, layoutDirection()).adjusted(-4, -4, 4, 4).contains(pressPoint_)) {
        owner_.toggleSelect(entry);
        return;
    }
    // A click outside the checkbox selects the entry, or extends the selection by the modifiers
    // held at the press.
    owner_.selectSingleOrExtend(entry, heldModifiers(pressModifiers_));
}

void GroupedListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.kind == HitKind::row) {
        // Marks the release that ends this double-click, so it does not also select the row.
        releaseFromDoubleClick_ = true;
        const FileEntry entry = owner_.groups()[static_cast<std::size_t>(hit.group)].entries[static_cast<std::size_t>(hit.entry)];
        owner_.openEntry(entry);
        return;
    }
    // A second click on a header toggles it again, as two single clicks would.
    mousePressEvent(event);
}

// ---- Grid

GroupedGridView::GroupedGridView(GroupedExplorerView& owner, QWidget* parent)
    : QAbstractScrollArea(parent)
    , owner_(owner)
{
    showsOverGround(*this);
    // A right-click on a tile opens the item menu; headers and gaps return no entry, so they get
    // none.
    ExplorerItemContextMenu::attach(*this, owner.pane(), owner.viewModel(),
                                    [this](const QPoint& point) { return entryAt(point); });
    // Builds columns, sections and the scroll range before the first paint.
    relayout();
}

int GroupedGridView::iconSize() const
{
    return static_cast<int>(std::lround(owner_.viewModel().settings->gridIconSize));
}

// 8px padding, the icon at 72% of the icon size, 5px, two name lines, 8px, rounded up. Icon size
// 64 with a 14px line gives 8 + 46.08 + 5 + 28 + 8 = 95.08, so 96.
int GroupedGridView::tileHeight() const
{
    const double icon = iconSize() * 0.72;
    const double lines = 2 * QFontMetricsF(vexoSystemFont(kTileNameSize)).height();
    return static_cast<int>(std::ceil(8 + icon + 5 + lines + 8));
}

void GroupedGridView::relayout()
{
    const int minimum = GroupedExplorerView::minimumColumnWidth(iconSize());
    const int maximum = minimum + 24;
    const int width = std::max(0, viewport()->width() - 2 * kInset);
    // Adding one spacing to the width counts n columns with n − 1 gaps. Width 576, minimum 100:
    // 586 / 110 = 5. At least one column, even when the viewport is narrower than the minimum.
    columns_ = std::max(1, (width + kGridSpacing) / (minimum + kGridSpacing));
    // The spare width is shared and then clamped: (576 − 40) / 5 = 107.2, within 100 to 124.
    columnWidth_ = std::clamp((width - (columns_ - 1) * kGridSpacing) / static_cast<double>(columns_),
                              static_cast<double>(minimum), static_cast<double>(maximum));
    const int tile = tileHeight();
    sections_.clear();
    const auto& groups = owner_.groups();
    int y = kInset;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        Section section;
        section.group = static_cast<int>(g);
        section.top = y;
        // No space above a grid header; the section spacing is added after each bottom instead.
        section.bodyTop = y + GroupedPainting::kHeaderHeight + kHeaderBodySpacing;
        const int count = static_cast<int>(groups[g].entries.size());
        // Rounds up, so 11 entries in 5 columns need 3 rows.
        section.rows = owner_.collapseState().isCollapsed(groups[g].id) ? 0 : (count + columns_ - 1) / columns_;
        // A collapsed section ends right under its header, without the header-to-body gap. An open
        // one ends at its last tile, with spacing only between rows.
        section.bottom = section.rows == 0 ? y + GroupedPainting::kHeaderHeight
                                           : section.bodyTop + section.rows * tile + (section.rows - 1) * kGridSpacing;
        sections_.push_back(section);
        y = section.bottom + kSectionSpacing;
    }
    // The content's height includes the padding under the last section.
    contentHeight_ = sections_.empty() ? 0 : sections_.back().bottom + kInset;
    verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    // A scroll step is a third of a tile's height.
    verticalScrollBar()->setSingleStep(tile / 3);
    viewport()->update();
}

// Computed in left-to-right terms from the entry's index, then placed in the viewport for the
// widget's direction, so a right-to-left grid fills from the right.
QRect GroupedGridView::tileRectAt(const Section& section, int entry) const
{
    const int row = entry / columns_;
    const int column = entry % columns_;
    const int tile = tileHeight();
    const double x = kInset + column * (columnWidth_ + kGridSpacing);
    const int y = section.bodyTop + row * (tile + kGridSpacing) - verticalScrollBar()->value();
    return LeadingEdge::placed(QRectF(viewport()->rect()), QRectF(x, y, columnWidth_, tile), layoutDirection()).toAlignedRect();
}

// Collapsed sections are skipped, so their entries, like unknown ids, give an invalid QRect.
QRect GroupedGridView::tileRect(const std::string& entryID) const
{
    const auto& groups = owner_.groups();
    for (const Section& section : sections_) {
        if (section.rows == 0) {
            continue;
        }
        const auto& entries = groups[static_cast<std::size_t>(section.group)].entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].id() == entryID) {
                return tileRectAt(section, static_cast<int>(i));
            }
        }
    }
    return {};
}

// Only the 22px header, unlike the list's header rect, because the grid puts no space above its
// headers.
QRect GroupedGridView::headerRect(const std::string& groupID) const
{
    const auto& groups = owner_.groups();
    for (const Section& section : sections_) {
        if (groups[static_cast<std::size_t>(section.group)].id == groupID) {
            return QRect(kInset, section.top - verticalScrollBar()->value(), viewport()->width() - 2 * kInset,
                         GroupedPainting::kHeaderHeight);
        }
    }
    return {};
}

// A linear scan over the sections, whose extents include no inter-section spacing.
GroupedGridView::Hit GroupedGridView::hitAt(const QPoint& viewportPoint) const
{
    const int y = viewportPoint.y() + verticalScrollBar()->value();
    const auto& groups = owner_.groups();
    for (const Section& section : sections_) {
        // The spacing between sections belongs to no section and gives no hit.
        if (y < section.top || y >= section.bottom) {
            continue;
        }
        if (y < section.top + GroupedPainting::kHeaderHeight) {
            return Hit{HitKind::header, section.group, 0};
        }
        // The 6px between a header and its first tiles gives no hit.
        if (y < section.bodyTop) {
            return {};
        }
        const int tile = tileHeight();
        const int row = (y - section.bodyTop) / (tile + kGridSpacing);
        // The spacing under a tile row gives no hit. With 96px tiles and 10px spacing, an offset
        // of 100 is row 0 with remainder 100 ≥ 96, so it misses.
        if ((y - section.bodyTop) % (tile + kGridSpacing) >= tile) {
            return {};
        }
        // Tiles are laid out from the leading edge.
        const int leadingX = isRightToLeft() ? viewport()->width() - 1 - viewportPoint.x() : viewportPoint.x();
        const double across = leadingX - kInset;
        if (across < 0) {
            return {};
        }
        // With columns 107.2 wide, across 120 gives 120 / 117.2 = column 1, and 120 − 117.2 = 2.8
        // < 107.2, so the point is inside that tile.
        const int column = static_cast<int>(across / (columnWidth_ + kGridSpacing));
        if (column >= columns_ || across - column * (columnWidth_ + kGridSpacing) >= columnWidth_) {
            return {};
        }
        // The last row may be partly filled, so cells past the group's final entry miss.
        const int entry = row * columns_ + column;
        if (entry >= static_cast<int>(groups[static_cast<std::size_t>(section.group)].entries.size())) {
            return {};
        }
        return Hit{HitKind::tile, section.group, entry};
    }
    return {};
}

// A copy of the entry under a tile; headers, gaps and empty cells give nullopt.
std::optional<FileEntry> GroupedGridView::entryAt(const QPoint& viewportPoint) const
{
    const Hit hit = hitAt(viewportPoint);
    if (hit.kind != HitKind::tile) {
        return std::nullopt;
    }
    return owner_.groups()[static_cast<std::size_t>(hit.group)].entries[static_cast<std::size_t>(hit.entry)];
}

void GroupedGridView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setLayoutDirection(layoutDirection());
    painter.setRenderHint(QPainter::Antialiasing);
    const int scroll = verticalScrollBar()->value();
    const int visibleTop = scroll;
    const int visibleBottom = scroll + viewport()->height();
    const auto& groups = owner_.groups();
    const int tile = tileHeight();
    // The same 72% of the icon size that tileHeight reserves.
    const double icon = iconSize() * 0.72;
    const QFont nameFont = vexoSystemFont(kTileNameSize);
    const QFontMetricsF metrics(nameFont);
    const QColor selectedGround = vexoColorWithOpacity(TreskVisualStyle::accent(), 0.24);
    const QColor ground(255, 255, 255, qRound(255 * 0.04));
    int painted = 0;
    for (const Section& section : sections_) {
        // Unlike the list, the header is painted whenever its section overlaps the view, even when
        // the header itself is scrolled off.
        if (section.bottom < visibleTop || section.top > visibleBottom) {
            continue;
        }
        const FileEntryGroup& group = groups[static_cast<std::size_t>(section.group)];
        GroupedPainting::paintHeader(painter,
                                     QRectF(kInset, section.top - scroll, viewport()->width() - 2 * kInset,
                                            GroupedPainting::kHeaderHeight),
                                     group, section.rows == 0);
        if (section.rows == 0) {
            continue;
        }
        // Rows are found by the tile-plus-spacing stride, clamped to the section's rows, the same
        // way the list finds its rows.
        const int firstRow = std::max(0, (visibleTop - section.bodyTop) / (tile + kGridSpacing));
        const int lastRow = std::min(section.rows - 1, (visibleBottom - section.bodyTop) / (tile + kGridSpacing));
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < columns_; ++column) {
                const int index = row * columns_ + column;
                // Stops at the end of a partly filled last row.
                if (index >= static_cast<int>(group.entries.size())) {
                    break;
                }
                const FileEntry& entry = group.entries[static_cast<std::size_t>(index)];
                const QRectF cell = tileRectAt(section, index);
                painter.fillPath(vexoContinuousRoundedRect(cell, 9), isSelected(owner_, entry) ? selectedGround : ground);
                const QRectF iconRect(cell.center().x() - icon / 2, cell.top() + 8, icon, icon);
                iconOf(entry).paint(&painter, iconRect.toAlignedRect());
                // Two lines under the icon, 5px below it and 8px in from each side of the tile.
                const QRectF nameRect(cell.left() + 8, iconRect.bottom() + 5, cell.width() - 16, 2 * metrics.height());
                painter.setFont(nameFont);
                painter.setPen(Qt::white);
                // Two lines at most; the second one ends in an ellipsis when the name goes on.
                const QString name = visibleName(entry.name());
                QTextLayout layout(name, nameFont);
                QTextOption option(Qt::AlignHCenter);
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(option);
                layout.beginLayout();
                // Only one line is laid out, at the name's width, to learn where it breaks;
                // everything after it goes to the second line.
                QTextLine first = layout.createLine();
                // If no line is made (an empty name), the whole name counts as the first line and
                // no second line is drawn.
                int secondStart = name.size();
                if (first.isValid()) {
                    first.setLineWidth(nameRect.width());
                    secondStart = first.textStart() + first.textLength();
                }
                layout.endLayout();
                // trimmed drops the space left at a word break.
                const QString firstText = name.left(secondStart).trimmed();
                painter.drawText(QRectF(nameRect.left(), nameRect.top(), nameRect.width(), metrics.height()),
                                 Qt::AlignHCenter | Qt::AlignVCenter, LocaleFormat::isolated(firstText));
                // The rest of the name is squeezed into one line and elided at its end.
                if (secondStart < name.size()) {
                    painter.drawText(QRectF(nameRect.left(), nameRect.top() + metrics.height(), nameRect.width(),
                                            metrics.height()),
                                     Qt::AlignHCenter | Qt::AlignVCenter,
                                     LocaleFormat::isolated(
                                         metrics.elidedText(name.mid(secondStart), Qt::ElideRight, nameRect.width())));
                }
                ++painted;
            }
        }
    }
    // As with the list, this counts only tiles painted this time.
    lastPaintedTiles_ = painted;
}

void GroupedGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The columns' count and width depend on the viewport's width.
    relayout();
}

void GroupedGridView::scrollContentsBy(int, int) { viewport()->update(); }

// The grid tracks no press, so a left release on a tile selects it wherever the press began.
void GroupedGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (releaseFromDoubleClick_) {
        releaseFromDoubleClick_ = false;
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Hit hit = hitAt(event->position().toPoint());
    const auto& groups = owner_.groups();
    if (hit.kind == HitKind::header) {
        const std::string id = groups[static_cast<std::size_t>(hit.group)].id;
        owner_.toggleGroup(id);
    } else if (hit.kind == HitKind::tile) {
        const FileEntry entry = groups[static_cast<std::size_t>(hit.group)].entries[static_cast<std::size_t>(hit.entry)];
        // Here the modifiers come from the release event, not a recorded press.
        owner_.selectSingleOrExtend(entry, heldModifiers(event->modifiers()));
    }
}

void GroupedGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const Hit hit = hitAt(event->position().toPoint());
    // A double-click on a header sets no flag, so the release that follows toggles it a second
    // time, as in the list.
    if (hit.kind == HitKind::tile) {
        // Suppresses the release that ends this double-click, so opening does not also change the
        // selection.
        releaseFromDoubleClick_ = true;
        const FileEntry entry = owner_.groups()[static_cast<std::size_t>(hit.group)].entries[static_cast<std::size_t>(hit.entry)];
        owner_.openEntry(entry);
    }
}

} // namespace vexo::app
