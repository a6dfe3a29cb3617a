/*
 * Compiles a typed query into either one slash-delimited regular expression or a list of terms,
 * then tests entries against it. The constructor splits the query at blanks and sorts each
 * lower-cased term into a kind: extension, tag, folder or file filter, size bound, wildcard, path
 * substring or name substring. Wildcards become anchored, case-insensitive ICU patterns that all
 * workers share. Each worker builds an EntryTester that holds its own matchers (one per glob
 * token, by index) and scratch lower-cased texts. matches requires every term to hold except tags,
 * which matchesTagsAndKind checks later against the row's tags.
 */
#include "VexoTreskCore/Engine/SearchQuery.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

// `asciiWildcard` is set only when the typed wildcard term was plain ASCII; it keeps the typed
// case because the ASCII matcher folds case itself.
struct CompiledSearchQuery::Pattern::Impl {
    std::string source;
    std::unique_ptr<icu::RegexPattern> regex;
    std::optional<std::string> asciiWildcard;
};

namespace {

using Case = CompiledSearchQuery::TokenKind::Case;

bool isAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Only A–Z change; bytes of 0x80 and above pass through unchanged.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// The lower-cased text in `out`; ASCII texts skip the Unicode mapping, whose result would be the same.
void lowerInto(std::string& out, std::string_view text)
{
    // The ASCII path resizes and overwrites `out`, so a scratch string reused across entries keeps
    // its capacity.
    if (isAscii(text)) {
        out.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            out[i] = asciiLower(text[i]);
        }
        return;
    }
    out = CaseMapping::lowercased(text);
}

// A name the ASCII wildcard matcher reads exactly as the regular expression would: ASCII without the line
// terminators that "." does not match and before which "$" also matches.
bool isPlainAsciiName(std::string_view name)
{
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (byte >= 0x0A && byte <= 0x0D)) {
            return false;
        }
    }
    return true;
}

// "*" any run, "?" one character, everything else literally and without regard to ASCII case.
bool asciiWildcardMatches(std::string_view pattern, std::string_view name)
{
    // The matcher remembers the last "*" it saw; on a mismatch it lets that star absorb one more
    // name character and retries. For example, "a*c" against "abbc": "a" matches, the star is
    // recorded at name index 1, "c" fails on "b" twice (n becomes 2, then 3), then matches the
    // final "c", so the result is true.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The wildcard term as an anchored expression: "*" and "?" become ".*" and ".", every other ASCII
// character that is not a letter or digit is escaped, so it stands for itself.
std::string wildcardExpression(std::string_view typed)
{
    std::string expression = "^";
    for (const char c : typed) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '*') {
            expression += ".*";
        } else if (c == '?') {
            expression += '.';
        } else if (byte < 0x80 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            expression += '\\';
            expression += c;
        } else {
            expression += c;
        }
    }
    expression += '$';
    return expression;
}

CompiledSearchQuery::TokenKind token(Case kind, std::string text = {}, std::int64_t byteCount = 0,
                                     std::shared_ptr<const CompiledSearchQuery::Pattern> pattern = nullptr)
{
    return CompiledSearchQuery::TokenKind{kind, std::move(text), byteCount, std::move(pattern)};
}

// Splits only at ASCII spaces, and runs of spaces yield no empty terms: "a  b" gives "a" and "b".
std::vector<std::string_view> splitAtBlanks(std::string_view text)
{
    std::vector<std::string_view> terms;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) {
            blank = text.size();
        }
        if (blank > start) {
            terms.push_back(text.substr(start, blank - start));
        }
        start = blank + 1;
    }
    return terms;
}

// For example, "..tar.gz." gives "tar.gz". A text made only of dots gives an empty string, which
// the caller drops.
std::string trimmingDots(std::string_view text)
{
    const auto first = text.find_first_not_of('.');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of('.');
    return std::string(text.substr(first, last - first + 1));
}

// A missing pattern, or a matcher that fails to build, gives null, which findsMatch reads as no
// match.
std::unique_ptr<icu::RegexMatcher> makeMatcher(const std::shared_ptr<const CompiledSearchQuery::Pattern>& pattern)
{
    if (!pattern) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->impl().regex->matcher(status));
    return U_SUCCESS(status) ? std::move(matcher) : nullptr;
}

// Searches the UTF-8 text without converting it; bytes that are not UTF-8 read as U+FFFD.
bool findsMatch(icu::RegexMatcher* matcher, std::string_view text)
{
    if (matcher == nullptr) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText input = UTEXT_INITIALIZER;
    utext_openUTF8(&input, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        return false;
    }
    matcher->reset(&input); // the matcher keeps a shallow clone of the text
    const bool found = matcher->find(status);
    // The clone the matcher holds is not used after find, so the text can be closed here.
    utext_close(&input);
    return found && U_SUCCESS(status);
}

} // namespace

