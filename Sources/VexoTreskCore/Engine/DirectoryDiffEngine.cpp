// Directory comparison over descriptor-relative walks, and the synchronisation over the copy layer and
// the Trash.
#include "VexoTreskCore/Engine/DirectoryDiffEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/TrashCan.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/DigestHasher.h"
#include "VexoTreskCore/Engine/FileOperationError.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"
#include "VexoTreskCore/Engine/EngineThreads.h"

namespace DirectoryDiffEngine {

namespace {

namespace fs = vexo::fs;
namespace pathtext = vexo::pathtext;
using vexo::standardpath::standardized;

enum class ItemKind { directory, regular, symlink, other };

struct ScannedItem {
    std::string url;
    bool isDirectory = false;
    ItemKind kind = ItemKind::other;
    std::int64_t size = 0;
    std::optional<vexo::Date> modified;
    // Zero when unread; two sides holding the same file (a folder compared with itself) need no digest.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

using ScannedTree = std::map<std::string, ScannedItem>;

constexpr std::size_t kMaxHashThreads = 8;
constexpr std::size_t kPairsPerHashThread = 16;
// Below this depth a folder's descriptor is closed while its subfolders are walked and opened again
// through ".." afterwards, so that any depth needs a bounded number of descriptors.
constexpr std::size_t kHeldDescriptorDepth = 96;

std::string joined(const std::string& folder, const std::string& name)
{
    return (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
}

std::string systemText(int error) { return std::generic_category().message(error); }

struct ScanResult {
    ScannedTree tree;
    DirectoryScanGaps gaps;
};

class TreeScanner {
public:
    TreeScanner(bool includeHidden, std::int64_t limit, const std::stop_token& stop)
        : includeHidden_(includeHidden), limit_(limit), stop_(stop)
    {
    }

    ScanResult scan(const std::string& root)
    {
        fs::UniqueFd fd;
        try {
            // The root is read as the user named it, a link to a folder included; nothing below is followed.
            fd = fs::openDirectory(root);
        } catch (const std::system_error& error) {
            result_.gaps.rootError = systemText(error.code().value());
            return std::move(result_);
        }
        walk(fd, standardized(root), "", 0);
        return std::move(result_);
    }

private:
    void markUnreadable(const std::string& relativeFolder, int error)
    {
        if (relativeFolder.empty()) {
            result_.gaps.rootError = result_.gaps.rootError.value_or(systemText(error));
            return;
        }
        if (result_.gaps.unreadableFolders.empty() || result_.gaps.unreadableFolders.back() != relativeFolder) {
            result_.gaps.unreadableFolders.push_back(relativeFolder);
        }
    }

    // Returns false once the scan is to stop. `directory` is open on entry and on return, unless the
    // folder could not be found again after a deep subfolder (then it is marked unreadable).
    bool walk(fs::UniqueFd& directory, const std::string& folderURL, const std::string& relativeFolder,
              std::size_t depth)
    {
        std::vector<std::string> names;
        try {
            for (const auto& entry : fs::readDirectory(directory.get())) {
                names.push_back(entry.name);
            }
        } catch (const std::system_error& error) {
            markUnreadable(relativeFolder, error.code().value());
            return true;
        }
        std::sort(names.begin(), names.end());
        std::unordered_set<std::string> hiddenList;
        if (!includeHidden_) {
            hiddenList = fs::hiddenNamesAt(directory.get());
        }
        struct stat self{};
        if (::fstat(directory.get(), &self) != 0) {
            markUnreadable(relativeFolder, errno);
            return true;
        }
        for (const auto& name : names) {
            if (!includeHidden_ && (name.front() == '.' || hiddenList.contains(name))) {
                continue;
            }
            if (stop_.stop_requested()) {
                result_.gaps.interrupted = true;
                return false;
            }
            if (++count_ > limit_) {
                result_.gaps.reachedEntryCap = true;
                return false;
            }
            ScannedItem item;
            item.url = joined(folderURL, name);
            struct stat info{};
            if (::fstatat(directory.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
                item.isDirectory = S_ISDIR(info.st_mode);
                item.kind = S_ISDIR(info.st_mode)   ? ItemKind::directory
                            : S_ISREG(info.st_mode) ? ItemKind::regular
                            : S_ISLNK(info.st_mode) ? ItemKind::symlink
                                                    : ItemKind::other;
                item.size = item.isDirectory ? 0 : static_cast<std::int64_t>(info.st_size);
                item.modified = vexo::Date::fromTimespec(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
                item.device = info.st_dev;
                item.inode = info.st_ino;
            } else if (errno != ENOENT) {
                // A folder that can be listed but not searched: its entries are names without kinds.
                markUnreadable(relativeFolder, errno);
            }
            const std::string relative = relativeFolder.empty() ? name : relativeFolder + "/" + name;
            const bool enter = item.isDirectory && !fs::isPackageExtension(pathtext::pathExtension(name));
            const std::string url = item.url;
            result_.tree.emplace(relative, std::move(item));
            if (!enter) {
                continue;
            }
            fs::UniqueFd child;
            try {
                child = fs::openDirectoryAt(directory.get(), name.c_str(), true);
            } catch (const std::system_error& error) {
                // Unreadable folder: it stays an item, its contents take no part.
                markUnreadable(relative, error.code().value());
                continue;
            }
            if (depth >= kHeldDescriptorDepth) {
                directory.reset();
            }
            const bool goOn = walk(child, url, relative, depth + 1);
            if (!directory.valid() && !reopenParent(child, self, directory)) {
                markUnreadable(relativeFolder, ENOENT);
                return goOn;
            }
            if (!goOn) {
                return false;
            }
        }
        return true;
    }

    // Finds the folder again through its subfolder's "..", checked to be the same folder.
    static bool reopenParent(const fs::UniqueFd& child, const struct stat& expected, fs::UniqueFd& parent)
    {
        if (!child.valid()) {
            return false;
        }
        fs::UniqueFd reopened(::openat(child.get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat found{};
        if (!reopened.valid() || ::fstat(reopened.get(), &found) != 0 || found.st_dev != expected.st_dev
            || found.st_ino != expected.st_ino) {
            return false;
        }
        parent = std::move(reopened);
        return true;
    }

    bool includeHidden_;
    std::int64_t limit_;
    std::stop_token stop_;
    std::int64_t count_ = 0;
    ScanResult result_;
};

double unixSecondsOrZero(const std::optional<vexo::Date>& date) { return date ? date->unixSeconds() : 0.0; }

DiffItemStatus dateRule(double left, double right)
{
    if (left > right + 1.0) {
        return DiffItemStatus::newerLeft;
    }
    if (right > left + 1.0) {
        return DiffItemStatus::newerRight;
    }
    return DiffItemStatus::differentContent;
}

// Only two regular files with digests, or two links with the same target text, match by content; anything
// else (a FIFO, a device, an unreadable file) falls to the date rule.
bool sameContent(const ScannedItem& left, const ScannedItem& right)
{
    if (left.kind == ItemKind::regular && right.kind == ItemKind::regular) {
        if (left.inode != 0 && left.device == right.device && left.inode == right.inode) {
            return true;
        }
        const auto leftDigest = sha256Hex(left.url);
        if (!leftDigest) {
            return false;
        }
        const auto rightDigest = sha256Hex(right.url);
        return rightDigest && *leftDigest == *rightDigest;
    }
    if (left.kind == ItemKind::symlink && right.kind == ItemKind::symlink) {
        const auto leftTarget = fs::readLink(left.url);
        const auto rightTarget = fs::readLink(right.url);
        return leftTarget && rightTarget && *leftTarget == *rightTarget;
    }
    return false;
}

// `contentMatch` is the answer of sameContent when it was worked out beforehand.
DiffItemStatus classify(const ScannedItem& left, const ScannedItem& right, bool compareByHash,
                        std::optional<bool> contentMatch)
{
    if (left.isDirectory && right.isDirectory) {
        return DiffItemStatus::identical;
    }
    if (left.isDirectory != right.isDirectory) {
        return DiffItemStatus::differentContent;
    }
    const double l = unixSecondsOrZero(left.modified);
    const double r = unixSecondsOrZero(right.modified);
    if (left.size == right.size) {
        const bool same = compareByHash ? (contentMatch ? *contentMatch : sameContent(left, right))
                                        : std::fabs(l - r) <= 2.0;
        if (same) {
            return DiffItemStatus::identical;
        }
    }
    return dateRule(l, r);
}

// For every key present on both sides as files of equal size, whether their contents match (1) or not (0);
// -1 for the others and for pairs left when `stop` came. Digests are what a comparison by content spends its
// time on, so the pairs are shared among a few threads.
std::vector<std::int8_t> matchContentsInParallel(const std::vector<std::string>& keys, const ScannedTree& left,
                                                 const ScannedTree& right, const std::stop_token& stop)
{
    struct Pair {
        std::size_t index;
        const ScannedItem* left;
        const ScannedItem* right;
    };
    std::vector<Pair> pairs;
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const auto l = left.find(keys[index]);
        const auto r = right.find(keys[index]);
        if (l != left.end() && r != right.end() && !l->second.isDirectory && !r->second.isDirectory
            && l->second.size == r->second.size) {
            pairs.push_back({index, &l->second, &r->second});
        }
    }
    std::vector<std::int8_t> matches(keys.size(), -1);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k = next++; k < pairs.size() && !stop.stop_requested(); k = next++) {
            matches[pairs[k].index] = sameContent(*pairs[k].left, *pairs[k].right) ? 1 : 0;
        }
    };
    const std::size_t threads = std::min<std::size_t>(
        {std::size_t{EngineThreads::usableProcessors()}, kMaxHashThreads, pairs.size() / kPairsPerHashThread + 1});
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < threads; ++i) {
            helpers.emplace_back(work);
        }
        work();
    }
    return matches;
}

// --- Synchronisation ---

// A relative path that stays below its root: no empty, "." or ".." component, no leading "/".
bool isPlainRelativePath(const std::string& relative)
{
    if (relative.empty() || relative.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string_view component(relative.data() + start, end - start);
        if (component.empty() || component == "." || component == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

[[noreturn]] void throwThroughLink(const std::string& path)
{
    throw FileOperationError::operationFailed("Refusing to go through a symbolic link: " + path);
}

// Walks the folders between the root and the item's parent. Each must be a real folder, never a link,
// so nothing is written or trashed outside the root. Missing folders are created when `create` is set;
// otherwise false is returned for a missing one.
bool parentChainInsideRoot(const std::string& root, const std::string& relative, bool create)
{
    if (!isPlainRelativePath(relative)) {
        throw FileOperationError::operationFailed("Invalid relative path: " + relative);
    }
    std::error_code ignored;
    if (create && !std::filesystem::exists(root, ignored)) {
        std::filesystem::create_directories(root);
    }
    std::string current = root;
    std::size_t start = 0;
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', start)) {
        current = joined(current, relative.substr(start, slash - start));
        start = slash + 1;
        struct stat info{};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                throw std::system_error(errno, std::generic_category(), "lstat failed");
            }
            if (!create) {
                return false;
            }
            if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) {
                throw std::system_error(errno, std::generic_category(), "mkdir failed");
            }
            if (::lstat(current.c_str(), &info) != 0) {
                throw std::system_error(errno, std::generic_category(), "lstat failed");
            }
        }
        if (S_ISLNK(info.st_mode)) {
            throwThroughLink(current);
        }
        if (!S_ISDIR(info.st_mode)) {
            throw std::system_error(ENOTDIR, std::generic_category(), "mkdir failed");
        }
    }
    return true;
}

enum class Action { none, copyToRight, copyToLeft, trashRight };

// What one side holds at a path now, against what the comparison recorded there.
enum class SideState { asRecorded, changed, gone, unknown };

SideState sideState(const std::string& path, bool recordedPresent, const std::optional<std::int64_t>& recordedSize,
                    const std::optional<vexo::Date>& recordedModified)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            return SideState::unknown; // the operation itself reports what stands in the way
        }
        return recordedPresent ? SideState::gone : SideState::asRecorded;
    }
    if (!recordedPresent) {
        return SideState::changed;
    }
    const std::int64_t size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::int64_t>(info.st_size);
    const auto modified = vexo::Date::fromTimespec(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return size == recordedSize.value_or(0) && recordedModified == modified ? SideState::asRecorded
                                                                            : SideState::changed;
}

