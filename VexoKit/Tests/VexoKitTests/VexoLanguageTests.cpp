/*
 * Tests the fixed table of supported languages and how free-form tags map onto it. Exact tags
 * round-trip through rawValue and fromRawValue. match, resolve and systemResolved accept loose
 * system and BCP 47 spellings and fall back to English. fromJson falls back to the system language
 * for anything it can't match. isComposed checks that names use precomposed Unicode. The last test
 * checks that preferredLanguages reads the locale environment variables, which each case sets
 * through ScopedEnv.
 */
#include <set>

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>

#include "LocalizationTestSupport.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/PreferredLanguages.h"

using vexo::test::ScopedEnv;
using vexo::test::ScopedSystemLanguages;

namespace {

// Returns true only when ICU reports the UTF-8 text as already in NFC form and the status is still
// a success.
bool isComposed(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    return nfc->isNormalizedUTF8(text, status) && U_SUCCESS(status);
}

} // namespace

TEST(VexoLanguage, TagsRoundTripExactlyAndInDeclarationOrder)
{
    const auto& all = VexoLanguages::allCases();
    // The count 37 is repeated in the uniqueness check below and in the sorting test, so all three
    // must change together.
    ASSERT_EQ(all.size(), 37u);
    EXPECT_EQ(all.front(), VexoLanguage::ar);
    EXPECT_EQ(all.back(), VexoLanguage::zhHant);
    std::set<std::string> tags;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Each value's integer equals its position, so allCases is in declaration order with no
        // gaps.
        EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
        const std::string tag = VexoLanguages::rawValue(all[i]);
        EXPECT_EQ(VexoLanguages::id(all[i]), tag);
        EXPECT_EQ(VexoLanguages::fromRawValue(tag), all[i]) << tag;
        // Native names must already be in composed form, so byte comparisons with user text behave
        // as expected.
        EXPECT_TRUE(isComposed(VexoLanguages::nativeName(all[i]))) << tag;
        tags.insert(tag);
    }
    EXPECT_EQ(tags.size(), 37u);

    // fromRawValue is exact: case changes, whitespace, a missing region, "system" and the empty
    // string all fail, unlike match below.
    for (const char* notExact : {"pt-br", "PT-BR", "DE", " de", "zh-hans", "pt", "system", ""}) {
        EXPECT_EQ(VexoLanguages::fromRawValue(notExact), std::nullopt) << notExact;
    }
}

TEST(VexoLanguage, NamesKeepTheirComposedCharacters)
{
    // Escapes spell out the precomposed code points, so a decomposed spelling in the table would
    // fail here.
    EXPECT_EQ(VexoLanguages::nativeName(VexoLanguage::ro), "Rom\u00E2n\u0103");
    EXPECT_EQ(VexoLanguages::nativeName(VexoLanguage::vi), "Ti\u1EBFng Vi\u1EC7t");
    EXPECT_EQ(VexoLanguages::nativeName(VexoLanguage::az), "Az\u0259rbaycanca");
    EXPECT_EQ(VexoLanguages::englishName(VexoLanguage::nb), "Norwegian Bokm\u00E5l");
}

TEST(VexoLanguage, DerivedMembers)
{
    std::set<VexoLanguage> rightToLeft;
    std::set<VexoLanguage> withParent;
    // Gathers the languages with each derived property across all cases, so adding a right-to-left
    // language or a parent link means updating these sets.
    for (VexoLanguage language : VexoLanguages::allCases()) {
        if (VexoLanguages::isRTL(language)) {
            rightToLeft.insert(language);
        }
        if (VexoLanguages::fallbackParent(language)) {
            withParent.insert(language);
        }
    }
    EXPECT_EQ(rightToLeft, (std::set{VexoLanguage::ar, VexoLanguage::fa, VexoLanguage::he}));
    EXPECT_EQ(withParent, (std::set{VexoLanguage::ptPT, VexoLanguage::zhHant}));
    EXPECT_EQ(VexoLanguages::fallbackParent(VexoLanguage::ptPT), VexoLanguage::ptBR);
    EXPECT_EQ(VexoLanguages::fallbackParent(VexoLanguage::zhHant), VexoLanguage::zhHans);

    // shortCode is the upper-cased base tag except where a sibling needs telling apart: ptBR gives
    // "PT" but ptPT gives "PT-PT", and zhHant gives "ZH-TW". displayName puts the English name in
    // parentheses after the native one, except for English itself. localeIdentifier uses
    // underscores.
    const struct {
        VexoLanguage language;
        const char* shortCode;
        const char* displayName;
        const char* localeIdentifier;
    } cases[] = {
        {VexoLanguage::en, "EN", "English", "en"},
        {VexoLanguage::de, "DE", "Deutsch (German)", "de"},
        {VexoLanguage::tr, "TR", "T\u00FCrk\u00E7e (Turkish)", "tr"},
        {VexoLanguage::ptBR, "PT", "Portugu\u00EAs (Brasil) (Portuguese (Brazil))", "pt_BR"},
        {VexoLanguage::ptPT, "PT-PT", "Portugu\u00EAs (Portugal) (Portuguese (Portugal))", "pt_PT"},
        {VexoLanguage::zhHans, "ZH", "\u7B80\u4F53\u4E2D\u6587 (Chinese (Simplified))", "zh_Hans"},
        {VexoLanguage::zhHant, "ZH-TW", "\u7E41\u9AD4\u4E2D\u6587 (Chinese (Traditional))", "zh_Hant"},
        {VexoLanguage::id, "ID", "Bahasa Indonesia (Indonesian)", "id"},
    };
    for (const auto& c : cases) {
        const std::string tag = VexoLanguages::rawValue(c.language);
        EXPECT_EQ(VexoLanguages::shortCode(c.language), c.shortCode) << tag;
        EXPECT_EQ(VexoLanguages::displayName(c.language), c.displayName) << tag;
        EXPECT_EQ(VexoLanguages::localeIdentifier(c.language), c.localeIdentifier) << tag;
    }
}

