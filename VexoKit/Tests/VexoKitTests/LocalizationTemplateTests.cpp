/*
 * Tests text handling by grapheme, templates with numbered placeholders, and a language catalog
 * that answers first from plain entries and then through templates. GraphemeText counts and
 * compares user-perceived characters under canonical equivalence. CompiledTemplate splits a source
 * such as "Copy {0} to {1}" into literal pieces and fills a target from what the placeholders
 * captured. LoadedLanguageCatalog indexes templates by a short prefix, else a suffix, of their
 * literal ends. Composed and decomposed spellings of the same accented letter recur throughout,
 * showing that matching is canonical while output keeps the input's own bytes.
 */
#include <gtest/gtest.h>

#include "VexoKit/Localization/CanonicalText.h"
#include "VexoKit/Localization/LanguageCatalog.h"
#include "VexoKit/Localization/LocalizationTemplate.h"

using vexo::localization::CompiledTemplate;
using vexo::localization::GraphemeText;
using vexo::localization::LoadedLanguageCatalog;

namespace {

// "é" composed and decomposed.
const std::string kComposedE = "\u00E9";
// A base letter followed by a combining accent: canonically equal to kComposedE but made of
// different bytes.
const std::string kDecomposedE = "e\u0301";

// Gathers a compiled template's literal pieces as plain strings so the whole list can be compared
// at once.
std::vector<std::string> literals(const CompiledTemplate& compiled)
{
    std::vector<std::string> texts;
    for (const GraphemeText& literal : compiled.sourceLiterals()) {
        texts.push_back(literal.text());
    }
    return texts;
}

} // namespace

TEST(LocalizationCanonicalText, CountsUserPerceivedCharactersAndComparesCanonically)
{
    const struct {
        std::string text;
        std::size_t characters;
    } counts[] = {
        {"", 0}, {"abc", 3}, {"a\r\nb", 3}, {"Caf" + kDecomposedE, 4}, {"Caf" + kComposedE, 4},
        {"\U0001F1F9\U0001F1F7!", 2}, {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}, {"\xFF\xFE" "a", 3},
    };
    // CRLF counts as one character, a pair of regional indicators as one, a joined family emoji as
    // one, and each invalid byte as a character of its own, so "\xFF\xFE" "a" counts 3.
    for (const auto& c : counts) {
        EXPECT_EQ(GraphemeText(c.text).size(), c.characters) << c.text;
    }

    const GraphemeText decomposed("Caf" + kDecomposedE + " au lait");
    EXPECT_TRUE(decomposed.hasPrefix(GraphemeText("Caf" + kComposedE)));
    EXPECT_FALSE(decomposed.hasPrefix(GraphemeText("Cafe")));
    EXPECT_TRUE(decomposed.hasSuffix(GraphemeText("lait")));
    // find returns a position in characters, not bytes: the match starts at character 3 even
    // though the text's é spans three bytes.
    EXPECT_EQ(decomposed.find(GraphemeText(kComposedE + " "), 0, decomposed.size()), 3u);
    EXPECT_EQ(decomposed.find(GraphemeText("au"), 0, 6), std::nullopt); // would end past the limit
    // slice works in characters and returns the text's own bytes, here the decomposed spelling.
    EXPECT_EQ(decomposed.slice(3, 4), kDecomposedE);
    // Broken bytes never equal the replacement character a decoder would put in their place.
    EXPECT_FALSE(GraphemeText("\xFF").hasPrefix(GraphemeText("\uFFFD")));

    // canonicalKey turns a decomposed spelling into the composed one, leaves plain ASCII alone,
    // and returns text ending in a cut-off byte unchanged.
    EXPECT_EQ(vexo::localization::canonicalKey("Caf" + kDecomposedE), "Caf" + kComposedE);
    EXPECT_EQ(vexo::localization::canonicalKey("plain"), "plain");
    EXPECT_EQ(vexo::localization::canonicalKey("bad \xC3"), "bad \xC3");
}

