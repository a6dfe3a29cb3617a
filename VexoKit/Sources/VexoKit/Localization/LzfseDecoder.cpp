/*
 * Decodes an LZFSE stream: a sequence of blocks, each opening with a four-byte magic. A block is a
 * raw copy, an LZVN byte-coded block, or an LZFSE v1 or v2 block whose literals and
 * literal/match/distance triples are entropy-coded with finite-state tables. StreamDecoder::run
 * parses every block header twice. The first walk checks bounds, the end marker and the output cap
 * and sums the declared sizes. The second decodes each block into one growing output string, in
 * block order. Every check reports through fail, which throws DecodeError. The output and literal
 * buffers carry kSlack spare bytes so the copy routines can move whole 16-byte chunks past the
 * logical end.
 */
#include "VexoKit/Localization/LzfseDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace VexoLzfse {

namespace {

using Byte = unsigned char;

// Packs the four characters little-endian, so each constant equals readU32 of the same four bytes
// in the stream.
constexpr std::uint32_t blockMagic(const char (&text)[5])
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<Byte>(text[i]);
    }
    return value;
}

constexpr std::uint32_t kEndOfStream = blockMagic("bvx$");
constexpr std::uint32_t kRawBlock = blockMagic("bvx-");
constexpr std::uint32_t kLzvnBlock = blockMagic("bvxn");
constexpr std::uint32_t kLzfseV1Block = blockMagic("bvx1");
constexpr std::uint32_t kLzfseV2Block = blockMagic("bvx2");

constexpr int kLSymbols = 20;
constexpr int kMSymbols = 20;
constexpr int kDSymbols = 64;
constexpr int kLiteralSymbols = 256;
// 20 + 20 + 64 + 256 = 360 frequencies, in L, M, D, literal order.
constexpr int kFrequencyCount = kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols;
// Each table's frequencies must sum exactly to its state count; layOutStates checks this.
constexpr unsigned kLStates = 64;
constexpr unsigned kMStates = 64;
constexpr unsigned kDStates = 256;
constexpr unsigned kLiteralStates = 1024;

// The v1 header is a naturally aligned C struct: 770 bytes of fields padded to a multiple of 4.
constexpr std::size_t kV1HeaderSize = 772;
// 50 + 360 × 2 bytes of 16-bit frequencies end at 770, the field size given above.
constexpr std::size_t kV1FrequencyOffset = 50;
// Three 64-bit words of packed fields, followed by variable-length frequency codes up to
// headerSize.
constexpr std::size_t kV2FixedHeaderSize = 32;

// The best an LZVN payload can do is a two-byte opcode that repeats 271 bytes.
constexpr std::uint64_t kLzvnMaxExpansion = 136;

// Room past the logical end of the output and literal buffers, so copies can move whole 16-byte chunks.
constexpr std::size_t kSlack = 64;

// Output is allocated up front only up to this budget (or a multiple of the input size); a block header
// claiming more has to earn it by actually producing bytes.
constexpr std::size_t kEagerOutputBytes = 1u << 20;
// The eager budget is the larger of kEagerOutputBytes and 16 output bytes per input byte, capped
// at the declared total.
constexpr std::size_t kEagerOutputPerInputByte = 16;

// L (literal run length), M (match length) and D (match distance) symbols each stand for a base value plus
// this many extra bits read from the stream.
constexpr std::array<std::uint8_t, kLSymbols> kLExtraBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::uint8_t, kMSymbols> kMExtraBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::uint8_t, kDSymbols> kDExtraBits = {
    0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
    6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11,
    12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15};

// Each symbol's values start where the previous symbol's range ends.
template <std::size_t N>
constexpr std::array<std::uint32_t, N> valueBases(const std::array<std::uint8_t, N>& extraBits)
{
    std::array<std::uint32_t, N> bases{};
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < N; ++i) {
        bases[i] = next;
        next += 1u << extraBits[i];
    }
    return bases;
}

// From the extra-bit table, L symbol 17 has base 16 + 4 = 20 and 3 extra bits, so it covers
// 20..27.
constexpr auto kLBases = valueBases(kLExtraBits);
constexpr auto kMBases = valueBases(kMExtraBits);
constexpr auto kDBases = valueBases(kDExtraBits);
// M bases reach 312 at the last symbol, which has 11 extra bits, so the longest match is 312 +
// 2048 - 1 = 2359.
constexpr std::uint64_t kMaxMatchLength = kMBases.back() + (1u << kMExtraBits.back()) - 1;

[[noreturn]] void fail(const char* what)
{
    throw DecodeError(std::string("lzfse: ") + what);
}