std::string changedSinceComparison(const std::string& name)
{
    return name + ": " + vexoText("changed since the comparison", "karşılaştırmadan sonra değişti", VexoLanguages::current());
}

Action actionFor(DiffItemStatus status, DirectorySyncMode mode)
{
    switch (status) {
    case DiffItemStatus::identical:
        return Action::none;
    case DiffItemStatus::onlyLeft:
        return mode == DirectorySyncMode::rightToLeft ? Action::none : Action::copyToRight;
    case DiffItemStatus::onlyRight:
        switch (mode) {
        case DirectorySyncMode::leftToRight: return Action::none;
        case DirectorySyncMode::mirrorLeftToRight: return Action::trashRight;
        default: return Action::copyToLeft;
        }
    case DiffItemStatus::newerLeft:
        return mode == DirectorySyncMode::rightToLeft ? Action::none : Action::copyToRight;
    case DiffItemStatus::newerRight:
        switch (mode) {
        case DirectorySyncMode::leftToRight: return Action::none;
        case DirectorySyncMode::mirrorLeftToRight: return Action::copyToRight;
        default: return Action::copyToLeft;
        }
    case DiffItemStatus::differentContent:
        switch (mode) {
        case DirectorySyncMode::rightToLeft: return Action::copyToLeft;
        case DirectorySyncMode::twoWayNewest: return Action::none;
        default: return Action::copyToRight;
        }
    }
    return Action::none;
}

