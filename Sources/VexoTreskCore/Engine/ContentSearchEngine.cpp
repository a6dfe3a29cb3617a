#include "VexoTreskCore/Engine/ContentSearchEngine.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include "VexoKit/Platform/DirectoryBatchReader.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/MimeTypes.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoKit/System/VexoPermissionCenter.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/EngineThreads.h"
#include "VexoTreskCore/Engine/SearchDirectoryReaders.h"
#include "VexoTreskCore/Engine/LegacyTextDecoding.h"

namespace ContentSearchEngine {

namespace {

using vexo::fs::EntryType;

constexpr std::size_t kHitsReserved = 64;

// ---- The query, prepared once per search

struct PreparedQuery {
    bool isAscii = false;
    std::string asciiLower;    // for the byte-level search
    icu::UnicodeString folded; // full case folding, for everything else
    bool hasLineBreak = false; // then no single line can hold it
};

bool isLineBreak(UChar32 c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

PreparedQuery prepare(std::string_view query)
{
    PreparedQuery prepared;
    prepared.isAscii
        = std::all_of(query.begin(), query.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (prepared.isAscii) {
        prepared.asciiLower = vexo::pathtext::asciiLowercased(query);
    }
    prepared.folded = icu::UnicodeString::fromUTF8(icu::StringPiece(query.data(), static_cast<int32_t>(query.size())));
    for (int32_t i = 0; i < prepared.folded.length(); i = prepared.folded.moveIndex32(i, 1)) {
        prepared.hasLineBreak = prepared.hasLineBreak || isLineBreak(prepared.folded.char32At(i));
    }
    prepared.folded.foldCase(U_FOLD_CASE_DEFAULT);
    return prepared;
}

// ---- Reading and decoding

// The index of the first byte at or above 0x80, or the text's size.
std::size_t firstNonAscii(std::string_view bytes)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Most text is all ASCII: sixty-four bytes a step, their top bits gathered at once.
    for (; i + 64 <= bytes.size(); i += 64) {
        const auto* block = reinterpret_cast<const __m128i*>(bytes.data() + i);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                                         _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
        if (_mm_movemask_epi8(any) != 0) {
            break;
        }
    }
#endif
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL) {
            break;
        }
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) {
        ++i;
    }
    return i;
}

// Whether the UTF-8 text holds a character whose case folding yields ASCII letters (ß, İ, ŉ, ſ, ǰ, ẖ to ẚ,
// ẞ, the Kelvin sign, the ﬀ to ﬆ ligatures): only then can an ASCII query match more than its ASCII letters.
bool hasCharacterFoldingToAscii(std::string_view text, std::size_t from)
{
    const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    for (std::size_t i = from; i < text.size(); ++i) {
        const unsigned lead = at(i);
        if (lead < 0xC3) {
            continue;
        }
        const unsigned second = at(i + 1);
        const unsigned third = at(i + 2);
        if ((lead == 0xC3 && second == 0x9F) || (lead == 0xC4 && second == 0xB0)
            || (lead == 0xC5 && (second == 0x89 || second == 0xBF)) || (lead == 0xC7 && second == 0xB0)
            || (lead == 0xE1 && second == 0xBA && ((third >= 0x96 && third <= 0x9A) || third == 0x9E))
            || (lead == 0xE2 && second == 0x84 && third == 0xAA)
            || (lead == 0xEF && second == 0xAC && third >= 0x80 && third <= 0x86)) {
            return true;
        }
    }
    return false;
}

// The length of the line break that starts at `i` (CR LF counts as one), or 0.
std::size_t lineBreakLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const unsigned c = byte(i);
    if (c == '\r') {
        return byte(i + 1) == '\n' ? 2 : 1;
    }
    if (c == '\n' || c == 0x0B || c == 0x0C) {
        return 1;
    }
    if (c == 0xC2 && byte(i + 1) == 0x85) {
        return 2; // NEL
    }
    if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
        return 3; // line and paragraph separators
    }
    return 0;
}

struct Line {
    std::size_t start;
    std::size_t end;
    std::size_t number; // 1-based
};

// Calls `visit` with each line in order until it returns true; that line is returned.
template <typename Visit> std::optional<Line> findLine(std::string_view text, Visit visit)
{
    Line line{0, 0, 1};
    std::size_t i = 0;
    for (;;) {
        std::size_t breakLength = 0;
        while (i < text.size()) {
            const auto c = static_cast<unsigned char>(text[i]);
            // Only these bytes can begin a line break.
            if ((c <= 0x0D || c == 0xC2 || c == 0xE2) && (breakLength = lineBreakLength(text, i)) != 0) {
                break;
            }
            ++i;
        }
        line.end = i;
        if (visit(line)) {
            return line;
        }
        if (i >= text.size()) {
            return std::nullopt;
        }
        i += breakLength;
        line.start = i;
        ++line.number;
    }
}

