/*
 * Walks getdents64 records held in a buffer that the caller keeps. readBatch refills the buffer
 * from the folder's descriptor and resets the cursor. next then steps from record to record by
 * each record's length and skips "." and "..". An entry's name points into the buffer, so the next
 * readBatch overwrites it.
 */
#include "VexoKit/Platform/DirectoryBatchReader.h"
#include "VexoKit/System/VexoMainThreadMark.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vexo::fs {

namespace {

// The kernel's record for getdents64; the name follows the fixed part.
struct Dirent64Header {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
};
// The name starts right after d_type: 8 + 8 + 2 + 1 = 19 bytes into each record.
constexpr std::size_t kNameOffset = offsetof(Dirent64Header, d_type) + 1;

EntryType entryType(unsigned char type)
{
    switch (type) {
    case DT_REG: return EntryType::file;
    case DT_DIR: return EntryType::directory;
    case DT_LNK: return EntryType::symlink;
    case DT_UNKNOWN: return EntryType::unknown;
    default: return EntryType::other;
    }
}

} // namespace

// The buffer is never smaller than 4096 bytes; a request for 1000 gets 4096.
DirectoryBatchReader::DirectoryBatchReader(std::size_t bufferBytes)
    : buffer_(new char[bufferBytes < 4096 ? 4096 : bufferBytes]), capacity_(bufferBytes < 4096 ? 4096 : bufferBytes)
{
}

bool DirectoryBatchReader::readBatch(int directoryFd)
{
    vexo::assertNotOnMainThread("vexo::fs::DirectoryBatchReader::readBatch");
    // The cursor and the error are cleared first, so a failed or empty read leaves next() with
    // nothing to return.
    offset_ = 0;
    filled_ = 0;
    error_ = 0;
    for (;;) {
        // EINTR retries; any other error stops with errno saved. A return of 0 means the folder's
        // end.
        const long got = ::syscall(SYS_getdents64, directoryFd, buffer_.get(), capacity_);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error_ = errno;
            return false;
        }
        filled_ = static_cast<std::size_t>(got);
        return got > 0;
    }
}

bool DirectoryBatchReader::next(RawDirectoryEntry& entry)
{
    while (offset_ < filled_) {
        Dirent64Header header;
        // The header is copied out rather than cast, since a record inside the byte buffer need
        // not be aligned for the header type.
        std::memcpy(&header, buffer_.get() + offset_, sizeof header);
        const char* name = buffer_.get() + offset_ + kNameOffset;
        if (header.d_reclen == 0) {
            filled_ = offset_; // a malformed record: nothing after it can be trusted
            return false;
        }
        offset_ += header.d_reclen;
        // Matches exactly "." and "..". Names such as ".a" or "..." are returned.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        entry.name = name;
        entry.type = entryType(header.d_type);
        entry.inode = header.d_ino;
        return true;
    }
    return false;
}

} // namespace vexo::fs
