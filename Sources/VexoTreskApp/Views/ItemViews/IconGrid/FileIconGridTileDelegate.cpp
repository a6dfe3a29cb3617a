/*
 * Paints the icon grid's tiles: each entry comes from IconGridItemModel by row, the selection from
 * the pane, and hover and drop-target state from IconGridInteractionModel. What all tiles share is
 * cached by refreshContext from the settings, the clipboard and the search state. The owner must
 * call refreshContext again after any of those change and set the cell width before painting.
 * paint works down a tile: ground, icon or thumbnail, badges, checkbox, tag dots with a name of at
 * most two lines, then the detail line. FileIconGridView's hit tests use the same tileRect,
 * tileHeight and checkboxRect.
 */
#include "VexoTreskApp/Views/ItemViews/IconGrid/FileIconGridTileDelegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "VexoKit/Platform/Paths.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridInteractionModel.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridItemModel.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridMetrics.h"
#include "VexoTreskApp/Helpers/VisibleNames.h"

namespace vexo::app {

namespace Metrics = IconGridMetrics;

namespace {

// Each tag dot is 6 px wide with 3 px after it.
constexpr double kTagDotSize = 6;
constexpr int kItemSpacing = 3;
// The checkbox is the 14 px symbol with 2 px around it, an 18 px square. The quarantine badge is
// likewise 10 + 2·2 = 14 px.
constexpr int kCheckboxSymbolSize = 14;
constexpr int kCheckboxInset = 2;
constexpr int kQuarantineSymbolSize = 10;
constexpr int kQuarantineInset = 2;


// The lines `text` breaks into at `width`.
QStringList layoutLines(const QString& text, const QFont& font, int width, int limit)
{
    // Layout stops one line past limit, so a long name is never laid out in full. A result longer
    // than limit only means the text does not fit. Each line is trimmed of the spaces left at its
    // break.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        if (lines.size() > limit) {
            break;
        }
    }
    layout.endLayout();
    return lines;
}

void drawSymbol(QPainter& painter, const QString& name, double size, const QColor& color, const QRectF& box)
{
    // The symbol is rendered at the device's pixel ratio and drawn at logical size, centred in
    // box. A 28 px image on a ratio-2 screen covers 14 units. A painter without a device uses
    // ratio 1, and a null image draws nothing.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = VexoSymbols::image(name, size, color, ratio);
    if (image.isNull()) {
        return;
    }
    const QSizeF drawn(image.width() / ratio, image.height() / ratio);
    painter.drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image);
}

} // namespace

// Only references are kept, so the item model, the pane, the view model and the interaction model
// must outlive the delegate.
FileIconGridTileDelegate::FileIconGridTileDelegate(const IconGridItemModel& items, vexo::viewmodel::TreskPaneState& pane,
                                                   vexo::viewmodel::TreskStudioViewModel& viewModel,
                                                   const IconGridInteractionModel& interaction, QObject* parent)
    : QAbstractItemDelegate(parent)
    , items_(items)
    , pane_(pane)
    , viewModel_(viewModel)
    , interaction_(interaction)
    , nameFont_(vexoSystemFont(Metrics::kNamePointSize))
    , folderNameFont_(vexoSystemFont(Metrics::kNamePointSize, QFont::DemiBold))
    , detailFont_(vexoMonospacedFont(Metrics::kDetailPointSize))
    , searchDetailFont_(vexoMonospacedFont(Metrics::kSearchDetailPointSize))
    , gitFont_(vexoMonospacedFont(9.5, QFont::Bold))
{
    refreshContext();
}

void FileIconGridTileDelegate::refreshContext()
{
    const TreskSettings& settings = *viewModel_.settings;
    iconSize_ = static_cast<int>(std::lround(settings.gridIconSize));
    showExtensions_ = settings.showFileExtensions;
    checkboxesOn_ = settings.showItemCheckboxes;
    language_ = settings.language;
    showsSearchResults_ = pane_.recursiveSearchResults().has_value();
    searchedFolder_ = pane_.currentLocalDirectory();
    homeFolder_ = vexo::paths::homeDirectory();
    // The set is cleared first, so a copy or an empty clipboard leaves no tile dimmed. Only a cut
    // fills it.
    cutPaths_.clear();
    if (const auto& clipboard = *viewModel_.clipboardState; clipboard && clipboard->mode == ClipboardMode::cut) {
        cutPaths_ = clipboard->pathSet();
    }
}

