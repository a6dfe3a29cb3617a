/*
 * Implements the kit's glass pieces. The first is a gradient ground, rendered once for each
 * palette, size and pixel ratio and then copied into exposed areas, leaving out areas covered by
 * registered opaque widgets. The others are a padded rounded card; a styled button in primary
 * style (white, shrinks while pressed) or glass style, with an optional symbol or leading widget;
 * a toast banner with a blurred shadow; and a frame that paints glass behind a line edit and
 * follows the edit's focus.
 */
#include "VexoKitUI/Design/VexoGlassComponents.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QVariant>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/Design/VexoSymbols.h"

// -- ground ---------------------------------------------------------------------------------------------

VexoGroundBackground::VexoGroundBackground(VexoProductPalette palette, QWidget* parent)
    : QWidget(parent), palette_(palette)
{
    // The ground only paints: clicks on it fall through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VexoGroundBackground::setGroundPalette(VexoProductPalette palette)
{
    palette_ = palette;
    // The palette is part of the cache key, so the next paint renders the ground again.
    update();
}

namespace {

QImage paintedGround(VexoProductPalette palette, QSize size, qreal pixelRatio)
{
    // The image is sized in device pixels, and its pixel ratio lets the painter below work in
    // logical coordinates.
    QImage image((QSizeF(size) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRect bounds(QPoint(0, 0), size);
    const auto stops = VexoProductPalettes::groundStops(palette);
    // Laid out in the rectangle's unit square, so on a wide window the other two corners sit at the middle stop.
    QLinearGradient ground(0, 0, 1, 1);
    ground.setCoordinateMode(QGradient::ObjectMode);
    ground.setColorAt(0, stops.topLeft);
    ground.setColorAt(0.5, stops.middle);
    ground.setColorAt(1, stops.bottomRight);
    painter.fillRect(bounds, ground);

    // The glow is centred on the top-left corner. It holds white at 0.09 alpha for the first 20
    // pixels and fades to clear at 520.
    QRadialGradient glow(QPointF(0, 0), 520);
    QColor white(255, 255, 255);
    white.setAlphaF(0.09f);
    glow.setColorAt(0, white);
    glow.setColorAt(20.0 / 520.0, white);
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(bounds, glow);
    return image;
}

} // namespace

QString VexoGroundBackground::groundKey() const
{
    // Any change of palette, width, height or pixel ratio gives a new key and forces a fresh
    // render.
    return QStringLiteral("%1:%2x%3@%4").arg(static_cast<int>(palette_)).arg(width()).arg(height()).arg(devicePixelRatioF());
}

QPixmap VexoGroundBackground::groundPixmap() const
{
    const QString key = groundKey();
    if (ground_.isNull() || groundKey_ != key) {
        ground_ = QPixmap::fromImage(paintedGround(palette_, size(), devicePixelRatioF()));
        groundKey_ = key;
    }
    return ground_;
}

VexoGroundBackground* VexoGroundBackground::beneath(const QWidget& widget)
{
    const QWidget* branch = &widget;
    // Walks up one ancestor at a time. `branch` is the child of `ancestor` that contains the
    // widget. The walk stops at the widget's window, so a ground in another window is never found.
    for (const QWidget* ancestor = widget.parentWidget(); ancestor && !branch->isWindow();
         branch = ancestor, ancestor = ancestor->parentWidget()) {
        // The widget's own rectangle, in the ancestor's coordinates.
        const QRect area(widget.mapTo(ancestor, QPoint(0, 0)), widget.size());
        // Children are listed from the bottom of the stack up: only those before the branch lie beneath it.
        for (QObject* child : ancestor->children()) {
            if (child == branch) {
                break;
            }
            auto* ground = dynamic_cast<VexoGroundBackground*>(child);
            // The ground must cover the whole area; a partial overlap does not count. The nearest
            // ancestor level that has a match wins.
            if (ground && ground->isVisible() && ground->geometry().contains(area)) {
                return ground;
            }
        }
    }
    return nullptr;
}

void VexoGroundBackground::addCoveringWidget(QWidget* widget)
{
    // Drops entries whose widgets were destroyed (null QPointers) before adding, and ignores a
    // widget that is already listed.
    covering_.erase(std::remove(covering_.begin(), covering_.end(), nullptr), covering_.end());
    if (std::find(covering_.begin(), covering_.end(), widget) == covering_.end()) {
        covering_.emplace_back(widget);
    }
}

QRegion VexoGroundBackground::regionToPaint(const QRegion& region) const
{
    QRegion left = region;
    const QWidget* stage = parentWidget();
    for (const QPointer<QWidget>& widget : covering_) {
        // Only visible widgets that paint every pixel themselves (WA_OpaquePaintEvent) are cut
        // out; anything translucent still needs the ground.
        if (!widget || !stage || !widget->isVisible() || !widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
            continue;
        }
        // What of it shows: its rectangle cut by each ancestor's up to the ground's parent.
        QRect shown = widget->rect();
        const QWidget* at = widget;
        // Example: a 100×100 widget at (10,10) inside an 80×80 parent at (5,5) on the stage
        // becomes (10,10,100,100). Clipping to the parent gives (10,10,70,70), and moving by the
        // parent's position gives (15,15,70,70) in stage coordinates.
        for (; at && at != stage; at = at->parentWidget()) {
            shown.translate(at->pos());
            if (const QWidget* parent = at->parentWidget()) {
                shown &= parent->rect();
            }
        }
        // A widget whose parent chain never reaches the ground's parent is left out of the
        // subtraction.
        if (at == stage) {
            left -= shown.translated(-pos());
        }
    }
    return left;
}

void VexoGroundBackground::paintEvent(QPaintEvent* event)
{
    // Everything translucent above repaints the ground beneath it, a list on every key: the gradients are
    // drawn once per size and copied from then on, which costs a fraction of filling them again.
    const qreal pixelRatio = devicePixelRatioF();
    const QPixmap ground = groundPixmap();
    QPainter painter(this);
    for (const QRect& exposed : regionToPaint(event->region())) {
        // The source rectangle is in device pixels. At ratio 2, the exposed (10,10,20,20) copies
        // pixmap pixels (20,20,40,40).
        painter.drawPixmap(exposed, ground, QRectF(QPointF(exposed.topLeft()) * pixelRatio, QSizeF(exposed.size()) * pixelRatio));
    }
}

// -- card -----------------------------------------------------------------------------------------------

VexoGlassCard::VexoGlassCard(double padding, double cornerRadius, QWidget* content, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), content_(content)
{
    auto* layout = new QVBoxLayout(this);
    // Padding is rounded to whole pixels and applied on all four sides. A null content leaves the
    // card empty.
    const int margin = static_cast<int>(std::lround(padding));
    layout->setContentsMargins(margin, margin, margin, margin);
    if (content) {
        layout->addWidget(content);
    }
}

void VexoGlassCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // Fill first, then the 1-pixel border drawn inside the edge, so the stroke does not go past
    // the shape.
    painter.fillPath(vexoContinuousRoundedRect(bounds, cornerRadius_), VexoGlassTokens::surface1());
    QPen border(VexoGlassTokens::borderSubtle(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    border.setMiterLimit(10);
    painter.strokePath(vexoInsideBorderPath(bounds, cornerRadius_, 1), border);
}

// -- buttons --------------------------------------------------------------------------------------------

VexoStyledButton::VexoStyledButton(const QString& text, VexoButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style)
{
    setText(text);
    // With hover off, moving the pointer over the button causes no repaints, since the paint code
    // has no hover look.
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::StrongFocus);
    VexoFocusCue::track(this);
    // 120 ms with an ease-out curve; only primary buttons run it (see animatePress).
    pressAnimation_.setDuration(120);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    pressAnimation_.setEasingCurve(easeOut);
    // Each animation step stores the progress (0 = up, 1 = fully pressed) and repaints.
    QObject::connect(&pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        pressProgress_ = value.toDouble();
        update();
    });
    QObject::connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    QObject::connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

void VexoStyledButton::setButtonStyle(VexoButtonStyle style)
{
    style_ = style;
    pressAnimation_.stop();
    // Jumps straight to the resting state for the new style, and keeps the pressed look only if a
    // primary button is still held down. updateGeometry is needed because padding and font depend
    // on the style.
    pressProgress_ = isDown() && isPrimary() ? 1 : 0;
    updateGeometry();
    update();
}

void VexoStyledButton::animatePress(bool down)
{
    // Glass buttons do not animate; the repaint alone shows the darker look that paintEvent gives
    // while the button is down.
    if (!isPrimary()) {
        update();
        return;
    }
    pressAnimation_.stop();
    // Starts from the current progress, so a release in the middle of a press eases back without
    // jumping.
    pressAnimation_.setStartValue(pressProgress_);
    pressAnimation_.setEndValue(down ? 1.0 : 0.0);
    pressAnimation_.start();
}

void VexoStyledButton::setSymbolName(const QString& name)
{
    symbolName_ = name;
    updateGeometry();
    update();
}

void VexoStyledButton::setLabelFont(const QFont& font)
{
    labelFont_ = font;
    updateGeometry();
    update();
}

namespace {

// A disabled glass button's label: white at 0.62 keeps 3:1 on every ground stop and on the button's glass.
QColor disabledGlassLabel()
{
    QColor color(Qt::white);
    color.setAlphaF(0.62f);
    return color;
}
constexpr double kSymbolGap = 5;
}

double VexoStyledButton::symbolSize() const
{
    // The symbol is a square as tall as the font's line height, rounded up. 0 means no symbol, and
    // that turns off the symbol layout everywhere.
    return symbolName_.isEmpty() ? 0 : std::ceil(QFontMetricsF(labelFont()).height());
}

QMargins VexoStyledButton::padding() const { return isPrimary() ? QMargins(14, 7, 14, 7) : QMargins(11, 6, 11, 6); }

QFont VexoStyledButton::labelFont() const
{
    // An explicitly set font overrides the style's default font.
    if (labelFont_) {
        return *labelFont_;
    }
    return isPrimary() ? vexoSystemFont(13, QFont::DemiBold) : vexoSystemFont(12.5, QFont::Medium);
}

void VexoStyledButton::setLeadingWidget(QWidget* widget, int spacing)
{
    if (leading_ && leading_ != widget) {
        // Stops watching the widget that is being replaced.
        leading_->removeEventFilter(this);
    }
    leading_ = widget;
    leadingSpacing_ = spacing;
    if (widget) {
        // The leading widget becomes a child that ignores the mouse, so presses on it reach the
        // button. The filter relays the button out when the widget is shown or hidden.
        widget->setParent(this);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget->installEventFilter(this);
    }
    updateGeometry();
    placeLeading();
    update();
}

int VexoStyledButton::leadingExtent() const
{
    if (!leading_ || leading_->isHidden()) {
        return 0;
    }
    // The width plus its spacing. It is 0 with no leading widget or a hidden one, and that turns
    // off leading layout in placeLeading, sizeHint and paintEvent.
    return leadingSize().width() + leadingSpacing_;
}

QSize VexoStyledButton::leadingSize() const
{
    // A plain widget of fixed size has no size hint of its own.
    const QSize hint = leading_->sizeHint();
    return hint.isValid() ? hint : leading_->size();
}

bool VexoStyledButton::eventFilter(QObject* watched, QEvent* event)
{
    // Showing or hiding the leading widget changes leadingExtent, so the size hint, the widget's
    // position and the label all need updating.
    if (watched == leading_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        updateGeometry();
        placeLeading();
        update();
    }
    return QAbstractButton::eventFilter(watched, event);
}

void VexoStyledButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeLeading();
}

void VexoStyledButton::placeLeading()
{
    const int extent = leadingExtent();
    if (extent == 0) {
        return;
    }
    const QRectF label = QRectF(rect()).marginsRemoved(QMarginsF(padding()));
    const double textWidth = std::min(QFontMetricsF(labelFont()).horizontalAdvance(text()), label.width() - extent);
    // Centres the leading widget and the text together as one group. Example: a label width of
    // 100, an extent of 20 and text 50 wide give a group left of 15. The widget sits at 15 and the
    // text starts at 35.
    const double groupLeft = label.left() + (label.width() - extent - std::max(0.0, textWidth)) / 2;
    const QSize size = leadingSize();
    leading_->setGeometry(static_cast<int>(std::lround(groupLeft)),
                          static_cast<int>(std::lround(label.center().y() - size.height() / 2.0)), size.width(),
                          size.height());
}

QSize VexoStyledButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const QMargins pad = padding();
    const double symbol = symbolSize();
    const double symbolWidth = symbol > 0 ? symbol + (text().isEmpty() ? 0 : kSymbolGap) : 0;
    // Example: a primary button with text 60 wide and no symbol or leading widget is 60 + 14 + 14
    // = 88 wide.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + symbolWidth)) + leadingExtent() + pad.left()
                + pad.right(),
            static_cast<int>(std::ceil(std::max(metrics.height(), symbol))) + pad.top() + pad.bottom()};
}

