/*
 * Searches folder trees for matching entries, breadth first, with several worker threads. search()
 * turns the roots into queue items and starts the workers. Each worker pops a folder from the
 * shared BFSWorkQueue, reads it in chunks and tests every entry against the compiled query. It
 * builds rows for matches and collects subfolders to visit. finishDirectory() merges the matches
 * without duplicates, queues the subfolders, deferred ones after all normal ones, and may return a
 * progress snapshot. The walk ends on cancellation, at a limit, or when no work remains;
 * finalSnapshot() then hands over the results.
 */
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <span>
#include <sys/stat.h>
#include <thread>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/MimeTypes.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/SearchDirectoryReaders.h"
#include "VexoTreskCore/Engine/SearchQuery.h"
#include "VexoTreskCore/Engine/EngineThreads.h"

namespace {

// Seconds on the steady clock; only the difference between two readings means anything.
double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// ---- Options

RecursiveSearchOptions::RecursiveSearchOptions(bool includeHiddenFiles, bool includeUserLibrary,
                                               bool includeCachesAndNoise, bool descendIntoPackages,
                                               bool hasFullDiskAccess, std::int64_t maxResults,
                                               std::int64_t maxScannedEntries, std::int64_t maxDepth,
                                               std::string homeDirectory)
    : includeHiddenFiles(includeHiddenFiles), includeUserLibrary(includeUserLibrary),
      includeCachesAndNoise(includeCachesAndNoise), descendIntoPackages(descendIntoPackages),
      hasFullDiskAccess(hasFullDiskAccess), maxResults(std::max<std::int64_t>(1, maxResults)),
      maxScannedEntries(std::max<std::int64_t>(1000, maxScannedEntries)), maxDepth(std::max<std::int64_t>(1, maxDepth)),
      homeDirectory(std::move(homeDirectory))
{
}

// ---- Work queue

namespace {

// Progress needs values of its own: matches_ keeps owning its rows, and the copies can be handed
// out while workers keep appending.
std::vector<FileEntry> copies(const std::vector<std::unique_ptr<FileEntry>>& rows)
{
    std::vector<FileEntry> copied;
    copied.reserve(rows.size());
    for (const auto& row : rows) {
        copied.push_back(*row);
    }
    return copied;
}

} // namespace

// Without a clock the steady clock is used; the first heartbeat interval is measured from
// construction.
BFSWorkQueue::BFSWorkQueue(std::vector<Item> initialItems, std::int64_t maxResults, std::int64_t maxScannedEntries,
                           bool emitsProgress, Clock clock)
    : normalQueue_(std::move(initialItems)), maxResults_(maxResults), maxScannedEntries_(maxScannedEntries),
      emitsProgress_(emitsProgress), clock_(clock ? std::move(clock) : Clock(monotonicSeconds)), lastEmitTime_(clock_())
{
}

// Items are taken by moving a head index forward instead of erasing at the front of the vector.
void BFSWorkQueue::take(std::vector<Item>& queue, std::size_t& head, Item& item)
{
    const std::size_t index = head++;
    item = std::move(queue[index]);
    // Consumed items are dropped once they are many and make up at least half of the queue.
    if (index >= kCompactionThreshold && 2 * (index + 1) >= queue.size()) {
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(index + 1));
        head = 0;
    }
}

// Each item returned counts as one folder being read in activeWorkers_. The caller must report it
// through finishDirectory(); otherwise waiting workers never see the count reach zero.
std::optional<BFSWorkQueue::Item> BFSWorkQueue::pop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Limits are checked before each take, so once one is reached no worker starts another
        // folder.
        if (cancelled_ || static_cast<std::int64_t>(matches_.size()) >= maxResults_
            || scannedEntries_ >= maxScannedEntries_) {
            return std::nullopt;
        }
        Item item;
        // Every normal item is taken before any deferred one.
        if (normalHead_ < normalQueue_.size()) {
            take(normalQueue_, normalHead_, item);
        } else if (deferredHead_ < deferredQueue_.size()) {
            take(deferredQueue_, deferredHead_, item);
        } else if (activeWorkers_ == 0) {
            return std::nullopt;
        } else {
            // Folders being read may still bring subfolders; a finished folder wakes us earlier.
            condition_.wait_for(lock, std::chrono::duration<double>(kIdleWaitSeconds));
            continue;
        }
        ++activeWorkers_;
        return item;
    }
}

