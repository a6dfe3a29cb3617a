// The reports of the commands that look at folders, volumes and archives. Each runs its engine call to the
// end before printing, so a throwing call leaves nothing half printed.
#pragma once

#include <ostream>
#include <string>

namespace CLIFolderReports {

inline constexpr int kMaxConcurrentFolders = 4;
inline constexpr std::size_t kSizesRows = 30;
inline constexpr std::size_t kSpaceRows = 25;
inline constexpr std::int64_t kDiffEntriesPerSide = 50000;

// The folder's entries with folder sizes measured, largest first. Throws when the folder cannot be listed.
// Folders below that could not be read, or a walk that reached its entry cap, are said on `err`; false then.
bool sizes(const std::string& folder, bool showHidden, std::ostream& out, std::ostream& err);
// The ranked disk usage of the folder's children with their shares. What could not be measured is said on
// `err` as for `sizes`; false then.
bool space(const std::string& folder, bool showHidden, std::ostream& out, std::ostream& err);
// Name, path, type, permissions, flags and size of one item (with its contents for a folder). A folder
// walk cut short or with unreadable folders is said on `err`; false then.
bool props(const std::string& path, std::ostream& out, std::ostream& err);
// The comparison of two folders: every item that is not identical. What could not be compared (the cap
// reached, folders that could not be read) is said on `err`; false then.
bool diff(const std::string& left, const std::string& right, bool compareByHash, std::ostream& out, std::ostream& err);
// Finds (or removes) .DS_Store and ._* files below the folder. Each file that could not be removed is
// said on `err`; false then.
bool cleanJunk(const std::string& folder, bool dryRun, std::ostream& out, std::ostream& err);
// The archive's entries. Throws when the archive cannot be listed.
void listArchive(const std::string& archive, std::ostream& out);
// The mounted volumes with their capacities, the root volume first.
void volumes(std::ostream& out);

} // namespace CLIFolderReports
