/*
 * Implements the small self-painted widgets of the suite and the background run of a suite
 * command. Each widget keeps its own sizes and colours and draws itself in paintEvent.
 * VexoTextLine works out its shown lines and font afresh from the current width on every paint and
 * height query, so nothing is cached across resizes. VexoShapeButton makes every content widget in
 * its row transparent to the mouse so presses reach the button, and its hit test and painting
 * share one shape path. VexoAdaptiveGridLayout uses a single arrange pass both to measure its
 * height and to place its items. Command runs copy a test override under a mutex, run on a
 * detached thread and post their report to the application object's thread.
 */
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "VexoKit/System/VexoSuiteCommandBus.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/Design/VexoSymbols.h"

// -- tints and small rules ------------------------------------------------------------------------------

namespace VexoSuiteTints {

// A function-local static is built on the first call and then shared, so the returned reference
// stays valid until exit; the other tints work the same way.
const QColor& violet()
{
    static const QColor color(169, 139, 255);
    return color;
}

const QColor& cyan()
{
    static const QColor color(56, 232, 255);
    return color;
}

const QColor& teal()
{
    static const QColor color(71, 230, 193);
    return color;
}

const QColor& rose()
{
    static const QColor color(255, 107, 129);
    return color;
}

} // namespace VexoSuiteTints

int vexoAdaptiveColumnCount(double width, double minimum, double spacing)
{
    // Written as negated comparisons so that a NaN width or column step also yields one column, as
    // zero and negative values do.
    if (!(width > 0) || !(minimum + spacing > 0)) {
        return 1;
    }
    // Spacing is added to the width because the last column has none after it; e.g. width 500,
    // minimum 150, spacing 10 gives floor(510 / 160) = 3, and 3 × 150 + 2 × 10 = 470 fits. A fit
    // of 0 is raised to 1.
    const double fit = std::floor((width + spacing) / (minimum + spacing));
    return static_cast<int>(std::clamp(fit, 1.0, 1000.0));
}

QColor vexoWithOpacity(const QColor& color, double opacity)
{
    QColor result = color;
    // The existing alpha is scaled, not replaced: alpha 0.5 at opacity 0.4 gives 0.2. The clamp
    // keeps opacities above 1 or below 0 in range.
    result.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return result;
}

