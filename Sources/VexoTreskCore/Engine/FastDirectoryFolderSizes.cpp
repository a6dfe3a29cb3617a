// Folder sizes of FastDirectoryEngine (declared in FastDirectoryEngine.h).
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "VexoKit/Platform/DirectoryBatchReader.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/StandardPath.h"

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

// A large tree is walked by a few threads taking folders from one shared stack; a small one never starts
// them. Helpers join once the walk has seen this many entries and has folders waiting.
constexpr std::int64_t kEntriesBeforeHelpers = 4096;
constexpr unsigned kMaxWalkThreads = 8;

class TreeWalk {
public:
    TreeWalk(std::string root, std::uint64_t device, std::int64_t maxEntries, std::stop_token stop, unsigned threads)
        : stack_{std::move(root)}, device_(device), maxEntries_(maxEntries), stop_(std::move(stop)),
          maxHelpers_(threads > 1 ? threads - 1 : 0)
    {
    }

    // Runs the walk on the calling thread (and its helpers); nothing when the stop cut it short.
    std::optional<std::int64_t> run()
    {
        work(true);
        helpers_.clear(); // joins
        if (cut_) {
            return std::nullopt;
        }
        return total_.load();
    }

private:
    // Takes the next folder, or nothing when the walk is over: cap reached, stopped, or no folder left
    // with no worker that could still find one.
    std::optional<std::string> take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_ || !stack_.empty() || busy_ == 0; });
        if (!finished_ && !stack_.empty()) {
            if (stop_.stop_requested()) {
                cut_ = true;
                finished_ = true;
            } else if (scanned_.load() >= maxEntries_) {
                finished_ = true;
            } else {
                std::string folder = std::move(stack_.back());
                stack_.pop_back();
                ++busy_;
                return folder;
            }
        }
        finished_ = true;
        changed_.notify_all();
        return std::nullopt;
    }

    void publish(std::vector<std::string>& found, bool lead)
    {
        if (found.empty()) {
            return;
        }
        std::size_t waiting = 0;
        {
            const std::lock_guard lock(mutex_);
            for (auto& folder : found) {
                stack_.push_back(std::move(folder));
            }
            waiting = stack_.size();
        }
        found.clear();
        changed_.notify_all();
        if (lead && helpers_.size() < maxHelpers_ && waiting > 1 && scanned_.load() >= kEntriesBeforeHelpers) {
            helpers_.emplace_back([this] { work(false); });
        }
    }

    void work(bool lead)
    {
        vexo::fs::DirectoryBatchReader reader(65536);
        std::vector<std::string> found;
        std::int64_t bytes = 0;
        while (auto folder = take()) {
            scan(*folder, reader, found, bytes, lead);
            const std::lock_guard lock(mutex_);
            --busy_;
            changed_.notify_all();
        }
        total_ += bytes;
    }

    void scan(const std::string& folder, vexo::fs::DirectoryBatchReader& reader, std::vector<std::string>& found,
              std::int64_t& bytes, bool lead)
    {
        // Not through a link: a root that is a link measures 0, and no folder can be swapped for one.
        vexo::fs::UniqueFd owner;
        try {
            owner = vexo::fs::openDirectory(folder, true);
        } catch (const std::system_error&) {
            return; // what cannot be opened adds nothing
        }
        const int fd = owner.get();
        while (scanned_.load() < maxEntries_ && reader.readBatch(fd)) {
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
                } else if (stat->isDirectory() && stat->device == device_ && !stat->mountRoot) {
                    // Another file system, or any mount point, inside the tree is not entered.
                    found.push_back(childPath(folder, entry.name));
                }
            }
            scanned_ += entries;
            publish(found, lead);
            if (stop_.stop_requested()) {
                const std::lock_guard lock(mutex_);
                cut_ = true;
                finished_ = true;
                changed_.notify_all();
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> stack_; // folders still to read, most recently found last
    std::size_t busy_ = 0;           // workers reading a folder
    bool finished_ = false;
    bool cut_ = false;
    std::atomic<std::int64_t> scanned_{0};
    std::atomic<std::int64_t> total_{0};
    const std::uint64_t device_;
    const std::int64_t maxEntries_;
    const std::stop_token stop_;
    const std::size_t maxHelpers_;
    std::vector<std::jthread> helpers_; // started and joined by the calling thread only
};

std::optional<std::int64_t> measure(const std::string& path, std::int64_t maxEntries, std::stop_token stop,
                                    unsigned threads)
{
    const std::string root = vexo::standardpath::standardized(path);
    const auto rootStat = vexo::fs::stat(root, false);
    if (!rootStat) {
        return 0;
    }
    TreeWalk walk(root, rootStat->device, maxEntries, std::move(stop), threads);
    return walk.run();
}

unsigned walkThreads() { return std::min(kMaxWalkThreads, std::max(1u, std::thread::hardware_concurrency())); }

} // namespace

std::optional<std::int64_t> calculateFolderSize(const std::string& path, std::int64_t maxEntries, std::stop_token stop)
{
    return measure(path, maxEntries, std::move(stop), walkThreads());
}

std::map<std::string, std::int64_t> calculateFolderSizes(const std::vector<std::string>& paths, int maxConcurrent,
                                                         const FolderMeasuredCallback& onFolderMeasured,
                                                         std::stop_token stop)
{
    std::map<std::string, std::int64_t> sizes;
    const std::size_t limit = static_cast<std::size_t>(std::max(1, maxConcurrent));
    // The walks of a wave share the machine's cores.
    const unsigned threadsPerWalk
        = std::max(1u, walkThreads() / static_cast<unsigned>(std::min<std::size_t>(limit, kMaxWalkThreads)));

    struct Finished {
        std::size_t index;
        std::optional<std::int64_t> bytes;
    };
    for (std::size_t sliceStart = 0; sliceStart < paths.size(); sliceStart += limit) {
        if (stop.stop_requested()) {
            break;
        }
        const std::size_t sliceEnd = std::min(paths.size(), sliceStart + limit);
        std::mutex mutex;
        std::condition_variable finishedChanged;
        std::deque<Finished> finished;
        {
            std::vector<std::jthread> walkers;
            walkers.reserve(sliceEnd - sliceStart);
            for (std::size_t index = sliceStart; index < sliceEnd; ++index) {
                walkers.emplace_back([&, index] {
                    auto bytes = measure(paths[index], kFolderSizeEntryCap, stop, threadsPerWalk);
                    const std::lock_guard lock(mutex);
                    finished.push_back({index, bytes});
                    finishedChanged.notify_one();
                });
            }
            // Results are taken here, one at a time and in order of completion, so the map needs no lock and
            // the callback always runs on the caller's thread.
            for (std::size_t received = sliceStart; received < sliceEnd; ++received) {
                std::unique_lock lock(mutex);
                finishedChanged.wait(lock, [&] { return !finished.empty(); });
                const Finished result = finished.front();
                finished.pop_front();
                lock.unlock();
                if (!result.bytes) {
                    continue; // cut short by the stop: no partial figure is given as a folder's size
                }
                sizes[paths[result.index]] = *result.bytes;
                if (onFolderMeasured) {
                    onFolderMeasured(paths[result.index], *result.bytes);
                }
            }
        }
    }
    return sizes;
}

} // namespace FastDirectoryEngine
