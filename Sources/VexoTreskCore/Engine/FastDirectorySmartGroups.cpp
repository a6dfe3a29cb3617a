// Smart groups of FastDirectoryEngine (declared in FastDirectoryEngine.h).
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <unordered_set>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/MimeTypes.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/UserFolders.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/CaseMapping.h"

namespace FastDirectoryEngine {

namespace {

// A file counts as recent when it was modified at most 86,400 seconds before `now`, because the
// filter below keeps modifiedAt >= cutOff.
constexpr double kRecentSeconds = 86'400;
// The test is strict, so a file of exactly 99,999,999 bytes is left out and one of 100,000,000
// bytes is kept.
constexpr std::int64_t kLargeFileThreshold = 99'999'999; // larger than this
// Counts every non-hidden item visited under one place, folders included; the 15,001st item ends
// the walk of that place.
constexpr std::size_t kLargeFileItemsPerPlace = 15'000;
// Shared by all places: once this many rows exist, each later place stops at its first non-hidden
// item.
constexpr std::size_t kLargeFileMaxRows = 250;

// Any exception from listing gives an empty list, so one unreadable or missing place never aborts
// a whole group.
std::vector<FileEntry> listingOrEmpty(const std::string& path)
{
    try {
        return listDirectory(path, false, false);
    } catch (const std::exception&) {
        return {};
    }
}

// True only when stat succeeds; any failure, not just absence, reads as not there.
bool exists(const std::string& path) { return vexo::fs::stat(path, true).has_value(); }

// ---- Listing-based groups

bool isScreenshot(const FileEntry& entry)
{
    // Only these three exact extension strings qualify, so "jpeg" or "gif" never match.
    const std::string& extension = entry.fileExtension();
    if (extension != "png" && extension != "jpg" && extension != "webp") {
        return false;
    }
    // Lowercased once so each mark matches in any case, e.g. "Screen Shot 1.png" matches "screen
    // shot".
    const std::string name = CaseMapping::lowercased(entry.name());
    for (const std::string_view mark : {"screenshot", "ekran", "screen shot", "vexoismer"}) {
        if (name.find(mark) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Rows keep the order of the places and then of each listing; sorting is left to the caller.
template <typename Keep>
std::vector<FileEntry> gather(const std::vector<std::string>& places, Keep keep)
{
    std::vector<FileEntry> rows;
    for (const std::string& place : places) {
        for (FileEntry& row : listingOrEmpty(place)) {
            if (keep(row)) {
                rows.push_back(std::move(row));
            }
        }
    }
    return rows;
}

// ---- Git projects

bool holdsGitItem(const FileEntry& folder) { return exists(vexo::paths::join(folder.url(), ".git")); }

// Looks only one or two levels below five fixed folders in home, so a project nested deeper is
// never found.
std::vector<FileEntry> gitProjects(const std::string& home)
{
    std::vector<FileEntry> projects;
    for (const char* candidate : {"develop", "Developer", "Projects", "Code", "Workspace"}) {
        const std::string place = vexo::paths::join(home, candidate);
        if (!exists(place)) {
            continue;
        }
        for (FileEntry& child : listingOrEmpty(place)) {
            // Links to folders are listed as folders but never followed.
            if (!child.isDirectory() || child.isSymlink()) {
                continue;
            }
            // A child holding .git is taken whole and its own children are not examined, so a
            // project inside another project is not listed.
            if (holdsGitItem(child)) {
                projects.push_back(std::move(child));
                continue;
            }
            for (FileEntry& grandchild : listingOrEmpty(child.url())) {
                if (grandchild.isDirectory() && !grandchild.isSymlink() && holdsGitItem(grandchild)) {
                    projects.push_back(std::move(grandchild));
                }
            }
        }
    }
    return projects;
}

// ---- Large files: a deep walk, depth first, items reported before their contents

struct WalkFrame {
    // Folder the names are joined to when building child paths.
    std::string folder;
    // Names are read once, when the frame is opened.
    std::vector<std::string> names;
    // Names the file system marks hidden beyond those starting with a dot.
    std::unordered_set<std::string> hiddenList;
    // Index of the next name; the frame stays on the stack until it reaches the end of `names`.
    std::size_t next = 0;
};

// A place may itself be a link to its folder; below it links are never followed.
WalkFrame openFrame(const std::string& folder, bool followLink)
{
    WalkFrame frame{folder, {}, {}, 0};
    try {
        // The second argument is the negation of `followLink`, so only the place itself may be
        // opened through a link.
        const auto fd = vexo::fs::openDirectory(folder, !followLink);
        frame.hiddenList = vexo::fs::hiddenNamesAt(fd.get());
        for (auto& entry : vexo::fs::readDirectory(fd.get())) {
            frame.names.push_back(std::move(entry.name));
        }
    } catch (const std::exception&) {
        // With no names, the frame is popped on its next visit.
        frame.names.clear(); // what could not be read adds nothing
    }
    return frame;
}

// Fields the walk does not learn get fixed values such as 0644 permissions and a clean git status;
// the kind falls back to the uppercased extension, e.g. "ABC" for "x.abc" when no description is
// known.
FileEntry largeFileRow(const std::string& path, const std::string& name, const vexo::fs::FileStat& stat)
{
    const std::string extension = vexo::pathtext::pathExtension(name);
    const auto description = vexo::mime::descriptionForFileName(name);
    return FileEntry(FileEntry::Members{
        .id = path,
        .url = path,
        .name = name,
        .fileExtension = CaseMapping::lowercased(extension),
        .isDirectory = false,
        .isPackage = false,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = false,
        .sizeBytes = static_cast<std::int64_t>(stat.size),
        .calculatedFolderBytes = std::nullopt,
        .modifiedAt = stat.modified.toDate(),
        .createdAt = std::nullopt,
        .kindDescription = description ? *description : CaseMapping::uppercased(extension),
        .posixPermissions = 0644,
        .finderTags = {},
        .hasQuarantine = false,
        .gitStatus = GitFileStatus::clean,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

std::vector<FileEntry> scanLargeFilesSync(const std::vector<std::string>& places)
{
    std::vector<FileEntry> rows;
    for (const std::string& place : places) {
        if (!exists(place)) {
            continue;
        }
        std::size_t count = 0;
        std::vector<WalkFrame> stack;
        // The place is standardized first, so every path joined below it starts from the
        // standardized form.
        stack.push_back(openFrame(vexo::standardpath::standardized(place), true));
        while (!stack.empty()) {
            // This reference is not used after the push below, which may reallocate the stack and
            // leave it dangling.
            WalkFrame& frame = stack.back();
            if (frame.next >= frame.names.size()) {
                stack.pop_back();
                continue;
            }
            // Copied rather than referenced, since a later push onto the stack may move the frame
            // and its names.
            const std::string name = frame.names[frame.next++];
            // Hidden items and their contents are skipped, as the listings skip them.
            if (name.front() == '.' || frame.hiddenList.contains(name)) {
                continue;
            }
            // The break leaves the whole place, not just the current frame, and the check runs
            // before the stat so skipped items cost nothing.
            if (++count > kLargeFileItemsPerPlace || rows.size() >= kLargeFileMaxRows) {
                break;
            }
            const std::string path = vexo::paths::join(frame.folder, name);
            const auto stat = vexo::fs::stat(path, false);
            if (!stat) {
                continue;
            }
            if (stat->isDirectory()) {
                // A package is one item: its contents are not examined.
                if (!vexo::fs::isPackageExtension(vexo::pathtext::pathExtension(name))) {
                    stack.push_back(openFrame(path, false));
                }
                // Folders never become rows, whatever their contents weigh.
                continue;
            }
            // Only regular-size comparison is made here; non-folders of any kind, not just regular
            // files, can become rows.
            if (static_cast<std::int64_t>(stat->size) > kLargeFileThreshold) {
                rows.push_back(largeFileRow(path, name, *stat));
            }
        }
    }
    return rows;
}

} // namespace

SmartGroupPlaces currentSmartGroupPlaces()
{
    using vexo::userfolders::UserFolder;
    return SmartGroupPlaces{
        .home = vexo::paths::homeDirectory(),
        .desktop = vexo::userfolders::path(UserFolder::desktop, "Desktop"),
        .documents = vexo::userfolders::path(UserFolder::documents, "Documents"),
        .downloads = vexo::userfolders::path(UserFolder::downloads, "Downloads"),
        .pictures = vexo::userfolders::path(UserFolder::pictures, "Pictures"),
        .movies = vexo::userfolders::path(UserFolder::videos, "Movies"),
    };
}

std::vector<FileEntry> loadSmartGroup(SmartGroupKind kind)
{
    vexo::assertNotOnMainThread("FastDirectoryEngine::loadSmartGroup");
    // Fills in the real folders and the current time, so the overload below can be driven with
    // fixed places and dates.
    return loadSmartGroup(kind, currentSmartGroupPlaces(), vexo::Date::now());
}

std::vector<FileEntry> loadSmartGroup(SmartGroupKind kind, const SmartGroupPlaces& places, vexo::Date now)
{
    vexo::assertNotOnMainThread("FastDirectoryEngine::loadSmartGroup");
    const SortSpec newestFirst(SortField::modifiedDate, false, false);
    switch (kind) {
    case SmartGroupKind::recentToday: {
        // The cut-off is computed once, so every row is compared against the same instant.
        const vexo::Date cutOff = now.addingSeconds(-kRecentSeconds);
        auto rows = gather({places.desktop, places.documents, places.downloads},
                           [&](const FileEntry& row) { return row.modifiedAt() && *row.modifiedAt() >= cutOff; });
        return filterAndSort(std::move(rows), "", std::nullopt, newestFirst);
    }
    case SmartGroupKind::largeFiles:
        // Large files are sorted by size instead of by date.
        return filterAndSort(
            scanLargeFilesSync({places.downloads, places.desktop, places.documents, places.movies}), "",
            std::nullopt, SortSpec(SortField::size, false, false));
    case SmartGroupKind::screenshots:
        return filterAndSort(gather({places.desktop, places.pictures}, isScreenshot), "", std::nullopt, newestFirst);
    case SmartGroupKind::downloads:
        return filterAndSort(gather({places.downloads}, [](const FileEntry&) { return true; }), "", std::nullopt,
                             newestFirst);
    case SmartGroupKind::developerRepos:
        return filterAndSort(gitProjects(places.home), "", std::nullopt,
                             SortSpec(SortField::modifiedDate, false, true));
    }
    // Reached only when `kind` holds a value outside the enumerators handled above.
    return {};
}

} // namespace FastDirectoryEngine
