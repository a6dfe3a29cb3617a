/*
 * Provides frameless, always-on-top tool windows and the drag helpers that go with them.
 * VexoFloatingPanel holds one content widget, hands a drag on its background to the window system,
 * and reports Escape and deactivation through callbacks. VexoFloatingPanelController creates that
 * panel lazily, places it either anchored or centred, and turns Escape and deactivation into
 * hide() and onDismiss. VexoDraggableFloatingPanel filters its native window's mouse events, moves
 * itself once a drag passes a threshold, and swallows the release so no click fires.
 * VexoTearOffDragRegion reports when a drag leaves its window's frame and where that drag was
 * dropped.
 */
#include "VexoKitUI/Design/VexoFloatingPanel.h"

#include <QAbstractSlider>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

#include "VexoKitUI/Design/VexoSystemWindowGestures.h"

namespace {

// Pointer travel in pixels before a panel drag (4) or a tear-off (8) begins. Smaller movements
// stay clicks.
constexpr double kDragThreshold = 4;
constexpr double kTearOffThreshold = 8;
// The host frame grows by this much on each side before the tear-off test, so the pointer must
// clear the frame by more than 4 pixels to count as outside.
constexpr double kTearOffHostMargin = 4;
// Where a drag's release is delivered to the content: far outside anything, so no click completes.
const QPointF kFarAway(-10000, -10000);

// This is a prefix match, so any platform plugin name that begins with "wayland" counts.
bool isWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace

namespace VexoFloatingPanelPlacement {

QPoint centered(const QRect& available, const QSize& size)
{
    const double width = size.width();
    const double height = size.height();
    const double x = available.x() + available.width() / 2.0 - width / 2;
    // The panel's middle 40 above the area's middle, but its bottom no lower than 24 above the area's bottom.
    const double top = std::min(available.y() + available.height() / 2.0 - height / 2 - 40,
                                available.y() + available.height() - 24.0 - height);
    // For an area at (0,0) of 1920×1080 and a 400×300 panel: x = 960 − 200 = 760, and top =
    // min(540 − 150 − 40, 1080 − 24 − 300) = min(350, 756) = 350. The second bound wins only for a
    // panel more than 32 taller than the area.
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(top))};
}

QPoint anchored(const QRectF& anchor, const QSize& size)
{
    // Lines up the panel's left edge and its bottom with the anchor's. An anchor at (100, 50) of
    // 200×30 and a panel 300 high give (100, −220).
    return {static_cast<int>(std::lround(anchor.left())),
            static_cast<int>(std::lround(anchor.top() + anchor.height() - size.height()))};
}

} // namespace VexoFloatingPanelPlacement

VexoFloatingPanel::VexoFloatingPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // With a translucent background only what the content paints is visible. Zero margins and
    // spacing let the content fill the panel.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void VexoFloatingPanel::setContent(QWidget* content)
{
    if (content_ == content) {
        return;
    }
    // The old content is deleted, which also takes it out of the layout, so the panel owns
    // whatever is set here. Passing the current content again changes nothing.
    delete content_.data();
    content_ = content;
    if (content) {
        layout()->addWidget(content);
    }
}

bool VexoFloatingPanel::event(QEvent* event)
{
    // The callback runs before QWidget handles the deactivation, and the event still goes on to
    // QWidget afterwards.
    if (event->type() == QEvent::WindowDeactivate && onResignKey) {
        onResignKey();
    }
    return QWidget::event(event);
}

void VexoFloatingPanel::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape is taken, and it is consumed even when no callback is set. Escape with
    // modifiers goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onEscapePressed) {
            onEscapePressed();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

// The background moves the panel: presses that the content leaves unhandled come up here.
void VexoFloatingPanel::mousePressEvent(QMouseEvent* event)
{
    // A left press is accepted and marks a move as pending. Presses with other buttons are
    // ignored.
    movePending_ = event->button() == Qt::LeftButton;
    event->setAccepted(movePending_);
}

void VexoFloatingPanel::mouseMoveEvent(QMouseEvent* event)
{
    // The first move with the left button still down hands the drag to the window system. Clearing
    // the flag first starts that move once per press.
    if (movePending_ && (event->buttons() & Qt::LeftButton)) {
        movePending_ = false;
        VexoSystemWindowGestures::startMove(windowHandle());
    }
}

