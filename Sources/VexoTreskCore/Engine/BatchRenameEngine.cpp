// Batch rename: rule evaluation with ICU (case mapping, word and character breaks, regular expressions,
// transliteration, dates) and the journaled apply over no-replace renames.
#include "VexoTreskCore/Engine/BatchRenameEngine.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/smpdtfmt.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/FaultPoints.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/FileOperationError.h"
#include "VexoTreskCore/Engine/RenameJournal.h"

namespace BatchRenameEngine {

namespace {

namespace pathtext = vexo::pathtext;
using vexo::standardpath::standardized;

icu::UnicodeString unicode(std::string_view text)
{
    // ICU lengths are int32_t, so the size is narrowed here.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

void replaceAllLiteral(std::string& text, std::string_view token, std::string_view replacement)
{
    // An empty token would match at every position without end, so it changes nothing.
    if (token.empty()) {
        return;
    }
    std::size_t position = 0;
    while ((position = text.find(token, position)) != std::string::npos) {
        text.replace(position, token.size(), replacement);
        // The search resumes after the inserted text, so a replacement that contains the token is
        // not replaced again; replacing "a" with "aa" in "a" gives "aa".
        position += replacement.size();
    }
}

// ICU replacement templates treat "$" and "\" specially; a plain replacement must not.
icu::UnicodeString escapedReplacement(std::string_view text)
{
    std::string escaped;
    for (char c : text) {
        // For example, a plain "$1" becomes "\$1", so ICU inserts it as written instead of capture
        // group 1.
        if (c == '$' || c == '\\') {
            escaped.push_back('\\');
        }
        escaped.push_back(c);
    }
    return unicode(escaped);
}

// Nothing when the pattern or the template is refused; the caller then keeps the text.
std::optional<std::string> regexReplace(const std::string& text, const icu::UnicodeString& pattern,
                                        std::uint32_t flags, const icu::UnicodeString& replacement)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(pattern, flags, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        return std::nullopt;
    }
    const icu::UnicodeString input = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher) {
        return std::nullopt;
    }
    const icu::UnicodeString output = matcher->replaceAll(replacement, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return utf8(output);
}

std::string findAndReplace(const std::string& text, const BatchRenameRule& rule)
{
    // There are three paths. Regex mode uses the rule's texts as pattern and template.
    // Case-sensitive plain text is replaced byte by byte. Case-insensitive plain text goes through
    // ICU with UREGEX_LITERAL, so the find text is not read as a pattern, and its replacement is
    // escaped.
    const std::uint32_t caseFlag = rule.caseSensitive ? 0 : UREGEX_CASE_INSENSITIVE;
    if (rule.useRegex) {
        // An invalid pattern or template leaves the name as it was.
        return regexReplace(text, unicode(rule.findText), caseFlag, unicode(rule.replaceText)).value_or(text);
    }
    if (rule.caseSensitive) {
        std::string result = text;
        replaceAllLiteral(result, rule.findText, rule.replaceText);
        return result;
    }
    return regexReplace(text, unicode(rule.findText), UREGEX_LITERAL | caseFlag, escapedReplacement(rule.replaceText))
        .value_or(text);
}

std::string counterText(const BatchRenameRule& rule, std::int64_t index)
{
    // A step below 1 becomes 1, and the padding is held to 1 through 8 digits. For example, start
    // 1, step 2, padding 3 and index 4 give 1 + 4 × 2 = 9, printed as "009".
    const std::int64_t step = std::max<std::int64_t>(rule.counterStep, 1);
    const int width = static_cast<int>(std::clamp<std::int64_t>(rule.counterPadding, 1, 8));
    // Out of range the counter wraps around rather than being undefined.
    const auto value = static_cast<std::int64_t>(static_cast<std::uint64_t>(rule.counterStart) +
                                                 static_cast<std::uint64_t>(index) * static_cast<std::uint64_t>(step));
    // The nested width pads with zeros; a negative value keeps its minus sign inside that width.
    return fmt::format("{:0{}d}", value, width);
}

std::string trimmedExtension(std::string_view text)
{
    // Leading and trailing dots and whitespace are dropped, so " .JPG." becomes "JPG" and an
    // extension works with or without its dot.
    const auto isTrimmed = [](char c) { return c == '.' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && isTrimmed(text[start])) {
        ++start;
    }
    while (end > start && isTrimmed(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(start, end - start));
}

// The characters (grapheme clusters) of a text, as copies: a temporary substring would alias the text's
// buffer and outlive it.
std::vector<icu::UnicodeString> characters(const icu::UnicodeString& text)
{
    std::vector<icu::UnicodeString> result;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) {
        // Without a break iterator, each code point counts as one character, and moveIndex32 keeps
        // surrogate pairs together.
        for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
            result.emplace_back(text, i, text.moveIndex32(i, 1) - i);
        }
        return result;
    }
    breaks->setText(text);
    std::int32_t start = breaks->first();
    // Each boundary pair is one grapheme cluster, so a letter followed by a combining accent stays
    // one character.
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        result.emplace_back(text, start, end - start);
    }
    return result;
}