// ---- Pattern

CompiledSearchQuery::Pattern::Pattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { }
CompiledSearchQuery::Pattern::~Pattern() = default;

// Every pattern is compiled case-insensitive. On failure this returns null, and the constructor
// then turns a wildcard term into a plain name substring.
std::shared_ptr<const CompiledSearchQuery::Pattern>
CompiledSearchQuery::Pattern::compile(std::string_view source, std::optional<std::string> asciiWildcard)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const auto unicode
        = icu::UnicodeString::fromUTF8(icu::StringPiece(source.data(), static_cast<int32_t>(source.size())));
    std::unique_ptr<icu::RegexPattern> regex(
        icu::RegexPattern::compile(unicode, UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status) || !regex) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(Impl{std::string(source), std::move(regex), std::move(asciiWildcard)});
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<const Pattern>(new Pattern(std::move(impl)));
}

const std::string& CompiledSearchQuery::Pattern::source() const { return impl_->source; }

// ---- Compiling

CompiledSearchQuery::CompiledSearchQuery(std::string_view rawQuery)
{
    const std::string trimmed = vexo::utf8::trimmed(rawQuery);

    // The slash form needs at least two characters, so a lone "/" is read as a path term. The
    // slash form ignores every other term. If its pattern fails to compile, regex_ is null and the
    // token list is empty, so no entry matches.
    if (trimmed.size() > 1 && trimmed.front() == '/' && trimmed.back() == '/') {
        const std::string_view pattern = std::string_view(trimmed).substr(1, trimmed.size() - 2);
        regex_ = Pattern::compile(pattern);
        explicitlyTargetsDotfile_ = pattern.starts_with("\\.") || pattern.starts_with("^\\.");
        return;
    }

    for (const std::string_view typed : splitAtBlanks(trimmed)) {
        // Prefixes are checked on the lower-cased term, so "EXT:" and "Type:Dir" work too.
        const std::string t = CaseMapping::lowercased(typed);
        const std::string_view view(t);
        if (view.starts_with("ext:")) {
            // "ext:" with nothing (or only dots) after it adds no term.
            if (std::string value = trimmingDots(view.substr(4)); !value.empty()) {
                tokens_.push_back(token(Case::ext, std::move(value)));
            }
            continue;
        }
        if (view.starts_with("tag:")) {
            // A tag goes into both lists: tagTokens_ feeds matchesTagsAndKind, while its place in
            // tokens_ is skipped by EntryTester::matches.
            if (std::string value(view.substr(4)); !value.empty()) {
                tagTokens_.push_back(value);
                tokens_.push_back(token(Case::tag, std::move(value)));
            }
            continue;
        }
        if (t == "type:dir" || t == "is:folder") {
            tokens_.push_back(token(Case::onlyFolders));
            continue;
        }
        if (t == "type:file" || t == "is:file") {
            tokens_.push_back(token(Case::onlyFiles));
            continue;
        }
        // When the size does not parse, the term falls through to the later kinds, so ">abc"
        // becomes a name substring.
        if (view.starts_with('>') || view.starts_with('<')) {
            if (const auto bytes = FastDirectoryEngine::parseSizeToken(std::string(view.substr(1)))) {
                tokens_.push_back(token(view.front() == '>' ? Case::greaterThan : Case::lessThan, {}, *bytes));
                hasSizeTerms_ = true;
                continue;
            }
        }
        // The original-case term is used here because the pattern is case-insensitive anyway.
        if (typed.find_first_of("*?") != std::string_view::npos) {
            std::optional<std::string> asciiWildcard;
            if (isAscii(typed)) {
                asciiWildcard = std::string(typed);
            }
            if (auto glob = Pattern::compile(wildcardExpression(typed), std::move(asciiWildcard))) {
                tokens_.push_back(token(Case::glob, {}, 0, std::move(glob)));
            } else {
                // When the pattern does not compile, the lower-cased term, "*" and "?" included,
                // is matched literally as a substring.
                tokens_.push_back(token(Case::nameSubstring, t));
            }
            explicitlyTargetsDotfile_ = explicitlyTargetsDotfile_ || typed.starts_with('.');
            continue;
        }
        if (t.find('/') != std::string::npos) {
            explicitlyTargetsDotfile_
                = explicitlyTargetsDotfile_ || t.find("/.") != std::string::npos || view.starts_with('.');
            tokens_.push_back(token(Case::pathSubstring, t));
            continue;
        }
        // A lone "." does not count as targeting dotfiles.
        explicitlyTargetsDotfile_ = explicitlyTargetsDotfile_ || (view.starts_with('.') && t.size() > 1);
        tokens_.push_back(token(Case::nameSubstring, t));
    }
}