VexoFloatingPanelController::VexoFloatingPanelController(QSize size, bool dismissOnResignKey,
                                                         std::function<void()> onDismiss)
    : size_(size), dismissOnResignKey_(dismissOnResignKey), onDismiss_(std::move(onDismiss)),
      pointer_([] { return QCursor::pos(); })
{
}

VexoFloatingPanelController::~VexoFloatingPanelController()
{
    *alive_ = false;
    delete panel_.data();
}

VexoFloatingPanel* VexoFloatingPanelController::ensurePanel()
{
    if (!panel_) {
        panel_ = new VexoFloatingPanel;
        panel_->resize(size_);
        // The lambdas capture this together with a weak handle to the flag. They act only while
        // the flag still exists and is true.
        std::weak_ptr<bool> alive = alive_;
        panel_->onEscapePressed = [this, alive] {
            if (const auto living = alive.lock(); living && *living) {
                hide();
            }
        };
        panel_->onResignKey = [this, alive] {
            if (const auto living = alive.lock(); living && *living) {
                windowDidResignKey();
            }
        };
    }
    return panel_;
}

bool VexoFloatingPanelController::isVisible() const { return panel_ && panel_->isVisible(); }

void VexoFloatingPanelController::show(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame,
                                       const ContentBuilder& content)
{
    VexoFloatingPanel* panel = ensurePanel();
    // Every show replaces the content with a freshly built widget, and the previous one is
    // deleted. An empty builder leaves the panel without content.
    panel->setContent(content ? content() : nullptr);
    panel->resize(size_);
    // A Wayland compositor places windows itself; the position asked for here is a wish there.
    if (anchorFrame) {
        panel->move(VexoFloatingPanelPlacement::anchored(*anchorFrame, size_));
    } else if (centeredOnActiveScreen) {
        // Screen choice goes in order: the screen under the pointer, then the primary screen, then
        // the first listed screen. With no screen at all, the panel keeps its current position.
        QScreen* screen = QGuiApplication::screenAt(pointer_());
        if (!screen) {
            screen = QGuiApplication::primaryScreen();
        }
        if (!screen && !QGuiApplication::screens().isEmpty()) {
            screen = QGuiApplication::screens().front();
        }
        if (screen) {
            panel->move(VexoFloatingPanelPlacement::centered(screen->availableGeometry(), size_));
        }
    }
    // Raising and activating the panel makes it the active window, so its later deactivation can
    // dismiss it when dismissOnResignKey_ is set.
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void VexoFloatingPanelController::toggle(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame,
                                         const ContentBuilder& content)
{
    if (isVisible()) {
        hide();
    } else {
        show(centeredOnActiveScreen, anchorFrame, content);
    }
}

void VexoFloatingPanelController::hide()
{
    if (panel_) {
        panel_->hide();
    }
    // onDismiss_ runs on every hide() call, even when the panel was never created or is already
    // hidden.
    if (onDismiss_) {
        onDismiss_();
    }
}

void VexoFloatingPanelController::windowDidResignKey()
{
    // Hiding an active panel deactivates it too: that second notice must not dismiss it again.
    if (dismissOnResignKey_ && isVisible()) {
        hide();
    }
}

VexoDraggableFloatingPanel::VexoDraggableFloatingPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      screenMouseLocationProvider([] { return QPointF(QCursor::pos()); })
{
    // The native window exists from here on, so its filter sees the very first press.
    create();
    // The filter sits on the QWindow, so it sees each mouse event before any child widget does and
    // can swallow it.
    nativeWindow_ = windowHandle();
    if (nativeWindow_) {
        nativeWindow_->installEventFilter(this);
    }
}

// Pops a closed-hand cursor pushed during a drag so it does not outlive the panel.
VexoDraggableFloatingPanel::~VexoDraggableFloatingPanel() { popCursor(); }

void VexoDraggableFloatingPanel::popCursor()
{
    if (pushedClosedHandCursor_) {
        QGuiApplication::restoreOverrideCursor();
        pushedClosedHandCursor_ = false;
    }
}

void VexoDraggableFloatingPanel::resetDragState(bool notifyCancelled)
{
    const bool wasDragging = didStartDragging_;
    trackingPotentialDrag_ = false;
    didStartDragging_ = false;
    popCursor();
    // onDragCancelled fires only if a drag had really begun, not for a press still under the
    // threshold.
    if (notifyCancelled && wasDragging && onDragCancelled) {
        onDragCancelled();
    }
}

bool VexoDraggableFloatingPanel::isInteractiveControlThatTracksDrag(const QWidget* widget) const
{
    // Walks up from the widget that was hit, so a press on any child of a text field, slider or
    // custom tracking view counts as a press on that control.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
            || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSlider*>(w)
            || dynamic_cast<const VexoCustomDragTrackingView*>(w)) {
            return true;
        }
    }
    return false;
}