std::string capitalized(const std::string& word)
{
    // Uppercases the first character and lowercases the rest, so "hELLO" becomes "Hello"; an empty
    // word is returned unchanged.
    const auto parts = characters(unicode(word));
    if (parts.empty()) {
        return word;
    }
    std::string result = CaseMapping::uppercased(utf8(parts.front()));
    std::string rest;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        rest += utf8(parts[i]);
    }
    return result + CaseMapping::lowercased(rest);
}

std::string joinedLowercaseWords(std::string_view text, std::string_view separator)
{
    std::string result;
    // Words come from splitWords, so "MyFile name" joined with "_" gives "my_file_name".
    for (const auto& word : splitWords(text)) {
        if (!result.empty()) {
            result += separator;
        }
        result += CaseMapping::lowercased(word);
    }
    return result;
}

std::string turkishTransliterated(std::string_view text)
{
    // These replacements run before the general fold, and each upper- and lower-case letter in the
    // table maps to a lower-case ASCII letter.
    static const std::pair<std::string_view, std::string_view> table[] = {
        {"ç", "c"}, {"Ç", "c"}, {"ğ", "g"}, {"Ğ", "g"}, {"ı", "i"}, {"İ", "i"},
        {"ö", "o"}, {"Ö", "o"}, {"ş", "s"}, {"Ş", "s"}, {"ü", "u"}, {"Ü", "u"},
    };
    std::string result(text);
    for (const auto& [from, to] : table) {
        replaceAllLiteral(result, from, to);
    }
    return result;
}

