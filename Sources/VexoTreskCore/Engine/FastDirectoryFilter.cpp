// The filter box and the sort of FastDirectoryEngine (declared in FastDirectoryEngine.h).
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <memory>
#include <numeric>
#include <string_view>
#include <thread>

#include <unicode/uregex.h>
#include <unicode/utext.h>

#include "VexoKit/Platform/HugePages.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/StandardCollation.h"
#include "VexoTreskCore/Engine/EngineThreads.h"

namespace FastDirectoryEngine {

namespace {

// ICU counts its time limit in match-engine steps of roughly a millisecond each. One name that takes
// longer than this gives the expression up for the rest of the call, so a runaway pattern cannot freeze
// the pane however many rows it holds.
constexpr int32_t kRegexTimeLimitSteps = 50;

// ---- Regular-expression form

struct RegexCloser {
    void operator()(URegularExpression* regex) const { uregex_close(regex); }
};

class NameRegex {
public:
    // Nothing when the pattern does not compile.
    static std::unique_ptr<NameRegex> compile(std::string_view pattern)
    {
        UErrorCode status = U_ZERO_ERROR;
        UText patternText = UTEXT_INITIALIZER;
        utext_openUTF8(&patternText, pattern.data(), static_cast<int64_t>(pattern.size()), &status);
        UParseError parseError{};
        std::unique_ptr<URegularExpression, RegexCloser> regex(
            uregex_openUText(&patternText, UREGEX_CASE_INSENSITIVE, &parseError, &status));
        utext_close(&patternText);
        if (U_FAILURE(status) || !regex) {
            return nullptr;
        }
        uregex_setTimeLimit(regex.get(), kRegexTimeLimitSteps, &status);
        auto compiled = std::unique_ptr<NameRegex>(new NameRegex);
        compiled->regex_ = std::move(regex);
        return compiled;
    }

    bool findsMatchIn(const std::string& name)
    {
        if (gaveUp_) {
            return false;
        }
        UErrorCode status = U_ZERO_ERROR;
        UText text = UTEXT_INITIALIZER;
        utext_openUTF8(&text, name.data(), static_cast<int64_t>(name.size()), &status);
        uregex_setUText(regex_.get(), &text, &status);
        const bool found = uregex_find(regex_.get(), 0, &status) != 0;
        // The expression keeps a pointer to the text: detach it before the text goes away.
        UErrorCode ignored = U_ZERO_ERROR;
        uregex_setText(regex_.get(), u"", 0, &ignored);
        utext_close(&text);
        if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW) {
            gaveUp_ = true;
            return false;
        }
        return U_SUCCESS(status) && found;
    }

private:
    NameRegex() = default;
    std::unique_ptr<URegularExpression, RegexCloser> regex_;
    bool gaveUp_ = false;
};

// ---- Token form

enum class TokenKind { extension, tag, gitDirty, folder, file, largerThan, smallerThan, text };

struct Token {
    TokenKind kind;
    std::string text;     // the argument: an extension, a tag fragment or the searched text
    std::int64_t size = 0; // for the size tokens
};

Token parseToken(std::string_view raw)
{
    std::string token = CaseMapping::lowercased(raw);
    if (token.starts_with("ext:")) {
        std::string_view rest = std::string_view(token).substr(4);
        while (!rest.empty() && rest.front() == '.') {
            rest.remove_prefix(1);
        }
        while (!rest.empty() && rest.back() == '.') {
            rest.remove_suffix(1);
        }
        return {TokenKind::extension, std::string(rest)};
    }
    if (token.starts_with("tag:")) {
        return {TokenKind::tag, token.substr(4)};
    }
    if (token == "git:dirty" || token == "git:changed") {
        return {TokenKind::gitDirty, {}};
    }
    if (token == "type:dir" || token == "is:folder") {
        return {TokenKind::folder, {}};
    }
    if (token == "type:file" || token == "is:file") {
        return {TokenKind::file, {}};
    }
    if (token.starts_with(">") || token.starts_with("<")) {
        if (const auto size = parseSizeToken(token.substr(1))) {
            return {token.front() == '>' ? TokenKind::largerThan : TokenKind::smallerThan, {}, *size};
        }
    }
    return {TokenKind::text, std::move(token)};
}

std::vector<Token> parseTokens(std::string_view query)
{
    std::vector<Token> tokens;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t space = query.find(' ', start);
        if (space == std::string_view::npos) {
            space = query.size();
        }
        if (space > start) {
            tokens.push_back(parseToken(query.substr(start, space - start)));
        }
        start = space + 1;
    }
    return tokens;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the lower-cased `text` contains `needle` (already lower-cased). An ASCII text lower-cases byte by
// byte, so it is searched in place without making its lower-cased copy (one allocation per row and keystroke).
class LowerCasedText {
public:
    explicit LowerCasedText(const std::string& text)
        : text_(text)
        , ascii_(isAscii(text))
    {
    }

