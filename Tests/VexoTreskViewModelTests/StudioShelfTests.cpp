// The shelf (adding, removing, copying and moving it into the active pane, with the state file and the live
// tile), and the hand-off of an item to a sibling application through the real suite bridge.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Support/StudioFixture.h"

using namespace vexo::viewmodel;
using vexo::test::EnvironmentOverride;
using vexo::viewmodel::test::StudioFixture;

namespace {

struct ShelfFixture : StudioFixture {
    std::string work;
    std::string target;

    explicit ShelfFixture(bool askOnConflict = false)
    {
        work = dir.makeFolder("home/work");
        target = dir.makeFolder("home/target");
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            dir.makeFile(std::string("home/work/") + name, std::string("content of ") + name);
        }
        TreskPersistedState state = quietState();
        state.settings.askOnConflict = askOnConflict;
        start(state);
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }
    std::string at(const std::string& name) const { return work + "/" + name; }

    // The shelf as the state file holds it once every queued write is done.
    std::vector<std::string> savedShelf()
    {
        model->waitForPendingWrites();
        const auto state = readState();
        return state ? state->shelfPaths : std::vector<std::string>{"<no state file>"};
    }

    // The shelf count the live tile shows to the rest of the suite.
    std::optional<std::string> tileShelf()
    {
        model->waitForPendingWrites();
        const auto shown = tiles(*model);
        return shown.empty() ? std::optional<std::string>("<no tile>") : shown.front().secondaryMetric;
    }

    void showInPane0(const std::string& folder)
    {
        model->activePaneIndex = 0;
        model->pane(0).navigate(VirtualLocation::local(folder), true);
        settle();
    }

    static bool exists(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }
};

// Waits for a file that a program started in the background writes.
bool appears(const std::string& path)
{
    for (int tries = 0; tries < 400; ++tries) {
        if (ShelfFixture::exists(path)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

} // namespace

TEST(StudioShelf, AddingStandardizesAndAddsEachItemOnce)
{
    ShelfFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.addURLsToShelf({fixture.at("a.txt")});
    EXPECT_EQ(*model.shelfURLs, std::vector<std::string>{fixture.at("a.txt")});
    EXPECT_EQ(*model.toastMessage, "Added 1 item(s) to Shelf");
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_EQ(fixture.savedShelf(), std::vector<std::string>{fixture.at("a.txt")});

    // Spellings with "." and ".." of what is on the shelf add nothing: no drawer change, no save, no toast.
    model.showBottomDrawer = false;
    model.bottomDrawerTab = BottomDrawerTab::terminal;
    model.toastMessage = std::nullopt;
    model.addURLsToShelf({fixture.work + "/sub/../a.txt", fixture.work + "/./a.txt"});
    model.addURLsToShelf({});
    EXPECT_EQ(model.shelfURLs->size(), 1u);
    EXPECT_FALSE(*model.showBottomDrawer);
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::terminal);
    EXPECT_FALSE(model.toastMessage->has_value());
    EXPECT_EQ(fixture.lanes->pendingWrites(), 0u);

    // Three with one known, and a repeat inside the same call: two added, in the order given.
    model.addURLsToShelf({fixture.at("b.txt"), fixture.work + "/x/../a.txt", fixture.at("c.txt"), fixture.at("b.txt")});
    EXPECT_EQ(*model.shelfURLs,
              (std::vector<std::string>{fixture.at("a.txt"), fixture.at("b.txt"), fixture.at("c.txt")}));
    EXPECT_EQ(*model.toastMessage, "Added 2 item(s) to Shelf");
    EXPECT_TRUE(*model.showBottomDrawer);
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::shelf);
    EXPECT_EQ(fixture.savedShelf(), *model.shelfURLs);
    EXPECT_EQ(fixture.tileShelf(), "Shelf 3");

    // The selection of the active pane, in list order; items that do not exist yet are still taken.
    fixture.dir.makeFile("home/target/z.txt");
    fixture.dir.makeFile("home/target/y.txt");
    fixture.showInPane0(fixture.target);
    model.pane(0).selectAll();
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.addSelectionToShelf();
    EXPECT_EQ(*model.toastMessage, "Rafa 2 öğe eklendi");
    EXPECT_EQ(std::vector<std::string>(model.shelfURLs->begin() + 3, model.shelfURLs->end()),
              (std::vector<std::string>{fixture.target + "/y.txt", fixture.target + "/z.txt"}));

    // A restart keeps only what still exists.
    ::unlink(fixture.at("b.txt").c_str());
    model.tearDown();
    model.waitForPendingWrites();
    fixture.model.reset();
    fixture.start(std::nullopt);
    fixture.settle();
    EXPECT_EQ(*fixture.model->shelfURLs,
              (std::vector<std::string>{fixture.at("a.txt"), fixture.at("c.txt"), fixture.target + "/y.txt",
                                        fixture.target + "/z.txt"}));
}

