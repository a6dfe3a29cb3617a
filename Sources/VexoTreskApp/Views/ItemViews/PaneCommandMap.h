// The keys of a pane's file list and the commands they ask for, one map for every presentation (details
// table, icon grid, grouped views, Miller columns). A binding applies only when the press's modifiers equal
// its own exactly (the keypad flag is not counted), so a bound key with one modifier more is left to the view.
// Each view turns a command into its own movement; the commands on the pane and the model run alike.
#pragma once

#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace vexo::app {

enum class PaneCommandKind {
    quickLook,
    cyclePane,
    clearSelection,
    openProperties,
    toggleInspector,
    editPath,
    // Opens or renames the selection, by the Enter-key setting.
    enterAction,
    rename,
    quickEdit,
    copyOrReload,
    moveToOtherPane,
    newFolder,
    trash,
    open,
    goUp,
    deletePermanently,
    // The selection steps in `direction`; with Shift it extends from the anchor.
    move,
    // The selection goes to an entry whose name starts with what was typed (`text`, one character).
    typeAhead,
};

enum class PaneMoveDirection { left, right, up, down, home, end };

struct PaneCommand {
    PaneCommandKind kind = PaneCommandKind::quickLook;
    PaneMoveDirection direction = PaneMoveDirection::down;
    bool extendsSelection = false;
    QString text;

    friend bool operator==(const PaneCommand&, const PaneCommand&) = default;
};

// A key as the map reads it: the key, its modifiers and the text it types.
struct PaneKeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;

    static PaneKeyPress of(const QKeyEvent& event);
};

// The command of the press; nothing when no binding applies.
std::optional<PaneCommand> paneCommandFor(const PaneKeyPress& press);
std::optional<PaneCommand> paneCommandFor(const QKeyEvent& event);

// Whether the command moves the selection within the view (an arrow, Home, End or type-ahead) rather than
// acting on the pane or the model.
bool isSelectionMove(const PaneCommand& command);

} // namespace vexo::app