std::string cutToCharacters(std::string text)
{
    if (text.size() <= kSnippetCharacters) {
        return text; // never more characters than bytes
    }
    std::size_t cut = kSnippetCharacters;
    if (firstNonAscii(text) < text.size()) {
        // Characters as the user sees them: grapheme clusters.
        thread_local std::unique_ptr<icu::BreakIterator> characters;
        UErrorCode status = U_ZERO_ERROR;
        if (!characters) {
            characters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        }
        UText input = UTEXT_INITIALIZER;
        utext_openUTF8(&input, text.data(), static_cast<int64_t>(text.size()), &status);
        if (!characters || U_FAILURE(status)) {
            utext_close(&input);
            return text;
        }
        characters->setText(&input, status);
        std::size_t count = 0;
        int32_t boundary = characters->first();
        cut = text.size();
        while ((boundary = characters->next()) != icu::BreakIterator::DONE) {
            if (++count == kSnippetCharacters) {
                cut = static_cast<std::size_t>(boundary);
                break;
            }
        }
        utext_close(&input);
        if (count < kSnippetCharacters || cut >= text.size()) {
            return text;
        }
    }
    text.resize(cut);
    text += "\u2026";
    return text;
}

std::string formatSnippet(std::string_view text, const Line& line)
{
    return fmt::format("L{}: {}", line.number,
                       cutToCharacters(vexo::utf8::trimmed(text.substr(line.start, line.end - line.start))));
}

// Whether the `size` bytes at `text` equal the lower-case ASCII needle, ignoring ASCII case.
bool equalsIgnoringAsciiCase(const unsigned char* text, const unsigned char* needle, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = text[i];
        if (static_cast<unsigned char>(c | ((static_cast<unsigned char>(c - 'A') < 26u) << 5)) != needle[i]) {
            return false;
        }
    }
    return true;
}

// Where the lower-case ASCII needle first occurs in the text, ignoring ASCII case. Two of the needle's bytes
// (its first and last) are looked for sixteen positions at a time and only where both sit is the whole needle
// compared: one pass over the text, which is read once and not copied. When the needle is not found and
// `textIsAscii` is given, it tells whether every byte of the text is below 0x80, learnt in the same pass.
std::optional<std::size_t> findAsciiIgnoringCase(std::string_view text, const std::string& needle,
                                                 bool* textIsAscii = nullptr)
{
    if (needle.empty() || needle.size() > text.size()) {
        if (textIsAscii != nullptr) {
            *textIsAscii = firstNonAscii(text) == text.size();
        }
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto* wanted = reinterpret_cast<const unsigned char*>(needle.data());
    const std::size_t last = needle.size() - 1;
    const std::size_t end = text.size() - last; // positions where the needle can start
    std::size_t position = 0;
#if defined(__SSE2__)
    // A letter matches either case: setting bit 5 turns only 'A' to 'Z' into what a lower-case letter is compared
    // with. Other bytes are compared as they are.
    const auto isLetter = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    const __m128i firstByte = _mm_set1_epi8(static_cast<char>(wanted[0]));
    const __m128i lastByte = _mm_set1_epi8(static_cast<char>(wanted[last]));
    const __m128i firstFold = _mm_set1_epi8(isLetter(wanted[0]) ? 0x20 : 0);
    const __m128i lastFold = _mm_set1_epi8(isLetter(wanted[last]) ? 0x20 : 0);
    __m128i seen = _mm_setzero_si128(); // every byte before `position`, or-ed: its top bits tell non-ASCII
    const auto pairsAt = [&](std::size_t at) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        seen = _mm_or_si128(seen, atFirst);
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + last));
        return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(atFirst, firstFold), firstByte),
                             _mm_cmpeq_epi8(_mm_or_si128(atLast, lastFold), lastByte));
    };
    const auto verify = [&](std::size_t at, unsigned candidates) -> std::optional<std::size_t> {
        for (; candidates != 0; candidates &= candidates - 1) {
            const std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(candidates));
            if (equalsIgnoringAsciiCase(bytes + start, wanted, needle.size())) {
                return start;
            }
        }
        return std::nullopt;
    };
    // Four blocks a step, tested together: most steps hold no pair at all.
    for (; position + 64 <= end; position += 64) {
        const __m128i pairs0 = pairsAt(position);
        const __m128i pairs1 = pairsAt(position + 16);
        const __m128i pairs2 = pairsAt(position + 32);
        const __m128i pairs3 = pairsAt(position + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(pairs0, pairs1), _mm_or_si128(pairs2, pairs3))) == 0) {
            continue;
        }
        const __m128i blocks[] = {pairs0, pairs1, pairs2, pairs3};
        for (std::size_t k = 0; k < 4; ++k) {
            if (const auto found
                = verify(position + 16 * k, static_cast<unsigned>(_mm_movemask_epi8(blocks[k])))) {
                return found;
            }
        }
    }
    for (; position + 16 <= end; position += 16) {
        if (const auto found = verify(position, static_cast<unsigned>(_mm_movemask_epi8(pairsAt(position))))) {
            return found;
        }
    }
    const bool headIsAscii = _mm_movemask_epi8(seen) == 0;
#else
    const bool headIsAscii = true;
#endif
    const std::size_t tail = position;
    for (; position < end; ++position) {
        if (equalsIgnoringAsciiCase(bytes + position, wanted, needle.size())) {
            return position;
        }
    }
    if (textIsAscii != nullptr) {
        *textIsAscii = headIsAscii && firstNonAscii(text.substr(tail)) == text.size() - tail;
    }
    return std::nullopt;
}