bool CompiledSearchQuery::matchesTagsAndKind(const std::vector<std::string>& tags,
                                             const std::string& /*kindDescription*/) const
{
    if (tagTokens_.empty()) {
        return true;
    }
    std::vector<std::string> lowerTags;
    lowerTags.reserve(tags.size());
    for (const auto& tag : tags) {
        lowerTags.push_back(CaseMapping::lowercased(tag));
    }
    for (const auto& wanted : tagTokens_) {
        bool found = false;
        for (const auto& tag : lowerTags) {
            // Containment, not equality: the term "wo" matches the tag "Work".
            if (tag.find(wanted) != std::string::npos) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Builds fresh ICU matchers on each call, which is why workers keep their own EntryTester.
bool CompiledSearchQuery::matches(const EntryFacts& facts) const
{
    EntryTester tester(*this);
    return tester.matches(facts);
}

// ---- Testing entries

struct CompiledSearchQuery::EntryTester::State {
    const CompiledSearchQuery& query;
    std::unique_ptr<icu::RegexMatcher> regexMatcher;
    // Kept the same length as tokens(), so `index` in matches addresses the right matcher.
    std::vector<std::unique_ptr<icu::RegexMatcher>> globMatchers; // by token index; null for other kinds
    std::string lowerName;
    std::string lowerPath;
};

CompiledSearchQuery::EntryTester::EntryTester(const CompiledSearchQuery& query)
    : state_(std::make_unique<State>(State{query, makeMatcher(query.regex()), {}, {}, {}}))
{
    for (const auto& token : query.tokens()) {
        state_->globMatchers.push_back(token.kind == Case::glob ? makeMatcher(token.pattern) : nullptr);
    }
}

CompiledSearchQuery::EntryTester::~EntryTester() = default;

bool CompiledSearchQuery::EntryTester::matches(const EntryFacts& facts)
{
    State& state = *state_;
    const CompiledSearchQuery& query = state.query;
    // The regular-expression form tests the name only, never the path.
    if (query.regex()) {
        return findsMatch(state.regexMatcher.get(), facts.name);
    }
    // An empty token list, for example a query of only blanks or a bare "ext:", matches nothing.
    if (query.tokens().empty()) {
        return false;
    }
    // The flags reset on every call, so scratch text lowered for the previous entry is never
    // reused; each text is lowered at most once, by the first substring term that needs it.
    bool haveLowerName = false;
    bool haveLowerPath = false;
    for (std::size_t index = 0; index < query.tokens().size(); ++index) {
        const TokenKind& token = query.tokens()[index];
        switch (token.kind) {
        case Case::ext:
            // facts.extension is already lower-case, so it is compared directly; folders never
            // satisfy an extension term.
            if (facts.countsAsFolder || facts.extension != token.text) {
                return false;
            }
            break;
        case Case::tag:
            break; // tested on the row, with its metadata
        case Case::greaterThan:
            // The bounds are strict: ">1k" excludes a file whose size is exactly the parsed byte
            // count, and folders fail every size term.
            if (facts.countsAsFolder || !(facts.logicalSize > token.byteCount)) {
                return false;
            }
            break;
        case Case::lessThan:
            if (facts.countsAsFolder || !(facts.logicalSize < token.byteCount)) {
                return false;
            }
            break;
        case Case::glob: {
            const auto& wildcard = token.pattern->impl().asciiWildcard;
            // The ICU-free path is taken only when both the term and the name are plain ASCII, the
            // name having no line terminators; otherwise the per-worker matcher is used.
            const bool matched = (wildcard && isPlainAsciiName(facts.name))
                ? asciiWildcardMatches(*wildcard, facts.name)
                : findsMatch(state.globMatchers[index].get(), facts.name);
            if (!matched) {
                return false;
            }
            break;
        }
        case Case::pathSubstring:
            if (!haveLowerPath) {
                lowerInto(state.lowerPath, facts.path);
                haveLowerPath = true;
            }
            if (state.lowerPath.find(token.text) == std::string::npos) {
                return false;
            }
            break;
        case Case::nameSubstring:
            if (!haveLowerName) {
                lowerInto(state.lowerName, facts.name);
                haveLowerName = true;
            }
            if (state.lowerName.find(token.text) == std::string::npos) {
                return false;
            }
            break;
        case Case::onlyFolders:
            if (!facts.countsAsFolder) {
                return false;
            }
            break;
        case Case::onlyFiles:
            if (facts.countsAsFolder) {
                return false;
            }
            break;
        }
    }
    return true;
}