TEST(StudioShelf, RemovingSavesAndRepublishesEvenWhenNothingMatched)
{
    ShelfFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.addURLsToShelf({fixture.at("a.txt"), fixture.at("b.txt")});
    EXPECT_EQ(fixture.tileShelf(), "Shelf 2");
    // Write something else into the state file, so the next save shows.
    fixture.writeState(ShelfFixture::quietState());

    model.toastMessage = std::nullopt;
    model.removeShelfItem(fixture.at("missing.txt"));
    EXPECT_EQ(model.shelfURLs->size(), 2u);
    EXPECT_EQ(fixture.savedShelf(), (std::vector<std::string>{fixture.at("a.txt"), fixture.at("b.txt")}));

    // Plain equality: another spelling of an item on the shelf is not it.
    model.removeShelfItem(fixture.work + "/./a.txt");
    EXPECT_EQ(model.shelfURLs->size(), 2u);
    model.removeShelfItem(fixture.at("a.txt"));
    EXPECT_EQ(*model.shelfURLs, std::vector<std::string>{fixture.at("b.txt")});
    EXPECT_EQ(fixture.savedShelf(), std::vector<std::string>{fixture.at("b.txt")});
    EXPECT_EQ(fixture.tileShelf(), "Shelf 1");
    model.removeShelfItem(fixture.at("b.txt"));
    EXPECT_EQ(fixture.tileShelf(), std::nullopt) << "an empty shelf is not shown on the tile";
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(StudioShelf, ACopyKeepsTheShelfAndAMoveTakesOffWhatItMovedAndTheMissingItems)
{
    ShelfFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string gone = fixture.dir.makeFile("home/work/gone.txt", "soon deleted");
    model.addURLsToShelf({fixture.at("a.txt"), gone, fixture.at("b.txt")});
    ::unlink(gone.c_str());

    // No local folder in the active pane: nothing at all.
    model.activePaneIndex = 0;
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    model.transferShelfToActivePane(false);
    fixture.settle();
    EXPECT_TRUE(model.transferJobs->empty());
    EXPECT_EQ(model.shelfURLs->size(), 3u);

    fixture.showInPane0(fixture.target);
    model.transferShelfToActivePane(false);
    fixture.settle();
    ASSERT_EQ(model.transferJobs->size(), 1u);
    EXPECT_EQ(model.transferJobs->front().title(), "Copy Shelf → target");
    EXPECT_EQ(model.transferJobs->front().kind(), TransferJobKind::copy);
    EXPECT_EQ(model.transferJobs->front().totalItems(), 2);
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "Copy Shelf → target ✓");
    EXPECT_EQ(fixture.dir.readFile("home/target/a.txt"), "content of a.txt");
    EXPECT_TRUE(ShelfFixture::exists(fixture.at("a.txt")));
    EXPECT_EQ(model.shelfURLs->size(), 3u) << "a copy keeps the shelf, the missing item included";

    const std::string other = fixture.dir.makeFolder("home/other");
    fixture.showInPane0(other);
    model.transferShelfToActivePane(true);
    fixture.settle();
    ASSERT_EQ(model.transferJobs->size(), 2u);
    EXPECT_EQ(model.transferJobs->front().title(), "Shelf → other");
    EXPECT_EQ(model.transferJobs->front().kind(), TransferJobKind::move);
    fixture.settle();
    EXPECT_TRUE(ShelfFixture::exists(other + "/a.txt"));
    EXPECT_TRUE(ShelfFixture::exists(other + "/b.txt"));
    EXPECT_FALSE(ShelfFixture::exists(fixture.at("a.txt")));
    EXPECT_TRUE(model.shelfURLs->empty()) << "the moved items and the missing one have left";
    model.waitForPendingWrites();
    EXPECT_TRUE(fixture.savedShelf().empty());
}

