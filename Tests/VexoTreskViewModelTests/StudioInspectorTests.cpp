// The inspector's subject and report, the toast's lifetime and log lines, and the live tile as the suite's
// other applications read it from the telemetry folder.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fmt/format.h>

#include "Support/StudioFixture.h"
#include "VexoKit/System/VexoMainThreadMark.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Writes a.txt ("first") and b.txt under home. The optional hook changes the persisted state
// before the model starts.
struct Started : StudioFixture {
    explicit Started(const std::function<void(TreskPersistedState&)>& change = {})
    {
        dir.makeFile("home/a.txt", "first");
        dir.makeFile("home/b.txt", "second, longer");
        TreskPersistedState state = quietState();
        if (change) {
            change(state);
        }
        start(state);
    }
};

} // namespace

// Three inspections are queued for b, a, b. The newest is run first, and its report stays even
// after the two older ones finish.
TEST(StudioInspector, TheLatestSubjectsReportWinsWhateverOrderTheInspectionsEndIn)
{
    Started fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.settle();
    model.inspectEntry(StudioFixture::entryAt(fixture.home + "/a.txt"));
    fixture.settle();
    ASSERT_TRUE(model.inspectionReport->has_value());
    EXPECT_EQ((*model.inspectionReport)->name, "a.txt");

    model.inspectEntry(StudioFixture::entryAt(fixture.home + "/b.txt"));
    model.inspectEntry(StudioFixture::entryAt(fixture.home + "/a.txt"));
    model.inspectEntry(StudioFixture::entryAt(fixture.home + "/b.txt"));
    // All three inspections wait on the userInitiated lane, with the newest at index 2.
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 3u);
    EXPECT_EQ((*model.inspectionReport)->name, "a.txt") << "the previous report stays until the new one arrives";
    // The newest inspection ends first, the older ones after it.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 2));
    // Running the executor delivers the finished inspection's result to the model.
    fixture.executor->runUntilIdle();
    EXPECT_EQ((*model.inspectionReport)->name, "b.txt");
    fixture.settle();
    EXPECT_EQ((*model.inspectionReport)->name, "b.txt");
    EXPECT_EQ((*model.inspectedEntry)->name(), "b.txt");
}

// Each selection comes half a settle delay after the last, so each restarts the wait and none is
// inspected. A full delay after the last one, exactly one inspection is queued, for b.txt.
TEST(StudioInspector, TheSelectionIsInspectedOnceItHasRestedAndThePropertiesTakeItAtOnce)
{
    Started fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.settle();
    model.activePaneIndex = 0;
    model.pane(0).navigate(VirtualLocation::local(fixture.home), true);
    fixture.settle();
    const std::size_t before = fixture.lanes->pending(Lane::userInitiated);

    // Selections closer together than the settling time: none inspected until the last one rests.
    for (const char* name : {"a.txt", "b.txt", "a.txt", "b.txt"}) {
        model.pane(0).selectMatchingPattern(name);
        fixture.executor->advance(TreskStudioViewModel::kInspectionSettleDelay / 2);
    }
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), before);
    fixture.executor->advance(TreskStudioViewModel::kInspectionSettleDelay);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), before + 1);
    ASSERT_TRUE(model.inspectedEntry->has_value());
    EXPECT_EQ((*model.inspectedEntry)->name(), "b.txt");

    // The properties dialog opened before the selection rested shows the selection, not the older subject.
    model.pane(0).selectMatchingPattern("a.txt");
    // Opening properties takes the current selection at once, and the settle timer that follows
    // does not restore an older subject.
    model.openPropertiesSheet();
    EXPECT_EQ((*model.inspectedEntry)->name(), "a.txt");
    fixture.executor->advance(TreskStudioViewModel::kInspectionSettleDelay * 2);
    EXPECT_EQ((*model.inspectedEntry)->name(), "a.txt");
}

// Runs once for an entry inside an archive and once for no selection. In each case the subject is
// recorded at once, and the report, checksum and expected input are cleared. The b.txt inspection
// still queued is dropped when it ends.
TEST(StudioInspector, ArchiveEntriesAndNoSelectionClearTheReportAndTheChecksums)
{
    Started fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.settle();
    const FileEntry inside = StudioFixture::archiveEntry(fixture.home + "/pack.zip", "docs/readme.txt");
    for (const std::optional<FileEntry>& subject : {std::optional<FileEntry>(inside), std::optional<FileEntry>()}) {
        model.inspectEntry(StudioFixture::entryAt(fixture.home + "/a.txt"));
        fixture.settle();
        // A filled checksum report and input make the clearing visible.
        model.checksumReport = FileChecksumReport{fixture.home + "/a.txt", 5, "m", "s1", "s256"};
        model.expectedChecksumInput = std::string("abc");
        model.inspectEntry(StudioFixture::entryAt(fixture.home + "/b.txt")); // cancelled by the next

        model.inspectEntry(subject);
        EXPECT_EQ(*model.inspectedEntry, subject);
        EXPECT_FALSE(model.inspectionReport->has_value());
        EXPECT_FALSE(model.checksumReport->has_value());
        EXPECT_TRUE(model.expectedChecksumInput->empty());
        fixture.settle();
        EXPECT_FALSE(model.inspectionReport->has_value()) << "the cancelled inspection is dropped";
    }
}

