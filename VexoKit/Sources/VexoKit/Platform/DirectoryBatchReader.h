// Folder entries batch by batch into one buffer that is kept for a whole tree walk (getdents64), so a walk
// over many folders allocates once and can stop between batches.
#pragma once

#include <cstddef>
#include <memory>

#include "VexoKit/Platform/FileSystem.h"

namespace vexo::fs {

struct RawDirectoryEntry {
    const char* name = nullptr; // valid until the next readBatch()
    EntryType type = EntryType::unknown;
    std::uint64_t inode = 0; // as the folder records it
};

class DirectoryBatchReader {
public:
    explicit DirectoryBatchReader(std::size_t bufferBytes = 65536);
    DirectoryBatchReader(const DirectoryBatchReader&) = delete;
    DirectoryBatchReader& operator=(const DirectoryBatchReader&) = delete;

    // Reads the next batch of the open folder. False at its end or when it cannot be read further
    // (error() then holds errno, else 0).
    bool readBatch(int directoryFd);
    // The next entry of the current batch ("." and ".." left out); false when the batch is used up.
    bool next(RawDirectoryEntry& entry);
    int error() const { return error_; }

private:
    std::unique_ptr<char[]> buffer_; // left uninitialised: the kernel fills what it reports
    std::size_t capacity_;
    std::size_t offset_ = 0;
    std::size_t filled_ = 0;
    int error_ = 0;
};

} // namespace vexo::fs
