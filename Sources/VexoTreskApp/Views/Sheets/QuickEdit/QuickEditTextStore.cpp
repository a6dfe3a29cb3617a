/*
 * Keeps the text in a gap buffer: buffer_ holds the text in [0, gapStart_) and [gapEnd_, end), and
 * edits fill or widen the gap between. replace and replaceMany record undo Steps, then pass the
 * bytes either to applyOne, which moves the gap and re-reads only the lines round the edit, or to
 * applyBatch, which builds a new string and reindexes it all. undo and redo replay Steps through
 * the same two. After every such call, lineStarts_ (rising, first 0, one after each LF or lone CR)
 * and tally_ match the text.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextStore.h"

#include <algorithm>
#include <cstring>

namespace {

// The starts of the lines that breaks in `bytes` (at `offset` in the text) begin; one at the very end only
// when asked, as that start may be known already.
void collectLineStarts(std::string_view bytes, std::size_t offset, bool includeEnd, std::vector<std::uint32_t>& starts)
{
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char byte = bytes[i];
        if (byte != '\n' && byte != '\r') {
            continue;
        }
        // A CR before an LF is skipped so the pair gives one start, after the LF. Callers' views
        // end at a line start or at the text's end, so a pair is never split.
        if (byte == '\r' && i + 1 < size && bytes[i + 1] == '\n') {
            continue; // the LF ends the line
        }
        // A break as the last byte starts a line at the view's end only with includeEnd: "a\n"
        // then gives start 2, an empty last line.
        if (i + 1 < size || includeEnd) {
            starts.push_back(static_cast<std::uint32_t>(offset + i + 1));
        }
    }
}

QuickEditTally operator-(QuickEditTally a, const QuickEditTally& b)
{
    a.breaks -= b.breaks;
    a.characters -= b.characters;
    return a;
}

QuickEditTally operator+(QuickEditTally a, const QuickEditTally& b)
{
    a.breaks += b.breaks;
    a.characters += b.characters;
    return a;
}

} // namespace

QuickEditTextStore::QuickEditTextStore(std::string text)
    : buffer_(std::move(text))
    , gapStart_(buffer_.size())
    , gapEnd_(buffer_.size())
{
    rebuildIndex();
}

std::string QuickEditTextStore::text() const { return text(0, size()); }

// Needs from <= to <= size(). Bytes before gapStart_ are read where they stand, and the rest
// gapLength() further on.
std::string QuickEditTextStore::text(std::size_t from, std::size_t to) const
{
    std::string piece;
    piece.reserve(to - from);
    if (from < gapStart_) {
        piece.append(buffer_, from, std::min(to, gapStart_) - from);
    }
    if (to > gapStart_) {
        const std::size_t begin = std::max(from, gapStart_);
        piece.append(buffer_, begin + gapLength(), to - begin);
    }
    return piece;
}

std::size_t QuickEditTextStore::lineEnd(std::size_t line) const
{
    if (line + 1 >= lineStarts_.size()) {
        return size();
    }
    // One before the next line's start is the LF or lone CR that ends this line, and a CR LF moves
    // back once more: "ab\r\ncd" with starts {0, 4} gives 2.
    std::size_t end = lineStarts_[line + 1] - 1;
    if (at(end) == '\n' && end > lineStarts_[line] && at(end - 1) == '\r') {
        --end;
    }
    return end;
}

std::size_t QuickEditTextStore::lineOf(std::size_t position) const
{
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), position);
    return static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
}

std::size_t QuickEditTextStore::characterStart(std::size_t position) const
{
    position = std::min(position, size());
    if (position == 0 || position == size()) {
        return position;
    }
    if (at(position) == '\n' && at(position - 1) == '\r') {
        return position - 1;
    }
    // A lead byte up to three bytes back whose sequence reaches past `position` holds it.
    for (std::size_t back = 1; back <= 3 && back <= position; ++back) {
        const std::size_t lead = position - back;
        const auto byte = static_cast<unsigned char>(at(lead));
        if ((byte & 0xC0) != 0x80) {
            const std::string bytes = text(lead, std::min(size(), lead + 4));
            std::size_t length = 1;
            QuickEditTextTally::decodeAt(bytes, 0, length);
            // With é as C3 A9 at 0 and position 1, lead 0 has length 2, so the result is 0. A
            // malformed lead (length 1) leaves `position` as it is, as do three continuation bytes
            // in a row.
            return lead + length > position ? lead : position;
        }
    }
    return position;
}

void QuickEditTextStore::moveGap(std::size_t position)
{
    // Moving left, bytes [position, gapStart_) go to the gap's far end; moving right, the bytes
    // after the gap come to its front. Gap [10, 20) moved to 6 carries bytes 6..9 to 16..19,
    // leaving gap [6, 16).
    if (position < gapStart_) {
        const std::size_t moved = gapStart_ - position;
        std::memmove(buffer_.data() + gapEnd_ - moved, buffer_.data() + position, moved);
        gapStart_ = position;
        gapEnd_ -= moved;
    } else if (position > gapStart_) {
        const std::size_t moved = position - gapStart_;
        std::memmove(buffer_.data() + gapStart_, buffer_.data() + gapEnd_, moved);
        gapStart_ = position;
        gapEnd_ += moved;
    }
}

void QuickEditTextStore::reserveGap(std::size_t bytes)
{
    if (gapLength() >= bytes) {
        return;
    }
    // Room for some typing beyond this edit, small against the text.
    const std::size_t extra = bytes - gapLength() + std::max<std::size_t>(4096, size() / 64);
    // A 1 MiB text that is 100 bytes short grows by 100 + 16384. Inserting at gapEnd_ widens the
    // gap on its far side.
    buffer_.insert(gapEnd_, extra, '\0');
    gapEnd_ += extra;
}

std::string_view QuickEditTextStore::contiguous(std::size_t from, std::size_t to)
{
    // A range that crosses the gap gets the gap moved to `to`, so the range lies wholly before it.
    // The view is invalid after the next change to buffer_.
    if (from < gapStart_ && to > gapStart_) {
        moveGap(to);
    }
    const std::size_t shift = from >= gapStart_ ? gapLength() : 0;
    return std::string_view(buffer_).substr(from + shift, to - from);
}

namespace {

// The span that holds all of them: from the first one's start to the last one's end.
QuickEditTextStore::Change enclosingChange(const std::vector<QuickEditTextStore::Span>& spans)
{
    QuickEditTextStore::Change change;
    if (spans.empty()) {
        return change;
    }
    // For spans {2, 3, 1} and {10, 2, 5}: from is 2, removed is 12 - 2 = 10, and inserted is 10 -
    // 2 + 3 = 11.
    change.from = spans.front().from;
    const std::size_t end = spans.back().from + spans.back().removed;
    change.removed = end - change.from;
    change.inserted = change.removed;
    for (const QuickEditTextStore::Span& span : spans) {
        change.inserted = change.inserted + span.inserted - span.removed;
    }
    return change;
}

} // namespace

void QuickEditTextStore::rebuildIndex()
{
    const std::string_view whole = contiguous(0, size());
    lineStarts_.assign(1, 0);
    collectLineStarts(whole, 0, true, lineStarts_);
    lineStarts_.shrink_to_fit();
    tally_ = QuickEditTextTally::tally(whole);
}

void QuickEditTextStore::applyOne(std::size_t from, std::size_t to, std::string_view bytes)
{
    // The lines the edit touches and the one before (a CR there may meet an LF put in at the start of the
    // next line): only they are looked at again.
    const std::size_t lines = lineCount();
    std::size_t first = lineOf(from);
    first = first > 0 ? first - 1 : 0;
    const std::size_t last = lineOf(to);
    const bool toEnd = last + 1 >= lines;
    // The region runs between two line starts, or to the text's end, so its counts can be swapped
    // in and out of tally_.
    const std::size_t regionStart = lineStarts_[first];
    const std::size_t regionEnd = toEnd ? size() : lineStarts_[last + 1];
    const QuickEditTally before = QuickEditTextTally::tally(contiguous(regionStart, regionEnd));

    // Moving the gap to `to`, then pulling its start back to `from`, drops [from, to) into the
    // gap. The new bytes are then copied in at its front.
    moveGap(to);
    gapStart_ = from;
    reserveGap(bytes.size());
    std::memcpy(buffer_.data() + gapStart_, bytes.data(), bytes.size());
    gapStart_ += bytes.size();

    const std::size_t newRegionEnd = regionEnd - (to - from) + bytes.size();
    // The starts of lines first + 1 to last are removed, and later starts shift by the change in
    // length.
    lineStarts_.erase(lineStarts_.begin() + static_cast<std::ptrdiff_t>(first + 1),
                      lineStarts_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    for (std::size_t i = first + 1; i < lineStarts_.size(); ++i) {
        lineStarts_[i] = static_cast<std::uint32_t>(lineStarts_[i] - (to - from) + bytes.size());
    }
    const std::string_view region = contiguous(regionStart, newRegionEnd);
    std::vector<std::uint32_t> found;
    // Only a region running to the text's end may need a start at its very end; otherwise that
    // start is line last + 1's kept one. Example: "ab\ncd\nef" has starts {0, 3, 6}; replacing 'd'
    // with "XY\nZ" turns region [0, 6) into [0, 9), and the starts go to {0, 9}, then {0, 3, 7,
    // 9}.
    collectLineStarts(region, regionStart, toEnd, found);
    lineStarts_.insert(lineStarts_.begin() + static_cast<std::ptrdiff_t>(first + 1), found.begin(), found.end());
    tally_ = tally_ - before + QuickEditTextTally::tally(region);
    lastChange_ = Change{from, to - from, bytes.size()};
}

void QuickEditTextStore::applyBatch(const Batch& batch, std::string* removed)
{
    // `old` views buffer_, so the new text must be built in full before buffer_ is replaced.
    const std::string_view old = contiguous(0, size());
    std::size_t grown = old.size();
    for (const Span& span : batch.spans) {
        grown = grown - span.removed + span.inserted;
    }
    std::string rebuilt;
    rebuilt.reserve(grown);
    std::size_t copied = 0;
    std::size_t taken = 0;
    // Spans must rise and not overlap. Each span's removed bytes are kept for undo when asked, and
    // its slice of batch.inserted is taken in order.
    for (const Span& span : batch.spans) {
        rebuilt.append(old.substr(copied, span.from - copied));
        if (removed != nullptr) {
            removed->append(old.substr(span.from, span.removed));
        }
        rebuilt.append(batch.inserted, taken, span.inserted);
        taken += span.inserted;
        copied = span.from + span.removed;
    }
    rebuilt.append(old.substr(copied));
    lastChange_ = enclosingChange(batch.spans);
    buffer_ = std::move(rebuilt);
    gapStart_ = gapEnd_ = buffer_.size();
    rebuildIndex();
}

bool QuickEditTextStore::joinsLastStep(std::size_t from, std::size_t to, std::string_view bytes, EditKind kind) const
{
    // Joining needs an open step that is the newest one, with nothing to redo past it, of the same
    // kind and with one span.
    if (!stepOpen_ || done_ == 0 || done_ != steps_.size() || kind == EditKind::other) {
        return false;
    }
    const Step& last = steps_.back();
    if (last.kind != kind || last.forward.spans.size() != 1) {
        return false;
    }
    const Span& span = last.forward.spans.front();
    switch (kind) {
    // Typing at 6 joins span {5, 0, 1}. Backspace joins when its deletion ends where the span
    // starts, and forward delete when its deletion starts there.
    case EditKind::typing: return from == to && from == span.from + span.inserted && !bytes.empty();
    case EditKind::deleteBackward: return bytes.empty() && span.inserted == 0 && to == span.from;
    case EditKind::deleteForward: return bytes.empty() && span.inserted == 0 && from == span.from;
    case EditKind::other: return false;
    }
    return false;
}

void QuickEditTextStore::record(Step step)
{
    // Steps that were undone are dropped, so redo is gone after a new edit.
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    done_ = steps_.size();
}

void QuickEditTextStore::replace(std::size_t from, std::size_t to, std::string_view bytes, EditKind kind,
                                 Selection before, Selection after)
{
    // Clamped so that from <= to <= size(). An edit that changes nothing records no step and
    // leaves revision_ as it is.
    from = std::min(from, size());
    to = std::clamp(to, from, size());
    if (from == to && bytes.empty()) {
        return;
    }
    std::string removed = text(from, to);
    if (joinsLastStep(from, to, bytes, kind)) {
        Step& last = steps_.back();
        Span& span = last.forward.spans.front();
        if (kind == EditKind::typing) {
            last.forward.inserted.append(bytes);
            span.inserted += static_cast<std::uint32_t>(bytes.size());
        } else if (kind == EditKind::deleteBackward) {
            span.from = from;
            span.removed += static_cast<std::uint32_t>(to - from);
            last.removed.insert(0, removed);
        } else {
            span.removed += static_cast<std::uint32_t>(to - from);
            last.removed += removed;
        }
        // The joined step keeps its first `before` and takes the latest `after`.
        last.after = after;
    } else {
        Step step;
        step.forward.spans.push_back(
            Span{from, static_cast<std::uint32_t>(to - from), static_cast<std::uint32_t>(bytes.size())});
        step.forward.inserted.assign(bytes);
        step.removed = std::move(removed);
        step.before = before;
        step.after = after;
        step.kind = kind;
        record(std::move(step));
    }
    applyOne(from, to, bytes);
    stepOpen_ = kind != EditKind::other;
    ++revision_;
}

void QuickEditTextStore::replaceMany(Batch batch, Selection before, Selection after)
{
    if (batch.spans.empty()) {
        return;
    }
    Step step;
    step.before = before;
    step.after = after;
    // A single span is applied in place, which keeps the index update local; more spans go through
    // one rebuild.
    if (batch.spans.size() == 1) {
        const Span& span = batch.spans.front();
        step.removed = text(span.from, span.from + span.removed);
        applyOne(span.from, span.from + span.removed, batch.inserted);
    } else {
        applyBatch(batch, &step.removed);
    }
    step.forward = std::move(batch);
    record(std::move(step));
    stepOpen_ = false;
    ++revision_;
}

std::optional<QuickEditTextStore::Change> QuickEditTextStore::undoChange() const
{
    if (!canUndo()) {
        return std::nullopt;
    }
    const std::vector<Span>& spans = steps_[done_ - 1].forward.spans;
    const Change forward = enclosingChange(spans);
    // The first span's start is the same before and after the step, so undo only swaps removed and
    // inserted.
    return Change{forward.from, forward.inserted, forward.removed};
}

std::optional<QuickEditTextStore::Change> QuickEditTextStore::redoChange() const
{
    if (!canRedo()) {
        return std::nullopt;
    }
    return enclosingChange(steps_[done_].forward.spans);
}

std::optional<QuickEditTextStore::Selection> QuickEditTextStore::undo()
{
    if (!canUndo()) {
        return std::nullopt;
    }
    const Step& step = steps_[--done_];
    // The step's spans where they stand after it, each giving back the bytes it took.
    Batch back;
    // The removed bytes were kept in span order, so they serve as the inserted text as they stand:
    // {2, 3, 1}, {10, 2, 5} go back as {2, 1, 3}, {8, 5, 2}.
    back.inserted = step.removed;
    std::size_t shift = 0;
    for (const Span& span : step.forward.spans) {
        back.spans.push_back(Span{span.from + shift, span.inserted, span.removed});
        shift = shift + span.inserted - span.removed;
    }
    if (back.spans.size() == 1) {
        const Span& span = back.spans.front();
        applyOne(span.from, span.from + span.removed, back.inserted);
    } else {
        applyBatch(back, nullptr);
    }
    // After an undo or redo, the next edit always starts a step of its own.
    stepOpen_ = false;
    ++revision_;
    return step.before;
}

std::optional<QuickEditTextStore::Selection> QuickEditTextStore::redo()
{
    if (!canRedo()) {
        return std::nullopt;
    }
    const Step& step = steps_[done_++];
    if (step.forward.spans.size() == 1) {
        const Span& span = step.forward.spans.front();
        applyOne(span.from, span.from + span.removed, step.forward.inserted);
    } else {
        applyBatch(step.forward, nullptr);
    }
    stepOpen_ = false;
    ++revision_;
    return step.after;
}
