#include "VexoTreskCore/Engine/ContentSearchEngine.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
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
#include "VexoKit/System/VexoPermissionCenter.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/SearchDirectoryReaders.h"
#include "VexoTreskCore/Engine/LegacyTextDecoding.h"

namespace ContentSearchEngine {

namespace {

using vexo::fs::EntryType;

constexpr std::size_t kHitsReserved = 64;
// Files up to this size are read in one call (the binary check still looks at their start only).
constexpr std::size_t kWholeFirstReadBytes = 65536;
constexpr unsigned kMaxReaderThreads = 8;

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
// compared: one pass over the text, which is read once and not copied.
std::optional<std::size_t> findAsciiIgnoringCase(std::string_view text, const std::string& needle)
{
    if (needle.empty() || needle.size() > text.size()) {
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
    const auto pairsAt = [&](std::size_t at) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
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
#endif
    for (; position < end; ++position) {
        if (equalsIgnoringAsciiCase(bytes + position, wanted, needle.size())) {
            return position;
        }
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

// Reads up to `size` bytes; -1 when the first read fails. Stops early once `expected` bytes are in (the size
// the file had when opened, 0 when unknown), so reading a file to its end costs no extra call.
ssize_t readUpTo(int fd, char* buffer, std::size_t size, std::size_t expected)
{
    std::size_t total = 0;
    while (total < size && (expected == 0 || total < expected)) {
        const ssize_t got = ::read(fd, buffer + total, size - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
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

struct FileFacts {
    std::int64_t size = 0;
    vexo::Date modified;
};

// The excerpt of the file at `path` (relative to `folderFd`, or AT_FDCWD). With `maxFileBytes` at 0 or more, a file of
// fewer than 1 or more than that many bytes is left unread. `facts` receives the size and modification time the open
// file reported.
std::optional<std::string> snippetInFile(int folderFd, const char* path, const PreparedQuery& query,
                                         std::int64_t maxFileBytes = -1, FileFacts* facts = nullptr)
{
    // Non-blocking and checked after opening: a pipe or device put in the file's place is never read.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = folderFd == AT_FDCWD ? vexo::fs::openAnyLength(path, kFlags) : ::openat(folderFd, path, kFlags);
    if (fd < 0) {
        return std::nullopt;
    }
    const vexo::fs::UniqueFd owner(fd);
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const auto fileSize = static_cast<std::size_t>(status.st_size);
    if (maxFileBytes >= 0 && (status.st_size < 1 || status.st_size > maxFileBytes)) {
        return std::nullopt;
    }
    if (facts != nullptr) {
        facts->size = status.st_size;
        facts->modified = vexo::Date::fromTimespec(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    }
    thread_local std::unique_ptr<char[]> buffer(new char[kMaxBytesRead]);
    // A small file is read whole in one call; a larger one a sniff's worth first, so a binary is not read far.
    const std::size_t firstPart
        = fileSize > kBinarySniffBytes && fileSize <= kWholeFirstReadBytes ? fileSize : kBinarySniffBytes;
    const ssize_t head = readUpTo(fd, buffer.get(), firstPart, fileSize);
    if (head <= 0
        || std::memchr(buffer.get(), 0, std::min(static_cast<std::size_t>(head), kBinarySniffBytes)) != nullptr) {
        return std::nullopt;
    }
    std::size_t total = static_cast<std::size_t>(head);
    if (total == firstPart && fileSize != total) {
        const ssize_t rest
            = readUpTo(fd, buffer.get() + total, kMaxBytesRead - total, fileSize > total ? fileSize - total : 0);
        total += rest > 0 ? static_cast<std::size_t>(rest) : 0;
    }

    const std::string_view bytes(buffer.get(), total);
    const std::size_t nonAscii = firstNonAscii(bytes);
    if (nonAscii == bytes.size()) {
        return snippetInText(bytes, true, nonAscii, query);
    }
    if (vexo::utf8::isValid(bytes.substr(nonAscii))) {
        return snippetInText(bytes, false, nonAscii, query);
    }
    auto turkish = LegacyTextDecoding::windows1254(bytes);
    const std::string decoded = turkish ? std::move(*turkish) : LegacyTextDecoding::latin1(bytes);
    return snippetInText(decoded, false, 0, query);
}

// ---- Walking

struct Child {
    std::string name;
    EntryType type;
    bool hiddenFlag; // listed in the folder's ".hidden"
};

// The folder's entries in listing order; false when it cannot be opened. Only the root may be a link. The
// open folder is handed over in `keep`.
bool listFolder(const std::string& path, bool followLink, vexo::fs::DirectoryBatchReader& reader,
                std::vector<Child>& children, vexo::fs::UniqueFd* keep)
{
    children.clear();
    const int fd = vexo::fs::openAnyLength(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        return false;
    }
    vexo::fs::UniqueFd owner(fd);
    bool hasHiddenList = false;
    while (reader.readBatch(fd)) {
        vexo::fs::RawDirectoryEntry raw;
        while (reader.next(raw)) {
            EntryType type = raw.type;
            if (type == EntryType::unknown) {
                if (const auto stat = vexo::fs::statAt(fd, raw.name, false)) {
                    type = stat->isDirectory() ? EntryType::directory
                        : stat->isRegular()    ? EntryType::file
                        : stat->isSymlink()    ? EntryType::symlink
                                               : EntryType::other;
                }
            }
            children.push_back({raw.name, type, false});
            hasHiddenList = hasHiddenList || (children.back().name == ".hidden" && type != EntryType::directory);
        }
    }
    if (hasHiddenList) {
        const auto listed = vexo::fs::hiddenNamesAt(fd);
        for (auto& child : children) {
            child.hiddenFlag = listed.contains(child.name);
        }
    }
    *keep = std::move(owner);
    return true;
}

std::string childPath(const std::string& folder, const std::string& name)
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

// ---- Reading files in parallel, keeping the walk's order

// A folder whose files wait to be read. While few folders are held open, its files are opened relative to it,
// which spares the kernel a walk down the whole path for each file; it closes when its last file was read.
struct CandidateFolder {
    CandidateFolder(std::string folderPath, vexo::fs::UniqueFd folderFd, std::atomic<int>& openCount)
        : path(std::move(folderPath)), fd(std::move(folderFd)), count(openCount)
    {
        if (fd.valid()) {
            count.fetch_add(1, std::memory_order_relaxed);
        }
    }
    ~CandidateFolder()
    {
        if (fd.valid()) {
            count.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    CandidateFolder(const CandidateFolder&) = delete;
    CandidateFolder& operator=(const CandidateFolder&) = delete;

    const std::string path;
    const vexo::fs::UniqueFd fd; // not valid: its files are opened by their full paths
    std::atomic<int>& count;
};

struct Candidate {
    std::shared_ptr<const CandidateFolder> folder;
    std::string name;
    bool hiddenFlag = false;
    bool resolved = false;          // guarded by the pipeline's mutex
    std::unique_ptr<FileEntry> hit; // written by the one reader that took the candidate
};

// The walk hands files over in its order; reader threads test them; the hits are taken back in that order and
// cut at the limit, so the outcome is the one a single reader would give.
class HitPipeline {
public:
    HitPipeline(const PreparedQuery& query, std::int64_t maxFileBytes, std::int64_t maxResults, std::stop_token stop)
        : query_(query), maxFileBytes_(maxFileBytes), maxResults_(maxResults), stop_(std::move(stop)),
          maxWorkers_(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxReaderThreads))
    {
    }
    HitPipeline(const HitPipeline&) = delete;
    HitPipeline& operator=(const HitPipeline&) = delete;
    ~HitPipeline() { stopWorkers(); }

    // Enough hits are in, in walk order, for the limit.
    bool isSatisfied() const { return satisfied_.load(std::memory_order_relaxed); }

    // Folders kept open for their files; past a bound, files are opened by path instead.
    std::atomic<int>& openFolderCount() { return openFolders_; }

    // The walk's side: files in walk order.
    void add(const std::shared_ptr<const CandidateFolder>& folder, const std::string& name, bool hiddenFlag)
    {
        pending_.push_back(Candidate{folder, name, hiddenFlag, false, nullptr});
        if (pending_.size() >= kHandOverBatch) {
            handOver();
        }
    }

    std::vector<FileEntry> finish()
    {
        handOver();
        {
            const std::lock_guard lock(mutex_);
            walkDone_ = true;
        }
        changed_.notify_all();
        work();
        stopWorkers();
        std::vector<FileEntry> hits;
        hits.reserve(kHitsReserved);
        for (auto& candidate : candidates_) {
            if (!candidate.resolved || static_cast<std::int64_t>(hits.size()) >= maxResults_) {
                break;
            }
            if (candidate.hit) {
                hits.push_back(std::move(*candidate.hit));
            }
        }
        return hits;
    }

private:
    // Files go over in runs and readers take runs of them, so the lock is seldom taken and seldom contended.
    static constexpr std::size_t kHandOverBatch = 32;
    static constexpr std::size_t kTakeBatch = 16;

    void handOver()
    {
        if (pending_.empty()) {
            return;
        }
        bool wake = false;
        std::size_t queued = 0;
        {
            const std::lock_guard lock(mutex_);
            std::move(pending_.begin(), pending_.end(), std::back_inserter(candidates_));
            queued = candidates_.size() - next_;
            wake = idleWorkers_ > 0;
        }
        pending_.clear();
        if (wake) {
            changed_.notify_one();
        }
        // Readers start as work piles up, so a small folder costs no threads.
        if (workers_.size() < maxWorkers_ && queued > kTakeBatch * workers_.size()) {
            workers_.emplace_back([this] { work(); });
        }
    }

    void stopWorkers()
    {
        {
            const std::lock_guard lock(mutex_);
            walkDone_ = true;
        }
        changed_.notify_all();
        workers_.clear(); // joins
    }

    void work()
    {
        Candidate* taken[kTakeBatch];
        for (;;) {
            std::size_t count = 0;
            {
                std::unique_lock lock(mutex_);
                ++idleWorkers_;
                changed_.wait(lock, [&] { return halted_ || next_ < candidates_.size() || walkDone_; });
                --idleWorkers_;
                if (halted_ || next_ >= candidates_.size()) {
                    return;
                }
                const std::size_t waiting = candidates_.size() - next_;
                count = std::clamp<std::size_t>(waiting / (maxWorkers_ + 1), 1, kTakeBatch);
                for (std::size_t i = 0; i < count; ++i) {
                    taken[i] = &candidates_[next_++]; // deque elements stay put while others are appended
                }
                if (next_ < candidates_.size() && idleWorkers_ > 0) {
                    changed_.notify_one(); // more is waiting: pass the word on
                }
            }
            std::size_t done = 0;
            for (; done < count && !stop_.stop_requested(); ++done) {
                taken[done]->hit = evaluate(*taken[done]);
                taken[done]->folder.reset(); // the last file of a folder closes it
            }
            const std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < done; ++i) {
                taken[i]->resolved = true;
            }
            while (resolvedPrefix_ < candidates_.size() && candidates_[resolvedPrefix_].resolved) {
                hitsInPrefix_ += candidates_[resolvedPrefix_].hit ? 1 : 0;
                ++resolvedPrefix_;
            }
            if (hitsInPrefix_ >= maxResults_ || done < count) {
                // Enough hits in walk order, or cancelled: what is left is never needed.
                halted_ = true;
                satisfied_.store(done == count, std::memory_order_relaxed);
                changed_.notify_all();
                return;
            }
        }
    }

    std::unique_ptr<FileEntry> evaluate(const Candidate& candidate) const
    {
        const CandidateFolder& folder = *candidate.folder;
        FileFacts facts;
        std::string path;
        std::optional<std::string> snippet;
        if (folder.fd.valid()) {
            snippet = snippetInFile(folder.fd.get(), candidate.name.c_str(), query_, maxFileBytes_, &facts);
        } else {
            path = childPath(folder.path, candidate.name);
            snippet = snippetInFile(AT_FDCWD, path.c_str(), query_, maxFileBytes_, &facts);
        }
        if (!snippet) {
            return nullptr;
        }
        if (path.empty()) {
            path = childPath(folder.path, candidate.name);
        }
        const std::string& name = candidate.name;
        std::string kind = vexo::mime::descriptionForFileName(name).value_or("Document");
        return std::make_unique<FileEntry>(FileEntry::Members{
            .id = path,
            .url = path,
            .name = name,
            .fileExtension = CaseMapping::lowercased(vexo::pathtext::pathExtension(name)),
            .isDirectory = false,
            .isPackage = false,
            .isSymlink = false,
            .symlinkTarget = std::nullopt,
            .isHidden = candidate.hiddenFlag || name.starts_with('.'),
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

    const PreparedQuery& query_;
    const std::int64_t maxFileBytes_;
    const std::int64_t maxResults_;
    const std::stop_token stop_;
    const std::size_t maxWorkers_;
    std::atomic<int> openFolders_ = 0;

    std::vector<Candidate> pending_; // the walk's, not yet handed over

    std::mutex mutex_;
    std::condition_variable changed_; // work arrived, enough was found, or the walk ended
    std::deque<Candidate> candidates_;
    std::size_t next_ = 0;
    std::size_t resolvedPrefix_ = 0;
    std::int64_t hitsInPrefix_ = 0;
    std::size_t idleWorkers_ = 0;
    bool walkDone_ = false;
    bool halted_ = false;
    std::atomic<bool> satisfied_ = false;
    std::vector<std::jthread> workers_; // last: joined before the state they use goes away
};

// ---- Walking

// At most this many folders stay open for their waiting files.
constexpr int kMaxOpenFolders = 256;

bool isHiddenChild(const Child& child) { return child.hiddenFlag || child.name.starts_with('.'); }

class FolderWalk {
public:
    FolderWalk(HitPipeline& pipeline, bool showHidden, const std::unordered_set<std::string>& protectedPaths,
               const std::string& libraryPath, const std::stop_token& stop, WalkGaps& gaps)
        : pipeline_(pipeline), showHidden_(showHidden), protectedPaths_(protectedPaths), libraryPath_(libraryPath),
          stop_(stop), gaps_(gaps), reader_(RecursiveSearchEngine::kBulkReadBufferBytes)
    {
    }

    // Depth first, each folder in listing order, a subfolder's contents right after it (the order of a
    // directory enumerator).
    void recursive(const std::string& root)
    {
        std::vector<Frame> stack(1);
        stack.front().path = root;
        if (!list(stack.front(), true)) {
            return;
        }
        std::int64_t examined = 0;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next >= frame.children.size()) {
                stack.pop_back();
                continue;
            }
            if (stop_.stop_requested() || pipeline_.isSatisfied()) {
                return;
            }
            if (examined >= kMaxExaminedEntries) {
                gaps_.reachedCap = true;
                return;
            }
            const Child& child = frame.children[frame.next++];
            ++examined;
            if (child.type != EntryType::directory) {
                if (child.type == EntryType::symlink || (!showHidden_ && isHiddenChild(child))) {
                    continue;
                }
                offerFile(frame, child);
                continue;
            }
            Frame subfolder;
            subfolder.path = childPath(frame.path, child.name);
            if (entersFolder(subfolder.path, child) && list(subfolder, false)) {
                stack.push_back(std::move(subfolder)); // `frame` and `child` are not used past this point
            }
        }
    }

    void oneLevel(const std::string& root)
    {
        Frame frame;
        frame.path = root;
        if (!list(frame, true)) {
            return;
        }
        for (const Child& child : frame.children) {
            if (stop_.stop_requested() || pipeline_.isSatisfied()) {
                return;
            }
            if ((!showHidden_ && isHiddenChild(child)) || child.type == EntryType::directory
                || child.type == EntryType::symlink) {
                continue;
            }
            offerFile(frame, child);
        }
    }

private:
    struct Frame {
        std::string path;
        std::vector<Child> children;
        std::size_t next = 0;
        std::shared_ptr<const CandidateFolder> folder; // for its files
    };

    bool list(Frame& frame, bool followLink)
    {
        vexo::fs::UniqueFd fd;
        if (!listFolder(frame.path, followLink, reader_, frame.children, &fd)) {
            gaps_.noteUnreadable(frame.path);
            return false;
        }
        if (pipeline_.openFolderCount().load(std::memory_order_relaxed) >= kMaxOpenFolders) {
            fd.reset();
        }
        frame.folder = std::make_shared<const CandidateFolder>(frame.path, std::move(fd), pipeline_.openFolderCount());
        return true;
    }

    bool entersFolder(const std::string& path, const Child& child) const
    {
        if (vexo::fs::isPackageExtension(vexo::pathtext::pathExtension(child.name))
            || skippedFolders().contains(child.name) || protectedPaths_.contains(path)) {
            return false;
        }
        if (showHidden_) {
            return true;
        }
        // The user's Library is entered although it may be marked hidden.
        return !child.name.starts_with('.') && !(child.hiddenFlag && path != libraryPath_);
    }

    void offerFile(const Frame& frame, const Child& child)
    {
        if (child.type != EntryType::file && child.type != EntryType::unknown) {
            return; // links are never followed; pipes, sockets and devices hold no text to read
        }
        if (isKnownBinaryExtension(vexo::pathtext::pathExtension(child.name))) {
            return;
        }
        pipeline_.add(frame.folder, child.name, child.hiddenFlag);
    }

    HitPipeline& pipeline_;
    const bool showHidden_;
    const std::unordered_set<std::string>& protectedPaths_;
    const std::string& libraryPath_;
    const std::stop_token& stop_;
    WalkGaps& gaps_;
    vexo::fs::DirectoryBatchReader reader_;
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
    static const std::unordered_set<std::string> lowered = [] {
        std::unordered_set<std::string> set;
        for (const auto& known : knownBinaryExtensions()) {
            set.insert(vexo::pathtext::asciiLowercased(known));
        }
        return set;
    }();
    return !extension.empty() && lowered.contains(CaseMapping::lowercased(extension));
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
    HitPipeline pipeline(prepared, maxFileBytes, maxResults, stop);
    if (recursive) {
        FolderWalk(pipeline, showHidden, protectedPaths, libraryPath, stop, walkGaps).recursive(root);
    } else {
        FolderWalk(pipeline, showHidden, protectedPaths, libraryPath, stop, walkGaps).oneLevel(root);
    }
    return pipeline.finish();
}

} // namespace ContentSearchEngine