    bool contains(const std::string& needle)
    {
        if (ascii_) {
            const auto found = std::search(text_.begin(), text_.end(), needle.begin(), needle.end(),
                                           [](char a, char b) { return asciiLower(a) == b; });
            return needle.empty() || found != text_.end();
        }
        if (!lowered_) {
            lowered_ = CaseMapping::lowercased(text_);
        }
        return lowered_->find(needle) != std::string::npos;
    }

private:
    const std::string& text_;
    bool ascii_;
    std::optional<std::string> lowered_;
};

bool passesTokens(const FileEntry& entry, const std::vector<Token>& tokens)
{
    // Each text is lower-cased at most once per row, and only when a text token needs it.
    std::optional<LowerCasedText> lowerName;
    std::optional<LowerCasedText> lowerKind;
    for (const Token& token : tokens) {
        bool passes = false;
        switch (token.kind) {
        case TokenKind::extension:
            passes = CaseMapping::lowercased(entry.fileExtension()) == token.text;
            break;
        case TokenKind::tag:
            passes = std::any_of(entry.finderTags().begin(), entry.finderTags().end(), [&](const std::string& tag) {
                return CaseMapping::lowercased(tag).find(token.text) != std::string::npos;
            });
            break;
        case TokenKind::gitDirty:
            passes = entry.gitStatus() != GitFileStatus::ignored && entry.gitStatus() != GitFileStatus::clean;
            break;
        case TokenKind::folder: passes = entry.isDirectory(); break;
        case TokenKind::file: passes = !entry.isDirectory(); break;
        case TokenKind::largerThan: passes = entry.effectiveSizeBytes() > token.size; break;
        case TokenKind::smallerThan: {
            const bool unmeasuredFolder = entry.isDirectory() && !entry.calculatedFolderBytes();
            const std::int64_t key = entry.effectiveSizeBytes();
            passes = !unmeasuredFolder && key >= 0 && key < token.size;
            break;
        }
        case TokenKind::text:
            if (!lowerName) {
                lowerName.emplace(entry.name());
            }
            passes = lowerName->contains(token.text);
            if (!passes) {
                if (!lowerKind) {
                    lowerKind.emplace(entry.kindDescription());
                }
                passes = lowerKind->contains(token.text);
            }
            break;
        }
        if (!passes) {
            return false;
        }
    }
    return true;
}

// The query as compiled once: an expression when it is one and compiles, else tokens.
class QueryMatcher {
public:
    explicit QueryMatcher(const std::string& query)
    {
        if (query.size() > 1 && query.front() == '/' && query.back() == '/') {
            regex_ = NameRegex::compile(std::string_view(query).substr(1, query.size() - 2));
        }
        if (!regex_) {
            tokens_ = parseTokens(query);
        }
    }