// Little-endian regardless of host order.
std::uint16_t readU16(const Byte* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t readU32(const Byte* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// memcpy avoids an unaligned load. On big-endian hosts the bytes are reversed, so the result is
// little-endian like readU32.
std::uint64_t readU64(const Byte* p)
{
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i) {
            swapped = (swapped << 8) | (value & 0xFF);
            value >>= 8;
        }
        value = swapped;
    }
    return value;
}

// width must be below 64; every caller uses at most 32.
std::uint32_t bitField(std::uint64_t word, unsigned offset, unsigned width)
{
    return static_cast<std::uint32_t>((word >> offset) & ((std::uint64_t{1} << width) - 1));
}

// One row per state. The row emits symbol, and the next state is delta plus the next `bits` bits
// of the stream.
struct LiteralEntry {
    std::uint8_t bits;
    std::uint8_t symbol;
    std::uint16_t delta;
};

// One row per L, M or D state. A single read of `bits` bits yields both parts: the low valueBits
// are added to base to form the value, and the high bits are added to delta to form the next
// state.
struct ValueEntry {
    std::uint8_t bits; // state bits plus extra value bits
    std::uint8_t valueBits;
    std::uint16_t delta;
    std::uint32_t base;
};

// States are handed out symbol by symbol: a symbol of frequency f owns f consecutive states. The first j0
// of them read k bits and the rest k - 1, so together they reach every state exactly once. With the
// frequencies summing to the state count, every transition lands inside the table, which is why the
// decode loops never range-check a state.
template <typename Emit>
void layOutStates(unsigned states, const std::uint16_t* frequencies, int symbols, Emit&& emit)
{
    std::uint32_t sum = 0;
    for (int s = 0; s < symbols; ++s) {
        sum += frequencies[s];
    }
    if (sum != states) {
        fail("frequency table does not sum to its state count");
    }
    const int stateZeros = std::countl_zero(states);
    for (int s = 0; s < symbols; ++s) {
        const unsigned f = frequencies[s];
        if (f == 0) {
            continue;
        }
        // Example: states 64 and f 5 give k = 29 - 25 = 4 and j0 = (128 >> 4) - 5 = 3. The first
        // three states read 4 bits with deltas 16, 32 and 48; the last two read 3 bits with deltas
        // 0 and 8. Together they cover 0..63 exactly once.
        const int k = std::countl_zero(f) - stateZeros;
        const unsigned j0 = ((2 * states) >> k) - f;
        for (unsigned j = 0; j < f; ++j) {
            if (j < j0) {
                emit(s, k, ((f + j) << k) - states);
            } else {
                emit(s, k - 1, (j - j0) << (k - 1));
            }
        }
    }
}

// Rows are written in state order, so table[state] is that state's row. The sum check ensures
// exactly kLiteralStates rows are written.
void buildLiteralTable(const std::uint16_t* frequencies, LiteralEntry* table)
{
    layOutStates(kLiteralStates, frequencies, kLiteralSymbols, [&](int symbol, int bits, unsigned delta) {
        *table++ = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(symbol),
                    static_cast<std::uint16_t>(delta)};
    });
}

template <std::size_t N>
void buildValueTable(unsigned states, const std::uint16_t* frequencies, const std::array<std::uint8_t, N>& extraBits,
                     const std::array<std::uint32_t, N>& bases, ValueEntry* table)
{
    // The stored bit count includes the symbol's extra bits, so one take() serves both the next
    // state and the value.
    layOutStates(states, frequencies, static_cast<int>(N), [&](int symbol, int bits, unsigned delta) {
        *table++ = {static_cast<std::uint8_t>(bits + extraBits[symbol]), extraBits[symbol],
                    static_cast<std::uint16_t>(delta), bases[symbol]};
    });
}

// A bit stream that the encoder wrote forwards and the decoder reads backwards, from its last bit towards
// the start of its byte range.
class BackwardBits {
public:
    // `finalBits` (-7..0) says how many of the top bits of the last byte are unused; they must be zero.
    BackwardBits(const Byte* data, std::size_t begin, std::size_t end, int finalBits) :
        data_(data), position_(static_cast<std::int64_t>(end) * 8 + finalBits),
        floor_(static_cast<std::int64_t>(begin) * 8)
    {
        // Windows load the 8 bytes below the read position, which may dip under `begin`; a block header
        // always sits there, so this only guards against a caller bug.
        if (begin < 8 || finalBits < -7 || finalBits > 0) {
            fail("bit stream misplaced");
        }
        if (position_ < floor_) {
            fail("bit stream shorter than its final byte");
        }
        // With finalBits -3, only the low 5 bits of the last byte belong to the stream, so its top
        // 3 bits must be zero.
        if (finalBits < 0 && (data[end - 1] >> (8 + finalBits)) != 0) {
            fail("bit stream has stray bits past its end");
        }
    }

