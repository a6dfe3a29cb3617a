// The quick editor's text, held once: the file's bytes exactly as they are (UTF-8, each line with its own
// break), in a gap buffer, with the start of every line (a line ends at LF, CR LF or CR) and the footer's
// counts kept up to date per edit, and an undo history in which typing runs together as in any text
// editor and every other change is one step.
//
// Positions are byte offsets into the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditTextTally.h"

class QuickEditTextStore {
public:
    // What an edit was, so that typing, backspacing and deleting forward each run together.
    enum class EditKind { typing, deleteBackward, deleteForward, other };

    struct Selection {
        std::size_t anchor = 0;
        std::size_t position = 0;
        friend bool operator==(const Selection&, const Selection&) = default;
    };

    // One replacement of many: the bytes [from, from + removed) of the text before the change become the
    // next `inserted` bytes of the change's inserted text.
    struct Span {
        std::size_t from = 0;
        std::uint32_t removed = 0;
        std::uint32_t inserted = 0;
    };
    // Spans in order and apart, and the bytes they put in, one after the other.
    struct Batch {
        std::vector<Span> spans;
        std::string inserted;
    };

    // Where a change fell: `removed` bytes at `from` became `inserted` bytes (the first span's start to the
    // last span's end, for many spans).
    struct Change {
        std::size_t from = 0;
        std::size_t removed = 0;
        std::size_t inserted = 0;
        friend bool operator==(const Change&, const Change&) = default;
    };

    // Takes the text over.
    explicit QuickEditTextStore(std::string text = {});

    std::size_t size() const { return buffer_.size() - gapLength(); }
    std::string text() const;
    std::string text(std::size_t from, std::size_t to) const;
    char at(std::size_t position) const { return buffer_[position < gapStart_ ? position : position + gapLength()]; }

    std::size_t lineCount() const { return lineStarts_.size(); }
    std::size_t lineStart(std::size_t line) const { return lineStarts_[line]; }
    // Where the line's text ends, before its break.
    std::size_t lineEnd(std::size_t line) const;
    // The line holding `position` (the last line for the end).
    std::size_t lineOf(std::size_t position) const;
    std::string lineText(std::size_t line) const { return text(lineStart(line), lineEnd(line)); }

    // `position` clamped to the text and moved back to the start of the character it falls in: never inside
    // a UTF-8 sequence or between the CR and LF of a break.
    std::size_t characterStart(std::size_t position) const;

    // The footer's counts of the whole text.
    QuickEditTally tally() const { return tally_; }

    // Bytes [from, to) become `bytes`. Typing right after typing (and so on) joins the last undo step unless
    // the step was closed since.
    void replace(std::size_t from, std::size_t to, std::string_view bytes, EditKind kind, Selection before,
                 Selection after);
    // Many replacements at once, one undo step.
    void replaceMany(Batch batch, Selection before, Selection after);
    // The next edit starts a step of its own (the caret moved, say).
    void closeStep() { stepOpen_ = false; }

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The selection to show after the step went back or came again; none when there was none to do.
    std::optional<Selection> undo();
    std::optional<Selection> redo();

    // What undo or redo would change now; none when there is nothing to do.
    std::optional<Change> undoChange() const;
    std::optional<Change> redoChange() const;
    // Where the last applied change fell.
    Change lastChange() const { return lastChange_; }

    // Counts every applied change, undo and redo too: a view compares it to know its picture is stale.
    std::uint64_t revision() const { return revision_; }

private:
    struct Step {
        Batch forward;
        std::string removed;
        Selection before;
        Selection after;
        EditKind kind = EditKind::other;
    };

    std::size_t gapLength() const { return gapEnd_ - gapStart_; }
    void moveGap(std::size_t position);
    void reserveGap(std::size_t bytes);
    std::string_view contiguous(std::size_t from, std::size_t to);
    // One replacement in place: the lines and counts round it are worked out again.
    void applyOne(std::size_t from, std::size_t to, std::string_view bytes);
    // Many: the text is built anew in one pass. The bytes they removed are appended to `removed`.
    void applyBatch(const Batch& batch, std::string* removed);
    void rebuildIndex();
    bool joinsLastStep(std::size_t from, std::size_t to, std::string_view bytes, EditKind kind) const;
    void record(Step step);

    std::string buffer_;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
    // Four bytes a line: the quick editor takes files of a few MiB, far below 4 GiB.
    std::vector<std::uint32_t> lineStarts_;
    QuickEditTally tally_;
    std::vector<Step> steps_;
    std::size_t done_ = 0;
    bool stepOpen_ = false;
    std::uint64_t revision_ = 0;
    Change lastChange_;
};
