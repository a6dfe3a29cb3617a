/*
 * Builds frameless window chrome. It adds three round window buttons in a top band and a filter
 * that keeps them laid out and lets the window be resized from a thin edge band. An observer
 * measures the buttons and publishes titlebar metrics to a store that is a child of the window.
 * Header bars and sidebar clearances follow that store to pad their content. Drag areas turn a
 * press then a move into a desktop window move, and a double-click into the desktop's configured
 * action. Each helper is found again by object name and C++ type, so repeated configure calls
 * reuse the existing ones.
 */
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/DesktopSettings.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoKitUI/Design/VexoSystemWindowGestures.h"

namespace {

// The window property that holds the toolbar identifier. `bandHeight` compares it with
// `vexoUnifiedTitlebarIdentifier` to pick the tall or the plain band.
constexpr char kToolbarIdentifierProperty[] = "vexoToolbarIdentifier";
// The object names below let `directChild` find the one chrome filter, observer and metrics store
// of a window.
constexpr char kChromeName[] = "vexoTitlebarChrome";
constexpr char kObserverName[] = "vexoTitlebarObserver";
constexpr char kStoreName[] = "vexoTitlebarMetricsStore";
// Band heights in logical pixels. The buttons are centred at lround(52 / 2) = 26 in a unified
// window and at 14 in a plain one.
constexpr double kUnifiedBandHeight = 52;
constexpr double kPlainBandHeight = 28;
// The first button's near edge is 21 pixels from the leading edge, and each following button is 22
// further on: 21, 43 and 65.
constexpr int kFirstButtonX = 21;
constexpr int kButtonSpacing = 22;
// The depth in pixels of the band along each window edge where a press starts a resize.
constexpr int kResizeEdge = 6;

// The object name of the zero-size widget that holds a window's initial focus.
constexpr char kSinkName[] = "vexoInitialFocusSink";

// Our classes carry no meta-object of their own, so a child is found by its name and checked by its C++ type.
template <typename T>
T* directChild(const QWidget* window, const char* name)
{
    if (!window) {
        return nullptr;
    }
    // Only direct children are searched. The first one with the name and the right dynamic type
    // wins, and a match by name alone with another type is passed over.
    for (QObject* child : window->findChildren<QObject*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) {
        if (auto* typed = dynamic_cast<T*>(child)) {
            return typed;
        }
    }
    return nullptr;
}

// Whether the buttons already lie over every other child widget, in their order.
bool liesOnTopInOrder(const QWidget* window, const std::vector<QWidget*>& buttons)
{
    // Both lists are walked from the end, skipping non-widget children. The last button must be
    // the topmost widget, the one before it next, and so on. For example, children [content,
    // close, minimize, zoom] pass, but a widget added after zoom fails at the first comparison.
    auto wanted = buttons.crbegin();
    const QObjectList& children = window->children();
    for (auto child = children.crbegin(); child != children.crend() && wanted != buttons.crend(); ++child) {
        if (!(*child)->isWidgetType()) {
            continue;
        }
        if (*child != *wanted) {
            return false;
        }
        ++wanted;
    }
    // If there are fewer widget children than buttons, the result is false. An empty button list
    // gives true.
    return wanted == buttons.crend();
}

// Puts the buttons in the top band, over the content, and hides them in full screen.
void layoutWindowButtons(QWidget* window)
{
    const int centerY = static_cast<int>(std::lround(VexoUnifiedTitlebar::bandHeight(window) / 2));
    const bool fullScreen = window->isFullScreen();
    std::vector<QWidget*> buttons;
    int index = 0;
    // `index` grows even for a missing kind, so the remaining buttons keep their own slots instead
    // of closing up.
    for (auto kind : {VexoWindowButton::Kind::close, VexoWindowButton::Kind::minimize, VexoWindowButton::Kind::zoom}) {
        if (VexoWindowButton* button = vexoStandardWindowButton(window, kind)) {
            // A right-to-left window mirrors its chrome: the buttons start at the right edge.
            const int leading = kFirstButtonX + kButtonSpacing * index;
            // Right to left, the x is mirrored. For example, in an 800-wide window the close
            // button's right edge sits at 800 - 21.
            const int x = window->layoutDirection() == Qt::RightToLeft
                ? window->width() - leading - VexoWindowButton::diameter
                : leading;
            button->setGeometry(x, centerY - VexoWindowButton::diameter / 2, VexoWindowButton::diameter,
                                VexoWindowButton::diameter);
            if (fullScreen) {
                button->setVisible(false);
            } else if (fullScreen != button->property("vexoHiddenForFullScreen").toBool()) {
                button->setVisible(true);
            }
            button->setProperty("vexoHiddenForFullScreen", fullScreen);
            buttons.push_back(button);
        }
        ++index;
    }
    // A raise repaints what lies under the button even when it is on top already, and this runs on every
    // layout pass of the window.
    if (!liesOnTopInOrder(window, buttons)) {
        for (QWidget* button : buttons) {
            button->raise();
        }
    }
}

// Returns the edges within 6 pixels of the point. For example, (2, 598) in an 800 by 600 window
// gives Left and Bottom, and the corners combine two edges. In a window narrower than 12 pixels,
// the left edge wins.
Qt::Edges edgesAt(const QWidget* window, QPointF position)
{
    Qt::Edges edges;
    if (position.x() < kResizeEdge) {
        edges |= Qt::LeftEdge;
    } else if (position.x() >= window->width() - kResizeEdge) {
        edges |= Qt::RightEdge;
    }
    if (position.y() < kResizeEdge) {
        edges |= Qt::TopEdge;
    } else if (position.y() >= window->height() - kResizeEdge) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    // Top-left and bottom-right corners take the falling diagonal and the other two corners the
    // rising one. A single edge gets the horizontal or vertical arrow. An empty set would give the
    // vertical arrow, but it is called only with edges.
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool mainDiagonal = (edges & Qt::LeftEdge && edges & Qt::TopEdge)
            || (edges & Qt::RightEdge && edges & Qt::BottomEdge);
        return mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// Keeps the buttons in place and a frameless window resizable from a thin band along its edges. The edge
// band is watched on the QWindow, which sees every press before a child widget gets it.
class ChromeFilter : public QObject {
public:
    // The filter is a child of the window and is destroyed with it. The native window may not
    // exist yet, so it is watched again on later events.
    explicit ChromeFilter(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QString::fromLatin1(kChromeName));
        window->installEventFilter(this);
        watchNativeWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The layout-affecting events re-lay the buttons. They also re-check the native window,
        // which Qt may create at show time or replace.
        if (watched == window_) {
            switch (event->type()) {
            case QEvent::ChildAdded:
                // Only a widget can cover the buttons; raising them repaints what lies under them.
                if (!static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
                    break;
                }
                // A widget child that has just been added may now cover the buttons, so it is
                // handled like a resize.
                [[fallthrough]];
            case QEvent::Resize:
            case QEvent::WindowStateChange:
            case QEvent::Show:
            case QEvent::LayoutDirectionChange:
                layoutWindowButtons(window_);
                watchNativeWindow();
                break;
            default: break;
            }
            // Events on the widget are never consumed. The filter only observes them.
            return false;
        }
        if (watched == nativeWindow_) {
            return edgeEvent(event);
        }
        return false;
    }

private:
    void watchNativeWindow()
    {
        // The filter moves from an old QWindow to a new one. `nativeWindow_` is a QPointer, so it
        // reads null once its window is destroyed.
        QWindow* handle = window_->windowHandle();
        if (handle && handle != nativeWindow_) {
            if (nativeWindow_) {
                nativeWindow_->removeEventFilter(this);
            }
            nativeWindow_ = handle;
            handle->installEventFilter(this);
        }
    }

    bool edgeEvent(QEvent* event)
    {
        // Only presses and moves matter. Releases and everything else pass through.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove) {
            return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A maximized or full-screen window offers no resize, and neither does a window whose
        // minimum and maximum sizes are equal.
        const bool resizable = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            && window_->minimumSize() != window_->maximumSize();
        const Qt::Edges edges = resizable ? edgesAt(window_, mouse->position()) : Qt::Edges();
        // On hover with no button held, the resize cursor is set over an edge. `cursorSet_` makes
        // sure only a cursor this filter set is removed afterwards. Returning false keeps the move
        // flowing to child widgets.
        if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            if (edges) {
                window_->setCursor(cursorFor(edges));
                cursorSet_ = true;
            } else if (cursorSet_) {
                window_->unsetCursor();
                cursorSet_ = false;
            }
            return false;
        }
        // A left press on an edge is consumed only if the desktop took the resize. Otherwise it
        // falls through to the widget beneath.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges) {
            return VexoSystemWindowGestures::startResize(nativeWindow_, edges);
        }
        return false;
    }

    QWidget* window_;
    QPointer<QWindow> nativeWindow_;
    bool cursorSet_ = false;
};

