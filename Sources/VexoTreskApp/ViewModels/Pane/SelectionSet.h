// A pane's selected ids. The ids of the rows it is over (the rows shown) are kept as bits at those rows'
// positions, so selecting or pruning 100,000 rows copies and hashes no string; any other id is kept as a
// string. It behaves as a set of ids: equality, lookup and iteration never depend on how an id is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VexoTreskApp/ViewModels/Pane/RowIDIndex.h"

namespace vexo::viewmodel {

class SelectionSet {
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

public:
    using OtherIDs = std::unordered_set<std::string, TextHash, std::equal_to<>>;
    using key_type = std::string;
    using value_type = std::string;
    using size_type = std::size_t;

    // Ids in the order of the rows' positions, then the others in no particular order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const_iterator() = default;
        reference operator*() const;
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.position_ == b.position_ && a.other_ == b.other_;
        }

    private:
        friend class SelectionSet;
        const_iterator(const SelectionSet* set, std::size_t position, OtherIDs::const_iterator other)
            : set_(set)
            , position_(position)
            , other_(other)
        {
        }
        const SelectionSet* set_ = nullptr;
        std::size_t position_ = 0; // below the set's position limit: a row; at it: `other_`
        OtherIDs::const_iterator other_;
    };
    using iterator = const_iterator;

    SelectionSet() = default;
    SelectionSet(std::initializer_list<std::string> ids);
    template <std::input_iterator Iterator>
    SelectionSet(Iterator first, Iterator last)
    {
        for (; first != last; ++first) {
            insert(std::string(*first));
        }
    }
    // Empty, over `rows`: their ids will be kept as positions.
    explicit SelectionSet(std::shared_ptr<const RowIDIndex> rows);

    std::size_t size() const { return positionCount_ + others_.size(); }
    bool empty() const { return size() == 0; }
    bool contains(std::string_view id) const;
    std::size_t count(std::string_view id) const { return contains(id) ? 1 : 0; }
    const_iterator find(std::string_view id) const;
    const_iterator begin() const;
    const_iterator end() const { return const_iterator(this, positionLimit(), others_.end()); }

    std::pair<const_iterator, bool> insert(std::string id);
    template <typename... Arguments>
    std::pair<const_iterator, bool> emplace(Arguments&&... arguments)
    {
        return insert(std::string(std::forward<Arguments>(arguments)...));
    }
    std::size_t erase(std::string_view id);
    // Removes every id; stays over the same rows.
    void clear();
    void reserve(std::size_t) {}

    friend bool operator==(const SelectionSet& a, const SelectionSet& b);

    // ---- By position in the rows the set is over

    const std::shared_ptr<const RowIDIndex>& rows() const { return rows_; }
    bool isOver(const RowIDIndex& rows) const { return rows_.get() == &rows; }
    // `position` indexes the rows the set is over.
    bool containsPosition(std::uint32_t position) const;
    // Calls `visit` with each position kept as a bit, ascending (an id repeated among the rows counts once, at
    // its first position).
    template <typename Visit>
    void forEachPosition(Visit&& visit) const
    {
        for (std::size_t position = nextPosition(0); position < positionLimit(); position = nextPosition(position + 1)) {
            visit(static_cast<std::uint32_t>(position));
        }
    }
    void insertPosition(std::uint32_t position);
    // Keeps the ids of the rows at `positions` of `rows` and drops every other; the set is over `rows`
    // afterwards. Returns the dropped ids that were kept as strings (the caller may free many elsewhere).
    OtherIDs keepOnly(const std::shared_ptr<const RowIDIndex>& rows, const std::vector<std::uint32_t>& positions);
    // The same, told where each row of `earlier` stands in `rows` (RowIDIndex::npos when gone): a set over
    // `earlier` moves its positions over without looking an id up.
    OtherIDs keepOnly(const std::shared_ptr<const RowIDIndex>& rows, const std::vector<std::uint32_t>& positions,
                      const RowIDIndex& earlier, const std::vector<std::uint32_t>& laterOfEarlier);

private:
    std::size_t positionLimit() const { return bits_.empty() ? 0 : rows_->size(); }
    // The first position at or after `from` with its bit set; positionLimit() when none.
    std::size_t nextPosition(std::size_t from) const;
    bool bitAt(std::uint32_t position) const
    {
        return position / 64 < bits_.size() && (bits_[position / 64] >> (position % 64) & 1u) != 0;
    }
    bool setBit(std::uint32_t position);

    std::shared_ptr<const RowIDIndex> rows_;
    std::vector<std::uint64_t> bits_; // empty, or one bit for each row of `rows_`
    std::size_t positionCount_ = 0;
    OtherIDs others_; // never an id of `rows_`
};

} // namespace vexo::viewmodel
