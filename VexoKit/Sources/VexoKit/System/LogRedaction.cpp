#include "VexoKit/System/LogRedaction.h"

#include <memory>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace vexo::logredaction {

namespace {

struct Rule {
    const char16_t* pattern;
    const char16_t* replacement;
};

// ICU syntax, the same engine and semantics the suite uses on every platform.
//
// The key names whose values are secrets, as one alternation.
#define VEXO_SECRET_KEYS u"(?:api[_-]?key|token|secret|password|device[_-]?code|code[_-]?verifier)"

constexpr Rule kRules[] = {
    // A token may go on past its first characters with any token68 character ("/", "+", "~", "=").
    {uR"((?i)(bearer\s+)(?=[A-Za-z0-9._\-~+/]{8,})[A-Za-z0-9._\-~+/]+=*)", u"$1[REDACTED]"},
    // The header's schemes that carry credentials of their own (Basic holds the password): the scheme stays.
    {uR"((?i)(authorization\s*[=:]\s*(?:basic|negotiate|ntlm)\s+)[^\s,;\"']+)", u"$1[REDACTED]"},
    // The password of an address's user information, up to the last "@" of the address, wherever it is: a
    // password may hold "/", "?" or "#" unescaped. Scheme, user and host stay.
    {uR"((?i)(\b[a-z][a-z0-9+.\-]*://[^\s/?#@:"'<>]*:)[^\s"'<>]+(@))", u"$1[REDACTED]$2"},
    {uR"(\b(sk-[A-Za-z0-9_\-]{10,})\b)", u"[REDACTED_KEY]"},
    {uR"(\b(AIza[0-9A-Za-z\-_]{16,})\b)", u"[REDACTED_KEY]"},
    {u"(?i)(" VEXO_SECRET_KEYS uR"(\s*[=:]\s*)[^\s,;\"']+)", u"$1[REDACTED]"},
    // The rule above stops at a quote on either side of the separator, which would leave JSON pairs
    // and quoted values in clear. A value whose closing quote is missing is hidden to the end of its line.
    {u"(?i)(" VEXO_SECRET_KEYS uR"(["']?\s*[=:]\s*")(?:[^"\\\r\n]|\\[^\r\n])+("?))", u"$1[REDACTED]$2"},
    {u"(?i)(" VEXO_SECRET_KEYS uR"(["']?\s*[=:]\s*')(?:[^'\\\r\n]|\\[^\r\n])+('?))", u"$1[REDACTED]$2"},
    {u"(?i)(" VEXO_SECRET_KEYS uR"(["']\s*[=:]\s*)[^\s,;\"']+)", u"$1[REDACTED]"},
};

#undef VEXO_SECRET_KEYS

struct CompiledRule {
    std::unique_ptr<icu::RegexPattern> pattern;
    icu::UnicodeString replacement;
};

// Compiled once; an ICU pattern may hand out matchers to several threads at once.
const std::vector<CompiledRule>& compiledRules()
{
    static const std::vector<CompiledRule> rules = [] {
        std::vector<CompiledRule> made;
        for (const Rule& rule : kRules) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError{};
            std::unique_ptr<icu::RegexPattern> pattern(
                icu::RegexPattern::compile(icu::UnicodeString(rule.pattern), 0, parseError, status));
            if (U_FAILURE(status) || !pattern) {
                continue;
            }
            made.push_back({std::move(pattern), icu::UnicodeString(rule.replacement)});
        }
        return made;
    }();
    return rules;
}

} // namespace

std::string redactSecrets(std::string_view text)
{
    icu::UnicodeString current =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    for (const CompiledRule& rule : compiledRules()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(rule.pattern->matcher(current, status));
        if (U_FAILURE(status) || !matcher) {
            continue;
        }
        icu::UnicodeString replaced = matcher->replaceAll(rule.replacement, status);
        matcher.reset(); // it refers to `current`, which is replaced next
        if (U_SUCCESS(status)) {
            current = std::move(replaced);
        }
    }
    std::string result;
    current.toUTF8String(result);
    return result;
}

} // namespace vexo::logredaction