// A field being edited, the same widgets the menus count as text input.
bool holdsText(const QWidget* widget)
{
    // The walk goes from the widget up through its parents and stops at its window. A combo box
    // counts only when editable, and a null widget gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w)
            || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) {
            return true;
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->isEditable()) {
            return true;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return false;
}

// Watches one window for the unified titlebar: publishes its metrics and clears a spurious first focus.
class TitlebarObserver : public QObject {
public:
    // Parented to the window, so it lives exactly as long as the window. `store_` is a QPointer
    // and reads null if the store goes away first.
    TitlebarObserver(QWidget* window, VexoTitlebarMetricsStore* store) : QObject(window), window_(window), store_(store)
    {
        setObjectName(QString::fromLatin1(kObserverName));
    }

    // The first call configures the window, starts filtering it and reports at once. It reports
    // again on the next event-loop turn, after pending layouts have run. Later calls only store
    // new margins and report.
    void update(VexoUnifiedTitlebarMode mode, double fullscreenLeading, double gap)
    {
        mode_ = mode;
        fullscreenLeading_ = fullscreenLeading;
        gap_ = gap;
        if (!attached_) {
            attached_ = true;
            hasClearedInitialFocus_ = false;
            vexoConfigureUnifiedTitlebar(window_, mode_);
            window_->installEventFilter(this);
            reportCurrentMetrics();
            // The timer uses the observer as its context, so it is dropped if the observer is
            // destroyed first.
            QTimer::singleShot(0, this, [this] {
                reportCurrentMetrics();
                clearSpuriousInitialFocusIfNeeded();
            });
        } else {
            reportCurrentMetrics();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        // A layout request can move the buttons, for example after a toolbar identifier change
        // alters the band height.
        case QEvent::LayoutRequest:
            reportCurrentMetrics();
            break;
        case QEvent::WindowActivate:
            // The focus a window starts with is settled only after activation has been delivered.
            QTimer::singleShot(0, this, [this] { clearSpuriousInitialFocusIfNeeded(); });
            break;
        case QEvent::Close:
            // Resetting on close lets a reopened window have its first focus cleared again.
            hasClearedInitialFocus_ = false;
            break;
        default: break;
        }
        return false;
    }

private:
    void reportCurrentMetrics()
    {
        // Buttons are laid out before measuring, so the metrics reflect their current geometry.
        // Identical metrics are not published twice.
        layoutWindowButtons(window_);
        const auto metrics = vexoMeasureTitlebarMetrics(window_, fullscreenLeading_, gap_);
        if (lastReported_ && *lastReported_ == metrics) {
            return;
        }
        lastReported_ = metrics;
        if (store_) {
            store_->setMetrics(metrics);
        }
    }

