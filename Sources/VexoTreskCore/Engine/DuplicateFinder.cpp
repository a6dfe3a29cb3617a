/*
 * Finds sets of identical regular files below a folder in three narrowing stages. ParallelWalk
 * lists folders on a pool of threads: each worker takes folders from a shared queue and pushes the
 * subfolders it finds back onto it. groupFilesBySizeSync then files the results by size.
 * findDuplicates takes a quick hash of every file whose size is shared, then a full SHA-256 of
 * every file whose size and quick hash are shared, and keeps the full-hash groups of two or more.
 * forEachParallel spreads both hashing stages over a bounded number of threads, and findDuplicates
 * returns an empty list when a stop is seen after any stage.
 */
#include "VexoTreskCore/Engine/DuplicateFinder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/DigestHasher.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/RegularFileReader.h"
#include "VexoTreskCore/Engine/EngineThreads.h"

namespace FileInspectorEngine {

namespace {

// Chunk size for whole-file reads and the size of each thread's read buffer; a file larger than
// one chunk is also announced to the kernel as read sequentially.
constexpr std::size_t kFullHashChunk = 1 << 20;
// Upper bound on threads per pool; EngineThreads lowers it further to the processors this process
// may use.
constexpr unsigned kMaxWorkers = 16;

unsigned workerCount()
{
    return EngineThreads::poolSize(kMaxWorkers);
}

// Runs work(i) for every i below count on a few threads; stops handing out work once stopped.
void forEachParallel(std::size_t count, const std::stop_token& stop, const std::function<void(std::size_t)>& work)
{
    if (count == 0) {
        return;
    }
    // Each fetch-and-increment hands one index to exactly one thread, so every i below count runs
    // once, unless a stop cuts the handing out short.
    std::atomic<std::size_t> next{0};
    auto drain = [&] {
        for (std::size_t i = next++; i < count && !stop.stop_requested(); i = next++) {
            work(i);
        }
    };
    // The calling thread is one of the workers, so only threads − 1 helpers start: with count 3
    // and a pool of 16, two helpers start. The jthreads join when helpers leaves scope, so the
    // function returns only after every index taken has finished.
    const auto threads = std::min<std::size_t>(workerCount(), count);
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        helpers.emplace_back(drain);
    }
    drain();
}

// Example: folder "/" and name "a" give "/a" rather than "//a".
std::string joinPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// One regular file seen by the walk, with the st_size read at that moment.
struct SizedFile {
    std::int64_t size;
    std::string path;
};

// Folders are handed out to the workers as they are found; each worker keeps the files it sees.
class ParallelWalk {
public:
    ParallelWalk(std::string root, bool recursive, std::int64_t minSizeBytes, const std::stop_token& stop)
        : root_(std::move(root)), recursive_(recursive), minSizeBytes_(minSizeBytes), stop_(stop)
    {
    }

    std::vector<SizedFile> run()
    {
        // The root is queued before any worker starts, so the first wait finds work instead of an
        // empty queue with nothing busy, which would end every worker at once.
        pending_.push_back(root_);
        // A non-recursive walk reads only the root, so extra workers would have nothing to take.
        const unsigned threads = recursive_ ? workerCount() : 1;
        // Each worker appends to its own vector, so collecting files needs no lock; the parts are
        // joined only after the inner block's jthreads have been joined.
        std::vector<std::vector<SizedFile>> found(threads);
        {
            std::vector<std::jthread> workers;
            for (unsigned t = 1; t < threads; ++t) {
                workers.emplace_back([this, &found, t] { work(found[t]); });
            }
            work(found[0]);
        }
        std::vector<SizedFile> files;
        for (auto& part : found) {
            std::move(part.begin(), part.end(), std::back_inserter(files));
        }
        return files;
    }