int FileIconGridTileDelegate::tileHeight() const
{
    const QFontMetricsF name(folderNameFont_);
    const QFontMetricsF detail(detailFont_);
    // Every tile gets the same height whatever its name. Two lines of the demi-bold folder font
    // are always reserved, plus the icon, the detail line, both insets and the two gaps between
    // parts, each rounded up.
    return Metrics::kTileInsetY * 2 + iconSize_ + Metrics::kTilePartSpacing * 2
        + static_cast<int>(std::ceil(name.lineSpacing() * 2)) + static_cast<int>(std::ceil(detail.height()));
}

QSize FileIconGridTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The cell carries the column and row spacing around the tile. FileIconGridView gives the list
    // the same grid size.
    return QSize(cellWidth_ + Metrics::kColumnSpacing, tileHeight() + Metrics::kRowSpacing);
}

QRect FileIconGridTileDelegate::tileRect(const QRect& cell, int cellWidth, int tileHeight)
{
    // The tile is centred across the cell and starts half a row spacing down, so each row gap is
    // shared by the rows on either side. A 140 px cell and a 130 px tile leave 5 px on each side.
    return QRect(cell.left() + (cell.width() - cellWidth) / 2, cell.top() + Metrics::kRowSpacing / 2, cellWidth,
                 tileHeight);
}

bool FileIconGridTileDelegate::isCut(const FileEntry& entry) const
{
    return !cutPaths_.empty() && cutPaths_.count(entry.url()) > 0;
}

QStringList FileIconGridTileDelegate::twoLineName(const QString& name, const QFont& font, int width)
{
    // Three lines back means the whole name needs more than two.
    QStringList lines = layoutLines(name, font, width, 2);
    if (lines.size() <= 2) {
        return lines;
    }
    // Keep as many characters of both ends as still fit on two lines.
    const QString ellipsis = QStringLiteral("…");
    // This is a binary search on how many characters are kept. low always fits, and best holds its
    // lines, starting with the bare ellipsis. No count above high fits, and since the whole name
    // already failed, high starts at size - 1.
    qsizetype low = 0;
    qsizetype high = name.size() - 1;
    QStringList best = layoutLines(ellipsis, font, width, 2);
    while (low < high) {
        // Rounding the midpoint up makes low = kept always move on. The front gets the odd
        // character: kept 5 keeps three characters at the start and two at the end, as in abc…yz.
        const qsizetype kept = (low + high + 1) / 2;
        const QString candidate = name.left((kept + 1) / 2) + ellipsis + name.right(kept / 2);
        QStringList candidateLines = layoutLines(candidate, font, width, 2);
        if (candidateLines.size() <= 2) {
            low = kept;
            best = std::move(candidateLines);
        } else {
            high = kept - 1;
        }
    }
    return best;
}

QRect FileIconGridTileDelegate::checkboxRect(const FileEntry& entry, const QRect& tile) const
{
    // Whether the box shows is decided from the setting, hover and selection. Otherwise the empty
    // rect tells both paint and the click handler that there is no box.
    const bool selected = pane_.selectedIDs().contains(entry.id());
    const bool hovered = interaction_.hoveredEntryID() == entry.id();
    if (!Metrics::showsCheckbox(checkboxesOn_, hovered, selected)) {
        return {};
    }
    const int side = kCheckboxSymbolSize + 2 * kCheckboxInset;
    // The box is aligned to the icon block's left edge and top inset, so it sits on the icon's
    // top-left corner.
    const int left = tile.left() + (tile.width() - iconSize_) / 2;
    return QRect(left, tile.top() + Metrics::kTileInsetY, side, side);
}

void FileIconGridTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FileEntry* entry = items_.entry(index.row());
    if (!entry) {
        return;
    }
    const QRect tile = tileRect(option.rect, cellWidth_, tileHeight());
    const std::string& id = entry->id();
    const bool selected = pane_.selectedIDs().contains(id);
    const bool hovered = interaction_.hoveredEntryID() == id;
    const bool dropTarget = interaction_.dropTargetedFolderID() == id;
    const Metrics::TileLook look = Metrics::tileLook(Metrics::tileState(dropTarget, selected, hovered));

    // The opacity, pen, brush and fonts set below are restored after the tile, so they do not
    // carry over to the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setOpacity(Metrics::tileOpacity(isCut(*entry), entry->isHidden()));

    // The ground, its border drawn inside the edge.
    const double half = look.borderWidth / 2;
    // A stroke straddles its path, so insetting by half the border width keeps the border inside
    // the tile. The radius shrinks by the same half so the outer curve stays.
    const QRectF ground = QRectF(tile).adjusted(half, half, -half, -half);
    painter->setPen(look.border.alpha() > 0 ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
    painter->setBrush(look.fill);
    painter->drawRoundedRect(ground, Metrics::kTileCornerRadius - half, Metrics::kTileCornerRadius - half);

    const QRect block(tile.left() + (tile.width() - iconSize_) / 2, tile.top() + Metrics::kTileInsetY, iconSize_,
                      iconSize_);
    paintIcon(*painter, *entry, block);
    paintBadges(*painter, *entry, block);
    const QRect box = checkboxRect(*entry, tile);
    if (!box.isEmpty()) {
        paintCheckbox(*painter, selected, box);
    }

    // The name row: the tag dots, then the name, centred together.
    const std::vector<QColor> dots = Metrics::tagDots(entry->finderTags());
    // Each dot counts its width plus the gap after it, so three dots take 27 px.
    const int dotsWidth = dots.empty() ? 0 : static_cast<int>(dots.size()) * (static_cast<int>(kTagDotSize) + kItemSpacing);
    // At least 20 px stays for the name, however many dots there are.
    const int nameWidth = std::max(20, tile.width() - 2 * Metrics::kTileInsetX - dotsWidth);
    const QFont& font = entry->isDirectory() ? folderNameFont_ : nameFont_;
    const QStringList lines
        = twoLineName(visibleName(Metrics::displayName(*entry, showExtensions_)), font, nameWidth);
    const QFontMetricsF nameMetrics(font);
    double widest = 0;
    for (const QString& line : lines) {
        widest = std::max(widest, nameMetrics.horizontalAdvance(line));
    }
    const double rowTop = block.bottom() + 1 + Metrics::kTilePartSpacing;
    // An empty name still gets one line's height, so the detail line keeps its place.
    const double rowHeight = nameMetrics.lineSpacing() * static_cast<double>(std::max<qsizetype>(1, lines.size()));
    const double rowWidth = dotsWidth + widest;
    // The dots and the name are centred as one run. A 130 px tile with 27 px of dots and an 80 px
    // name starts the run 11.5 px in.
    double x = tile.left() + (tile.width() - rowWidth) / 2;
    painter->setPen(Qt::NoPen);
    for (const QColor& dot : dots) {
        painter->setBrush(dot);
        painter->drawEllipse(QRectF(x, rowTop + (rowHeight - kTagDotSize) / 2, kTagDotSize, kTagDotSize));
        x += kTagDotSize + kItemSpacing;
    }
    painter->setFont(font);
    painter->setPen(selected ? QColor(Qt::white) : VexoGlassTokens::textPrimary());
    const double nameLeft = x;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is centred within the widest line's width, so a short second line sits under
        // the middle of the first.
        const QRectF lineRect(nameLeft, rowTop + nameMetrics.lineSpacing() * static_cast<double>(i), widest,
                              nameMetrics.lineSpacing());
        painter->drawText(lineRect, Qt::AlignHCenter | Qt::AlignVCenter, LocaleFormat::isolated(lines[i]));
    }

    // The detail line.
    const Metrics::DetailLine detail
        = Metrics::detailLine(*entry, showsSearchResults_, searchedFolder_, homeFolder_, language_);
    const QFont& detailFont = detail.kind == Metrics::DetailKind::size ? detailFont_ : searchDetailFont_;
    const QFontMetricsF detailMetrics(detailFont);
    const QRectF detailRect(tile.left() + Metrics::kTileInsetX, rowTop + rowHeight + Metrics::kTilePartSpacing,
                            tile.width() - 2 * Metrics::kTileInsetX, detailMetrics.height());
    Qt::TextElideMode elide = Qt::ElideNone;
    QColor detailColor = VexoGlassTokens::textMuted();
    // A snippet keeps its start and loses its end. A parent path keeps its end and loses its
    // front. A size is never cut.
    if (detail.kind == Metrics::DetailKind::snippet) {
        elide = Qt::ElideRight;
        detailColor = TreskVisualStyle::cyanGlow();
    } else if (detail.kind == Metrics::DetailKind::parentPath) {
        elide = Qt::ElideLeft;
        detailColor = VexoGlassTokens::textSecondary();
    }
    QString detailText = QString::fromStdString(detail.text);
    if (elide != Qt::ElideNone) {
        detailText = detailMetrics.elidedText(detailText, elide, detailRect.width());
    }
    painter->setFont(detailFont);
    painter->setPen(detailColor);
    painter->drawText(detailRect, Qt::AlignHCenter | Qt::AlignVCenter, LocaleFormat::isolated(detailText));
    painter->restore();
}