// Called once for each popped folder, with what reading that folder found.
std::optional<RecursiveSearchProgress> BFSWorkQueue::finishDirectory(std::vector<Item> normalSubdirs,
                                                                     std::vector<Item> deferredSubdirs,
                                                                     std::vector<FileEntry> newMatches,
                                                                     std::int64_t scannedDelta)
{
    // Rows are boxed before the lock is taken, to keep the locked part short.
    std::vector<std::unique_ptr<FileEntry>> boxed;
    boxed.reserve(newMatches.size());
    for (auto& match : newMatches) {
        boxed.push_back(std::make_unique<FileEntry>(std::move(match)));
    }
    std::optional<RecursiveSearchProgress> progress;
    {
        const std::lock_guard lock(mutex_);
        // The count is clamped so that a call without a matching pop cannot make it negative.
        activeWorkers_ = std::max<std::int64_t>(0, activeWorkers_ - 1);
        ++scannedDirectories_;
        scannedEntries_ += scannedDelta;

        bool added = false;
        for (auto& match : boxed) {
            if (static_cast<std::int64_t>(matches_.size()) >= maxResults_) {
                break;
            }
            // The same path can come from two overlapping roots, such as /a and /a/b; only its
            // first row is kept.
            if (seenMatchPaths_.insert(match->url()).second) {
                matches_.push_back(std::move(match));
                added = true;
            }
        }

        // Once the search is cancelled or at a limit, new subfolders are dropped, which lets the
        // queues drain and pop() end.
        if (!cancelled_ && static_cast<std::int64_t>(matches_.size()) < maxResults_
            && scannedEntries_ < maxScannedEntries_) {
            std::move(normalSubdirs.begin(), normalSubdirs.end(), std::back_inserter(normalQueue_));
            std::move(deferredSubdirs.begin(), deferredSubdirs.end(), std::back_inserter(deferredQueue_));
        }
        // Wakes workers waiting in pop() both for new items and for activeWorkers_ reaching zero.
        condition_.notify_all();

        if (!emitsProgress_) {
            return progress;
        }
        const double now = clock_();
        const double elapsed = now - lastEmitTime_;
        // A snapshot goes out when a match was added and either kMatchEmitInterval has passed or
        // no snapshot with matches was sent yet, so the first match shows at once. A heartbeat
        // goes out after kHeartbeatInterval even without new matches.
        if ((added && (elapsed >= kMatchEmitInterval || lastEmittedMatchCount_ == 0))
            || elapsed >= kHeartbeatInterval) {
            lastEmitTime_ = now;
            lastEmittedMatchCount_ = matches_.size();
            // The snapshot is built under the lock, but the caller runs the progress callback
            // after the lock is released.
            progress = RecursiveSearchProgress{copies(matches_), scannedEntries_, scannedDirectories_};
        }
    }
    return progress;
}

// Meant to be called after every worker has finished. Rows are moved out and matches_ is emptied,
// so a second call yields no matches.
BFSWorkQueue::Snapshot BFSWorkQueue::finalSnapshot()
{
    const std::lock_guard lock(mutex_);
    // Computed before the rows are moved out and matches_ is cleared.
    const bool reachedMatchLimit = static_cast<std::int64_t>(matches_.size()) >= maxResults_;
    std::vector<FileEntry> matches;
    matches.reserve(matches_.size());
    for (auto& match : matches_) {
        matches.push_back(std::move(*match)); // the queue is done with them
    }
    Snapshot snapshot{std::move(matches),
                      scannedEntries_,
                      scannedDirectories_,
                      reachedMatchLimit,
                      scannedEntries_ >= maxScannedEntries_,
                      cancelled_};
    matches_.clear();
    return snapshot;
}

