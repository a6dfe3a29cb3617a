/*
 * Maps a key and its modifiers to a table action by a linear search over a fixed binding table.
 * The QKeyEvent overload forwards the event's key and modifiers.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableKeyMap.h"

#include <QKeyEvent>

namespace vexo::app {

namespace {

struct KeyBinding {
    int key;
    Qt::KeyboardModifiers modifiers;
    TreskTableKeyAction action;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// In the order they are tried; the first that applies wins.
const KeyBinding kBindings[] = {
    {Qt::Key_Space, kNone, TreskTableKeyAction::quickLook},
    {Qt::Key_Tab, kNone, TreskTableKeyAction::cyclePane},
    {Qt::Key_Escape, kNone, TreskTableKeyAction::clearSelection},
    {Qt::Key_Return, kAlt, TreskTableKeyAction::openProperties},
    {Qt::Key_Enter, kAlt, TreskTableKeyAction::openProperties},
    {Qt::Key_P, kAlt, TreskTableKeyAction::toggleInspector},
    {Qt::Key_D, kAlt, TreskTableKeyAction::editPath},
    {Qt::Key_Return, kNone, TreskTableKeyAction::enterAction},
    {Qt::Key_Enter, kNone, TreskTableKeyAction::enterAction},
    {Qt::Key_F2, kNone, TreskTableKeyAction::rename},
    {Qt::Key_F3, kNone, TreskTableKeyAction::quickLook},
    {Qt::Key_F4, kNone, TreskTableKeyAction::quickEdit},
    {Qt::Key_F5, kNone, TreskTableKeyAction::copyOrReload},
    {Qt::Key_F6, kNone, TreskTableKeyAction::moveToOtherPane},
    {Qt::Key_F7, kNone, TreskTableKeyAction::newFolder},
    {Qt::Key_F8, kNone, TreskTableKeyAction::trash},
    {Qt::Key_Down, kCtrl, TreskTableKeyAction::open},
    {Qt::Key_Up, kCtrl, TreskTableKeyAction::goUp},
    {Qt::Key_Backspace, kShift | kCtrl, TreskTableKeyAction::deletePermanently},
    {Qt::Key_Delete, kShift, TreskTableKeyAction::deletePermanently},
    {Qt::Key_Backspace, kCtrl, TreskTableKeyAction::trash},
    {Qt::Key_Delete, kNone, TreskTableKeyAction::trash},
    {Qt::Key_Backspace, kNone, TreskTableKeyAction::goUp},
};

} // namespace

std::optional<TreskTableKeyAction> treskTableKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag rides on keypad Enter and, from some keyboards, the arrows: it is no modifier here.
    const Qt::KeyboardModifiers counted = modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    for (const KeyBinding& binding : kBindings) {
        // Modifiers must be equal, not merely included. Backspace alone is goUp, Ctrl+Backspace is
        // trash, Ctrl+Shift+Backspace is deletePermanently, and Shift+Backspace matches nothing.
        if (binding.key == key && binding.modifiers == counted) {
            return binding.action;
        }
    }
    // An unbound combination yields nothing, leaving the key to the caller.
    return std::nullopt;
}

std::optional<TreskTableKeyAction> treskTableKeyAction(const QKeyEvent& event)
{
    return treskTableKeyAction(event.key(), event.modifiers());
}

} // namespace vexo::app
