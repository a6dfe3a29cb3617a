/*
 * Shows archives as browsable folders and moves data in and out of them with external tools.
 * Listing and conflict detection only read the archive listing. extract chooses the entries and
 * refuses names that would leave the destination. It then runs unzip, tar, unar or 7-Zip into a
 * PrivateFolder inside the destination, and Merge moves each top-level result in under the
 * conflict policy, filling one ExtractionResult. compress picks a free archive name, runs zip, tar
 * or 7-Zip against the sources' shared parent folder with "./"-prefixed names, and removes the
 * archive path when the run fails.
 */
#include "VexoTreskCore/Engine/ArchiveVirtualFS.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "VexoKit/Platform/FaultPoints.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/TrashCan.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/ArchiveToolRunner.h"
#include "VexoTreskCore/Engine/FileOperationError.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"
#include "VexoTreskCore/Models/FileURL.h"

std::optional<UndoableFileAction> ExtractionResult::undoAction() const
{
    // Only added and replaced items change the disk in a way undo can reverse. Skipped items and
    // errors alone yield no action.
    if (added.empty() && replaced.empty()) {
        return std::nullopt;
    }
    return UndoableFileAction::created(added).withReplacedItems(replaced);
}

namespace ArchiveVirtualFS {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

FileEntry makeRow(const std::string& archivePath, const std::string& childPath, bool isDirectory, std::int64_t size)
{
    // For example, childPath "docs/Readme.MD" gives the name "Readme.MD", the extension "md" and
    // the kind "MD (Archive)". Dates, tags and the 0644 permissions are fixed values, not read
    // from the archive.
    const std::string name = vexo::pathtext::lastPathComponent(childPath);
    const std::string extension = isDirectory ? std::string() : vexo::pathtext::asciiLowercased(vexo::pathtext::pathExtension(name));
    std::string kind = "Archive Folder";
    if (!isDirectory) {
        kind = extension.empty() ? "Archive Item" : vexo::pathtext::asciiUppercased(extension) + " (Archive)";
    }
    return FileEntry(FileEntry::Members{
        .id = archivePath + "::" + childPath,
        .url = archivePath,
        .name = name,
        .fileExtension = extension,
        .isDirectory = isDirectory,
        .isPackage = false,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = startsWith(name, "."),
        .sizeBytes = isDirectory ? 0 : size,
        .calculatedFolderBytes = std::nullopt,
        .modifiedAt = std::nullopt,
        .createdAt = std::nullopt,
        .kindDescription = kind,
        .posixPermissions = 0644,
        .finderTags = {},
        .hasQuarantine = false,
        .gitStatus = GitFileStatus::clean,
        .isVirtualArchiveEntry = true,
        .archiveURL = archivePath,
        .archiveInnerPath = childPath,
        .contentMatchSnippet = std::nullopt,
    });
}

FileOperationError failure(const VexoProcessResult& result, const std::string& fallback)
{
    const std::string stderrText = result.stderrString();
    // The tool's own stderr text is preferred; the fallback is used only when the tool printed
    // nothing there.
    return FileOperationError::operationFailed(stderrText.empty() ? fallback : stderrText);
}

// A stored name that would land outside the destination when taken as it is.
bool climbsOut(const std::string& rawName)
{
    // A leading slash or backslash counts as absolute under either separator convention.
    if (startsWith(rawName, "/") || startsWith(rawName, "\\")) {
        return true;
    }
    std::size_t start = 0;
    // Walks every component split at "/" or "\". Using "<=" means the last component is checked
    // too, including an empty one after a trailing separator. For example, "a\..\b" has the
    // component ".." and climbs out, while "a..b" does not.
    while (start <= rawName.size()) {
        std::size_t end = rawName.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = rawName.size();
        }
        if (rawName.compare(start, end - start, "..") == 0 && end - start == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Refuses what would write outside the destination: a climbing name among the entries to extract, or
// an entry below one of the archive's own links.
void checkEntriesAreContained(const std::vector<ArchiveListedEntry>& all, const std::vector<const ArchiveListedEntry*>& chosen)
{
    for (const ArchiveListedEntry* entry : chosen) {
        if (climbsOut(entry->rawName)) {
            throw FileOperationError::operationFailed("Refused unsafe entry path in archive: " + entry->rawName);
        }
    }
    // Collects the inner paths of every link entry in the whole archive, not only the chosen ones,
    // because a chosen entry can pass through a link that was not chosen.
    std::set<std::string> links;
    for (const ArchiveListedEntry& entry : all) {
        if (entry.isSymlink && entry.path) {
            links.insert(*entry.path);
        }
    }
    if (links.empty()) {
        return;
    }
    for (const ArchiveListedEntry* entry : chosen) {
        if (!entry->path) {
            continue;
        }
        // Tests each prefix that ends just before a slash. For "l/x/y.txt" it checks "l" and then
        // "l/x", so any entry below a link named "l" is refused.
        for (std::size_t slash = entry->path->find('/'); slash != std::string::npos; slash = entry->path->find('/', slash + 1)) {
            if (links.count(entry->path->substr(0, slash))) {
                throw FileOperationError::operationFailed("Refused unsafe entry path in archive: " + entry->rawName);
            }
        }
    }
}

// Moves what the tool wrote into the destination, folder by folder, never following a link already in the
// destination. An existing item is replaced only when the policy says so, after it went to the Trash.
class Merge {
public:
    Merge(std::optional<ConflictPolicy> policy, ExtractionResult& result) : policy_(policy), result_(result) {}

    // One recursive merge step. A source that vanished is ignored, and a free target is taken by a
    // move. Two folders recurse child by child, and any other clash goes to the policy.
    void into(const std::string& from, const std::string& to)
    {
        struct stat source {};
        struct stat target {};
        if (::lstat(from.c_str(), &source) != 0) {
            return;
        }
        if (::lstat(to.c_str(), &target) != 0) {
            place(from, to);
            return;
        }
        if (S_ISDIR(source.st_mode) && S_ISDIR(target.st_mode)) {
            std::error_code error;
            std::vector<std::string> children;
            // The children are collected before recursing because moving them changes the folder
            // being iterated. An unreadable folder sets the error code and yields no children.
            for (const auto& child : std::filesystem::directory_iterator(from, error)) {
                children.push_back(child.path().filename().string());
            }
            for (const std::string& child : children) {
                into(from + "/" + child, to + "/" + child);
            }
            return;
        }
        const std::string name = vexo::pathtext::lastPathComponent(to);
        if (!policy_) {
            // Without a policy the existing item stays, and the clash is reported with the EEXIST
            // text.
            result_.errors.push_back(name + ": " + std::strerror(EEXIST));
            return;
        }
        // The resolver returns nothing to skip the item, another free path to keep both items, or
        // the same path to replace the existing one.
        const std::optional<std::string> resolved = FileOperationsEngine::resolveConflictTarget(to, from, *policy_);
        if (!resolved) {
            ++result_.skippedCount;
            return;
        }
        if (*resolved != to) {
            place(from, *resolved);
            return;
        }
        try {
            // The existing item goes to the Trash first; only after that succeeds is the new one
            // moved into its place, and the Trash location is recorded for undo.
            const vexo::trash::TrashedItem trashed = vexo::trash::moveToTrash(to);
            result_.replaced.push_back(URLPair{to, trashed.trashedPath});
        } catch (const std::exception& error) {
            // Kept where it is: nothing is deleted that the Trash could not take.
            result_.errors.push_back(name + ": " + localizedDescription(error));
            return;
        }
        place(from, to);
    }

private:
    void place(const std::string& from, const std::string& to)
    {
        // No replacing rename: the place was checked free, and a newcomer in between is kept.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
            // A failed move leaves the source in the private folder, which its destructor then
            // removes.
            result_.errors.push_back(vexo::pathtext::lastPathComponent(to) + ": " + std::strerror(errno));
            return;
        }
        // Only the moved item itself is recorded: a folder moved as a whole brings its contents
        // with it, while a merged folder records its new children one by one.
        result_.added.push_back(to);
    }

    std::optional<ConflictPolicy> policy_;
    ExtractionResult& result_;
};

class PrivateFolder {
public:
    // The work folder is created inside the destination so that renameat2, which cannot cross file
    // systems, can move the results in.
    explicit PrivateFolder(const std::string& parent)
    {
        // Left by an extraction whose process was killed: gone before this one starts.
        FileOperationsEngine::copying::removeStaleTemporaryItems(parent);
        // The leading dot hides the folder, and mkdtemp replaces the six X's with a unique suffix.
        std::string pattern = parent + "/.vexotresk-extract-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp failed");
        }
        path_ = pattern;
        // Locked while the extraction lives, so that no cleaner takes it for a leftover.
        lock_.reset(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A failed open only means no lock is held; the extraction still goes on.
        if (lock_.valid()) {
            ::flock(lock_.get(), LOCK_EX);
        }
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored); // removes links, never what they point at
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    vexo::fs::UniqueFd lock_;
};

std::optional<std::string> sevenZipTool()
{
    // 7zz is preferred, and 7z is looked up only when 7zz is not found.
    if (auto tool = findExecutable("7zz")) {
        return tool;
    }
    return findExecutable("7z");
}

} // namespace