bool VexoDraggableFloatingPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The panel's own synthetic release passes through untouched, so it reaches the content
    // instead of being handled here again.
    if (watched != nativeWindow_ || sendingSynthetic_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: return handleWindowMouse(static_cast<QMouseEvent*>(event));
    default: return false;
    }
}

bool VexoDraggableFloatingPanel::handleWindowMouse(QMouseEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (event->button() != Qt::LeftButton) {
            return false;
        }
        // Each left press starts fresh and clears anything left from a drag whose release never
        // arrived.
        trackingPotentialDrag_ = false;
        didStartDragging_ = false;
        popCursor();
        const QWidget* hit = childAt(event->position().toPoint());
        if (hit && isInteractiveControlThatTracksDrag(hit)) {
            return false;
        }
        trackingPotentialDrag_ = true;
        dragStartScreenPoint_ = screenMouseLocationProvider();
        dragStartWindowOrigin_ = pos();
        // The press is never consumed, so clicks still reach the content. A drag is only armed
        // here.
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        if (!trackingPotentialDrag_) {
            return false;
        }
        const QPointF delta = screenMouseLocationProvider() - dragStartScreenPoint_;
        const QPoint offset(static_cast<int>(std::lround(delta.x())), static_cast<int>(std::lround(delta.y())));
        if (didStartDragging_) {
            move(dragStartWindowOrigin_ + offset);
            if (onDragMoved) {
                onDragMoved(frameGeometry());
            }
            return true;
        }
        // Below the threshold the move goes to the content as usual. A move from (500, 300) to
        // (502, 303) covers √13 ≈ 3.6 and stays a click; one to (503, 303) covers about 4.24 and
        // starts the drag.
        if (std::hypot(delta.x(), delta.y()) < kDragThreshold) {
            return false;
        }
        if (isWayland()) {
            // A Wayland client cannot place its window: the compositor moves it and keeps the pointer.
            resetDragState(false);
            VexoSystemWindowGestures::startMove(nativeWindow_);
            return true;
        }
        // Off Wayland the panel moves itself, keeping its offset from the press point, and shows a
        // closed-hand cursor until the drag ends.
        didStartDragging_ = true;
        if (!pushedClosedHandCursor_) {
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
            pushedClosedHandCursor_ = true;
        }
        move(dragStartWindowOrigin_ + offset);
        if (onDragBegan) {
            onDragBegan(frameGeometry());
        }
        if (onDragMoved) {
            onDragMoved(frameGeometry());
        }
        return true;
    }
    // Release.
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    if (!didStartDragging_) {
        trackingPotentialDrag_ = false;
        return false;
    }
    const QPoint finalOrigin = pos();
    trackingPotentialDrag_ = false;
    didStartDragging_ = false;
    popCursor();
    // The content saw the press, so it now gets a release far outside every widget. Its pressed
    // control lets go without a click, and the real release is consumed.
    QMouseEvent farRelease(QEvent::MouseButtonRelease, kFarAway, mapToGlobal(kFarAway), Qt::LeftButton,
                           Qt::NoButton, event->modifiers());
    farRelease.setTimestamp(event->timestamp());
    // sendingSynthetic_ makes eventFilter pass this event through instead of handling it again.
    sendingSynthetic_ = true;
    QCoreApplication::sendEvent(nativeWindow_, &farRelease);
    sendingSynthetic_ = false;
    if (onDragEnded) {
        onDragEnded(finalOrigin);
    }
    return true;
}