    // The next unread bits, most significant first; at least 57 of them are real stream positions
    // (or lie below the stream, which consume() then rejects).
    std::uint64_t window() const
    {
        // Loads the 8 bytes below the read position and shifts them so bit position_ - 1 becomes
        // the top bit. Example: position_ 83 gives byteEnd 11 and a word from bytes 3..10; top is
        // 83 - 24 = 59, so the shift is 5.
        const auto byteEnd = static_cast<std::size_t>((position_ + 7) >> 3);
        const std::uint64_t word = readU64(data_ + byteEnd - 8);
        const auto top = static_cast<unsigned>(position_ - static_cast<std::int64_t>(byteEnd - 8) * 8);
        return word << (64 - top);
    }

    void consume(unsigned bits)
    {
        // Runs after the window's bits were already decoded. A read that went below floor_ is
        // caught here, and the throw discards whatever it produced.
        position_ -= bits;
        if (position_ < floor_) {
            fail("bit stream exhausted");
        }
    }

private:
    const Byte* data_;
    std::int64_t position_;
    std::int64_t floor_;
};

class BitWindow {
public:
    explicit BitWindow(std::uint64_t bits) : bits_(bits) {}

    // Returns the top count bits. The table rows ask for at most 23 bits, within the 32 that the
    // return type holds.
    std::uint32_t take(unsigned count)
    {
        // Shifting in two steps keeps a zero-bit read defined.
        const auto value = static_cast<std::uint32_t>((bits_ >> 1) >> (63 - count));
        bits_ <<= count;
        used_ += count;
        return value;
    }

    // Reads the row for the current state, then replaces the state from the window.
    Byte literal(const LiteralEntry* table, std::uint32_t& state)
    {
        const LiteralEntry e = table[state];
        state = e.delta + take(e.bits);
        return e.symbol;
    }

    std::uint32_t value(const ValueEntry* table, std::uint32_t& state)
    {
        const ValueEntry e = table[state];
        const std::uint32_t chunk = take(e.bits);
        state = e.delta + (chunk >> e.valueBits);
        // Example: a row with 4 bits and 2 value bits reading 0b1011 sets state to delta + 2 and
        // returns base + 3.
        return e.base + (chunk & ((1u << e.valueBits) - 1));
    }

    unsigned used() const { return used_; }

private:
    std::uint64_t bits_;
    unsigned used_ = 0;
};

// Copies `count` bytes in 16-byte chunks; both buffers carry kSlack bytes of room past the end.
void wideCopy(char* dst, const Byte* src, std::size_t count)
{
    // Can read and write up to 15 bytes past count; both buffers' kSlack covers this.
    for (std::size_t i = 0; i < count; i += 16) {
        std::memcpy(dst + i, src + i, 16);
    }
}

// The source may overlap the destination (distance < length); the chunk size never exceeds the distance,
// so every chunk reads bytes that are already final.
void copyMatch(char* dst, std::size_t distance, std::size_t length)
{
    // Example: distance 3 and length 7 after "abc" gives "abcabca" through the byte loop, each
    // byte read after it was written. The chunk loops may write up to 15 or 7 bytes past length
    // into the slack.
    const char* src = dst - distance;
    if (distance >= 16) {
        for (std::size_t i = 0; i < length; i += 16) {
            std::memcpy(dst + i, src + i, 16);
        }
    } else if (distance >= 8) {
        for (std::size_t i = 0; i < length; i += 8) {
            std::memcpy(dst + i, src + i, 8);
        }
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            dst[i] = src[i];
        }
    }
}

// The kind alone decides how many opcode bytes follow and where the literal count, match length
// and distance come from.
enum class LzvnOp : std::uint8_t {
    SmallDistance,
    MediumDistance,
    LargeDistance,
    PreviousDistance,
    SmallLiteral,
    LargeLiteral,
    SmallMatch,
    LargeMatch,
    Nop,
    EndOfStream,
    Undefined,
};

