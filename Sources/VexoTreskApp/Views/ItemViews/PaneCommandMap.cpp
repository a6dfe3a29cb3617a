/*
 * Turns a key press into a pane command in three stages. First, arrows, Home and End become moves
 * when pressed plain or with Shift alone. Next, the binding table is scanned for an exact key and
 * modifier match. Last, a single letter, digit, "-", "." or "_" becomes type-ahead. Returning
 * nothing leaves the key to the view.
 */
#include "VexoTreskApp/Views/ItemViews/PaneCommandMap.h"

#include <QKeyEvent>

#include <unicode/uchar.h>

namespace vexo::app {

namespace {

// One row of the table. Its modifiers must equal the press's counted modifiers exactly, not merely
// be contained in them.
struct KeyBinding {
    int key;
    Qt::KeyboardModifiers modifiers;
    PaneCommandKind kind;
};

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// In the order they are tried; the first that applies wins.
const KeyBinding kBindings[] = {
    {Qt::Key_Space, kNone, PaneCommandKind::quickLook},
    {Qt::Key_Tab, kNone, PaneCommandKind::cyclePane},
    {Qt::Key_Escape, kNone, PaneCommandKind::clearSelection},
    {Qt::Key_Return, kAlt, PaneCommandKind::openProperties},
    {Qt::Key_Enter, kAlt, PaneCommandKind::openProperties},
    {Qt::Key_P, kAlt, PaneCommandKind::toggleInspector},
    {Qt::Key_D, kAlt, PaneCommandKind::editPath},
    {Qt::Key_Return, kNone, PaneCommandKind::enterAction},
    {Qt::Key_Enter, kNone, PaneCommandKind::enterAction},
    {Qt::Key_F2, kNone, PaneCommandKind::rename},
    {Qt::Key_F3, kNone, PaneCommandKind::quickLook},
    {Qt::Key_F4, kNone, PaneCommandKind::quickEdit},
    {Qt::Key_F5, kNone, PaneCommandKind::copyOrReload},
    {Qt::Key_F6, kNone, PaneCommandKind::moveToOtherPane},
    {Qt::Key_F7, kNone, PaneCommandKind::newFolder},
    {Qt::Key_F8, kNone, PaneCommandKind::trash},
    {Qt::Key_Down, kCtrl, PaneCommandKind::open},
    {Qt::Key_Up, kCtrl, PaneCommandKind::goUp},
    {Qt::Key_Backspace, kShift | kCtrl, PaneCommandKind::deletePermanently},
    {Qt::Key_Delete, kShift, PaneCommandKind::deletePermanently},
    {Qt::Key_Backspace, kCtrl, PaneCommandKind::trash},
    {Qt::Key_Delete, kNone, PaneCommandKind::trash},
    {Qt::Key_Backspace, kNone, PaneCommandKind::goUp},
};

// Only these six keys are directions; paneCommandFor decides which modifiers let them move.
std::optional<PaneMoveDirection> directionOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return PaneMoveDirection::left;
    case Qt::Key_Right:
        return PaneMoveDirection::right;
    case Qt::Key_Up:
        return PaneMoveDirection::up;
    case Qt::Key_Down:
        return PaneMoveDirection::down;
    case Qt::Key_Home:
        return PaneMoveDirection::home;
    case Qt::Key_End:
        return PaneMoveDirection::end;
    default:
        return std::nullopt;
    }
}

// One letter or digit of any script, "-", "." or "_".
bool isTypeAheadCharacter(const QString& text)
{
    // UCS-4 counts a surrogate pair as one code point, so a character outside the basic plane
    // passes. Empty text or text of several characters is refused.
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1) {
        return false;
    }
    const auto point = static_cast<UChar32>(points.front());
    // u_isalnum is ICU's test, so letters and digits of any script qualify.
    return u_isalnum(point) || point == '-' || point == '.' || point == '_';
}

} // namespace

PaneKeyPress PaneKeyPress::of(const QKeyEvent& event) { return {event.key(), event.modifiers(), event.text()}; }

std::optional<PaneCommand> paneCommandFor(const PaneKeyPress& press)
{
    // The keypad flag rides on keypad Enter and, from some keyboards, the arrows: it is no modifier here.
    const Qt::KeyboardModifiers counted = press.modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    const bool plain = counted == kNone;
    const bool shifted = counted == kShift;
    // Shift+Down gives a move down that extends the selection. Ctrl+Down is not a move here; it is
    // found in the table as open.
    if (const std::optional<PaneMoveDirection> direction = directionOf(press.key); direction && (plain || shifted)) {
        return PaneCommand{PaneCommandKind::move, *direction, shifted, {}};
    }
    for (const KeyBinding& binding : kBindings) {
        // Order matters where one key has several rows. Shift+Ctrl+Backspace finds
        // deletePermanently, Ctrl+Backspace finds trash, and plain Backspace finds goUp, kept
        // apart by the exact modifier match.
        if (binding.key == press.key && binding.modifiers == counted) {
            // Table commands carry the default direction and no extension; only their kind is
            // read.
            return PaneCommand{binding.kind, PaneMoveDirection::down, false, {}};
        }
    }
    // A character typed through another key group is still a character.
    const Qt::KeyboardModifiers chording
        = press.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Here every flag outside Shift, Ctrl, Alt and Meta is ignored. Shift is allowed so capitals
    // and shifted symbols like "_" count, while Ctrl, Alt or Meta rule out type-ahead.
    if ((chording == kNone || chording == kShift) && press.key != Qt::Key_Backspace
        && isTypeAheadCharacter(press.text)) {
        // The typed text travels in the command so the view's type-ahead can match on it.
        return PaneCommand{PaneCommandKind::typeAhead, PaneMoveDirection::down, false, press.text};
    }
    return std::nullopt;
}

std::optional<PaneCommand> paneCommandFor(const QKeyEvent& event) { return paneCommandFor(PaneKeyPress::of(event)); }

bool isSelectionMove(const PaneCommand& command)
{
    // Moves and type-ahead are left to each view, which is why handlePaneKey declines them.
    return command.kind == PaneCommandKind::move || command.kind == PaneCommandKind::typeAhead;
}

} // namespace vexo::app
