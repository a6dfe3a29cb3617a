/*
 * Text helpers and two small painted widgets for the version sheet. The helpers cut strings at
 * grapheme-cluster boundaries found with QTextBoundaryFinder, so a character count never splits a
 * base letter from its combining marks. logTimeCell is built on leadingCharacters.
 * VexoTruncatingLabel elides its text to the current width each time it paints, and
 * VexoRoundedFill paints one continuous-corner rounded rectangle over its whole rect.
 */
#include "VexoKitUI/Design/VexoVersionSheetParts.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>
#include <vector>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace VexoVersionSheetParts {

namespace {

// Where each grapheme cluster starts, with the text's end last.
std::vector<qsizetype> clusterBounds(const QString& text)
{
    // Starting with 0 makes bounds.size() - 1 the cluster count, and bounds[i] the code-unit
    // offset where cluster i starts.
    std::vector<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1) {
        bounds.push_back(finder.position());
    }
    // Adds the end offset when the finder did not report it, so the last entry always equals
    // text.size(); for an empty text the list stays {0}, which means zero clusters.
    if (bounds.back() != text.size()) {
        bounds.push_back(text.size());
    }
    return bounds;
}

} // namespace

QString leadingCharacters(const QString& text, int count)
{
    const auto bounds = clusterBounds(text);
    const std::size_t clusters = bounds.size() - 1;
    if (count <= 0) {
        return {};
    }
    // A count at or past the cluster total returns the whole text. Otherwise bounds[count] is
    // where the next cluster starts: for "aéb" with a combining accent, bounds are {0,1,3,4}, so
    // count 2 keeps left(3), which is "aé".
    if (static_cast<std::size_t>(count) >= clusters) {
        return text;
    }
    return text.left(bounds[static_cast<std::size_t>(count)]);
}

QString logTimeCell(const QString& timestamp)
{
    const auto bounds = clusterBounds(timestamp);
    // A cluster only matches when it is exactly "T", so a T carrying a combining mark is passed
    // over. For example, "aaT12:34:56.789" finds the T and keeps the next 8 characters,
    // "12:34:56".
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (timestamp.mid(bounds[i], bounds[i + 1] - bounds[i]) == QStringLiteral("T")) {
            return leadingCharacters(timestamp.mid(bounds[i + 1]), 8);
        }
    }
    return leadingCharacters(timestamp, 8);
}

QColor levelColor(VexoLogLevel level)
{
    switch (level) {
    case VexoLogLevel::debug:
        return VexoGlassTokens::textMuted();
    case VexoLogLevel::info:
        return VexoGlassTokens::success();
    case VexoLogLevel::warn:
        return VexoGlassTokens::warning();
    case VexoLogLevel::error:
        return VexoGlassTokens::danger();
    }
    // Reached only for a value outside the four named levels, and falls back to the debug colour.
    return VexoGlassTokens::textMuted();
}

} // namespace VexoVersionSheetParts

VexoTruncatingLabel::VexoTruncatingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), text_(text), color_(color)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize VexoTruncatingLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Reports the full text width rounded up, so a layout with enough room shows the label without
    // elision.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

QSize VexoTruncatingLabel::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // Two ellipsis widths as the minimum let a row squeeze the label down to about the "…" alone
    // before it stops shrinking.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromUtf8("\u2026")) * 2)),
            static_cast<int>(std::ceil(metrics.height()))};
}

void VexoTruncatingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_);
    painter.setFont(font());
    // Elides against the current width on every paint, so a resize changes the shown text while
    // text_ stays whole.
    const QString shown = QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

VexoRoundedFill::VexoRoundedFill(QColor fill, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius)
{
}

void VexoRoundedFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), radius_), fill_);
}
