/*
 * Builds the small widgets the properties pages share. Free functions return new labels, cards,
 * dividers and symbol buttons coloured through palette roles and theme tokens. The tab button
 * sizes and paints itself from the same four padding constants, so sizeHint and paintEvent agree
 * on where the symbol and title sit; its title weight depends on selection, so selection also
 * changes its width. The value text measures a copy of its document at a given width and pins its
 * own height to that measurement on every resize.
 */
#include "VexoTreskApp/Views/Properties/PropertiesDialogParts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/CapitalMarks.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

QLabel* propertiesLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so names and values containing markup characters are shown literally rather than
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    keepCapitalMarks(*label);
    QPalette palette = label->palette();
    // The colour goes through the WindowText role, the role a QLabel's text is drawn with.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget* propertiesCard(int spacing, QWidget* parent)
{
    // Callers reach this stack through the card's content()->layout() and cast it back to
    // QVBoxLayout, so the stack must stay the content widget's layout.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* card = new VexoGlassCard(12, 14, content, parent);
    card->setObjectName(QStringLiteral("propertiesCard"));
    return card;
}

QWidget* propertiesDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("propertiesDivider"));
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Auto-fill paints the Window role over the whole 1-pixel-high widget; without it the divider
    // would draw nothing.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VexoGlassTokens::borderSubtle());
    line->setPalette(palette);
    return line;
}

// ---- Tab button

namespace {

// sizeHint and paintEvent both use these, so they must stay in step. The title starts at 10 + 13 +
// 5 = 28 from the left edge.
constexpr double kTabSymbolSize = 13;
constexpr double kTabSymbolSpacing = 5;
constexpr double kTabHorizontalPadding = 10;
constexpr double kTabVerticalPadding = 5;

} // namespace

PropertiesTabButton::PropertiesTabButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol)
{
    setCursor(Qt::PointingHandCursor);
    // The fixed policy keeps each tab at exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PropertiesTabButton::setSelectedTab(bool selected)
{
    // updateGeometry is needed because the title switches between DemiBold and Normal, which
    // changes the tab's width.
    if (selected_ != selected) {
        selected_ = selected;
        updateGeometry();
        update();
    }
}

QFont PropertiesTabButton::titleFont() const { return vexoSystemFont(12, selected_ ? QFont::DemiBold : QFont::Normal); }

QSize PropertiesTabButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // For a title 40 wide and a font 16 high: width 13 + 5 + 40 + 20 = 78, height max(13, 16) + 10
    // = 26. Fractions are rounded up.
    const double width = kTabSymbolSize + kTabSymbolSpacing + metrics.horizontalAdvance(text()) + 2 * kTabHorizontalPadding;
    const double height = std::max(kTabSymbolSize, metrics.height()) + 2 * kTabVerticalPadding;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void PropertiesTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = TreskVisualStyle::accent();
    // The selected fill is the accent colour at 28% of its own alpha, so an opaque accent becomes
    // alpha 0.28.
    fill.setAlphaF(fill.alphaF() * 0.28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? fill : VexoGlassTokens::surface1());
    painter.drawPath(vexoContinuousRoundedRect(QRectF(rect()), 7));

    const QColor color = selected_ ? QColor(255, 255, 255) : VexoGlassTokens::textSecondary();
    const double dpr = devicePixelRatioF();
    // The image is requested at the device pixel ratio so the symbol stays sharp on high-density
    // screens. If no image comes back, the title is still drawn.
    const QImage image = VexoSymbols::image(symbol_, kTabSymbolSize, color, dpr);
    const double symbolTop = (height() - kTabSymbolSize) / 2;
    if (!image.isNull()) {
        painter.drawImage(QRectF(kTabHorizontalPadding, symbolTop, kTabSymbolSize, kTabSymbolSize), image);
    }
    painter.setFont(titleFont());
    painter.setPen(color);
    const double textLeft = kTabHorizontalPadding + kTabSymbolSize + kTabSymbolSpacing;
    // The title fills the rest of the tab from textLeft and is centred vertically.
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- Symbol button

VexoSymbolButton* propertiesSymbolButton(const QString& symbol, double size, const QColor& color, QWidget* parent)
{
    auto* button = new VexoSymbolButton(symbol, size, color, parent);
    button->setFocusPolicy(Qt::StrongFocus);
    // The button's side is the symbol size rounded up plus 4, for example 13 gives 17 and 16 gives
    // 20.
    button->setFixedSide(static_cast<int>(std::ceil(size)) + 4);
    button->setPressedOpacity(0.7);
    return button;
}

// ---- Value text

PropertiesValueText::PropertiesValueText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    // Read-only, yet selectable by mouse and keyboard, so values can be copied.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Wrapping anywhere lets long unbroken values such as digests break mid-word instead of
    // overflowing.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(font);
    document()->setDefaultFont(font);
    // No document margin, so the height measured in heightForWidth is exactly the text's height,
    // with no padding.
    document()->setDocumentMargin(0);
    setViewportMargins(0, 0, 0, 0);
    QPalette palette = this->palette();
    // A transparent base and no auto-fill on either the viewport or the widget let the card behind
    // show through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width makes layouts ask heightForWidth for the height at the width they assign.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setPlainText(text);
}

int PropertiesValueText::heightForWidth(int width) const
{
    // A clone is measured so that setting its text width does not disturb the layout of the shown
    // document. The clone is freed when unique_ptr goes out of scope.
    std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setTextWidth(width);
    return static_cast<int>(std::ceil(measure->size().height()));
}

QSize PropertiesValueText::sizeHint() const
{
    // Before the first layout the width can be tiny, so measuring starts from at least 120.
    const int width = std::max(this->width(), 120);
    return QSize(width, heightForWidth(width));
}

QSize PropertiesValueText::minimumSizeHint() const { return QSize(40, QFontMetrics(font()).height()); }

void PropertiesValueText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // The viewport width is the width the text really wraps at. Setting both minimum and maximum
    // pins the height to the text. The inequality check skips the call once the height already
    // matches, which stops repeated resizes.
    const int wanted = heightForWidth(viewport()->width());
    if (wanted != height()) {
        setMinimumHeight(wanted);
        setMaximumHeight(wanted);
    }
}

} // namespace vexo::app
