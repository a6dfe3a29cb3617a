// The immediate children of one open folder read into a single block of names, chunk by chunk, and work over
// them spread across a few threads: what the listing and the size reports share, so a folder of a million
// entries costs a few bytes per name instead of one allocation per name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoKit/Platform/DirectoryBatchReader.h"
#include "VexoKit/Platform/FileSystem.h"

namespace FolderChildren {

// A block of `capacityBytes` (nullptr and 0 for none) grown to hold at least `wantedBytes`, its first
// `usedBytes` kept; `capacityBytes` becomes the new block's size. Small blocks come from the C library; from
// a megabyte on a block is a mapping of its own, grown by moving its pages (the C library copies a block of
// its heap into a new one instead), and faulted in as huge pages. Throws std::bad_alloc.
void* growBlock(void* block, std::size_t usedBytes, std::size_t& capacityBytes, std::size_t wantedBytes);
void releaseBlock(void* block, std::size_t capacityBytes);

// Trivially copyable values in one growing block: a million names are written once, never copied as the
// block doubles.
template <typename T>
class GrowingArray {
    // A mapped block's pages then hold a whole number of values, so its size in values gives its size.
    static_assert(4096 % sizeof(T) == 0);

public:
    GrowingArray() = default;
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;
    GrowingArray(GrowingArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    GrowingArray& operator=(GrowingArray&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~GrowingArray() { releaseBlock(data_, capacity_ * sizeof(T)); }

    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    const T& operator[](std::size_t index) const { return data_[index]; }

    void append(const T* values, std::size_t count)
    {
        if (count > capacity_ - size_) {
            const std::size_t capacity = std::max({capacity_ * 2, size_ + count, 4096 / sizeof(T)});
            std::size_t bytes = capacity_ * sizeof(T);
            data_ = static_cast<T*>(growBlock(data_, size_ * sizeof(T), bytes, capacity * sizeof(T)));
            capacity_ = bytes / sizeof(T);
        }
        if (count > 0) {
            std::memcpy(data_ + size_, values, count * sizeof(T));
        }
        size_ += count;
    }
    void push_back(const T& value) { append(&value, 1); }
    void clear() { size_ = 0; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Names with the type and inode number the folder records for each, in the order the file system returned them.
class NameBlock {
public:
    std::size_t size() const { return types_.size(); }
    bool empty() const { return types_.size() == 0; }
    // NUL-terminated, valid until the block is cleared or grows.
    const char* name(std::size_t index) const { return names_.data() + start(index); }
    std::string_view nameView(std::size_t index) const
    {
        return {names_.data() + start(index), offsets_[index] - start(index) - 1};
    }
    vexo::fs::EntryType type(std::size_t index) const { return types_[index]; }
    std::uint64_t inode(std::size_t index) const { return inodes_[index]; }

    void add(std::string_view name, vexo::fs::EntryType type, std::uint64_t inode = 0);
    void clear();

private:
    std::size_t start(std::size_t index) const { return index == 0 ? 0 : offsets_[index - 1]; }

    GrowingArray<char> names_;            // each name followed by its NUL
    GrowingArray<std::size_t> offsets_;   // where each name starts after the first; one per name
    GrowingArray<vexo::fs::EntryType> types_;
    GrowingArray<std::uint64_t> inodes_;
};

// Reads the folder's next children into `block` until it holds `limit` names or the folder ends. Children
// that `keep` refuses are passed over. True while more may follow. Throws std::system_error (errno, `folder`)
// when the folder cannot be read further.
bool readNames(int directoryFd, const std::string& folder, vexo::fs::DirectoryBatchReader& reader, NameBlock& block,
               std::size_t limit, const std::function<bool(std::string_view name)>& keep);

// Calls `work(begin, end)` over [0, count) in consecutive parts on up to eight threads (the calling thread
// takes the first part); below `perThread` items a part, fewer threads. Returns when every part is done; the
// first exception of any part is rethrown.
void forEachPart(std::size_t count, std::size_t perThread,
                 const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work);
// How many parts forEachPart makes of `count` items.
std::size_t partCount(std::size_t count, std::size_t perThread);

} // namespace FolderChildren