void vexoRetireWidget(QWidget* widget)
{
    if (!widget) {
        return;
    }
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// E.g. 15-pixel text gives an 18-pixel square, and 13-pixel text gives lround(15.6) = 16.
int vexoSymbolSide(double fontPixels) { return static_cast<int>(std::lround(fontPixels * 1.2)); }

// -- text -----------------------------------------------------------------------------------------------

VexoTextLine::VexoTextLine(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), text_(text), color_(color)
{
    setFont(font);
    // Clicks pass through to whatever lies beneath, such as a shape button. The fixed vertical
    // policy holds the widget at its hinted height.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VexoTextLine::setMaximumLines(int lines)
{
    // Counts below 1 become 1. Height-for-width is switched on only for multi-line text so that
    // layouts ask heightForWidth, and updateGeometry makes the parent layout ask again.
    maximumLines_ = std::max(lines, 1);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(maximumLines_ > 1);
    setSizePolicy(policy);
    updateGeometry();
}

void VexoTextLine::setElideMode(Qt::TextElideMode mode)
{
    elideMode_ = mode;
    update();
}

void VexoTextLine::setMinimumScale(double scale)
{
    // Even a zero or negative scale lets the font shrink to no less than a tenth of its size.
    minimumScale_ = std::clamp(scale, 0.1, 1.0);
    update();
}

int VexoTextLine::lineHeight(const QFont& font) const
{
    // Rounded up so that a fractional height such as 15.3 takes 16 pixel rows and stacked lines
    // never overlap.
    return static_cast<int>(std::ceil(QFontMetricsF(font).height()));
}

QSize VexoTextLine::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // One pixel more than the advance: eliding measures the shaped line, which can come out a hair wider.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))) + 1, lineHeight(font())};
}

// A zero minimum width lets layouts squeeze the text; eliding then absorbs the shortage.
QSize VexoTextLine::minimumSizeHint() const { return {0, lineHeight(font())}; }

int VexoTextLine::heightForWidth(int width) const
{
    const Layout layout = layoutFor(width);
    return lineHeight(layout.font) * static_cast<int>(std::max<qsizetype>(layout.lines.size(), 1));
}

VexoTextLine::Layout VexoTextLine::layoutFor(int width) const
{
    QFont shown = font();
    // A negative width counts as zero.
    const double available = std::max(width, 0);
    if (maximumLines_ == 1) {
        const double natural = QFontMetricsF(shown).horizontalAdvance(text_);
        // Shrinks only when the text overflows, shrinking is allowed and the natural width is
        // positive. E.g. natural 200, available 150, minimum scale 0.6: the scale is 0.75, so 12
        // pt becomes 9 pt. At 100 available the scale 0.5 is raised to 0.6 and eliding cuts the
        // rest.
        if (natural > available && minimumScale_ < 1 && natural > 0) {
            const double scale = std::max(minimumScale_, available / natural);
            shown.setPointSizeF(font().pointSizeF() * scale);
        }
        // Eliding runs on the shrunk font; when the shrink already made the text fit, it comes
        // back whole.
        return {{QFontMetricsF(shown).elidedText(text_, elideMode_, available)}, shown};
    }
    QStringList lines;
    QTextLayout layout(text_, shown);
    QTextOption option;
    // Lines break at word boundaries, or inside a word that is longer than the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The limit is checked after createLine, so a further valid line shows that text remains;
        // that extra line is never given a width.
        if (lines.size() == maximumLines_) {
            more = true;
            break;
        }
        line.setLineWidth(available);
        // Remembers where the last kept line starts so its text can be rebuilt below.
        lastStart = line.textStart();
        lines << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // When text is left over, the last kept line becomes everything from its start, with
    // whitespace collapsed and elided to the width. With two lines allowed and text that needs
    // four, line two ends in the ellipsis.
    if (more && !lines.isEmpty()) {
        lines.back() = QFontMetricsF(shown).elidedText(text_.mid(lastStart).simplified(), elideMode_, available);
    }
    // Empty text produces no lines, so one empty line keeps the height and painting at one row.
    if (lines.isEmpty()) {
        lines << QString();
    }
    return {lines, shown};
}

void VexoTextLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Layout layout = layoutFor(width());
    painter.setFont(layout.font);
    painter.setPen(color_);
    // The step comes from the possibly shrunk font, so a shrunk line is shorter than the widget's
    // own font height.
    const int step = lineHeight(layout.font);
    // Centred as a block, so a shrunk single line stays on the row's middle.
    int y = std::max(0, (height() - step * static_cast<int>(layout.lines.size())) / 2);
    for (const QString& line : layout.lines) {
        painter.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += step;
    }
}

// -- symbol and dot -------------------------------------------------------------------------------------

VexoSymbolIcon::VexoSymbolIcon(const QString& name, int side, const QColor& color, QWidget* parent)
    : QWidget(parent), name_(name), side_(side), color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(side, side);
}

void VexoSymbolIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The image is requested at the device pixel ratio on every paint and drawn into the logical
    // square, which keeps it sharp on high-density screens.
    const QImage image = VexoSymbols::image(name_, side_, color_, devicePixelRatioF());
    painter.drawImage(QRectF(0, 0, side_, side_), image);
}

VexoStatusDot::VexoStatusDot(int diameter, const QColor& color, QWidget* parent)
    : QWidget(parent), diameter_(diameter), color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(diameter, diameter);
}

void VexoStatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(QRectF(0, 0, diameter_, diameter_));
}

