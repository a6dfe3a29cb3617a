/*
 * Tests the LZFSE decoder against recorded reference files, hand-built streams and deliberately
 * broken ones. The helpers write block headers byte by byte in little-endian order: raw blocks,
 * LZVN blocks, and LZFSE blocks with either the plain v1 header or the bit-packed v2 header, all
 * built from one LzfseBlock description, so each hostile case changes a single field of a
 * known-good block. A replaced global operator new records the largest allocation while an
 * AllocationProbe lives, which lets the tests check that sizes claimed in headers are rejected
 * before memory is reserved. Every failure is expected as DecodeError, and decode's optional
 * second argument caps the total output.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "VexoKit/Localization/LzfseDecoder.h"

namespace {

// Largest single allocation seen while armed: tells a decoder that checks a header's size claim from one
// that allocates on its word.
std::atomic<bool> gAllocationProbeArmed{false};
// Only raised, never lowered, while armed; AllocationProbe resets it to zero.
std::atomic<std::size_t> gLargestAllocation{0};

} // namespace

// Kept out of line: once inlined, the compiler pairs the malloc and free inside them and warns.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (gAllocationProbeArmed.load(std::memory_order_relaxed)) {
        std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
        // compare_exchange_weak reloads seen when it fails, so the loop retries until the stored
        // maximum is at least size.
        while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    // A zero-byte request still gets its own pointer, as operator new requires.
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

// Both delete forms are replaced, so every block from the malloc-based new goes back through free.
[[gnu::noinline]] void operator delete(void* block) noexcept
{
    std::free(block);
}

[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

using VexoLzfse::DecodeError;

// Reads a reference file whole, in binary mode. A missing file throws, so the test fails instead
// of comparing against empty data.
std::string fixture(const std::string& name)
{
    const std::string path = std::string(VEXO_TEST_FIXTURES_DIR) + "/lzfse/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("missing fixture " + path);
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Hex SHA-256 through OpenSSL's one-shot EVP_Digest; each byte becomes two lowercase digits, the
// high nibble first.
std::string sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

// Index of the first differing byte, or npos; keeps failures readable for outputs of many kilobytes.
std::size_t firstDifference(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return i;
        }
    }
    // When one string is a prefix of the other, the difference is at the shorter length, where the
    // first extra byte sits.
    return a.size() == b.size() ? std::string::npos : common;
}

// Little-endian two-byte field: 0x1234 gives the bytes 0x34, 0x12. u32 and u64 are built from it
// the same way.
std::string u16(std::uint32_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string u32(std::uint32_t value)
{
    return u16(value & 0xFFFF) + u16(value >> 16);
}

std::string u64(std::uint64_t value)
{
    return u32(static_cast<std::uint32_t>(value)) + u32(static_cast<std::uint32_t>(value >> 32));
}

const std::string kEnd = "bvx$";

// Raw block: the magic, the 32-bit length, then the bytes unchanged.
std::string rawBlock(const std::string& bytes)
{
    return "bvx-" + u32(static_cast<std::uint32_t>(bytes.size())) + bytes;
}

// LZVN block: the magic, the decoded size, the payload size, then the opcode payload, which the
// tests end with kLzvnEnd.
std::string lzvnBlock(std::uint32_t rawBytes, const std::string& payload)
{
    return "bvxn" + u32(rawBytes) + u32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// Built with an explicit length so that the embedded zero bytes are kept.
const std::string kLzvnEnd("\x06\0\0\0\0\0\0\0", 8);

// An LZFSE block described field by field, so a case can break exactly one thing.
struct LzfseBlock {
    // The decoded size the header declares; the decoder must produce exactly this many bytes, as
    // the more-output and less-output cases check.
    std::uint32_t rawBytes = 0;
    std::uint32_t literalCount = 0;
    std::uint32_t matchCount = 0;
    std::string literalPayload;
    // Stored as given in v1. v2Block adds 7 before packing, so -1 still fits the unsigned field.
    int literalBits = 0;
    // The starting states of the four literal decoders, in header order.
    std::array<std::uint16_t, 4> literalState{};
    std::string lmdPayload;
    int lmdBits = 0;
    std::uint16_t lState = 0;
    std::uint16_t mState = 0;
    std::uint16_t dState = 0;
    // Frequency tables in header order: L, M, D, then literals. abcdBlock's totals (64 for L and
    // M, 256 for D, 1024 for the literals) are exactly what decodes; the hostile cases move one
    // total by one to break it.
    std::array<std::uint16_t, 20> lFreq{};
    std::array<std::uint16_t, 20> mFreq{};
    std::array<std::uint16_t, 64> dFreq{};
    std::array<std::uint16_t, 256> literalFreq{};
    std::string v2TableTail; // bytes appended after the packed frequency tables
};

std::vector<std::uint16_t> allFrequencies(const LzfseBlock& b)
{
    std::vector<std::uint16_t> all(b.lFreq.begin(), b.lFreq.end());
    all.insert(all.end(), b.mFreq.begin(), b.mFreq.end());
    all.insert(all.end(), b.dFreq.begin(), b.dFreq.end());
    all.insert(all.end(), b.literalFreq.begin(), b.literalFreq.end());
    return all;
}

// The fixed v1 header: magic, decoded size, total payload size, counts, the size and bit value of
// each payload, the initial states, then every frequency as a plain 16-bit value, followed by two
// padding bytes.
std::string v1Block(const LzfseBlock& b)
{
    std::string h = "bvx1" + u32(b.rawBytes)
                    + u32(static_cast<std::uint32_t>(b.literalPayload.size() + b.lmdPayload.size()))
                    + u32(b.literalCount) + u32(b.matchCount) + u32(static_cast<std::uint32_t>(b.literalPayload.size()))
                    + u32(static_cast<std::uint32_t>(b.lmdPayload.size())) + u32(static_cast<std::uint32_t>(b.literalBits));
    for (std::uint16_t state : b.literalState) {
        h += u16(state);
    }
    h += u32(static_cast<std::uint32_t>(b.lmdBits)) + u16(b.lState) + u16(b.mState) + u16(b.dState);
    for (std::uint16_t f : allFrequencies(b)) {
        h += u16(f);
    }
    h += std::string(2, '\0'); // struct padding
    // The payloads follow the header, literals first.
    return h + b.literalPayload + b.lmdPayload;
}

// The packed header's prefix code, written low bits first.
std::string packFrequencies(const std::vector<std::uint16_t>& frequencies)
{
    std::string out;
    std::uint64_t accum = 0;
    int bits = 0;
    for (std::uint16_t f : frequencies) {
        std::uint32_t code;
        int length;
        // Small counts get short codes: 0 is code 0 and 1 is code 2, both in 2 bits; 2 is code 1
        // and 3 is code 5, both in 3 bits. Counts of 24 and up use 14 bits: 64 gives
        // ((64−24)<<4)|15 = 655.
        if (f < 2) {
            code = f == 0 ? 0u : 2u;
            length = 2;
        } else if (f < 4) {
            code = f == 2 ? 1u : 5u;
            length = 3;
        } else if (f < 8) {
            code = ((f - 4u) << 3) | 3u;
            length = 5;
        } else if (f < 24) {
            code = ((f - 8u) << 4) | 7u;
            length = 8;
        } else {
            code = ((f - 24u) << 4) | 15u;
            length = 14;
        }
        // Each code is ORed in above the bits still pending, and whole bytes are flushed low
        // first. At most 7 pending bits plus a 14-bit code fit easily in 64 bits.
        accum |= static_cast<std::uint64_t>(code) << bits;
        bits += length;
        while (bits >= 8) {
            out += static_cast<char>(accum & 0xFF);
            accum >>= 8;
            bits -= 8;
        }
    }
    // The last partial byte is padded with zero bits.
    if (bits > 0) {
        out += static_cast<char>(accum & 0xFF);
    }
    return out;
}

// Packs the v1 fields into three 64-bit words at fixed bit offsets. The low 32 bits of f2 hold the
// header size: 32 fixed bytes (magic, size and the three words) plus the packed tables and any
// tail.
std::string v2Block(const LzfseBlock& b)
{
    const std::string tables = packFrequencies(allFrequencies(b)) + b.v2TableTail;
    const auto field = [](std::uint64_t value, int offset) { return value << offset; };
    // Counts and sizes take 20-bit slots and the bit value takes 4 bits at offset 60; a
    // literalBits of 0 is stored as 7.
    const std::uint64_t f0 = field(b.literalCount, 0) | field(b.literalPayload.size(), 20) | field(b.matchCount, 40)
                             | field(static_cast<std::uint64_t>(b.literalBits + 7), 60);
    const std::uint64_t f1 = field(b.literalState[0], 0) | field(b.literalState[1], 10) | field(b.literalState[2], 20)
                             | field(b.literalState[3], 30) | field(b.lmdPayload.size(), 40)
                             | field(static_cast<std::uint64_t>(b.lmdBits + 7), 60);
    const std::uint64_t f2 = field(32 + tables.size(), 0) | field(b.lState, 32) | field(b.mState, 42) | field(b.dState, 52);
    return "bvx2" + u32(b.rawBytes) + u64(f0) + u64(f1) + u64(f2) + tables + b.literalPayload + b.lmdPayload;
}

// Literals "abcd" come from four states that each own one letter; the L, M, D tables hold a single symbol
// each (L = 4, M = 5, D = 4 plus one extra bit), so the block decodes to "abcd" + a 5-byte match at distance 4.
LzfseBlock abcdBlock()
{
    LzfseBlock b;
    // 9 = 4 literals plus the 5-byte match. At distance 4 the match copies "abcda", overlapping
    // the bytes it is writing, which gives "abcdabcda".
    b.rawBytes = 9;
    b.literalCount = 4;
    b.matchCount = 1;
    for (char letter : {'a', 'b', 'c', 'd'}) {
        b.literalFreq[static_cast<unsigned char>(letter)] = 256;
    }
    b.literalState = {0, 256, 512, 768};
    b.literalPayload = std::string(1, '\0'); // four 2-bit state updates
    b.lFreq[4] = 64;
    b.mFreq[5] = 64;
    b.dFreq[4] = 256;
    b.lmdPayload = std::string(8, '\0');
    return b;
}

enum class HeaderKind { V1, V2 };

// `before` lets a case put other blocks ahead of this one, such as a raw block for matches that
// reach across blocks.
std::string lzfseStream(const LzfseBlock& block, HeaderKind kind, const std::string& before = "")
{
    return before + (kind == HeaderKind::V1 ? v1Block(block) : v2Block(block)) + kEnd;
}

// Arms the global allocation hook for its lifetime and clears the maximum first; the state is
// global, so probes do not nest.
class AllocationProbe {
public:
    AllocationProbe()
    {
        gLargestAllocation = 0;
        gAllocationProbeArmed = true;
    }
    ~AllocationProbe() { gAllocationProbeArmed = false; }
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    std::size_t largest() const { return gLargestAllocation; }
};

// ---------------------------------------------------------------------------------------------------------------
// Reference vectors

class LzfseGoodVector : public ::testing::TestWithParam<const char*> {};

// Compares each reference file with the decoding of its .lzfse twin: the size first, then the
// first differing byte, which keeps failure output short.
TEST_P(LzfseGoodVector, DecodesToItsTwin)
{
    const std::string name = GetParam();
    const std::string expected = fixture(name);
    const std::string decoded = VexoLzfse::decode(fixture(name + ".lzfse"));
    EXPECT_EQ(decoded.size(), expected.size());
    EXPECT_EQ(firstDifference(decoded, expected), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(LzfseDecoder, LzfseGoodVector,
                         ::testing::Values("tiny.json", "empty-object.json", "small.json", "medium.json", "large.json",
                                           "incompressible.json"),
                         [](const auto& test) {
                             // gtest accepts only alphanumerics and underscores in parameter
                             // names, so "tiny.json" becomes "tiny_json".
                             std::string name = test.param;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(LzfseDecoder, MultiBlockStreamMatchesRecordedSizeAndDigest)
{
    // The record holds the decoded size and the hex digest, separated by whitespace; only these
    // are stored for this stream, not its full output.
    std::istringstream record(fixture("multi-block.json.sha256"));
    std::size_t size = 0;
    std::string digest;
    record >> size >> digest;
    // A SHA-256 digest in hex is 64 characters, so anything else means the record was not read
    // correctly.
    ASSERT_EQ(digest.size(), 64u);

    const std::string decoded = VexoLzfse::decode(fixture("multi-block.json.lzfse"));
    EXPECT_EQ(decoded.size(), size);
    EXPECT_EQ(sha256Hex(decoded), digest);
}

TEST(LzfseDecoder, DamagedVectorsAreRejected)
{
    const struct {
        const char* file;
        const char* twin; // set when damage may instead show up as wrong output
    } cases[] = {
        {"truncated-medium.json.lzfse", nullptr},   // cut in half
        {"truncated-small.json.lzfse", nullptr},    // last 10 bytes cut
        {"no-end-marker-large.json.lzfse", nullptr}, // end-of-stream marker removed
        {"corrupt-medium.json.lzfse", "medium.json"}, // two bytes flipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string input = fixture(c.file);
        if (c.twin == nullptr) {
            EXPECT_THROW(VexoLzfse::decode(input), DecodeError);
            continue;
        }
        // Flipped bytes may still decode. In that case the output must differ from the original; a
        // DecodeError is accepted just as well.
        try {
            EXPECT_NE(VexoLzfse::decode(input), fixture(c.twin));
        } catch (const DecodeError&) {
        }
    }
}

TEST(LzfseDecoder, EveryPrefixOfAStreamIsRejected)
{
    for (const char* name : {"small.json.lzfse", "medium.json.lzfse", "tiny.json.lzfse"}) {
        const std::string input = fixture(name);
        // Every strict prefix, from empty up to one byte short, must be rejected, so truncation is
        // caught wherever the cut falls.
        for (std::size_t length = 0; length < input.size(); ++length) {
            EXPECT_THROW(VexoLzfse::decode(input.substr(0, length)), DecodeError) << name << " cut to " << length;
        }
    }
}

TEST(LzfseDecoder, OutputCapCoversTheWholeStream)
{
    const std::string input = fixture("large.json.lzfse");
    const std::size_t size = fixture("large.json").size();
    // A cap one byte under the real size throws and an exact cap succeeds, so the cap is
    // inclusive.
    EXPECT_THROW(VexoLzfse::decode(input, size - 1), DecodeError);
    EXPECT_EQ(VexoLzfse::decode(input, size).size(), size);

    // The cap counts every block together, not each on its own.
    const std::string twoBlocks = rawBlock("abc") + rawBlock("def") + kEnd;
    EXPECT_THROW(VexoLzfse::decode(twoBlocks, 5), DecodeError);
    EXPECT_EQ(VexoLzfse::decode(twoBlocks, 6), "abcdef");
    EXPECT_THROW(VexoLzfse::decode(rawBlock("x") + kEnd, 0), DecodeError);
    // A cap of 0 still allows a stream that decodes to nothing.
    EXPECT_EQ(VexoLzfse::decode(kEnd, 0), "");
}

// ---------------------------------------------------------------------------------------------------------------
// Stream structure

TEST(LzfseDecoder, StreamStructure)
{
    // The end marker must appear exactly once, at the very end, and every block header and block
    // body must fit inside the input.
    const struct {
        const char* name;
        std::string input;
        const char* output; // nullptr: must throw
    } cases[] = {
        {"empty input", "", nullptr},
        {"end marker alone", kEnd, ""},
        {"raw block", rawBlock("abc") + kEnd, "abc"},
        {"empty raw block", rawBlock("") + kEnd, ""},
        {"raw blocks in a row", rawBlock("ab") + rawBlock("") + rawBlock("cd") + kEnd, "abcd"},
        {"no end marker", rawBlock("abc"), nullptr},
        {"cut end marker", rawBlock("abc") + "bvx", nullptr},
        {"bytes after the end marker", rawBlock("abc") + kEnd + "x", nullptr},
        {"second stream after the end marker", kEnd + rawBlock("abc") + kEnd, nullptr},
        {"unknown magic", "bvxZ" + u32(0) + kEnd, nullptr},
        {"text", "this is not an lzfse stream", nullptr},
        {"raw block longer than the input", "bvx-" + u32(5) + "abc" + kEnd, nullptr},
        {"raw block header cut", "bvx-" + u16(3), nullptr},
        {"lzvn header cut", "bvxn" + u32(3) + u16(8), nullptr},
        {"v1 header cut", "bvx1" + std::string(100, '\0'), nullptr},
        {"v2 header cut", "bvx2" + std::string(20, '\0'), nullptr},
        {"v2 header size below its fixed part", "bvx2" + u32(0) + u64(0) + u64(0) + u64(31) + kEnd, nullptr},
        {"v2 header size past the input", "bvx2" + u32(0) + u64(0) + u64(0) + u64(4096) + kEnd, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.output == nullptr) {
            EXPECT_THROW(VexoLzfse::decode(c.input), DecodeError);
        } else {
            EXPECT_EQ(VexoLzfse::decode(c.input), c.output);
        }
    }
}

TEST(LzfseDecoder, OversizedClaimsThrowWithoutLargeAllocations)
{
    // A 48 MiB claim that the default cap allows, so only the short input or an early decode error
    // can reject it.
    const std::uint32_t kClaim = 48u << 20;
    LzfseBlock lzfseClaim;
    lzfseClaim.rawBytes = kClaim;
    lzfseClaim.matchCount = 30000; // enough matches for the claim to be reachable
    lzfseClaim.lFreq[0] = 64;
    lzfseClaim.mFreq[15] = 64;
    lzfseClaim.dFreq[0] = 256; // a repeated distance before any distance: fails on the first match
    lzfseClaim.lmdPayload = std::string(8, '\0');

    const struct {
        const char* name;
        std::string input;
        std::size_t cap;
    } cases[] = {
        {"raw block near 4 GiB", "bvx-" + u32(0xFFFFFF00u) + "abc" + kEnd, std::numeric_limits<std::size_t>::max()},
        {"raw block under the cap", "bvx-" + u32(kClaim) + "abc" + kEnd, VexoLzfse::kDefaultOutputCap},
        {"lzvn block", lzvnBlock(kClaim, kLzvnEnd) + kEnd, VexoLzfse::kDefaultOutputCap},
        {"lzfse v2 block", lzfseStream(lzfseClaim, HeaderKind::V2), VexoLzfse::kDefaultOutputCap},
        {"lzfse v1 block", lzfseStream(lzfseClaim, HeaderKind::V1), VexoLzfse::kDefaultOutputCap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AllocationProbe probe;
        EXPECT_THROW(VexoLzfse::decode(c.input, c.cap), DecodeError);
        // 4 MiB is far below every claim here, so any buffer sized from a header would trip this
        // check.
        EXPECT_LT(probe.largest(), std::size_t{4} << 20);
    }
}

TEST(LzfseDecoder, MatchesReachIntoEarlierBlocks)
{
    // Distances count from the start of the stream's output, not of the block.
    EXPECT_EQ(VexoLzfse::decode(rawBlock("abc") + lzvnBlock(3, std::string("\x00\x03", 2) + kLzvnEnd) + kEnd), "abcabc");

    // A block with one match and no literals: L is 0, M is 5 and D is 3, so it copies five bytes
    // starting three back, inside the earlier raw block.
    LzfseBlock onlyMatch;
    onlyMatch.rawBytes = 5;
    onlyMatch.matchCount = 1;
    onlyMatch.lFreq[0] = 64;
    onlyMatch.mFreq[5] = 64;
    onlyMatch.dFreq[3] = 256;
    onlyMatch.lmdPayload = std::string(8, '\0');
    for (HeaderKind kind : {HeaderKind::V1, HeaderKind::V2}) {
        // "xyz" followed by five bytes at distance 3 gives "xyzxyzxy". After only "xy", distance 3
        // reaches before the output, so decoding throws.
        EXPECT_EQ(VexoLzfse::decode(lzfseStream(onlyMatch, kind, rawBlock("xyz"))), "xyzxyzxy");
        EXPECT_THROW(VexoLzfse::decode(lzfseStream(onlyMatch, kind, rawBlock("xy"))), DecodeError);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// LZVN blocks

TEST(LzfseDecoder, LzvnOpcodes)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string payload;
        std::string output;
    } cases[] = {
        {"small distance", "\xC0\x03"s + "abc", "abcabc"},
        {"medium distance", "\xB0\x0A\x00"s + "xy", "xyxyxyx"},
        {"large distance", "\x4F\x01\x00"s + "z", "zzzzz"},
        {"previous distance", "\xC0\x03"s + "abc" + "\x46"s + "d", "abcabcdbcd"},
        {"small match", "\xC0\x03"s + "abc" + "\xF2"s, "abcabcab"},
        {"large match", "\xC0\x03"s + "abc" + "\xF0\x00"s, "abcabcabcabcabcabcabca"},
        {"small literal", "\xE3"s + "xyz", "xyz"},
        {"large literal", "\xE0\x00"s + "0123456789abcdef", "0123456789abcdef"},
        {"nops", "\x0E\xE1"s + "q" + "\x16"s, "q"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // rawBytes is taken from the expected output, so the declared size always matches and only
        // the opcodes are being tested.
        const std::string stream = lzvnBlock(static_cast<std::uint32_t>(c.output.size()), c.payload + kLzvnEnd) + kEnd;
        EXPECT_EQ(VexoLzfse::decode(stream), c.output);
    }
}

TEST(LzfseDecoder, HostileLzvnBlocksThrow)
{
    using namespace std::string_literals;
    const std::string copyAbc = "\xC0\x03"s + "abc"; // "abcabc"
    const struct {
        const char* name;
        std::uint32_t rawBytes;
        std::string payload;
    } cases[] = {
        {"distance beyond the output", 6, "\xC0\x04"s + "abc" + kLzvnEnd},
        {"zero distance", 6, "\xC0\x00"s + "abc" + kLzvnEnd},
        {"previous distance before any distance", 4, "\x46"s + "a" + kLzvnEnd},
        {"small match before any distance", 3, "\xE1"s + "a" + "\xF2"s + kLzvnEnd},
        // Each would be a valid match if read like its neighbouring opcodes.
        {"undefined opcode 0x1e", 12, copyAbc + "\x1E"s + kLzvnEnd},
        {"undefined opcode 0x70", 10, "\x70\x01"s + "a" + kLzvnEnd},
        {"undefined opcode 0xd0", 8, "\xD0\x01"s + "abc" + kLzvnEnd},
        {"no end-of-stream opcode", 6, copyAbc},
        {"bytes after the end-of-stream opcode", 6, copyAbc + kLzvnEnd + "\x0E"s},
        {"cut end-of-stream opcode", 6, copyAbc + "\x06\x00\x00"s},
        {"literals past the payload", 15, "\xEF"s + "ab" + kLzvnEnd},
        {"cut opcode", 1, "\xE1"s + "a" + "\xA0"s},
        {"more output than declared", 5, copyAbc + kLzvnEnd},
        {"less output than declared", 7, copyAbc + kLzvnEnd},
    };
    // Each case breaks one rule: distances inside the output, defined opcodes only, exactly one
    // end opcode with nothing after it, reads within the payload, and a decoded size equal to
    // rawBytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(VexoLzfse::decode(lzvnBlock(c.rawBytes, c.payload) + kEnd), DecodeError);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// LZFSE blocks, through both header layouts

class LzfseHandBuilt : public ::testing::TestWithParam<HeaderKind> {};

TEST_P(LzfseHandBuilt, WellFormedBlocksDecode)
{
    // Every LzfseHandBuilt test runs once per header layout, so v1 and v2 must decode identically.
    const HeaderKind kind = GetParam();
    EXPECT_EQ(VexoLzfse::decode(lzfseStream(abcdBlock(), kind)), "abcdabcda");

    // Unused high bits of the last payload byte are allowed when they are zero.
    LzfseBlock padded = abcdBlock();
    padded.literalPayload = std::string(2, '\0');
    padded.literalBits = -1;
    EXPECT_EQ(VexoLzfse::decode(lzfseStream(padded, kind)), "abcdabcda");

    // A block may follow another of any kind.
    EXPECT_EQ(VexoLzfse::decode(lzfseStream(abcdBlock(), kind, rawBlock("--"))), "--abcdabcda");
}

// Each case starts from the well-formed abcdBlock and changes one thing; under either layout the
// stream must throw.
TEST_P(LzfseHandBuilt, HostileBlocksThrow)
{
    const HeaderKind kind = GetParam();
    const struct {
        const char* name;
        void (*damage)(LzfseBlock&);
    } cases[] = {
        {"distance beyond the output",
         [](LzfseBlock& b) {
             b.lFreq[4] = 0;
             b.lFreq[2] = 64; // two literals, then distance 4
             // 7 = two literals plus the five-byte match, but distance 4 reaches past the two
             // bytes written.
             b.rawBytes = 7;
         }},
        {"repeated distance before any distance",
         [](LzfseBlock& b) {
             b.dFreq[4] = 0;
             b.dFreq[0] = 256;
         }},
        {"literal run past the literals",
         [](LzfseBlock& b) {
             b.lFreq[4] = 0;
             b.lFreq[8] = 64;
             // 13 = an L of 8 plus an M of 5, while only 4 literals exist.
             b.rawBytes = 13;
             b.literalCount = 4;
         }},
        {"more output than declared", [](LzfseBlock& b) { b.rawBytes = 8; }},
        {"less output than declared", [](LzfseBlock& b) { b.rawBytes = 10; }},
        {"more matches than output", [](LzfseBlock& b) { b.matchCount = 11; }},
        {"more literals than output", [](LzfseBlock& b) { b.literalCount = 16; }},
        {"L frequencies short of the state count", [](LzfseBlock& b) { b.lFreq[4] = 63; }},
        {"D frequencies over the state count", [](LzfseBlock& b) { b.dFreq[5] = 1; }},
        {"literal frequencies short of the state count", [](LzfseBlock& b) { b.literalFreq['d'] = 255; }},
        {"L state out of range", [](LzfseBlock& b) { b.lState = 64; }},
        {"D state out of range", [](LzfseBlock& b) { b.dState = 256; }},
        {"literal bits missing", [](LzfseBlock& b) { b.literalPayload.clear(); }},
        {"match bits missing", [](LzfseBlock& b) { b.lmdPayload.clear(); }},
        {"stray bits past the end of the literal stream",
         [](LzfseBlock& b) {
             // A set high bit in the unused part of the last byte must be rejected, unlike the
             // zero padding WellFormedBlocksDecode accepts.
             b.literalPayload = std::string("\x00\x80", 2);
             b.literalBits = -1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LzfseBlock block = abcdBlock();
        c.damage(block);
        EXPECT_THROW(VexoLzfse::decode(lzfseStream(block, kind)), DecodeError);
    }
}

// Names the two instances V1 and V2.
INSTANTIATE_TEST_SUITE_P(LzfseDecoder, LzfseHandBuilt, ::testing::Values(HeaderKind::V1, HeaderKind::V2),
                         [](const auto& test) { return test.param == HeaderKind::V1 ? "V1" : "V2"; });

TEST(LzfseDecoder, PackedFrequencyTablesMustFillTheirHeader)
{
    // One byte after the packed tables makes the header larger than the tables use, and that must
    // throw.
    LzfseBlock extra = abcdBlock();
    extra.v2TableTail = std::string(1, '\0');
    EXPECT_THROW(VexoLzfse::decode(lzfseStream(extra, HeaderKind::V2)), DecodeError);

    // A header that ends inside the tables.
    std::string cut = v2Block(abcdBlock());
    // 32 fixed bytes plus the packed tables; bytes 24 to 27 hold the low 32 bits of f2, the header
    // size field.
    const std::size_t headerSize = 32 + packFrequencies(allFrequencies(abcdBlock())).size();
    // Writes a size two bytes short and drops the last two table bytes, so the stream stays
    // consistent except that the header ends inside the tables.
    cut = cut.substr(0, 24) + u32(static_cast<std::uint32_t>(headerSize - 2)) + cut.substr(28, headerSize - 2 - 28)
          + cut.substr(headerSize);
    EXPECT_THROW(VexoLzfse::decode(cut + kEnd), DecodeError);
}

} // namespace