    bool matches(const FileEntry& entry)
    {
        if (regex_) {
            return regex_->findsMatchIn(entry.name());
        }
        return passesTokens(entry, tokens_);
    }
    bool isExpression() const { return regex_ != nullptr; }
    // Tokens only: safe to call from several threads at once.
    bool passesTokensOf(const FileEntry& entry) const { return passesTokens(entry, tokens_); }

private:
    std::unique_ptr<NameRegex> regex_;
    std::vector<Token> tokens_;
};

bool passesTagFilter(const FileEntry& entry, FinderTagColor color)
{
    return std::any_of(entry.finderTags().begin(), entry.finderTags().end(),
                       [&](const std::string& tag) { return finderTagColorFromTagName(tag) == color; });
}

// ---- Sort

// Below this many rows one thread makes the name keys quicker than starting others.
constexpr std::size_t kRowsPerSortThread = 4096;
constexpr std::size_t kMaxSortThreads = 8;

// What the comparison reads of one row, made before the sort so the sort compares numbers and bytes only.
struct SortRow {
    // The first 16 bytes of the row's name key, big-endian and zero-padded: collation keys hold no zero
    // byte, so comparing these decides most pairs without reaching the key itself.
    std::uint64_t namePrefixHigh = 0;
    std::uint64_t namePrefixLow = 0;
    std::uint32_t index = 0; // position in the input: the last tie-break, which keeps the sort stable
    bool folder = false;
    // One field's value, as the sort field gives it: 32 bytes a row, for a million rows moved while sorting.
    union {
        std::int64_t number = 0; // size, Git rank, or the rank of a kind or an extension
        double date;             // absent dates are the distant past
    };
};
static_assert(sizeof(SortRow) == 32);

double dateKey(const std::optional<vexo::Date>& date)
{
    return date ? date->secondsSinceReferenceDate : -std::numeric_limits<double>::infinity();
}

std::uint64_t bigEndianWord(std::string_view bytes, std::size_t offset)
{
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        word <<= 8;
        if (offset + i < bytes.size()) {
            word |= static_cast<unsigned char>(bytes[offset + i]);
        }
    }
    return word;
}

// Ranks of texts that many rows share (kinds, extensions): one collation key per distinct text, and texts
// whose keys are equal share a rank.
std::unordered_map<std::string_view, std::int64_t> distinctTextRanks(const std::vector<FileEntry>& entries,
                                                                    const std::string& (FileEntry::*text)() const)
{
    std::unordered_map<std::string_view, std::int64_t> ranks;
    for (const FileEntry& entry : entries) {
        ranks.emplace((entry.*text)(), 0);
    }
    std::vector<std::pair<std::string, std::string_view>> byKey;
    byKey.reserve(ranks.size());
    for (const auto& [value, rank] : ranks) {
        byKey.emplace_back(StandardCollation::sortKey(value), value);
    }
    std::sort(byKey.begin(), byKey.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::int64_t rank = 0;
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && byKey[i].first != byKey[i - 1].first) {
            ++rank;
        }
        ranks[byKey[i].second] = rank;
    }
    return ranks;
}

// Sizes and dates rarely tie, so a one-off sort by them makes name keys only for the rows that do.
bool fieldRarelyTies(SortField field)
{
    return field == SortField::size || field == SortField::modifiedDate || field == SortField::createdDate;
}

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Below this many rows per part, one thread sorts (or filters) quicker than splitting the work.
constexpr std::size_t kRowsPerSortPart = 16384;
constexpr std::size_t kRowsPerFilterPart = 16384;
constexpr std::size_t kMaxFilterThreads = 8;