    void clearSpuriousInitialFocusIfNeeded()
    {
        // This runs once per open window and only while it is active, because focus settled in an
        // inactive window is not yet final.
        if (hasClearedInitialFocus_ || !window_->isActiveWindow()) {
            return;
        }
        hasClearedInitialFocus_ = true;
        VexoInitialFocusSink* sink = vexoInstallInitialFocusSinkIfNeeded(window_);
        if (!sink) {
            return;
        }
        // Focus that Qt gave on activation moves to the invisible sink, so no control shows a
        // focus ring until the user tabs. A text field keeps the focus, because the user is typing
        // in it.
        QWidget* focus = window_->focusWidget();
        if (focus == sink || holdsText(focus)) {
            return;
        }
        sink->setFocus(Qt::OtherFocusReason);
    }

    QWidget* window_;
    QPointer<VexoTitlebarMetricsStore> store_;
    VexoUnifiedTitlebarMode mode_ = VexoUnifiedTitlebarMode::unifiedHeader;
    double fullscreenLeading_ = VexoUnifiedTitlebarMetrics::fullscreenLeadingMargin;
    double gap_ = VexoUnifiedTitlebarMetrics::trafficLightGap;
    std::optional<VexoUnifiedTitlebarMetrics> lastReported_;
    bool hasClearedInitialFocus_ = false;
    bool attached_ = false;
};

// Zoom toggles between maximized and normal. Both the zoom button and the double-click action use
// this.
void toggleZoom(QWidget* window)
{
    if (window->isMaximized()) {
        window->showNormal();
    } else {
        window->showMaximized();
    }
}

} // namespace

// Builds the metrics from the buttons' measured extent. Full screen ignores the buttons and uses
// the full-screen leading margin for both the leading and the sidebar values. Zero measurements
// fall back to a centre of 26 and a bottom of 23. For example, a button extent of 79 with a gap of
// 8 gives a leading clearance of 87. A bottom of 23 with a vertical gap of 6 gives a sidebar
// clearance of 29.
VexoUnifiedTitlebarMetrics VexoUnifiedTitlebarMetrics::calculate(double trafficLightMaxX, double centerY,
                                                                 double bottomY, bool isFullScreen,
                                                                 double fullscreenLeading, double gap,
                                                                 double sidebarVerticalGap)
{
    if (isFullScreen) {
        return {fullscreenLeading, 26, 0, fullscreenLeading, true};
    }
    const double bottom = bottomY > 0 ? bottomY : 23;
    return {trafficLightMaxX > 0 ? std::ceil(trafficLightMaxX + gap) : fallbackLeadingClearance,
            centerY > 0 ? centerY : 26, bottom, std::ceil(bottom + sidebarVerticalGap), false};
}