bool VexoDraggableFloatingPanel::event(QEvent* event)
{
    switch (event->type()) {
    // Losing activation mid-drag cancels the drag, so a release that never arrives leaves no armed
    // state and no pushed cursor.
    case QEvent::WindowDeactivate: resetDragState(true); break;
    case QEvent::Show:
    case QEvent::WinIdChange:
        // Changing the window flags makes a new native window.
        if (windowHandle() && windowHandle() != nativeWindow_) {
            // The filter moves from the old QWindow to the new one, so drags are still seen.
            if (nativeWindow_) {
                nativeWindow_->removeEventFilter(this);
            }
            nativeWindow_ = windowHandle();
            nativeWindow_->installEventFilter(this);
        }
        break;
    default: break;
    }
    return QWidget::event(event);
}

void VexoDraggableFloatingPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape first cancels any drag in progress, then reaches the callback. It is consumed
        // either way.
        resetDragState(true);
        if (onEscapePressed) {
            onEscapePressed();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void VexoDraggableFloatingPanel::hideEvent(QHideEvent* event)
{
    resetDragState(true);
    QWidget::hideEvent(event);
}

VexoFirstClickHostingView::VexoFirstClickHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent), rootView_(rootView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (rootView) {
        layout->addWidget(rootView);
    }
}

VexoTearOffDragRegion::VexoTearOffDragRegion(std::function<void(bool)> onTearOffStateChanged,
                                             std::function<void(const QPointF&)> onTearOffDropped, QWidget* parent)
    : QWidget(parent), onTearOffStateChanged_(std::move(onTearOffStateChanged)),
      onTearOffDropped_(std::move(onTearOffDropped))
{
    // The open hand marks the region as grabbable. Past the threshold, a closed hand overrides it
    // for the whole application.
    setCursor(Qt::OpenHandCursor);
}

void VexoTearOffDragRegion::setCallbacks(std::function<void(bool)> onTearOffStateChanged,
                                         std::function<void(const QPointF&)> onTearOffDropped)
{
    onTearOffStateChanged_ = std::move(onTearOffStateChanged);
    onTearOffDropped_ = std::move(onTearOffDropped);
}

void VexoTearOffDragRegion::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    isTracking_ = true;
    isOutsideHost_ = false;
    startScreenPoint_ = event->globalPosition();
}

void VexoTearOffDragRegion::mouseMoveEvent(QMouseEvent* event)
{
    if (!isTracking_ || !window()) {
        return;
    }
    const QPointF point = event->globalPosition();
    const QPointF delta = point - startScreenPoint_;
    if (std::hypot(delta.x(), delta.y()) < kTearOffThreshold) {
        return;
    }
    if (!pushedCursor_) {
        QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        pushedCursor_ = true;
    }
    // A frame at (100, 100) of 400×300, widened by 4, spans x 96 to 504 and y 96 to 404. A pointer
    // at (506, 200) is outside; one at (502, 200) is still inside.
    const QRectF host = QRectF(window()->frameGeometry())
                            .adjusted(-kTearOffHostMargin, -kTearOffHostMargin, kTearOffHostMargin, kTearOffHostMargin);
    const bool outside = !host.contains(point);
    // Haptic feedback has no Linux counterpart; the state change alone is reported.
    if (outside != isOutsideHost_) {
        // The state callback fires only when the side changes, so each crossing of the edge is
        // reported once.
        isOutsideHost_ = outside;
        if (onTearOffStateChanged_) {
            onTearOffStateChanged_(outside);
        }
    }
}

void VexoTearOffDragRegion::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isTracking_) {
        event->ignore();
        return;
    }
    // The side and the point are read before cleanUp, because cleanUp reports "inside" again
    // before the drop callback runs.
    const bool wasOutside = isOutsideHost_;
    const QPointF point = event->globalPosition();
    cleanUp();
    if (wasOutside && onTearOffDropped_) {
        onTearOffDropped_(point);
    }
}

void VexoTearOffDragRegion::cleanUp()
{
    // Ends tracking. A drag left outside is reported back as inside, and the pushed cursor is
    // popped.
    isTracking_ = false;
    if (isOutsideHost_) {
        isOutsideHost_ = false;
        if (onTearOffStateChanged_) {
            onTearOffStateChanged_(false);
        }
    }
    if (pushedCursor_) {
        QGuiApplication::restoreOverrideCursor();
        pushedCursor_ = false;
    }
}