bool VexoStyledButton::hitButton(const QPoint& position) const
{
    // Tests against the rounded shape at the pixel's centre, so a click in a corner outside the
    // curve misses.
    return vexoContinuousRoundedRect(QRectF(rect()), cornerRadius()).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void VexoStyledButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = vexoContinuousRoundedRect(bounds, cornerRadius());
    if (!isEnabled()) {
        // A disabled button fades its whole body; the label's opacity is restored further down.
        painter.setOpacity(VexoFocusCue::disabledOpacity);
    }
    QColor textColor;
    if (isPrimary()) {
        const double progress = pressProgress_;
        // At full press the primary button shrinks by 2% about its centre, and its fill drops from
        // 0.96 to 0.82 alpha.
        const double scale = 1 - 0.02 * progress;
        painter.translate(bounds.center());
        painter.scale(scale, scale);
        painter.translate(-bounds.center());
        QColor fill(255, 255, 255);
        fill.setAlphaF(static_cast<float>(0.96 - 0.14 * progress));
        painter.fillPath(shape, fill);
        textColor = QColor(0, 0, 0);
        textColor.setAlphaF(0.9f);
    } else {
        // A non-primary button reads its active flag from the glass style in the variant.
        const bool active = std::get<VexoGlassButtonStyle>(style_).isActive;
        if (isDown()) {
            // A held glass button dims to 78% instead of animating.
            painter.setOpacity(painter.opacity() * 0.78);
        }
        painter.fillPath(shape, active ? VexoGlassTokens::surface3() : VexoGlassTokens::surface2());
        QPen border(active ? VexoGlassTokens::borderStrong() : VexoGlassTokens::borderSubtle(), 1);
        border.setMiterLimit(10);
        painter.strokePath(vexoInsideBorderPath(bounds, cornerRadius(), 1), border);
        textColor = VexoGlassTokens::textPrimary();
    }
    if (!isEnabled()) {
        // Only the body fades: the label keeps 3:1, dark on the faded white body, light on the glass.
        painter.setOpacity(1.0);
        if (!isPrimary()) {
            textColor = disabledGlassLabel();
        }
    }
    painter.setFont(labelFont());
    painter.setPen(textColor);
    QRectF label = bounds.marginsRemoved(QMarginsF(padding()));
    const double symbol = symbolSize();
    // A leading widget takes the place of the symbol: when both are set, only the widget is drawn.
    if (const int extent = leadingExtent(); extent > 0) {
        const double textWidth = std::max(0.0, std::min(QFontMetricsF(labelFont()).horizontalAdvance(text()),
                                                        label.width() - extent));
        const double groupLeft = label.left() + (label.width() - extent - textWidth) / 2;
        label = QRectF(groupLeft + extent, label.top(), textWidth, label.height());
    } else if (symbol > 0) {
        const QFontMetricsF metrics(labelFont());
        // The text is clamped to the room left after the symbol and gap, and the group is then
        // centred. In right-to-left layout the symbol moves to the group's right end.
        const double room = std::max(0.0, label.width() - symbol - (text().isEmpty() ? 0 : kSymbolGap));
        const double textWidth = std::min(room, metrics.horizontalAdvance(text()));
        const double whole = symbol + (text().isEmpty() ? 0 : kSymbolGap) + textWidth;
        const double start = label.center().x() - whole / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double symbolX = rtl ? start + whole - symbol : start;
        const QImage image = VexoSymbols::image(symbolName_, symbol, textColor, devicePixelRatioF());
        painter.drawImage(QPointF(symbolX, label.center().y() - symbol / 2), image);
        label = QRectF(rtl ? start : start + symbol + kSymbolGap, label.top(), textWidth, label.height());
    }
    // Text that still does not fit is cut short with an ellipsis at the right.
    const QString shown = QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, label.width());
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, shown);
    if (VexoFocusCue::showsRing(this)) {
        // The ring is drawn last, along the inside of the button's edge.
        VexoFocusCue::paintRing(painter, vexoInsideBorderPath(bounds, cornerRadius(), VexoFocusCue::ringWidth));
    }
}