// Branch order matters. The ranges at 0xE0 and above and the medium range 0xA0..0xBF are claimed
// before the low three bits choose between large, previous and small distance. For example, 0x47
// is large-distance, 0x46 previous-distance and 0x45 small-distance.
constexpr std::array<LzvnOp, 256> lzvnOpTable()
{
    std::array<LzvnOp, 256> ops{};
    for (unsigned op = 0; op < 256; ++op) {
        LzvnOp kind;
        if (op == 0xE0) {
            kind = LzvnOp::LargeLiteral;
        } else if (op > 0xE0 && op < 0xF0) {
            kind = LzvnOp::SmallLiteral;
        } else if (op == 0xF0) {
            kind = LzvnOp::LargeMatch;
        } else if (op > 0xF0) {
            kind = LzvnOp::SmallMatch;
        } else if (op >= 0xA0 && op < 0xC0) {
            kind = LzvnOp::MediumDistance;
        } else if ((op >= 0x70 && op < 0x80) || (op >= 0xD0 && op < 0xE0)) {
            // Match lengths that the literal count leaves no room for.
            kind = LzvnOp::Undefined;
        } else if ((op & 7) == 7) {
            kind = LzvnOp::LargeDistance;
        } else if ((op & 7) == 6) {
            // Without literals a previous-distance match is spelled as a small match, which frees these.
            if (op == 0x06) {
                kind = LzvnOp::EndOfStream;
            } else if (op == 0x0E || op == 0x16) {
                kind = LzvnOp::Nop;
            } else if (op < 0x40) {
                kind = LzvnOp::Undefined;
            } else {
                kind = LzvnOp::PreviousDistance;
            }
        } else {
            kind = LzvnOp::SmallDistance;
        }
        ops[op] = kind;
    }
    return ops;
}

constexpr auto kLzvnOps = lzvnOpTable();

// Fields shared by v1 and v2: counts, the byte sizes of the two bit streams, their final-byte bit
// offsets (-7..0) and the initial decoder states.
struct LzfseHeader {
    std::uint32_t literalCount = 0;
    std::uint32_t matchCount = 0;
    std::uint32_t literalPayload = 0;
    std::uint32_t lmdPayload = 0;
    int literalBits = 0;
    int lmdBits = 0;
    std::array<std::uint32_t, 4> literalState{};
    std::uint32_t lState = 0;
    std::uint32_t mState = 0;
    std::uint32_t dState = 0;
};

// One parsed header. start is its input offset, and end() is where the next block begins.
struct Block {
    std::uint32_t magic = 0;
    std::size_t start = 0;
    std::size_t headerSize = 0;
    std::size_t payloadSize = 0;
    std::uint32_t rawBytes = 0;
    LzfseHeader lzfse;

    std::size_t end() const { return start + headerSize + payloadSize; }
};

class StreamDecoder {
public:
    StreamDecoder(std::string_view input, std::size_t cap) :
        in_(reinterpret_cast<const Byte*>(input.data())), size_(input.size()), cap_(cap)
    {
    }

    std::string run()
    {
        // Empty input is rejected outright rather than treated as a stream with no blocks.
        if (size_ == 0) {
            fail("empty input");
        }
        // Walk the headers first, so truncation, a missing end marker or an oversized total is reported
        // before any output is allocated.
        std::size_t total = 0;
        for (std::size_t pos = 0;;) {
            const Block block = readBlock(pos);
            if (block.magic == kEndOfStream) {
                if (block.end() != size_) {
                    fail("data after the end-of-stream marker");
                }
                break;
            }
            // Compared as cap_ - total so the sum cannot overflow; on this path total never
            // exceeds cap_.
            if (block.rawBytes > cap_ - total) {
                fail("output would exceed the cap");
            }
            total += block.rawBytes;
            pos = block.end();
        }
        total_ = total;
        // Example: a 1 KiB input declaring 100 MB starts with 1 MiB. A 10 MB input declaring 100
        // MB passes the total/16 test and gets all 100 MB. Dividing total, rather than multiplying
        // size_, keeps the test free of overflow.
        const std::size_t eager = std::max(kEagerOutputBytes, size_ > total / kEagerOutputPerInputByte
                                                                  ? total
                                                                  : size_ * kEagerOutputPerInputByte);
        out_.resize(std::min(total, eager) + kSlack);

        // Second walk over the same bytes. Every header already passed readBlock in the first
        // walk.
        for (std::size_t pos = 0;;) {
            const Block block = readBlock(pos);
            if (block.magic == kEndOfStream) {
                break;
            }
            // Each decoder must stop at exactly this offset.
            const std::size_t blockEnd = written_ + block.rawBytes;
            switch (block.magic) {
            case kRawBlock:
                ensureRoom(blockEnd);
                std::memcpy(out_.data() + written_, in_ + block.start + block.headerSize, block.rawBytes);
                written_ = blockEnd;
                break;
            case kLzvnBlock:
                decodeLzvn(block, blockEnd);
                break;
            default:
                // Only v1 and v2 blocks reach here, since readBlock rejects every other magic.
                decodeLzfse(block, blockEnd);
                break;
            }
            pos = block.end();
        }
        // Drops the slack and any unused room. Each block ends exactly at its blockEnd, so
        // written_ equals the declared total.
        out_.resize(written_);
        return std::move(out_);
    }

private:
    // Reads and checks one block header at `pos`; the block's payload is known to lie inside the input.
    Block readBlock(std::size_t pos) const
    {
        const std::size_t available = size_ - pos;
        if (available == 0) {
            fail("stream ends without an end-of-stream marker");
        }
        if (available < 4) {
            fail("truncated block header");
        }
        const Byte* p = in_ + pos;
        Block block;
        block.start = pos;
        block.magic = readU32(p);
        switch (block.magic) {
        case kEndOfStream:
            block.headerSize = 4;
            return block;
        case kRawBlock:
            requireHeader(available, 8);
            block.headerSize = 8;
            block.rawBytes = readU32(p + 4);
            block.payloadSize = block.rawBytes;
            break;
        case kLzvnBlock:
            requireHeader(available, 12);
            block.headerSize = 12;
            block.rawBytes = readU32(p + 4);
            block.payloadSize = readU32(p + 8);
            // Example: a 10-byte LZVN payload may declare at most 1360 output bytes.
            if (block.rawBytes > block.payloadSize * kLzvnMaxExpansion) {
                fail("lzvn block declares more output than its payload can hold");
            }
            break;
        case kLzfseV1Block:
            requireHeader(available, kV1HeaderSize);
            readV1Header(p, block);
            break;
        case kLzfseV2Block:
            requireHeader(available, kV2FixedHeaderSize);
            readV2Header(p, block);
            break;
        default:
            fail("unknown block magic");
        }
        // A v2 header size comes from the stream, so it is checked against the remaining input as
        // well.
        if (block.headerSize > available || block.payloadSize > available - block.headerSize) {
            fail("truncated block");
        }
        return block;
    }