std::vector<FileEntry> listVirtualDirectory(const std::string& archiveURL, const std::string& innerPath)
{
    vexo::assertNotOnMainThread("ArchiveVirtualFS::listVirtualDirectory");
    const std::string archivePath = FileURL::path(archiveURL);
    const auto entries = listAllEntries(archiveURL);
    // Leading and trailing slashes are trimmed, so "/docs/" and "docs" both give the prefix
    // "docs/", and an empty path lists the root.
    std::string_view trimmed = innerPath;
    while (!trimmed.empty() && trimmed.front() == '/') {
        trimmed.remove_prefix(1);
    }
    while (!trimmed.empty() && trimmed.back() == '/') {
        trimmed.remove_suffix(1);
    }
    const std::string prefix = trimmed.empty() ? std::string() : std::string(trimmed) + "/";

    std::vector<FileEntry> rows;
    std::set<std::string> emittedFolders;
    for (const ArchiveEntryMetadata& entry : entries) {
        if (!startsWith(entry.path, prefix)) {
            continue;
        }
        const std::string_view rest = std::string_view(entry.path).substr(prefix.size());
        if (rest.empty()) {
            continue;
        }
        const std::size_t slash = rest.find('/');
        const std::string name(rest.substr(0, slash));
        // deeper is true only when something follows the slash. With prefix "docs/", the entry
        // "docs/a/b.txt" yields the folder "docs/a", and "docs/a/" is that folder's own entry.
        const bool deeper = slash != std::string_view::npos && slash + 1 < rest.size();
        const std::string childPath = prefix + name;
        // A direct file gives a file row. A directory entry or any deeper entry gives a folder
        // row, and the set makes each folder appear once, at its first entry.
        if (!deeper && !entry.isDirectory) {
            rows.push_back(makeRow(archivePath, childPath, false, entry.sizeBytes));
        } else if (emittedFolders.insert(childPath).second) {
            rows.push_back(makeRow(archivePath, childPath, true, 0));
        }
    }
    return rows;
}

