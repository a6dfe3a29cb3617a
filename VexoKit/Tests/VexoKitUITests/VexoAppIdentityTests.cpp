/*
 * Checks how VexoAppIdentities maps text to a VexoAppIdentity: resolve matches loose names, bundle
 * identifiers and aliases; the case list, raw values and JSON form round-trip only exact
 * lower-case raw values; current takes the first of several bundle sources that resolves. The
 * tests share no state except the Turkish-locale test, which changes ICU's default locale and the
 * C locale and restores both before it ends.
 */
#include <gtest/gtest.h>

#include <set>

#include <unicode/locid.h>

#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"

namespace {

using VexoAppIdentities::resolve;

// Case, spaces, hyphens, underscores and punctuation are ignored, and only the last non-empty
// dot-separated piece counts: "com..vexotresk.." matches, while "vexotresk.app" fails on "app".
// One extra character ("clemvanx") or a missing prefix ("arvel") matches nothing.
TEST(VexoAppIdentity, ResolvesNamesThroughTheirLastPieceAndAliases)
{
    const struct {
        const char* name;
        std::optional<VexoAppIdentity> expected;
    } cases[] = {
        {"", std::nullopt},
        {"...", std::nullopt},
        {".", std::nullopt},
        {"com.vexora.vexotresk", VexoAppIdentity::vexoTresk},
        {"VEXOTRESK", VexoAppIdentity::vexoTresk},
        {"VexoTresk", VexoAppIdentity::vexoTresk},
        {"Vexo-Tresk", VexoAppIdentity::vexoTresk},
        {"Vexo Tresk", VexoAppIdentity::vexoTresk},
        {"vexo_tresk!", VexoAppIdentity::vexoTresk},
        {"com..vexotresk..", VexoAppIdentity::vexoTresk},
        {"vexotresk.app", std::nullopt},
        {"com.vexora.vexotresk2", std::nullopt},
        {"clemvan", VexoAppIdentity::clemvar},
        {"CleMVaN", VexoAppIdentity::clemvar},
        {"clem van", VexoAppIdentity::clemvar},
        {" c l e m v a n ", VexoAppIdentity::clemvar},
        {"com.vexora.Clemvan", VexoAppIdentity::clemvar},
        {"clemvanx", std::nullopt},
        {"clemvan.x", std::nullopt},
        {"vexogalder", VexoAppIdentity::vexoGantrel},
        {"Fabrel Mont", VexoAppIdentity::fabrel},
        {"FABRELIS", VexoAppIdentity::fabrel},
        {"vexo-murn", VexoAppIdentity::vexoMurel},
        {"vexomurel", VexoAppIdentity::vexoMurel},
        {"vexofenrel", VexoAppIdentity::vexoFenrel},
        {"vexoarvel", VexoAppIdentity::vexoArvel},
        {"arvel", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve(c.name), c.expected) << '"' << c.name << '"';
    }
}

// A locale-aware lower-casing under Turkish rules turns "I" into a dotless ı, so these three
// names, each with an upper-case I, would stop matching.
TEST(VexoAppIdentity, LowerCasingIgnoresATurkishLocale)
{
    UErrorCode status = U_ZERO_ERROR;
    // Saved so that later tests in the same process do not run under Turkish rules.
    const icu::Locale previous = icu::Locale::getDefault();
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    const char* previousC = std::setlocale(LC_ALL, nullptr);
    // setlocale may return null, and its string can be overwritten by the next call, so the name
    // is copied, with "C" used when it is null.
    const std::string savedC = previousC ? previousC : "C";
    std::setlocale(LC_ALL, "tr_TR.UTF-8"); // may be missing on the machine; ICU's default is what matters

    EXPECT_EQ(resolve("FABRELIS"), VexoAppIdentity::fabrel);
    EXPECT_EQ(resolve("VEXOFIRREL"), VexoAppIdentity::vexoFirrel);
    EXPECT_EQ(resolve("ILVARAN"), VexoAppIdentity::ilvaran);

    std::setlocale(LC_ALL, savedC.c_str());
    icu::Locale::setDefault(previous, status);
}

// Each case's index equals its position, and its raw value is the ASCII lower-casing of its case
// name, which fromRawValue and id give back exactly.
TEST(VexoAppIdentity, CasesRawValuesAndJson)
{
    const auto& cases = VexoAppIdentities::allCases();
    ASSERT_EQ(cases.size(), 82u);
    std::set<std::string> rawValues;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(VexoAppIdentities::index(cases[i]), i);
        const std::string raw = VexoAppIdentities::rawValue(cases[i]);
        std::string lowered = VexoAppIdentities::caseName(cases[i]);
        for (auto& c : lowered) {
            // Lower-cases ASCII A–Z only, so the expected value does not depend on any locale.
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        EXPECT_EQ(raw, lowered);
        EXPECT_EQ(VexoAppIdentities::fromRawValue(raw), cases[i]);
        EXPECT_EQ(VexoAppIdentities::id(cases[i]), raw);
        rawValues.insert(raw);
    }
    EXPECT_EQ(rawValues.size(), 82u);
    EXPECT_EQ(cases[26], VexoAppIdentity::vexoTresk);
    EXPECT_EQ(cases[34], VexoAppIdentity::vexoKandrel);
    EXPECT_EQ(cases[56], VexoAppIdentity::vexoGantrel);
    EXPECT_EQ(cases[81], VexoAppIdentity::vexoFenrel);
    // resolve accepts vexoGalder as an alias of vexoGantrel, but fromRawValue is exact and
    // case-sensitive.
    EXPECT_EQ(VexoAppIdentities::vexoGalder, VexoAppIdentity::vexoGantrel);
    EXPECT_FALSE(VexoAppIdentities::fromRawValue("vexogalder").has_value());
    EXPECT_FALSE(VexoAppIdentities::fromRawValue("VexoTresk").has_value());

    EXPECT_EQ(VexoAppIdentities::toJson(VexoAppIdentity::vexoTresk), vexo::json::Value("vexotresk"));
    EXPECT_EQ(VexoAppIdentities::fromJson(vexo::json::Value("vexotresk")), VexoAppIdentity::vexoTresk);
    // fromJson takes only a string holding an exact raw value; other casing or a number throws
    // TypeError.
    EXPECT_THROW(VexoAppIdentities::fromJson(vexo::json::Value("VexoTresk")), vexo::json::TypeError);
    EXPECT_THROW(VexoAppIdentities::fromJson(vexo::json::Value(26)), vexo::json::TypeError);
}

// Sources are tried in order: CFBundleIdentifier, CFBundleDisplayName, CFBundleName, then the
// process name; values that are not strings are skipped. In "display name" the identifier's last
// piece "viewer" resolves to nothing, so "Fabrel Mont" wins before CFBundleName is reached.
TEST(VexoAppIdentity, CurrentTriesEachSourceInOrder)
{
    using Info = std::map<std::string, vexo::Bundle::InfoValue>;
    const struct {
        const char* label;
        Info info;
        const char* process;
        std::optional<VexoAppIdentity> expected;
    } cases[] = {
        {"identifier first", {{"CFBundleIdentifier", std::string("com.vexora.vexoaskerel")},
                              {"CFBundleDisplayName", std::string("VexoTresk")}}, "vexotresk", VexoAppIdentity::vexoAskerel},
        {"display name", {{"CFBundleIdentifier", std::string("org.example.viewer")},
                          {"CFBundleDisplayName", std::string("Fabrel Mont")}, {"CFBundleName", std::string("Clemvar")}},
         "x", VexoAppIdentity::fabrel},
        {"values that are not text", {{"CFBundleIdentifier", 3.0}, {"CFBundleDisplayName", true},
                                      {"CFBundleName", std::string("Clemvar")}}, "x", VexoAppIdentity::clemvar},
        {"process name last", {{"CFBundleName", std::string("Viewer")}}, "vexo-murel", VexoAppIdentity::vexoMurel},
        {"nothing resolves", {{"CFBundleIdentifier", std::string("org.example.viewer")}}, "viewer", std::nullopt},
        {"empty bundle and process", {}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        vexo::Bundle bundle;
        bundle.info = c.info;
        EXPECT_EQ(VexoAppIdentities::current(bundle, c.process), c.expected) << c.label;
    }
    // This program: the compiled-in identifier.
    EXPECT_EQ(VexoAppIdentities::current(), VexoAppIdentity::vexoTresk);
    EXPECT_EQ(VexoAppIdentities::currentProcessName(), "vexokit-ui-tests");
}

} // namespace