// -- toast ----------------------------------------------------------------------------------------------

namespace {

constexpr int kShadowBox = 5;    // three box passes of this half-width make a blur of radius about 12
// The blur reaches 15 pixels past the capsule, so the widget keeps that much room around it for
// the shadow.
constexpr int kShadowReach = 3 * kShadowBox;
constexpr int kShadowOffset = 4;

// One pass of a box blur over the alpha channel, along rows or columns.
void boxBlurPass(QImage& image, bool horizontal)
{
    const int width = image.width(), height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    std::vector<int> source(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        // Reads and writes the same alpha line along a row or along a column.
        auto at = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(line))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[line];
        };
        // The line is copied first, because the loop below overwrites pixels that later averages
        // still need.
        for (int i = 0; i < length; ++i) {
            source[static_cast<std::size_t>(i)] = qAlpha(at(i));
        }
        int sum = 0;
        for (int i = -kShadowBox; i <= kShadowBox; ++i) {
            sum += (i >= 0 && i < length) ? source[static_cast<std::size_t>(i)] : 0;
        }
        // A sliding sum over 11 samples, with pixels past either end counted as 0. Each step
        // subtracts the sample leaving the window and adds the one entering. Output pixels are
        // black with only alpha set, which stays valid premultiplied data.
        for (int i = 0; i < length; ++i) {
            const int alpha = sum / (2 * kShadowBox + 1);
            at(i) = qRgba(0, 0, 0, alpha);
            const int leaving = i - kShadowBox;
            const int entering = i + kShadowBox + 1;
            sum -= (leaving >= 0) ? source[static_cast<std::size_t>(leaving)] : 0;
            sum += (entering < length) ? source[static_cast<std::size_t>(entering)] : 0;
        }
    }
}

} // namespace