std::vector<TransferConflictItem> detectExtractionConflicts(const std::string& archiveURL,
                                                            const std::vector<std::string>& innerPaths,
                                                            const std::string& destination)
{
    vexo::assertNotOnMainThread("ArchiveVirtualFS::detectExtractionConflicts");
    const std::string archive = vexo::standardpath::standardized(archiveURL);
    const std::string target = vexo::standardpath::standardized(destination);
    std::vector<std::string> requested;
    for (const std::string& inner : innerPaths) {
        if (auto cleaned = sanitizeInnerPath(inner)) {
            requested.push_back(*cleaned);
        }
    }
    // An empty request chooses everything. Otherwise an entry matches a requested path exactly or
    // lies below it, so "a" covers "a/b" but not "ab".
    const auto isChosen = [&requested](const std::string& path) {
        return requested.empty() || std::any_of(requested.begin(), requested.end(), [&path](const std::string& wanted) {
                   return path == wanted || startsWith(path, wanted + "/");
               });
    };
    std::vector<TransferConflictItem> conflicts;
    std::set<std::string> clashed;
    for (const ArchiveEntryMetadata& entry : listAllEntries(archive)) {
        if (!isChosen(entry.path)) {
            continue;
        }
        // Each folder on the way is unpacked as a folder: it clashes with anything but a folder.
        for (std::size_t end = 0;;) {
            const std::size_t slash = entry.path.find('/', end);
            const bool last = slash == std::string::npos;
            const std::string path = entry.path.substr(0, last ? std::string::npos : slash);
            const bool isFolder = !last || entry.isDirectory;
            // A path already reported is skipped, together with everything below it, for the later
            // entries that share it.
            if (clashed.count(path)) {
                break;
            }
            const std::string place = target + "/" + path;
            struct stat existing {};
            // lstat is used so that a link in the destination counts as a clash, even one that
            // points at a folder.
            if (::lstat(place.c_str(), &existing) == 0 && !(isFolder && S_ISDIR(existing.st_mode))) {
                clashed.insert(path);
                // Folders carry size 0 on both sides; only a file set against a non-folder
                // compares real sizes.
                const std::int64_t ownSize = isFolder || !last ? 0 : entry.sizeBytes;
                const std::int64_t theirSize = S_ISDIR(existing.st_mode) ? 0 : static_cast<std::int64_t>(existing.st_size);
                const vexo::Date theirDate = vexo::Date::fromTimespec(existing.st_mtim.tv_sec, existing.st_mtim.tv_nsec);
                conflicts.emplace_back(vexo::pathtext::lastPathComponent(path), archive + "/" + path, place,
                                       isFolder || S_ISDIR(existing.st_mode), ownSize, theirSize, std::nullopt, theirDate);
                break;
            }
            if (last) {
                break;
            }
            end = slash + 1;
        }
    }
    return conflicts;
}

