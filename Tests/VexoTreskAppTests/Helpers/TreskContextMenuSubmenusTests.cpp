// The row menu's Send To, Compress / Extract and Tags submenus: which entries they hold, and what choosing
// them does to real folders, the transfer queue and the files' tags.
#include <QMenu>

#include <sys/xattr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "Support/ContextMenuTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoTreskApp/Helpers/TreskContextMenuBuilder.h"

namespace {

using vexo::app::TreskContextMenuBuilder;
using vexo::app::test::AppTestModel;
using vexo::app::test::chooseMenuEntry;
using vexo::app::test::menuAction;
using vexo::app::test::menuEntries;
using vexo::app::test::MenuTestModel;
using vexo::app::test::submenuOf;
using vexo::test::TestDir;
using Entries = std::vector<std::string>;

// Reads the user.xdg.tags attribute, at most 255 bytes; any failure, including a file without the
// attribute, gives an empty string.
std::string submenuTestTags(const std::string& path)
{
    char buffer[256] = {};
    const ssize_t size = ::getxattr(path.c_str(), "user.xdg.tags", buffer, sizeof buffer - 1);
    return size < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(size));
}

// True when any queued transfer job carries exactly this title.
bool submenuTestHasJob(const vexo::viewmodel::TreskStudioViewModel& model, const std::string& title)
{
    return std::any_of(model.transferJobs->begin(), model.transferJobs->end(),
                       [&](const TransferJobSnapshot& job) { return job.title() == title; });
}

// Each favourite gets a fresh uuid and the folder kind; only its name and path vary between tests.
FavoritePlace submenuTestFavorite(const std::string& name, const std::string& path)
{
    return FavoritePlace(vexo::uuid::make(), name, path, "folder");
}

// Per test: a left folder with two text files, a zip and a tar.gz that each hold inner.txt, an
// empty right folder, and Desktop, Documents and Downloads in the home folder for Send To.
class ContextSubmenuTest : public ::testing::Test {
protected:
    ContextSubmenuTest()
    {
        dir.makeFile("left/beta.txt", "beta\n");
        dir.makeFile("left/gamma.txt", "gamma\n");
        dir.makeFile("staging/inner.txt", "inside\n");
        // Running zip from inside staging stores inner.txt at the archive's top level; both
        // commands need the zip and tar tools on the path.
        const std::string zip = "cd '" + dir / "staging" + "' && zip -q '" + dir / "left/data.zip" + "' inner.txt";
        const std::string tar = "tar -czf '" + dir / "left/backup.tar.gz" + "' -C '" + dir / "staging" + "' inner.txt";
        EXPECT_EQ(std::system(zip.c_str()), 0);
        EXPECT_EQ(std::system(tar.c_str()), 0);
        dir.makeFolder("right");
        for (const char* folder : {"Desktop", "Documents", "Downloads"}) {
            std::filesystem::create_directories(home + "/" + folder);
        }
        model().setLayoutMode(PaneLayoutMode::dualHorizontal);
        // Four entries: beta.txt, gamma.txt, data.zip and backup.tar.gz.
        EXPECT_TRUE(fixture.show(0, dir / "left", 4));
        EXPECT_TRUE(fixture.show(1, dir / "right", 0));
        // Focusing the left pane makes it the source, and the right pane becomes the opposite pane
        // for Send To.
        model().focusPane(0);
    }
    ~ContextSubmenuTest() override
    {
        // Removes the three folders with whatever the test sent into them, so each test starts
        // from empty home folders.
        for (const char* folder : {"Desktop", "Documents", "Downloads"}) {
            std::filesystem::remove_all(home + "/" + folder);
        }
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return fixture.model(); }

    std::unique_ptr<QMenu> rowMenu()
    {
        return std::unique_ptr<QMenu>(TreskContextMenuBuilder::buildMenu(fixture.pane(0), model(), 0));
    }

    const std::string home = vexo::paths::homeDirectory();
    TestDir dir;
    // Declared after dir, so the model is torn down before the folders it lists are removed.
    MenuTestModel fixture;
};