QMargins VexoToastBanner::shadowMargins()
{
    // The shadow is shifted down by 4, so the margins are 15 left and right, 11 at the top and 19
    // at the bottom.
    return {kShadowReach, kShadowReach - kShadowOffset, kShadowReach, kShadowReach + kShadowOffset};
}

VexoToastBanner::VexoToastBanner(const QString& message, bool isError, QWidget* parent)
    : QWidget(parent), isError_(isError), symbol_(new QLabel(this)), text_(new QLabel(this))
{
    // The banner never takes clicks; they go through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFont font = vexoSystemFont(VexoTextStyle::callout, QFont::Medium);
    // The status symbol is sized to the message font's line height, rounded up.
    const double symbolSize = std::ceil(QFontMetricsF(font).height());
    const QImage symbol = VexoSymbols::image(isError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill",
                                             symbolSize, isError ? VexoGlassTokens::warning() : VexoGlassTokens::success(),
                                             devicePixelRatioF());
    symbol_->setPixmap(QPixmap::fromImage(symbol));
    symbol_->setFixedSize(static_cast<int>(symbolSize), static_cast<int>(symbolSize));

    // Shown verbatim: never as rich text, however it looks.
    text_->setTextFormat(Qt::PlainText);
    text_->setText(message);
    text_->setFont(font);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    text_->setPalette(palette);

    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    const QMargins shadow = shadowMargins();
    // The margins hold the shadow room plus the capsule's own 16 × 10 inner padding.
    row->setContentsMargins(shadow.left() + 16, shadow.top() + 10, shadow.right() + 16, shadow.bottom() + 10);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    // The banner's size follows its content, and the layout fixes it there.
    row->setSizeConstraint(QLayout::SetFixedSize);
}