    static void requireHeader(std::size_t available, std::size_t size)
    {
        if (available < size) {
            fail("truncated block header");
        }
    }

    static void readV1Header(const Byte* p, Block& block)
    {
        LzfseHeader& h = block.lzfse;
        block.rawBytes = readU32(p + 4);
        // p + 8 holds the payload size, which is redundant with the two sizes below.
        h.literalCount = readU32(p + 12);
        h.matchCount = readU32(p + 16);
        h.literalPayload = readU32(p + 20);
        h.lmdPayload = readU32(p + 24);
        // Read as two's complement so the negative final-bit offsets come through.
        h.literalBits = static_cast<std::int32_t>(readU32(p + 28));
        for (int i = 0; i < 4; ++i) {
            h.literalState[i] = readU16(p + 32 + 2 * i);
        }
        h.lmdBits = static_cast<std::int32_t>(readU32(p + 40));
        h.lState = readU16(p + 44);
        h.mState = readU16(p + 46);
        h.dState = readU16(p + 48);
        block.headerSize = kV1HeaderSize;
        checkLzfseHeader(block);
    }

    static void readV2Header(const Byte* p, Block& block)
    {
        LzfseHeader& h = block.lzfse;
        block.rawBytes = readU32(p + 4);
        const std::uint64_t f0 = readU64(p + 8);
        const std::uint64_t f1 = readU64(p + 16);
        const std::uint64_t f2 = readU64(p + 24);
        h.literalCount = bitField(f0, 0, 20);
        h.literalPayload = bitField(f0, 20, 20);
        h.matchCount = bitField(f0, 40, 20);
        // v2 stores each offset plus 7 in 3 bits, so a stored 4 means -3.
        h.literalBits = static_cast<int>(bitField(f0, 60, 3)) - 7;
        for (unsigned i = 0; i < 4; ++i) {
            h.literalState[i] = bitField(f1, 10 * i, 10);
        }
        h.lmdPayload = bitField(f1, 40, 20);
        h.lmdBits = static_cast<int>(bitField(f1, 60, 3)) - 7;
        block.headerSize = bitField(f2, 0, 32);
        h.lState = bitField(f2, 32, 10);
        h.mState = bitField(f2, 42, 10);
        h.dState = bitField(f2, 52, 10);
        if (block.headerSize < kV2FixedHeaderSize) {
            fail("v2 header shorter than its fixed part");
        }
        checkLzfseHeader(block);
    }

    static void checkLzfseHeader(Block& block)
    {
        const LzfseHeader& h = block.lzfse;
        if (h.literalBits < -7 || h.literalBits > 0 || h.lmdBits < -7 || h.lmdBits > 0) {
            fail("bit stream end out of range");
        }
        for (std::uint32_t state : h.literalState) {
            // Keeps the first table lookups in bounds; after that, the layout keeps every
            // transition inside its table.
            if (state >= kLiteralStates) {
                fail("literal state out of range");
            }
        }
        if (h.lState >= kLStates || h.mState >= kMStates || h.dState >= kDStates) {
            fail("match state out of range");
        }
        // Literals are padded to a multiple of four, and every L, M, D triple but a final flush emits a
        // byte; anything beyond that is a header asking for work its output cannot justify.
        const std::uint64_t raw = block.rawBytes;
        if (h.literalCount > raw + 3) {
            fail("more literals than output bytes");
        }
        if (h.matchCount > raw + 1) {
            fail("more matches than output bytes");
        }
        // Example: raw 5000 with no literals needs at least 3 matches, since 2 × 2359 = 4718.
        if (raw > h.literalCount + h.matchCount * kMaxMatchLength) {
            fail("block declares more output than its matches can produce");
        }
        // The payload is two bit streams back to back: literals first, then the L, M, D triples.
        block.payloadSize = std::size_t{h.literalPayload} + h.lmdPayload;
    }

