/*
 * Hashes files with OpenSSL's SHA-256 through two RAII wrappers. File owns a read-only descriptor
 * and retries interrupted reads; Sha256 owns a digest context that is finalised once into
 * lower-case hex. sha256 streams the whole file through a bounded buffer. partialFingerprint
 * hashes the size, a head sample and, for longer files, a tail sample using positioned reads.
 * System call failures become std::system_error carrying errno and the path.
 */
#include "VexoKit/Utilities/VexoChecksum.h"

#include <cerrno>
#include <fcntl.h>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <openssl/evp.h>

namespace VexoChecksum {

namespace {

constexpr std::int64_t kDefaultChunk = 1 << 20;
// Keeps a huge requested chunk from turning into a huge allocation.
constexpr std::int64_t kMaximumChunk = 64LL << 20;

[[noreturn]] void throwErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

class File {
public:
    explicit File(const std::string& path) : path_(path)
    {
        // O_CLOEXEC keeps the descriptor from passing into programs started by exec.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            throwErrno(path);
        }
    }
    ~File()
    {
        if (fd_ >= 0) {
            ::close(fd_); // errors while closing a read-only file change nothing
        }
    }
    // Copying is deleted so that only one object ever closes the descriptor.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
    size_t readAt(unsigned char* buffer, size_t count, off_t offset)
    {
        size_t done = 0;
        while (done < count) {
            // pread may return fewer bytes than asked, so the loop continues at the advanced
            // offset until the count is filled or a result of 0 marks the end of the file.
            ssize_t got = ::pread(fd_, buffer + done, count - done, offset + static_cast<off_t>(done));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throwErrno(path_);
            }
            if (got == 0) {
                break;
            }
            done += static_cast<size_t>(got);
        }
        return done;
    }

    size_t read(unsigned char* buffer, size_t count)
    {
        for (;;) {
            // Returns after one successful read, which may be short; 0 means end of file, and only
            // EINTR is retried.
            ssize_t got = ::read(fd_, buffer, count);
            if (got >= 0) {
                return static_cast<size_t>(got);
            }
            if (errno != EINTR) {
                throwErrno(path_);
            }
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free)
    {
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1) {
            throw std::runtime_error("SHA-256 unavailable");
        }
    }
    void update(const void* data, size_t size) { EVP_DigestUpdate(context_.get(), data, size); }
    std::string hexDigest()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // Finalising consumes the context, so each Sha256 object yields one digest; each byte
        // becomes two digits, high nibble first.
        EVP_DigestFinal_ex(context_.get(), digest, &length);
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        text.reserve(length * 2);
        for (unsigned i = 0; i < length; ++i) {
            text += kDigits[digest[i] >> 4];
            text += kDigits[digest[i] & 0x0F];
        }
        return text;
    }

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context_;
};

// A request below 1 takes the fallback and anything above 64 MiB is capped, e.g. 0 gives 1 MiB and
// 1 GiB gives 64 MiB.
size_t clampedSize(std::int64_t requested, std::int64_t fallback)
{
    if (requested < 1) {
        requested = fallback;
    }
    return static_cast<size_t>(requested > kMaximumChunk ? kMaximumChunk : requested);
}

} // namespace

std::string sha256(const std::string& path, std::int64_t chunkSize)
{
    File file(path);
    Sha256 hash;
    std::vector<unsigned char> buffer(clampedSize(chunkSize, kDefaultChunk));
    for (;;) {
        const size_t got = file.read(buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        hash.update(buffer.data(), got);
    }
    return hash.hexDigest();
}

std::string partialFingerprint(const std::string& path, std::int64_t sampleBytes)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) {
        throwErrno(path);
    }
    const std::int64_t size = info.st_size;
    File file(path);
    Sha256 hash;
    unsigned char sizeBytes[8];
    // Size bytes go least significant first, e.g. a size of 258 hashes as 02 01 followed by six
    // zero bytes.
    auto unsignedSize = static_cast<std::uint64_t>(size);
    for (unsigned char& byte : sizeBytes) {
        byte = static_cast<unsigned char>(unsignedSize & 0xFF);
        unsignedSize >>= 8;
    }
    hash.update(sizeBytes, sizeof sizeBytes);
    const std::int64_t sample = sampleBytes < 1 ? 1 : sampleBytes;
    // Samples are streamed in bounded pieces, so a large sample size costs no large buffer.
    std::vector<unsigned char> buffer(clampedSize(std::min<std::int64_t>(sample, kDefaultChunk), kDefaultChunk));
    // Reads the range in buffer-sized pieces and stops at the first short read, which only happens
    // at end of file.
    const auto hashRange = [&](std::int64_t offset, std::int64_t length) {
        while (length > 0) {
            const size_t want = static_cast<size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(buffer.size())));
            const size_t got = file.readAt(buffer.data(), want, static_cast<off_t>(offset));
            hash.update(buffer.data(), got);
            if (got < want) {
                break;
            }
            offset += static_cast<std::int64_t>(got);
            length -= static_cast<std::int64_t>(got);
        }
    };
    hashRange(0, sample);
    // For a 10-byte file and a sample of 4, the ranges are 0 to 4 and 6 to 10. For a 6-byte file
    // they overlap, at 0 to 4 and 2 to 6. A file no longer than the sample is hashed once from the
    // start.
    if (sample < size) {
        hashRange(size - sample, sample);
    }
    return hash.hexDigest();
}

} // namespace VexoChecksum