ExtractionResult extract(const std::string& archiveURL, const std::vector<std::string>& innerPaths,
                         const std::string& destination, std::optional<ConflictPolicy> onConflict)
{
    vexo::assertNotOnMainThread("ArchiveVirtualFS::extract");
    const std::string archive = vexo::standardpath::standardized(archiveURL);
    const std::vector<ArchiveListedEntry> listed = listRawEntries(archive);
    // anyVisible is false when no listed entry has an inner path. With nothing requested either,
    // there is nothing to extract.
    const bool anyVisible = std::any_of(listed.begin(), listed.end(), [](const auto& entry) { return entry.path.has_value(); });
    if (!anyVisible && innerPaths.empty()) {
        throw FileOperationError::operationFailed("Archive appears empty or unreadable.");
    }
    const std::string target = vexo::standardpath::standardized(destination);
    struct stat existing {};
    // A missing destination is created together with its parents; an existing one is used as
    // found.
    if (::lstat(target.c_str(), &existing) != 0) {
        std::filesystem::create_directories(target);
    }

    std::vector<std::string> requested;
    for (const std::string& inner : innerPaths) {
        if (auto cleaned = sanitizeInnerPath(inner)) {
            requested.push_back(*cleaned);
        }
    }
    // Only unsafe paths were asked for: extracting the whole archive instead would be a surprise.
    if (!innerPaths.empty() && requested.empty()) {
        throw FileOperationError::operationFailed("No valid entry path to extract.");
    }

    // The names exactly as stored (tar keeps "./a.txt"), each folder with everything below it.
    std::vector<const ArchiveListedEntry*> chosen;
    std::vector<std::string> memberNames;
    // For the whole archive memberNames stays empty, and an empty member list makes each tool
    // unpack all members.
    if (requested.empty()) {
        for (const ArchiveListedEntry& entry : listed) {
            chosen.push_back(&entry);
        }
    } else {
        // seen keeps an entry that overlapping requests such as "a" and "a/b" both match from
        // being passed to the tool twice.
        std::set<const ArchiveListedEntry*> seen;
        for (const std::string& path : requested) {
            bool matched = false;
            for (const ArchiveListedEntry& entry : listed) {
                if (entry.path && (*entry.path == path || startsWith(*entry.path, path + "/"))) {
                    matched = true;
                    if (seen.insert(&entry).second) {
                        chosen.push_back(&entry);
                        memberNames.push_back(entry.rawName);
                    }
                }
            }
            if (!matched) {
                memberNames.push_back(path); // the tool reports it as missing
            }
        }
    }

    const std::string fileName = vexo::pathtext::lastPathComponent(archive);
    const auto family = familyForFileName(fileName);
    // Families other than zip and tar use unar. For rar this happens whenever unar exists; for the
    // rest, only when no 7-Zip tool is installed. unar gets no member names and unpacks the whole
    // archive, so every entry must then pass the containment check.
    const bool wholeArchiveTool = family != ArchiveFamily::zip && family != ArchiveFamily::tar &&
                                  (family == ArchiveFamily::rar ? findExecutable("unar").has_value() : !sevenZipTool() && findExecutable("unar"));
    if (wholeArchiveTool) {
        chosen.clear();
        for (const ArchiveListedEntry& entry : listed) {
            chosen.push_back(&entry);
        }
    }
    // This runs before the work folder exists or any tool is started, so a refused archive gets
    // nothing unpacked.
    checkEntriesAreContained(listed, chosen);

    PrivateFolder work(target);
    VexoProcessResult result;
    if (family == ArchiveFamily::zip) {
        // The link holder must outlive the unzip run, which is why it is scoped to this branch.
        const ToolArchivePath archiveArgument(archive, ToolArchivePath::Tool::unzip);
        // -o overwrites without asking, and it only acts inside the private work folder.
        std::vector<std::string> arguments{"-o", "-d", work.path(), archiveArgument.argument()};
        for (const std::string& name : memberNames) {
            arguments.push_back(unzipMemberPattern(name));
        }
        result = runArchiveTool(toolPath("unzip"), arguments);
        // unzip's exit status 1 means warnings only, so it is accepted along with 0.
        if (result.exitCode != 0 && result.exitCode != 1) {
            throw failure(result, "unzip failed (" + std::to_string(result.exitCode) + ")");
        }
    } else if (family == ArchiveFamily::tar) {
        // Every member below a chosen folder is named on its own, so tar must not also descend into the
        // folder: it would report the later names as "Not found in archive".
        std::vector<std::string> arguments{"--force-local", "--no-wildcards", "--no-unquote", "--no-recursion", "-xf",
                                           toolPathArgument(archive), "-C", work.path(), "--"};
        arguments.insert(arguments.end(), memberNames.begin(), memberNames.end());
        result = runArchiveTool(toolPath("tar"), arguments);
        if (result.exitCode != 0) {
            throw failure(result, "tar extract failed");
        }
    } else if (wholeArchiveTool) {
        result = runArchiveTool(*findExecutable("unar"), {"-f", "-D", "-o", work.path(), "--", toolPathArgument(archive)});
        if (result.exitCode != 0) {
            throw failure(result, "unar failed");
        }
    } else if (auto sevenZip = sevenZipTool()) {
        // -spd turns off wildcard matching, so member names are taken literally.
        std::vector<std::string> arguments{"x", "-y", "-spd", "-o" + work.path(), "--", toolPathArgument(archive)};
        arguments.insert(arguments.end(), memberNames.begin(), memberNames.end());
        result = runArchiveTool(*sevenZip, arguments);
        if (result.exitCode != 0) {
            throw failure(result, "7zz extract failed");
        }
    } else {
        throw FileOperationError::operationFailed("No compatible extractor installed for " + fileName +
                                                  " (apt install unar 7zip; RAR needs unar).");
    }

    vexo::faultpoints::reach("ArchiveVirtualFS.unpacked");
    ExtractionResult outcome;
    outcome.destination = target;
    std::error_code error;
    std::vector<std::string> children;
    // Only the work folder's top level is listed here; Merge recurses into folders itself.
    for (const auto& child : std::filesystem::directory_iterator(work.path(), error)) {
        children.push_back(child.path().filename().string());
    }
    // merge fills outcome by reference. When work goes out of scope it removes whatever stayed
    // behind, such as items kept back by a clash.
    Merge merge(onConflict, outcome);
    for (const std::string& child : children) {
        merge.into(work.path() + "/" + child, target + "/" + child);
    }
    return outcome;
}