// Lower case without accents: marks are stripped, Latin letters reduced to ASCII (ß → ss, ø → o),
// then case-folded. Other scripts stay and are dropped by the slug's ASCII filter.
std::string foldedCaseAndDiacritics(const std::string& text)
{
    icu::UnicodeString value = unicode(text);
    UErrorCode status = U_ZERO_ERROR;
    // NFD separates letters from their marks, the marks are removed, NFC recomposes, and
    // Latin-ASCII maps the Latin letters that remain. If the transliterator cannot be built, only
    // case folding is applied.
    std::unique_ptr<icu::Transliterator> fold(icu::Transliterator::createInstance(
        "NFD; [:Nonspacing Mark:] Remove; NFC; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_SUCCESS(status) && fold) {
        fold->transliterate(value);
    }
    value.foldCase();
    return utf8(value);
}

std::string asciiSlug(std::string_view text)
{
    const std::string folded = foldedCaseAndDiacritics(turkishTransliterated(text));
    std::string result;
    // Words without any ASCII letter or digit are dropped, so dashes never double. "Çalışma
    // Notları.v2" gives "calisma-notlari-v2".
    for (const auto& word : splitWords(folded)) {
        std::string kept;
        for (char c : word) {
            const bool isAsciiAlnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (isAsciiAlnum) {
                kept.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
            }
        }
        if (kept.empty()) {
            continue;
        }
        if (!result.empty()) {
            result += "-";
        }
        result += kept;
    }
    return result;
}

// NAME_MAX of Linux file systems, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

// A name the file system cannot take: besides "/" and NUL, one longer than a directory entry holds.
bool isInvalidName(const std::string& name)
{
    // The length counts UTF-8 bytes, not characters, so 100 letters of three bytes each (300
    // bytes) already make the name invalid.
    return name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes
        || name.find('/') != std::string::npos || name.find('\0') != std::string::npos;
}

bool somethingAt(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string folderOf(const std::string& url) { return pathtext::deletingLastPathComponent(url); }

std::string childPath(const std::string& folder, const std::string& name)
{
    // A folder ending in "/", such as the root, gets no second slash.
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

// One changed row of a folder: its names, and the item's identity before any move.
struct FolderItem {
    // Index into apply's changed rows, where this item's result pair is stored.
    std::size_t row = 0;
    std::string originalURL;
    std::string from;
    std::string to;
    // Read with lstat before any move. It identifies the item when a file system that ignores case
    // shows it under another spelling.
    std::uint64_t inode = 0;
};

// A run of moves that must be made in order: a chain (each move frees the name the one after takes),
// or a cycle, which alone needs a temporary name.
struct MoveRun {
    std::vector<journal::Step> steps;
    // The folder's item that reaches its new name with each step.
    std::vector<std::optional<std::size_t>> completes;
    // Only a cycle starts with a move to a temporary name, and that step's completes entry is
    // empty.
    bool isCycle = false;
};

struct FolderPlan {
    std::vector<MoveRun> runs;
    bool needsTemporaryNames() const
    {
        // When this is true, renameFolderItems refuses to go on without a journal.
        return std::any_of(runs.begin(), runs.end(), [](const MoveRun& run) { return run.isCycle; });
    }
    std::vector<journal::Step> allSteps() const
    {
        std::vector<journal::Step> steps;
        for (const auto& run : runs) {
            steps.insert(steps.end(), run.steps.begin(), run.steps.end());
        }
        return steps;
    }
};

[[noreturn]] void throwRenameFailure(int error)
{
    throw std::system_error(error, std::generic_category(), "renameat2 failed");
}

// Orders the moves of one folder so that every item goes straight to its new name once that name is
// free; only items whose names the batch swaps or rotates wait under a temporary name.
FolderPlan planFolder(int folderFd, const std::vector<FolderItem>& items)
{
    // byName maps the items' current names and byInode maps their inodes. An inode held by two
    // items goes into sharedInodes, and an occupant with such an inode is never matched.
    std::map<std::string, std::size_t> byName;
    std::map<std::uint64_t, std::size_t> byInode;
    std::set<std::uint64_t> sharedInodes;
    for (std::size_t i = 0; i < items.size(); ++i) {
        byName.emplace(items[i].from, i);
        if (!byInode.emplace(items[i].inode, i).second) {
            sharedInodes.insert(items[i].inode);
        }
    }
    // next[i]: the item that holds the name item i is to take, and must move first.
    std::vector<std::optional<std::size_t>> next(items.size());
    std::vector<int> incoming(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // When another item of the batch holds the target name, that item has to move first.
        if (const auto named = byName.find(items[i].to); named != byName.end()) {
            next[i] = named->second;
        } else {
            struct stat occupant{};
            // A file system that ignores case finds the item itself, or another of the batch, under the name.
            if (::fstatat(folderFd, items[i].to.c_str(), &occupant, AT_SYMLINK_NOFOLLOW) == 0
                && !sharedInodes.contains(occupant.st_ino)) {
                // An occupant found by inode is a batch item whose name differs only as the file
                // system sees it. Renaming "a.txt" to "A.txt" finds "a.txt" itself, and that
                // self-reference becomes a one-item cycle through a temporary name.
                if (const auto owner = byInode.find(occupant.st_ino); owner != byInode.end()) {
                    next[i] = owner->second;
                }
            }
        }
        if (next[i]) {
            // Two items that want one name would both point at the same holder, so the whole plan
            // is refused before any move.
            if (++incoming[*next[i]] > 1) {
                throw FileOperationError::operationFailed(
                    vexoText("Duplicate target name in batch", "Toplu listede çakışan ad", VexoLanguages::current()));
            }
        }
    }

    FolderPlan plan;
    std::vector<bool> placed(items.size(), false);
    const auto directMove = [&](std::size_t i) {
        return journal::Step{items[i].from, items[i].to, items[i].inode};
    };
    // Chains start at items nobody waits on and follow next to the end, and their steps run in
    // reverse. With a→b and b→c where c is free, the chain is a, b and the steps are b→c, then
    // a→b.
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (incoming[start] != 0) {
            continue;
        }
        std::vector<std::size_t> chain;
        for (std::optional<std::size_t> at = start; at; at = next[*at]) {
            chain.push_back(*at);
            placed[*at] = true;
        }
        MoveRun run;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            run.steps.push_back(directMove(*it));
            run.completes.push_back(*it);
        }
        plan.runs.push_back(std::move(run));
    }
    // Every item left unplaced lies on a cycle. For the swap a↔b the steps are a→temporary, b→a,
    // temporary→b.
    for (std::size_t start = 0; start < items.size(); ++start) {
        if (placed[start]) {
            continue;
        }
        std::vector<std::size_t> cycle;
        for (std::size_t at = start; !placed[at]; at = *next[at]) {
            cycle.push_back(at);
            placed[at] = true;
        }
        // Each cycle gets its own temporary name from the journal module.
        const std::string temporary = journal::makeTemporaryName();
        MoveRun run;
        run.isCycle = true;
        run.steps.push_back(journal::Step{items[start].from, temporary, items[start].inode});
        run.completes.push_back(std::nullopt);
        for (std::size_t k = cycle.size(); k-- > 1;) {
            run.steps.push_back(directMove(cycle[k]));
            run.completes.push_back(cycle[k]);
        }
        run.steps.push_back(journal::Step{temporary, items[start].to, items[start].inode});
        run.completes.push_back(start);
        plan.runs.push_back(std::move(run));
    }
    return plan;
}

// Takes back the moves of a cycle made so far, last first. Returns the temporary name when its item could
// not leave it.
std::optional<std::string> undoCycle(int folderFd, const MoveRun& run, std::size_t made)
{
    // Reverses steps made−1 down to 0; a reverse that fails stops the undo where it is.
    for (std::size_t k = made; k-- > 0;) {
        if (journal::renameInFolder(folderFd, run.steps[k].to, run.steps[k].from) != 0) {
            break;
        }
    }
    const std::string& temporary = run.steps.front().to;
    struct stat info{};
    // Whatever still sits under the temporary name after a full or partial undo is returned, so
    // the caller can report it.
    if (::fstatat(folderFd, temporary.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return temporary;
    }
    return std::nullopt;
}

// Renames the changed rows of one folder. Finished rows get their pair in `results`; a failure ends the
// folder's work with its own error, after undoing a swap or rotation caught halfway.
void renameFolderItems(const std::string& folder, const std::vector<FolderItem>& items,
                       std::vector<std::optional<URLPair>>& results)
{
    const vexo::fs::UniqueFd folderFd = vexo::fs::openDirectory(folder);
    // The plan is built against the open folder descriptor, so inode lookups and every rename
    // refer to the same folder.
    const FolderPlan plan = planFolder(folderFd.get(), items);
    std::optional<journal::ActiveJournal> record;
    try {
        // The journal is created with all of the folder's steps before the first move.
        record.emplace(folder, folderFd.get(), plan.allSteps());
    } catch (const std::system_error&) {
        // Without a journal only direct moves are safe: each item is always under one of its two names.
        if (plan.needsTemporaryNames()) {
            throw;
        }
    }
    for (const auto& run : plan.runs) {
        for (std::size_t k = 0; k < run.steps.size(); ++k) {
            vexo::faultpoints::reach("BatchRenameEngine.move");
            const auto& step = run.steps[k];
            if (const int error = journal::renameInFolder(folderFd.get(), step.from, step.to); error != 0) {
                std::optional<std::string> left;
                if (run.isCycle) {
                    left = undoCycle(folderFd.get(), run, k);
                }
                // With no leftover, each item of the run is under one of its own names, so the
                // journal is dropped and the plain rename error is thrown.
                if (!left) {
                    if (record) {
                        record->remove();
                    }
                    throwRenameFailure(error);
                }
                // The journal stays: it names the waiting item, and the next look at the folder places it.
                const std::string path = childPath(folder, *left);
                throw TemporaryNamesLeft(std::error_code(error, std::generic_category()),
                                         std::string("renameat2 failed: ") + std::strerror(error)
                                             + "; still under temporary names: " + path,
                                         {path});
            }
            // Results are written as each item arrives, so a later failure still leaves the
            // earlier pairs for apply to report.
            if (run.completes[k]) {
                const auto& item = items[*run.completes[k]];
                results[item.row] = URLPair{item.originalURL, childPath(folder, item.to)};
            }
        }
    }
    // The journal is removed only after every run of the folder has succeeded.
    vexo::faultpoints::reach("BatchRenameEngine.journalRemoval");
    if (record) {
        record->remove();
    }
}

} // namespace

// The message is also kept in the object, and leftoverPaths lists the paths still under temporary
// names.
TemporaryNamesLeft::TemporaryNamesLeft(std::error_code code, std::string message, std::vector<std::string> leftoverPaths)
    : std::system_error(code, message), message_(std::move(message)), leftoverPaths_(std::move(leftoverPaths))
{
}

std::string dateText(vexo::Date date)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(u"yyyy-MM-dd"), icu::Locale::getDefault(), status);
    // A formatter that fails to build yields empty text, which then fills the {date} and {today}
    // tokens.
    if (U_FAILURE(status)) {
        return {};
    }
    icu::UnicodeString out;
    // vexo::Date gives seconds, while ICU's UDate counts milliseconds.
    formatter.format(static_cast<UDate>(date.unixSeconds() * 1000.0), out);
    return utf8(out);
}