// -- shape button ---------------------------------------------------------------------------------------

VexoShapeButton::VexoShapeButton(double cornerRadius, const QColor& fill, const QColor& border, QWidget* parent)
    : QAbstractButton(parent), cornerRadius_(cornerRadius), fill_(fill), border_(border), row_(new QHBoxLayout(this))
{
    // Reached with Tab; a click does not take the focus from the list or field the user works in.
    setFocusPolicy(Qt::TabFocus);
    // VexoFocusCue is told about this button; its showsRing later decides in paintEvent whether
    // the ring is drawn.
    VexoFocusCue::track(this);
    // No margins or spacing, so callers set any padding through row().
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VexoShapeButton::addContent(QWidget* widget, int stretch)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(widget, stretch, Qt::AlignVCenter);
}

void VexoShapeButton::setInteractive(bool interactive)
{
    // When not interactive, the whole button lets the mouse through and cannot take focus, so it
    // acts as a plain box.
    setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
    setFocusPolicy(interactive ? Qt::TabFocus : Qt::NoFocus);
}

void VexoShapeButton::setColors(const QColor& fill, const QColor& border)
{
    fill_ = fill;
    border_ = border;
    update();
}

QPainterPath VexoShapeButton::shape(double inset) const
{
    const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (cornerRadius_ < 0) {
        return vexoCapsule(bounds);
    }
    // The inner radius shrinks by the inset so an inset border stays concentric with the fill;
    // radius 10 at inset 0.5 gives 9.5, and it never drops below 0.
    return vexoContinuousRoundedRect(bounds, std::max(cornerRadius_ - inset, 0.0));
}

void VexoShapeButton::changeEvent(QEvent* event)
{
    // The content widgets paint themselves, so the dimming goes over the whole button, content and all.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            // Passing null makes Qt delete the opacity effect that was installed.
            setGraphicsEffect(nullptr);
        } else if (!graphicsEffect()) {
            auto* dim = new QGraphicsOpacityEffect(this);
            dim->setOpacity(VexoFocusCue::disabledOpacity);
            setGraphicsEffect(dim);
        }
    }
    QAbstractButton::changeEvent(event);
}

bool VexoShapeButton::hitButton(const QPoint& position) const
{
    // The hit test uses the painted shape, so presses in the cut-off corners do not count; the
    // half-pixel offset tests the pixel's centre.
    return shape(0).contains(QPointF(position) + QPointF(0.5, 0.5));
}

void VexoShapeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This opacity affects only this widget's own drawing; content widgets paint separately and
    // are not faded by it.
    if (isDown() && pressedOpacity_ < 1) {
        painter.setOpacity(painter.opacity() * pressedOpacity_);
    }
    painter.fillPath(shape(0), fill_);
    if (border_.alpha() > 0) {
        // Stroking the path inset by half a pixel keeps the 1-pixel pen wholly inside the fill.
        painter.strokePath(shape(0.5), QPen(border_, 1));
    }
    if (VexoFocusCue::showsRing(this)) {
        // Insetting by half the ring width keeps the whole ring inside the widget's rectangle.
        VexoFocusCue::paintRing(painter, shape(VexoFocusCue::ringWidth / 2));
    }
}

// -- progress track -------------------------------------------------------------------------------------

VexoProgressTrack::VexoProgressTrack(int height, const QColor& rail, const QColor& fillStart, const QColor& fillEnd,
                                     QWidget* parent)
    : QWidget(parent), height_(height), rail_(rail), fillStart_(fillStart), fillEnd_(fillEnd)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
}

void VexoProgressTrack::setFill(double fraction, double minimumFill)
{
    fraction_ = fraction;
    minimumFill_ = minimumFill;
    update();
}