// The second toast comes 2 s after the first. At 3199 ms after it, it is still shown, and at 3200
// ms it is gone, so only the latest toast's timer counts.
TEST(StudioInspector, ANewToastReplacesTheOldAndTheBannerGoes3200msAfterTheLatest)
{
    Started fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.settle();
    model.showToast("Copy failed", true);
    EXPECT_EQ(*model.toastMessage, "Copy failed");
    EXPECT_TRUE(*model.toastIsError);
    fixture.executor->advance(std::chrono::seconds(2));
    model.showToast("Copied ✓", false);
    EXPECT_EQ(*model.toastMessage, "Copied ✓");
    EXPECT_FALSE(*model.toastIsError);

    fixture.executor->advance(std::chrono::milliseconds(3199));
    EXPECT_EQ(*model.toastMessage, "Copied ✓") << "the first toast's timer does not clear the second";
    fixture.executor->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(model.toastMessage->has_value());

    // Idle keeps the last flag.
    model.showToast("Disk full", true);
    fixture.executor->advance(TreskStudioViewModel::kToastLifetime);
    EXPECT_FALSE(model.toastMessage->has_value());
    // Clearing the message leaves the error flag as the last toast set it.
    EXPECT_TRUE(*model.toastIsError);

    std::vector<std::pair<VexoLogLevel, std::string>> lines;
    // The test reads the log back as a lane would: reading waits on the disk.
    const vexo::VexoMainThreadMark asTheTest(false);
    for (const VexoLogEntry& entry : model.logger().recentEntries(20, VexoLogLevel::debug)) {
        if (entry.category == "ui") {
            lines.emplace_back(entry.level, entry.message);
        }
    }
    // UI log entries come newest first. Error toasts are logged as warn and others as info, so the
    // first three must match the three toasts in reverse order.
    ASSERT_GE(lines.size(), 3u);
    const std::vector<std::pair<VexoLogLevel, std::string>> expected = {
        {VexoLogLevel::warn, "Disk full"}, {VexoLogLevel::info, "Copied ✓"}, {VexoLogLevel::warn, "Copy failed"}};
    EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 3), expected);
}

// The tile written at start counts two panes and zero entries, because no listing has finished
// yet. After that, neither the listing's end nor a navigation writes a new one.
TEST(StudioInspector, TheConstructedTileCountsNoEntriesYetAndCarriesTheFixedFields)
{
    Started fixture;
    TreskStudioViewModel& model = *fixture.model;
    model.waitForPendingWrites();
    const auto tiles = StudioFixture::tiles(model);
    ASSERT_EQ(tiles.size(), 1u);
    const VexoLiveActivityTile& tile = tiles.front();
    EXPECT_EQ(tile.app, VexoSuiteApp::vexoTresk);
    EXPECT_EQ(tile.senderPID, ::getpid());
    EXPECT_EQ(tile.titleEN, "VexoTresk · home");
    EXPECT_EQ(tile.titleTR, tile.titleEN);
    EXPECT_EQ(tile.primaryMetric, "2P · 0") << "written before the first listing ended";
    EXPECT_FALSE(tile.secondaryMetric.has_value());
    EXPECT_FALSE(tile.progress.has_value());
    EXPECT_EQ(tile.symbolName, "folder.fill.badge.gearshape");
    EXPECT_EQ(tile.tone, VexoLiveActivityTile::Tone::active);
    EXPECT_EQ(tile.priority, 50);

    // Neither the listing's end nor a navigation republishes it.
    fixture.settle();
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    // No tile write is queued after settling and navigating.
    EXPECT_EQ(fixture.lanes->pendingWrites(), 0u);
}

// The single layout gives "1P", the count is pane 0's visible entries, and three shelf URLs give
// "Shelf 3". An empty shelf drops the secondary metric.
TEST(StudioInspector, TheTileCountsShownEntriesTheLayoutAndTheShelf)
{
    Started fixture([](TreskPersistedState& state) { state.settings.defaultLayout = PaneLayoutMode::single; });
    TreskStudioViewModel& model = *fixture.model;
    fixture.settle();
    model.shelfURLs = {fixture.home + "/a.txt", fixture.home + "/b.txt", fixture.home};
    model.publishLiveTile();
    model.waitForPendingWrites();
    VexoLiveActivityTile tile = StudioFixture::tiles(model).at(0);
    EXPECT_EQ(tile.primaryMetric, fmt::format("1P · {}", model.pane(0).visibleEntries().size()));
    EXPECT_EQ(tile.secondaryMetric, "Shelf 3");

    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    model.shelfURLs = {};
    model.publishLiveTile();
    model.waitForPendingWrites();
    tile = StudioFixture::tiles(model).at(0);
    EXPECT_EQ(tile.primaryMetric, "1P · 0");
    EXPECT_TRUE(tile.titleEN.ends_with(VirtualLocation::thisPC().displayTitle())) << tile.titleEN;
    EXPECT_FALSE(tile.secondaryMetric.has_value());

    // A tile that shows nothing new is not written again, whatever its time.
    fixture.executor->advance(std::chrono::seconds(5));
    // The bottom drawer and five seconds change nothing the tile shows, so no write is queued.
    model.showBottomDrawer = true;
    model.publishLiveTile();
    EXPECT_EQ(fixture.lanes->pendingWrites(), 0u);

    // Only the newest of the tiles still waiting is written.
    model.shelfURLs = {fixture.home + "/a.txt"};
    model.publishLiveTile();
    model.shelfURLs = {fixture.home + "/a.txt", fixture.home + "/b.txt"};
    model.publishLiveTile();
    EXPECT_EQ(fixture.lanes->pendingWrites(), 1u);
    model.waitForPendingWrites();
    EXPECT_EQ(StudioFixture::tiles(model).at(0).secondaryMetric, "Shelf 2");
}
