/*
 * Builds and draws the folder tree's rows. flatten walks each root depth first through the tree
 * model's expanded paths and listed children, and child makes a subfolder row one level deeper
 * with a faded accent tint. paint lays out the fill, chevron, icon and title from the leading edge
 * using indent and chevronRect. Every rectangle is computed left to right, then passed through
 * LeadingEdge::placed with the painter's layout direction. Expanded and listed state are both
 * looked up by ExplorerFolderTreeModel::key of the row's url.
 */
#include "VexoTreskApp/Views/Navigation/FolderTreeNodeRow.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/LeadingEdge.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeModel.h"

namespace vexo::app {

namespace {

// The symbol drawings fill about two thirds of their box, so a box 1.28 times a point size draws a symbol
// as large as that font's.
int symbolBox(double points)
{
    // std::lround rounds halves away from zero. For example, 8.5 points gives 10.88, so an
    // 11-pixel box, and 11.5 points gives 14.72, so a 15-pixel box.
    return static_cast<int>(std::lround(points * 1.28));
}

// Recursion appends the row first, then each listed child with its own subtree, so recursion depth
// equals the deepest expanded level.
void appendWithChildren(std::vector<FolderTreeNodeRow>& rows, const FolderTreeNodeRow& row,
                        const ExplorerFolderTreeModel& tree)
{
    rows.push_back(row);
    // Both lookups use this one key, so two rows with the same url share their open state and
    // their listing.
    const std::string key = ExplorerFolderTreeModel::key(row.url);
    if (!tree.expandedPaths().contains(key)) {
        return;
    }
    const auto listed = tree.childrenByPath().find(key);
    if (listed == tree.childrenByPath().end()) {
        return;
    }
    for (const std::string& child : listed->second) {
        // Each level adds one to the depth. A root at depth 0 gives children at 1 and
        // grandchildren at 2.
        appendWithChildren(rows, FolderTreeNodeRow::child(child, row.depth), tree);
    }
}

} // namespace

FolderTreeNodeRow FolderTreeNodeRow::child(const std::string& url, int parentDepth)
{
    QColor tint = TreskVisualStyle::accent();
    // The accent keeps its hue and its alpha is scaled. An opaque accent becomes alpha 0.88.
    tint.setAlphaF(static_cast<float>(tint.alphaF() * kChildTintOpacity));
    return {QString::fromStdString(vexo::pathtext::lastPathComponent(url)), url, QStringLiteral("folder.fill"), tint,
            parentDepth + 1};
}

std::vector<FolderTreeNodeRow> FolderTreeNodeRow::flatten(const std::vector<FolderTreeNodeRow>& roots,
                                                          const ExplorerFolderTreeModel& tree)
{
    std::vector<FolderTreeNodeRow> rows;
    for (const FolderTreeNodeRow& root : roots) {
        appendWithChildren(rows, root, tree);
    }
    return rows;
}

int FolderTreeNodeRow::indent(int depth)
{
    // For example, depth 0 gives 4, depth 3 gives 40, and depths 7 and 9 both give 88.
    return std::min(depth, 7) * 12 + 4;
}

QRect FolderTreeNodeRow::chevronRect(const QRect& line, int depth, Qt::LayoutDirection direction)
{
    // The frame sits after the indent and is centred vertically. In a 24-point line, the
    // 16-point-high frame starts 4 below the top.
    return LeadingEdge::placed(line,
                               QRect(line.left() + indent(depth), line.top() + (line.height() - kChevronHeight) / 2,
                                     kChevronWidth, kChevronHeight),
                               direction);
}

void FolderTreeNodeRow::paint(QPainter& painter, const QRect& line, const FolderTreeNodeRow& row, bool active,
                              bool expanded)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The rounded active fill is drawn first, so the chevron, icon and title lie on top of it.
    if (active) {
        QColor fill = TreskVisualStyle::accent();
        fill.setAlphaF(static_cast<float>(kActiveFillOpacity));
        painter.fillPath(vexoContinuousRoundedRect(QRectF(line), kCornerRadius), fill);
    }
    // The symbol images are rasterised at the device's pixel ratio so they stay sharp on
    // high-density screens. Without a device, the ratio is 1.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Qt::LayoutDirection direction = painter.layoutDirection();
    // Each rectangle below is built for a left-to-right line and mirrored here for the painter's
    // direction.
    const auto place = [&](const QRect& laidOut) { return LeadingEdge::placed(line, laidOut, direction); };

    // Left to right here, because place applies the direction to the finished rectangle.
    const QRect chevron = chevronRect(line, row.depth);
    const int chevronBox = symbolBox(8.5);
    const QImage chevronImage
        = VexoSymbols::image(expanded ? QStringLiteral("chevron.down") : LeadingEdge::forwardChevron(direction),
                             chevronBox, VexoGlassTokens::textMuted(), ratio);
    // The 11-pixel box is centred in the 14 by 16 frame, at an offset of 1 across and 2 down.
    painter.drawImage(place(QRect(chevron.left() + (chevron.width() - chevronBox) / 2,
                                  chevron.top() + (chevron.height() - chevronBox) / 2, chevronBox, chevronBox))
                          .topLeft(),
                      chevronImage);

    // QRect::right is inclusive, hence the +1. At depth 0 on a line starting at 0, the chevron
    // covers 4 to 17 and the icon frame starts at 22.
    const int iconLeft = chevron.right() + 1 + kSpacing;
    const int iconBox = symbolBox(11.5);
    const QImage icon
        = VexoSymbols::image(row.symbol, iconBox, active ? TreskVisualStyle::cyanGlow() : row.tint, ratio);
    // A null image is skipped and leaves its frame empty, so the title does not move.
    if (!icon.isNull()) {
        painter.drawImage(place(QRect(iconLeft + (kIconFrameWidth - iconBox) / 2,
                                      line.top() + (line.height() - iconBox) / 2, iconBox, iconBox))
                              .topLeft(),
                          icon);
    }

    // At depth 0 on a line from 0 to 199, the title starts at 41 and is 151 wide. The width is
    // clamped at 0 for lines too narrow to hold it.
    const int titleLeft = iconLeft + kIconFrameWidth + kSpacing;
    // The flexible space after the title keeps at least 2 points.
    const QRect titleRect(titleLeft, line.top(), std::max(0, line.right() + 1 - kTrailingInset - 2 - titleLeft),
                          line.height());
    const QFont font = vexoSystemFont(11.5, active ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(active ? QColor(Qt::white) : VexoGlassTokens::textPrimary());
    // The title is elided with the same font the painter draws with, so the ellipsis fits the
    // measured width.
    const QString title = QFontMetrics(font).elidedText(row.title, Qt::ElideRight, titleRect.width());
    painter.drawText(place(titleRect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    painter.restore();
}

} // namespace vexo::app