void FileIconGridTileDelegate::paintIcon(QPainter& painter, const FileEntry& entry, const QRect& block) const
{
    TreskIconCache& cache = TreskIconCache::shared();
    const QString path = QString::fromStdString(entry.url());
    // Folders and entries inside archives draw no thumbnail. A null thumbnail falls back to the
    // icon below.
    if (!entry.isDirectory() && !entry.isVirtualArchiveEntry()) {
        const QPixmap thumbnail = cache.thumbnail(path, Metrics::kThumbnailPixelSize);
        if (!thumbnail.isNull()) {
            // The image is fitted to the block keeping its aspect. The +0.5 centres it on the
            // block's true middle, because QRect::center lies half a pixel short for even sizes.
            const QSizeF fitted = QSizeF(thumbnail.size()).scaled(QSizeF(block.size()), Qt::KeepAspectRatio);
            const QRectF target(block.center().x() + 0.5 - fitted.width() / 2,
                                block.center().y() + 0.5 - fitted.height() / 2, fitted.width(), fitted.height());
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 82));
            // The shadow is 1.5 px lower and 1 px larger all round than the thumbnail, which is
            // clipped to rounded corners.
            painter.drawRoundedRect(target.translated(0, 1.5).adjusted(-1, -1, 1, 1), 9, 9);
            QPainterPath clip;
            clip.addRoundedRect(target, 8, 8);
            painter.save();
            painter.setClipPath(clip, Qt::IntersectClip);
            painter.drawPixmap(target, thumbnail, QRectF(thumbnail.rect()));
            painter.restore();
            return;
        }
    }
    const QIcon icon = cache.icon(path, QString::fromStdString(entry.fileExtension()), entry.isDirectory(),
                                  entry.isPackage(), entry.isVirtualArchiveEntry());
    // Icons draw at 86% of the icon size, so 96 gives 83.
    const int side = static_cast<int>(std::lround(iconSize_ * 0.86));
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
    if (pixmap.isNull()) {
        return;
    }
    // The pixmap's size divided by its pixel ratio is its logical size, which is then fitted into
    // the side × side square.
    const QSizeF drawn = QSizeF(pixmap.size() / pixmap.devicePixelRatio()).scaled(QSizeF(side, side), Qt::KeepAspectRatio);
    const QRectF target(block.center().x() + 0.5 - drawn.width() / 2, block.center().y() + 0.5 - drawn.height() / 2,
                        drawn.width(), drawn.height());
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void FileIconGridTileDelegate::paintBadges(QPainter& painter, const FileEntry& entry, const QRect& block) const
{
    // QRect::right() is the last pixel inside the block, so +1 is its outer edge, and badges are
    // laid leftwards from there.
    double right = block.right() + 1;
    const double top = block.top();
    const std::optional<char> letter = Metrics::gitBadgeLetter(entry.gitStatus());
    // Laid from the trailing edge: the Git badge last in the row, the quarantine badge before it.
    if (letter) {
        const QFontMetricsF metrics(gitFont_);
        const QString text(QChar::fromLatin1(*letter));
        // The pill is 8 px wider and 2 px taller than the letter. A radius of half its height
        // rounds the ends fully.
        const double width = metrics.horizontalAdvance(text) + 8;
        const double height = metrics.height() + 2;
        const QRectF capsule(right - width, top, width, height);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 179));
        painter.drawRoundedRect(capsule, height / 2, height / 2);
        painter.setFont(gitFont_);
        painter.setPen(TreskVisualStyle::gitColor(entry.gitStatus()));
        painter.drawText(capsule, Qt::AlignCenter, text);
        // The edge moves past the Git badge and a 3 px gap, so the quarantine badge sits left of
        // it, or at the edge when no Git badge is drawn.
        right -= width + kItemSpacing;
    }
    if (entry.hasQuarantine()) {
        const double side = kQuarantineSymbolSize + 2 * kQuarantineInset;
        const QRectF circle(right - side, top, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 166));
        painter.drawEllipse(circle);
        drawSymbol(painter, QStringLiteral("exclamationmark.shield.fill"), kQuarantineSymbolSize,
                   TreskVisualStyle::warning(), circle);
    }
}

void FileIconGridTileDelegate::paintCheckbox(QPainter& painter, bool selected, const QRect& box) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawRoundedRect(QRectF(box), 3, 3);
    drawSymbol(painter, selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
               kCheckboxSymbolSize, selected ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textSecondary(),
               QRectF(box));
}

} // namespace vexo::app