    void readFrequencies(const Block& block)
    {
        const Byte* p = in_ + block.start;
        if (block.magic == kLzfseV1Block) {
            for (int i = 0; i < kFrequencyCount; ++i) {
                frequencies_[i] = readU16(p + kV1FrequencyOffset + 2 * i);
            }
            return;
        }
        frequencies_.fill(0);
        const Byte* src = p + kV2FixedHeaderSize;
        const Byte* const end = p + block.headerSize;
        if (src == end) {
            return; // tables left out; any stream that needs one fails its sum check
        }
        std::uint32_t accum = 0;
        int accumBits = 0;
        // Keeps at least 25 bits buffered, low bits first, while bytes remain; no code is longer
        // than 14 bits.
        for (int i = 0; i < kFrequencyCount; ++i) {
            while (src < end && accumBits + 8 <= 32) {
                accum |= static_cast<std::uint32_t>(*src++) << accumBits;
                accumBits += 8;
            }
            int bits;
            frequencies_[i] = frequencyCode(accum, bits);
            // Near the end fewer bits may be buffered. A code longer than those means the table
            // was cut short.
            if (bits > accumBits) {
                fail("truncated frequency table");
            }
            accum >>= bits;
            accumBits -= bits;
        }
        // Only padding bits of the last byte may be left over, and every byte up to headerSize
        // must have been used.
        if (accumBits >= 8 || src != end) {
            fail("frequency table does not fill its header");
        }
    }

    // Frequencies use a prefix code read from the low bits: 2, 3 or 5 bits for 0..7, then 8 bits for
    // 8..23 and 14 bits for 24..1047.
    static std::uint16_t frequencyCode(std::uint32_t bits, int& length)
    {
        static constexpr std::int8_t kLength[32] = {2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14,
                                                    2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14};
        static constexpr std::int8_t kValue[32] = {0, 2, 1, 4, 0, 3, 1, -1, 0, 2, 1, 5, 0, 3, 1, -1,
                                                   0, 2, 1, 6, 0, 3, 1, -1, 0, 2, 1, 7, 0, 3, 1, -1};
        const std::uint32_t low = bits & 31;
        // Example: low bits 0b00111 give an 8-bit code worth 8 plus bits 4..7. Low bits 0b01111
        // give a 14-bit code worth 24 plus bits 4..13.
        length = kLength[low];
        if (length == 8) {
            return static_cast<std::uint16_t>(8 + ((bits >> 4) & 0xF));
        }
        if (length == 14) {
            return static_cast<std::uint16_t>(24 + ((bits >> 4) & 0x3FF));
        }
        return static_cast<std::uint16_t>(kValue[low]);
    }

    void ensureRoom(std::size_t end)
    {
        // out_.size() - kSlack is the usable room; the slack itself is never counted.
        if (end > out_.size() - kSlack) {
            grow(end);
        }
    }

    // Doubles the output, never past the declared total, keeping the bytes written so far.
    void grow(std::size_t end)
    {
        // Example: with 1 MiB usable, a 10 MiB total and 1.5 MiB needed, the buffer grows to 2
        // MiB. Every caller passes an end within the declared total, so growth stops at total_.
        const std::size_t target = std::max(end, std::min(total_, (out_.size() - kSlack) * 2));
        std::string bigger;
        bigger.reserve(target + kSlack);
        // Only the bytes written so far are copied; resize zero-fills the rest.
        bigger.assign(out_.data(), written_);
        bigger.resize(target + kSlack);
        out_.swap(bigger);
    }

