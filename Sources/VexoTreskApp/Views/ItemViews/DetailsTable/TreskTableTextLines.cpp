#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableTextLines.h"

#include <QFontMetrics>
#include <QHashFunctions>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <utility>

namespace vexo::app {

namespace {

// What QPainter::drawText would lay out otherwise than as one plain line: line breaks and tabs it turns into
// spaces or stops, text of several length variants, and spaces at an end, which its measure counts and a line's
// natural width does not.
bool drawnAsOnePlainLine(const QString& text)
{
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace())) {
        return false;
    }
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c) || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator) {
            return false;
        }
    }
    return true;
}

} // namespace

std::size_t TreskTableTextLines::KeyHash::operator()(const Key& key) const
{
    std::size_t seed = qHash(key.text);
    seed = qHashMulti(seed, key.font, key.width, key.dotsPerInch, key.elide, key.direction);
    return seed;
}

TreskTableTextLines& TreskTableTextLines::shared()
{
    static TreskTableTextLines lines;
    return lines;
}

TreskTableTextLines::TreskTableTextLines() = default;

TreskTableTextLines::~TreskTableTextLines() = default;

void TreskTableTextLines::clear()
{
    lines_.clear();
    recency_.clear();
}

const TreskTableTextLines::Line* TreskTableTextLines::lineFor(const Key& key, const QPainter& painter, const QFont& font)
{
    if (const auto found = lines_.find(key); found != lines_.end()) {
        recency_.splice(recency_.begin(), recency_, found->second.recency);
        return &found->second.line;
    }
    if (!drawnAsOnePlainLine(key.text)) {
        return nullptr;
    }
    const QString elided = QFontMetrics(font).elidedText(key.text, static_cast<Qt::TextElideMode>(key.elide), key.width);
    if (!drawnAsOnePlainLine(elided)) {
        return nullptr;
    }
    Line line;
    if (!elided.isEmpty()) {
        // Laid out as QPainter::drawText lays out one line: the painter's font and direction, aligned left
        // inside a line too wide to break.
        auto layout = std::make_unique<QTextLayout>(elided, painter.font());
        QTextOption option;
        option.setTextDirection(painter.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine first = layout->createLine();
        first.setLineWidth(0x01000000);
        first.setPosition(QPointF(0, 0));
        const bool oneLine = !layout->createLine().isValid();
        layout->endLayout();
        if (!oneLine) {
            return nullptr;
        }
        line.naturalWidth = first.naturalTextWidth();
        line.advance = first.horizontalAdvance();
        line.height = first.ascent() + first.descent();
        line.layout = std::move(layout);
    }
    if (lines_.size() >= kCapacity) {
        lines_.erase(recency_.back());
        recency_.pop_back();
    }
    recency_.push_front(key);
    auto [entry, added] = lines_.emplace(key, Entry{std::move(line), recency_.begin()});
    return &entry->second.line;
}

const QString& TreskTableTextLines::fontKey(const QFont& font)
{
    // A copy shares the font's data: the cells hand over the same few fonts again and again.
    for (const auto& [known, key] : fontKeys_) {
        if (known.isCopyOf(font)) {
            return key;
        }
    }
    constexpr std::size_t kFontsKept = 16;
    if (fontKeys_.size() >= kFontsKept) {
        fontKeys_.erase(fontKeys_.begin());
    }
    return fontKeys_.emplace_back(font, font.key()).second;
}

void TreskTableTextLines::paint(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                                Qt::Alignment alignment, Qt::TextElideMode elide)
{
    painter.setFont(font);
    const QPaintDevice* device = painter.device();
    const Key key{text,
                  fontKey(font),
                  rect.width(),
                  device ? device->logicalDpiY() : 0,
                  static_cast<int>(elide),
                  static_cast<int>(painter.layoutDirection())};
    const Line* line = lineFor(key, painter, font);
    if (!drawing_) {
        return;
    }
    if (!line) {
        painter.drawText(rect, static_cast<int>(alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                         QFontMetrics(font).elidedText(text, elide, rect.width()));
        return;
    }
    if (!line->layout) {
        return;
    }
    // Placed as QPainter::drawText places a line: centred on the rect's height, and on its width as the
    // painter's direction reads the alignment (left and right swap from right to left).
    Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (!(alignment & Qt::AlignAbsolute) && painter.layoutDirection() == Qt::RightToLeft
        && (horizontal & (Qt::AlignLeft | Qt::AlignRight))) {
        horizontal ^= Qt::AlignLeft | Qt::AlignRight;
    }
    const QRectF area(rect);
    const qreal top = (area.height() - line->height) / 2;
    qreal boundsLeft = 0;
    qreal left = 0;
    if (horizontal & Qt::AlignRight) {
        boundsLeft = area.width() - line->naturalWidth;
        left = area.width() - line->advance;
    } else if (horizontal & Qt::AlignHCenter) {
        boundsLeft = (area.width() - line->naturalWidth) / 2;
        left = (area.width() - line->advance) / 2;
    }
    const bool clipped = !area.contains(QRectF(area.x() + boundsLeft, area.y() + top, line->naturalWidth, line->height));
    if (clipped) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    line->layout->lineAt(0).draw(&painter, QPointF(area.x() + left, area.y() + top));
    if (clipped) {
        painter.restore();
    }
}

} // namespace vexo::app
