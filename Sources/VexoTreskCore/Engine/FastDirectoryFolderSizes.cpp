// Folder sizes of FastDirectoryEngine (declared in FastDirectoryEngine.h).
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"
#include "VexoTreskCore/Engine/EngineThreads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "VexoKit/Platform/DirectoryBatchReader.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace FastDirectoryEngine {

namespace {

using vexo::fs::EntryType;

std::string childPath(const std::string& parent, const char* name)
{
    std::string path;
    path.reserve(parent.size() + 1 + std::char_traits<char>::length(name));
    path = parent;
    if (path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// More threads join a walk only once it has seen this many entries and has folders waiting, so small trees
// never start them.
constexpr std::int64_t kEntriesBeforeHelpers = 4096;
constexpr unsigned kMaxWalkThreads = 8;

unsigned walkThreads() { return EngineThreads::poolSize(kMaxWalkThreads); }

// The walks of one wave on one pool of threads: every folder of every walk is a task that any thread of the
// pool may take, so a tree much larger than the others (a /usr/lib beside /usr/share) ends up walked by all
// the threads instead of the few it started with. The threads live for the whole batch of waves.
class WalkPool {
public:
    // `gaps` says what the walk could not read and whether the entry cap ended it.
    using Finished
        = std::function<void(std::size_t index, std::optional<std::int64_t> bytes, const WalkGaps& gaps)>;

    WalkPool(unsigned threads, std::int64_t maxEntries, std::stop_token stop)
        : maxThreads_(std::max(1u, threads)), maxEntries_(maxEntries), stop_(std::move(stop))
    {
    }
    WalkPool(const WalkPool&) = delete;
    WalkPool& operator=(const WalkPool&) = delete;

    ~WalkPool()
    {
        {
            const std::lock_guard lock(mutex_);
            shutdown_ = true;
        }
        workChanged_.notify_all();
        std::vector<std::jthread> threads;
        {
            const std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        threads.clear(); // joins
    }

    // Measures every root (at most one wave) and calls `onFinished` on the calling thread for each, in the
    // order the walks end; nothing for a walk the stop cut short.
    void measure(const std::vector<std::string>& roots, const Finished& onFinished)
    {
        std::unique_lock lock(mutex_);
        walks_.clear();
        finished_.clear();
        std::size_t running = 0;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            auto walk = std::make_unique<Walk>();
            walk->index = i;
            const std::string root = vexo::standardpath::standardized(roots[i]);
            const auto rootStat = vexo::fs::stat(root, false);
            const int statError = errno;
            if (rootStat) {
                walk->device = rootStat->device;
                walk->stack.push_back(root);
                ++running;
            } else {
                // A root that is gone measures 0 as before; one that is there but cannot be read is a gap.
                walk->done = true;
                WalkGaps gaps;
                if (statError != ENOENT && statError != ENOTDIR) {
                    gaps.noteUnreadable(root);
                }
                finished_.push_back({i, 0, std::move(gaps)});
            }
            walks_.push_back(std::move(walk));
        }
        // One thread per walk to begin with, as many as the pool may have; more join where work piles up.
        while (threads_.size() < std::min<std::size_t>(maxThreads_, running)) {
            startThread();
        }
        workChanged_.notify_all();
        std::size_t reported = 0;
        while (reported < roots.size()) {
            resultReady_.wait(lock, [&] { return !finished_.empty(); });
            const Result result = std::move(finished_.front());
            finished_.pop_front();
            ++reported;
            lock.unlock();
            onFinished(result.index, result.bytes, result.gaps);
            lock.lock();
        }
        walks_.clear();
    }

private:
    struct Walk {
        std::size_t index = 0;
        std::uint64_t device = 0;
        std::vector<std::string> stack; // folders still to read, most recently found last
        std::atomic<std::int64_t> scanned{0};
        std::int64_t total = 0;
        std::size_t busy = 0; // threads reading one of its folders
        bool cut = false;     // the stop ended it early
        WalkGaps gaps;
        bool stopping = false; // no folder of it is handed out any more
        bool done = false;     // reported
    };

    struct Task {
        Walk* walk;
        std::string folder;
    };

    struct Result {
        std::size_t index;
        std::optional<std::int64_t> bytes;
        WalkGaps gaps;
    };

    void startThread()
    {
        threads_.emplace_back([this] { work(); });
    }

    // Under the lock: the next folder of any walk, round the walks in turn; nothing when none waits.
    std::optional<Task> take()
    {
        for (std::size_t step = 0; step < walks_.size(); ++step) {
            Walk& walk = *walks_[(next_ + step) % walks_.size()];
            if (walk.done || walk.stopping || walk.stack.empty()) {
                continue;
            }
            if (stop_.stop_requested()) {
                walk.cut = true;
                endWalk(walk);
                continue;
            }
            if (walk.scanned.load() >= maxEntries_) {
                walk.gaps.reachedCap = true; // folders were left unread
                endWalk(walk);
                continue;
            }
            next_ = (next_ + step + 1) % walks_.size();
            std::string folder = std::move(walk.stack.back());
            walk.stack.pop_back();
            ++walk.busy;
            return Task{&walk, std::move(folder)};
        }
        return std::nullopt;
    }

    // Under the lock: hands out nothing more of the walk, and reports it once no thread still reads it.
    void endWalk(Walk& walk)
    {
        walk.stopping = true;
        walk.stack.clear();
        reportIfOver(walk);
    }

    void reportIfOver(Walk& walk)
    {
        if (walk.done || walk.busy > 0 || !(walk.stopping || walk.stack.empty())) {
            return;
        }
        walk.done = true;
        finished_.push_back(
            {walk.index, walk.cut ? std::nullopt : std::optional<std::int64_t>(walk.total), std::move(walk.gaps)});
        resultReady_.notify_one();
    }

    void work()
    {
        vexo::fs::DirectoryBatchReader reader(65536);
        std::vector<std::string> found;
        std::unique_lock lock(mutex_);
        for (;;) {
            std::optional<Task> task = take();
            while (!task && !shutdown_) {
                ++idle_;
                workChanged_.wait(lock);
                --idle_;
                task = take();
            }
            if (!task) {
                return;
            }
            lock.unlock();
            std::int64_t bytes = 0;
            WalkGaps gaps;
            const bool stopped = scan(*task->walk, task->folder, reader, found, bytes, gaps);
            lock.lock();
            Walk& walk = *task->walk;
            walk.total += bytes;
            walk.gaps.add(gaps);
            --walk.busy;
            if (stopped) {
                walk.cut = true;
                endWalk(walk);
            } else if (!walk.stopping) {
                for (auto& folder : found) {
                    walk.stack.push_back(std::move(folder));
                }
            }
            found.clear();
            reportIfOver(walk);
            if (idle_ == 0 && threads_.size() < maxThreads_ && walk.stack.size() > 1
                && walk.scanned.load() >= kEntriesBeforeHelpers && !shutdown_) {
                startThread();
            }
            workChanged_.notify_all();
        }
    }

    // Reads one folder; true when the stop ended it. A folder that cannot be opened or read to its end goes
    // into `gaps` (one that vanished meanwhile does not: it holds nothing any more).
    bool scan(Walk& walk, const std::string& folder, vexo::fs::DirectoryBatchReader& reader,
              std::vector<std::string>& found, std::int64_t& bytes, WalkGaps& gaps)
    {
        // Not through a link: a root that is a link measures 0, and no folder can be swapped for one.
        vexo::fs::UniqueFd owner;
        try {
            owner = vexo::fs::openDirectory(folder, true);
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::no_such_file_or_directory && error.code() != std::errc::too_many_symbolic_link_levels
                && error.code() != std::errc::not_a_directory) {
                gaps.noteUnreadable(folder);
            }
            return false; // what cannot be opened adds nothing
        }
        const int fd = owner.get();
        for (;;) {
            if (!reader.readBatch(fd)) {
                if (reader.error() != 0 && reader.error() != ENOENT) {
                    gaps.noteUnreadable(folder);
                }
                break;
            }
            // Checked after reading, so a folder read to its end exactly at the cap is not called incomplete.
            if (walk.scanned.load() >= maxEntries_) {
                gaps.reachedCap = true;
                break;
            }
            std::int64_t entries = 0;
            vexo::fs::RawDirectoryEntry entry;
            while (reader.next(entry)) {
                ++entries;
                const EntryType type = entry.type;
                if (type != EntryType::file && type != EntryType::directory && type != EntryType::unknown) {
                    continue; // links, devices, sockets and pipes add nothing and are never followed
                }
                const auto stat = vexo::fs::statAt(fd, entry.name, false);
                if (!stat) {
                    continue;
                }
                if (stat->isRegular()) {
                    bytes += static_cast<std::int64_t>(std::min<std::uint64_t>(stat->size, INT64_MAX));
                } else if (stat->isDirectory() && stat->device == walk.device && !stat->mountRoot) {
                    // Another file system, or any mount point, inside the tree is not entered.
                    found.push_back(childPath(folder, entry.name));
                }
            }
            walk.scanned += entries;
            if (stop_.stop_requested()) {
                return true;
            }
        }
        return false;
    }

    const unsigned maxThreads_;
    const std::int64_t maxEntries_;
    const std::stop_token stop_;
    std::mutex mutex_;
    std::condition_variable workChanged_;
    std::condition_variable resultReady_;
    std::vector<std::unique_ptr<Walk>> walks_;
    std::deque<Result> finished_;
    std::size_t next_ = 0;
    std::size_t idle_ = 0; // threads waiting for a folder
    bool shutdown_ = false;
    std::vector<std::jthread> threads_; // started under the lock, joined by the destructor
};

} // namespace

std::optional<std::int64_t> calculateFolderSize(const std::string& path, std::int64_t maxEntries, std::stop_token stop,
                                                WalkGaps* gaps)
{
    std::optional<std::int64_t> result;
    WalkPool pool(walkThreads(), maxEntries, std::move(stop));
    pool.measure({path}, [&](std::size_t, std::optional<std::int64_t> bytes, const WalkGaps& walkGaps) {
        result = bytes;
        if (gaps) {
            gaps->add(walkGaps);
        }
    });
    return result;
}

std::map<std::string, std::int64_t> calculateFolderSizes(const std::vector<std::string>& paths, int maxConcurrent,
                                                         const FolderMeasuredCallback& onFolderMeasured,
                                                         std::stop_token stop, WalkGaps* gaps)
{
    vexo::assertNotOnMainThread("FastDirectoryEngine::calculateFolderSizes");
    std::map<std::string, std::int64_t> sizes;
    const std::size_t limit = static_cast<std::size_t>(std::max(1, maxConcurrent));
    WalkPool pool(walkThreads(), kFolderSizeEntryCap, stop);
    for (std::size_t sliceStart = 0; sliceStart < paths.size(); sliceStart += limit) {
        if (stop.stop_requested()) {
            break;
        }
        const std::size_t sliceEnd = std::min(paths.size(), sliceStart + limit);
        const std::vector<std::string> wave(paths.begin() + static_cast<std::ptrdiff_t>(sliceStart),
                                            paths.begin() + static_cast<std::ptrdiff_t>(sliceEnd));
        // Results come here one at a time, in order of completion, so the map needs no lock and the callback
        // always runs on the caller's thread.
        pool.measure(wave, [&](std::size_t index, std::optional<std::int64_t> bytes, const WalkGaps& walkGaps) {
            if (gaps) {
                gaps->add(walkGaps);
            }
            if (!bytes) {
                return; // cut short by the stop: no partial figure is given as a folder's size
            }
            const std::string& path = wave[index];
            sizes[path] = *bytes;
            if (onFolderMeasured) {
                onFolderMeasured(path, *bytes);
            }
        });
    }
    return sizes;
}

} // namespace FastDirectoryEngine
