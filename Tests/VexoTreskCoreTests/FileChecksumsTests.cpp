/*
 * Checks computeChecksums in three ways. It compares results with fixed digests, and with OpenSSL
 * one-shot digests of generated data at sizes around the chunk size. It also checks the errno
 * carried by the std::system_error it throws for paths that are missing, not regular, or
 * unreadable. The helpers build the expected lowercase hex and repeatable file contents. They also
 * turn a throw into a plain number, so each error case compares as an int.
 */
#include <cerrno>
#include <chrono>
#include <future>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "TestSupport/TestDir.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

namespace {

using FileInspectorEngine::computeChecksums;

// Digests the whole buffer in one call, so the chunked reading inside computeChecksums is checked
// against a result that has no chunking at all.
std::string oneShot(const EVP_MD* digest, const std::string& bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, digest, nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high nibble comes first, so a byte 0xA3 becomes "a3", the order the expected strings
        // use.
        hex += kDigits[out[i] >> 4];
        hex += kDigits[out[i] & 0xF];
    }
    return hex;
}

// Fills the buffer from a fixed-seed linear congruential sequence, so every run writes the same
// bytes without storing them.
std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Only the top byte of the state is kept, since the low bits of a generator of this form
        // repeat with short periods.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Returns 0 when the call succeeds, otherwise the error code's value. An exception of any other
// type escapes and fails the test.
int errorOf(const std::string& path)
{
    try {
        computeChecksums(path);
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    return 0;
}

TEST(FileInspectorChecksums, PublishedDigests)
{
    vexo::test::TestDir dir;
    struct Case {
        std::string contents;
        FileChecksumReport expected;
    } cases[] = {
        {"", {"", 0, "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        {"abc", {"", 3, "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
                 "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}},
        {std::string(1'000'000, 'a'), {"", 1'000'000, "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
                                       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}},
    };
    for (auto& c : cases) {
        // Every case writes the same name. The call below is given the path with "/./" in it, so
        // the report's url must come back as the plain path that makeFile returned.
        const std::string path = dir.makeFile("file", c.contents);
        c.expected.url = path;
        // The size is streamed as the failure message, because printing a million-byte content
        // would say nothing.
        EXPECT_EQ(computeChecksums(dir.path() + "/./file"), c.expected) << c.contents.size();
    }
}

TEST(FileInspectorChecksums, ChunkBoundariesAndLargeFiles)
{
    vexo::test::TestDir dir;
    // One chunk, one byte past it, and sizes that take the threaded path with an odd last chunk.
    for (const std::size_t size : {std::size_t{524288}, std::size_t{524289}, std::size_t{8 << 20}, std::size_t{(9 << 20) + 7}}) {
        const std::string bytes = pattern(size);
        const std::string path = dir.makeFile("file", bytes);
        const auto report = computeChecksums(path);
        // Each size is also checked against byteCount, so a dropped or repeated chunk shows even
        // if the digests were somehow to agree.
        EXPECT_EQ(report.byteCount, static_cast<std::int64_t>(size));
        EXPECT_EQ(report.md5, oneShot(EVP_md5(), bytes)) << size;
        EXPECT_EQ(report.sha1, oneShot(EVP_sha1(), bytes)) << size;
        EXPECT_EQ(report.sha256, oneShot(EVP_sha256(), bytes)) << size;
    }
}

TEST(FileInspectorChecksums, OnlyRegularFilesAndNeverBlocking)
{
    vexo::test::TestDir dir;
    dir.makeFile("real", "x");
    dir.makeSymlink("link", "real");
    dir.makeFifo("pipe");
    dir.makeSymlink("pipe-link", "pipe");
    dir.makeFolder("folder");
    // A link named by the user is read through, as checksum tools do; what it reaches must be a file.
    struct Case {
        std::string name;
        int error;
    } cases[] = {{"missing", ENOENT}, {"link", 0}, {"pipe", EINVAL}, {"pipe-link", EINVAL}, {"folder", EISDIR}};
    // Copied into a vector so the device case is added only when mknod succeeds. Without the
    // privilege to create devices that case is dropped rather than failed.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // An endless device of our own, as /dev/zero is.
    if (::mknod((dir / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) {
        all.push_back({"zero", EINVAL});
    }
    for (const auto& c : all) {
        // Each call runs on its own thread and is waited on for at most 20 seconds. An open or
        // read that blocks on the FIFO or the endless device then fails the assertion instead of
        // hanging the run.
        auto error = std::async(std::launch::async, [&] { return errorOf(dir / c.name); });
        ASSERT_EQ(error.wait_for(std::chrono::seconds(20)), std::future_status::ready) << c.name;
        EXPECT_EQ(error.get(), c.error) << c.name;
    }
}

TEST(FileInspectorChecksums, ReadErrorIsNoEndOfFile)
{
    // The process's own memory file reads as an error at offset 0, where nothing is mapped.
    struct stat info{};
    if (::stat("/proc/self/mem", &info) != 0 || !S_ISREG(info.st_mode)) {
        GTEST_SKIP() << "no /proc here";
    }
    // EIO must come back, so a failed read may not be taken as end of file with a digest of what
    // was read so far.
    EXPECT_EQ(errorOf("/proc/self/mem"), EIO);
}

} // namespace