TEST(VexoLanguage, MatchesSystemAndBcp47Tags)
{
    // match trims whitespace, ignores case, accepts "_" or "-" and skips leading dashes. Bare pt
    // and other regions go to ptBR; only a PT region gives ptPT. For zh, TW, HK, MO or a Hant
    // script give zhHant, and "zh-Hans-HK" gives zhHant as well. no and nn map to nb, and iw and
    // in map to he and id. Unsupported tags such as sr and three-letter nob give nullopt.
    const struct {
        const char* tag;
        std::optional<VexoLanguage> expected;
    } cases[] = {
        {"  de_CH\n", VexoLanguage::de},
        {"EN", VexoLanguage::en},
        {"en-US", VexoLanguage::en},
        {"zh-hans", VexoLanguage::zhHans},
        {"pt_PT", VexoLanguage::ptPT},
        {"pt", VexoLanguage::ptBR},
        {"PT", VexoLanguage::ptBR},
        {"pt-AO", VexoLanguage::ptBR},
        {"pt_BR", VexoLanguage::ptBR},
        {"pt-PT", VexoLanguage::ptPT},
        {"pt-pt-x", VexoLanguage::ptPT},
        {"zh", VexoLanguage::zhHans},
        {"zh-CN", VexoLanguage::zhHans},
        {"zh-SG", VexoLanguage::zhHans},
        {"zh-TW", VexoLanguage::zhHant},
        {"zh-HK", VexoLanguage::zhHant},
        {"zh-MO", VexoLanguage::zhHant},
        {"zh-Hant-TW", VexoLanguage::zhHant},
        {"zh-Hans-HK", VexoLanguage::zhHant},
        {"no", VexoLanguage::nb},
        {"nn-NO", VexoLanguage::nb},
        {"nb", VexoLanguage::nb},
        {"iw-IL", VexoLanguage::he},
        {"in-ID", VexoLanguage::id},
        {"TR", VexoLanguage::tr},
        {"--fr", VexoLanguage::fr},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"sr", std::nullopt},
        {"xx-YY", std::nullopt},
        {"nob", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoLanguages::match(c.tag), c.expected) << '"' << c.tag << '"';
    }
}

TEST(VexoLanguage, ResolveTakesTheFirstKnownTagElseEnglish)
{
    // "xx" and "sr-Latn" are skipped, and "de-AT" matches before "fr" is reached.
    EXPECT_EQ(VexoLanguages::resolve({"xx", "sr-Latn", "de-AT", "fr"}), VexoLanguage::de);
    EXPECT_EQ(VexoLanguages::resolve({"xx", "sr"}), VexoLanguage::en);
    // An empty list gives the English fallback.
    EXPECT_EQ(VexoLanguages::resolve({}), VexoLanguage::en);
}