QString VexoToastBanner::message() const { return text_->text(); }

// The capsule fills the widget except for the shadow margins.
QRect VexoToastBanner::capsuleRect() const { return rect().marginsRemoved(shadowMargins()); }

void VexoToastBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(capsuleRect());

    // The shadow is rendered and blurred again on every paint.
    QImage shadow(size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter shape(&shadow);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.fillPath(vexoCapsule(capsule.translated(0, kShadowOffset)), Qt::black);
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(shadow, true);
        boxBlurPass(shadow, false);
    }
    // The shadow lies round the capsule, not under it, where it would show through the translucent fill.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    painter.save();
    painter.setClipPath(outside.subtracted(vexoCapsule(capsule)));
    // Drawn at 35% opacity, and clipped so it shows only outside the capsule.
    painter.setOpacity(0.35);
    painter.drawImage(0, 0, shadow);
    painter.restore();

    QColor fill(0, 0, 0);
    fill.setAlphaF(0.84f);
    painter.fillPath(vexoCapsule(capsule), fill);
    // The half-pixel inset puts the 1-pixel stroke exactly on pixel rows and columns.
    painter.strokePath(vexoCapsule(capsule.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(VexoGlassTokens::borderSubtle(), 1));
}

// -- input field ----------------------------------------------------------------------------------------

