// What a quick-edit save came to, and what tells that the file changed on disk since the editor read it: a
// save never overwrites another program's change without asking.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace vexo::viewmodel {

// The file as it was seen: the same inode with the same size and modification time is taken as unchanged.
struct QuickEditDiskStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;

    // What the file at `path` is now (links followed); nothing when it cannot be seen. Touches the disk.
    static std::optional<QuickEditDiskStamp> of(const std::string& path);

    friend bool operator==(const QuickEditDiskStamp&, const QuickEditDiskStamp&) = default;
};

enum class QuickEditSaveMode {
    unlessChangedOnDisk, // the file must still be as the editor read it (or as it last saved it)
    overwrite,           // the user chose to replace another program's change
};

struct QuickEditSaveOutcome {
    enum class Kind { saved, failed, changedOnDisk };
    Kind kind = Kind::saved;
    // For a failure: what the engine threw.
    std::exception_ptr error;
};

} // namespace vexo::viewmodel
