/*
 * Filters left-button presses on watched buttons and swallows a press that continues a multi-click
 * begun on the same row while that row showed another item. The guard remembers only the last
 * admitted press, and all its buttons share it.
 */
#include "VexoTreskApp/Helpers/RowActionPressGuard.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace vexo::app {

RowActionPressGuard::RowActionPressGuard(QObject* parent)
    : QObject(parent)
{
}

void RowActionPressGuard::watch(QAbstractButton* button, std::function<Target()> target)
{
    targets_[button] = std::move(target);
    // Removing the entry when the button is destroyed keeps a later object at the same address
    // from inheriting its target.
    connect(button, &QObject::destroyed, this, [this](QObject* gone) { targets_.erase(gone); });
    button->installEventFilter(this);
}

bool RowActionPressGuard::admitPress(const Target& target, unsigned long timestamp, bool doubleClick)
{
    const auto interval = static_cast<unsigned long>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // With a 400 ms interval and an admitted press on row 3, item A, at 1000, a press on row 3,
    // item B, at 1300 is refused and moves the stamp to 1300. A further press at 1600 is then
    // refused too.
    const bool continuesClicks = last_ && last_->target.row == target.row
        && (doubleClick || (timestamp >= last_->timestamp && timestamp - last_->timestamp <= interval));
    if (continuesClicks && last_->target.identity != target.identity) {
        // The rest of this multi-click is ignored too: it keeps the item its first press was aimed at.
        last_->timestamp = timestamp;
        return false;
    }
    last_ = LastPress{target, timestamp};
    return true;
}

bool RowActionPressGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const auto found = targets_.find(watched);
    if (found == targets_.end()) {
        return false;
    }
    // Swallowed: the button never goes down, so its release clicks nothing.
    return !admitPress(found->second(), mouse->timestamp(), event->type() == QEvent::MouseButtonDblClick);
}

} // namespace vexo::app
