/*
 * Implements the credits views' small widgets: a chromeless row button that paints only its
 * keyboard focus ring, a one-line label elided in the middle, a colour dot, the glass panel and
 * the error row. It also has helpers that build plain labels, tinted symbol labels and a divider.
 * Text colour travels through the widget palette: setTextColor writes it and the labels here paint
 * from it. Child labels laid over a row button are made mouse-transparent so that its clicks reach
 * the button.
 */
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/Design/VexoSymbols.h"

VexoPlainRowButton::VexoPlainRowButton(QWidget* parent) : QAbstractButton(parent)
{
    // Strong focus lets Tab as well as a click focus the row, and only then can the ring show.
    setFocusPolicy(Qt::StrongFocus);
    VexoFocusCue::track(this);
}

void VexoPlainRowButton::paintEvent(QPaintEvent*)
{
    // Nothing else is painted: without the ring the button is transparent, and its child widgets
    // carry its whole look.
    if (VexoFocusCue::showsRing(this)) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        VexoFocusCue::paintRing(painter, vexoInsideBorderPath(QRectF(rect()), 6, VexoFocusCue::ringWidth));
    }
}

VexoElidedLabel::VexoElidedLabel(QWidget* parent) : QWidget(parent)
{
    // The fixed vertical policy keeps the label one line tall, with its height taken from the
    // font, while its width may stretch or shrink.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VexoElidedLabel::setText(const QString& text)
{
    // Setting the same text again skips relayout and repaint; a new text changes sizeHint, so
    // updateGeometry tells the layout.
    if (text != text_) {
        text_ = text;
        updateGeometry();
        update();
    }
}

QString VexoElidedLabel::shownText() const
{
    // Elision is worked out on each call against the current width, so a resize needs nothing
    // stored.
    return fontMetrics().elidedText(text_, Qt::ElideMiddle, width());
}

QSize VexoElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().height()};
}

// The minimum width is three ellipsis widths, so a layout may squeeze the label far below its
// text's width and elide the middle.
QSize VexoElidedLabel::minimumSizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height()}; }

void VexoElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

namespace VexoCreditsViewParts {

QString text(std::string_view en, std::string_view tr, VexoLanguage language)
{
    return QString::fromStdString(vexoText(en, tr, language));
}

QString unitWord(VexoLanguage language) { return text("cr", "kr", language); }

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // All three colour groups are set so the colour holds when the window is inactive or the
    // widget is disabled; ButtonText covers widgets that paint with that role.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}

QLabel* plainLabel(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text format keeps strings that look like markup from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void setSymbol(QLabel* label, const QString& name, double size, const QColor& color)
{
    const QImage image = VexoSymbols::image(name, size, color, label->devicePixelRatioF());
    label->setPixmap(QPixmap::fromImage(image));
    // The label is sized to the symbol size rounded up, so 10.5 gives an 11-pixel square and a
    // fractional size is never cut off.
    const int side = static_cast<int>(std::ceil(size));
    label->setFixedSize(side, side);
}

void passClicksThrough(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* widget : widgets) {
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QLabel* symbolLabel(const QString& name, double size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    setSymbol(label, name, size, color);
    return label;
}

} // namespace VexoCreditsViewParts

VexoColorDot::VexoColorDot(int side, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
}

void VexoColorDot::setColor(const QColor& color)
{
    if (color != color_) {
        color_ = color;
        update();
    }
}

void VexoColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(rect()));
}

VexoSubtleGlassPanel::VexoSubtleGlassPanel(QWidget* parent)
    : QWidget(parent)
{
}

void VexoSubtleGlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(vexoContinuousRoundedRect(bounds, 10), VexoGlassTokens::surface1());
    painter.strokePath(vexoInsideBorderPath(bounds, 10, 1), QPen(VexoGlassTokens::borderSubtle(), 1));
}

QColor VexoCreditsViewParts::healthColor(VexoCreditsHealthStatus status)
{
    switch (status) {
    case VexoCreditsHealthStatus::healthy:
        return VexoGlassTokens::success();
    case VexoCreditsHealthStatus::warning:
        return VexoGlassTokens::warning();
    case VexoCreditsHealthStatus::critical:
        return VexoGlassTokens::danger();
    case VexoCreditsHealthStatus::disconnected:
        break;
    }
    return VexoGlassTokens::textMuted();
}

QWidget* VexoCreditsViewParts::subtleDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // The line paints nothing itself; auto-filling its background with the palette's Window colour
    // draws it.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VexoGlassTokens::borderSubtle());
    line->setPalette(palette);
    return line;
}

VexoCreditsErrorRow::VexoCreditsErrorRow(int margin, double fontSize, QWidget* parent) : QWidget(parent)
{
    using namespace VexoCreditsViewParts;
    setObjectName("errorRow");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(6);
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    // The symbol sits in its own column with a one-pixel top margin and is top-aligned, so it
    // stays beside the first line when the message wraps.
    column->setContentsMargins(0, 1, 0, 0);
    column->addWidget(symbolLabel("exclamationmark.triangle.fill", 11, VexoGlassTokens::warning(), holder));
    row->addWidget(holder, 0, Qt::AlignTop);
    text_ = plainLabel(vexoSystemFont(fontSize), VexoGlassTokens::textPrimary(), this);
    text_->setObjectName("errorText");
    text_->setWordWrap(true);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(text_, 1, Qt::AlignTop);
}

void VexoCreditsErrorRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = VexoGlassTokens::danger();
    // The danger colour at 16% opacity gives the faint ground that the children paint over.
    fill.setAlphaF(0.16f);
    painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), 8), fill);
}