    void decodeLzvn(const Block& block, std::size_t blockEnd)
    {
        const Byte* p = in_ + block.start + block.headerSize;
        const Byte* const end = p + block.payloadSize;
        // Starting at 0 makes a previous-distance match before any distance fail the distance
        // check.
        std::size_t previousDistance = 0;
        for (;;) {
            if (p == end) {
                fail("lzvn payload ends without an end-of-stream opcode");
            }
            const auto available = static_cast<std::size_t>(end - p);
            const Byte op = *p;
            std::size_t opLength = 1;
            std::size_t literals = 0;
            std::size_t match = 0;
            std::size_t distance = previousDistance;
            switch (kLzvnOps[op]) {
            case LzvnOp::EndOfStream:
                // The opcode is padded to eight bytes.
                if (available != 8) {
                    fail("lzvn end-of-stream opcode does not close the payload");
                }
                if (written_ != blockEnd) {
                    fail("lzvn block decodes to a different size than declared");
                }
                return;
            case LzvnOp::Nop:
                ++p;
                continue;
            case LzvnOp::Undefined:
                fail("undefined lzvn opcode");
            case LzvnOp::SmallDistance:
                opLength = 2;
                requireOpcode(available, opLength);
                // Example: op 0x4A with next byte 0x10 gives 1 literal, a match of 4 and distance
                // 0x210 = 528.
                literals = op >> 6;
                match = ((op >> 3) & 7) + 3;
                distance = static_cast<std::size_t>(op & 7) << 8 | p[1];
                break;
            case LzvnOp::MediumDistance: {
                opLength = 3;
                requireOpcode(available, opLength);
                const std::size_t word = readU16(p + 1);
                literals = (op >> 3) & 3;
                // Match length takes 3 bits from the op and 2 from the word, plus 3; the distance
                // is the word's upper 14 bits.
                match = (static_cast<std::size_t>(op & 7) << 2 | (word & 3)) + 3;
                distance = word >> 2;
                break;
            }
            case LzvnOp::LargeDistance:
                opLength = 3;
                requireOpcode(available, opLength);
                literals = op >> 6;
                match = ((op >> 3) & 7) + 3;
                distance = readU16(p + 1);
                break;
            case LzvnOp::PreviousDistance:
                literals = op >> 6;
                match = ((op >> 3) & 7) + 3;
                break;
            case LzvnOp::SmallLiteral:
                literals = op & 15;
                break;
            case LzvnOp::LargeLiteral:
                opLength = 2;
                requireOpcode(available, opLength);
                // The large forms start at 16, just past the largest count a small form holds,
                // which is 15.
                literals = std::size_t{p[1]} + 16;
                break;
            case LzvnOp::SmallMatch:
                match = op & 15;
                break;
            case LzvnOp::LargeMatch:
                opLength = 2;
                requireOpcode(available, opLength);
                match = std::size_t{p[1]} + 16;
                break;
            }
            // Cannot underflow, since requireOpcode has already ensured available >= opLength.
            if (literals > available - opLength) {
                fail("lzvn literals run past the payload");
            }
            const std::size_t produced = written_ + literals + match;
            if (produced > blockEnd) {
                fail("lzvn block produces more bytes than declared");
            }
            ensureRoom(produced);
            char* out = out_.data();
            // An exact copy, so it needs no slack.
            std::memcpy(out + written_, p + opLength, literals);
            written_ += literals;
            p += opLength + literals;
            if (match > 0) {
                // A match may reach back only into bytes already written, including those of
                // earlier blocks.
                if (distance == 0 || distance > written_) {
                    fail("lzvn match distance outside the output");
                }
                copyMatch(out + written_, distance, match);
                written_ += match;
                // Only a match updates the distance that PreviousDistance reuses.
                previousDistance = distance;
            }
        }
    }

    static void requireOpcode(std::size_t available, std::size_t length)
    {
        if (available < length) {
            fail("truncated lzvn opcode");
        }
    }

    void decodeLzfse(const Block& block, std::size_t blockEnd)
    {
        const LzfseHeader& h = block.lzfse;
        // frequencies_ is shared across blocks and refilled for each one.
        readFrequencies(block);
        const std::size_t literalBegin = block.start + block.headerSize;
        const std::size_t lmdBegin = literalBegin + h.literalPayload;
        const std::size_t lmdEnd = lmdBegin + h.lmdPayload;

        // Literals come in groups of four, one per interleaved state.
        const std::size_t literalTotal = (std::size_t{h.literalCount} + 3) & ~std::size_t{3};
        // literals_ only grows, so it is reused from block to block.
        if (literals_.size() < literalTotal + kSlack) {
            literals_.resize(literalTotal + kSlack);
        }
        if (literalTotal > 0) {
            // Literal frequencies follow the L, M and D frequencies.
            buildLiteralTable(frequencies_.data() + kLSymbols + kMSymbols + kDSymbols, literalTable_.data());
            decodeLiterals(h, literalBegin, lmdBegin, literalTotal);
        }
        if (h.matchCount > 0) {
            const std::uint16_t* freq = frequencies_.data();
            buildValueTable(kLStates, freq, kLExtraBits, kLBases, lTable_.data());
            buildValueTable(kMStates, freq + kLSymbols, kMExtraBits, kMBases, mTable_.data());
            buildValueTable(kDStates, freq + kLSymbols + kMSymbols, kDExtraBits, kDBases, dTable_.data());
            decodeMatches(h, lmdBegin, lmdEnd, blockEnd);
        }
        // Catches blocks whose matches and literals fall short of the declared size.
        if (written_ != blockEnd) {
            fail("block decodes to fewer bytes than declared");
        }
    }