std::vector<std::string> splitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    bool previousIsLower = false;
    for (const auto& character : characters(unicode(text))) {
        const UChar32 first = character.char32At(0);
        const std::string piece = utf8(character);
        // Space, underscore, dash and dot separate words and are dropped.
        if (piece == " " || piece == "_" || piece == "-" || piece == ".") {
            if (!current.empty()) {
                words.push_back(std::move(current));
                current.clear();
            }
            previousIsLower = false;
            continue;
        }
        const bool isUpper = u_isUUppercase(first);
        // A capital right after a lowercase letter starts a new word. "myFileName" gives "my",
        // "File", "Name", while "HTTPServer" stays one word because none of its capitals follows a
        // lowercase letter.
        if (isUpper && previousIsLower && !current.empty()) {
            words.push_back(std::move(current));
            current.clear();
        }
        current += piece;
        previousIsLower = u_isULowercase(first);
    }
    if (!current.empty()) {
        words.push_back(std::move(current));
    }
    return words;
}

std::string applyCaseTransform(std::string_view text, BatchRenameCaseMode mode)
{
    switch (mode) {
    case BatchRenameCaseMode::unchanged:
        return std::string(text);
    case BatchRenameCaseMode::lowercase:
        // Lower and upper case follow Turkish rules, so "I" lowers to a dotless i and "i" uppers
        // to a dotted capital. Title case uses the default locale.
        return utf8(unicode(text).toLower(icu::Locale("tr", "TR")));
    case BatchRenameCaseMode::uppercase:
        return utf8(unicode(text).toUpper(icu::Locale("tr", "TR")));
    case BatchRenameCaseMode::titleCase:
        return utf8(unicode(text).toTitle(nullptr, icu::Locale::getDefault()));
    case BatchRenameCaseMode::snakeCase:
        return joinedLowercaseWords(text, "_");
    case BatchRenameCaseMode::kebabCase:
        return joinedLowercaseWords(text, "-");
    case BatchRenameCaseMode::camelCase: {
        const auto words = splitWords(text);
        if (words.empty()) {
            // A text made only of separators has no words and is returned unchanged.
            return std::string(text);
        }
        std::string result = CaseMapping::lowercased(words.front());
        for (std::size_t i = 1; i < words.size(); ++i) {
            result += capitalized(words[i]);
        }
        return result;
    }
    case BatchRenameCaseMode::asciiSlug:
        return asciiSlug(text);
    }
    return std::string(text);
}