namespace {

// The shared unique-name rule splits at the last dot, which would turn a taken "Report.tar.gz" into
// "Report.tar (2).gz": a name this program no longer recognises as an archive. Compound extensions
// keep the number before the whole extension; the candidates are otherwise the same.
std::string uniqueArchivePath(const std::string& folder, const std::string& baseName, const std::string& extension)
{
    const std::string wanted = folder + "/" + baseName + "." + extension;
    // Single extensions such as "zip" use the shared rule; only compound ones such as "tar.gz"
    // take the numbering below.
    if (extension.find('.') == std::string::npos) {
        return FileOperationsEngine::uniqueAvailableURL(wanted);
    }
    const auto isFree = [](const std::string& path) {
        struct stat info{};
        // A path is free only when lstat fails with ENOENT; any other failure, such as EACCES,
        // counts as taken.
        return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
    };
    if (isFree(wanted)) {
        return wanted;
    }
    // Tries "Report (2).tar.gz" through "Report (9999).tar.gz", then falls back to a six-character
    // piece of a fresh UUID.
    for (int n = 2; n <= 9999; ++n) {
        const std::string candidate = folder + "/" + baseName + " (" + std::to_string(n) + ")." + extension;
        if (isFree(candidate)) {
            return candidate;
        }
    }
    return folder + "/" + baseName + "-" + vexo::uuid::make().substr(0, 6) + "." + extension;
}

} // namespace

