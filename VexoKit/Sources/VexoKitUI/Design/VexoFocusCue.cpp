/*
 * Records, for each tracked widget, whether its current focus came from the keyboard, and stores
 * the answer in a dynamic property that showsRing reads. track gives the widget a child watcher
 * object, which can be found again by its object name. The watcher filters the widget's focus and
 * mouse events and updates the property.
 */
#include "VexoKitUI/Design/VexoFocusCue.h"

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QPainter>
#include <QWidget>

#include "VexoKitUI/Design/HuevaneTheme.h"

namespace {

constexpr char kKeyboardFocus[] = "vexoKeyboardFocus";
// Lets track find an existing watcher, so tracking the same widget twice still installs only one
// filter.
constexpr char kWatcherName[] = "vexoKeyboardFocusWatcher";

class KeyboardFocusWatcher : public QObject {
public:
    explicit KeyboardFocusWatcher(QWidget* widget) : QObject(widget) { setObjectName(kWatcherName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The watcher is installed only on the widget it belongs to, so `watched` is always that
        // QWidget.
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Coming back with its window (or from a menu) keeps whatever cue it had.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                set(widget, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                                || reason == Qt::ShortcutFocusReason);
            }
            break;
        }
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                set(widget, false);
            }
            break;
        }
        case QEvent::MouseButtonPress:
        // A press clears the cue even when focus does not move, so the ring goes away as soon as
        // the user clicks.
        case QEvent::MouseButtonDblClick: set(widget, false); break;
        default: break;
        }
        // Returns false so that every event still reaches the widget.
        return false;
    }

private:
    static void set(QWidget* widget, bool keyboard)
    {
        // Compares first, so a repaint happens only when the value actually changes.
        if (widget->property(kKeyboardFocus).toBool() != keyboard) {
            widget->setProperty(kKeyboardFocus, keyboard);
            widget->update();
        }
    }
};

} // namespace

namespace VexoFocusCue {

QColor ringColor() { return VexoGlassTokens::accentCyan(); }

void track(QWidget* widget)
{
    if (widget && !widget->findChild<QObject*>(kWatcherName, Qt::FindDirectChildrenOnly)) {
        // The watcher's parent is the widget, so it is deleted together with the widget.
        widget->installEventFilter(new KeyboardFocusWatcher(widget));
    }
}

bool showsRing(const QWidget* widget)
{
    // A disabled widget never shows the ring, even when the property is still true.
    return widget && widget->isEnabled() && widget->hasFocus() && widget->property(kKeyboardFocus).toBool();
}

void paintRing(QPainter& painter, const QPainterPath& insideOutline)
{
    // Save and restore keep the opacity and render-hint changes from affecting what the caller
    // paints next.
    painter.save();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(insideOutline, QPen(ringColor(), ringWidth));
    painter.restore();
}

} // namespace VexoFocusCue