// What one synchronisation cleans up once per place: temporary items that killed copies left in the
// folders it writes into, and info files without their item in the Trashes it uses.
struct Housekeeping {
    FileOperationsEngine::copying::CloneMemo memo;
    std::set<std::string> sweptFolders;
    std::set<std::string> usedTrashes;

    void sweepFolderOf(const std::string& destination)
    {
        const std::string folder = pathtext::deletingLastPathComponent(destination);
        if (sweptFolders.insert(folder).second) {
            FileOperationsEngine::copying::removeStaleTemporaryItems(folder);
        }
    }

    ~Housekeeping()
    {
        for (const auto& trash : usedTrashes) {
            vexo::trash::removeInfoFilesWithoutItem(trash);
        }
    }
};

void copyItem(const DirectoryDiffItem& item, const std::string& source, const std::string& destinationRoot,
              bool destinationMayHoldUnseenItem, DirectorySyncResult& result, Housekeeping& housekeeping)
{
    const bool isNew = item.status() == DiffItemStatus::onlyLeft || item.status() == DiffItemStatus::onlyRight;
    // An item the comparison did not see at the destination is never replaced by a "new" copy.
    const auto placement = isNew && destinationMayHoldUnseenItem
        ? FileOperationsEngine::copying::Placement::keepExisting
        : FileOperationsEngine::copying::Placement::replaceExisting;
    const std::string destination = joined(destinationRoot, item.relativePath());
    try {
        parentChainInsideRoot(destinationRoot, item.relativePath(), true);
        if (item.isDirectory()) {
            std::error_code ignored;
            if (std::filesystem::exists(destination, ignored)) {
                return;
            }
            if (::mkdir(destination.c_str(), 0777) != 0) {
                throw std::system_error(errno, std::generic_category(), "mkdir failed");
            }
            ++result.copiedCount;
            return;
        }
        housekeeping.sweepFolderOf(destination);
        // The item at the destination, if any, is replaced only once the copy is complete.
        FileOperationsEngine::copying::copyItemWhole(source, destination, placement, housekeeping.memo);
        ++(isNew ? result.copiedCount : result.updatedCount);
    } catch (const std::exception& error) {
        result.errors.push_back(pathtext::lastPathComponent(source) + ": " + localizedDescription(error));
    }
}