double VexoProgressTrack::fillWidth(double trackWidth) const
{
    // NaN or infinity gives 0 and overrides minimumFill too.
    if (!std::isfinite(fraction_)) {
        return 0;
    }
    // E.g. width 200, fraction 0.02, minimum 8 gives max(8, 4) = 8.
    return std::max(minimumFill_, fraction_ * trackWidth);
}

void VexoProgressTrack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(vexoCapsule(bounds), rail_);
    // Fills far beyond the rail are cut to a little past the edge: the part past it is never seen.
    const double fill = std::min(fillWidth(bounds.width()), bounds.width() + 2.0 * bounds.height());
    if (fill > 0) {
        const QRectF shape(0, 0, fill, bounds.height());
        QLinearGradient gradient(shape.topLeft(), shape.topRight());
        gradient.setColorAt(0, fillStart_);
        gradient.setColorAt(1, fillEnd_);
        painter.fillPath(vexoCapsule(shape), gradient);
    }
}

// -- spinner --------------------------------------------------------------------------------------------

VexoActivitySpinner::VexoActivitySpinner(int side, const QColor& color, QWidget* parent)
    : QWidget(parent), side_(side), color_(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(side, side);
    // 80 ms per step over 12 steps is about one turn every 0.96 s.
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
}

// The timer follows visibility, so a hidden spinner causes no timer wake-ups.
void VexoActivitySpinner::showEvent(QShowEvent*) { timer_.start(); }

void VexoActivitySpinner::hideEvent(QHideEvent*) { timer_.stop(); }

void VexoActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side_ / 2.0, side_ / 2.0);
    const double outer = side_ / 2.0 - 1;
    // Each spoke runs from 45% of the radius out to one pixel inside the edge.
    const double inner = outer * 0.45;
    for (int spoke = 0; spoke < 12; ++spoke) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (step_ - spoke + 12) % 12;
        QColor color = color_;
        // Age 0 is at full alpha; age 11 keeps 1 − 11/14 ≈ 0.21, so the oldest spoke stays faintly
        // visible.
        color.setAlphaF(static_cast<float>(color_.alphaF() * (1.0 - age / 14.0)));
        // The pen is side / 9 wide but at least 1.5; an 18-pixel spinner uses 2.
        painter.setPen(QPen(color, std::max(1.5, side_ / 9.0), Qt::SolidLine, Qt::RoundCap));
        painter.save();
        // Twelve spokes at 30° each fill the circle.
        painter.rotate(spoke * 30.0);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.restore();
    }
}

// -- adaptive grid --------------------------------------------------------------------------------------

