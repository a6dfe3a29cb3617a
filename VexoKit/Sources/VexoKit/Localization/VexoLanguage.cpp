/*
 * Maps each supported language to its tag, native name and English name through one table indexed
 * by enum value, and turns free-form locale tags into a supported language. Every lookup goes
 * through row(), so each row must sit at the index of its own enum value. match lower-cases a tag
 * and tries an exact tag, then the Chinese, Portuguese and Norwegian families, then the primary
 * subtag with legacy codes. resolve takes the first tag that matches and falls back to English,
 * and fromJson reads a stored preference where empty or "system" means the platform's preferred
 * languages.
 */
#include "VexoKit/Localization/VexoLanguage.h"

#include <algorithm>
#include <array>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "VexoKit/Platform/PreferredLanguages.h"
#include "VexoKit/Platform/Utf8.h"

namespace VexoLanguages {

namespace {

struct Row {
    VexoLanguage language;
    const char* tag;
    const char* nativeName; // composed form (NFC)
    const char* englishName;
};

// The array holds kCount rows, and row() and sortedCases() index it by the enum's integer value,
// so rows must stay in enum order.
constexpr std::array<Row, kCount> kRows{{
    {VexoLanguage::ar, "ar", "العربية", "Arabic"},
    {VexoLanguage::az, "az", "Az\u0259rbaycanca", "Azerbaijani"},
    {VexoLanguage::bg, "bg", "Български", "Bulgarian"},
    {VexoLanguage::ca, "ca", "Catal\u00E0", "Catalan"},
    {VexoLanguage::cs, "cs", "\u010Ce\u0161tina", "Czech"},
    {VexoLanguage::da, "da", "Dansk", "Danish"},
    {VexoLanguage::de, "de", "Deutsch", "German"},
    {VexoLanguage::el, "el", "Ελληνικά", "Greek"},
    {VexoLanguage::en, "en", "English", "English"},
    {VexoLanguage::es, "es", "Espa\u00F1ol", "Spanish"},
    {VexoLanguage::fa, "fa", "فارسی", "Persian"},
    {VexoLanguage::fi, "fi", "Suomi", "Finnish"},
    {VexoLanguage::fr, "fr", "Fran\u00E7ais", "French"},
    {VexoLanguage::he, "he", "עברית", "Hebrew"},
    {VexoLanguage::hi, "hi", "हिन्दी", "Hindi"},
    {VexoLanguage::hr, "hr", "Hrvatski", "Croatian"},
    {VexoLanguage::hu, "hu", "Magyar", "Hungarian"},
    {VexoLanguage::id, "id", "Bahasa Indonesia", "Indonesian"},
    {VexoLanguage::it, "it", "Italiano", "Italian"},
    {VexoLanguage::ja, "ja", "日本語", "Japanese"},
    {VexoLanguage::ko, "ko", "한국어", "Korean"},
    {VexoLanguage::ms, "ms", "Bahasa Melayu", "Malay"},
    {VexoLanguage::nb, "nb", "Norsk Bokm\u00E5l", "Norwegian Bokm\u00E5l"},
    {VexoLanguage::nl, "nl", "Nederlands", "Dutch"},
    {VexoLanguage::pl, "pl", "Polski", "Polish"},
    {VexoLanguage::ptBR, "pt-BR", "Portugu\u00EAs (Brasil)", "Portuguese (Brazil)"},
    {VexoLanguage::ptPT, "pt-PT", "Portugu\u00EAs (Portugal)", "Portuguese (Portugal)"},
    {VexoLanguage::ro, "ro", "Rom\u00E2n\u0103", "Romanian"},
    {VexoLanguage::ru, "ru", "Русский", "Russian"},
    {VexoLanguage::sk, "sk", "Sloven\u010Dina", "Slovak"},
    {VexoLanguage::sv, "sv", "Svenska", "Swedish"},
    {VexoLanguage::th, "th", "ไทย", "Thai"},
    {VexoLanguage::tr, "tr", "T\u00FCrk\u00E7e", "Turkish"},
    {VexoLanguage::uk, "uk", "Українська", "Ukrainian"},
    {VexoLanguage::vi, "vi", "Ti\u1EBFng Vi\u1EC7t", "Vietnamese"},
    {VexoLanguage::zhHans, "zh-Hans", "简体中文", "Chinese (Simplified)"},
    {VexoLanguage::zhHant, "zh-Hant", "繁體中文", "Chinese (Traditional)"},
}};

// There is no bounds check, so language must be a value below kCount.
const Row& row(VexoLanguage language) { return kRows[static_cast<std::size_t>(language)]; }

// Tags are ASCII; the process locale must not decide what "I" lower-cases to.
std::string asciiLower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Table tags are lowered before comparing, so "zh-hans" finds zh-Hans; the argument must already
// be lower-case.
std::optional<VexoLanguage> byLowerTag(std::string_view lowered)
{
    for (const Row& entry : kRows) {
        if (asciiLower(entry.tag) == lowered) {
            return entry.language;
        }
    }
    return std::nullopt;
}

} // namespace

// Built once on first call, in table order; initialisation of a function-local static is
// thread-safe in C++11 and later.
const std::vector<VexoLanguage>& allCases()
{
    static const std::vector<VexoLanguage> cases = [] {
        std::vector<VexoLanguage> made;
        for (const Row& entry : kRows) {
            made.push_back(entry.language);
        }
        return made;
    }();
    return cases;
}

// Orders by English name under the default locale's collation; if no collator can be created,
// table order is returned unchanged.
std::vector<VexoLanguage> sortedCases()
{
    std::vector<VexoLanguage> sorted = allCases();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !collator) {
        return sorted;
    }
    collator->setStrength(icu::Collator::SECONDARY); // case-insensitive, accents still count
    // Names are converted once and indexed by enum value so the comparator does no UTF-8
    // conversion per comparison.
    std::array<icu::UnicodeString, kCount> names;
    for (const Row& entry : kRows) {
        names[static_cast<std::size_t>(entry.language)] = icu::UnicodeString::fromUTF8(entry.englishName);
    }
    // stable_sort keeps table order for names the collator ranks as equal.
    std::stable_sort(sorted.begin(), sorted.end(), [&](VexoLanguage a, VexoLanguage b) {
        UErrorCode compareStatus = U_ZERO_ERROR;
        return collator->compare(names[static_cast<std::size_t>(a)], names[static_cast<std::size_t>(b)],
                                 compareStatus)
            == UCOL_LESS;
    });
    return sorted;
}

