/*
 * Checks VexoChecksum's file SHA-256 and its partial fingerprint against a one-shot OpenSSL digest
 * of the same bytes held in memory. Test files are written through TestDir with a deterministic
 * byte pattern, so every expected value is computed rather than stored. The fingerprint
 * expectations spell out its layout: the file size as eight little-endian bytes, then the head
 * sample, then the tail sample.
 */
#include <sys/stat.h>
#include <system_error>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Utilities/VexoChecksum.h"

namespace {

// Hashes the whole string in one EVP_Digest call and renders lowercase hex, high nibble first, two
// characters per byte. The result can then be compared directly with VexoChecksum's text.
std::string referenceSha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

// Emits eight bytes, least significant first, matching the size prefix the fingerprint hashes; 100
// becomes 0x64 followed by seven zero bytes. A negative value goes through its unsigned bit
// pattern.
std::string littleEndian(std::int64_t value)
{
    std::string bytes;
    auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        bytes += static_cast<char>(v & 0xFF);
        v >>= 8;
    }
    return bytes;
}

// Gives a repeatable pattern in which any wrong offset or length in slicing changes the digest.
// For example, byte 7 is (7 × 131 + 7 / 7) & 0xFF = 918 & 255 = 150.
std::string patterned(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    return data;
}

} // namespace

TEST(VexoChecksum, Sha256DoesNotDependOnTheChunkSize)
{
    vexo::test::TestDir dir;
    const std::string empty = dir.makeFile("empty");
    EXPECT_EQ(VexoChecksum::sha256(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string data = patterned(300001);
    const std::string path = dir.makeFile("data", data);
    // The chunk sizes cover single bytes, odd sizes, a page, and sizes beyond the 300001-byte
    // file. They also cover zero and a negative value, and every one must produce the same
    // full-file digest.
    for (std::int64_t chunk : {1LL, 7LL, 4096LL, 1LL << 20, 0LL, -5LL, 1LL << 40}) {
        EXPECT_EQ(VexoChecksum::sha256(path, chunk), referenceSha256(data)) << chunk;
    }
}

TEST(VexoChecksum, Sha256ErrorsAreThrown)
{
    vexo::test::TestDir dir;
    // A missing path must throw std::system_error, not return an empty digest.
    EXPECT_THROW(VexoChecksum::sha256(dir / "missing"), std::system_error);
    // A folder opens but cannot be read: that is an error, not the digest of nothing.
    dir.makeFolder("folder");
    EXPECT_THROW(VexoChecksum::sha256(dir / "folder"), std::system_error);
}

TEST(VexoChecksum, PartialFingerprintHashesSizeHeadAndTail)
{
    vexo::test::TestDir dir;
    const std::string shortData = patterned(10);
    const std::string shortPath = dir.makeFile("short", shortData);
    // No longer than the sample: the size and the whole file once.
    EXPECT_EQ(VexoChecksum::partialFingerprint(shortPath, 10), referenceSha256(littleEndian(10) + shortData));
    EXPECT_EQ(VexoChecksum::partialFingerprint(shortPath, 64), referenceSha256(littleEndian(10) + shortData));

    const std::string longData = patterned(100);
    const std::string longPath = dir.makeFile("long", longData);
    // For 100 bytes with a sample of 16, the head is bytes 0–15 and the tail is substr(84), bytes
    // 84–99. With a sample of 60, bytes 40–59 belong to both and are hashed twice.
    EXPECT_EQ(VexoChecksum::partialFingerprint(longPath, 16),
              referenceSha256(littleEndian(100) + longData.substr(0, 16) + longData.substr(84)));
    // Head and tail overlap when the file is shorter than twice the sample.
    EXPECT_EQ(VexoChecksum::partialFingerprint(longPath, 60),
              referenceSha256(littleEndian(100) + longData.substr(0, 60) + longData.substr(40)));
    // A sample below 1 still looks at content: files differing in their first byte differ.
    std::string changed = longData;
    changed[0] = static_cast<char>(changed[0] ^ 1);
    const std::string changedPath = dir.makeFile("changed", changed);
    // Both files are 100 bytes, so the size prefix alone cannot tell them apart; only hashed
    // content can.
    EXPECT_NE(VexoChecksum::partialFingerprint(longPath, 0), VexoChecksum::partialFingerprint(changedPath, 0));
    EXPECT_THROW(VexoChecksum::partialFingerprint(dir / "missing", 16), std::system_error);
}

TEST(VexoChecksum, LargeSamplesStreamWithoutChangingTheResult)
{
    vexo::test::TestDir dir;
    const std::string data = patterned(3 * 1024 * 1024 + 17);
    const std::string path = dir.makeFile("big", data);
    // A 3 MiB + 17 file with a 2 MiB + 5 sample makes head and tail overlap by 1 MiB − 7 bytes.
    // The expected value comes from exact slices, so however the implementation reads the samples,
    // it must hash exactly these bytes.
    const std::int64_t sample = 2 * 1024 * 1024 + 5;
    EXPECT_EQ(VexoChecksum::partialFingerprint(path, sample),
              referenceSha256(littleEndian(static_cast<std::int64_t>(data.size())) + data.substr(0, sample)
                              + data.substr(data.size() - sample)));
}