// The positions of `rows` in a strict total order, sorted on a few threads: parts sorted side by side, then
// merged pairwise; the last merge writes the positions alone. With a total order the result is the one
// std::sort gives. `less` must be safe to call from several threads.
template <typename Less>
std::vector<std::uint32_t> sortOnThreads(std::vector<SortRow>& rows, const Less& less)
{
    const std::size_t count = rows.size();
    const std::size_t parts = std::min<std::size_t>(
        {std::size_t{EngineThreads::usableProcessors()}, kMaxSortThreads, count / kRowsPerSortPart});
    std::vector<std::uint32_t> order(count);
    if (parts < 2) {
        std::sort(rows.begin(), rows.end(), less);
        for (std::size_t i = 0; i < count; ++i) {
            order[i] = rows[i].index;
        }
        return order;
    }
    std::vector<std::size_t> bounds;
    for (std::size_t part = 0; part <= parts; ++part) {
        bounds.push_back(count * part / parts);
    }
    const auto at = [&](std::vector<SortRow>& in, std::size_t index) {
        return in.begin() + static_cast<std::ptrdiff_t>(index);
    };
    {
        std::vector<std::jthread> workers;
        for (std::size_t part = 1; part < parts; ++part) {
            workers.emplace_back([&, part] { std::sort(at(rows, bounds[part]), at(rows, bounds[part + 1]), less); });
        }
        std::sort(at(rows, bounds[0]), at(rows, bounds[1]), less);
    }
    std::vector<SortRow> merged;
    if (bounds.size() > 3) {
        merged.reserve(count);
        vexo::memory::adviseHugePages(merged.data(), count * sizeof(SortRow));
        merged.resize(count);
    }
    while (bounds.size() > 3) {
        std::vector<std::size_t> next{0};
        {
            std::vector<std::jthread> workers;
            for (std::size_t i = 0; i + 1 < bounds.size(); i += 2) {
                const std::size_t begin = bounds[i];
                const std::size_t middle = bounds[i + 1];
                const std::size_t end = i + 2 < bounds.size() ? bounds[i + 2] : middle;
                workers.emplace_back([&, begin, middle, end] {
                    std::merge(at(rows, begin), at(rows, middle), at(rows, middle), at(rows, end), at(merged, begin), less);
                });
                next.push_back(end);
            }
        }
        rows.swap(merged);
        bounds = std::move(next);
    }
    // The two last runs, as std::merge takes them: on a tie the first run's row comes first.
    std::size_t first = 0;
    std::size_t second = bounds[1];
    std::size_t out = 0;
    while (first < bounds[1] && second < count) {
        order[out++] = less(rows[second], rows[first]) ? rows[second++].index : rows[first++].index;
    }
    while (first < bounds[1]) {
        order[out++] = rows[first++].index;
    }
    while (second < count) {
        order[out++] = rows[second++].index;
    }
    return order;
}

constexpr std::size_t kApplyPrefetchDistance = 8;

// Moves each row to its place (order[i] is the input position of the row that goes to i), in place: a
// large listing is not copied into a second vector.
void applyOrder(std::vector<FileEntry>& entries, const std::vector<std::uint32_t>& order)
{
    std::vector<bool> placed(entries.size(), false);
    for (std::size_t start = 0; start < entries.size(); ++start) {
        if (placed[start] || order[start] == start) {
            placed[start] = true;
            continue;
        }
        FileEntry held = std::move(entries[start]);
        std::size_t at = start;
        // A cycle visits rows at random places: a second walk a few steps ahead asks for each row before
        // it is moved, so the fetches overlap instead of each stalling the move in turn.
        std::size_t ahead = start;
        for (std::size_t step = 0; step < kApplyPrefetchDistance; ++step) {
            ahead = order[ahead];
        }
        for (;;) {
            placed[at] = true;
            const std::size_t from = order[at];
            if (from == start) {
                entries[at] = std::move(held);
                break;
            }
            ahead = order[ahead];
            const char* const row = reinterpret_cast<const char*>(&entries[ahead]);
            for (std::size_t line = 0; line < sizeof(FileEntry); line += 64) {
                __builtin_prefetch(row + line, 1);
            }
            entries[at] = std::move(entries[from]);
            at = from;
        }
    }
}

