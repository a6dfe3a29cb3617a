// The selected ids as bits over the rows shown, with the rest as strings.
#include "VexoTreskApp/ViewModels/Pane/SelectionSet.h"

#include <algorithm>
#include <bit>

namespace vexo::viewmodel {

namespace {

std::size_t wordsFor(std::size_t rows)
{
    // Rounded up: 65 rows need 2 words.
    return (rows + 63) / 64;
}

std::size_t countBits(const std::vector<std::uint64_t>& words)
{
    std::size_t count = 0;
    for (const std::uint64_t word : words) {
        count += static_cast<std::size_t>(std::popcount(word));
    }
    return count;
}

} // namespace

// ---- Iteration

SelectionSet::const_iterator::reference SelectionSet::const_iterator::operator*() const
{
    // Positions come first, in ascending bit order, then the ids kept as strings; positionLimit
    // marks the switch.
    if (position_ < set_->positionLimit()) {
        return set_->rows_->rows()[position_].id();
    }
    return *other_;
}

SelectionSet::const_iterator& SelectionSet::const_iterator::operator++()
{
    if (position_ < set_->positionLimit()) {
        // Moves on to the next set bit after the current one.
        position_ = set_->nextPosition(position_ + 1);
    } else {
        ++other_;
    }
    return *this;
}

SelectionSet::const_iterator SelectionSet::begin() const
{
    // Starts at the first set bit, or directly at the strings when no bit is set.
    return const_iterator(this, nextPosition(0), others_.begin());
}

std::size_t SelectionSet::nextPosition(std::size_t from) const
{
    const std::size_t limit = positionLimit();
    if (from >= limit) {
        return limit;
    }
    std::size_t word = from / 64;
    // Masks off the bits below `from` in its word. Example: from = 70 reads word 1 without its
    // lowest 6 bits.
    std::uint64_t bits = bits_[word] & (~std::uint64_t{0} << (from % 64));
    // Skips empty words; running past the last one returns the limit, which moves iteration to the
    // strings.
    while (bits == 0) {
        if (++word == bits_.size()) {
            return limit;
        }
        bits = bits_[word];
    }
    return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
}

// ---- As a set of ids

SelectionSet::SelectionSet(std::initializer_list<std::string> ids)
{
    for (const std::string& id : ids) {
        insert(id);
    }
}

SelectionSet::SelectionSet(std::shared_ptr<const RowIDIndex> rows)
    : rows_(std::move(rows))
{
}

bool SelectionSet::contains(std::string_view id) const
{
    // An id the rows contain is answered by its bit alone; the strings are consulted only for ids
    // outside the rows, or when no bit is set.
    if (positionCount_ > 0) {
        if (const std::uint32_t position = rows_->find(id); position != RowIDIndex::npos) {
            return bitAt(position);
        }
    }
    return others_.find(id) != others_.end();
}

SelectionSet::const_iterator SelectionSet::find(std::string_view id) const
{
    if (positionCount_ > 0) {
        if (const std::uint32_t position = rows_->find(id); position != RowIDIndex::npos) {
            // The iterator carries others_.begin(), so stepping past the last bit continues into
            // the strings.
            return bitAt(position) ? const_iterator(this, position, others_.begin()) : end();
        }
    }
    const auto other = others_.find(id);
    // A string id's iterator sits at positionLimit, which marks it as being past the bits.
    return other == others_.end() ? end() : const_iterator(this, positionLimit(), other);
}

std::pair<SelectionSet::const_iterator, bool> SelectionSet::insert(std::string id)
{
    // This checks rows_ rather than positionCount_, so the first id found in the rows still
    // becomes a bit.
    if (rows_) {
        if (const std::uint32_t position = rows_->find(id); position != RowIDIndex::npos) {
            const bool added = setBit(position);
            return {const_iterator(this, position, others_.begin()), added};
        }
    }
    const auto [other, added] = others_.insert(std::move(id));
    // Inserting may have grown the bits: the iterator is made afterwards.
    return {const_iterator(this, positionLimit(), other), added};
}

std::size_t SelectionSet::erase(std::string_view id)
{
    if (positionCount_ > 0) {
        if (const std::uint32_t position = rows_->find(id); position != RowIDIndex::npos) {
            if (!bitAt(position)) {
                return 0;
            }
            // Clears the bit; bits_ keeps its length.
            bits_[position / 64] &= ~(std::uint64_t{1} << (position % 64));
            --positionCount_;
            return 1;
        }
    }
    if (const auto other = others_.find(id); other != others_.end()) {
        others_.erase(other);
        return 1;
    }
    return 0;
}

void SelectionSet::clear()
{
    // With bits_ emptied, setBit sizes it again on the next insert.
    bits_.clear();
    positionCount_ = 0;
    others_.clear();
}

bool operator==(const SelectionSet& a, const SelectionSet& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // Same rows and count: compare the words, treating words one set has not yet allocated as
    // zero.
    if (a.rows_ == b.rows_ && a.positionCount_ == b.positionCount_) {
        const std::size_t words = std::max(a.bits_.size(), b.bits_.size());
        for (std::size_t word = 0; word < words; ++word) {
            const std::uint64_t left = word < a.bits_.size() ? a.bits_[word] : 0;
            const std::uint64_t right = word < b.bits_.size() ? b.bits_[word] : 0;
            if (left != right) {
                return false;
            }
        }
        return a.others_ == b.others_;
    }
    // Otherwise equal sizes and every id of `a` found in `b` prove equality.
    return std::all_of(a.begin(), a.end(), [&](const std::string& id) { return b.contains(id); });
}

// ---- By position

bool SelectionSet::setBit(std::uint32_t position)
{
    if (bits_.empty()) {
        // The words are allocated lazily, sized to the rows, on the first bit set.
        bits_.resize(wordsFor(rows_->size()));
    }
    std::uint64_t& word = bits_[position / 64];
    const std::uint64_t bit = std::uint64_t{1} << (position % 64);
    if ((word & bit) != 0) {
        return false;
    }
    word |= bit;
    ++positionCount_;
    return true;
}

bool SelectionSet::containsPosition(std::uint32_t position) const
{
    // canonical maps a repeated id's position onto its first one, where the bit lives.
    return positionCount_ > 0 && bitAt(rows_->canonical(position));
}

void SelectionSet::insertPosition(std::uint32_t position)
{
    setBit(rows_->canonical(position));
}

SelectionSet::OtherIDs SelectionSet::keepOnly(const std::shared_ptr<const RowIDIndex>& rows,
                                              const std::vector<std::uint32_t>& positions)
{
    OtherIDs dropped;
    // An empty selection just adopts the new rows.
    if (empty()) {
        rows_ = rows;
        bits_.clear();
        return dropped;
    }
    // Starts as a mask of the shown positions, each moved onto its canonical position.
    std::vector<std::uint64_t> kept(wordsFor(rows->size()), 0);
    for (const std::uint32_t position : positions) {
        const std::uint32_t first = rows->canonical(position);
        kept[first / 64] |= std::uint64_t{1} << (first % 64);
    }
    // Same rows: keep only the selected bits that are also shown.
    if (rows_ == rows) {
        // Ids kept as strings are not among these rows, so none of them is shown.
        for (std::size_t word = 0; word < kept.size(); ++word) {
            kept[word] &= word < bits_.size() ? bits_[word] : 0;
        }
    } else {
        // New rows: each selected id, from its old bit or its string, is looked up in the new rows
        // and kept if shown.
        std::vector<std::uint64_t> shown = std::move(kept);
        kept.assign(shown.size(), 0);
        for (const std::string& id : *this) {
            const std::uint32_t position = rows->find(id);
            if (position != RowIDIndex::npos && (shown[position / 64] >> (position % 64) & 1u) != 0) {
                kept[position / 64] |= std::uint64_t{1} << (position % 64);
            }
        }
        rows_ = rows;
    }
    // All string ids are dropped and handed back to the caller.
    dropped = std::move(others_);
    others_ = OtherIDs();
    // The count is rebuilt from the kept bits.
    positionCount_ = countBits(kept);
    bits_ = std::move(kept);
    return dropped;
}

SelectionSet::OtherIDs SelectionSet::keepOnly(const std::shared_ptr<const RowIDIndex>& rows,
                                              const std::vector<std::uint32_t>& positions,
                                              const RowIDIndex& earlier,
                                              const std::vector<std::uint32_t>& laterOfEarlier)
{
    // Takes the general path unless the selection's bits are over `earlier`, the rows really
    // change, and the map covers every earlier row.
    if (empty() || rows_.get() != &earlier || rows_ == rows || laterOfEarlier.size() != earlier.size()) {
        return keepOnly(rows, positions);
    }
    std::vector<std::uint64_t> shown(wordsFor(rows->size()), 0);
    for (const std::uint32_t position : positions) {
        const std::uint32_t first = rows->canonical(position);
        shown[first / 64] |= std::uint64_t{1} << (first % 64);
    }
    std::vector<std::uint64_t> kept(shown.size(), 0);
    for (std::size_t word = 0; word < bits_.size(); ++word) {
        // `bits &= bits - 1` clears the lowest set bit, so each selected position is visited once.
        for (std::uint64_t bits = bits_[word]; bits != 0; bits &= bits - 1) {
            // bits is nonzero here, so the trailing-zero count is defined.
            const std::size_t position = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            // The earlier-to-later map from diffShownRows replaces a string lookup per selected
            // row.
            const std::uint32_t later = laterOfEarlier[position];
            if (later == RowIDIndex::npos) {
                continue;
            }
            const std::uint32_t first = rows->canonical(later);
            if ((shown[first / 64] >> (first % 64) & 1u) != 0) {
                kept[first / 64] |= std::uint64_t{1} << (first % 64);
            }
        }
    }
    // An id kept as a string may be one of the new rows (selected before its listing arrived).
    for (const std::string& id : others_) {
        const std::uint32_t position = rows->find(id);
        if (position != RowIDIndex::npos && (shown[position / 64] >> (position % 64) & 1u) != 0) {
            kept[position / 64] |= std::uint64_t{1} << (position % 64);
        }
    }
    // As in the general path, the strings are handed back and the bits and count are replaced.
    rows_ = rows;
    OtherIDs dropped = std::move(others_);
    others_ = OtherIDs();
    positionCount_ = countBits(kept);
    bits_ = std::move(kept);
    return dropped;
}

} // namespace vexo::viewmodel
