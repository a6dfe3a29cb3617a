// Where each id stands in one set of rows (a listing or a search's results). Made once per set of rows, off
// the main thread, so a selection can keep positions instead of copies of the ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "VexoTreskCore/Models/FileEntry.h"

namespace vexo::viewmodel {

using EntryRows = std::vector<FileEntry>;

class RowIDIndex {
public:
    static constexpr std::uint32_t npos = std::numeric_limits<std::uint32_t>::max();

    // Over no rows.
    RowIDIndex();
    // The rows are shared: their ids must not change while the index lives (other fields may).
    explicit RowIDIndex(std::shared_ptr<const EntryRows> rows);

    const EntryRows& rows() const { return *rows_; }
    const std::shared_ptr<const EntryRows>& sharedRows() const { return rows_; }
    std::size_t size() const { return rows_->size(); }

    // The first position whose row has this id; npos when none has.
    std::uint32_t find(std::string_view id) const;
    // The first position whose row has the same id as the row at `position` (ids rarely repeat, but a
    // selection holds each id once).
    std::uint32_t canonical(std::uint32_t position) const
    {
        return firstWithSameID_.empty() ? position : firstWithSameID_[position];
    }
    // Whether some id stands at more than one position.
    bool hasRepeatedIDs() const { return !firstWithSameID_.empty(); }
    // Bytes held beyond the rows.
    std::size_t memoryBytes() const;

private:
    struct Slot {
        std::uint32_t position = npos;
        std::uint32_t hashTag = 0; // the hash's high bits: most probes skip a row without reading its id
    };

    std::shared_ptr<const EntryRows> rows_;
    std::vector<Slot> slots_; // open addressing, linear probing; a power of two long
    std::vector<std::uint32_t> firstWithSameID_; // empty unless some id repeats
};

} // namespace vexo::viewmodel