TEST(VexoLanguage, SystemResolvedFollowsTheSessionAtEveryCall)
{
    {
        // The first argument's list is searched first: "xx" is skipped and de_AT.UTF-8 gives de
        // before the fr_FR value is considered.
        ScopedSystemLanguages system("xx:de_AT.UTF-8", "fr_FR.UTF-8");
        EXPECT_EQ(VexoLanguages::systemResolved(), VexoLanguage::de);
    }
    {
        // With no first argument, the encoding and @euro modifier of the second are dropped,
        // leaving pt_PT.
        ScopedSystemLanguages system(nullptr, "pt_PT.UTF-8@euro");
        EXPECT_EQ(VexoLanguages::systemResolved(), VexoLanguage::ptPT);
    }
    {
        // No supported language in either value, so English is returned.
        ScopedSystemLanguages system("sr:xx", "C.UTF-8");
        EXPECT_EQ(VexoLanguages::systemResolved(), VexoLanguage::en);
    }
}

TEST(VexoLanguage, SortedByEnglishNameCaseInsensitively)
{
    // Sets LC_ALL for this test, so the case-insensitive order is checked under a known locale.
    ScopedEnv all("LC_ALL", "en_US.UTF-8");
    const auto sorted = VexoLanguages::sortedCases();
    ASSERT_EQ(sorted.size(), 37u);
    std::vector<std::string> names;
    for (VexoLanguage language : sorted) {
        names.push_back(VexoLanguages::englishName(language));
    }
    // Only the head and tail are pinned. "Chinese (Simplified)" must sort before "Chinese
    // (Traditional)", and both before "Croatian".
    const std::vector<std::string> head(names.begin(), names.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"Arabic", "Azerbaijani", "Bulgarian", "Catalan", "Chinese (Simplified)",
                                              "Chinese (Traditional)", "Croatian"}));
    const std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Turkish", "Ukrainian", "Vietnamese"}));
    // Guards against sortedCases dropping or repeating a language.
    EXPECT_EQ(std::set<VexoLanguage>(sorted.begin(), sorted.end()).size(), 37u);
}

TEST(VexoLanguage, JsonFormIsTheTagAndDecodingIsLenient)
{
    // French is the system language for every fallback row below.
    ScopedSystemLanguages system("fr", nullptr);
    EXPECT_EQ(VexoLanguages::toJson(VexoLanguage::zhHant), vexo::json::Value("zh-Hant"));

    // Strings use the same loose matching as match ("pt_BR", " tr ", "de-CH"). "system" in any
    // case, empty or unknown text, numbers, null and arrays all give the system language, here
    // French.
    const struct {
        vexo::json::Value value;
        VexoLanguage expected;
    } cases[] = {
        {"pt_BR", VexoLanguage::ptBR},
        {" tr ", VexoLanguage::tr},
        {"de-CH", VexoLanguage::de},
        {"zh-Hant", VexoLanguage::zhHant},
        {"system", VexoLanguage::fr},
        {"SYSTEM", VexoLanguage::fr},
        {"", VexoLanguage::fr},
        {"Klingon", VexoLanguage::fr},
        {42, VexoLanguage::fr},
        {nullptr, VexoLanguage::fr},
        {vexo::json::Value::array({"de"}), VexoLanguage::fr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoLanguages::fromJson(c.value), c.expected) << c.value.dump();
    }
    // Every language must survive toJson followed by fromJson.
    for (VexoLanguage language : VexoLanguages::allCases()) {
        EXPECT_EQ(VexoLanguages::fromJson(VexoLanguages::toJson(language)), language);
    }
}

TEST(PreferredLanguages, ReadFromTheLocaleVariables)
{
    // Reading the rows: LANGUAGE is split on colons with empty items dropped, and LANG is appended
    // after it. A non-empty LC_ALL is the only source. An empty LC_ALL is passed over for
    // LC_MESSAGES. Encodings and @modifiers are stripped and underscores become hyphens. C and
    // POSIX contribute nothing. A repeat such as fr-FR from LANG appears once.
    const struct {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> expected;
    } cases[] = {
        {"de_DE:fr::en", nullptr, nullptr, "tr_TR.UTF-8", {"de-DE", "fr", "en", "tr-TR"}},
        {nullptr, "pt_BR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", {"pt-BR"}},
        {nullptr, "", "de_DE.ISO-8859-1@euro", "fr_FR", {"de-DE"}},
        {nullptr, nullptr, nullptr, "sr_RS@latin", {"sr-RS"}},
        {"C:POSIX", "C.UTF-8", nullptr, "fr_FR", {}},
        {nullptr, nullptr, "POSIX", "fr_FR", {}},
        {"fr:fr_FR", nullptr, nullptr, "fr_FR.UTF-8", {"fr", "fr-FR"}},
        {nullptr, nullptr, nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        // Each row scopes all four variables in turn, including those it leaves unset.
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv messages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(vexo::locale::preferredLanguages(), c.expected)
            << (c.language ? c.language : "-") << " / " << (c.lang ? c.lang : "-");
    }
}
