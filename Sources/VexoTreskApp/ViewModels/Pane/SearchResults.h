// What a pane's search shows instead of the listing: the rows a search engine found, or (the first answer
// of a name search, the current folder's own matches) positions into the listing, so that answer copies
// no row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "VexoTreskApp/ViewModels/Pane/VisibleEntries.h"

namespace vexo::viewmodel {

class SearchResults {
public:
    static SearchResults ofRows(std::shared_ptr<const EntryRows> rows)
    {
        SearchResults results;
        results.rows_ = std::move(rows);
        return results;
    }
    // `positions` index `listing`, in the order the results are given.
    static SearchResults ofListing(std::shared_ptr<const EntryRows> listing, std::vector<std::uint32_t> positions)
    {
        SearchResults results;
        results.rows_ = std::move(listing);
        results.positions_ = std::move(positions);
        results.isListingSubset_ = true;
        return results;
    }

    std::size_t size() const { return isListingSubset_ ? positions_.size() : rows_->size(); }
    bool empty() const { return size() == 0; }
    const FileEntry& operator[](std::size_t i) const { return (*rows_)[isListingSubset_ ? positions_[i] : i]; }
    bool isListingSubset() const { return isListingSubset_; }
    const std::shared_ptr<const EntryRows>& rows() const { return rows_; }
    const std::vector<std::uint32_t>& positions() const { return positions_; }
    EntryRows copyRows() const
    {
        EntryRows copy;
        copy.reserve(size());
        for (std::size_t i = 0; i < size(); ++i) {
            copy.push_back((*this)[i]);
        }
        return copy;
    }

private:
    SearchResults() = default;
    std::shared_ptr<const EntryRows> rows_ = std::make_shared<const EntryRows>();
    std::vector<std::uint32_t> positions_;
    bool isListingSubset_ = false;
};

} // namespace vexo::viewmodel
