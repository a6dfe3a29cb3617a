// The kit's small floating windows and drag helpers: a panel shown at an anchor or a little above the middle
// of the screen under the pointer, a panel that the user moves by hand once a press has travelled 4 pixels,
// and a region that reports when a drag leaves its window and where it ends.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

class QWindow;

// A widget that tracks drags itself: a press on it (or on anything inside it) never moves a draggable panel.
class VexoCustomDragTrackingView {
public:
    virtual ~VexoCustomDragTrackingView() = default;
};

namespace VexoFloatingPanelPlacement {

// The top-left corner for a panel of `size` centred 40 pixels above the middle of `available`, its bottom at
// least 24 pixels above the area's bottom edge (Qt's y-down coordinates, rounded to whole pixels).
QPoint centered(const QRect& available, const QSize& size);
// The top-left corner that puts the panel's lower-left corner on the anchor's lower-left corner.
QPoint anchored(const QRectF& anchor, const QSize& size);

} // namespace VexoFloatingPanelPlacement

// A borderless tool window that stays on top; Escape calls onEscapePressed, and dragging its background moves
// it through the desktop.
class VexoFloatingPanel : public QWidget {
public:
    VexoFloatingPanel();

    std::function<void()> onEscapePressed;
    // Called when the panel stops being the active window.
    std::function<void()> onResignKey;

    // Replaces the content (the old one is deleted).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> content_;
    bool movePending_ = false;
};

// Shows content in one floating panel, made on the first show and reused.
class VexoFloatingPanelController {
public:
    using ContentBuilder = std::function<QWidget*()>;
    // Where the pointer is, in global coordinates; QCursor::pos() by default.
    using PointerProvider = std::function<QPoint()>;

    VexoFloatingPanelController(QSize size, bool dismissOnResignKey, std::function<void()> onDismiss);
    ~VexoFloatingPanelController();
    VexoFloatingPanelController(const VexoFloatingPanelController&) = delete;
    VexoFloatingPanelController& operator=(const VexoFloatingPanelController&) = delete;

    bool isVisible() const;
    // An anchor wins; else centred on the screen under the pointer when asked; else the last position.
    void show(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame, const ContentBuilder& content);
    void toggle(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame, const ContentBuilder& content);
    // Hides the panel (if any), then calls onDismiss, whether or not it was showing.
    void hide();

    VexoFloatingPanel* panel() const { return panel_; }
    void setPointerProvider(PointerProvider provider) { pointer_ = std::move(provider); }

private:
    VexoFloatingPanel* ensurePanel();
    void windowDidResignKey();

    QPointer<VexoFloatingPanel> panel_;
    QSize size_;
    bool dismissOnResignKey_;
    std::function<void()> onDismiss_;
    PointerProvider pointer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A panel that moves itself once a press has travelled 4 pixels, leaving presses on controls that track drags
// to them, and reports the drag. The content sees every press and small wiggle; after a drag it gets a release
// far outside (-10000, -10000) instead of the real one, so no click fires.
class VexoDraggableFloatingPanel : public QWidget {
public:
    explicit VexoDraggableFloatingPanel(QWidget* parent = nullptr);
    ~VexoDraggableFloatingPanel() override;

    std::function<void()> onEscapePressed;
    std::function<void(const QRect&)> onDragBegan;
    std::function<void(const QRect&)> onDragMoved;
    std::function<void(const QPoint&)> onDragEnded;
    std::function<void()> onDragCancelled;
    std::function<QPointF()> screenMouseLocationProvider;

    // Always false: dragging is this panel's own.
    bool isMovableByWindowBackground() const { return false; }
    void setMovableByWindowBackground(bool) {}

    // Ends a drag in progress; onDragCancelled only when asked and a drag had started.
    virtual void resetDragState(bool notifyCancelled);
    // The widget or one of its parents is a text field, text area, slider, scroll bar or marked view.
    virtual bool isInteractiveControlThatTracksDrag(const QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool handleWindowMouse(QMouseEvent* event);
    void popCursor();

    QPointer<QWindow> nativeWindow_;
    bool trackingPotentialDrag_ = false;
    bool didStartDragging_ = false;
    bool pushedClosedHandCursor_ = false;
    bool sendingSynthetic_ = false;
    QPointF dragStartScreenPoint_;
    QPoint dragStartWindowOrigin_;
};

// A plain container for content in a window that may not be active: Qt already delivers the activating click.
class VexoFirstClickHostingView : public QWidget {
public:
    explicit VexoFirstClickHostingView(QWidget* rootView, QWidget* parent = nullptr);
    QWidget* rootView() const { return rootView_; }

private:
    QWidget* rootView_;
};

// A handle that reports whether a drag started on it has left its window (grown by 4 pixels), and where the
// pointer was released outside. Moves closer than 8 pixels to the press point change nothing.
class VexoTearOffDragRegion : public QWidget {
public:
    VexoTearOffDragRegion(std::function<void(bool)> onTearOffStateChanged,
                          std::function<void(const QPointF&)> onTearOffDropped, QWidget* parent = nullptr);

    void setCallbacks(std::function<void(bool)> onTearOffStateChanged,
                      std::function<void(const QPointF&)> onTearOffDropped);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void cleanUp();

    std::function<void(bool)> onTearOffStateChanged_;
    std::function<void(const QPointF&)> onTearOffDropped_;
    bool isTracking_ = false;
    bool isOutsideHost_ = false;
    QPointF startScreenPoint_;
    bool pushedCursor_ = false;
};
