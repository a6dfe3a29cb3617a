// The undo and redo stacks kept in the order the user asked for things, although the operations, undos and
// redos themselves finish on background lanes in any order.
//
// Every request takes the next number of one sequence. An operation reserves its undo entry's place when it
// is requested and fills it when it ends; pressing undo or redo queues a press that acts, in the order of the
// presses, on the entry on top of its stack as it stood at the press. A press whose entry still runs waits for
// it; nothing is ever skipped. An operation requested after a press empties the redo stack only for the
// presses that come after it, so a redo pressed before still finds its entry.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "VexoTreskCore/Models/OperationsModels.h"

namespace vexo::viewmodel {

class UndoHistory {
public:
    enum class Stack { undo, redo };

    // Names an entry's place: the stack it is on and the request that made it.
    struct Ticket {
        Stack stack = Stack::undo;
        std::uint64_t request = 0;

        friend bool operator==(const Ticket&, const Ticket&) = default;
    };

    // One undo or redo to start now: the action to reverse, and the place its inverse fills once the
    // reversal ends (none: a later operation already forgot what the reversal would add).
    struct Step {
        Stack stack = Stack::undo;
        UndoableFileAction action;
        std::optional<Ticket> inversePlace;
    };

    explicit UndoHistory(std::size_t undoLimit) : undoLimit_(undoLimit) {}

    // A new operation that may record an undo entry: its place goes on top of the undo stack, the oldest
    // entry beyond the limit goes, and what could be redone is forgotten.
    Ticket reserveOperation();
    // The operation's entry; none: it recorded nothing and its place is removed. A place that no longer
    // exists (trimmed, or forgotten with the redo stack) takes nothing.
    void fill(const Ticket& place, std::optional<UndoableFileAction> action);
    // Queues a press of undo or redo behind the earlier ones.
    void press(Stack stack);
    // The next queued press that can act, taken off the queue with its entry; none while the first press
    // waits for a running operation, or when no press is queued. Presses with nothing to act on are dropped.
    std::optional<Step> takeReadyStep();

    // The entries that are done, oldest first, as a new press would see them.
    std::vector<UndoableFileAction> actions(Stack stack) const;
    // The first queued press waits for an entry whose operation still runs.
    bool hasWaitingPress() const { return !presses_.empty(); }

private:
    struct Entry {
        std::uint64_t request = 0;
        // None while the operation that makes it runs.
        std::optional<UndoableFileAction> action;
    };
    struct Press {
        Stack stack = Stack::undo;
        std::uint64_t request = 0;
    };

    std::vector<Entry>& entries(Stack stack) { return stack == Stack::undo ? undo_ : redo_; }
    const std::vector<Entry>& entries(Stack stack) const { return stack == Stack::undo ? undo_ : redo_; }
    // The newest operation requested before `request`; 0 when there is none.
    std::uint64_t lastOperationBefore(std::uint64_t request) const;
    // Whether a press made as request `pressRequest` sees the entry.
    bool isVisible(Stack stack, const Entry& entry, std::uint64_t pressRequest) const;
    // Inserts in request order, so an entry made late for an early press sits below later operations.
    void insertOrdered(Stack stack, Entry entry);
    void trimUndo();
    // Drops redo entries that no queued or later press can see any more.
    void forgetUnreachableRedo();

    std::size_t undoLimit_;
    std::uint64_t nextRequest_ = 1;
    std::vector<Entry> undo_;
    std::vector<Entry> redo_;
    std::deque<Press> presses_;
    // The requests of operations, newest last, kept while an earlier press may still need to look past them.
    std::vector<std::uint64_t> operationRequests_;
};

} // namespace vexo::viewmodel
