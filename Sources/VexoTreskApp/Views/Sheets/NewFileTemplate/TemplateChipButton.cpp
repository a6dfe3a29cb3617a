/*
 * Paints one template chip as a QAbstractButton: a symbol centred above its name on a rounded
 * tile, filled with a translucent accent and bordered in the accent while selected, and drawn on
 * the glass surface with a subtle border otherwise. sizeHint and paintEvent use the same padding
 * and spacing constants, so the painted content always fits inside the hinted size.
 */
#include "VexoTreskApp/Views/Sheets/NewFileTemplate/TemplateChipButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

constexpr int kHorizontalPadding = 12;
constexpr int kVerticalPadding = 8;
constexpr int kSpacing = 4;
constexpr double kRadius = 8;

} // namespace

TemplateChipButton::TemplateChipButton(const QString& symbolName, const QString& name, QWidget* parent)
    : QAbstractButton(parent)
    , symbolName_(symbolName)
{
    setText(name);
    setFont(vexoSystemFont(11, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    // A fixed size policy makes the layout give each chip exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TemplateChipButton::setSelected(bool selected)
{
    // Repaints only when the state really changes.
    if (selected != selected_) {
        selected_ = selected;
        update();
    }
}

QSize TemplateChipButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The wider of label and symbol sets the width: a 40.3 px label becomes 41 + 2 × 12 = 65 px;
    // the height stacks the 15 px symbol, 4 px spacing and the font height, then adds 8 px above
    // and below.
    const double labelWidth = std::max(metrics.horizontalAdvance(text()), kSymbolSize);
    return {static_cast<int>(std::ceil(labelWidth)) + 2 * kHorizontalPadding,
            static_cast<int>(std::ceil(kSymbolSize + kSpacing + metrics.height())) + 2 * kVerticalPadding};
}

void TemplateChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QColor fill = TreskVisualStyle::accent();
    // The selected fill is the accent at 28% opacity, so the tile's ground still shows through.
    fill.setAlphaF(0.28F);
    painter.fillPath(vexoContinuousRoundedRect(bounds, kRadius), selected_ ? fill : VexoGlassTokens::surface1());
    painter.setPen(QPen(selected_ ? TreskVisualStyle::accent() : VexoGlassTokens::borderSubtle(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(vexoInsideBorderPath(bounds, kRadius, 1));

    const QFontMetricsF metrics(font());
    const double contentHeight = kSymbolSize + kSpacing + metrics.height();
    // Any height beyond the symbol-and-label block is split evenly above and below it.
    const double top = (bounds.height() - contentHeight) / 2;
    const QImage symbol = VexoSymbols::image(symbolName_, kSymbolSize,
                                             selected_ ? TreskVisualStyle::cyanGlow() : QColor(Qt::white),
                                             devicePixelRatioF());
    // A null image leaves the symbol's place empty while the label is still drawn at the same
    // spot.
    if (!symbol.isNull()) {
        painter.drawImage(QRectF((bounds.width() - kSymbolSize) / 2, top, kSymbolSize, kSymbolSize), symbol);
    }
    painter.setFont(font());
    painter.setPen(Qt::white);
    // The label's box spans the whole chip width and sits directly below the symbol and the
    // spacing.
    painter.drawText(QRectF(0, top + kSymbolSize + kSpacing, bounds.width(), metrics.height()), Qt::AlignCenter,
                     text());
}

} // namespace vexo::app