// Both queues are cleared so pop() returns nothing. Folders already being read still finish, and
// finishDirectory() drops their subfolders.
void BFSWorkQueue::cancel()
{
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    normalQueue_.clear();
    deferredQueue_.clear();
    normalHead_ = 0;
    deferredHead_ = 0;
    condition_.notify_all();
}

namespace RecursiveSearchEngine {

namespace {

// What the worker derived for one entry, kept for its row.
struct EntryFacts {
    std::string extension;    // lower-cased; empty for directories
    bool hasPackageExtension; // a directory with an opaque package extension
    // True for ordinary directories and for packages only when descendIntoPackages is set; always
    // false for files.
    bool countsAsFolder;
};

std::string kindDescription(const std::optional<std::string>& typeDescription, bool isSymlink, bool isDirectory,
                            const std::string& extension)
{
    // Precedence: the MIME description, then link, then folder, then the upper-cased extension
    // ("md" gives "MD"), then "Document".
    if (typeDescription && !typeDescription->empty()) {
        return *typeDescription;
    }
    if (isSymlink) {
        return "Alias / Symlink";
    }
    if (isDirectory) {
        return "Folder";
    }
    if (!extension.empty()) {
        return CaseMapping::uppercased(extension);
    }
    return "Document";
}

// The row of a match, with the metadata read for matches only; nothing when the tag test fails.
std::optional<FileEntry> makeRow(const RawDirEntry& entry, const EntryFacts& facts, const CompiledSearchQuery& compiled)
{
    // Tags first: when a tag term fails, nothing else needs reading.
    std::vector<std::string> tags = vexo::fs::readTags(entry.path);
    // The kind argument is left empty; at this point only the tag terms decide.
    if (compiled.needsEnrichedCheck() && !compiled.matchesTagsAndKind(tags, {})) {
        return std::nullopt;
    }
    // The status of the entry itself, with links not followed, is read only for rows being built.
    const auto stat = vexo::fs::stat(entry.path, false);
    // A directory counts as a package by the opaque list or by the file-system module's own
    // extension test.
    const bool isPackage = entry.isDirectory
        && (facts.hasPackageExtension || vexo::fs::isPackageExtension(vexo::pathtext::pathExtension(entry.name)));
    const bool isDirectory = entry.isDirectory && !isPackage;
    const std::string fileExtension = isDirectory ? std::string() : facts.extension;
    std::optional<std::string> typeDescription;
    // Links and plain folders get no MIME description; files and packages do.
    if (!entry.isSymbolicLink && (!entry.isDirectory || isPackage)) {
        typeDescription = vexo::mime::descriptionForFileName(entry.name);
    }

    // The reader leaves sizes and times unread unless a size term needed them; the match's own status fills in.
    std::int64_t size = entry.logicalSize;
    double modified = entry.modifiedTimestamp;
    // A positive modified time means the reader already filled in the attributes. Otherwise both
    // size and time come from the status, with the size clamped to INT64_MAX.
    if (stat && modified <= 0) {
        size = static_cast<std::int64_t>(std::min<std::uint64_t>(stat->size, INT64_MAX));
        // Seconds plus nanoseconds divided by 1e9: 12 s and 250000000 ns give 12.25.
        modified = static_cast<double>(stat->modified.seconds) + static_cast<double>(stat->modified.nanoseconds) / 1e9;
    }

    // Fields this search does not read, such as permissions, quarantine and Git status, are set to
    // fixed defaults in the row.
    return FileEntry(FileEntry::Members{
        .id = entry.path,
        .url = entry.path,
        .name = entry.name,
        .fileExtension = fileExtension,
        .isDirectory = isDirectory,
        .isPackage = isPackage,
        .isSymlink = entry.isSymbolicLink,
        .symlinkTarget = std::nullopt,
        .isHidden = entry.name.starts_with('.') || entry.isHiddenFlag,
        .sizeBytes = entry.isDirectory ? 0 : size, // a package has no file size of its own either
        .calculatedFolderBytes = std::nullopt,
        .modifiedAt = modified > 0 ? std::optional(vexo::Date::fromUnixSeconds(modified)) : std::nullopt,
        .createdAt = (stat && stat->created) ? std::optional(stat->created->toDate()) : std::nullopt,
        .kindDescription = kindDescription(typeDescription, entry.isSymbolicLink, isDirectory, fileExtension),
        .posixPermissions = 0644,
        .finderTags = std::move(tags),
        .hasQuarantine = false,
        .gitStatus = GitFileStatus::clean,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

// ASCII extensions are lower-cased in place, so "JPG" gives "jpg" directly. At the first byte of
// 0x80 or above, the whole extension is handed to CaseMapping instead.
void lowerExtensionInto(std::string& out, const std::string& name)
{
    out = vexo::pathtext::pathExtension(name);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    if (!ascii) {
        out = CaseMapping::lowercased(out);
    }
}

} // namespace

std::string normalizePath(const std::string& path) { return vexo::standardpath::standardizedExpandingTilde(path); }

// Keeps the first of each normalized root, in order. Only equal paths merge, so a root inside
// another is still walked, and its duplicate matches are removed in finishDirectory().
std::vector<std::string> deduplicatedRoots(const std::vector<std::string>& roots)
{
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (const auto& root : roots) {
        std::string normalized = normalizePath(root);
        if (seen.insert(normalized).second) {
            kept.push_back(std::move(normalized));
        }
    }
    return kept;
}

// One worker's loop. Per-folder lists are filled while a folder is read and handed to the queue
// when it is done; the read buffer, tester and facts are reused for all folders.
void runWorker(BFSWorkQueue& queue, const CompiledSearchQuery& compiled, const RecursiveSearchOptions& options,
               bool effectiveIncludeHidden, const std::string& userLibraryPath,
               const std::unordered_set<std::string>& tccTrapPaths,
               const std::unordered_set<std::string>& deferredPaths, const RecursiveSearchProgressCallback& onProgress,
               std::stop_token stop, std::int64_t maxMatchesPerFolder, SharedWalkGaps* gaps)
{
    if (stop.stop_requested()) {
        return;
    }
    vexo::fs::DirectoryBatchReader buffer(kBulkReadBufferBytes);
    CompiledSearchQuery::EntryTester tester(compiled);
    // File sizes and times are read only when a size term needs them.
    const bool readFileAttributes = compiled.hasSizeTerms();
    EntryFacts facts;

    while (auto item = queue.pop()) {
        std::vector<BFSWorkQueue::Item> normalSubdirs;
        std::vector<BFSWorkQueue::Item> deferredSubdirs;
        std::vector<FileEntry> newMatches;
        std::int64_t scanned = 0;
        auto examine = [&](const RawDirEntry& entry) {
            // Hidden entries are skipped unless they are included. A hidden-flagged user Library
            // folder is exempt, but a dot-named entry never is.
            if (!effectiveIncludeHidden
                && (entry.name.starts_with('.') || (entry.isHiddenFlag && entry.path != userLibraryPath))) {
                return;
            }
            // For a directory the extension is worked out only to spot packages, then cleared, so
            // the query sees folders with no extension.
            if (entry.isDirectory) {
                lowerExtensionInto(facts.extension, entry.name);
                facts.hasPackageExtension
                    = !facts.extension.empty() && opaquePackageExtensions().contains(facts.extension);
                facts.countsAsFolder = !facts.hasPackageExtension || options.descendIntoPackages;
                facts.extension.clear();
            } else {
                lowerExtensionInto(facts.extension, entry.name);
                facts.hasPackageExtension = false;
                facts.countsAsFolder = false;
            }

            const CompiledSearchQuery::EntryFacts tested{
                .name = entry.name,
                .path = entry.path,
                .extension = facts.extension,
                .logicalSize = entry.logicalSize,
                .countsAsFolder = facts.countsAsFolder,
            };
            // Once a folder has produced maxMatchesPerFolder matches, later entries skip both the
            // query test and the row.
            if (static_cast<std::int64_t>(newMatches.size()) < maxMatchesPerFolder && tester.matches(tested)) {
                if (auto row = makeRow(entry, facts, compiled)) {
                    newMatches.push_back(std::move(*row));
                }
            }

            // Descent stays on the root's device: links, mount points and entries on other devices
            // are never entered, whatever the policy says.
            if (entry.isDirectory && !entry.isSymbolicLink && !entry.isMountPoint && !entry.isDifferentDevice
                && shouldDescendIntoDirectory(entry.path, entry.name, entry.isHiddenFlag, facts.hasPackageExtension,
                                              item->rootPath, options, effectiveIncludeHidden, userLibraryPath,
                                              tccTrapPaths)) {
                // Roots have depth 0. With maxDepth 1 their subfolders are queued at depth 1 but
                // nothing below them, and each subfolder refused for depth is noted as a cap gap.
                if (item->depth + 1 <= options.maxDepth) {
                    // Paths in deferredPaths go to the deferred queue and are read only after
                    // every normal folder.
                    BFSWorkQueue::Item subfolder{entry.path, item->rootPath, item->rootDeviceID, item->depth + 1};
                    (deferredPaths.contains(entry.path) ? deferredSubdirs : normalSubdirs).push_back(std::move(subfolder));
                } else if (gaps != nullptr) {
                    gaps->noteCapReached();
                }
            }
        };
        // A huge folder is examined chunk by chunk as it is read, never held whole.
        int openError = 0;
        // scanned counts every entry read, including hidden ones that examine() skips.
        const bool read = readDirectoryBulkInChunks(item->path, buffer, item->rootDeviceID, readFileAttributes,
                                                    [&](std::span<const RawDirEntry> chunk) {
                                                        scanned += static_cast<std::int64_t>(chunk.size());
                                                        for (const RawDirEntry& entry : chunk) {
                                                            examine(entry);
                                                        }
                                                    },
                                                    &openError);
        // A folder that vanished or became something else since it was seen is not an unreadable one.
        if (gaps != nullptr && openError != 0 && openError != ENOENT && openError != ENOTDIR && openError != ELOOP) {
            gaps->noteUnreadable(item->path);
        }
        if (!read) {
            // When the bulk read fails, the folder is listed again in one go, and scanned is
            // replaced by that count rather than added to.
            const auto entries = readDirectoryFallback(item->path);
            scanned = static_cast<std::int64_t>(entries.size());
            for (const RawDirEntry& entry : entries) {
                examine(entry);
            }
        }

        // Called after every pop, which keeps the queue's active count right.
        auto progress = queue.finishDirectory(std::move(normalSubdirs), std::move(deferredSubdirs),
                                              std::move(newMatches), scanned);
        // onProgress runs on this worker thread without the queue lock, so several workers may
        // call it at the same time.
        if (progress && onProgress) {
            onProgress(*progress);
        }
        // Stop is checked between folders; the folder just read is always finished first.
        if (stop.stop_requested()) {
            return;
        }
    }
}

RecursiveSearchOutcome search(const std::vector<std::string>& roots, const std::string& query,
                              const RecursiveSearchOptions& options, const RecursiveSearchProgressCallback& onProgress,
                              std::stop_token stop)
{
    vexo::assertNotOnMainThread("RecursiveSearchEngine::search");
    const std::string trimmed = vexo::utf8::trimmed(query);
    // A blank query or an empty root list returns an empty outcome without starting any thread.
    if (trimmed.empty() || roots.empty()) {
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    const CompiledSearchQuery compiled(trimmed);
    const std::string home = normalizePath(options.homeDirectory);

    std::vector<BFSWorkQueue::Item> initialItems;
    for (const auto& root : deduplicatedRoots(roots)) {
        // Roots are tested following links, so a link to a folder is walked. The device comes from
        // the root's own status and stays empty when that fails.
        const auto target = vexo::fs::stat(root, true);
        if (!target || !target->isDirectory()) {
            continue;
        }
        std::optional<std::uint64_t> device;
        if (const auto own = vexo::fs::stat(root, false)) {
            device = own->device;
        }
        // Each root starts at depth 0 and is its own rootPath.
        initialItems.push_back({root, root, device, 0});
    }
    if (initialItems.empty()) {
        return {};
    }

    std::unordered_set<std::string> tccTrapPaths;
    // Protected Library subfolders are avoided only when full disk access is missing; heavy
    // folders are deferred in every case.
    if (!options.hasFullDiskAccess) {
        for (const auto& subpath : libraryTCCTrapSubpaths()) {
            tccTrapPaths.insert(home + "/Library/" + subpath);
        }
    }
    std::unordered_set<std::string> deferredPaths;
    for (const auto& subpath : deferredHeavyHomeSubpaths()) {
        deferredPaths.insert(home + "/" + subpath);
    }
    const std::string userLibraryPath = home + "/Library";
    // A query that names a dotfile turns hidden entries on even when the option is off.
    const bool effectiveIncludeHidden = options.includeHiddenFiles || compiled.explicitlyTargetsDotfile();

    // With one root no folder is read twice, so no match can be a duplicate: rows past the result limit in one
    // folder would only be dropped, and a huge folder full of matches need not build them.
    const std::int64_t maxMatchesPerFolder
        = initialItems.size() == 1 ? options.maxResults : std::numeric_limits<std::int64_t>::max();
    // Progress is tracked only when a callback exists.
    BFSWorkQueue queue(std::move(initialItems), options.maxResults, options.maxScannedEntries,
                       static_cast<bool>(onProgress));
    const unsigned workerCount = EngineThreads::poolSize(8, 2);
    SharedWalkGaps gaps;
    {
        // Cancels the queue when stop is requested, at once if it already was. It is declared
        // before workers, so it stays registered until every thread has been joined.
        const std::stop_callback onStop(stop, [&queue] { queue.cancel(); });
        std::vector<std::jthread> workers;
        workers.reserve(workerCount);
        for (unsigned i = 0; i < workerCount; ++i) {
            // Captures by reference; the jthreads join when workers goes out of scope, before any
            // captured local ends.
            workers.emplace_back([&] {
                runWorker(queue, compiled, options, effectiveIncludeHidden, userLibraryPath, tccTrapPaths,
                          deferredPaths, onProgress, stop, maxMatchesPerFolder, &gaps);
            });
        }
    }

    // Every worker has joined by here, as finalSnapshot() requires.
    auto snapshot = queue.finalSnapshot();
    const double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return RecursiveSearchOutcome{
        .matches = std::move(snapshot.matches),
        .scannedEntries = snapshot.scannedEntries,
        .scannedDirectories = snapshot.scannedDirectories,
        .durationSeconds = std::max(0.0, duration),
        .reachedMatchLimit = snapshot.reachedMatchLimit,
        .reachedScanLimit = snapshot.reachedScanLimit,
        .wasCancelled = stop.stop_requested() || snapshot.cancelled,
        .gaps = gaps.take(),
    };
}

// With one root, search() lets a single folder produce up to maxResults rows.
RecursiveSearchOutcome searchSync(const std::string& root, const std::string& query,
                                  const RecursiveSearchOptions& options)
{
    vexo::assertNotOnMainThread("RecursiveSearchEngine::searchSync");
    return RecursiveSearchEngine::search({root}, query, options);
}

} // namespace RecursiveSearchEngine