std::string rawValue(VexoLanguage language) { return row(language).tag; }
std::string id(VexoLanguage language) { return row(language).tag; }

// Case-sensitive exact match on the table tag: "pt-BR" matches but "pt-br" or "pt_BR" do not,
// which is what match() handles.
std::optional<VexoLanguage> fromRawValue(std::string_view raw)
{
    for (const Row& entry : kRows) {
        if (raw == entry.tag) {
            return entry.language;
        }
    }
    return std::nullopt;
}

std::string nativeName(VexoLanguage language) { return row(language).nativeName; }
std::string englishName(VexoLanguage language) { return row(language).englishName; }

// Drops the English part when it equals the native name ignoring case: en gives "English", de
// gives "Deutsch (German)".
std::string displayName(VexoLanguage language)
{
    const Row& entry = row(language);
    const icu::UnicodeString native = icu::UnicodeString::fromUTF8(entry.nativeName);
    if (native.caseCompare(icu::UnicodeString::fromUTF8(entry.englishName), U_FOLD_CASE_DEFAULT) == 0) {
        return entry.nativeName;
    }
    return std::string(entry.nativeName) + " (" + entry.englishName + ")";
}

// The four regional variants get fixed codes; every other language upper-cases its tag in ASCII,
// so nb gives "NB".
std::string shortCode(VexoLanguage language)
{
    switch (language) {
    case VexoLanguage::ptBR:
        return "PT";
    case VexoLanguage::ptPT:
        return "PT-PT";
    case VexoLanguage::zhHans:
        return "ZH";
    case VexoLanguage::zhHant:
        return "ZH-TW";
    default:
        break;
    }
    std::string code = row(language).tag;
    for (char& c : code) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return code;
}

bool isRTL(VexoLanguage language)
{
    return language == VexoLanguage::ar || language == VexoLanguage::fa || language == VexoLanguage::he;
}

