/*
 * Provides the storage and threading beneath NameBlock and forEachPart. growBlock and releaseBlock
 * back each GrowingArray: blocks under 1 MiB use realloc and free, and larger ones are anonymous
 * mappings grown with mremap. readNames fills a NameBlock from a DirectoryBatchReader, taking
 * entries already buffered before it asks for another batch. forEachPart runs slices of a range on
 * jthreads and keeps each part's exception, rethrowing one only after every thread has joined.
 */
#include "VexoTreskCore/Engine/FolderChildren.h"
#include "VexoTreskCore/Engine/EngineThreads.h"

#include <sys/mman.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

namespace FolderChildren {

namespace {

constexpr std::size_t kMaxThreads = 8;

// Threshold for switching to a mapping: 1 MiB.
constexpr std::size_t kMappedBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kPageBytes = 4096;

} // namespace

void* growBlock(void* block, std::size_t usedBytes, std::size_t& capacityBytes, std::size_t wantedBytes)
{
    if (wantedBytes < kMappedBlockBytes) {
        void* grown = std::realloc(block, wantedBytes);
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        capacityBytes = wantedBytes;
        return grown;
    }
    // Rounds up to whole pages, so a wish of 1,048,577 bytes maps 257 pages, or 1,052,672 bytes.
    const std::size_t mappedBytes = (wantedBytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    void* grown = capacityBytes >= kMappedBlockBytes
        ? ::mremap(block, capacityBytes, mappedBytes, MREMAP_MAYMOVE)
        : ::mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Moving from the heap to a first mapping: the used bytes are copied over and the heap block
    // freed.
    if (capacityBytes < kMappedBlockBytes) {
        if (usedBytes > 0) {
            std::memcpy(grown, block, usedBytes);
        }
        std::free(block);
    }
    capacityBytes = mappedBytes;
    // The advice covers the whole mapping: advice on a part of it would split it in two, and a mapping
    // in two parts can no longer be moved whole.
    ::madvise(grown, mappedBytes, MADV_HUGEPAGE);
    return grown;
}

void releaseBlock(void* block, std::size_t capacityBytes)
{
    // Which path releases the block depends only on its capacity, the same test growBlock used to
    // allocate it.
    if (capacityBytes >= kMappedBlockBytes) {
        ::munmap(block, capacityBytes);
    } else {
        std::free(block);
    }
}

// Each offset is the end of its name plus the NUL. For "a" then "bc": names_ holds "a\0bc\0" and
// offsets are 2 and 5, so nameView(1) starts at 2 with length 5-2-1=2.
void NameBlock::add(std::string_view name, vexo::fs::EntryType type, std::uint64_t inode)
{
    inodes_.push_back(inode);
    names_.append(name.data(), name.size());
    names_.push_back('\0');
    offsets_.push_back(names_.size());
    types_.push_back(type);
}

void NameBlock::clear()
{
    names_.clear();
    offsets_.clear();
    types_.clear();
    inodes_.clear();
}

bool readNames(int directoryFd, const std::string& folder, vexo::fs::DirectoryBatchReader& reader, NameBlock& block,
               std::size_t limit, const std::function<bool(std::string_view name)>& keep)
{
    for (;;) {
        vexo::fs::RawDirectoryEntry entry;
        // Size is tested before next(), so no entry is taken from the reader and then dropped at
        // the limit.
        while (block.size() < limit && reader.next(entry)) {
            const std::string_view name(entry.name);
            if (!keep || keep(name)) {
                block.add(name, entry.type, entry.inode);
            }
        }
        if (block.size() >= limit) {
            return true;
        }
        // A false return with error 0 means the folder has ended.
        if (!reader.readBatch(directoryFd)) {
            if (reader.error() != 0) {
                throw std::system_error(reader.error(), std::generic_category(), folder);
            }
            return false;
        }
    }
}

std::size_t partCount(std::size_t count, std::size_t perThread)
{
    const std::size_t hardware = EngineThreads::usableProcessors();
    // Count 1000 with perThread 300 gives 1000/300+1=4 parts, then capped by processors and 8.
    // Count 0 gives one part, and a perThread of 0 counts as 1.
    return std::min({hardware, kMaxThreads, count / std::max<std::size_t>(perThread, 1) + 1});
}

void forEachPart(std::size_t count, std::size_t perThread,
                 const std::function<void(std::size_t part, std::size_t begin, std::size_t end)>& work)
{
    const std::size_t parts = partCount(count, perThread);
    // Ceiling division, so later parts can be short or empty: count 10 in 4 parts gives per 3 and
    // ranges [0,3), [3,6), [6,9), [9,10).
    const std::size_t per = (count + parts - 1) / parts;
    // One slot per part, so the threads never write the same element.
    std::vector<std::exception_ptr> failures(parts);
    auto runPart = [&](std::size_t part) {
        const std::size_t begin = std::min(count, part * per);
        try {
            work(part, begin, std::min(count, begin + per));
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    {
        // The jthreads join when this scope ends, so every part is finished before failures is
        // read.
        std::vector<std::jthread> workers;
        workers.reserve(parts);
        for (std::size_t part = 1; part < parts; ++part) {
            workers.emplace_back(runPart, part);
        }
        runPart(0);
    }
    // The failure of the lowest-numbered part is rethrown, and any others are dropped.
    for (const auto& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

} // namespace FolderChildren