// ---- Numbers

// One decimal (or 0x hexadecimal) floating-point number with an optional sign and nothing around it, as the
// C library reads one in the C locale.
std::optional<double> readNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    auto format = std::chars_format::general;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        format = std::chars_format::hex;
        if (text.front() == '+' || text.front() == '-') {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> toByteCount(double number, double factor)
{
    if (!std::isfinite(number)) {
        return std::nullopt;
    }
    const double value = number * factor;
    // 2^63 is exactly representable; everything at or beyond it is out of range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value); // truncates toward zero
}

} // namespace

std::optional<std::int64_t> parseSizeToken(const std::string& text)
{
    const std::string size = CaseMapping::lowercased(vexo::utf8::trimmed(text));
    static constexpr std::pair<std::string_view, double> kSuffixes[] = {
        {"gb", 1e9}, {"g", 1e9}, {"mb", 1e6}, {"m", 1e6}, {"kb", 1e3}, {"k", 1e3}, {"b", 1.0},
    };
    const std::string_view view(size);
    for (const auto& [suffix, factor] : kSuffixes) {
        if (view.ends_with(suffix)) {
            if (const auto number = readNumber(view.substr(0, view.size() - suffix.size()))) {
                return toByteCount(*number, factor);
            }
        }
    }
    if (const auto number = readNumber(view)) {
        return toByteCount(*number, 1.0);
    }
    return std::nullopt;
}

std::size_t PreparedRows::memoryBytes() const
{
    std::size_t bytes = keys_.capacity() * sizeof(std::string_view) + arenas_.capacity() * sizeof(std::string);
    for (const std::string& arena : arenas_) {
        bytes += arena.capacity();
    }
    return bytes;
}

PreparedRows prepareRows(const std::vector<FileEntry>& rows)
{
    PreparedRows prepared;
    const std::size_t count = rows.size();
    const std::size_t threads = std::min<std::size_t>(
        {std::size_t{EngineThreads::usableProcessors()}, kMaxSortThreads, count / kRowsPerSortThread + 1});
    prepared.arenas_.resize(threads); // never resized again: the views point into these strings
    prepared.keys_.reserve(count);
    vexo::memory::adviseHugePages(prepared.keys_.data(), count * sizeof(std::string_view));
    prepared.keys_.resize(count);
    const std::string locale = StandardCollation::defaultLocale();
    // Names of plain ASCII are keyed from tables; one name of any other kind sends every part to the
    // collator, as the two kinds of key do not compare with each other.
    const std::optional<StandardCollation::AsciiKeys> ascii = StandardCollation::AsciiKeys::forLocale(locale);
    std::atomic<bool> allAscii{ascii.has_value()};
    const std::size_t per = (count + threads - 1) / threads;
    auto preparePart = [&](std::size_t part, bool fromTables) {
        const std::size_t begin = std::min(count, part * per);
        const std::size_t end = std::min(count, begin + per);
        std::string& arena = prepared.arenas_[part];
        arena.clear();
        arena.reserve((end - begin) * 32);
        vexo::memory::adviseHugePages(arena.data(), arena.capacity());
        std::vector<std::size_t> offsets;
        offsets.reserve(end - begin + 1);
        for (std::size_t i = begin; i < end; ++i) {
            offsets.push_back(arena.size());
            if (!fromTables) {
                StandardCollation::appendSortKey(rows[i].name(), arena, locale);
            } else if (!ascii->append(rows[i].name(), arena)
                       || ((i - begin) % 1024 == 0 && !allAscii.load(std::memory_order_relaxed))) {
                allAscii.store(false, std::memory_order_relaxed);
                return;
            }
        }
        offsets.push_back(arena.size());
        // Views are taken once the arena has stopped growing.
        const std::string_view whole(arena);
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t offset = offsets[i - begin];
            prepared.keys_[i] = whole.substr(offset, offsets[i - begin + 1] - offset);
        }
    };
    const auto prepareAll = [&](bool fromTables) {
        std::vector<std::jthread> workers;
        for (std::size_t part = 1; part < threads; ++part) {
            workers.emplace_back(preparePart, part, fromTables);
        }
        preparePart(0, fromTables);
    };
    if (allAscii.load()) {
        prepareAll(true);
    }
    if (!allAscii.load()) {
        prepareAll(false);
    }
    return prepared;
}

