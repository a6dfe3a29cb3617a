/*
 * Keeps undo and redo entries in the order the user asked for them, while operations and reversals
 * finish in any order. Every reservation and every press takes the next number from nextRequest_,
 * and entries sit on their stacks sorted by that number. takeReadyStep serves presses strictly in
 * queue order: it pops an entry and may leave a placeholder on the other stack for the reversal's
 * inverse, which fill later completes or removes. operationRequests_ records when operations
 * happened, so a press can tell which redo entries an earlier operation hid from it.
 */
#include "VexoTreskApp/ViewModels/Studio/UndoHistory.h"

#include <algorithm>

namespace vexo::viewmodel {

UndoHistory::Ticket UndoHistory::reserveOperation()
{
    // Numbers only rise, so operationRequests_ and both stacks stay sorted; lastOperationBefore's
    // binary search and insertOrdered rely on that.
    const std::uint64_t request = nextRequest_++;
    operationRequests_.push_back(request);
    undo_.push_back(Entry{request, std::nullopt});
    trimUndo();
    forgetUnreachableRedo();
    return Ticket{Stack::undo, request};
}

void UndoHistory::fill(const Ticket& place, std::optional<UndoableFileAction> action)
{
    std::vector<Entry>& list = entries(place.stack);
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&place](const Entry& entry) { return entry.request == place.request; });
    // A missing place (trimmed, or forgotten with the redo stack) or an already filled one takes
    // nothing, so a late or repeated fill has no effect.
    if (found == list.end() || found->action) {
        return;
    }
    if (action) {
        found->action = std::move(action);
    } else {
        // Removing an empty placeholder keeps a press from waiting on an entry that will never
        // come.
        list.erase(found);
    }
}

void UndoHistory::press(Stack stack)
{
    presses_.push_back(Press{stack, nextRequest_++});
}

std::optional<UndoHistory::Step> UndoHistory::takeReadyStep()
{
    while (!presses_.empty()) {
        const Press press = presses_.front();
        std::vector<Entry>& list = entries(press.stack);
        // Searches from the top for the newest entry the press can see; entries made after the
        // press are skipped.
        const auto top = std::find_if(list.rbegin(), list.rend(), [&](const Entry& entry) {
            return isVisible(press.stack, entry, press.request);
        });
        if (top == list.rend()) {
            presses_.pop_front();
            forgetUnreachableRedo();
            continue;
        }
        // An unfilled top holds the whole queue, so later presses never overtake this one.
        if (!top->action) {
            return std::nullopt;
        }
        Step step{press.stack, std::move(*top->action), std::nullopt};
        // std::next(top).base() is the forward iterator to the same element that top points at.
        list.erase(std::next(top).base());
        presses_.pop_front();
        if (press.stack == Stack::undo) {
            // An operation asked for after this press has already forgotten what the undo would let redo.
            if (lastOperationBefore(nextRequest_) < press.request) {
                insertOrdered(Stack::redo, Entry{press.request, std::nullopt});
                step.inversePlace = Ticket{Stack::redo, press.request};
            }
        } else {
            insertOrdered(Stack::undo, Entry{press.request, std::nullopt});
            trimUndo();
            // The insertion may sit below later operations, so trimming can remove the new place
            // itself when the stack is full.
            const bool kept = std::any_of(undo_.begin(), undo_.end(),
                                          [&](const Entry& entry) { return entry.request == press.request; });
            if (kept) {
                step.inversePlace = Ticket{Stack::undo, press.request};
            }
        }
        forgetUnreachableRedo();
        return step;
    }
    return std::nullopt;
}

std::vector<UndoableFileAction> UndoHistory::actions(Stack stack) const
{
    std::vector<UndoableFileAction> done;
    for (const Entry& entry : entries(stack)) {
        if (entry.action && isVisible(stack, entry, nextRequest_)) {
            done.push_back(*entry.action);
        }
    }
    return done;
}

std::uint64_t UndoHistory::lastOperationBefore(std::uint64_t request) const
{
    // Example: operations {2, 5, 9} and request 7: lower_bound stops at 9 and the result is 5.
    const auto after = std::lower_bound(operationRequests_.begin(), operationRequests_.end(), request);
    return after == operationRequests_.begin() ? 0 : *std::prev(after);
}

bool UndoHistory::isVisible(Stack stack, const Entry& entry, std::uint64_t pressRequest) const
{
    if (entry.request >= pressRequest) {
        return false;
    }
    // Every operation forgets the redo entries made before it.
    return stack == Stack::undo || entry.request > lastOperationBefore(pressRequest);
}

void UndoHistory::insertOrdered(Stack stack, Entry entry)
{
    std::vector<Entry>& list = entries(stack);
    // upper_bound keeps the list sorted by request.
    const auto place = std::upper_bound(list.begin(), list.end(), entry.request,
                                        [](std::uint64_t request, const Entry& other) { return request < other.request; });
    list.insert(place, std::move(entry));
}

void UndoHistory::trimUndo()
{
    // Example: limit 50 and 52 entries: the two oldest, at the front, are erased.
    if (undo_.size() > undoLimit_) {
        undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(undo_.size() - undoLimit_));
    }
}

void UndoHistory::forgetUnreachableRedo()
{
    // No queued or later press can look back past the newest operation before the earliest pending
    // press.
    const std::uint64_t earliestPress = presses_.empty() ? nextRequest_ : presses_.front().request;
    const std::uint64_t horizon = lastOperationBefore(earliestPress);
    // The horizon itself stays in operationRequests_, because later presses still need
    // lastOperationBefore to return it.
    std::erase_if(redo_, [horizon](const Entry& entry) { return entry.request < horizon; });
    // Operations before the horizon no longer decide what any press sees.
    std::erase_if(operationRequests_, [horizon](std::uint64_t request) { return request < horizon; });
}

} // namespace vexo::viewmodel
