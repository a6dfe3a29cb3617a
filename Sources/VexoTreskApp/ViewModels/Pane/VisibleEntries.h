// The rows a pane shows: positions into the rows they come from (a listing or a search's results), so the
// filter box never copies a row. Read on the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VexoTreskCore/Engine/FastDirectoryEngine.h"
#include "VexoTreskCore/Models/FileEntry.h"

namespace vexo::viewmodel {

using EntryRows = std::vector<FileEntry>;

class VisibleEntries {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = FileEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const FileEntry*;
        using reference = const FileEntry&;

        Iterator() = default;
        reference operator*() const { return (*view_)[at_]; }
        pointer operator->() const { return &(*view_)[at_]; }
        Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++at_;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

    private:
        friend class VisibleEntries;
        Iterator(const VisibleEntries* view, std::size_t at)
            : view_(view)
            , at_(at)
        {
        }
        const VisibleEntries* view_ = nullptr;
        std::size_t at_ = 0;
    };

    VisibleEntries() = default;
    // `positions` index `source`; the view shares the rows, so they outlive a newer listing until rebuilt.
    VisibleEntries(std::shared_ptr<const EntryRows> source, std::vector<std::uint32_t> positions)
        : source_(std::move(source))
        , positions_(std::make_shared<const std::vector<std::uint32_t>>(std::move(positions)))
    {
    }

    std::size_t size() const { return positions_->size(); }
    bool empty() const { return positions_->empty(); }
    const FileEntry& operator[](std::size_t i) const { return (*source_)[(*positions_)[i]]; }
    const std::string& idAt(std::size_t i) const { return (*this)[i].id(); }
    // Where row `i` stands in its source.
    std::uint32_t sourcePosition(std::size_t i) const { return (*positions_)[i]; }
    const std::vector<std::uint32_t>& positions() const { return *positions_; }
    // The positions as shared with this view's copies: the same pointer, the same rows in the same places.
    const std::shared_ptr<const std::vector<std::uint32_t>>& sharedPositions() const { return positions_; }
    const std::shared_ptr<const EntryRows>& source() const { return source_; }

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, positions_->size()); }

    // A copy of the shown rows, for the few callers that need a vector (grouping, operations).
    EntryRows copyRows() const { return EntryRows(begin(), end()); }
    // Bytes the view holds beyond the rows themselves.
    std::size_t memoryBytes() const { return positions_->capacity() * sizeof(std::uint32_t); }

private:
    std::shared_ptr<const EntryRows> source_;
    // Shared between copies: a view is copied whole where the rows stay and only their values change.
    std::shared_ptr<const std::vector<std::uint32_t>> positions_ = std::make_shared<const std::vector<std::uint32_t>>();
};

// The positions of `order` (a sorted order of `rows`) whose rows pass `filter` and the type strip, in that
// order: the same rows, in the same order, as filtering then sorting. The filter sees the rows in listing
// order, as the engine's does (an expression that runs out of time fails the rows after it in that order).
std::vector<std::uint32_t> keptInOrder(const EntryRows& rows, const std::vector<std::uint32_t>& order,
                                       FastDirectoryEngine::RowFilter& filter, QuickTypeFilter type);

} // namespace vexo::viewmodel