namespace VexoUnifiedTitlebar {

// A null window, or one with no identifier, gives an empty string.
std::string toolbarIdentifier(const QWidget* window)
{
    return window ? window->property(kToolbarIdentifierProperty).toString().toStdString() : std::string();
}

void setToolbarIdentifier(QWidget* window, const std::string& identifier)
{
    // An empty identifier removes the property instead of storing an empty string.
    window->setProperty(kToolbarIdentifierProperty,
                        identifier.empty() ? QVariant() : QVariant(QString::fromStdString(identifier)));
    // Buttons are re-laid only once the chrome exists, since the band height, and with it their
    // centre line, depends on this identifier.
    if (directChild<ChromeFilter>(window, kChromeName)) {
        layoutWindowButtons(window);
    }
}

double bandHeight(const QWidget* window)
{
    return toolbarIdentifier(window) == vexoUnifiedTitlebarIdentifier ? kUnifiedBandHeight : kPlainBandHeight;
}

// Applied only to windows that have no palette of their own. Disabled text in all three text roles
// uses the muted colour.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x1E, 0x1E, 0x22);
    const QColor base(0x26, 0x26, 0x2B);
    const QColor text(0xF2, 0xF2, 0xF7);
    const QColor muted(0x8E, 0x8E, 0x93);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x2E, 0x2E, 0x34));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x32, 0x32, 0x38));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x40, 0x9C, 0xFF));
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x50));
    palette.setColor(QPalette::Midlight, QColor(0x3A, 0x3A, 0x40));
    palette.setColor(QPalette::Mid, QColor(0x2A, 0x2A, 0x30));
    palette.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x18));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    return palette;
}

} // namespace VexoUnifiedTitlebar

VexoWindowButton::VexoWindowButton(Kind kind, QWidget* host) : QAbstractButton(host), kind_(kind)
{
    // The index is the Kind's value, so this array, the one in `vexoStandardWindowButton` and the
    // order of Kind must stay in step. The name is how the layout and measuring code find each
    // button.
    static constexpr std::array<const char*, 3> names = {"vexoWindowButton.close", "vexoWindowButton.minimize",
                                                         "vexoWindowButton.zoom"};
    setObjectName(QString::fromLatin1(names[static_cast<std::size_t>(kind)]));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(diameter, diameter);
    updateAccessibleName();
    // The click acts on the button's top-level window, not on its direct parent.
    connect(this, &QAbstractButton::clicked, this, [this] {
        QWidget* target = window();
        switch (kind_) {
        case Kind::close: target->close(); break;
        case Kind::minimize: target->showMinimized(); break;
        case Kind::zoom: toggleZoom(target); break;
        }
    });
}

void VexoWindowButton::updateAccessibleName()
{
    // The name is read in the language current at call time. `event` calls this again on show and
    // on language change.
    const VexoLanguage language = VexoLanguages::current();
    switch (kind_) {
    case Kind::close: setAccessibleName(QString::fromStdString(vexoText("Close", "Kapat", language))); break;
    case Kind::minimize: setAccessibleName(QString::fromStdString(vexoText("Minimize", "Küçült", language))); break;
    case Kind::zoom: setAccessibleName(QString::fromStdString(vexoText("Zoom", "Büyüt", language))); break;
    }
}

