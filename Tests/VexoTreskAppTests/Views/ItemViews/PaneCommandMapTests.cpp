// The one map from a pane list's keys to its commands, as every presentation reads it: exact modifiers (the
// keypad flag aside), the first binding that applies, moves with and without Shift, and typing.
#include "VexoTreskApp/Views/ItemViews/PaneCommandMap.h"

#include <QKeyEvent>

#include <optional>

#include <gtest/gtest.h>

namespace pane_command_map_tests {

using vexo::app::PaneCommand;
using vexo::app::PaneCommandKind;
using vexo::app::PaneKeyPress;
using vexo::app::PaneMoveDirection;

// Short names for the modifier sets that the table combines.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

// Commands without a direction compare equal only if the map also gives down, false and empty text
// for them, since EXPECT_EQ compares every field.
PaneCommand command(PaneCommandKind kind) { return PaneCommand{kind, PaneMoveDirection::down, false, {}}; }
PaneCommand move(PaneMoveDirection direction, bool extends = false)
{
    return PaneCommand{PaneCommandKind::move, direction, extends, {}};
}
// Typed text carries the same filler direction and a false extends flag.
PaneCommand typed(const char* text)
{
    return PaneCommand{PaneCommandKind::typeAhead, PaneMoveDirection::down, false, QString::fromUtf8(text)};
}

TEST(PaneCommandMap, GivesEachKeyItsCommandAndLeavesTheRest)
{
    struct Case {
        const char* what;
        PaneKeyPress press;
        std::optional<PaneCommand> expected;
    };
    // Modifiers must match exactly, except that the keypad flag is ignored. Backspace goes up,
    // Ctrl+Backspace trashes and Ctrl+Shift+Backspace deletes permanently, while Shift+Backspace
    // and Alt+Backspace get nothing. Type-ahead takes one letter, digit, dash, dot or underscore,
    // in any script or key group. "!" and two characters at once get nothing.
    const Case cases[] = {
        {"Space", {Qt::Key_Space, kNone, " "}, command(PaneCommandKind::quickLook)},
        {"F3", {Qt::Key_F3, kNone, {}}, command(PaneCommandKind::quickLook)},
        {"Tab", {Qt::Key_Tab, kNone, "\t"}, command(PaneCommandKind::cyclePane)},
        {"Escape", {Qt::Key_Escape, kNone, {}}, command(PaneCommandKind::clearSelection)},
        {"Alt+Return", {Qt::Key_Return, kAlt, "\r"}, command(PaneCommandKind::openProperties)},
        {"Alt+keypad Enter", {Qt::Key_Enter, kAlt | kKeypad, "\r"}, command(PaneCommandKind::openProperties)},
        {"Alt+P", {Qt::Key_P, kAlt, "p"}, command(PaneCommandKind::toggleInspector)},
        {"Alt+D", {Qt::Key_D, kAlt, "d"}, command(PaneCommandKind::editPath)},
        {"Return", {Qt::Key_Return, kNone, "\r"}, command(PaneCommandKind::enterAction)},
        {"keypad Enter: the keypad flag is no modifier", {Qt::Key_Enter, kKeypad, "\r"},
         command(PaneCommandKind::enterAction)},
        {"F2", {Qt::Key_F2, kNone, {}}, command(PaneCommandKind::rename)},
        {"F4", {Qt::Key_F4, kNone, {}}, command(PaneCommandKind::quickEdit)},
        {"F5", {Qt::Key_F5, kNone, {}}, command(PaneCommandKind::copyOrReload)},
        {"F6", {Qt::Key_F6, kNone, {}}, command(PaneCommandKind::moveToOtherPane)},
        {"F7", {Qt::Key_F7, kNone, {}}, command(PaneCommandKind::newFolder)},
        {"F8", {Qt::Key_F8, kNone, {}}, command(PaneCommandKind::trash)},
        {"Ctrl+Down opens", {Qt::Key_Down, kCtrl, {}}, command(PaneCommandKind::open)},
        {"Ctrl+Up goes up", {Qt::Key_Up, kCtrl, {}}, command(PaneCommandKind::goUp)},
        {"Ctrl+Shift+Backspace", {Qt::Key_Backspace, kCtrl | kShift, {}},
         command(PaneCommandKind::deletePermanently)},
        {"Shift+Delete", {Qt::Key_Delete, kShift, {}}, command(PaneCommandKind::deletePermanently)},
        {"Ctrl+Backspace", {Qt::Key_Backspace, kCtrl, {}}, command(PaneCommandKind::trash)},
        {"Delete", {Qt::Key_Delete, kNone, {}}, command(PaneCommandKind::trash)},
        {"Backspace", {Qt::Key_Backspace, kNone, "\b"}, command(PaneCommandKind::goUp)},

        {"Down", {Qt::Key_Down, kNone, {}}, move(PaneMoveDirection::down)},
        {"keypad Left", {Qt::Key_Left, kKeypad, {}}, move(PaneMoveDirection::left)},
        {"Shift+Up extends", {Qt::Key_Up, kShift, {}}, move(PaneMoveDirection::up, true)},
        {"Right", {Qt::Key_Right, kNone, {}}, move(PaneMoveDirection::right)},
        {"Home", {Qt::Key_Home, kNone, {}}, move(PaneMoveDirection::home)},
        {"Shift+End", {Qt::Key_End, kShift, {}}, move(PaneMoveDirection::end, true)},

        {"a letter", {Qt::Key_P, kNone, "p"}, typed("p")},
        {"a capital", {Qt::Key_R, kShift, "R"}, typed("R")},
        {"a letter of another script", {Qt::Key_unknown, kNone, "ş"}, typed("ş")},
        {"a digit", {Qt::Key_7, kNone, "7"}, typed("7")},
        {"a dash", {Qt::Key_Minus, kNone, "-"}, typed("-")},
        {"a dot", {Qt::Key_Period, kNone, "."}, typed(".")},
        {"an underscore", {Qt::Key_Underscore, kShift, "_"}, typed("_")},
        {"a letter through another key group", {Qt::Key_A, Qt::GroupSwitchModifier, "ą"}, typed("ą")},

        // One modifier more, or another key, goes to the view's own handling.
        {"Shift+Return", {Qt::Key_Return, kShift, "\r"}, std::nullopt},
        {"Ctrl+Space", {Qt::Key_Space, kCtrl, " "}, std::nullopt},
        {"Shift+F5", {Qt::Key_F5, kShift, {}}, std::nullopt},
        {"Alt+Backspace", {Qt::Key_Backspace, kAlt, {}}, std::nullopt},
        {"Shift+Backspace", {Qt::Key_Backspace, kShift, "\b"}, std::nullopt},
        {"Alt+Shift+P", {Qt::Key_P, kAlt | kShift, "P"}, std::nullopt},
        {"Shift+Escape", {Qt::Key_Escape, kShift, {}}, std::nullopt},
        {"Ctrl+Tab", {Qt::Key_Tab, kCtrl, {}}, std::nullopt},
        {"Ctrl+Delete", {Qt::Key_Delete, kCtrl, {}}, std::nullopt},
        {"Alt+Down", {Qt::Key_Down, kAlt, {}}, std::nullopt},
        {"Ctrl+Shift+Up", {Qt::Key_Up, kCtrl | kShift, {}}, std::nullopt},
        {"Ctrl+A is the menu's", {Qt::Key_A, kCtrl, "\x01"}, std::nullopt},
        {"a sign", {Qt::Key_Exclam, kShift, "!"}, std::nullopt},
        {"two characters at once", {Qt::Key_unknown, kNone, "ab"}, std::nullopt},
        {"Page Down", {Qt::Key_PageDown, kNone, {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace prints key and modifiers as integers plus the text, so a failure names the
        // exact press.
        SCOPED_TRACE(testing::Message() << c.what << " (key " << c.press.key << ", modifiers "
                                        << c.press.modifiers.toInt() << ", text " << c.press.text.toStdString()
                                        << ")");
        // An empty optional means the press is left to the view. A match needs the same kind,
        // direction, extends flag and text.
        EXPECT_EQ(vexo::app::paneCommandFor(c.press), c.expected);
    }
}

TEST(PaneCommandMap, ReadsAKeyEventAsItsKeyModifiersAndText)
{
    // Shift plus the keypad flag still counts as Shift alone, giving an extending move to the end.
    const QKeyEvent shiftedEnd(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(vexo::app::paneCommandFor(shiftedEnd), move(PaneMoveDirection::end, true));
    // The event's text, not only its key, makes this a typed "N".
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_N, Qt::ShiftModifier, QStringLiteral("N"));
    EXPECT_EQ(vexo::app::paneCommandFor(letter), typed("N"));
    // Type-ahead counts as a selection move; opening does not.
    EXPECT_TRUE(vexo::app::isSelectionMove(*vexo::app::paneCommandFor(letter)));
    EXPECT_FALSE(vexo::app::isSelectionMove(command(PaneCommandKind::open)));
}

} // namespace pane_command_map_tests