    const WalkGaps& gaps() const { return gaps_; }

private:
    // busy_ counts folders taken but not yet finished. A worker ends when the queue is empty and
    // nothing is busy, since only a busy worker could still add folders. The notify on exit wakes
    // the others so they see the same condition, and a stop request ends every worker at its next
    // wait even with folders still queued.
    void work(std::vector<SizedFile>& files)
    {
        for (;;) {
            std::string folder;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return !pending_.empty() || busy_ == 0 || stop_.stop_requested(); });
                if (pending_.empty() || stop_.stop_requested()) {
                    changed_.notify_all();
                    return;
                }
                folder = std::move(pending_.front());
                pending_.pop_front();
                ++busy_;
            }
            std::vector<std::string> subfolders;
            // The folder is read outside the lock so that several folders are listed at once. The
            // subfolders found are queued in the same locked step as the busy_ decrement, so no
            // waiter sees busy_ at 0 before they are visible.
            readFolder(folder, files, subfolders);
            {
                std::lock_guard lock(mutex_);
                for (auto& subfolder : subfolders) {
                    pending_.push_back(std::move(subfolder));
                }
                --busy_;
            }
            changed_.notify_all();
        }
    }

    void readFolder(const std::string& folder, std::vector<SizedFile>& files, std::vector<std::string>& subfolders)
    {
        std::vector<vexo::fs::DirectoryEntry> entries;
        vexo::fs::UniqueFd fd;
        try {
            // The starting folder may be reached through a link; nothing below it is.
            fd = vexo::fs::openDirectory(folder, folder != root_);
            entries = vexo::fs::readDirectory(fd.get());
        } catch (const std::system_error&) {
            std::lock_guard lock(mutex_);
            gaps_.noteUnreadable(folder);
            return;
        }
        // The folder's ".hidden" list is read only when such an entry exists; that entry itself
        // starts with a dot and is skipped like every dotted name.
        const bool hasHiddenList = std::any_of(entries.begin(), entries.end(),
                                               [](const vexo::fs::DirectoryEntry& entry) { return entry.name == ".hidden"; });
        const auto hiddenList = hasHiddenList ? vexo::fs::hiddenNamesAt(fd.get()) : std::unordered_set<std::string>{};
        for (const auto& entry : entries) {
            if (entry.name.front() == '.' || hiddenList.contains(entry.name)) {
                continue;
            }
            auto type = entry.type;
            struct stat info{};
            bool statted = false;
            // Files and entries of unknown type are stat'ed without following links, so a link is
            // classed as other and is neither filed nor entered. An entry that vanished since the
            // listing fails the stat and is dropped. Directories reported by the listing are taken
            // as they are, without a stat.
            if (type == vexo::fs::EntryType::file || type == vexo::fs::EntryType::unknown) {
                if (::fstatat(fd.get(), entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                statted = true;
                type = S_ISREG(info.st_mode) ? vexo::fs::EntryType::file
                     : S_ISDIR(info.st_mode) ? vexo::fs::EntryType::directory
                                             : vexo::fs::EntryType::other;
            }
            if (type == vexo::fs::EntryType::directory) {
                // Packages are single items: listed, never entered, and not regular files.
                if (recursive_ && !vexo::fs::isPackageExtension(vexo::pathtext::pathExtension(entry.name))) {
                    subfolders.push_back(joinPath(folder, entry.name));
                }
            } else if (type == vexo::fs::EntryType::file && statted && info.st_size >= minSizeBytes_) {
                files.push_back(SizedFile{static_cast<std::int64_t>(info.st_size), joinPath(folder, entry.name)});
            }
        }
    }

    std::string root_;
    bool recursive_;
    std::int64_t minSizeBytes_;
    // A reference: the token passed to the constructor must outlive the walk, as
    // groupFilesBySizeSync's own parameter does.
    const std::stop_token& stop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> pending_;
    int busy_ = 0;
    WalkGaps gaps_;
};

// Nothing when the file cannot be read to its end: a digest of part of a file never stands for the file.
std::optional<std::string> fullSha256(const std::string& path)
{
    RegularFileReader::OpenedFile file;
    if (RegularFileReader::open(path, file) != 0) {
        return std::nullopt;
    }
    if (file.size > static_cast<std::int64_t>(kFullHashChunk)) {
        ::posix_fadvise(file.fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    // One buffer per thread, allocated on that thread's first full hash and reused by every later
    // call on it, so the parallel stages hold at most one buffer per worker.
    thread_local std::vector<char> buffer(kFullHashChunk);
    DigestHasher hasher(DigestHasher::Algorithm::sha256);
    try {
        RegularFileReader::readChunks(file.fd.get(), buffer, [&](std::string_view chunk) { hasher.update(chunk); });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return hasher.finishHex();
}

} // namespace

// Example: size 20000 hashes bytes 0–8191 and then bytes 11808–19999; a size of 16384 or less
// hashes only the head, up to 8192 bytes.
std::optional<std::string> quickHash(const std::string& path, std::int64_t size)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::quickHash");
    RegularFileReader::OpenedFile file;
    if (RegularFileReader::open(path, file) != 0) {
        return std::nullopt;
    }
    DigestHasher hasher(DigestHasher::Algorithm::sha256);
    try {
        hasher.update(RegularFileReader::readUpTo(file.fd.get(), kQuickHashBlock));
        if (size > kQuickHashTailThreshold) {
            // At the offset of the size seen by the walk, even when the file has changed since.
            hasher.update(RegularFileReader::readAt(file.fd.get(), size - static_cast<std::int64_t>(kQuickHashBlock),
                                                    kQuickHashBlock));
        }
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return hasher.finishHex();
}

std::map<std::int64_t, std::vector<std::string>> groupFilesBySizeSync(const std::string& url, bool recursive,
                                                                      std::int64_t minSizeBytes, std::stop_token stop,
                                                                      WalkGaps* gaps)
{
    // Paths are joined onto the standardized root, so every listed path shares its form.
    const std::string root = vexo::standardpath::standardized(url);
    ParallelWalk walk(root, recursive, minSizeBytes, stop);
    std::map<std::int64_t, std::vector<std::string>> bySize;
    for (auto& file : walk.run()) {
        bySize[file.size].push_back(std::move(file.path));
    }
    if (gaps != nullptr) {
        gaps->add(walk.gaps());
    }
    // Workers find files in no fixed order; sorted lists keep every later stage independent of it.
    for (auto& [size, paths] : bySize) {
        std::sort(paths.begin(), paths.end());
    }
    return bySize;
}

std::vector<DuplicateGroup> findDuplicates(const std::string& url, bool recursive, std::int64_t minSizeBytes,
                                           std::stop_token stop, WalkGaps* gaps)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::findDuplicates");
    auto bySize = groupFilesBySizeSync(url, recursive, minSizeBytes, stop, gaps);
    if (stop.stop_requested()) {
        return {};
    }

    // Every file that shares its size with another gets a quick hash. A file within the quick hash's reach
    // costs no more to read whole, so its full hash is taken at once and stands in for the quick one.
    struct Candidate {
        std::int64_t size;
        std::string path;
        std::optional<std::string> quick;
        std::optional<std::string> full;
    };
    std::vector<Candidate> files;
    // A size held by one file alone cannot have a duplicate, so that file is never opened. The
    // other paths are moved out here, which is why bySize is cleared right after.
    for (auto& [size, paths] : bySize) {
        if (paths.size() < 2) {
            continue;
        }
        for (auto& path : paths) {
            files.push_back(Candidate{size, std::move(path), std::nullopt, std::nullopt});
        }
    }
    bySize.clear();
    // Example: a 10000-byte file is at or below 16384, so its full digest also serves as its quick
    // one and it is not read again; a 50000-byte file gets only its head and tail hashed now.
    forEachParallel(files.size(), stop, [&](std::size_t i) {
        Candidate& file = files[i];
        if (file.size <= kQuickHashTailThreshold) {
            file.full = fullSha256(file.path);
            file.quick = file.full;
        } else {
            file.quick = quickHash(file.path, file.size);
        }
    });
    if (stop.stop_requested()) {
        return {};
    }

    // Files that share size and quick hash are read whole.
    std::map<std::pair<std::int64_t, std::string>, std::vector<std::size_t>> byQuickHash;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file whose quick hash failed is left out of every later stage.
        if (files[i].quick) {
            byQuickHash[{files[i].size, *files[i].quick}].push_back(i);
        }
    }
    std::vector<std::size_t> toHash;
    for (const auto& [key, members] : byQuickHash) {
        if (members.size() < 2) {
            continue;
        }
        for (const std::size_t i : members) {
            // Small files already carry a full hash from the first stage and are not queued again.
            if (!files[i].full) {
                toHash.push_back(i);
            }
        }
    }
    // Largest files first, so that the longest reads do not start last.
    std::stable_sort(toHash.begin(), toHash.end(), [&](std::size_t a, std::size_t b) { return files[a].size > files[b].size; });
    // The indices in toHash are distinct, so each thread writes a different Candidate and no lock
    // is needed.
    forEachParallel(toHash.size(), stop, [&](std::size_t k) { files[toHash[k]].full = fullSha256(files[toHash[k]].path); });
    if (stop.stop_requested()) {
        return {};
    }

    std::vector<DuplicateGroup> groups;
    for (const auto& [key, members] : byQuickHash) {
        if (members.size() < 2) {
            continue;
        }
        // Files that share a quick hash can still differ in their middle bytes, so one quick group
        // may yield several duplicate groups or none. Files whose full read failed drop out here.
        std::map<std::string, std::vector<std::string>> byFullHash;
        for (const std::size_t i : members) {
            if (files[i].full) {
                byFullHash[*files[i].full].push_back(files[i].path);
            }
        }
        for (auto& [sha256, paths] : byFullHash) {
            if (paths.size() >= 2) {
                std::sort(paths.begin(), paths.end());
                // Each group's paths are sorted, and the group records the digest, the shared size
                // and the paths.
                groups.emplace_back(sha256, key.first, std::move(paths));
            }
        }
    }
    // Groups with the most reclaimable bytes come first. Ties fall back to the first path, which
    // differs between groups because a path belongs to one group only, so the order does not
    // depend on thread timing.
    std::sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        if (a.reclaimableBytes() != b.reclaimableBytes()) {
            return a.reclaimableBytes() > b.reclaimableBytes();
        }
        return a.files().front() < b.files().front();
    });
    return groups;
}

} // namespace FileInspectorEngine