void VexoWindowButton::paintEvent(QPaintEvent*)
{
    // Fill colours indexed by Kind, in the same order as the object names.
    static const std::array<QColor, 3> fills = {QColor(0xFF, 0x5F, 0x57), QColor(0xFE, 0xBC, 0x2E),
                                                QColor(0x28, 0xC8, 0x40)};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the outline inside the widget's bounds.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = fills[static_cast<std::size_t>(kind_)];
    // In an inactive window every button is grey, but hovering brings back its colour.
    if (!window()->isActiveWindow() && !hovered_) {
        fill = QColor(0x5A, 0x5A, 0x60);
    }
    if (!isEnabled()) {
        // A button the window does not offer: a grey, dimmed disc that shows no glyph.
        fill = QColor(0x5A, 0x5A, 0x60);
        painter.setOpacity(VexoFocusCue::disabledOpacity);
    } else if (isDown()) {
        // A pressed button is 20 percent darker, and its outline is darkened further.
        fill = fill.darker(120);
    }
    painter.setPen(QPen(fill.darker(130), 0.5));
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (!hovered_ || !isEnabled()) {
        return;
    }
    // The glyph that tells the three apart, shown under the pointer as the platform does.
    painter.setPen(QPen(QColor(0, 0, 0, 150), 1.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = circle.center();
    // The glyph's half-extent is 3.2. The close cross spans 6.4 pixels, and the minus and plus
    // strokes span 7.4.
    const double r = 3.2;
    switch (kind_) {
    case Kind::close:
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
    case Kind::minimize: painter.drawLine(c + QPointF(-r - 0.5, 0), c + QPointF(r + 0.5, 0)); break;
    case Kind::zoom:
        painter.drawLine(c + QPointF(-r - 0.5, 0), c + QPointF(r + 0.5, 0));
        painter.drawLine(c + QPointF(0, -r - 0.5), c + QPointF(0, r + 0.5));
        break;
    }
}

// The colours follow the window's activation; Qt repaints on that only where the palette differs.
bool VexoWindowButton::event(QEvent* event)
{
    // Repainting on every activation change refreshes the coloured or grey state. Qt alone would
    // not repaint here because the palette stays the same.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate
        || event->type() == QEvent::ActivationChange) {
        update();
    }
    // The user's language may have changed since the button was made.
    if (event->type() == QEvent::Show || event->type() == QEvent::LanguageChange) {
        updateAccessibleName();
    }
    return QAbstractButton::event(event);
}

void VexoWindowButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void VexoWindowButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

VexoWindowButton* vexoStandardWindowButton(const QWidget* window, VexoWindowButton::Kind kind)
{
    static constexpr std::array<const char*, 3> names = {"vexoWindowButton.close", "vexoWindowButton.minimize",
                                                         "vexoWindowButton.zoom"};
    // Only direct children of the window are searched, so a button placed deeper in the tree is
    // not found.
    return directChild<VexoWindowButton>(window, names[static_cast<std::size_t>(kind)]);
}

void vexoConfigureUnifiedTitlebar(QWidget* window, VexoUnifiedTitlebarMode mode)
{
    if (!window) {
        return;
    }
    // Everything is applied to the top-level window, whatever widget was passed in.
    window = window->window();
    if (!(window->windowFlags() & Qt::FramelessWindowHint)) {
        // Changing the flags hides a shown window; it comes back as it was.
        const bool wasVisible = window->isVisible();
        window->setWindowFlag(Qt::FramelessWindowHint, true);
        if (wasVisible) {
            window->show();
        }
    }
    // A palette the caller set explicitly is kept. Only windows without one get the dark palette.
    if (!window->testAttribute(Qt::WA_SetPalette)) {
        window->setPalette(VexoUnifiedTitlebar::darkPalette());
    }
    const std::string identifier = VexoUnifiedTitlebar::toolbarIdentifier(window);
    // The unified header mode sets the identifier and the full-height sidebar mode clears it. A
    // window already in the right state is left alone, which avoids a needless relayout.
    if (mode == VexoUnifiedTitlebarMode::unifiedHeader && identifier != vexoUnifiedTitlebarIdentifier) {
        VexoUnifiedTitlebar::setToolbarIdentifier(window, vexoUnifiedTitlebarIdentifier);
    } else if (mode == VexoUnifiedTitlebarMode::fullHeightSidebar && identifier == vexoUnifiedTitlebarIdentifier) {
        VexoUnifiedTitlebar::setToolbarIdentifier(window, "");
    }
    for (auto kind : {VexoWindowButton::Kind::close, VexoWindowButton::Kind::minimize, VexoWindowButton::Kind::zoom}) {
        // Only missing buttons are created, so configuring twice does not stack duplicates. Each
        // new one is shown because it may be added to a window that is already visible.
        if (!vexoStandardWindowButton(window, kind)) {
            (new VexoWindowButton(kind, window))->show();
        }
    }
    // One chrome filter per window. The test by name and type keeps repeat calls from installing a
    // second filter.
    if (!directChild<ChromeFilter>(window, kChromeName)) {
        new ChromeFilter(window);
    }
    layoutWindowButtons(window);
    vexoInstallInitialFocusSinkIfNeeded(window);
}

VexoUnifiedTitlebarMetrics vexoMeasureTitlebarMetrics(const QWidget* window, double fullscreenLeading, double gap)
{
    const double vertical = VexoUnifiedTitlebarMetrics::sidebarTrafficLightVerticalGap;
    if (window->isFullScreen()) {
        return VexoUnifiedTitlebarMetrics::calculate(0, 0, 0, true, fullscreenLeading, gap, vertical);
    }
    // Hidden or unparented buttons are skipped. With none left, all three values stay 0 and
    // `calculate` uses its fallbacks.
    double maxX = 0;
    double bottom = 0;
    double center = 0;
    for (auto kind : {VexoWindowButton::Kind::close, VexoWindowButton::Kind::minimize, VexoWindowButton::Kind::zoom}) {
        const VexoWindowButton* button = vexoStandardWindowButton(window, kind);
        if (!button || button->isHidden() || !button->parentWidget()) {
            continue;
        }
        // The geometry is mapped into window coordinates, so this works whether or not the button
        // is a direct child.
        const QRectF rect(QPointF(button->mapTo(window, QPoint(0, 0))), QSizeF(button->size()));
        if (rect.width() <= 0 || rect.height() <= 0) {
            continue;
        }
        // Measured from the leading edge: the right one in a right-to-left window.
        const double leadingEnd = window->layoutDirection() == Qt::RightToLeft ? window->width() - rect.x()
                                                                                : rect.x() + rect.width();
        maxX = std::max(maxX, leadingEnd);
        bottom = std::max(bottom, rect.y() + rect.height());
        // The centre is taken from the last visible button measured, since all three share one
        // row.
        center = rect.y() + rect.height() / 2;
    }
    return VexoUnifiedTitlebarMetrics::calculate(maxX, center, bottom, false, fullscreenLeading, gap, vertical);
}

// A zero-size child that can hold focus without being seen. It never takes mouse input.
VexoInitialFocusSink::VexoInitialFocusSink(QWidget* window) : QWidget(window)
{
    setObjectName(QString::fromLatin1(kSinkName));
    // setFocus() still works on it, but Tab never lands here.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

bool VexoInitialFocusSink::event(QEvent* event)
{
    // Only a plain Tab is handled here. Shift+Tab and other keys go through QWidget's normal
    // handling.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        QWidget* host = window();
        auto* main = qobject_cast<QMainWindow*>(host);
        // A QMainWindow's central widget is preferred as the place to start, so the titlebar
        // controls are skipped.
        QWidget* content = main && main->centralWidget() ? main->centralWidget() : host;
        // The content itself when it takes focus, else the first control in its Tab chain.
        if (content->focusPolicy() & Qt::TabFocus) {
            content->setFocus(Qt::TabFocusReason);
        } else {
            // The focus chain is walked until it comes back to the content. The first visible,
            // enabled descendant that accepts Tab focus gets it.
            for (QWidget* next = content->nextInFocusChain(); next && next != content; next = next->nextInFocusChain()) {
                if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()
                    && content->isAncestorOf(next)) {
                    next->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        // The Tab is consumed even when no target was found, so focus stays on the sink.
        return true;
    }
    return QWidget::event(event);
}

VexoInitialFocusSink* vexoInstallInitialFocusSinkIfNeeded(QWidget* window)
{
    if (!window) {
        return nullptr;
    }
    // The sink is created once per top-level window. It is given focus only when nothing else in
    // the window has it.
    window = window->window();
    auto* sink = directChild<VexoInitialFocusSink>(window, kSinkName);
    if (!sink) {
        sink = new VexoInitialFocusSink(window);
        sink->show();
    }
    if (!window->focusWidget()) {
        sink->setFocus(Qt::OtherFocusReason);
    }
    return sink;
}

// Parented to the window and named, so `of` finds it from any widget inside that window.
VexoTitlebarMetricsStore::VexoTitlebarMetricsStore(QWidget* window) : QObject(window)
{
    setObjectName(QString::fromLatin1(kStoreName));
}

void VexoTitlebarMetricsStore::setMetrics(const VexoUnifiedTitlebarMetrics& metrics)
{
    // Equal metrics notify no one.
    if (metrics == metrics_) {
        return;
    }
    metrics_ = metrics;
    // Observers whose context has been destroyed are dropped first. The list is then copied, so an
    // observer that registers another during notification does not disturb the loop.
    std::erase_if(observers_, [](const auto& entry) { return entry.first.isNull(); });
    const auto observers = observers_;
    for (const auto& [context, observer] : observers) {
        if (context) {
            observer(metrics_);
        }
    }
}

void VexoTitlebarMetricsStore::observe(QObject* context, Observer observer)
{
    // There is no de-duplication. An entry goes away only once its context object is destroyed.
    observers_.emplace_back(context, std::move(observer));
}

VexoTitlebarMetricsStore* VexoTitlebarMetricsStore::of(const QWidget* widget)
{
    // Searches only the widget's top-level window, so a widget moved to another window finds that
    // window's store.
    return widget ? directChild<VexoTitlebarMetricsStore>(widget->window(), kStoreName) : nullptr;
}

VexoTitlebarMetricsStore* vexoUnifiedTitlebarWindow(QWidget* window, VexoUnifiedTitlebarMode mode,
                                                    double fullscreenLeading, double trafficLightGap)
{
    // The store is created before the observer because the observer publishes to it on its first
    // update. Repeat calls reuse both and only update the mode and margins.
    window = window->window();
    auto* store = VexoTitlebarMetricsStore::of(window);
    if (!store) {
        store = new VexoTitlebarMetricsStore(window);
    }
    auto* observer = directChild<TitlebarObserver>(window, kObserverName);
    if (!observer) {
        observer = new TitlebarObserver(window, store);
    }
    observer->update(mode, fullscreenLeading, trafficLightGap);
    return store;
}

VexoTitlebarDoubleClickAction vexoTitlebarDoubleClickAction(const std::optional<std::string>& setting)
{
    // Only "minimize" and "none" are recognised. Any other value, such as "toggle-maximize", or no
    // setting at all gives zoom.
    if (setting == "minimize") {
        return VexoTitlebarDoubleClickAction::minimize;
    }
    if (setting == "none") {
        return VexoTitlebarDoubleClickAction::none;
    }
    return VexoTitlebarDoubleClickAction::zoom;
}

std::optional<std::string> vexoTitlebarDoubleClickSetting()
{
    // Reads the GNOME window manager's double-click preference through the desktop settings
    // helper.
    return vexo::desktopsettings::string("org.gnome.desktop.wm.preferences", "action-double-click-titlebar");
}

namespace {

// The press that may become a window move once the pointer travels; a plain click and a double-click stay
// clicks, which a move started on the press itself would swallow on X11.
struct PendingMove {
    QPointer<QWidget> source;
    bool armed = false;
};

// A single pending press for the whole process. A new press anywhere replaces it.
PendingMove& pendingMove()
{
    static PendingMove pending;
    return pending;
}

// Follows the metrics store of the window `owner` is in now; a store left behind stops reaching it.
void followMetricsStore(QWidget* owner, QPointer<VexoTitlebarMetricsStore>& current,
                        const std::function<void(const VexoUnifiedTitlebarMetrics&)>& apply)
{
    // If the owner's window still has the same store, nothing is done, so repeated show or parent
    // events add no more observers.
    VexoTitlebarMetricsStore* store = VexoTitlebarMetricsStore::of(owner);
    if (store == current) {
        return;
    }
    current = store;
    if (store) {
        // The observer is tied to the owner and checks `store == current`. Once the owner follows
        // a different store, the old store's callbacks stop applying.
        store->observe(owner, [&current, store, apply](const VexoUnifiedTitlebarMetrics& metrics) {
            if (store == current) {
                apply(metrics);
            }
        });
    }
    // The metrics are applied at once. When the owner has no store, the default metrics are used,
    // so padding never stays at an old window's values.
    apply(store ? store->metrics() : VexoUnifiedTitlebarMetrics());
}

} // namespace

VexoWindowDragArea::VexoWindowDragArea(QWidget* parent) : QWidget(parent) {}

void VexoWindowDragArea::handlePress(QWidget* source, QMouseEvent* event)
{
    // Ignoring other buttons lets them travel on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A press only arms a move. A release or double-click without motion stays an ordinary click.
    pendingMove() = {source, true};
    event->accept();
}

void VexoWindowDragArea::handleMove(QWidget* source, QMouseEvent* event)
{
    PendingMove& pending = pendingMove();
    // A move needs the left button held and a press armed by the same source widget. Otherwise it
    // is ignored.
    if (!(event->buttons() & Qt::LeftButton) || !pending.armed || pending.source != source) {
        event->ignore();
        return;
    }
    // Disarming first means one press starts at most one system move.
    pending.armed = false;
    VexoSystemWindowGestures::startMove(source->window()->windowHandle());
    event->accept();
}

void VexoWindowDragArea::handleDoubleClick(QWidget* source, QMouseEvent* event)
{
    // A double-click disarms any pending move, so the second press does not start a drag.
    pendingMove().armed = false;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QWidget* window = source->window();
    // The desktop setting is read on every double-click, so a change to it applies without a
    // restart.
    switch (vexoTitlebarDoubleClickAction(vexoTitlebarDoubleClickSetting())) {
    case VexoTitlebarDoubleClickAction::minimize: window->showMinimized(); break;
    case VexoTitlebarDoubleClickAction::none: break;
    case VexoTitlebarDoubleClickAction::zoom: toggleZoom(window); break;
    }
    event->accept();
}

void VexoWindowDragArea::mousePressEvent(QMouseEvent* event) { handlePress(this, event); }
void VexoWindowDragArea::mouseMoveEvent(QMouseEvent* event) { handleMove(this, event); }
void VexoWindowDragArea::mouseDoubleClickEvent(QMouseEvent* event) { handleDoubleClick(this, event); }

VexoUnifiedHeaderBar::VexoUnifiedHeaderBar(QWidget* content, double minHeight, double trailingPadding,
                                           double verticalPadding, QColor backgroundColor, QWidget* parent)
    : QWidget(parent), content_(content), trailingPadding_(trailingPadding), verticalPadding_(verticalPadding),
      backgroundColor_(std::move(backgroundColor))
{
    // The drag area is created first and lowered, so the content laid over it gets clicks first.
    dragArea_ = new VexoWindowDragArea(this);
    dragArea_->lower();
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    if (content_) {
        layout->addWidget(content_);
    }
    setMinimumHeight(static_cast<int>(std::ceil(minHeight)));
    // Default metrics are applied first, and `attachToStore` then replaces them with the window's
    // metrics if it has a store.
    apply(metrics_);
    attachToStore();
}

void VexoUnifiedHeaderBar::attachToStore()
{
    followMetricsStore(this, store_, [this](const VexoUnifiedTitlebarMetrics& metrics) { apply(metrics); });
}

void VexoUnifiedHeaderBar::apply(const VexoUnifiedTitlebarMetrics& metrics)
{
    metrics_ = metrics;
    // Only the leading margin follows the metrics. The vertical and trailing padding are fixed at
    // construction.
    const int vertical = static_cast<int>(std::lround(verticalPadding_));
    const int leading = static_cast<int>(std::lround(metrics.leadingClearance));
    const int trailing = static_cast<int>(std::lround(trailingPadding_));
    // The window buttons stand at the leading edge, the right one in a right-to-left window; margins do not
    // turn with the layout.
    if (layoutDirection() == Qt::RightToLeft) {
        // Margins are given as physical left and right, so in right-to-left mode they are swapped
        // by hand to keep the clearance beside the buttons.
        layout()->setContentsMargins(trailing, vertical, leading, vertical);
    } else {
        layout()->setContentsMargins(leading, vertical, trailing, vertical);
    }
}

bool VexoUnifiedHeaderBar::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        // A direction change reapplies the same metrics with the sides swapped.
        apply(metrics_);
    }
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // The bar may now live in another window, so it re-follows that window's store.
        attachToStore();
        // The bar draws above its siblings.
        raise();
    }
    return QWidget::event(event);
}

void VexoUnifiedHeaderBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor_);
}

void VexoUnifiedHeaderBar::resizeEvent(QResizeEvent* event)
{
    // The drag area always covers the whole bar.
    dragArea_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// Clicks that the content leaves unhandled come up to the bar: they act as on the drag area beneath.
void VexoUnifiedHeaderBar::mousePressEvent(QMouseEvent* event) { VexoWindowDragArea::handlePress(dragArea_, event); }
// Moves reach the shared logic with the drag area as the source, matching the press, so a move
// armed by either one counts.
void VexoUnifiedHeaderBar::mouseMoveEvent(QMouseEvent* event) { VexoWindowDragArea::handleMove(dragArea_, event); }
// A double-click on an empty part of the bar runs the same desktop-configured action as the drag
// area.
void VexoUnifiedHeaderBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    VexoWindowDragArea::handleDoubleClick(dragArea_, event);
}

// Places content below the titlebar buttons, using a top margin that follows the metrics store.
VexoSidebarTitlebarClearance::VexoSidebarTitlebarClearance(QWidget* content, double extraTop, QWidget* parent)
    : QWidget(parent), content_(content), extraTop_(extraTop)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    if (content_) {
        layout->addWidget(content_);
    }
    apply(metrics_);
    attachToStore();
}

// For example, an extra top of 4 with a sidebar clearance of 29 gives 33.
double VexoSidebarTitlebarClearance::topPadding() const { return extraTop_ + metrics_.sidebarTopClearance; }

void VexoSidebarTitlebarClearance::attachToStore()
{
    followMetricsStore(this, store_, [this](const VexoUnifiedTitlebarMetrics& metrics) { apply(metrics); });
}

void VexoSidebarTitlebarClearance::apply(const VexoUnifiedTitlebarMetrics& metrics)
{
    metrics_ = metrics;
    // Only the top margin is set. The other three sides stay at zero.
    layout()->setContentsMargins(0, static_cast<int>(std::lround(topPadding())), 0, 0);
}

bool VexoSidebarTitlebarClearance::event(QEvent* event)
{
    // A reparent or show may place the widget in a different window, so it re-follows that
    // window's store.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        attachToStore();
    }
    return QWidget::event(event);
}