TEST_F(ContextSubmenuTest, SendToListsFixedPlacesAndSixOtherFavourites)
{
    fixture.select(0, {"beta.txt"});
    auto plain = rowMenu();
    // Seven fixed entries, with — marking the separator between the actions and the home folders.
    const Entries fixed = {"Drop Shelf (Staging Basket)", "Opposite Pane (right)", "Compressed (.zip) Folder", "—",
                           "Desktop (Copy)", "Documents (Copy)", "Downloads (Copy)"};
    // No favourite left: no second separator.
    EXPECT_EQ(menuEntries(*submenuOf(*plain, "Send To")), fixed);

    // Three paths written with a trailing slash, ./ and .. that lead to Desktop, Documents and
    // Downloads; the expected list leaves them out, since those places already have fixed entries.
    std::vector<FavoritePlace> favorites = {
        submenuTestFavorite("Desk", home + "/Desktop/"),
        submenuTestFavorite("Docs", home + "/./Documents"),
        submenuTestFavorite("Loads", home + "/Documents/../Downloads"),
    };
    // Seven more favourites: with the three above dropped, only the first six are shown, so
    // Seventh is cut.
    for (const char* name : {"R&D", "Two", "Three", "Four", "Five", "Six", "Seventh"}) {
        favorites.push_back(submenuTestFavorite(name, dir / name));
    }
    model().favorites = favorites;
    auto withFavorites = rowMenu();
    const QMenu* sendTo = submenuOf(*withFavorites, "Send To");
    EXPECT_EQ(menuEntries(*sendTo), vexo::app::test::joinedEntries({fixed, {"—", "R&D (Copy)", "Two (Copy)",
                                                                            "Three (Copy)", "Four (Copy)",
                                                                            "Five (Copy)", "Six (Copy)"}}));
    // A name from data is shown literally, not as a mnemonic.
    EXPECT_EQ(menuAction(*sendTo, "R&D (Copy)")->text(), QStringLiteral("R&&D (Copy)"));

    // The opposite pane must show a local folder.
    struct Case {
        const char* name;
        PaneLayoutMode layout;
        VirtualLocation opposite;
    };
    const Case cases[] = {
        {"single layout", PaneLayoutMode::single, VirtualLocation::local(dir / "right")},
        {"smart group", PaneLayoutMode::dualHorizontal, VirtualLocation::smartGroup(SmartGroupKind::recentToday)},
        {"This PC", PaneLayoutMode::dualHorizontal, VirtualLocation::thisPC()},
    };
    for (const Case& testCase : cases) {
        model().setLayoutMode(testCase.layout);
        ASSERT_TRUE(fixture.showLocation(1, testCase.opposite));
        auto menu = rowMenu();
        const Entries entries = menuEntries(*submenuOf(*menu, "Send To"));
        EXPECT_EQ(entries[1], "Compressed (.zip) Folder") << testCase.name;
    }
}

TEST_F(ContextSubmenuTest, SendingCopiesAtOnceOrWaitsForAConflictDecision)
{
    // Two files sent to Documents: a job titled after the place is queued at once and both copies
    // arrive.
    fixture.select(0, {"beta.txt", "gamma.txt"});
    auto documents = rowMenu();
    ASSERT_TRUE(chooseMenuEntry(*documents, {"Send To", "Documents (Copy)"}));
    EXPECT_TRUE(submenuTestHasJob(model(), "Send To → Documents"));
    EXPECT_TRUE(AppTestModel::waitFor([&] {
        return std::filesystem::exists(home + "/Documents/beta.txt")
               && std::filesystem::exists(home + "/Documents/gamma.txt");
    }));

    // With asking on, a name already on the Desktop parks the copy for the user's decision.
    std::filesystem::create_directories(home + "/Desktop");
    {
        // A file of the same name already on the Desktop, with other contents.
        std::FILE* existing = std::fopen((home + "/Desktop/beta.txt").c_str(), "w");
        ASSERT_NE(existing, nullptr);
        std::fputs("older\n", existing);
        std::fclose(existing);
    }
    model().settings.modify([](TreskSettings& settings) { settings.askOnConflict = true; });
    const std::size_t jobsBefore = model().transferJobs->size();
    auto desktop = rowMenu();
    ASSERT_TRUE(chooseMenuEntry(*desktop, {"Send To", "Desktop (Copy)"}));
    // The copy waits in pendingConflictTransfer instead of becoming a job, keeping its kind, both
    // sources and the destination for when the user decides.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return model().pendingConflictTransfer->has_value(); }));
    const auto& pending = **model().pendingConflictTransfer;
    EXPECT_EQ(pending.title, "Send To → Desktop");
    EXPECT_EQ(pending.kind, TransferJobKind::copy);
    EXPECT_EQ(pending.sources, (std::vector<std::string>{dir / "left/beta.txt", dir / "left/gamma.txt"}));
    EXPECT_EQ(pending.destination, home + "/Desktop");
    // Parking adds no job and copies nothing, not even gamma.txt, which has no conflict.
    EXPECT_EQ(model().transferJobs->size(), jobsBefore);
    EXPECT_FALSE(std::filesystem::exists(home + "/Desktop/gamma.txt"));

    // To a favourite: its own name in the title, its path as written.
    model().pendingConflictTransfer = std::nullopt;
    model().settings.modify([](TreskSettings& settings) { settings.askOnConflict = false; });
    dir.makeFolder("projects");
    model().favorites = {submenuTestFavorite("Projects", dir / "projects")};
    auto favorite = rowMenu();
    ASSERT_TRUE(chooseMenuEntry(*favorite, {"Send To", "Projects (Copy)"}));
    EXPECT_TRUE(submenuTestHasJob(model(), "Send To → Projects"));
    EXPECT_TRUE(AppTestModel::waitFor([&] { return dir.exists("projects/gamma.txt"); }));
}