std::optional<std::string> snippetInText(std::string_view text, bool textIsAscii, std::size_t firstNonAsciiIndex,
                                         const PreparedQuery& query)
{
    if (query.hasLineBreak) {
        return std::nullopt;
    }
    if (query.isAscii && (textIsAscii || !hasCharacterFoldingToAscii(text, firstNonAsciiIndex))) {
        const auto position = findAsciiIgnoringCase(text, query.asciiLower);
        if (!position) {
            return std::nullopt;
        }
        const auto line = findLine(text, [&](const Line& candidate) { return candidate.end > *position; });
        return line ? std::optional(formatSnippet(text, *line)) : std::nullopt;
    }
    const auto line = findLine(text, [&](const Line& candidate) {
        auto unicode = icu::UnicodeString::fromUTF8(
            icu::StringPiece(text.data() + candidate.start, static_cast<int32_t>(candidate.end - candidate.start)));
        unicode.foldCase(U_FOLD_CASE_DEFAULT);
        return unicode.indexOf(query.folded) >= 0;
    });
    return line ? std::optional(formatSnippet(text, *line)) : std::nullopt;
}


// ---- Reading a file

// Every reader thread's own buffer: 64 KiB, enough for most files, so a search of small files touches few
// pages. The first file that fills it grows it to the size cap and a byte more, once: the thread keeps it
// so, and every later large file is read straight into it.
constexpr std::size_t kFirstReadBytes = 65536;
constexpr std::size_t kLargeBufferBytes = kMaxBytesRead + 1;

struct ThreadBuffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
};

ThreadBuffer& threadBuffer()
{
    thread_local ThreadBuffer buffer{std::make_unique_for_overwrite<char[]>(kFirstReadBytes), kFirstReadBytes};
    return buffer;
}

// The bytes read of one file, in the calling thread's buffer.
class FileBytes {
public:
    char* small() { return threadBuffer().bytes.get(); }
    // The buffer with room for kLargeBufferBytes, its first `keep` bytes kept.
    char* large(std::size_t keep)
    {
        ThreadBuffer& buffer = threadBuffer();
        if (buffer.capacity < kLargeBufferBytes) {
            auto grown = std::make_unique_for_overwrite<char[]>(kLargeBufferBytes);
            std::memcpy(grown.get(), buffer.bytes.get(), keep);
            buffer = {std::move(grown), kLargeBufferBytes};
        }
        return buffer.bytes.get();
    }
    std::string_view view(std::size_t size) const { return {threadBuffer().bytes.get(), size}; }
};