std::string computeName(const FileEntry& item, std::int64_t index, const BatchRenameRule& rule,
                        const std::string& dateString)
{
    // Folders never have an extension, so their whole name is the base. The file
    // "report.final.pdf" has the base "report.final" and the extension "pdf".
    const std::string extension = item.isDirectory() ? std::string() : pathtext::pathExtension(item.url());
    const std::string baseName =
        extension.empty() ? item.name() : pathtext::deletingPathExtension(pathtext::lastPathComponent(item.url()));
    const std::string counter = counterText(rule, index);
    // With includeExtension the full name is edited, and no extension is added back at the end.
    std::string working = rule.includeExtension ? item.name() : baseName;
    const std::string reservedExtension = rule.includeExtension ? std::string() : extension;

    std::string transformed;
    // A template takes the place of the find, prefix and suffix steps. {date} falls back to
    // today's text when the item has no modification date.
    if (rule.useTemplate && !rule.templatePattern.empty()) {
        transformed = rule.templatePattern;
        replaceAllLiteral(transformed, "{name}", baseName);
        replaceAllLiteral(transformed, "{ext}", extension);
        replaceAllLiteral(transformed, "{n}", counter);
        replaceAllLiteral(transformed, "{date}", item.modifiedAt() ? dateText(*item.modifiedAt()) : dateString);
        replaceAllLiteral(transformed, "{today}", dateString);
        replaceAllLiteral(transformed, "{parent}", pathtext::lastPathComponent(folderOf(item.url())));
    } else {
        if (!rule.findText.empty()) {
            working = findAndReplace(working, rule);
        }
        transformed = rule.prefix + working + rule.suffix;
    }
    // The case transform reaches the prefix, suffix and template text, but never the extension
    // added back below.
    transformed = applyCaseTransform(transformed, rule.caseMode);

    if (rule.includeExtension) {
        return transformed;
    }
    const std::string newExtension = trimmedExtension(rule.newExtension);
    // A new extension applies to files only. "photo.JPG" with newExtension ".jpg" becomes
    // "photo.jpg", while a folder keeps no extension.
    const std::string finalExtension =
        (!item.isDirectory() && !newExtension.empty()) ? newExtension : reservedExtension;
    return finalExtension.empty() ? transformed : transformed + "." + finalExtension;
}

