/*
 * Checks how vexoText chooses its result: the English or Turkish text passed in, a language pack
 * from the shared folder, or a custom override pack loaded into the shared store. Each test writes
 * its packs through its own LocalizationSandbox fixture.
 */
#include <gtest/gtest.h>

#include "LocalizationTestSupport.h"
#include "VexoKit/Localization/VexoText.h"

namespace {

class VexoText : public ::testing::Test {
protected:
    vexo::test::LocalizationSandbox sandbox;
};

} // namespace

TEST_F(VexoText, ResolvesThePairOrThePackForTheLanguage)
{
    // A flat pack maps English text to its translation. The de pack instead holds keyed strings
    // and templates whose {0} and {1} slots are filled from the matching English text.
    sandbox.write(sandbox.sharedFolder() + "/pt-BR.json", R"j({"Open": "Abrir"})j");
    sandbox.write(sandbox.sharedFolder() + "/de.json",
                  R"j({"strings": {"menu.open": "Öffnen…"}, "templates": {"Copy {0} to {1}": "{0} nach {1} kopieren"}})j");
    const struct {
        std::string en;
        std::string tr;
        std::optional<std::string_view> key;
        VexoLanguage language;
        std::string expected;
    } cases[] = {
        {"Open", "Aç", std::nullopt, VexoLanguage::en, "Open"},
        {"Open", "Aç", std::nullopt, VexoLanguage::tr, "Aç"},
        {"Open", "", std::nullopt, VexoLanguage::tr, "Open"},
        {"Open", "Aç", std::nullopt, VexoLanguage::de, "Open"},
        {"Open", "Aç", std::nullopt, VexoLanguage::ptPT, "Abrir"},
        {"Open", "Aç", std::nullopt, VexoLanguage::es, "Open"},
        {"Open", "Aç", "menu.open", VexoLanguage::de, "Öffnen…"},
        {"Copy a.txt to Desktop", "a.txt Masaüstü'ne kopyala", std::nullopt, VexoLanguage::de,
         "a.txt nach Desktop kopieren"},
        {"Copy a.txt to Desktop", "a.txt Masaüstü'ne kopyala", std::nullopt, VexoLanguage::tr,
         "a.txt Masaüstü'ne kopyala"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vexoText(c.en, c.tr, c.key, c.language), c.expected)
            << VexoLanguages::rawValue(c.language) << ": " << c.en;
    }
    // The overload without a key falls back to the pt-BR pack in the same way.
    EXPECT_EQ(vexoText("Open", "Aç", VexoLanguage::ptBR), "Abrir");
}

TEST_F(VexoText, CustomOverrideWinsForEveryLanguageButNotWhenEmpty)
{
    const std::string overrides = sandbox.write(sandbox.dir() / "custom.json", R"j({"Open": "Open it", "Close": ""})j");
    // The override pack is loaded after the sandbox files, so its entries take precedence over the
    // pair and the language packs.
    VexoLocalizationStore::shared().loadJSONPack(overrides);
    for (VexoLanguage language : VexoLanguages::allCases()) {
        EXPECT_EQ(vexoText("Open", "Aç", language), "Open it") << VexoLanguages::rawValue(language);
    }
    // An empty override value is skipped, so the Turkish and English texts still come back.
    EXPECT_EQ(vexoText("Close", "Kapat", VexoLanguage::tr), "Kapat");
    EXPECT_EQ(vexoText("Close", "Kapat", VexoLanguage::en), "Close");
}
