// The immediate children of one open folder read into a single block of names, chunk by chunk, and work over
// them spread across a few threads: what the listing and the size reports share, so a folder of a million
// entries costs a few bytes per name instead of one allocation per name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/DirectoryBatchReader.h"
#include "VexoKit/Platform/FileSystem.h"

namespace FolderChildren {

// Names with the type the folder records for each, in the order the file system returned them.
class NameBlock {
public:
    std::size_t size() const { return types_.size(); }
    bool empty() const { return types_.empty(); }
    // NUL-terminated, valid until the block is cleared or grows.
    const char* name(std::size_t index) const { return names_.data() + offsets_[index]; }
    std::string_view nameView(std::size_t index) const
    {
        return {names_.data() + offsets_[index], offsets_[index + 1] - offsets_[index] - 1};
    }
    vexo::fs::EntryType type(std::size_t index) const { return types_[index]; }

    void add(std::string_view name, vexo::fs::EntryType type);
    void clear();

private:
    std::string names_;                     // each name followed by its NUL
    std::vector<std::size_t> offsets_{0};   // where each name starts; one more than there are names
    std::vector<vexo::fs::EntryType> types_;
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