std::vector<BatchRenamePreviewItem> preview(const std::vector<FileEntry>& items, const BatchRenameRule& rule,
                                            vexo::Date referenceDate)
{
    vexo::assertNotOnMainThread("BatchRenameEngine::preview");
    const std::string today = dateText(referenceDate);
    std::vector<std::string> names;
    std::set<std::string> currentKeys;
    std::vector<std::string> targetKeys;
    std::map<std::string, int> targetCounts;
    names.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        names.push_back(computeName(items[i], static_cast<std::int64_t>(i), rule, today));
        currentKeys.insert(standardized(items[i].url()));
        // Standardized paths are used as keys, so duplicate checks compare one spelling of each
        // place.
        targetKeys.push_back(standardized(childPath(folderOf(items[i].url()), names.back())));
        ++targetCounts[targetKeys.back()];
    }

    const VexoLanguage language = VexoLanguages::current();
    std::vector<BatchRenamePreviewItem> result;
    result.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const auto& name = names[i];
        std::optional<std::string> reason;
        // The first reason found wins, and an unchanged name has none. A target equal to another
        // item's current path is not flagged as existing, since that item moves away in the same
        // batch.
        if (isInvalidName(name)) {
            reason = vexoText("Invalid filename", "Geçersiz dosya adı", language);
        } else if (targetCounts[targetKeys[i]] > 1) {
            reason = vexoText("Duplicate target name in batch", "Toplu listede çakışan ad", language);
        } else if (name == item.name()) {
            reason = std::nullopt;
        } else if (!currentKeys.contains(targetKeys[i]) && somethingAt(targetKeys[i])) {
            reason = vexoText("Already exists in folder", "Klasörde zaten var", language);
        }
        result.emplace_back(item.url(), item.name(), name, reason.has_value(), reason);
    }
    return result;
}

