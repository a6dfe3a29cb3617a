/*
 * Exercises TreskPersistenceStore, which saves a TreskPersistedState as one JSON file, state.json,
 * under a base folder and loads it back. It also covers TreskPersistedState::defaultFavorites,
 * whose entries depend on the home folder. The fixture points HOME at a fresh temporary folder and
 * pins the language to English, and TearDown restores both, so default favourites and settings
 * come out the same on every run. The tests cover exact round trips, the layout of the written
 * file, and which inputs load versus fall back to the default state. They also check that a file
 * which failed to load is renamed to a state.json.corrupt- copy before the first save writes over
 * it.
 */
#include "VexoTreskCore/Services/TreskPersistenceStore.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoAppLogger.h"

namespace {

namespace fs = std::filesystem;
using vexo::json::Value;

// Each test gets a home folder of its own, so the default favourites see only what the test puts there.
class TreskPersistenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous home is read before HOME is changed so that TearDown can put it back
        // exactly.
        savedHome_ = vexo::paths::homeDirectory();
        setenv("HOME", home_.path().c_str(), 1);
        // English is pinned because the favourite names compared below, such as Home and
        // Downloads, are English text.
        VexoLanguages::setCurrent(VexoLanguage::en);
    }
    void TearDown() override
    {
        // Language goes back to following the system and HOME to its saved value, so the next test
        // starts from the process's usual environment.
        VexoLanguages::setFollowSystem();
        setenv("HOME", savedHome_.c_str(), 1);
    }

    // Joins name, path and symbol with '|' so whole favourite lists compare in one EXPECT_EQ,
    // leaving out the ids, which differ on every load.
    std::vector<std::string> names(const std::vector<FavoritePlace>& favorites) const
    {
        std::vector<std::string> result;
        for (const auto& favorite : favorites) {
            result.push_back(favorite.name() + "|" + favorite.path() + "|" + favorite.symbolName());
        }
        return result;
    }

    // Sorted because directory_iterator gives no fixed order; after sorting, "state.json" comes
    // before any "state.json.corrupt-..." name because it is a prefix of it.
    std::vector<std::string> files(const std::string& folder) const
    {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(folder)) {
            result.push_back(entry.path().filename().string());
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    // Asks the VexoTresk logger for up to 500 recent entries at VexoLogLevel::warn and reports
    // whether any message contains the fragment.
    static bool logged(const std::string& fragment)
    {
        for (const auto& entry : VexoAppLogger::shared("VexoTresk").recentEntries(500, VexoLogLevel::warn)) {
            if (entry.message.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Differs from the defaults in several settings and holds non-ASCII names and paths, a path
    // with a space, an empty pane list, a negative date and a fractional date, and template text
    // with a newline, a tab and quotes, so a round trip tests escaping and number precision.
    TreskPersistedState sampleState() const
    {
        TreskSettings settings;
        settings.language = VexoLanguage::tr;
        settings.defaultLayout = PaneLayoutMode::quad;
        settings.gridIconSize = 132.0;
        settings.conflictPolicy = ConflictPolicy::overwriteIfNewer;
        settings.askOnConflict = false;
        settings.columns.showExtension = true;
        return TreskPersistedState{
            settings,
            {FavoritePlace(vexo::uuid::make(), "Çalışma", "/home/u/Çalışma", "folder")},
            {SavedWorkspace(vexo::uuid::make(), "Two", PaneLayoutMode::dualHorizontal,
                            {{"/home/u/a", "/home/u/b c"}, {}}, vexo::Date{795123456.789}),
             SavedWorkspace(vexo::uuid::make(), "One", PaneLayoutMode::single, {}, vexo::Date{-5.25})},
            {"/home/u/shelf/a.txt", "/home/u/shelf/ü.png"},
            {"/home/u/recent", "/tmp"},
            {FileTemplate("md", "Notes", "notes.md", "md", "# Notes\n\t\"quoted\"\n", "doc")}};
    }

    // home_ becomes HOME during each test; base_ is a separate folder where the stores write, so
    // favourites never see the saved file.
    vexo::test::TestDir home_;
    vexo::test::TestDir base_;
    std::string savedHome_;
};

TEST_F(TreskPersistenceStoreTest, FileLocation)
{
    // fileURL is the base folder plus "/state.json"; with no argument the base is dataHome()
    // followed by "/Vexora/VexoTresk".
    EXPECT_EQ(TreskPersistenceStore(base_.path()).fileURL(), base_.path() + "/state.json");
    EXPECT_EQ(TreskPersistenceStore().fileURL(), vexo::paths::dataHome() + "/Vexora/VexoTresk/state.json");
    // Creating a store touches nothing.
    TreskPersistenceStore missing(base_ / "a/b");
    // A base whose parents are missing is not created when the store is made; folders appear only
    // when save runs.
    EXPECT_FALSE(base_.exists("a"));
}

TEST_F(TreskPersistenceStoreTest, DefaultFavoritesFollowTheHomeFolder)
{
    const std::string home = home_.path();
    // These five entries are present whatever exists on disk, including /Applications at the root
    // rather than under home.
    const std::vector<std::string> always = {
        "Home|" + home + "|house.fill",
        "Desktop|" + home + "/Desktop|menubar.dock.rectangle",
        "Downloads|" + home + "/Downloads|arrow.down.circle.fill",
        "Documents|" + home + "/Documents|doc.fill",
        "Applications|/Applications|app.badge.fill",
    };
    EXPECT_EQ(names(TreskPersistedState::defaultFavorites()), always);

    // A Developer folder in home adds a sixth entry with the hammer symbol, placed last.
    home_.makeFolder("Developer");
    auto expected = always;
    expected.push_back("Developer|" + home + "/Developer|hammer.fill");
    EXPECT_EQ(names(TreskPersistedState::defaultFavorites()), expected);

    // Only the first existing candidate counts; a plain file counts as well as a folder.
    home_.makeFile("Projects");
    home_.makeFolder("develop");
    // With Developer, a Projects file and develop all present, develop is the one chosen, so it is
    // tried before the other two.
    expected.back() = "develop|" + home + "/develop|hammer.fill";
    EXPECT_EQ(names(TreskPersistedState::defaultFavorites()), expected);
    fs::remove(home_ / "develop");
    fs::remove(home_ / "Developer");
    // With develop and Developer removed, only the Projects file remains, and it is chosen even
    // though it is not a folder.
    expected.back() = "Projects|" + home + "/Projects|hammer.fill";
    EXPECT_EQ(names(TreskPersistedState::defaultFavorites()), expected);

    home_.makeFolder("Applications");
    // A home Applications folder adds its own entry, shown as ~/Applications, alongside the root
    // /Applications entry.
    expected.push_back("~/Applications|" + home + "/Applications|sparkles.rectangle.stack.fill");
    EXPECT_EQ(names(TreskPersistedState::defaultFavorites()), expected);

    // The user's own folder names from user-dirs.dirs.
    home_.makeFile(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n");
    const std::string savedConfig = vexo::paths::configHome();
    // XDG_CONFIG_HOME points at the test's .config only around this one call and is restored
    // before the checks below run.
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    const auto favorites = TreskPersistedState::defaultFavorites();
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    // The third entry keeps the English name Downloads but takes its path from user-dirs.dirs,
    // with $HOME expanded to the test home.
    EXPECT_EQ(favorites[2].name(), "Downloads");
    EXPECT_EQ(favorites[2].path(), home + "/İndirilenler");
}

TEST_F(TreskPersistenceStoreTest, WithoutAFileLoadGivesTheDefaultStateWithFreshIdentities)
{
    TreskPersistenceStore store(base_.path());
    // Two loads with no file present, to show that each load builds its favourites anew.
    const auto first = store.load();
    const auto second = store.load();
    EXPECT_EQ(first.settings, TreskSettings{});
    EXPECT_EQ(names(first.favorites), names(TreskPersistedState::defaultFavorites()));
    EXPECT_TRUE(first.workspaces.empty() && first.shelfPaths.empty() && first.recentFolderPaths.empty()
                && first.customTemplates.empty());
    EXPECT_EQ(names(first.favorites), names(second.favorites));
    // The names match but the ids differ, so every load makes new favourites with fresh uuids.
    EXPECT_NE(first.favorites[0].id(), second.favorites[0].id());
    // Loading never creates the file; only save writes it.
    EXPECT_FALSE(base_.exists("state.json"));
}

TEST_F(TreskPersistenceStoreTest, SaveAndLoadRoundTripExactly)
{
    // Neither "missing" nor "parents" exists yet, so save must create the whole folder chain.
    TreskPersistenceStore store(base_ / "missing/parents");
    const auto state = sampleState();
    store.save(state);
    // Only state.json remains afterwards, so save leaves no temporary or helper file beside it.
    EXPECT_EQ(files(base_ / "missing/parents"), std::vector<std::string>{"state.json"});
    // Whole-state equality includes the negative and fractional dates and the non-ASCII text, so
    // nothing may drift through the JSON.
    EXPECT_EQ(store.load(), state);
    // A second store on the same file reads the same.
    EXPECT_EQ(TreskPersistenceStore(base_ / "missing/parents").load(), state);
}

TEST_F(TreskPersistenceStoreTest, FileIsPrettyPrintedWithSortedKeysAndNumericDates)
{
    // The Developer folder makes the default favourites six, which is checked below.
    home_.makeFolder("Developer");
    TreskPersistenceStore store(base_.path());
    auto state = TreskPersistedState::defaultState();
    state.workspaces.push_back(SavedWorkspace("E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "W", PaneLayoutMode::quad,
                                              {{"/a"}}, vexo::Date{12.5}));
    store.save(state);
    const std::string text = base_.readFile("state.json");

    // Each top-level key is found by its quoted name; the keys are listed alphabetically, so
    // rising positions prove the file writes them in sorted order.
    std::vector<std::size_t> positions;
    for (const char* key : {"\"customTemplates\"", "\"favorites\"", "\"recentFolderPaths\"", "\"settings\"",
                            "\"shelfPaths\"", "\"workspaces\""}) {
        positions.push_back(text.find(key));
        EXPECT_NE(positions.back(), std::string::npos) << key;
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // Keys inside settings are sorted too, so askOnConflict comes before treatPackagesAsFolders.
    EXPECT_LT(text.find("\"askOnConflict\""), text.find("\"treatPackagesAsFolders\""));
    // A top-level key on its own line after a two-space indent shows the file is pretty-printed.
    EXPECT_NE(text.find("\n  \""), std::string::npos);

    const Value json = vexo::json::parse(text);
    // Exactly six top-level keys, so nothing extra, such as a version field, is written.
    EXPECT_EQ(json.size(), 6u);
    EXPECT_EQ(json["customTemplates"], Value::array());
    ASSERT_EQ(json["favorites"].size(), 6u);
    EXPECT_EQ(json["favorites"][0]["name"], "Home");
    EXPECT_EQ(json["favorites"][0]["path"], home_.path());
    EXPECT_EQ(json["favorites"][0]["symbolName"], "house.fill");
    EXPECT_EQ(json["favorites"][5]["name"], "Developer");
    EXPECT_EQ(json["favorites"][5]["symbolName"], "hammer.fill");
    // Settings holds 23 keys and columns holds six, the same sets that TreskSettingsTests lists
    // for the default value.
    EXPECT_EQ(json["settings"].size(), 23u);
    EXPECT_EQ(json["settings"]["columns"].size(), 6u);
    // createdAt is written as the plain number 12.5, not as formatted text.
    EXPECT_EQ(json["workspaces"][0]["createdAt"], Value(12.5));
    EXPECT_EQ(json["workspaces"][0]["id"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST_F(TreskPersistenceStoreTest, WhatLoadsAndWhatFallsBackToTheDefaultState)
{
    const std::string favorite = R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Mine",
                                      "path": "/mine", "symbolName": "star"})";
    // Builds a full top-level object holding one favourite, one shelf path and one recent path;
    // each case supplies customTemplates and settings and may append extra top-level keys.
    const auto withTop = [&](const std::string& customTemplates, const std::string& settings,
                             const std::string& extra = "") {
        return R"({"customTemplates": )" + customTemplates + R"(, "favorites": [)" + favorite
            + R"(], "recentFolderPaths": ["/r"], "settings": )" + settings
            + R"(, "shelfPaths": ["/s"], "workspaces": [])" + extra + "}";
    };
    // loadsStoredLists true means the stored favourite, shelf and recent lists come through; false
    // means the whole file gives way to the default state, not just the bad part.
    const struct Case {
        std::string text;
        bool loadsStoredLists;
    } cases[] = {
        {withTop("[]", "{}"), true},
        {withTop("[]", R"({"gridIconSize": 96, "unknown": true})", R"(, "version": 3)"), true},
        {withTop("null", "{}"), false},
        {withTop("[]", "null"), false},
        {withTop("[]", R"({"showHiddenFiles": 1})"), false},
        {withTop("[]", R"({"columns": {"showSize": true}})"), false},
        {withTop(R"([{"id": "md"}])", "{}"), false},
        {R"({"favorites": [], "recentFolderPaths": [], "settings": {}, "shelfPaths": [], "workspaces": []})", false},
        {"", false},
        {"[]", false},
        {"{\"customTemplates\": [", false},
    };
    // Each case rewrites state.json and reads it with a new store, so one case's result cannot
    // carry into the next.
    for (const auto& c : cases) {
        base_.makeFile("state.json", c.text);
        const auto loaded = TreskPersistenceStore(base_.path()).load();
        if (c.loadsStoredLists) {
            ASSERT_EQ(loaded.favorites.size(), 1u) << c.text;
            EXPECT_EQ(loaded.favorites[0].name(), "Mine");
            EXPECT_EQ(loaded.shelfPaths, std::vector<std::string>{"/s"});
            EXPECT_EQ(loaded.recentFolderPaths, std::vector<std::string>{"/r"});
        } else {
            EXPECT_EQ(names(loaded.favorites), names(TreskPersistedState::defaultFavorites())) << c.text;
            EXPECT_TRUE(loaded.shelfPaths.empty()) << c.text;
            EXPECT_EQ(loaded.settings, TreskSettings{}) << c.text;
        }
    }
}

TEST_F(TreskPersistenceStoreTest, UnknownKeysAreDroppedByTheNextSave)
{
    // The file holds an unknown settings key and a top-level version key; the rest loads normally.
    base_.makeFile("state.json", R"({"customTemplates": [], "favorites": [], "recentFolderPaths": [],
        "settings": {"gridIconSize": 96, "legacy": 1}, "shelfPaths": [], "workspaces": [], "version": 3})");
    TreskPersistenceStore store(base_.path());
    auto state = store.load();
    EXPECT_EQ(state.settings.gridIconSize, 96.0);
    // Save writes only the keys the store knows, so both unknown keys disappear, and because this
    // file loaded, no corrupt- copy is made.
    store.save(state);
    const Value json = vexo::json::parse(base_.readFile("state.json"));
    EXPECT_FALSE(json.contains("version"));
    EXPECT_FALSE(json["settings"].contains("legacy"));
    EXPECT_EQ(files(base_.path()), std::vector<std::string>{"state.json"});
}

// One bad value makes the whole file load as the default state; saving that state must not destroy
// the user's favourites, workspaces and templates still in the file.
TEST_F(TreskPersistenceStoreTest, AFileThatFailedToLoadIsKeptBeforeTheFirstSave)
{
    auto stored = sampleState().toJson();
    // An unknown layout name is enough to make the whole file fail to load.
    stored["settings"]["defaultLayout"] = "triple";
    const std::string original = vexo::json::prettyPrinted(stored);
    base_.makeFile("state.json", original);

    TreskPersistenceStore store(base_.path());
    auto state = store.load();
    // The file holds two workspaces, yet none load, showing the whole default state was used.
    EXPECT_TRUE(state.workspaces.empty());
    state.shelfPaths = {"/new"};
    // This first save after the failed load first renames the old file aside, then writes the new
    // state.
    store.save(state);

    const auto names = files(base_.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "state.json");
    const std::string kept = names[1];
    ASSERT_TRUE(kept.starts_with("state.json.corrupt-")) << kept;
    const std::string stamp = kept.substr(std::string("state.json.corrupt-").size());
    // The stamp after the prefix is 16 characters long, with 'T' at index 8 and a trailing 'Z'.
    EXPECT_EQ(stamp.size(), 16u) << stamp; // 20260314T091502Z
    EXPECT_EQ(stamp[8], 'T');
    EXPECT_EQ(stamp.back(), 'Z');
    // The kept copy is byte for byte the text that failed to load.
    EXPECT_EQ(base_.readFile(kept), original);
    EXPECT_EQ(store.load(), state);
    // The kept file's name appears in a warning, so the user can find the copy.
    EXPECT_TRUE(logged(kept));

    // Once kept, later saves simply write.
    store.save(state);
    // Still two files: the second save writes over state.json without making another copy.
    EXPECT_EQ(files(base_.path()).size(), 2u);
}

TEST_F(TreskPersistenceStoreTest, KeptCopiesNeverReplaceEachOther)
{
    TreskPersistenceStore store(base_.path());
    // Each round writes new unparsable text, loads it and saves, so each save keeps that round's
    // text aside.
    for (int round = 0; round < 3; ++round) {
        base_.makeFile("state.json", "not json " + std::to_string(round));
        store.load();
        store.save(TreskPersistedState::defaultState());
    }
    std::vector<std::string> contents;
    for (const auto& name : files(base_.path())) {
        if (name != "state.json") {
            contents.push_back(base_.readFile(name));
        }
    }
    std::sort(contents.begin(), contents.end());
    // All three texts survive in separate files, so copy names never collide, even when saves
    // follow each other at once.
    EXPECT_EQ(contents, (std::vector<std::string>{"not json 0", "not json 1", "not json 2"}));
}

// What cannot even be read is kept as it is: a link stays a link, a pipe stays a pipe.
TEST_F(TreskPersistenceStoreTest, AnUnreadableFileIsKeptAsItIs)
{
    const struct Case {
        const char* what;
        std::function<void(const vexo::test::TestDir&)> make;
        // keptType is what symlink_status must report for the kept copy: the link itself, not its
        // missing target, and the pipe still as a FIFO.
        fs::file_type keptType;
    } cases[] = {
        {"dangling link", [](const auto& dir) { dir.makeSymlink("state.json", "elsewhere/state.json"); },
         fs::file_type::symlink},
        {"pipe", [](const auto& dir) { dir.makeFifo("state.json"); }, fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        // Each case uses its own folder so the two kept copies cannot be mixed up.
        vexo::test::TestDir dir;
        c.make(dir);
        TreskPersistenceStore store(dir.path());
        EXPECT_EQ(names(store.load().favorites), names(TreskPersistedState::defaultFavorites())) << c.what;
        const auto state = sampleState();
        store.save(state);
        const auto names = files(dir.path());
        ASSERT_EQ(names.size(), 2u) << c.what;
        EXPECT_TRUE(names[1].starts_with("state.json.corrupt-")) << c.what;
        // symlink_status does not follow links, so a dangling link is reported as a symlink rather
        // than as a missing file.
        EXPECT_EQ(fs::symlink_status(dir / names[1]).type(), c.keptType) << c.what;
        EXPECT_EQ(store.load(), state) << c.what;
    }
}

TEST_F(TreskPersistenceStoreTest, NothingIsKeptWhenThereWasNothingToLose)
{
    // No file, a good file, or a folder where the file should be (the save then fails quietly).
    TreskPersistenceStore store(base_.path());
    // A missing file and then a good file, each followed by a save, leave just state.json.
    store.load();
    store.save(sampleState());
    store.load();
    store.save(sampleState());
    EXPECT_EQ(files(base_.path()), std::vector<std::string>{"state.json"});

    vexo::test::TestDir other;
    // state.json is a folder with a file inside, so the store can neither read it nor write there.
    other.makeFile("state.json/inside", "x");
    TreskPersistenceStore blocked(other.path());
    EXPECT_EQ(names(blocked.load().favorites), names(TreskPersistedState::defaultFavorites()));
    blocked.save(sampleState());
    // No corrupt- copy is made for the folder, and its contents stay as they were.
    EXPECT_EQ(files(other.path()), std::vector<std::string>{"state.json"});
    EXPECT_EQ(other.readFile("state.json/inside"), "x");
}

TEST_F(TreskPersistenceStoreTest, SavingIntoAnUnusableFolderFailsQuietly)
{
    base_.makeFile("occupied", "plain file");
    // The base path is a plain file, so no folder for state.json can be made under it.
    TreskPersistenceStore store(base_ / "occupied");
    store.save(sampleState());
    // save throws nothing into the test and leaves the plain file's text unchanged, and a later
    // load gives the default favourites.
    EXPECT_EQ(base_.readFile("occupied"), "plain file");
    EXPECT_EQ(names(store.load().favorites), names(TreskPersistedState::defaultFavorites()));
}

// JSON carries only Unicode text, but Linux paths are bytes: such an entry is left out (and logged) while
// everything else is saved, instead of every later save writing an altered or unreadable file.
TEST_F(TreskPersistenceStoreTest, EntriesThatAreNotUtf8AreLeftOutOfTheFile)
{
    // The byte 0xE9 on its own is not valid UTF-8, so this path cannot be written as JSON text.
    const std::string bad = base_.path() + "/caf\xE9";
    auto state = sampleState();
    state.shelfPaths = {"/good", bad};
    state.recentFolderPaths = {bad, "/recent"};
    // Bad bytes are placed in every kind of entry: shelf and recent paths, a favourite's name and
    // path, a pane path, a workspace name and template content.
    state.favorites.push_back(FavoritePlace(vexo::uuid::make(), "caf\xE9", bad, "folder"));
    state.workspaces[0].setPanePaths({{"/home/u/a", bad}, {bad}});
    state.workspaces.push_back(SavedWorkspace(vexo::uuid::make(), "caf\xE9", PaneLayoutMode::single, {}, {}));
    state.customTemplates.push_back(FileTemplate("bin", "Binary", "a.bin", "bin", "\xFF\xFE", "doc"));

    TreskPersistenceStore store(base_.path());
    store.save(state);
    const auto loaded = store.load();

    auto expected = sampleState();
    // Only the entries holding bad bytes are left out; in the first workspace just the bad pane
    // paths go, leaving the second pane empty instead of removing it.
    expected.favorites = {state.favorites[0]};
    expected.workspaces = {state.workspaces[0], state.workspaces[1]};
    expected.workspaces[0].setPanePaths({{"/home/u/a"}, {}});
    expected.shelfPaths = {"/good"};
    expected.recentFolderPaths = {"/recent"};
    expected.settings = state.settings;
    EXPECT_EQ(loaded, expected);
    // The log shows the path with U+FFFD in place of the bad byte.
    EXPECT_TRUE(logged(base_.path() + "/caf\uFFFD"));
    // The template is reported by its name, Binary, since its content cannot be shown.
    EXPECT_TRUE(logged("Binary"));

    // Later saves go on working.
    expected.shelfPaths.push_back("/later");
    // The earlier partial save leaves nothing behind that stops later saves from writing and
    // reading back fully.
    store.save(expected);
    EXPECT_EQ(store.load(), expected);
}

} // namespace
