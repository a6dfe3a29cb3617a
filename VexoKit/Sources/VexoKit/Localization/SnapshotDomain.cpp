#include "VexoKit/Localization/SnapshotDomain.h"

namespace vexo::localization {

SnapshotDomain::ReadSection::~ReadSection()
{
    if (domain_.readers_.fetch_sub(1, std::memory_order_seq_cst) == 1
        && domain_.hasRetired_.load(std::memory_order_seq_cst)) {
        domain_.reclaimIfQuiet();
    }
}

void SnapshotDomain::retire(std::shared_ptr<const void> value)
{
    if (!value) {
        return;
    }
    std::lock_guard lock(mutex_);
    // The value was unpublished before this check, so a section opened after it cannot see the value.
    if (readers_.load(std::memory_order_seq_cst) == 0) {
        return; // freed as `value` goes out of scope
    }
    retired_.push_back(std::move(value));
    hasRetired_.store(true, std::memory_order_seq_cst);
}

void SnapshotDomain::reclaimIfQuiet() const
{
    std::vector<std::shared_ptr<const void>> freed;
    {
        // Never make a reader wait: what stays behind is freed when a later section closes.
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock() || readers_.load(std::memory_order_seq_cst) != 0) {
            return;
        }
        freed.swap(retired_);
        hasRetired_.store(false, std::memory_order_seq_cst);
    }
}

} // namespace vexo::localization