std::vector<URLPair> apply(const std::vector<BatchRenamePreviewItem>& previewItems,
                           std::vector<URLPair>* renamedBeforeFailure)
{
    vexo::assertNotOnMainThread("BatchRenameEngine::apply");
    std::vector<const BatchRenamePreviewItem*> changed;
    for (const auto& item : previewItems) {
        // Unchanged rows never reach the planner or the existence check.
        if (item.proposedName() != item.originalName()) {
            changed.push_back(&item);
        }
    }
    for (const auto* item : changed) {
        if (item->hasConflict()) {
            throw FileOperationError::operationFailed(
                item->conflictReason().value_or("Conflict on " + item->proposedName()));
        }
        // Rows may come edited; a name with "/" would move the item to another folder.
        if (isInvalidName(item->proposedName())) {
            throw FileOperationError::invalidName(item->proposedName());
        }
    }

    std::vector<std::string> folders;
    std::map<std::string, std::vector<FolderItem>> byFolder;
    for (const auto* item : changed) {
        const std::string folder = folderOf(item->originalURL());
        // folders keeps first-seen order, which is the order in which the folders are renamed.
        if (byFolder.try_emplace(folder).second) {
            folders.push_back(folder);
        }
    }
    // A rename of these folders that a crash cut short is finished before this one is planned.
    for (const auto& folder : folders) {
        journal::finishInFolder(folder);
    }
    // Every item must be there before any move, so that a batch naming a vanished item changes nothing.
    for (std::size_t row = 0; row < changed.size(); ++row) {
        const auto* item = changed[row];
        struct stat info{};
        // A vanished item throws with lstat's errno before any folder is touched.
        if (::lstat(item->originalURL().c_str(), &info) != 0) {
            throwRenameFailure(errno);
        }
        byFolder[folderOf(item->originalURL())].push_back(
            FolderItem{row, item->originalURL(), pathtext::lastPathComponent(item->originalURL()),
                       item->proposedName(), static_cast<std::uint64_t>(info.st_ino)});
    }

    std::vector<std::optional<URLPair>> results(changed.size());
    // Collects the finished pairs in row order and skips rows that were not reached.
    const auto finished = [&results] {
        std::vector<URLPair> pairs;
        pairs.reserve(results.size());
        for (auto& pair : results) {
            if (pair) {
                pairs.push_back(std::move(*pair));
            }
        }
        return pairs;
    };
    try {
        for (const auto& folder : folders) {
            // Folders are handled one after another, and the first failure stops the rest. The
            // pairs made so far go to renamedBeforeFailure when it is given.
            renameFolderItems(folder, byFolder[folder], results);
        }
    } catch (...) {
        if (renamedBeforeFailure) {
            *renamedBeforeFailure = finished();
        }
        throw;
    }
    return finished();
}

std::size_t finishInterruptedRenames(const std::string& folder)
{
    vexo::assertNotOnMainThread("BatchRenameEngine::finishInterruptedRenames");
    return journal::finishInFolder(vexo::standardpath::standardized(folder));
}

std::size_t finishInterruptedRenamesAtStart() { return journal::finishRegistered(); }

} // namespace BatchRenameEngine