// One pread(2) at `offset`, again when interrupted before anything arrived. pread leaves the file position
// alone, so the kernel takes no lock for it on a descriptor of a process with many threads; a pipe refuses it.
ssize_t readOnce(int fd, char* buffer, std::size_t size, std::size_t offset)
{
    ssize_t got;
    do {
        got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got;
}

// Reads up to `size` bytes from `offset` on; -1 when the first read fails. Stops early once `expected` bytes
// are in (what the file had past `offset` when opened, 0 when unknown), so reading a file to its end costs no
// extra call.
ssize_t readUpTo(int fd, char* buffer, std::size_t size, std::size_t offset, std::size_t expected)
{
    std::size_t total = 0;
    while (total < size && (expected == 0 || total < expected)) {
        const ssize_t got = readOnce(fd, buffer + total, size - total, offset + total);
        if (got <= 0) {
            if (got < 0 && total == 0) {
                return -1;
            }
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

bool isBinaryStart(const char* bytes, std::size_t size)
{
    return std::memchr(bytes, 0, std::min(size, kBinarySniffBytes)) != nullptr;
}

struct FileFacts {
    std::int64_t size = 0;
    vexo::Date modified;
};

void noteFacts(const struct stat& status, FileFacts* facts)
{
    if (facts != nullptr) {
        facts->size = status.st_size;
        facts->modified = vexo::Date::fromTimespec(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    }
}

// The text of a file whose type is not known: what it is and how long comes from fstat before anything is
// read, so a pipe or device put in its place is never read. Nothing for what is not to be read.
std::optional<std::string_view> readCheckedFile(int fd, std::int64_t maxFileBytes, FileFacts* facts, FileBytes& bytes)
{
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    if (maxFileBytes >= 0 && (status.st_size < 1 || status.st_size > maxFileBytes)) {
        return std::nullopt;
    }
    noteFacts(status, facts);
    const auto fileSize = static_cast<std::size_t>(status.st_size);
    // A file that fits the first buffer is read whole in one call; a larger one a sniff's worth first, so a
    // binary is not read far.
    const std::size_t firstPart
        = fileSize > kBinarySniffBytes && fileSize <= kFirstReadBytes ? fileSize : kBinarySniffBytes;
    const ssize_t head = readUpTo(fd, bytes.small(), firstPart, 0, fileSize);
    if (head <= 0 || isBinaryStart(bytes.small(), static_cast<std::size_t>(head))) {
        return std::nullopt;
    }
    std::size_t total = static_cast<std::size_t>(head);
    if (total == firstPart && fileSize != total) {
        char* data = bytes.large(total);
        const ssize_t rest
            = readUpTo(fd, data + total, kMaxBytesRead - total, total, fileSize > total ? fileSize - total : 0);
        total += rest > 0 ? static_cast<std::size_t>(rest) : 0;
    }
    return bytes.view(total);
}

// The text of a file the folder's listing calls regular, without asking the file system again: one read of
// the size cap and a byte more tells an empty file, one past the cap and the whole of one within it. Only a
// file that fills the first buffer is measured, so one far past the cap is not read in vain. What grows
// while it is read is read at most to the cap and its one byte more, and then counts as past the cap; a pipe
// or device that took the file's place meanwhile is not waited on (the open does not block).
std::optional<std::string_view> readListedFile(int fd, std::int64_t maxFileBytes, FileBytes& bytes)
{
    const auto limit = static_cast<std::size_t>(maxFileBytes) + 1; // maxFileBytes is within kMaxBytesRead here
    const std::size_t first = std::min(limit, kFirstReadBytes);
    const ssize_t head = readOnce(fd, bytes.small(), first, 0);
    if (head <= 0 || isBinaryStart(bytes.small(), static_cast<std::size_t>(head))) {
        return std::nullopt;
    }
    std::size_t total = static_cast<std::size_t>(head);
    if (total == first && total < limit) {
        struct stat status { };
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxFileBytes) {
            return std::nullopt;
        }
        const ssize_t rest = readUpTo(fd, bytes.large(total) + total, limit - total, total, 0);
        total += rest > 0 ? static_cast<std::size_t>(rest) : 0;
    }
    if (total >= limit) {
        return std::nullopt; // past the cap
    }
    return bytes.view(total);
}

std::optional<std::string> snippetInBytes(std::string_view bytes, const PreparedQuery& query)
{
    // Most files are ASCII text without the query: one pass over the bytes tells both. For an ASCII query the
    // byte search is the whole answer in valid UTF-8 too, unless a character there folds to ASCII letters.
    bool ascii = false;
    const bool missed
        = query.isAscii && !query.hasLineBreak && !findAsciiIgnoringCase(bytes, query.asciiLower, &ascii);
    if (missed && ascii) {
        return std::nullopt;
    }
    const std::size_t nonAscii = firstNonAscii(bytes);
    if (nonAscii == bytes.size()) {
        return snippetInText(bytes, true, nonAscii, query);
    }
    if (vexo::utf8::isValid(bytes.substr(nonAscii))) {
        if (missed && !hasCharacterFoldingToAscii(bytes, nonAscii)) {
            return std::nullopt;
        }
        return snippetInText(bytes, false, nonAscii, query);
    }
    auto turkish = LegacyTextDecoding::windows1254(bytes);
    const std::string decoded = turkish ? std::move(*turkish) : LegacyTextDecoding::latin1(bytes);
    return snippetInText(decoded, false, 0, query);
}

// The excerpt of the file at `path` (relative to `folderFd`, or AT_FDCWD). With `maxFileBytes` at 0 or more, a file of
// fewer than 1 or more than that many bytes is left unread. `listedRegular` says the folder's listing called it a
// regular file. `facts` receives the size and modification time of a file with an excerpt.
std::optional<std::string> snippetInFile(int folderFd, const char* path, const PreparedQuery& query,
                                         std::int64_t maxFileBytes = -1, FileFacts* facts = nullptr,
                                         bool listedRegular = false)
{
    // Non-blocking: a pipe or device is never waited on.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = folderFd == AT_FDCWD ? vexo::fs::openAnyLength(path, kFlags) : ::openat(folderFd, path, kFlags);
    if (fd < 0) {
        return std::nullopt;
    }
    const vexo::fs::UniqueFd owner(fd);
    const bool trustListing
        = listedRegular && maxFileBytes >= 0 && static_cast<std::uint64_t>(maxFileBytes) <= kMaxBytesRead;
    FileBytes buffer;
    const auto bytes = trustListing ? readListedFile(fd, maxFileBytes, buffer) : readCheckedFile(fd, maxFileBytes, facts, buffer);
    if (!bytes) {
        return std::nullopt;
    }
    auto snippet = snippetInBytes(*bytes, query);
    if (snippet && trustListing && facts != nullptr) {
        // A hit's row shows the file's size and date.
        struct stat status { };
        if (::fstat(fd, &status) == 0) {
            noteFacts(status, facts);
        }
    }
    return snippet;
}

// ---- The walk, shared by every thread of the search

// What the walk does with one entry of a folder.
enum class Role : std::uint8_t { passed, file, folder };
// A file's outcome, known only under the walk's lock.
enum class Outcome : std::uint8_t { waiting, miss, hit };

struct WalkFolder;

// One entry of a listed folder. Plain data, so a listing is two allocations whatever its length.
struct Slot {
    std::uint32_t nameOffset = 0;
    EntryType type = EntryType::unknown;
    Role role = Role::passed;
    Outcome outcome = Outcome::waiting;
    bool hiddenFlag = false;          // listed in the folder's ".hidden"
    WalkFolder* child = nullptr;      // a folder that is entered; owned by its folder
    FileEntry* hit = nullptr;         // a file's hit until the walk's order takes it; owned by its folder
};

// A folder of the walk. Its listing stays until the walk's order has gone past it. While its files and
// subfolders wait, the folder stays open (when few are) and they are opened relative to it, which spares the
// kernel a walk down the whole path each time.
struct WalkFolder {
    WalkFolder(std::string folderPath, std::size_t nameStartInPath, WalkFolder* parentFolder)
        : path(std::move(folderPath)), nameStart(nameStartInPath), parent(parentFolder)
    {
    }
    ~WalkFolder()
    {
        for (Slot& slot : slots) {
            delete slot.child;
            delete slot.hit;
        }
        closeFd();
    }
    WalkFolder(const WalkFolder&) = delete;
    WalkFolder& operator=(const WalkFolder&) = delete;

    const char* nameAt(const Slot& slot) const { return names.data() + slot.nameOffset; }

    void closeFd()
    {
        fd.reset();
        if (openCount != nullptr) {
            openCount->fetch_sub(1, std::memory_order_relaxed);
            openCount = nullptr;
        }
    }
    // One of the tasks that open things inside the folder is done; the last closes it.
    void release()
    {
        if (uses.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            closeFd();
        }
    }

    const std::string path;
    const std::size_t nameStart; // where its name begins in `path`
    WalkFolder* const parent;
    vexo::fs::UniqueFd fd;
    std::atomic<int>* openCount = nullptr; // counts `fd` among the open folders while set
    std::atomic<int> uses = 0; // tasks that still open things relative to `fd`
    std::string names;         // every entry's name, each ended by a NUL
    std::vector<Slot> slots;   // in listing order
    bool settled = false;      // listed, or found unreadable; under the walk's lock
    bool unreadable = false;
};

bool isHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

// The part of a name after its last dot, when that dot is neither first nor last.
std::string_view extensionOf(std::string_view name)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return {};
    }
    return name.substr(dot + 1);
}

bool isSkippedFolderName(std::string_view name)
{
    static constexpr std::string_view kNames[] = {
        ".git",  "node_modules", ".build",   "DerivedData",   "Pods",          ".venv",
        "__pycache__", "vendor", ".cache",   "Caches",        "Cache",         "Code Cache",
        "GPUCache", "GrShaderCache", "GraphiteDawnCache", "CoreSimulator",
    };
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

std::string childPath(const std::string& folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path = folder;
    if (path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// What the walk needs of the search's settings.
struct WalkRules {
    bool recursive = true;
    bool showHidden = false;
    std::int64_t maxFileBytes = 0;
    std::int64_t maxResults = 0;
    const std::unordered_set<std::string>* protectedPaths = nullptr;
    const std::string* libraryPath = nullptr;
};

// One thread's tools for listing folders, reused for every folder it lists.
struct ListingScratch {
    vexo::fs::DirectoryBatchReader reader;
    std::string names;
    std::vector<Slot> slots;
};

// Reads the folder's entries into `folder`; false when it cannot be opened. Only the root may be a link.
bool listFolder(WalkFolder& folder, bool followLink, ListingScratch& scratch)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const WalkFolder* parent = folder.parent;
    const int fd = parent != nullptr && parent->fd.valid() ? ::openat(parent->fd.get(), folder.path.c_str() + folder.nameStart, flags)
                                                           : vexo::fs::openAnyLength(folder.path, flags);
    if (fd < 0) {
        return false;
    }
    vexo::fs::UniqueFd owner(fd);
    scratch.names.clear();
    scratch.slots.clear();
    bool hasHiddenList = false;
    while (scratch.reader.readBatch(fd)) {
        vexo::fs::RawDirectoryEntry raw;
        while (scratch.reader.next(raw)) {
            EntryType type = raw.type;
            if (type == EntryType::unknown) {
                if (const auto stat = vexo::fs::statAt(fd, raw.name, false)) {
                    type = stat->isDirectory() ? EntryType::directory
                        : stat->isRegular()    ? EntryType::file
                        : stat->isSymlink()    ? EntryType::symlink
                                               : EntryType::other;
                }
            }
            Slot slot;
            slot.nameOffset = static_cast<std::uint32_t>(scratch.names.size());
            slot.type = type;
            scratch.names.append(raw.name);
            scratch.names.push_back('\0');
            hasHiddenList = hasHiddenList || (type != EntryType::directory && std::strcmp(raw.name, ".hidden") == 0);
            scratch.slots.push_back(slot);
        }
    }
    if (hasHiddenList) {
        const auto listed = vexo::fs::hiddenNamesAt(fd);
        for (Slot& slot : scratch.slots) {
            slot.hiddenFlag = listed.contains(scratch.names.data() + slot.nameOffset);
        }
    }
    folder.names = scratch.names;
    folder.slots.assign(scratch.slots.begin(), scratch.slots.end());
    folder.fd = std::move(owner);
    return true;
}

// The walk: folders are listed and files read by whichever thread is free, in tasks taken from one stack so
// that what comes first in the walk's order is done first. The order itself (depth first, each folder in
// listing order, a subfolder's contents right after it) is followed by a cursor that goes over the entries as
// soon as they are known and takes the hits in that order, so the outcome, the cap on examined entries and the
// result limit are the ones a single thread walking that way would give.
class SharedWalk {
public:
    SharedWalk(const PreparedQuery& query, const WalkRules& rules, std::stop_token stop, WalkGaps& gaps)
        : query_(query), rules_(rules), stop_(std::move(stop)), gaps_(gaps),
          maxThreads_(EngineThreads::poolSize(kMaxThreads))
    {
        hits_.reserve(kHitsReserved);
        helpers_.reserve(maxThreads_);
    }
    SharedWalk(const SharedWalk&) = delete;
    SharedWalk& operator=(const SharedWalk&) = delete;
    ~SharedWalk() { joinHelpers(); }

    std::vector<FileEntry> run(const std::string& rootPath)
    {
        root_ = std::make_unique<WalkFolder>(rootPath, 0, nullptr);
        ListingScratch scratch;
        if (!listFolder(*root_, true, scratch)) {
            gaps_.noteUnreadable(rootPath);
            return {};
        }
        std::optional<Task> next;
        {
            const std::lock_guard lock(mutex_);
            next = settle(*root_);
            cursor_.push_back({root_.get(), 0});
            advance();
        }
        work(scratch, next);
        joinHelpers();
        return std::move(hits_);
    }

private:
    static constexpr unsigned kMaxThreads = 8;
    // Files a task reads: few enough that threads share a large folder, enough that the lock is seldom taken.
    static constexpr std::uint32_t kFilesPerTask = 16;
    // At most this many folders stay open for their waiting files and subfolders.
    static constexpr int kMaxOpenFolders = 256;

    struct Task {
        WalkFolder* folder;
        std::uint32_t begin; // slots [begin, end) of the folder's files
        std::uint32_t end;
        bool isListing() const { return begin == end; } // lists `folder` itself
    };

    struct CursorFrame {
        WalkFolder* folder;
        std::size_t next;
    };

    // A folder's tasks once it is listed (its files in runs, its subfolders to list), in the walk's order; the
    // first goes back to the caller, the rest on the stack. Under the lock.
    std::optional<Task> settle(WalkFolder& folder)
    {
        folder.settled = true;
        if (folder.fd.valid()) {
            folder.openCount = &openFolders_;
            openFolders_.fetch_add(1, std::memory_order_relaxed);
        }
        const std::size_t stackBase = stack_.size();
        int uses = 0;
        std::uint32_t runStart = 0;
        std::uint32_t runFiles = 0;
        const auto count = static_cast<std::uint32_t>(folder.slots.size());
        for (std::uint32_t i = 0; i < count; ++i) {
            Slot& slot = folder.slots[i];
            classify(folder, slot);
            if (slot.role == Role::file) {
                if (runFiles == 0) {
                    runStart = i;
                }
                if (++runFiles == kFilesPerTask) {
                    stack_.push_back({&folder, runStart, i + 1});
                    ++uses;
                    runFiles = 0;
                }
            } else if (slot.role == Role::folder) {
                if (runFiles != 0) {
                    stack_.push_back({&folder, runStart, i});
                    ++uses;
                    runFiles = 0;
                }
                stack_.push_back({slot.child, 0, 0});
                ++uses;
            }
        }
        if (runFiles != 0) {
            stack_.push_back({&folder, runStart, count});
            ++uses;
        }
        folder.uses.store(uses, std::memory_order_relaxed);
        if (uses == 0 || openFolders_.load(std::memory_order_relaxed) > kMaxOpenFolders) {
            folder.closeFd();
        }
        if (stack_.size() == stackBase) {
            return std::nullopt;
        }
        // Taken from the top, the first comes first.
        std::reverse(stack_.begin() + static_cast<std::ptrdiff_t>(stackBase), stack_.end());
        const Task first = stack_.back();
        stack_.pop_back();
        shareWork();
        return first;
    }

    // Wakes or starts a thread for the work that is waiting. Under the lock.
    void shareWork()
    {
        if (stack_.empty() || finished_) {
            return;
        }
        if (idle_ > 0) {
            changed_.notify_one();
        } else if (helpers_.size() + 1 < maxThreads_) {
            // Threads start as work piles up, so a small folder costs none.
            helpers_.emplace_back([this] {
                ListingScratch scratch;
                work(scratch, std::nullopt);
            });
        }
    }

    void classify(WalkFolder& folder, Slot& slot)
    {
        const std::string_view name = folder.nameAt(slot);
        if (slot.type == EntryType::directory) {
            if (!rules_.recursive) {
                return;
            }
            if (vexo::fs::isPackageExtension(extensionOf(name)) || isSkippedFolderName(name)) {
                return;
            }
            if (!rules_.showHidden && isHiddenName(name)) {
                return;
            }
            std::string path = childPath(folder.path, name);
            if (rules_.protectedPaths->contains(path)) {
                return;
            }
            // The user's Library is entered although it may be marked hidden.
            if (!rules_.showHidden && slot.hiddenFlag && path != *rules_.libraryPath) {
                return;
            }
            slot.role = Role::folder;
            const std::size_t nameStart = path.size() - name.size();
            slot.child = new WalkFolder(std::move(path), nameStart, &folder);
            return;
        }
        if (slot.type == EntryType::symlink || (!rules_.showHidden && (slot.hiddenFlag || isHiddenName(name)))) {
            return;
        }
        // Links are never followed; pipes, sockets and devices hold no text to read.
        if ((slot.type == EntryType::file || slot.type == EntryType::unknown)
            && !isKnownBinaryExtension(extensionOf(name))) {
            slot.role = Role::file;
        }
    }

    void work(ListingScratch& scratch, std::optional<Task> next)
    {
        for (;;) {
            if (!next) {
                std::unique_lock lock(mutex_);
                ++idle_;
                changed_.wait(lock, [&] { return finished_ || !stack_.empty(); });
                --idle_;
                if (finished_) {
                    return;
                }
                next = stack_.back();
                stack_.pop_back();
                shareWork(); // more is waiting: pass the word on

            }
            const Task task = *next;
            next.reset();
            if (task.isListing()) {
                next = list(*task.folder, scratch);
            } else if (!read(task)) {
                return;
            }
        }
    }

    std::optional<Task> list(WalkFolder& folder, ListingScratch& scratch)
    {
        const bool stopped = stop_.stop_requested();
        const bool listed = !stopped && listFolder(folder, false, scratch);
        folder.parent->release();
        const std::lock_guard lock(mutex_);
        if (stopped || finished_) {
            finish();
            return std::nullopt;
        }
        std::optional<Task> next;
        if (listed) {
            next = settle(folder);
        } else {
            folder.settled = true;
            folder.unreadable = true;
        }
        advance();
        return finished_ ? std::nullopt : next;
    }

    // False when the search is over.
    bool read(const Task& task)
    {
        WalkFolder& folder = *task.folder;
        FileEntry* found[kFilesPerTask] = {};
        std::uint32_t done = 0;
        bool cancelled = false;
        std::string path;
        for (std::uint32_t i = task.begin; i < task.end; ++i) {
            const Slot& slot = folder.slots[i];
            if (slot.role != Role::file) {
                continue;
            }
            if (stop_.stop_requested()) {
                cancelled = true;
                break;
            }
            const char* name = folder.nameAt(slot);
            FileFacts facts;
            std::optional<std::string> snippet;
            const bool listedRegular = slot.type == EntryType::file;
            if (folder.fd.valid()) {
                snippet = snippetInFile(folder.fd.get(), name, query_, rules_.maxFileBytes, &facts, listedRegular);
            } else {
                path = childPath(folder.path, name);
                snippet = snippetInFile(AT_FDCWD, path.c_str(), query_, rules_.maxFileBytes, &facts, listedRegular);
            }
            if (snippet) {
                found[done] = makeHit(folder, slot, std::move(*snippet), facts);
            }
            ++done;
        }
        folder.release();
        const std::lock_guard lock(mutex_);
        if (cancelled || finished_) {
            for (FileEntry* hit : found) {
                delete hit;
            }
            finish();
            return false;
        }
        std::uint32_t k = 0;
        for (std::uint32_t i = task.begin; i < task.end; ++i) {
            Slot& slot = folder.slots[i];
            if (slot.role == Role::file) {
                slot.hit = found[k++];
                slot.outcome = slot.hit != nullptr ? Outcome::hit : Outcome::miss;
            }
        }
        advance();
        return !finished_;
    }

    FileEntry* makeHit(const WalkFolder& folder, const Slot& slot, std::string snippet, const FileFacts& facts) const
    {
        const std::string name = folder.nameAt(slot);
        const std::string path = childPath(folder.path, name);
        std::string kind = vexo::mime::descriptionForFileName(name).value_or("Document");
        return new FileEntry(FileEntry::Members{
            .id = path,
            .url = path,
            .name = name,
            .fileExtension = CaseMapping::lowercased(extensionOf(name)),
            .isDirectory = false,
            .isPackage = false,
            .isSymlink = false,
            .symlinkTarget = std::nullopt,
            .isHidden = slot.hiddenFlag || isHiddenName(name),
            .sizeBytes = facts.size,
            .calculatedFolderBytes = std::nullopt,
            .modifiedAt = facts.modified,
            .createdAt = std::nullopt,
            .kindDescription = kind.empty() ? std::string("Document") : std::move(kind),
            .posixPermissions = 0644,
            .finderTags = vexo::fs::readTags(path),
            .hasQuarantine = false,
            .gitStatus = GitFileStatus::clean,
            .isVirtualArchiveEntry = false,
            .archiveURL = std::nullopt,
            .archiveInnerPath = std::nullopt,
            .contentMatchSnippet = std::move(snippet),
        });
    }

    // Goes over the entries in the walk's order as far as they are known. Under the lock.
    void advance()
    {
        while (!cursor_.empty() && !finished_) {
            CursorFrame& frame = cursor_.back();
            WalkFolder& folder = *frame.folder;
            if (frame.next >= folder.slots.size()) {
                cursor_.pop_back();
                if (folder.parent != nullptr) {
                    // Gone past: nothing refers to it any more.
                    Slot& parentSlot = cursor_.back().folder->slots[cursor_.back().next - 1];
                    delete parentSlot.child;
                    parentSlot.child = nullptr;
                }
                continue;
            }
            if (stop_.stop_requested() || static_cast<std::int64_t>(hits_.size()) >= rules_.maxResults) {
                finish();
                return;
            }
            if (rules_.recursive && examined_ >= kMaxExaminedEntries) {
                gaps_.reachedCap = true;
                finish();
                return;
            }
            Slot& slot = folder.slots[frame.next];
            if ((slot.role == Role::file && slot.outcome == Outcome::waiting)
                || (slot.role == Role::folder && !slot.child->settled)) {
                return; // not known yet
            }
            ++frame.next;
            ++examined_;
            if (slot.role == Role::file && slot.hit != nullptr) {
                hits_.push_back(std::move(*slot.hit));
                delete slot.hit;
                slot.hit = nullptr;
            } else if (slot.role == Role::folder) {
                if (slot.child->unreadable) {
                    gaps_.noteUnreadable(slot.child->path);
                    delete slot.child;
                    slot.child = nullptr;
                } else {
                    cursor_.push_back({slot.child, 0}); // `frame` is not used past this point
                }
            }
        }
        finish();
    }

    // Under the lock.
    void finish()
    {
        finished_ = true;
        changed_.notify_all();
    }

    void joinHelpers()
    {
        {
            const std::lock_guard lock(mutex_);
            finish();
        }
        for (auto& helper : helpers_) {
            if (helper.joinable()) {
                helper.join();
            }
        }
    }

    const PreparedQuery& query_;
    const WalkRules rules_;
    const std::stop_token stop_;
    WalkGaps& gaps_;
    const unsigned maxThreads_;
    std::atomic<int> openFolders_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_; // work arrived, or the walk is over
    std::vector<Task> stack_;
    std::vector<CursorFrame> cursor_;
    std::vector<FileEntry> hits_;
    std::int64_t examined_ = 0;
    std::size_t idle_ = 0;
    bool finished_ = false;
    std::vector<std::jthread> helpers_;
    std::unique_ptr<WalkFolder> root_; // after the helpers in spirit: they are joined before it goes
};

} // namespace


const std::unordered_set<std::string>& skippedFolders()
{
    static const std::unordered_set<std::string> names = {
        ".git",          "node_modules", ".build",   "DerivedData",   "Pods",
        ".venv",         "__pycache__",  "vendor",   ".cache",        "Caches",
        "Cache",         "Code Cache",   "GPUCache", "GrShaderCache", "GraphiteDawnCache",
        "CoreSimulator",
    };
    return names;
}

const std::vector<std::string>& knownBinaryExtensions()
{
    static const std::vector<std::string> extensions = {
        "png",  "jpg", "jpeg",  "webp", "heic",   "gif", "bmp",   "tiff", "ico",  "icns",     "psd",   "ai",
        "mp4",  "mov", "mkv",   "avi",  "webm",   "m4v", "mp3",   "wav",  "flac", "m4a",      "aac",   "ogg",
        "aiff", "zip", "tar",   "gz",   "tgz",    "bz2", "xz",    "7z",   "rar",  "iso",      "dmg",   "pkg",
        "deb",  "rpm", "pdf",   "woff", "woff2",  "ttf", "otf",   "eot",  "o",    "a",        "dylib", "so",
        "dll",  "exe", "class", "pyc",  "sqlite", "db",  "realm", "car",  "nib",  "DS_Store",
    };
    return extensions;
}

bool isKnownBinaryExtension(std::string_view extension)
{
    static const std::vector<std::string> loweredNames = [] {
        std::vector<std::string> names;
        for (const auto& known : knownBinaryExtensions()) {
            names.push_back(vexo::pathtext::asciiLowercased(known));
        }
        return names;
    }();
    static const std::unordered_set<std::string_view> lowered(loweredNames.begin(), loweredNames.end());
    if (extension.empty()) {
        return false;
    }
    // Asked for every file of a walk: an ASCII extension is lowered in place, without an allocation.
    char ascii[16];
    if (extension.size() <= sizeof ascii && firstNonAscii(extension) == extension.size()) {
        for (std::size_t i = 0; i < extension.size(); ++i) {
            const char c = extension[i];
            ascii[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return lowered.contains(std::string_view(ascii, extension.size()));
    }
    // Full case mapping: the Kelvin sign lowers to "k".
    return lowered.contains(CaseMapping::lowercased(extension));
}

std::optional<std::string> extractExplicitContentQuery(const std::string& text)
{
    const std::string trimmed = vexo::utf8::trimmed(text);
    constexpr std::string_view kPrefix = "content:";
    if (trimmed.size() < kPrefix.size()
        || vexo::pathtext::asciiLowercased(trimmed.substr(0, kPrefix.size())) != kPrefix) {
        return std::nullopt;
    }
    std::string rest = vexo::utf8::trimmed(std::string_view(trimmed).substr(kPrefix.size()));
    if (rest.empty()) {
        return std::nullopt;
    }
    return rest;
}

std::optional<std::string> findFirstMatchSnippet(const std::string& path, const std::string& query)
{
    vexo::assertNotOnMainThread("ContentSearchEngine::findFirstMatchSnippet");
    const std::string trimmed = vexo::utf8::trimmed(query);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return snippetInFile(AT_FDCWD, path.c_str(), prepare(trimmed));
}

std::vector<FileEntry> searchContents(const std::string& folder, const std::string& query, bool recursive,
                                      bool showHidden, std::int64_t maxFileBytes, std::int64_t maxResults,
                                      std::stop_token stop, WalkGaps* gaps)
{
    vexo::assertNotOnMainThread("ContentSearchEngine::searchContents");
    WalkGaps ignored;
    WalkGaps& walkGaps = gaps != nullptr ? *gaps : ignored;
    const std::string trimmed = vexo::utf8::trimmed(query);
    if (trimmed.empty() || maxResults <= 0) {
        return {};
    }
    const std::string root = vexo::standardpath::standardized(folder);
    const std::string home = vexo::standardpath::standardized(vexo::paths::homeDirectory());
    const std::string libraryPath = home + "/Library";
    std::unordered_set<std::string> protectedPaths;
    if (!VexoPermissionCenter::isFullDiskAccessGranted(home, true)) {
        for (const auto& subpath : RecursiveSearchEngine::libraryTCCTrapSubpaths()) {
            protectedPaths.insert(libraryPath + "/" + subpath);
        }
    }

    const PreparedQuery prepared = prepare(trimmed);
    const WalkRules rules{.recursive = recursive,
                          .showHidden = showHidden,
                          .maxFileBytes = maxFileBytes,
                          .maxResults = maxResults,
                          .protectedPaths = &protectedPaths,
                          .libraryPath = &libraryPath};
    return SharedWalk(prepared, rules, std::move(stop), walkGaps).run(root);
}

} // namespace ContentSearchEngine
