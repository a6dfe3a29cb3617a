// Finds files and folders by name below one or more roots: a breadth-first walk over one shared work queue
// served by two to eight workers, with result, scan and depth limits, progress snapshots and cancellation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/WalkGaps.h"

class CompiledSearchQuery;

struct RecursiveSearchOptions {
    // Clamps maxResults to at least 1, maxScannedEntries to at least 1000 and maxDepth to at least 1; values
    // written to the fields later are taken as they are.
    RecursiveSearchOptions(bool includeHiddenFiles, bool includeUserLibrary, bool includeCachesAndNoise,
                           bool descendIntoPackages, bool hasFullDiskAccess, std::int64_t maxResults,
                           std::int64_t maxScannedEntries, std::int64_t maxDepth, std::string homeDirectory);

    bool includeHiddenFiles;    // dot-names and names in a folder's ".hidden" are shown and descended
    bool includeUserLibrary;    // still descend into ~/Library when it is hidden and hidden entries are not shown
    bool includeCachesAndNoise; // descend into the noise folders (defaultNoiseFolderNamesLowercased)
    bool descendIntoPackages;   // packages are matched and descended as folders
    bool hasFullDiskAccess;     // when false, the privacy-guarded Library folders and media libraries are pruned
    std::int64_t maxResults;
    std::int64_t maxScannedEntries; // no folder is handed out once this many entries were read
    std::int64_t maxDepth;          // deepest folder level read below a root (a root is level 0)
    std::string homeDirectory;

    friend bool operator==(const RecursiveSearchOptions&, const RecursiveSearchOptions&) = default;
};

struct RecursiveSearchProgress {
    std::vector<FileEntry> matches; // every match accepted so far, in result order
    std::int64_t scannedEntries = 0;
    std::int64_t scannedDirectories = 0;
};

struct RecursiveSearchOutcome {
    std::vector<FileEntry> matches;      // in result order (the order folders were finished), not sorted
    std::int64_t scannedEntries = 0;     // raw entries read, visible or not
    std::int64_t scannedDirectories = 0; // folders read, including empty and unreadable ones
    double durationSeconds = 0;
    bool reachedMatchLimit = false;
    bool reachedScanLimit = false;
    bool wasCancelled = false;
    // Folders that could not be read; `reachedCap` here: folders below the depth limit were left out.
    WalkGaps gaps = {};
};

// What the workers of one search could not read, gathered under a lock.
class SharedWalkGaps {
public:
    void noteUnreadable(const std::string& path)
    {
        const std::lock_guard lock(mutex_);
        gaps_.noteUnreadable(path);
    }
    void noteCapReached()
    {
        const std::lock_guard lock(mutex_);
        gaps_.reachedCap = true;
    }
    WalkGaps take()
    {
        const std::lock_guard lock(mutex_);
        return gaps_;
    }

private:
    std::mutex mutex_;
    WalkGaps gaps_;
};

using RecursiveSearchProgressCallback = std::function<void(const RecursiveSearchProgress&)>;

// The folders still to read, the accepted matches and the counters of one running search, shared by its
// workers; every member is guarded by one mutex. Nothing is read from disk and no callback runs under it.
class BFSWorkQueue {
public:
    struct Item {
        std::string path;
        std::string rootPath; // the search root the folder was found under
        std::optional<std::uint64_t> rootDeviceID;
        std::int64_t depth = 0; // a root has depth 0
    };

    struct Snapshot {
        std::vector<FileEntry> matches;
        std::int64_t scannedEntries = 0;
        std::int64_t scannedDirectories = 0;
        bool reachedMatchLimit = false;
        bool reachedScanLimit = false;
        bool cancelled = false;
    };

    // Seconds on a monotonic clock; the progress cadence is measured with it.
    using Clock = std::function<double()>;

    // Without `emitsProgress` no snapshot is ever made, sparing the copies of every match when nobody listens.
    BFSWorkQueue(std::vector<Item> initialItems, std::int64_t maxResults, std::int64_t maxScannedEntries,
                 bool emitsProgress = true, Clock clock = {});

    // The next folder to read (deferred folders only when no normal folder waits), or nothing when the
    // search is complete, cancelled or at a limit. Waits while other workers may still add folders.
    std::optional<Item> pop();
    // Hands back a finished folder with what it produced; a snapshot when the progress cadence says one is due.
    std::optional<RecursiveSearchProgress> finishDirectory(std::vector<Item> normalSubdirs,
                                                           std::vector<Item> deferredSubdirs,
                                                           std::vector<FileEntry> newMatches,
                                                           std::int64_t scannedDelta);
    // The final state, once every worker has ended; the matches are handed over, not copied.
    Snapshot finalSnapshot();
    void cancel();

private:
    static constexpr std::size_t kCompactionThreshold = 2048;
    static constexpr double kIdleWaitSeconds = 0.04;
    static constexpr double kMatchEmitInterval = 0.08;
    static constexpr double kHeartbeatInterval = 0.2;

    static void take(std::vector<Item>& queue, std::size_t& head, Item& item);

    std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<Item> normalQueue_;
    std::size_t normalHead_ = 0;
    std::vector<Item> deferredQueue_;
    std::size_t deferredHead_ = 0;
    std::int64_t activeWorkers_ = 0;
    bool cancelled_ = false;
    const std::int64_t maxResults_;
    const std::int64_t maxScannedEntries_;
    const bool emitsProgress_;
    // Rows are boxed before the lock is taken, so accepting one only moves a pointer.
    std::vector<std::unique_ptr<FileEntry>> matches_;
    std::unordered_set<std::string> seenMatchPaths_;
    std::int64_t scannedEntries_ = 0;
    std::int64_t scannedDirectories_ = 0;
    Clock clock_;
    double lastEmitTime_;
    std::size_t lastEmittedMatchCount_ = 0;
};

namespace RecursiveSearchEngine {

// Searches the roots for the raw query (see CompiledSearchQuery) and returns what it found when the walk
// ends, a limit is reached or `stop` is requested. Blocks the calling thread; the workers are threads of
// their own. `onProgress` is called on worker threads, possibly concurrently and out of order. Never throws.
RecursiveSearchOutcome search(const std::vector<std::string>& roots, const std::string& query,
                              const RecursiveSearchOptions& options,
                              const RecursiveSearchProgressCallback& onProgress = {}, std::stop_token stop = {});

// search() over one root, without progress and without cancellation.
RecursiveSearchOutcome searchSync(const std::string& root, const std::string& query,
                                  const RecursiveSearchOptions& options);

// A leading "~" expanded, made absolute, "." and ".." resolved (links untouched), no trailing "/" but for "/".
std::string normalizePath(const std::string& path);
// The normalized roots, the first of each normalized path kept, in order; nested roots are not merged.
std::vector<std::string> deduplicatedRoots(const std::vector<std::string>& roots);

// The body of one worker: reads folders from the queue until it is told there are no more. No more than
// `maxMatchesPerFolder` rows are built for one folder.
void runWorker(BFSWorkQueue& queue, const CompiledSearchQuery& compiled, const RecursiveSearchOptions& options,
               bool effectiveIncludeHidden, const std::string& userLibraryPath,
               const std::unordered_set<std::string>& tccTrapPaths,
               const std::unordered_set<std::string>& deferredPaths, const RecursiveSearchProgressCallback& onProgress,
               std::stop_token stop = {},
               std::int64_t maxMatchesPerFolder = std::numeric_limits<std::int64_t>::max(),
               SharedWalkGaps* gaps = nullptr);

} // namespace RecursiveSearchEngine