std::string compress(const std::vector<std::string>& sources, const std::string& archiveBaseName,
                     ArchiveFormat format, const std::string& folder)
{
    vexo::assertNotOnMainThread("ArchiveVirtualFS::compress");
    if (sources.empty()) {
        throw FileOperationError::operationFailed("No files selected to compress.");
    }
    const std::string baseName = FileOperationsEngine::validateSingleName(archiveBaseName);
    const std::string archive = uniqueArchivePath(vexo::standardpath::standardized(folder), baseName,
                                                  ArchiveFormats::fileExtension(format));
    // Every name below is relative to the first source's parent, which is why the sources must
    // share one parent folder.
    const std::string workingFolder = vexo::pathtext::deletingLastPathComponent(vexo::standardpath::standardized(sources.front()));
    std::vector<std::string> names;
    for (const std::string& source : sources) {
        // The "./" prefix keeps a name that starts with "-" from being read as an option.
        names.push_back("./" + vexo::pathtext::lastPathComponent(vexo::standardpath::standardized(source)));
    }

    std::string executable;
    std::vector<std::string> arguments;
    std::optional<std::string> directory;
    std::string fallback;
    switch (format) {
    case ArchiveFormat::zip:
        executable = toolPath("zip");
        // -y stores links as links, -nw turns off zip's own wildcard matching, and "--" ends the
        // options before the names.
        arguments = {"-r", "-q", "-y", "-nw", archive, "--"};
        directory = workingFolder;
        fallback = "zip failed";
        break;
    case ArchiveFormat::tarGz:
        executable = toolPath("tar");
        // tar changes into the working folder itself with -C, while zip and 7-Zip are started
        // inside it instead.
        arguments = {"--force-local", "-czf", archive, "-C", workingFolder, "--"};
        fallback = "tar failed";
        break;
    case ArchiveFormat::sevenZip: {
        const auto tool = sevenZipTool();
        if (!tool) {
            throw FileOperationError::operationFailed("7zz is not installed (apt install 7zip).");
        }
        executable = *tool;
        // -snl stores links as links, and -spd turns off wildcard matching of the names.
        arguments = {"a", "-bd", "-snl", "-spd", archive, "--"};
        directory = workingFolder;
        fallback = "7zz failed";
        break;
    }
    }
    arguments.insert(arguments.end(), names.begin(), names.end());

    VexoProcessResult result;
    // A launch error is rethrown after anything at the archive path has been removed.
    try {
        result = runArchiveTool(executable, arguments, directory);
    } catch (...) {
        ::unlink(archive.c_str());
        throw;
    }
    if (result.exitCode != 0) {
        ::unlink(archive.c_str()); // the name was free before the run, so whatever is there is the tool's
        throw failure(result, fallback);
    }
    return archive;
}

} // namespace ArchiveVirtualFS