TEST(StudioShelf, AParkedMoveKeepsTheShelfUntilItsItemsHaveMoved)
{
    ShelfFixture fixture(true);
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/target/a.txt", "already there");
    model.addURLsToShelf({fixture.at("a.txt"), fixture.at("b.txt")});
    fixture.showInPane0(fixture.target);

    model.transferShelfToActivePane(true);
    fixture.settle();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    const PendingConflictTransfer& pending = **model.pendingConflictTransfer;
    EXPECT_EQ(pending.title, "Shelf → target");
    EXPECT_EQ(pending.kind, TransferJobKind::move);
    EXPECT_EQ(pending.sources, (std::vector<std::string>{fixture.at("a.txt"), fixture.at("b.txt")}));
    EXPECT_EQ(pending.destination, fixture.target);
    EXPECT_TRUE(model.transferJobs->empty());
    EXPECT_EQ(model.shelfURLs->size(), 2u) << "nothing has moved yet";

    // The conflict sheet cancelled: nothing moves, and the shelf keeps both items.
    model.pendingConflictTransfer = std::nullopt;
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/target/a.txt"), "already there");
    EXPECT_TRUE(ShelfFixture::exists(fixture.at("b.txt")));
    EXPECT_EQ(*model.shelfURLs, (std::vector<std::string>{fixture.at("a.txt"), fixture.at("b.txt")}));

    // Skipping the clash moves b.txt only: a.txt stays staged.
    model.transferShelfToActivePane(true);
    fixture.settle();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    model.resolvePendingConflict(ConflictPolicy::skip, false);
    fixture.settle();
    EXPECT_TRUE(ShelfFixture::exists(fixture.target + "/b.txt"));
    EXPECT_EQ(fixture.dir.readFile("home/target/a.txt"), "already there");
    EXPECT_EQ(*model.shelfURLs, (std::vector<std::string>{fixture.at("a.txt")}));
    model.waitForPendingWrites();
    EXPECT_EQ(fixture.savedShelf(), (std::vector<std::string>{fixture.at("a.txt")}));
    model.shelfURLs = std::vector<std::string>();

    // Every item deleted: either transfer empties the shelf, saves it and starts nothing.
    const std::size_t jobs = model.transferJobs->size();
    for (const bool move : {false, true}) {
        const std::string gone = fixture.dir.makeFile(move ? "home/work/m.txt" : "home/work/c2.txt");
        model.addURLsToShelf({gone});
        ::unlink(gone.c_str());
        fixture.writeState(ShelfFixture::quietState());
        model.transferShelfToActivePane(move);
        fixture.settle();
        EXPECT_TRUE(model.shelfURLs->empty()) << move;
        EXPECT_EQ(model.transferJobs->size(), jobs) << move;
        EXPECT_FALSE(model.pendingConflictTransfer->has_value()) << move;
        EXPECT_TRUE(fixture.savedShelf().empty()) << move;
    }
    // An empty shelf does nothing, not even a save.
    model.transferShelfToActivePane(true);
    fixture.settle();
    EXPECT_EQ(fixture.lanes->pendingWrites(), 0u);
}

// The item comes from the given URL, else the selection, else the folder; the bus sibling's tool on the
// search path records what it got, as the sibling would.
TEST(StudioHandOff, TheItemIsTheURLTheSelectionOrTheFolderAndTheToastTellsTheOutcome)
{
    ShelfFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string record = fixture.dir / "albrin.txt";
    fixture.dir.makeFile("bin/vexoalbrin",
                         "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp'\nmv '" + record + ".tmp' '" + record
                             + "'\n",
                         0755);
    const char* searchPath = std::getenv("PATH");
    EnvironmentOverride path("PATH", (fixture.dir / "bin" + ":" + (searchPath ? searchPath : "")).c_str());
    // No desktop entry of any sibling is found outside the test's own folders.
    EnvironmentOverride dataDirs("XDG_DATA_DIRS", fixture.dir.makeFolder("sys").c_str());
    const auto handedOver = [&record]() -> std::string {
        if (!appears(record)) {
            return "<nothing>";
        }
        std::ifstream in(record);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ::unlink(record.c_str());
        return text;
    };

    fixture.showInPane0(fixture.work);
    model.openInSiblingApp(VexoSuiteApp::vexoAlbrin, fixture.target + "/a & b");
    EXPECT_FALSE(model.toastMessage->has_value()) << "the hand-off runs on a lane";
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 1u);
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "Opened in VexoAlbrin");
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_EQ(handedOver(), "index\n" + fixture.target + "/a & b\n--json\n");

    ASSERT_EQ(model.pane(0).selectMatchingPattern("b.txt"), 1u);
    model.openInSiblingApp(VexoSuiteApp::vexoAlbrin, std::nullopt);
    fixture.settle();
    EXPECT_EQ(handedOver(), "index\n" + fixture.at("b.txt") + "\n--json\n");

    model.pane(0).clearSelection();
    model.openInSiblingApp(VexoSuiteApp::vexoAlbrin, std::nullopt);
    fixture.settle();
    EXPECT_EQ(handedOver(), "index\n" + fixture.work + "\n--json\n");

    // Neither installed nor running: an error toast in the model's language.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.openInSiblingApp(VexoSuiteApp::vexoRandel, fixture.at("a.txt"));
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "VexoRandel kurulu değil");
    EXPECT_TRUE(*model.toastIsError);
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::en; });
    model.openInSiblingApp(VexoSuiteApp::vexoRandel, fixture.at("a.txt"));
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "VexoRandel is not installed");

    // No URL, no selection and a This PC tab: nothing to hand over, nothing starts.
    model.toastMessage = std::nullopt;
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    model.openInSiblingApp(VexoSuiteApp::vexoAlbrin, std::nullopt);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
    fixture.settle();
    EXPECT_FALSE(model.toastMessage->has_value());
}
