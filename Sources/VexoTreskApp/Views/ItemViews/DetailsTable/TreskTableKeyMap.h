// The details table's commander-style key map: which action a key press asks for. A binding applies only
// when the press's modifiers equal its own exactly (the keypad flag is not counted), so a bound key with one
// modifier more falls through to the table's standard handling.
#pragma once

#include <Qt>

#include <optional>

class QKeyEvent;

namespace vexo::app {

enum class TreskTableKeyAction {
    quickLook,
    cyclePane,
    clearSelection,
    openProperties,
    toggleInspector,
    editPath,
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
};

// The action of the key with these modifiers; nothing when no binding applies.
std::optional<TreskTableKeyAction> treskTableKeyAction(int key, Qt::KeyboardModifiers modifiers);
std::optional<TreskTableKeyAction> treskTableKeyAction(const QKeyEvent& event);

} // namespace vexo::app