VexoAdaptiveGridLayout::VexoAdaptiveGridLayout(double minimum, double columnSpacing, double rowSpacing,
                                               QWidget* parent)
    : QLayout(parent), minimum_(minimum), columnSpacing_(columnSpacing), rowSpacing_(rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

VexoAdaptiveGridLayout::~VexoAdaptiveGridLayout()
{
    // The layout owns its item wrappers; deleting a widget item leaves the widget itself to its
    // parent.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void VexoAdaptiveGridLayout::addItem(QLayoutItem* item) { items_.append(item); }

// QList::value gives null outside the range, and QLayout relies on that to stop iterating.
QLayoutItem* VexoAdaptiveGridLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* VexoAdaptiveGridLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int VexoAdaptiveGridLayout::columnCount(int width) const
{
    return vexoAdaptiveColumnCount(width, minimum_, columnSpacing_);
}

QSize VexoAdaptiveGridLayout::sizeHint() const
{
    const int n = std::max(count(), 1);
    // E.g. three items at minimum 150 with spacing 10 give 470; an empty layout hints one column's
    // width.
    const int width = static_cast<int>(std::ceil(n * minimum_ + (n - 1) * columnSpacing_));
    return {width, heightForWidth(width)};
}

QSize VexoAdaptiveGridLayout::minimumSize() const
{
    // The height follows the width (heightForWidth); the minimum is only the tallest child, so a narrow first
    // guess of the width never reserves the rows of one column.
    int tallest = 0;
    for (QLayoutItem* item : items_) {
        tallest = std::max(tallest, item->minimumSize().height());
    }
    return {0, tallest};
}

// A measuring pass: with apply false, arrange only adds up the row heights.
int VexoAdaptiveGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void VexoAdaptiveGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int VexoAdaptiveGridLayout::arrange(const QRect& rect, bool apply) const
{
    const int columns = columnCount(rect.width());
    // E.g. width 500 with three columns and spacing 10 gives cells of (500 − 20) / 3 = 160.
    const double cell = std::max(0.0, (rect.width() - (columns - 1) * columnSpacing_) / columns);
    auto heightOf = [&](QLayoutItem* item) {
        // Height-for-width children are asked at the cell width; others give their hinted height.
        return item->hasHeightForWidth() ? item->heightForWidth(static_cast<int>(cell)) : item->sizeHint().height();
    };
    double y = rect.y();
    for (int first = 0; first < count(); first += columns) {
        const int last = std::min(first + columns, count());
        int rowHeight = 0;
        for (int i = first; i < last; ++i) {
            rowHeight = std::max(rowHeight, heightOf(items_[i]));
        }
        if (apply) {
            for (int i = first; i < last; ++i) {
                const int h = heightOf(items_[i]);
                // Both edges are rounded rather than the width, so cells do not drift apart; the
                // second cell spans 170 to 330.
                const double x = rect.x() + (i - first) * (cell + columnSpacing_);
                const int left = static_cast<int>(std::lround(x));
                const int right = static_cast<int>(std::lround(x + cell));
                items_[i]->setGeometry(QRect(left, static_cast<int>(std::lround(y + (rowHeight - h) / 2.0)),
                                             right - left, h));
            }
        }
        // Row spacing is added only between rows, never after the last.
        y += rowHeight + (last < count() ? rowSpacing_ : 0);
    }
    // E.g. rows of 40 and 30 with spacing 8 give 78.
    return static_cast<int>(std::lround(y - rect.y()));
}

// -- background command runs ----------------------------------------------------------------------------

namespace VexoSuiteWidgetCommands {

namespace {

// The override can be set and read from different threads, so every access goes through this
// mutex.
std::mutex overrideMutex;
ExecuteFunction& executeOverride()
{
    // Empty by default, and an empty function selects the shared bus.
    static ExecuteFunction function;
    return function;
}

} // namespace

void setExecuteOverride(ExecuteFunction execute)
{
    std::lock_guard lock(overrideMutex);
    executeOverride() = std::move(execute);
}

void executeInBackground(VexoSuiteCommandKind kind, VexoSuiteApp from, VexoSuiteApp to,
                         std::function<void(const VexoSuiteCommandResult&)> report)
{
    // The override is copied under the lock, so a later change does not affect a run already
    // started, and the thread never reads the shared function.
    ExecuteFunction execute;
    {
        std::lock_guard lock(overrideMutex);
        execute = executeOverride();
    }
    // The detached thread owns its copies of the arguments, the executor and the report, so
    // nothing in it refers back to the caller.
    std::thread([kind, from, to, execute = std::move(execute), report = std::move(report)] {
        const VexoSuiteCommandResult result =
            execute ? execute(kind, from, to)
                    : VexoSuiteCommandBus::shared().execute(kind, from, to, std::nullopt, std::nullopt, std::nullopt,
                                                            false, false, {},
                                                            VexoSuiteCommandBus::kHeadlessToolTimeoutSeconds);
        // The application object, not the widget, carries the report back: the widget may be gone by now.
        if (QCoreApplication* application = QCoreApplication::instance()) {
            // A functor queued to the application object runs on that object's thread. Without an
            // application the report is dropped.
            QMetaObject::invokeMethod(application, [report, result] { report(result); }, Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace VexoSuiteWidgetCommands
