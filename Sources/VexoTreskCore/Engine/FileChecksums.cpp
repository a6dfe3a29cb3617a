#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/DigestHasher.h"
#include "VexoTreskCore/Engine/EngineThreads.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/RegularFileReader.h"

namespace FileInspectorEngine {

namespace {

// Below this size the three digests run one after another: starting threads would cost more than it saves.
constexpr std::int64_t kParallelDigestThreshold = 8 * 1024 * 1024;

// One reader and up to one thread per digest (no more than the processors this process may use) over two
// alternating chunks: the next chunk is read while the digests work on the last one, and the file is still
// read once.
class DigestPipeline {
public:
    DigestPipeline(std::array<DigestHasher, 3>& hashers, std::size_t workers)
        : hashers_(hashers), workerCount_(std::clamp<std::size_t>(workers, 1, 3))
    {
        for (auto& buffer : buffers_) {
            buffer.resize(kChecksumChunkSize);
        }
    }

    // Returns the bytes read; throws std::system_error on a read error, after the workers have stopped.
    std::int64_t run(int fd)
    {
        std::array<std::jthread, 3> workers;
        for (std::size_t w = 0; w < workerCount_; ++w) {
            workers[w] = std::jthread([this, w] { digestChunks(w); });
        }
        int readError = 0;
        std::int64_t total = 0;
        for (std::int64_t k = 0;; ++k) {
            const std::size_t slot = static_cast<std::size_t>(k & 1);
            {
                // The slot is free once every digest has taken the chunk read into it two rounds ago.
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return slowestConsumed() >= k - 1; });
            }
            ssize_t got;
            do {
                got = ::read(fd, buffers_[slot].data(), buffers_[slot].size());
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                readError = errno;
            }
            {
                std::lock_guard lock(mutex_);
                if (got <= 0) {
                    finished_ = true;
                } else {
                    lengths_[slot] = static_cast<std::size_t>(got);
                    published_ = k + 1;
                    total += got;
                }
            }
            changed_.notify_all();
            if (got <= 0) {
                break;
            }
        }
        for (auto& worker : workers) {
            if (worker.joinable()) {
                worker.join();
            }
        }
        if (readError != 0) {
            throw std::system_error(readError, std::generic_category(), "read");
        }
        return total;
    }

private:
    std::int64_t slowestConsumed() const
    {
        return *std::min_element(consumed_.begin(), consumed_.begin() + static_cast<std::ptrdiff_t>(workerCount_));
    }

    // Worker `w` keeps every workerCount_-th digest from `w` on.
    void digestChunks(std::size_t w)
    {
        for (std::int64_t k = 0;; ++k) {
            std::size_t length = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return published_ > k || finished_; });
                if (published_ <= k) {
                    return;
                }
                length = lengths_[static_cast<std::size_t>(k & 1)];
            }
            for (std::size_t h = w; h < hashers_.size(); h += workerCount_) {
                hashers_[h].update(std::string_view(buffers_[static_cast<std::size_t>(k & 1)].data(), length));
            }
            {
                std::lock_guard lock(mutex_);
                consumed_[w] = k + 1;
            }
            changed_.notify_all();
        }
    }

    std::array<DigestHasher, 3>& hashers_;
    const std::size_t workerCount_;
    std::array<std::vector<char>, 2> buffers_;
    std::array<std::size_t, 2> lengths_{};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t published_ = 0;
    std::array<std::int64_t, 3> consumed_{};
    bool finished_ = false;
};

} // namespace

FileChecksumReport computeChecksums(const std::string& url)
{
    vexo::assertNotOnMainThread("FileInspectorEngine::computeChecksums");
    const std::string path = vexo::standardpath::standardized(url);
    RegularFileReader::OpenedFile file;
    if (const int error = RegularFileReader::open(path, file, RegularFileReader::FinalLink::follow); error != 0) {
        throw std::system_error(error, std::generic_category(), path);
    }
    ::posix_fadvise(file.fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::array<DigestHasher, 3> hashers{DigestHasher(DigestHasher::Algorithm::md5),
                                        DigestHasher(DigestHasher::Algorithm::sha1),
                                        DigestHasher(DigestHasher::Algorithm::sha256)};
    std::int64_t byteCount = 0;
    try {
        const unsigned processors = EngineThreads::usableProcessors();
        if (file.size >= kParallelDigestThreshold && processors > 1) {
            byteCount = DigestPipeline(hashers, processors).run(file.fd.get());
        } else {
            // A small file gets a buffer of its own size (one byte more to see the end in the same read), not a
            // chunk's worth of zeroed pages; one that grows meanwhile is still read whole.
            const std::int64_t bufferSize = std::clamp<std::int64_t>(file.size + 1, 4096, static_cast<std::int64_t>(kChecksumChunkSize));
            std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
            byteCount = RegularFileReader::readChunks(file.fd.get(), buffer, [&](std::string_view chunk) {
                for (auto& hasher : hashers) {
                    hasher.update(chunk);
                }
            });
        }
    } catch (const std::system_error& error) {
        throw std::system_error(error.code(), path);
    }
    return FileChecksumReport{.url = path,
                              .byteCount = byteCount,
                              .md5 = hashers[0].finishHex(),
                              .sha1 = hashers[1].finishHex(),
                              .sha256 = hashers[2].finishHex()};
}

} // namespace FileInspectorEngine