TEST_F(ContextSubmenuTest, RowsInsideAnArchiveAreNeverSent)
{
    // An empty inner path opens the archive at its root, which lists one entry, inner.txt.
    ASSERT_TRUE(fixture.showLocation(0, VirtualLocation::archive(dir / "left/data.zip", "")));
    ASSERT_TRUE(AppTestModel::waitFor([&] { return fixture.pane(0).visibleEntries().size() == 1; }));
    fixture.select(0, {"inner.txt"});
    // A fresh menu for each choice; none of the three sends may queue a job or park a conflict.
    for (const char* place : {"Desktop (Copy)", "Documents (Copy)", "Downloads (Copy)"}) {
        auto menu = rowMenu();
        ASSERT_TRUE(chooseMenuEntry(*menu, {"Send To", place}));
    }
    // Lets any queued work run before the checks that nothing happened.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model().transferJobs->empty());
    EXPECT_FALSE(model().pendingConflictTransfer->has_value());
    // The fixture made Desktop, so it exists and must still be empty.
    EXPECT_TRUE(std::filesystem::is_empty(home + "/Desktop"));
}

TEST_F(ContextSubmenuTest, ExtractEntriesOnlyForAFirstSelectedArchiveInAFolder)
{
    const Entries compress = {"Compress as .zip", "Compress as .tar.gz", "Compress as .7z"};
    struct Case {
        const char* name;
        Entries selection;
        Entries expected;
    };
    // Only an archive selected first adds the Extract entries; the folder name drops only the last
    // extension, so backup.tar.gz gives backup.tar/.
    const Case cases[] = {
        {"a zip archive", {"data.zip"}, vexo::app::test::joinedEntries({compress, {"—", "Extract Here", "Extract to 'data/'"}})},
        {"a double extension", {"backup.tar.gz"},
         vexo::app::test::joinedEntries({compress, {"—", "Extract Here", "Extract to 'backup.tar/'"}})},
        {"an archive after a file", {"beta.txt", "data.zip"}, compress},
        {"a file", {"gamma.txt"}, compress},
    };
    for (const Case& testCase : cases) {
        fixture.select(0, testCase.selection);
        auto menu = rowMenu();
        EXPECT_EQ(menuEntries(*submenuOf(*menu, "Compress / Extract")), testCase.expected) << testCase.name;
    }
    fixture.select(0, {"data.zip"});
    model().settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    auto turkish = rowMenu();
    EXPECT_EQ(menuEntries(*submenuOf(*turkish, "Sıkıştır / Çıkar")),
              (Entries{".zip Olarak Sıkıştır", ".tar.gz Olarak Sıkıştır", ".7z Olarak Sıkıştır", "—", "Buraya Çıkar",
                       "'data/' Klasörüne Çıkar"}));
    // Choosing the translated entry must still extract: data/inner.txt appears with the archived
    // text.
    ASSERT_TRUE(chooseMenuEntry(*turkish, {"Sıkıştır / Çıkar", "'data/' Klasörüne Çıkar"}));
    EXPECT_TRUE(AppTestModel::waitFor([&] { return dir.readFile("left/data/inner.txt") == "inside\n"; }));
}

TEST_F(ContextSubmenuTest, CompressingMakesTheArchiveBesideTheSelection)
{
    fixture.select(0, {"beta.txt"});
    auto menu = rowMenu();
    // The archive takes the file's stem and lands in the same folder, so beta.txt gives
    // left/beta.tar.gz.
    ASSERT_TRUE(chooseMenuEntry(*menu, {"Compress / Extract", "Compress as .tar.gz"}));
    EXPECT_TRUE(AppTestModel::waitFor([&] { return dir.exists("left/beta.tar.gz"); }));
}

TEST_F(ContextSubmenuTest, TagsToggleTheSevenColoursOnTheWholeSelection)
{
    fixture.select(0, {"beta.txt", "gamma.txt"});
    auto menu = rowMenu();
    EXPECT_EQ(menuEntries(*submenuOf(*menu, "Tags")),
              (Entries{"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"}));
    // One choice tags both selected files, and the attribute then reads exactly Blue on each.
    ASSERT_TRUE(chooseMenuEntry(*menu, {"Tags", "Blue"}));
    EXPECT_TRUE(AppTestModel::waitFor([&] {
        return submenuTestTags(dir / "left/beta.txt") == "Blue" && submenuTestTags(dir / "left/gamma.txt") == "Blue";
    }));
}

} // namespace