void trashItem(const DirectoryDiffItem& item, const std::string& rightRoot, DirectorySyncResult& result,
               Housekeeping& housekeeping)
{
    try {
        if (!parentChainInsideRoot(rightRoot, item.relativePath(), false)) {
            return;
        }
        const std::string target = joined(rightRoot, item.relativePath());
        struct stat info{};
        if (::lstat(target.c_str(), &info) != 0) {
            return;
        }
        const auto trashed = vexo::trash::moveToTrash(target);
        housekeeping.usedTrashes.insert(vexo::trash::trashDirectoryOfInfo(trashed.infoPath));
        ++result.trashedCount;
    } catch (const std::exception& error) {
        result.errors.push_back(item.relativePath() + ": " + localizedDescription(error));
    }
}

} // namespace

std::optional<std::string> sha256Hex(const std::string& path)
{
    vexo::assertNotOnMainThread("DirectoryDiffEngine::sha256Hex");
    // Non-blocking so that opening a FIFO never waits for a writer.
    const fs::UniqueFd fd(fs::openAnyLength(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat info{};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    DigestHasher hasher(DigestHasher::Algorithm::sha256);
    // One buffer per thread, never cleared: filling a fresh one for each of thousands of small files cost
    // more than their digests.
    static thread_local const std::unique_ptr<char[]> chunk(new char[kHashChunkSize]);
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk.get(), kHashChunkSize);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A digest of part of the file would say nothing about the whole.
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        hasher.update(std::string_view(chunk.get(), static_cast<std::size_t>(count)));
    }
    return hasher.finishHex();
}

