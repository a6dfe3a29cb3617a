// The journal of a batch rename in one folder: written whole before the first move and removed after the
// last, so that a rename cut short by a crash is finished by the next look at the folder or the next start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/FileSystem.h"

namespace BatchRenameEngine::journal {

// One move inside the folder. The moving item's inode tells, after a crash, whether the move was made.
struct Step {
    std::string from;
    std::string to;
    std::uint64_t inode = 0;
};

// The hidden name an item of a swap or a cycle waits under: ".vexotresk-rename-", a UUID and ".tmp".
std::string makeTemporaryName();
bool isTemporaryName(std::string_view name);
// The names journals take inside the folder they concern: ".vexotresk-rename-<UUID>.journal".
bool isJournalName(std::string_view name);
// Where the journal of a folder that refuses new entries goes: in its parent, "." + the folder's name +
// ".vexotresk-rename.journal". Empty for the root folder.
std::string besideJournalPath(const std::string& folder);

// 0 or the errno value; never replaces what is at `to`.
int renameInFolder(int folderFd, const std::string& from, const std::string& to);

// A journal in force: written, flushed and locked. The lock tells other processes (and other threads)
// that the rename is alive; a crash releases it. Recorded in the per-user registry so that the next
// start of a program finds it.
class ActiveJournal {
public:
    // Throws std::system_error when neither the folder nor its parent takes the journal.
    ActiveJournal(const std::string& folder, int folderFd, const std::vector<Step>& steps);
    // Leaves the journal in place: an item still waits under a temporary name that it names.
    ~ActiveJournal() = default;
    ActiveJournal(const ActiveJournal&) = delete;
    ActiveJournal& operator=(const ActiveJournal&) = delete;

    // The rename is complete (or fully undone): the journal and its registry entry go.
    void remove() noexcept;

private:
    std::string path_;
    std::string registryEntry_;
    vexo::fs::UniqueFd fd_;
};

// Finishes the renames whose journals lie in the folder or beside it and are not held by a live rename.
// Returns how many journals were completed and removed. Never throws.
std::size_t finishInFolder(const std::string& folder) noexcept;
// The same for every journal the registry knows of.
std::size_t finishRegistered() noexcept;

} // namespace BatchRenameEngine::journal