TEST(LocalizationTemplate, CompilesNumberedPlaceholdersInOrder)
{
    const struct {
        const char* source;
        std::optional<std::vector<std::string>> literals; // nothing: no template
        std::int64_t weight;
    } cases[] = {
        {"{0} files", std::vector<std::string>{"", " files"}, 6},
        {"Copy {0} to {1}", std::vector<std::string>{"Copy ", " to ", ""}, 9},
        {"a{0}b{1}c", std::vector<std::string>{"a", "b", "c"}, 3},
        {"{1} then {0}", std::vector<std::string>{"{1} then ", ""}, 9}, // out of order: stays literal
        {"{0} and {2}", std::vector<std::string>{"", " and {2}"}, 8},
        {"{0}", std::nullopt, 0},
        {"{0}:", std::nullopt, 0},
        {"{0}{1}", std::nullopt, 0},
        {"no placeholder", std::nullopt, 0},
        {"{00} files", std::nullopt, 0},
    };
    // Rows with no literal list must not compile: no placeholder, a lone placeholder, placeholders
    // with nothing between them, "{0}:", and the zero-padded "{00}". A placeholder out of
    // sequence, such as "{2}" after "{0}", stays literal text.
    for (const auto& c : cases) {
        const auto compiled = CompiledTemplate::compile(c.source, "target");
        ASSERT_EQ(compiled.has_value(), c.literals.has_value()) << c.source;
        if (compiled) {
            EXPECT_EQ(literals(*compiled), *c.literals) << c.source;
            // Literals sit before, between and after placeholders, so there is always one more
            // literal than placeholders, empty pieces included.
            EXPECT_EQ(compiled->placeholderCount(), static_cast<std::int64_t>(c.literals->size()) - 1) << c.source;
            // The weight is the total number of literal characters: "Copy {0} to {1}" has "Copy "
            // (5) and " to " (4), giving 9.
            EXPECT_EQ(compiled->literalWeight(), c.weight) << c.source;
            EXPECT_EQ(compiled->targetTemplate(), "target");
        }
    }
    // Weight counts characters, not bytes or code points.
    EXPECT_EQ(CompiledTemplate::compile("{0} caf" + kDecomposedE, "x")->literalWeight(), 5);
}

TEST(LocalizationTemplate, FillsTheTranslationFromWhatThePlaceholdersStoodFor)
{
    const struct {
        std::string source;
        std::string target;
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {"{0} files", "{0} Dateien", "12 files", "12 Dateien"},
        {"{0} files", "{0} Dateien", " files", std::nullopt},
        {"{0} files", "{0} Dateien", "files", std::nullopt},
        {"{0} files", "{0} Dateien", "12 filesx", std::nullopt},
        {"Copy {0} to {1}", "{0} nach {1} kopieren", "Copy a.txt to Desktop", "a.txt nach Desktop kopieren"},
        {"Copy {0} to {1}", "{0} nach {1} kopieren", "Copy  to Desktop", std::nullopt},
        {"Copy {0} to {1}", "{0} nach {1} kopieren", "Copy a.txt to ", std::nullopt},
        {"Copy {0} to {1}", "{0} nach {1} kopieren", "Copy a to b to c", "a nach b to c kopieren"},
        {"Copy {0} to {1}", "{1}: {0}, {0}", "Copy x to y", "y: x, x"},
        {"Copy {0} to {1}", "{0} {2} {01} {1", "Copy x to y", "x {2} {01} {1"},
        // A file name that looks like a placeholder is copied, never replaced again.
        {"Copy {0} to {1}", "{0} nach {1} kopieren", "Copy {1} to Desktop", "{1} nach Desktop kopieren"},
        {"Delete {0}?", "{0} löschen?", "Delete ?", std::nullopt},
        // The end literals must not overlap.
        {"ab{0}ba", "X{0}", "aba", std::nullopt},
        {"ab{0}ba", "X{0}", "ab-ba", "X-"},
        // An empty middle literal can never match.
        {"Move {0}{1} now", "{0}/{1}", "Move ab now", std::nullopt},
        // Canonically equivalent spellings match; the capture keeps the text's own bytes.
        {"Caf" + kComposedE + " {0}", "Kaffee {0}", "Caf" + kDecomposedE + " " + kDecomposedE + "t" + kDecomposedE,
         "Kaffee " + kDecomposedE + "t" + kDecomposedE},
        // A literal ending in a base letter does not match the first half of an accented character.
        {"{0} cafe", "{0} Kaffee", "le caf" + kComposedE, std::nullopt},
        {"Open {0}", "{0} öffnen", "Open \xFF\xFE.txt", "\xFF\xFE.txt öffnen"},
    };
    // A capture may not be empty, and every literal must be present: " files" and "Delete ?" fail
    // on the empty capture, "12 filesx" on its trailing text. Where a literal recurs, the first
    // match ends the capture, so "Copy a to b to c" gives {0}="a" and {1}="b to c". "aba" fails
    // "ab{0}ba" because the two end literals would share its middle letter.
    for (const auto& c : cases) {
        const auto compiled = CompiledTemplate::compile(c.source, c.target);
        ASSERT_TRUE(compiled) << c.source;
        EXPECT_EQ(compiled->apply(c.text), c.expected) << c.source << " ← " << c.text;
    }
}