// Only these two variants have a parent; every other language has none.
std::optional<VexoLanguage> fallbackParent(VexoLanguage language)
{
    switch (language) {
    case VexoLanguage::ptPT:
        return VexoLanguage::ptBR;
    case VexoLanguage::zhHant:
        return VexoLanguage::zhHans;
    default:
        return std::nullopt;
    }
}

// Converts the BCP 47 tag to an ICU locale name, e.g. "zh-Hans" becomes "zh_Hans"; if ICU rejects
// it, the raw tag is returned.
std::string localeIdentifier(VexoLanguage language)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(row(language).tag, status);
    if (U_FAILURE(status) || locale.isBogus()) {
        return row(language).tag;
    }
    return locale.getName();
}

std::optional<VexoLanguage> match(std::string_view tag)
{
    std::string text = vexo::utf8::trimmed(tag);
    // Underscores become hyphens so POSIX-style "pt_PT" is handled like "pt-PT".
    std::replace(text.begin(), text.end(), '_', '-');
    if (text.empty()) {
        return std::nullopt;
    }
    const std::string lowered = asciiLower(text);
    if (auto exact = byLowerTag(lowered)) {
        return exact;
    }

    // Any zh tag mentioning "hant" or the regions TW, HK or MO is Traditional, e.g. "zh-hk"
    // contains "-hk"; bare "zh" and "zh-cn" fall through to Simplified.
    if (lowered == "zh" || startsWith(lowered, "zh-")) {
        for (const char* traditional : {"hant", "-tw", "-hk", "-mo"}) {
            if (lowered.find(traditional) != std::string::npos) {
                return VexoLanguage::zhHant;
            }
        }
        return VexoLanguage::zhHans;
    }
    // Only tags starting "pt-pt" choose ptPT; "pt", "pt-ao" and every other pt tag choose ptBR.
    if (lowered == "pt" || startsWith(lowered, "pt-")) {
        return startsWith(lowered, "pt-pt") ? VexoLanguage::ptPT : VexoLanguage::ptBR;
    }
    // The generic "no" and Nynorsk "nn" both map to Bokmål, the only Norwegian in the table.
    for (const char* norwegian : {"no", "nb", "nn"}) {
        if (lowered == norwegian || startsWith(lowered, std::string(norwegian) + "-")) {
            return VexoLanguage::nb;
        }
    }

    // The primary subtag is the text after any leading hyphens up to the next hyphen, so "fr-ca"
    // gives "fr"; an npos end passed as the count takes the rest of the string.
    std::string_view primary = lowered;
    if (const auto start = lowered.find_first_not_of('-'); start != std::string::npos) {
        const auto end = lowered.find('-', start);
        primary = std::string_view(lowered).substr(start, end == std::string::npos ? end : end - start);
    }
    // "iw" and "in" are older codes for Hebrew and Indonesian.
    if (primary == "iw") {
        return VexoLanguage::he;
    }
    if (primary == "in") {
        return VexoLanguage::id;
    }
    return byLowerTag(primary);
}

// Tags are tried in order and the first match wins; an empty list or no match gives English.
VexoLanguage resolve(const std::vector<std::string>& tags)
{
    for (const std::string& tag : tags) {
        if (auto language = match(tag)) {
            return *language;
        }
    }
    return VexoLanguage::en;
}

VexoLanguage systemResolved() { return resolve(vexo::locale::preferredLanguages()); }

// Stored as the raw tag, which fromJson reads back through its exact-tag check.
vexo::json::Value toJson(VexoLanguage language) { return rawValue(language); }

VexoLanguage fromJson(const vexo::json::Value& value)
{
    // A non-string value is read as empty text and so resolves to the system language.
    const std::string text = vexo::utf8::trimmed(value.is_string() ? value.get_ref<const std::string&>() : "");
    if (text.empty() || asciiLower(text) == "system") {
        return systemResolved();
    }
    // The exact tag is tried before match(), so stored values round-trip unchanged, and any text
    // neither check recognises also falls back to the system language.
    if (auto exact = fromRawValue(text)) {
        return *exact;
    }
    if (auto matched = match(text)) {
        return *matched;
    }
    return systemResolved();
}

} // namespace VexoLanguages