std::vector<std::uint32_t> sortedOrder(const std::vector<FileEntry>& rows, const PreparedRows& prepared,
                                       const SortSpec& sort)
{
    const SortField field = sort.field;
    const std::size_t count = rows.size();
    PreparedRows made;
    const PreparedRows* keys = &prepared;
    if (prepared.size() != count) {
        if (!fieldRarelyTies(field)) {
            made = prepareRows(rows);
        }
        keys = &made;
    }
    const bool haveKeys = keys->size() == count;

    std::unordered_map<std::string_view, std::int64_t> textRanks;
    if (field == SortField::kind) {
        textRanks = distinctTextRanks(rows, &FileEntry::kindDescription);
    } else if (field == SortField::fileExtension) {
        textRanks = distinctTextRanks(rows, &FileEntry::fileExtension);
    }
    std::vector<SortRow> table;
    table.reserve(count);
    vexo::memory::adviseHugePages(table.data(), count * sizeof(SortRow));
    table.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const FileEntry& entry = rows[i];
        SortRow& row = table[i];
        row.index = static_cast<std::uint32_t>(i);
        row.folder = entry.isDirectory();
        switch (field) {
        case SortField::name: break;
        case SortField::size: row.number = entry.effectiveSizeBytes(); break;
        case SortField::modifiedDate: row.date = dateKey(entry.modifiedAt()); break;
        case SortField::createdDate: row.date = dateKey(entry.createdAt()); break;
        case SortField::kind: row.number = textRanks.find(entry.kindDescription())->second; break;
        case SortField::fileExtension: row.number = textRanks.find(entry.fileExtension())->second; break;
        case SortField::gitStatus: row.number = sortRank(entry.gitStatus()); break;
        }
        if (haveKeys) {
            const std::string_view key = keys->nameKey(i);
            row.namePrefixHigh = bigEndianWord(key, 0);
            row.namePrefixLow = bigEndianWord(key, 8);
        }
    }

    std::unordered_map<std::uint32_t, std::string> lazyKeys;
    auto lazyKey = [&](std::uint32_t index) -> const std::string& {
        auto found = lazyKeys.find(index);
        if (found == lazyKeys.end()) {
            found = lazyKeys.emplace(index, StandardCollation::sortKey(rows[index].name())).first;
        }
        return found->second;
    };
    auto nameOrder = [&](const SortRow& a, const SortRow& b) {
        if (!haveKeys) {
            return threeWay(lazyKey(a.index), lazyKey(b.index));
        }
        if (a.namePrefixHigh != b.namePrefixHigh) {
            return a.namePrefixHigh < b.namePrefixHigh ? -1 : 1;
        }
        if (a.namePrefixLow != b.namePrefixLow) {
            return a.namePrefixLow < b.namePrefixLow ? -1 : 1;
        }
        const std::string_view keyA = keys->nameKey(a.index);
        const std::string_view keyB = keys->nameKey(b.index);
        const int order = keyA.substr(std::min<std::size_t>(16, keyA.size()))
                              .compare(keyB.substr(std::min<std::size_t>(16, keyB.size())));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    };
    auto fieldOrder = [&](const SortRow& a, const SortRow& b) {
        switch (field) {
        case SortField::name: return nameOrder(a, b);
        case SortField::modifiedDate:
        case SortField::createdDate: return threeWay(a.date, b.date);
        case SortField::size:
        case SortField::kind:
        case SortField::fileExtension:
        case SortField::gitStatus: return threeWay(a.number, b.number);
        }
        return 0;
    };
    // The input position as the last key makes this order the stable one, and a total one.
    const auto less = [&](const SortRow& a, const SortRow& b) {
        if (sort.foldersFirst && a.folder != b.folder) {
            return a.folder;
        }
        if (const int order = fieldOrder(a, b); order != 0) {
            return sort.ascending ? order < 0 : order > 0;
        }
        // Ties go by name, always ascending.
        if (field != SortField::name) {
            if (const int order = nameOrder(a, b); order != 0) {
                return order < 0;
            }
        }
        return a.index < b.index;
    };
    if (haveKeys) {
        return sortOnThreads(table, less);
    }
    std::sort(table.begin(), table.end(), less); // the lazy keys are made while sorting, on this thread
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
        order[i] = table[i].index;
    }
    return order;
}