TEST(LanguageCatalog, FindsPlainEntriesByKeyThenEnglishText)
{
    const LoadedLanguageCatalog catalog({{"Open", "Öffnen"}, {"menu.open", "Öffnen…"}, {"Caf" + kComposedE, "Kaffee"}},
                                        {});
    const struct {
        std::optional<std::string_view> key;
        std::string en;
        std::optional<std::string> expected;
    } cases[] = {
        {std::nullopt, "Open", "Öffnen"},
        {"menu.open", "Open", "Öffnen…"},
        {"missing.key", "Open", "Öffnen"},
        {std::nullopt, "open", std::nullopt},
        {std::nullopt, "Caf" + kDecomposedE, "Kaffee"},
        {std::nullopt, "", std::nullopt},
    };
    // Plain entries are found by key first, then by English text; an unknown key falls back to the
    // text, matching is case-sensitive, a decomposed spelling finds the composed entry, and empty
    // text finds nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(catalog.lookup(c.key, c.en), c.expected) << c.en;
    }
    // A default-built catalog is empty and answers nothing.
    EXPECT_TRUE(LoadedLanguageCatalog().empty());
    EXPECT_EQ(LoadedLanguageCatalog().lookup("k", "Open"), std::nullopt);
}

TEST(LanguageCatalog, IndexesTemplatesByPrefixElseSuffix)
{
    const LoadedLanguageCatalog catalog({},
                                        {
                                            {"Copy {0} to {1}", "{0} nach {1} kopieren"}, // prefix "Cop"
                                            {"Go{0}", "Los {0}"},                          // prefix "Go"
                                            {"{0} files", "{0} Dateien"},                  // suffix "les"
                                            {"{0}:{1}ok", "{0} {1} gut"},                  // suffix "ok"
                                            {"a{0}b{1}c", "never"},                        // ends too short
                                            {"{0}", "dropped"},
                                            {"Empty {0}", ""},
                                        });
    // Records each index list's size under its key so the whole index layout can be compared at
    // once.
    std::map<std::string, std::size_t> prefixes, suffixes;
    for (const auto& [key, list] : catalog.byPrefix()) {
        prefixes[key] = list.size();
    }
    for (const auto& [key, list] : catalog.bySuffix()) {
        suffixes[key] = list.size();
    }
    // A template is keyed by up to the first three characters of its leading literal ("Cop",
    // "Go"), otherwise by up to the last three of its trailing literal ("les", "ok"). Templates
    // with one-character ends, one that does not compile and one with an empty target appear in
    // neither index.
    EXPECT_EQ(prefixes, (std::map<std::string, std::size_t>{{"Cop", 1}, {"Go", 1}}));
    EXPECT_EQ(suffixes, (std::map<std::string, std::size_t>{{"les", 1}, {"ok", 1}}));

    const struct {
        std::string en;
        std::optional<std::string> expected;
    } cases[] = {
        {"Copy a.txt to Desktop", "a.txt nach Desktop kopieren"},
        {"Gone", "Los ne"},
        {"3 files", "3 Dateien"},
        {"a:bok", "a b gut"},
        {"axbyc", std::nullopt},
        {"Go", std::nullopt}, // two characters or fewer never reach the templates
        {"Empty box", std::nullopt},
    };
    // "Gone" matches "Go{0}" with the capture "ne", while "Empty box" finds nothing because its
    // template was never indexed.
    for (const auto& c : cases) {
        EXPECT_EQ(catalog.lookup(std::nullopt, c.en), c.expected) << c.en;
    }
}

