// The id table of a set of rows.
#include "VexoTreskApp/ViewModels/Pane/RowIDIndex.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>

namespace vexo::viewmodel {

namespace {

std::uint64_t hashOf(std::string_view id)
{
    return std::hash<std::string_view>{}(id);
}

std::uint32_t tagOf(std::uint64_t hash)
{
    // The high 32 bits form the tag, while the slot comes from the low bits through the mask, so a
    // tag match is seldom implied by a shared slot.
    return static_cast<std::uint32_t>(hash >> 32);
}

} // namespace

RowIDIndex::RowIDIndex()
    : RowIDIndex(std::make_shared<const EntryRows>())
{
}

RowIDIndex::RowIDIndex(std::shared_ptr<const EntryRows> rows)
    : rows_(std::move(rows))
{
    const EntryRows& all = *rows_;
    // npos marks an empty slot, so every real position must stay below it.
    if (all.size() >= npos) {
        throw std::length_error("too many rows for a row index");
    }
    // At most three quarters full.
    slots_.resize(std::bit_ceil(std::max<std::size_t>(4, all.size() + all.size() / 3 + 1)));
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t position = 0; position < all.size(); ++position) {
        const std::string& id = all[position].id();
        const std::uint64_t hash = hashOf(id);
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.position == npos) {
                slot = Slot{position, tag};
                break;
            }
            // Repeated id: the slot keeps the first position, and the later one records it in
            // firstWithSameID_.
            if (slot.hashTag == tag && all[slot.position].id() == id) {
                // Built on the first repeat only, as the identity, so positions without repeats
                // map to themselves.
                if (firstWithSameID_.empty()) {
                    firstWithSameID_.resize(all.size());
                    for (std::uint32_t i = 0; i < all.size(); ++i) {
                        firstWithSameID_[i] = i;
                    }
                }
                firstWithSameID_[position] = slot.position;
                break;
            }
        }
    }
}

std::uint32_t RowIDIndex::find(std::string_view id) const
{
    const EntryRows& all = *rows_;
    const std::uint64_t hash = hashOf(id);
    const std::uint32_t tag = tagOf(hash);
    const std::size_t mask = slots_.size() - 1;
    // Probing stops at the first empty slot; the constructor always leaves one.
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.position == npos) {
            return npos;
        }
        if (slot.hashTag == tag && all[slot.position].id() == id) {
            return slot.position;
        }
    }
}

std::size_t RowIDIndex::memoryBytes() const
{
    // Counts capacity rather than size, since that is what the vectors hold.
    return slots_.capacity() * sizeof(Slot) + firstWithSameID_.capacity() * sizeof(std::uint32_t);
}

} // namespace vexo::viewmodel