class RowFilter::Query : public QueryMatcher {
public:
    using QueryMatcher::QueryMatcher;
};

RowFilter::RowFilter(const std::string& filterQuery, std::optional<FinderTagColor> tagFilter)
    : tagFilter_(tagFilter)
{
    const std::string query = vexo::utf8::trimmed(filterQuery);
    if (!query.empty()) {
        query_ = std::make_unique<Query>(query);
    }
}

RowFilter::~RowFilter() = default;
RowFilter::RowFilter(RowFilter&&) noexcept = default;
RowFilter& RowFilter::operator=(RowFilter&&) noexcept = default;

bool RowFilter::isActive() const
{
    return query_ || tagFilter_;
}

bool RowFilter::matches(const FileEntry& row)
{
    if (tagFilter_ && !passesTagFilter(row, *tagFilter_)) {
        return false;
    }
    return !query_ || query_->matches(row);
}

std::vector<std::uint8_t> RowFilter::matchAll(const std::vector<FileEntry>& rows)
{
    std::vector<std::uint8_t> kept(rows.size(), 0);
    // An expression's time limit fails the rows after the one that ran out of it: its rows go in order.
    const bool inOrder = query_ && query_->isExpression();
    const std::size_t parts = inOrder ? 1
                                      : std::min<std::size_t>({std::size_t{EngineThreads::usableProcessors()},
                                                               kMaxFilterThreads, rows.size() / kRowsPerFilterPart});
    if (parts < 2) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            kept[i] = matches(rows[i]) ? 1 : 0;
        }
        return kept;
    }
    const auto markPart = [&](std::size_t part) {
        const std::size_t end = rows.size() * (part + 1) / parts;
        for (std::size_t i = rows.size() * part / parts; i < end; ++i) {
            kept[i] = (!tagFilter_ || passesTagFilter(rows[i], *tagFilter_)) && (!query_ || query_->passesTokensOf(rows[i]))
                          ? 1
                          : 0;
        }
    };
    std::vector<std::jthread> workers;
    for (std::size_t part = 1; part < parts; ++part) {
        workers.emplace_back(markPart, part);
    }
    markPart(0);
    workers.clear(); // joins
    return kept;
}

std::vector<FileEntry> filterAndSort(std::vector<FileEntry> entries, const std::string& filterQuery,
                                     std::optional<FinderTagColor> tagFilter, const SortSpec& sort)
{
    RowFilter filter(filterQuery, tagFilter);
    if (filter.isActive()) {
        // Kept rows move up in place, in input order.
        const std::vector<std::uint8_t> matching = filter.matchAll(entries);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!matching[i]) {
                continue;
            }
            if (kept != i) {
                entries[kept] = std::move(entries[i]);
            }
            ++kept;
        }
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    }
    const PreparedRows prepared = fieldRarelyTies(sort.field) ? PreparedRows{} : prepareRows(entries);
    applyOrder(entries, sortedOrder(entries, prepared, sort));
    return entries;
}

} // namespace FastDirectoryEngine