TEST(LanguageCatalog, MostSpecificTemplateAnswersWithinAList)
{
    const LoadedLanguageCatalog catalog({},
                                        {
                                            {"Copy {0}", "kopiere {0}"},
                                            {"Copy {0} to {1}", "{0} nach {1} kopieren"},
                                            {"Copy {0} to Trash", "{0} in den Papierkorb"},
                                        });
    // Within a single list the heaviest matching template wins: "Copy {0} to Trash" (weight 14)
    // beats "Copy {0} to {1}" (9), which in turn beats "Copy {0}" (5).
    EXPECT_EQ(catalog.lookup(std::nullopt, "Copy a to Trash"), "a in den Papierkorb");
    EXPECT_EQ(catalog.lookup(std::nullopt, "Copy a to b"), "a nach b kopieren");
    EXPECT_EQ(catalog.lookup(std::nullopt, "Copy a"), "kopiere a");
}

TEST(LanguageCatalog, ListOrderBeatsWeightAcrossLists)
{
    // The prefix index answers before the suffix index, and a 3-character list before a 2-character one,
    // however heavy the other template is.
    const LoadedLanguageCatalog catalog({},
                                        {
                                            {"Ab{0}", "light prefix {0}"},
                                            {"Abc{0}", "three {0}"},
                                            {"{0} is a much heavier suffix", "heavy {0}"},
                                        });
    // When "Abc" matches, the three-character list answers even though the suffix template is
    // heavier; with "Abx" only the "Ab" list matches; with neither prefix, the suffix list
    // answers.
    EXPECT_EQ(catalog.lookup(std::nullopt, "Abcd is a much heavier suffix"), "three d is a much heavier suffix");
    EXPECT_EQ(catalog.lookup(std::nullopt, "Abxd is a much heavier suffix"), "light prefix xd is a much heavier suffix");
    EXPECT_EQ(catalog.lookup(std::nullopt, "Xbcd is a much heavier suffix"), "heavy Xbcd");
    // A plain entry always comes first.
    const LoadedLanguageCatalog withPlain({{"Abc1", "plain"}}, {{"Abc{0}", "template {0}"}});
    // An exact plain entry beats the matching template, while other text with the same prefix
    // still reaches the template.
    EXPECT_EQ(withPlain.lookup(std::nullopt, "Abc1"), "plain");
    EXPECT_EQ(withPlain.lookup(std::nullopt, "Abc2"), "template 2");
}

TEST(LanguageCatalog, IndexKeysCompareCanonically)
{
    const LoadedLanguageCatalog catalog({}, {{kComposedE + "t" + kComposedE + " {0}", "Sommer {0}"},
                                            {"{0} caf" + kComposedE, "{0} Kaffee"}});
    // Index keys compare in canonical form, so decomposed text reaches templates stored with
    // composed letters, both when the key comes from the start and when it comes from the end.
    EXPECT_EQ(catalog.lookup(std::nullopt, kDecomposedE + "t" + kDecomposedE + " 2024"), "Sommer 2024");
    EXPECT_EQ(catalog.lookup(std::nullopt, "un caf" + kDecomposedE), "un Kaffee");
}
