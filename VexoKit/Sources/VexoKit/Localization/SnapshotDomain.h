// Immutable values that many threads read without a lock and few threads replace.
// A reader opens a ReadSection and may use every value it reads until the section closes; a replaced
// value is freed once no section that could have seen it is open. (A small read-copy-update: readers
// never block, and no reference count of the value itself is touched per read.)
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace vexo::localization {

class SnapshotDomain {
public:
    SnapshotDomain() = default;
    SnapshotDomain(const SnapshotDomain&) = delete;
    SnapshotDomain& operator=(const SnapshotDomain&) = delete;

    class ReadSection {
    public:
        explicit ReadSection(const SnapshotDomain& domain) : domain_(domain)
        {
            domain_.readers_.fetch_add(1, std::memory_order_seq_cst);
        }
        ~ReadSection();
        ReadSection(const ReadSection&) = delete;
        ReadSection& operator=(const ReadSection&) = delete;

    private:
        const SnapshotDomain& domain_;
    };

    // One published value of type T, or none.
    template <typename T>
    class Cell {
    public:
        // Valid until `section` closes.
        const T* read(const ReadSection& section) const
        {
            (void)section;
            return current_.load(std::memory_order_seq_cst);
        }
        // Writers must be serialised by the caller.
        void publish(SnapshotDomain& domain, std::shared_ptr<const T> value)
        {
            std::shared_ptr<const T> previous = std::move(owner_);
            owner_ = std::move(value);
            current_.store(owner_.get(), std::memory_order_seq_cst);
            domain.retire(std::move(previous));
        }

    private:
        std::atomic<const T*> current_{nullptr};
        std::shared_ptr<const T> owner_;
    };

private:
    // Frees the value now when no section is open, else once the last open section has closed.
    void retire(std::shared_ptr<const void> value);
    void reclaimIfQuiet() const;

    mutable std::atomic<std::size_t> readers_{0};
    mutable std::atomic<bool> hasRetired_{false};
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<const void>> retired_;
};

} // namespace vexo::localization