DirectoryDiffReport compare(const std::string& leftRoot, const std::string& rightRoot, bool includeHidden,
                            bool compareByHash, std::int64_t maxEntriesPerSide, std::stop_token stop)
{
    vexo::assertNotOnMainThread("DirectoryDiffEngine::compare");
    const auto started = std::chrono::steady_clock::now();
    // The two sides are independent: each is scanned on a thread of its own.
    ScanResult leftScan;
    std::exception_ptr leftFailure;
    ScanResult rightScan;
    {
        const std::jthread leftThread([&] {
            try {
                leftScan = TreeScanner(includeHidden, maxEntriesPerSide, stop).scan(leftRoot);
            } catch (...) {
                leftFailure = std::current_exception();
            }
        });
        rightScan = TreeScanner(includeHidden, maxEntriesPerSide, stop).scan(rightRoot);
    }
    if (leftFailure) {
        std::rethrow_exception(leftFailure);
    }
    const ScannedTree& left = leftScan.tree;
    const ScannedTree& right = rightScan.tree;

    std::vector<std::string> keys;
    keys.reserve(left.size() + right.size());
    for (const auto& [key, item] : left) {
        keys.push_back(key);
    }
    for (const auto& [key, item] : right) {
        if (!left.contains(key)) {
            keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.end());
    const std::vector<std::int8_t> contentMatches
        = compareByHash ? matchContentsInParallel(keys, left, right, stop) : std::vector<std::int8_t>(keys.size(), -1);

    std::vector<DirectoryDiffItem> items;
    items.reserve(keys.size());
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const std::string& key = keys[index];
        if (stop.stop_requested()) {
            leftScan.gaps.interrupted = true;
            rightScan.gaps.interrupted = true;
            break;
        }
        const auto l = left.find(key);
        const auto r = right.find(key);
        if (r == right.end()) {
            const auto& a = l->second;
            items.emplace_back(key, a.isDirectory, a.url, std::nullopt, a.size, std::nullopt, a.modified, std::nullopt,
                               DiffItemStatus::onlyLeft);
        } else if (l == left.end()) {
            const auto& b = r->second;
            items.emplace_back(key, b.isDirectory, std::nullopt, b.url, std::nullopt, b.size, std::nullopt, b.modified,
                               DiffItemStatus::onlyRight);
        } else {
            const auto& a = l->second;
            const auto& b = r->second;
            items.emplace_back(key, a.isDirectory, a.url, b.url, a.size, b.size, a.modified, b.modified,
                               classify(a, b, compareByHash,
                                        contentMatches[index] < 0 ? std::nullopt
                                                                  : std::optional<bool>(contentMatches[index] == 1)));
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    return DirectoryDiffReport{
        .leftRoot = standardized(leftRoot),
        .rightRoot = standardized(rightRoot),
        .items = std::move(items),
        .durationSeconds = elapsed.count(),
        .comparedByHash = compareByHash,
        .leftGaps = std::move(leftScan.gaps),
        .rightGaps = std::move(rightScan.gaps),
    };
}

DirectorySyncResult sync(const DirectoryDiffReport& report, DirectorySyncMode mode,
                         const std::optional<std::set<std::string>>& selectedRelativePaths)
{
    vexo::assertNotOnMainThread("DirectoryDiffEngine::sync");
    DirectorySyncResult result{.copiedCount = 0, .updatedCount = 0, .trashedCount = 0, .errors = {}};
    // A side that could not be read at all is not an empty side: acting on it would trash or overwrite
    // on the word of a scan that saw nothing.
    for (const auto& [root, gaps] : {std::pair{&report.leftRoot, &report.leftGaps}, {&report.rightRoot, &report.rightGaps}}) {
        if (gaps->rootError) {
            result.errors.push_back("Cannot synchronise: " + *root + " could not be read (" + *gaps->rootError + ").");
        }
    }
    if (!result.errors.empty()) {
        return result;
    }
    const auto mayHide = [&](const std::string& relative) {
        return report.leftGaps.mayHideItemsAt(relative) || report.rightGaps.mayHideItemsAt(relative);
    };
    Housekeeping housekeeping;
    for (const auto& item : report.items) {
        const bool selected = selectedRelativePaths ? selectedRelativePaths->contains(item.relativePath())
                                                    : item.status() != DiffItemStatus::identical;
        const Action action = selected ? actionFor(item.status(), mode) : Action::none;
        // The side that is read from (for the Trash, the item that goes) must have been seen.
        const std::optional<std::string>& source = action == Action::copyToRight ? item.leftURL() : item.rightURL();
        if (action == Action::none || !source) {
            continue;
        }
        if (action == Action::trashRight && mayHide(item.relativePath())) {
            result.errors.push_back(item.relativePath()
                                    + ": Not moved to the Trash: the comparison could not read everything there.");
            continue;
        }
        // A report may be old: an item is acted on only while both sides still hold what the comparison saw
        // there, so nothing edited or created since is overwritten. Making a missing folder overwrites
        // nothing, and its modification time changes with every entry added inside: no guard there.
        const bool makesFolderOnly = item.isDirectory() && action != Action::trashRight
                                     && (item.status() == DiffItemStatus::onlyLeft
                                         || item.status() == DiffItemStatus::onlyRight);
        const SideState left = sideState(item.leftURL().value_or(joined(report.leftRoot, item.relativePath())),
                                         item.leftURL().has_value(), item.leftSize(), item.leftModified());
        const SideState right = sideState(item.rightURL().value_or(joined(report.rightRoot, item.relativePath())),
                                          item.rightURL().has_value(), item.rightSize(), item.rightModified());
        if (action == Action::trashRight && right == SideState::gone) {
            continue; // already gone (inside a folder trashed before it, say): nothing to do or tell
        }
        if (!makesFolderOnly
            && (left == SideState::changed || left == SideState::gone || right == SideState::changed
                || right == SideState::gone)) {
            result.errors.push_back(changedSinceComparison(
                action == Action::trashRight ? item.relativePath() : pathtext::lastPathComponent(*source)));
            continue;
        }
        switch (action) {
        case Action::none:
            break;
        case Action::copyToRight:
            copyItem(item, *source, report.rightRoot, report.rightGaps.mayHideItemsAt(item.relativePath()), result,
                     housekeeping);
            break;
        case Action::copyToLeft:
            copyItem(item, *source, report.leftRoot, report.leftGaps.mayHideItemsAt(item.relativePath()), result,
                     housekeeping);
            break;
        case Action::trashRight:
            trashItem(item, report.rightRoot, result, housekeeping);
            break;
        }
    }
    return result;
}

} // namespace DirectoryDiffEngine