    void decodeLiterals(const LzfseHeader& h, std::size_t begin, std::size_t end, std::size_t count)
    {
        // The literal stream spans only [begin, end), the literal payload.
        BackwardBits bits(in_, begin, end, h.literalBits);
        const LiteralEntry* table = literalTable_.data();
        Byte* out = literals_.data();
        std::uint32_t s0 = h.literalState[0];
        std::uint32_t s1 = h.literalState[1];
        std::uint32_t s2 = h.literalState[2];
        std::uint32_t s3 = h.literalState[3];
        // Four literals take at most 40 bits, well inside one window.
        for (std::size_t i = 0; i < count; i += 4) {
            BitWindow w(bits.window());
            out[i] = w.literal(table, s0);
            out[i + 1] = w.literal(table, s1);
            out[i + 2] = w.literal(table, s2);
            out[i + 3] = w.literal(table, s3);
            bits.consume(w.used());
        }
    }

    void decodeMatches(const LzfseHeader& h, std::size_t begin, std::size_t end, std::size_t blockEnd)
    {
        BackwardBits bits(in_, begin, end, h.lmdBits);
        const Byte* literal = literals_.data();
        const Byte* const literalEnd = literal + h.literalCount;
        std::uint32_t lState = h.lState;
        std::uint32_t mState = h.mState;
        std::uint32_t dState = h.dState;
        std::size_t distance = 0; // none yet: a repeat before the first distance is an error
        std::size_t pos = written_;
        char* out = out_.data();
        // How far pos can advance before the buffer must grow; it is refreshed after each grow.
        std::size_t limit = std::min(blockEnd, out_.size() - kSlack);
        for (std::uint32_t n = h.matchCount; n > 0; --n) {
            // L, M and D take at most 14 + 17 + 23 = 54 bits, inside one window.
            BitWindow w(bits.window());
            const std::uint32_t l = w.value(lTable_.data(), lState);
            const std::uint32_t m = w.value(mTable_.data(), mState);
            const std::uint32_t d = w.value(dTable_.data(), dState);
            bits.consume(w.used());
            // A D value of 0 reuses the previous distance.
            if (d != 0) {
                distance = d;
            }
            // literal advances only by checked amounts. wideCopy can still read up to 15 bytes
            // beyond, into the slack of literals_.
            if (l > static_cast<std::size_t>(literalEnd - literal)) {
                fail("literal run past the block's literals");
            }
            const std::size_t produced = pos + l + m;
            if (produced > limit) {
                if (produced > blockEnd) {
                    fail("block produces more bytes than declared");
                }
                // grow keeps only written_ bytes, so pos is stored first. out is fetched again
                // because the buffer moved.
                written_ = pos;
                grow(produced);
                out = out_.data();
                limit = std::min(blockEnd, out_.size() - kSlack);
            }
            wideCopy(out + pos, literal, l);
            pos += l;
            literal += l;
            if (m > 0) {
                if (distance == 0 || distance > pos) {
                    fail("match distance outside the output");
                }
                copyMatch(out + pos, distance, m);
                pos += m;
            }
        }
        // The final pos is the new end of decoded output.
        written_ = pos;
    }

    const Byte* in_;
    std::size_t size_;
    std::size_t cap_;
    // The declared output of all blocks, set by the first walk; growth stops there.
    std::size_t total_ = 0;
    // Bytes of out_ that are final; each decoder appends at this offset.
    std::size_t written_ = 0;
    std::string out_;
    // The current LZFSE block's decoded literals, with kSlack spare bytes.
    std::vector<Byte> literals_;
    // The decoding tables are rebuilt from these frequencies for each LZFSE block.
    std::array<std::uint16_t, kFrequencyCount> frequencies_{};
    std::array<LiteralEntry, kLiteralStates> literalTable_{};
    std::array<ValueEntry, kLStates> lTable_{};
    std::array<ValueEntry, kMStates> mTable_{};
    std::array<ValueEntry, kDStates> dTable_{};
};

} // namespace

// outputCap bounds the sum of the declared block sizes. The result holds exactly the decoded
// bytes, or the call throws DecodeError.
std::string decode(std::string_view compressed, std::size_t outputCap)
{
    return StreamDecoder(compressed, outputCap).run();
}

} // namespace VexoLzfse
