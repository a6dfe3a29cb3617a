/*
 * Tests VexoLocalizationStore, which finds translations in language packs across an ordered list
 * of folders, plus an optional custom pack of overrides. The fixture's sandbox supplies the
 * program folders, makeStore puts registered folders in front of them, and german resolves a text
 * without a key. Tests cover folder precedence and entry-by-entry merging, compressed .json.lzfse
 * packs, file shapes and names, the parent-then-English lookup chain, caching until reload, custom
 * overrides and their errors, and templates with placeholders. Concurrent lookups while caches are
 * emptied are checked too, and the last tests cover the pack's JSON form and the standard folder
 * locations.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "LocalizationTestSupport.h"
#include "VexoKit/Localization/VexoLocalizationPack.h"
#include "VexoKit/Localization/VexoLocalizationStore.h"
#include "VexoKit/Platform/AtomicFile.h"

using vexo::test::rawLzfse;

namespace {

class VexoLocalizationStoreTest : public ::testing::Test {
protected:
    vexo::test::LocalizationSandbox sandbox;

    // A store that searches the sandbox's folders, with `registered` in front.
    std::unique_ptr<VexoLocalizationStore> makeStore(std::vector<std::string> registered = {}) const
    {
        // Folders given to the constructor are registered first; the program folders are searched
        // after them.
        auto store = std::make_unique<VexoLocalizationStore>(std::move(registered));
        store->setProgramFolders(sandbox.programFolders());
        return store;
    }

    std::string write(const std::string& folder, const std::string& name, std::string_view contents) const
    {
        return sandbox.write(folder + "/" + name, contents);
    }

    static std::string german(const VexoLocalizationStore& store, std::string_view en)
    {
        // No key and an empty third text, so a missing German entry yields the English text
        // itself.
        return store.resolve(std::nullopt, en, "", VexoLanguage::de);
    }
};

std::string flat(const std::string& en, const std::string& text)
{
    // Builds a one-entry flat JSON object mapping the English text to its translation.
    return vexo::json::compact(vexo::json::Value{{en, text}});
}

} // namespace

TEST_F(VexoLocalizationStoreTest, FoldersAreSearchedInTheirOrderOfPrecedence)
{
    const std::string registeredFirst = sandbox.dir() / "registered-1";
    const std::string registeredSecond = sandbox.dir() / "registered-2";
    auto store = makeStore({registeredFirst});
    store->registerSearchDirectory(registeredSecond);
    // A later registration goes in front, so registeredSecond now precedes registeredFirst.
    // Registering registeredFirst again does not move or duplicate it.
    store->registerSearchDirectory(registeredFirst); // already there: keeps its place
    EXPECT_EQ(store->candidateDirectories(),
              (std::vector<std::string>{registeredSecond, registeredFirst, sandbox.customFolder(),
                                        sandbox.resourcesFolder(), sandbox.sharedFolder(), sandbox.developmentFolder()}));

    // Each folder translates "Open" its own way; removing the winner's pack hands over to the next.
    const std::vector<std::string> folders = store->candidateDirectories();
    std::vector<std::string> packs;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        packs.push_back(write(folders[i], "de.json", flat("Open", "Öffnen " + std::to_string(i))));
    }
    // Trace: the first folder's pack wins with "Öffnen 0" and is then deleted. After a reload the
    // second folder's "Öffnen 1" wins, and so on. Once the last pack is gone, the English text is
    // returned.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        store->reloadCatalogs();
        EXPECT_EQ(german(*store, "Open"), "Öffnen " + std::to_string(i)) << folders[i];
        std::remove(packs[i].c_str());
    }
    // Without a reload the cached catalog would still hold the last folder's entry.
    store->reloadCatalogs();
    EXPECT_EQ(german(*store, "Open"), "Open");
}

TEST_F(VexoLocalizationStoreTest, FoldersMergeEntryByEntryAndEmptyTextsNeverHide)
{
    write(sandbox.customFolder(), "de.json",
          "{\"Open\": \"\", \"Close\": \"Schließen (eigen)\", \"Cafe\u0301\": \"Kaffee (eigen)\"}");
    write(sandbox.resourcesFolder(), "de.json",
          R"j({"strings": {"Open": "Öffnen", "Save": ""}, "templates": {"{0} files": ""}})j");
    write(sandbox.sharedFolder(), "de.json",
          R"j({"strings": {"Save": "Sichern", "Close": "Schließen", "Caf\u00e9": "Kaffee"},
              "templates": {"{0} files": "{0} Dateien"}})j");
    // The custom folder's empty "Open" does not hide the resources folder's "Öffnen". The
    // resources folder's empty "Save" and empty template give way to the shared folder's. The
    // custom folder's "Close" wins over the shared one. A flat file and structured packs merge
    // freely.
    auto store = makeStore();
    EXPECT_EQ(german(*store, "Open"), "Öffnen");
    EXPECT_EQ(german(*store, "Save"), "Sichern");
    EXPECT_EQ(german(*store, "Close"), "Schließen (eigen)");
    EXPECT_EQ(german(*store, "3 files"), "3 Dateien");
    // Canonically equal spellings are one entry: the higher folder's wins for both.
    EXPECT_EQ(german(*store, "Caf\u00E9"), "Kaffee (eigen)");
    EXPECT_EQ(german(*store, "Cafe\u0301"), "Kaffee (eigen)");
}

TEST_F(VexoLocalizationStoreTest, CompressedPackHidesThePlainOneUnlessItIsDamaged)
{
    const std::string folder = sandbox.sharedFolder();
    write(sandbox.developmentFolder(), "de.json", flat("Open", "Öffnen (lower folder)"));

    // Within one folder, a readable compressed pack hides the plain one. A damaged file, a
    // non-LZFSE file or one that decompresses to non-JSON falls back to the plain pack beside it.
    // Damaged and alone, it falls to the lower folder. A compressed "{}" is valid, so it still
    // hides the plain pack, and the lookup reaches the lower folder.
    const struct {
        const char* label;
        std::optional<std::string> compressed; // nothing: no .json.lzfse file
        bool plain;
        std::string expected;
    } cases[] = {
        {"compressed only", rawLzfse(flat("Open", "Öffnen (lzfse)")), false, "Öffnen (lzfse)"},
        {"both", rawLzfse(flat("Open", "Öffnen (lzfse)")), true, "Öffnen (lzfse)"},
        {"plain only", std::nullopt, true, "Öffnen (json)"},
        {"damaged beside plain", rawLzfse(flat("Open", "x")).substr(0, 12), true, "Öffnen (json)"},
        {"not LZFSE beside plain", flat("Open", "uncompressed"), true, "Öffnen (json)"},
        {"decompresses to no JSON", rawLzfse("not json"), true, "Öffnen (json)"},
        {"damaged alone", rawLzfse(flat("Open", "x")).substr(0, 12), false, "Öffnen (lower folder)"},
        {"compressed empty object", rawLzfse("{}"), true, "Öffnen (lower folder)"},
    };
    for (const auto& c : cases) {
        // Both files are removed first, so each row sees only the files it writes.
        std::remove((folder + "/de.json.lzfse").c_str());
        std::remove((folder + "/de.json").c_str());
        if (c.compressed) {
            write(folder, "de.json.lzfse", *c.compressed);
        }
        if (c.plain) {
            write(folder, "de.json", flat("Open", "Öffnen (json)"));
        }
        // A new store for each row, so no catalog cached by an earlier row is reused.
        EXPECT_EQ(german(*makeStore(), "Open"), c.expected) << c.label;
    }
}

TEST_F(VexoLocalizationStoreTest, ReadsPacksCompressedByTheReferenceEncoder)
{
    const std::string folder = sandbox.sharedFolder();
    // A fixture compressed outside this code checks that decoding handles real encoder output,
    // including multi-byte characters.
    const auto compressed = vexo::atomicfile::read(vexo::test::fixture("lzfse/medium.json.lzfse"));
    ASSERT_TRUE(compressed);
    write(folder, "de.json.lzfse", *compressed);
    EXPECT_EQ(german(*makeStore(), "Close Folder 81"), "Schließen Ordner 81 — „ä ö ü ß“");
}

TEST_F(VexoLocalizationStoreTest, FileShapesAndWhatTheyContribute)
{
    // A flat object uses every text entry, even "code". An object with a strings map is read as a
    // pack, whose descriptive keys are not entries and whose null members are allowed. A wrong
    // type in a known key, an empty strings map, a non-text value in a flat object, an array,
    // non-JSON and invalid UTF-8 all contribute nothing, so the lower folder's entry shows
    // through.
    const struct {
        const char* label;
        std::string document;
        std::vector<std::pair<std::string, std::string>> expected; // English → German
    } cases[] = {
        {"flat object with a code entry", R"j({"Open": "Öffnen", "code": "x"})j", {{"Open", "Öffnen"}, {"code", "x"}}},
        {"pack with descriptive keys",
         R"j({"code": "de", "nativeName": "Deutsch", "englishName": "German", "isRTL": false, "strings": {"Open": "Öffnen"}})j",
         {{"Open", "Öffnen"}, {"code", "code"}}},
        {"pack with null members", R"j({"code": null, "strings": {"Open": "Öffnen"}, "templates": null})j",
         {{"Open", "Öffnen"}}},
        {"pack with a wrong type", R"j({"isRTL": "no", "strings": {"Open": "Öffnen"}})j",
         {{"Open", "Öffnen (lower folder)"}, {"isRTL", "isRTL"}}},
        {"pack whose maps are empty", R"j({"code": "de", "strings": {}})j", {{"Open", "Öffnen (lower folder)"}}},
        {"flat object with a non-text value", R"j({"Open": "Öffnen", "Count": 3})j", {{"Open", "Öffnen (lower folder)"}}},
        {"array", R"j(["Open", "Öffnen"])j", {{"Open", "Öffnen (lower folder)"}}},
        {"not JSON", "Open = Öffnen", {{"Open", "Öffnen (lower folder)"}}},
        {"invalid UTF-8", "{\"Open\": \"\xC3\"}", {{"Open", "Öffnen (lower folder)"}}},
    };
    // The lower folder's pack is written once; any rejected document shows as "Öffnen (lower
    // folder)".
    write(sandbox.developmentFolder(), "de.json", flat("Open", "Öffnen (lower folder)"));
    for (const auto& c : cases) {
        write(sandbox.sharedFolder(), "de.json", c.document);
        auto store = makeStore();
        for (const auto& [en, expected] : c.expected) {
            EXPECT_EQ(german(*store, en), expected) << c.label << ": " << en;
        }
    }
}

TEST_F(VexoLocalizationStoreTest, OnlyTaggedPackNamesAreRead)
{
    // Only an exact tag followed by ".json" or ".json.lzfse" is read, with case mattering, so none
    // of these names count.
    for (const char* name : {"DE.json", "de.JSON", "de-DE.json", "de.json.bak", "de.lzfse", "German.json"}) {
        write(sandbox.sharedFolder(), name, flat("Open", std::string("wrong file ") + name));
    }
    // makeFolder takes a path relative to the sandbox, hence the prefix and its slash are cut. A
    // folder named de.json must not be read as a pack.
    sandbox.dir().makeFolder((sandbox.customFolder() + "/de.json").substr(sandbox.dir().path().size() + 1));
    write(sandbox.sharedFolder(), "pt-BR.json", flat("Open", "Abrir"));
    write(sandbox.sharedFolder(), "zh-Hans.json", flat("Open", "打开"));
    write(sandbox.sharedFolder(), "en.json", flat("Open", "never English"));
    write(sandbox.sharedFolder(), "tr.json", flat("Open", "never Turkish"));
    auto store = makeStore();
    // German has only wrongly named files and a folder, so the English text comes back.
    EXPECT_EQ(german(*store, "Open"), "Open");
    EXPECT_EQ(store->resolve(std::nullopt, "Open", "Aç", VexoLanguage::ptBR), "Abrir");
    EXPECT_EQ(store->resolve(std::nullopt, "Open", "Aç", VexoLanguage::zhHans), "打开");
    // English and Turkish packs are never read: English returns the English text and Turkish
    // returns the given Turkish text.
    EXPECT_EQ(store->resolve(std::nullopt, "Open", "Aç", VexoLanguage::en), "Open");
    EXPECT_EQ(store->resolve(std::nullopt, "Open", "Aç", VexoLanguage::tr), "Aç");
}

TEST_F(VexoLocalizationStoreTest, LookupChainFallsBackToTheParentThenEnglish)
{
    write(sandbox.sharedFolder(), "pt-BR.json", R"j({"Open": "Abrir", "Close": "Fechar"})j");
    write(sandbox.sharedFolder(), "pt-PT.json", R"j({"Close": "Fechar (PT)"})j");
    write(sandbox.sharedFolder(), "zh-Hans.json", R"j({"templates": {"{0} files": "{0} 个文件"}})j");
    write(sandbox.sharedFolder(), "de.json", R"j({"Open": "Öffnen", "menu.open": "Öffnen…"})j");
    auto store = makeStore();
    // ptPT finds its own entry, then ptBR's, then English. zhHant uses zhHans's template. es has
    // no pack, so English is returned. A key entry wins when present. A missing key falls back to
    // the English text as the lookup, and English ignores keys.
    const struct {
        VexoLanguage language;
        std::optional<std::string_view> key;
        std::string en;
        std::string tr;
        std::string expected;
    } cases[] = {
        {VexoLanguage::ptPT, std::nullopt, "Open", "Aç", "Abrir"},
        {VexoLanguage::ptPT, std::nullopt, "Close", "Kapat", "Fechar (PT)"},
        {VexoLanguage::zhHant, std::nullopt, "3 files", "3 dosya", "3 个文件"},
        {VexoLanguage::es, std::nullopt, "Open", "Aç", "Open"},
        {VexoLanguage::ptBR, std::nullopt, "Save", "Kaydet", "Save"},
        {VexoLanguage::tr, std::nullopt, "Open", "", "Open"},
        {VexoLanguage::de, "menu.open", "Open", "Aç", "Öffnen…"},
        {VexoLanguage::de, "menu.missing", "Open", "Aç", "Öffnen"},
        {VexoLanguage::en, "menu.open", "Open", "Aç", "Open"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->resolve(c.key, c.en, c.tr, c.language), c.expected)
            << VexoLanguages::rawValue(c.language) << ": " << c.en;
    }
    // string gives the same result as resolve with a key.
    EXPECT_EQ(store->string("menu.open", "Open", "Aç", VexoLanguage::de), "Öffnen…");
}

TEST_F(VexoLocalizationStoreTest, ALanguageHasTextsOfItsOwnOnlyWithAPackForItOrItsParent)
{
    write(sandbox.sharedFolder(), "pt-BR.json", R"j({"Open": "Abrir"})j");
    write(sandbox.sharedFolder(), "de.json", R"j({"Open": "Öffnen"})j");
    write(sandbox.sharedFolder(), "fr.json", R"j({})j");
    auto store = makeStore();
    const struct {
        VexoLanguage language;
        bool expected;
    } cases[] = {
        {VexoLanguage::en, true},   {VexoLanguage::tr, true},    {VexoLanguage::de, true},
        {VexoLanguage::ptBR, true}, {VexoLanguage::ptPT, true},  {VexoLanguage::fr, false},
        {VexoLanguage::ar, false},  {VexoLanguage::zhHant, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store->hasTexts(c.language), c.expected) << VexoLanguages::rawValue(c.language);
    }
}

TEST_F(VexoLocalizationStoreTest, CatalogsAreCachedUntilReloaded)
{
    auto store = makeStore();
    // The missing pack is cached, so the pack written next is not seen until reloadCatalogs.
    EXPECT_EQ(german(*store, "Open"), "Open"); // no pack yet: cached as empty
    const std::string pack = write(sandbox.sharedFolder(), "de.json", flat("Open", "Öffnen"));
    EXPECT_EQ(german(*store, "Open"), "Open");
    store->reloadCatalogs();
    EXPECT_EQ(german(*store, "Open"), "Öffnen");

    write(sandbox.sharedFolder(), "de.json", flat("Open", "Aufmachen"));
    EXPECT_EQ(german(*store, "Open"), "Öffnen");
    // Registering a folder also empties the cache, so the rewritten pack is picked up.
    store->registerSearchDirectory(sandbox.dir() / "elsewhere");
    EXPECT_EQ(german(*store, "Open"), "Aufmachen");

    // Preloading reads the pack before the first lookup.
    write(sandbox.sharedFolder(), "fr.json", flat("Open", "Ouvrir"));
    // The pack is read here, so deleting the file before the first lookup does not matter.
    store->preloadIfNeeded(VexoLanguage::fr);
    std::remove((sandbox.sharedFolder() + "/fr.json").c_str());
    EXPECT_EQ(store->resolve(std::nullopt, "Open", "Aç", VexoLanguage::fr), "Ouvrir");
}

TEST_F(VexoLocalizationStoreTest, CustomOverridesWinInEveryLanguage)
{
    write(sandbox.sharedFolder(), "de.json", R"j({"Open": "Öffnen", "Close": "Schließen"})j");
    const std::string overridesFile = write(sandbox.dir().path(), "overrides.json",
                                            R"j({"Open": "Auf!", "Close": "", "menu.save": "Speichern!"})j");
    auto store = makeStore();
    store->loadJSONPack(overridesFile);
    // Overrides apply in every language, English and Turkish included. A key found among the
    // overrides wins, and a missing key falls back to an override for the English text.
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr, VexoLanguage::de, VexoLanguage::ja}) {
        const std::string tag = VexoLanguages::rawValue(language);
        EXPECT_EQ(store->resolve(std::nullopt, "Open", "Aç", language), "Auf!") << tag;
        EXPECT_EQ(store->resolve("menu.save", "Save", "Kaydet", language), "Speichern!") << tag;
        EXPECT_EQ(store->resolve("menu.none", "Open", "Aç", language), "Auf!") << tag;
    }
    // An empty override is skipped.
    EXPECT_EQ(german(*store, "Close"), "Schließen");
    // With the override skipped, Turkish gets the given Turkish text.
    EXPECT_EQ(store->resolve(std::nullopt, "Close", "Kapat", VexoLanguage::tr), "Kapat");

    // Clearing the pack restores the folder packs and English's own text.
    store->clearCustomPack();
    EXPECT_EQ(german(*store, "Open"), "Öffnen");
    EXPECT_EQ(store->resolve(std::nullopt, "Open", "Aç", VexoLanguage::en), "Open");
}

TEST_F(VexoLocalizationStoreTest, CustomPackFormsAndFailures)
{
    const std::string pack = write(sandbox.dir().path(), "pack.json",
                                   R"j({"strings": {"Open": "Auf (pack)"}, "templates": {"{0} files": "{0} Dateien"}})j");
    // The upper-case extension is still recognized as a compressed pack.
    const std::string compressed = write(sandbox.dir().path(), "custom.JSON.LZFSE", rawLzfse(flat("Open", "Auf (lzfse)")));
    auto store = makeStore();

    store->loadJSONPack(pack);
    EXPECT_EQ(german(*store, "Open"), "Auf (pack)");
    EXPECT_EQ(german(*store, "3 files"), "3 files"); // a custom pack's templates are not used
    store->loadJSONPack(compressed);
    EXPECT_EQ(german(*store, "Open"), "Auf (lzfse)");

    const struct {
        const char* label;
        std::string path;
        VexoLocalizationPackError::Kind kind;
    } failures[] = {
        {"missing", sandbox.dir() / "missing.json", VexoLocalizationPackError::Kind::unreadable},
        {"folder", sandbox.dir().makeFolder("folder.json"), VexoLocalizationPackError::Kind::unreadable},
        {"damaged", write(sandbox.dir().path(), "damaged.json.lzfse", "bvx-\x09"),
         VexoLocalizationPackError::Kind::notDecompressible},
        {"not JSON", write(sandbox.dir().path(), "text.json", "Open = Auf"), VexoLocalizationPackError::Kind::notDecodable},
        {"wrong shape", write(sandbox.dir().path(), "wrong.json", R"j({"strings": ["Open"]})j"),
         VexoLocalizationPackError::Kind::notDecodable},
    };
    for (const auto& failure : failures) {
        try {
            store->loadJSONPack(failure.path);
            // Reached only when loadJSONPack returned without throwing.
            ADD_FAILURE() << failure.label << ": no error";
        } catch (const VexoLocalizationPackError& error) {
            EXPECT_EQ(error.kind(), failure.kind) << failure.label;
            EXPECT_EQ(error.path(), failure.path) << failure.label;
        }
        // A failed load keeps the overrides loaded before it.
        EXPECT_EQ(german(*store, "Open"), "Auf (lzfse)") << failure.label << ": overrides kept";
    }
}

TEST_F(VexoLocalizationStoreTest, GermanTemplateTurnsTheSentenceAround)
{
    write(sandbox.sharedFolder(), "de.json",
          R"j({"strings": {"Copy": "Kopieren"},
              "templates": {"Copy {0} to {1}": "{0} nach {1} kopieren", "{0} files": "{0} Dateien"}})j");
    auto store = makeStore();
    // Placeholders take the matching spans and are placed where the German template puts them.
    EXPECT_EQ(german(*store, "Copy a.txt to Desktop"), "a.txt nach Desktop kopieren");
    // An empty span does not fill a placeholder, so the text stays English.
    EXPECT_EQ(german(*store, "Copy  to Desktop"), "Copy  to Desktop");
    EXPECT_EQ(german(*store, "12 files"), "12 Dateien");
    // "files" without a leading number does not match "{0} files".
    EXPECT_EQ(german(*store, "files"), "files");
    EXPECT_EQ(german(*store, "Copy"), "Kopieren");
}

TEST_F(VexoLocalizationStoreTest, LookupsStayConsistentWhileCachesAreEmptied)
{
    write(sandbox.sharedFolder(), "de.json", R"j({"strings": {"Open": "Öffnen"}, "templates": {"{0} files": "{0} Dateien"}})j");
    auto store = makeStore();
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // Four readers look up a string and a template in a loop, counting any result that isn't
        // the German text.
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (german(*store, "Open") != "Öffnen" || german(*store, "7 files") != "7 Dateien") {
                    ++wrong;
                }
            }
        });
    }
    // Each round empties the catalogs and loads, then clears, a custom pack whose only entry is
    // unrelated. Readers must never see a missing translation in between.
    for (int round = 0; round < 200; ++round) {
        store->reloadCatalogs();
        store->loadJSONPack(write(sandbox.dir().path(), "o.json", flat("Other", "Andere")));
        store->clearCustomPack();
    }
    // Readers are stopped and joined before the count is checked, so none is still running.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(VexoLocalizationPack, JsonFormHasAllSixKeysAndRoundTrips)
{
    const VexoLocalizationPack pack{"de", "Deutsch", "German", false, {{"Open", "Öffnen"}}, {{"{0} files", "{0} Dateien"}}};
    // toJson must write all six keys, even for a default-valued field.
    const vexo::json::Value json = pack.toJson();
    for (const char* key : {"code", "nativeName", "englishName", "isRTL", "strings", "templates"}) {
        EXPECT_TRUE(json.contains(key)) << key;
    }
    EXPECT_EQ(VexoLocalizationPack::fromJson(json), pack);
    // An empty object decodes to a default-constructed pack.
    EXPECT_EQ(VexoLocalizationPack::fromJson(vexo::json::Value::object()), VexoLocalizationPack{});
    // Wrong types in known keys, and a top-level array, throw TypeError rather than being skipped.
    for (const char* bad : {R"j({"isRTL": "no"})j", R"j({"code": 1})j", R"j({"strings": {"a": 1}})j", R"j({"templates": []})j", "[]"}) {
        EXPECT_THROW(VexoLocalizationPack::fromJson(vexo::json::parse(bad)), vexo::json::TypeError) << bad;
    }
}

TEST(VexoLocalizationStore, BuiltInFoldersLiveInTheMakersDataFolder)
{
    vexo::test::TestDir dir;
    // XDG_DATA_HOME decides where the shared and custom folders lie.
    vexo::test::ScopedEnv data("XDG_DATA_HOME", (dir / "data").c_str());
    EXPECT_EQ(VexoLocalizationStore::sharedSuiteLocalizationsDirectory(), dir / "data/Vexora/Localizations");
    EXPECT_EQ(VexoLocalizationStore::customLanguagePacksDirectory(), dir / "data/Vexora/Localizations/Custom");

    // The resources folder's Localizations subfolder is taken from this variable.
    vexo::test::ScopedEnv resources("VEXOTRESK_RESOURCES_DIR", (dir / "res").c_str());
    EXPECT_EQ(VexoLocalizationStore::ProgramFolders::standard().resourcesLocalizations, dir / "res/Localizations");
}
