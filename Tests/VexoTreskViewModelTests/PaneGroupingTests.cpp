// The grouping of the shown rows: a small folder's made at once, a large one's on a lane, where the newest
// request wins and its groups replace the old ones in one announcement.
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Support/PaneFixture.h"
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::PaneFixture;

namespace {

// Lists a folder of empty files whose extensions cycle through six kinds, then counts grouping
// announcements; the observer is added only after the listing settles, so the listing's own
// changes are not counted.
struct GroupedFolder : PaneFixture {
    int groupingNotices = 0;
    ObserverToken watching;

    explicit GroupedFolder(int files)
    {
        const char* extensions[] = {".txt", ".png", ".mp3", ".zip", ".cpp", ".bin"};
        for (int index = 0; index < files; ++index) {
            // The temporary stream creates an empty file; with index % 6, twelve files give two of
            // each extension.
            std::ofstream(dir.path() + "/entry" + std::to_string(index) + extensions[index % 6]);
        }
        open(dir.path());
        pane->reload();
        settle();
        watching = pane->addObserver([this](PaneProperty property) {
            // The comparison adds 1 only for the grouping property.
            groupingNotices += property == PaneProperty::grouping;
        });
    }

    // Sums entries over all groups, to show that grouping lost no row.
    std::size_t groupedRows() const
    {
        std::size_t count = 0;
        for (const FileEntryGroup& group : pane->grouping()->groups) {
            count += group.entries.size();
        }
        return count;
    }
};

} // namespace

TEST(PaneGrouping, ASmallFolderIsGroupedAtOnce)
{
    GroupedFolder folder(12);
    TreskPaneState& pane = *folder.pane;
    pane.updateGroupBy(ExplorerGroupBy::kindCategory);
    pane.requestGrouping(VexoLanguage::en);

    // Twelve rows are grouped on the spot: no lane job is queued and exactly one announcement is
    // made.
    EXPECT_EQ(folder.lanes->pending(Lane::userInitiated), 0u);
    EXPECT_EQ(folder.groupingNotices, 1);
    EXPECT_EQ(pane.grouping()->groupBy, ExplorerGroupBy::kindCategory);
    EXPECT_EQ(pane.grouping()->groups, pane.groupedEntries(VexoLanguage::en));
}

TEST(PaneGrouping, ALargeFolderIsGroupedOnALaneAndAppliedInOneChange)
{
    GroupedFolder folder(50'000);
    TreskPaneState& pane = *folder.pane;
    ASSERT_EQ(pane.visibleEntries().size(), 50'000u);
    pane.updateGroupBy(ExplorerGroupBy::kindCategory);
    pane.requestGrouping(VexoLanguage::tr);

    // Nothing made on the main thread: the old (empty) grouping stays until the lane's work comes back.
    EXPECT_EQ(folder.lanes->pending(Lane::userInitiated), 1u);
    // Draining the main thread before the lane job runs leaves the old grouping in place.
    folder.executor->runUntilIdle();
    EXPECT_EQ(folder.groupingNotices, 0);
    EXPECT_EQ(pane.grouping()->groupBy, ExplorerGroupBy::none);
    EXPECT_TRUE(pane.grouping()->groups.empty());

    ASSERT_TRUE(folder.lanes->runJob(Lane::userInitiated));
    // The lane job has finished, but its result is applied only when the main thread runs the
    // completion.
    EXPECT_EQ(folder.groupingNotices, 0);
    folder.executor->runUntilIdle();
    EXPECT_EQ(folder.groupingNotices, 1);
    EXPECT_EQ(pane.grouping()->groupBy, ExplorerGroupBy::kindCategory);
    EXPECT_EQ(pane.grouping()->language, VexoLanguage::tr);
    EXPECT_EQ(folder.groupedRows(), 50'000u);
    EXPECT_EQ(pane.grouping()->groups, pane.groupedEntries(VexoLanguage::tr));
}

TEST(PaneGrouping, TheNewestGroupingWinsWhicheverLaneWorkEndsFirst)
{
    GroupedFolder folder(50'000);
    TreskPaneState& pane = *folder.pane;
    for (const bool olderEndsFirst : {true, false}) {
        SCOPED_TRACE(olderEndsFirst ? "older ends first" : "newer ends first");
        folder.groupingNotices = 0;
        pane.updateGroupBy(ExplorerGroupBy::kindCategory);
        pane.requestGrouping(VexoLanguage::en);
        pane.updateGroupBy(ExplorerGroupBy::sizeBucket);
        pane.requestGrouping(VexoLanguage::en);
        ASSERT_EQ(folder.lanes->pending(Lane::userInitiated), 2u);

        // Index 0 is the older request and 1 the newer; once one runs, the other sits at index 0.
        ASSERT_TRUE(folder.lanes->runJob(Lane::userInitiated, olderEndsFirst ? 0 : 1));
        folder.executor->runUntilIdle();
        ASSERT_TRUE(folder.lanes->runJob(Lane::userInitiated, 0));
        folder.executor->runUntilIdle();

        // Only the newest result is announced; the superseded one is dropped whether it ends first
        // or last.
        EXPECT_EQ(folder.groupingNotices, 1);
        EXPECT_EQ(pane.grouping()->groupBy, ExplorerGroupBy::sizeBucket);
        EXPECT_EQ(pane.grouping()->groups, pane.groupedEntries(VexoLanguage::en));
        // Runs whatever work is left so the next pass starts from a quiet pane.
        folder.settle();
    }
}