namespace {

// Paints the field's glass behind it and follows its focus and enabled state.
class GlassInputFrame : public QWidget {
public:
    GlassInputFrame(double cornerRadius, QLineEdit* field) : cornerRadius_(cornerRadius), field_(field)
    {
        // Watches the field so the frame repaints when the field's focus or enabled state changes.
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only these three events change what the frame paints.
        if (watched == field_
            && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut
                || event->type() == QEvent::EnabledChange)) {
            update();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect());
        const bool enabled = field_->isEnabled();
        // A disabled field sinks to the card's fill, so its dimmed text still reads.
        painter.fillPath(vexoContinuousRoundedRect(bounds, cornerRadius_),
                         enabled ? VexoGlassTokens::surface2() : VexoGlassTokens::surface1());
        painter.strokePath(vexoInsideBorderPath(bounds, cornerRadius_, 1), QPen(VexoGlassTokens::borderSubtle(), 1));
        // Typing needs the focus whichever way it came, so a focused field always shows it.
        if (enabled && field_->hasFocus()) {
            VexoFocusCue::paintRing(painter, vexoInsideBorderPath(bounds, cornerRadius_, VexoFocusCue::ringWidth));
        }
    }

private:
    double cornerRadius_;
    QLineEdit* field_;
};

} // namespace

// Builds the frame around the field: adding the field to the frame's layout makes it the frame's
// child. The frame is what the caller places in its own layout.
QWidget* vexoGlassInputField(QLineEdit* field, double cornerRadius, double horizontalPadding, double verticalPadding)
{
    auto* frame = new GlassInputFrame(cornerRadius, field);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // No native frame, so only the glass shows as the border.
    field->setFrame(false);
    field->setFont(vexoSystemFont(12.5));
    // Text stays at or above 4.5:1 and the placeholder at or above 3:1 over the field on every palette ground;
    // the muted token would fall short of that on the brighter grounds.
    QPalette palette = field->palette();
    // Active and inactive windows get the same colours, so the text does not change when the
    // window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, VexoGlassTokens::textPrimary());
        palette.setColor(group, QPalette::PlaceholderText, VexoGlassTokens::textSecondary());
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, VexoGlassTokens::textSecondary());
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, VexoGlassTokens::textMuted());
    // A transparent base, with auto-fill off, lets the frame's glass show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setAutoFillBackground(false);
    const int h = static_cast<int>(std::lround(horizontalPadding));
    const int v = static_cast<int>(std::lround(verticalPadding));
    // Padding is applied as text margins inside the field, so clicks in the padding still reach
    // the field.
    field->setTextMargins(h, v, h, v);
    layout->addWidget(field);
    return frame;
}
