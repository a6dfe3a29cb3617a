// The drawer's Transfers tab over real copies on the manual executor and lanes: the detail line's pieces, a
// finished, a cancelled and a failed copy, rows kept and updated in place by job, and the 25 newest.
#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Views/Drawer/DrawerTestSupport.h"
#include "VexoTreskApp/Views/Drawer/DrawerTabButton.h"
#include "VexoTreskApp/Views/Drawer/TransferDetailLine.h"
#include "VexoTreskApp/Views/Drawer/TransferJobRow.h"
#include "VexoTreskApp/Views/Drawer/TransfersDrawerTab.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace {

using vexo::app::TransferJobRow;
using vexo::app::TransfersDrawerTab;
using vexo::app::transferDetailLine;
using vexo::app::test::DrawerFixture;
using vexo::app::test::setDrawerLanguage;
using vexo::viewmodel::BottomDrawerTab;

// The helper takes completed counts before totals, but the snapshot takes each total before its
// completed value, so the arguments are swapped on the way through. The id, kind, title and time
// are fixed for every case.
TransferJobSnapshot transfersTestJob(std::int64_t completedItems, std::int64_t totalItems, std::int64_t completedBytes,
                                     std::int64_t totalBytes, double rate, bool clone,
                                     TransferJobStatus status = TransferJobStatus::running())
{
    return TransferJobSnapshot("00000000-0000-4000-8000-0000000000B1", TransferJobKind::copy, "Copy", totalItems,
                               completedItems, totalBytes, completedBytes, "", rate, clone, std::move(status),
                               vexo::Date::fromUnixSeconds(0));
}

// Pane 0 on home/work with its files, the copies going to home/target.
struct TransfersFixture : DrawerFixture {
    // Made after the DrawerFixture base has built home/work and started the studio, because base
    // constructors run before member initialisers.
    std::string target = studio.dir.makeFolder("home/target");

    TransfersDrawerTab& tab() { return *drawer->transfersContent(); }
    void copy(const std::vector<std::string>& names, const std::string& title = "Copy")
    {
        std::vector<std::string> sources;
        for (const std::string& name : names) {
            sources.push_back(at(name));
        }
        // Sources are the names joined under home/work, whether or not they exist. A missing one
        // is how the failed-copy test gets its failure.
        model().executeTransfer(TransferJobKind::copy, title, sources, target, ConflictPolicy::keepBoth);
    }
};

// Running means all four at once: the circling-arrows symbol, the cancel button and progress bar
// shown, and the failure label hidden.
bool transfersTestShowsRunning(const TransferJobRow& row)
{
    return row.statusSymbolName() == "arrow.triangle.2.circlepath" && !row.cancelButton()->isHidden()
        && !row.progressBar()->isHidden() && row.failureLabel()->isHidden();
}

} // namespace

TEST(DrawerTransfers, TheDetailLineShowsOnlyThePiecesThatSaySomething)
{
    struct Case {
        const char* name;
        TransferJobSnapshot job;
        std::string line;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // From these cases: the bytes piece is left out when the total is 0, and a rate shows only
    // above 1024 B/s. Units are decimal, so 1,500,000 B is "1.5 MB" and 9.2e18 B/s is 9,200,000
    // TB/s. A rate that is NaN, infinite or beyond the largest 64-bit integer (about 9.22e18) is
    // dropped. The clone mark always comes last.
    const Case cases[] = {
        {"counts only", transfersTestJob(0, 3, 0, 0, 0, false), "0/3"},
        {"counts and the clone", transfersTestJob(2, 2, 0, 0, 0, true), "2/2 · Reflink Clone ⚡"},
        {"1,024 B/s is not shown", transfersTestJob(1, 2, 10, 20, 1024, false), "1/2 · 10 B / 20 B"},
        {"1,025 B/s is", transfersTestJob(1, 2, 10, 20, 1025, false), "1/2 · 10 B / 20 B · 1.0 KB/s"},
        {"the whole line", transfersTestJob(3, 10, 1500000, 4000000, 800000, true),
         "3/10 · 1.5 MB / 4.0 MB · 800.0 KB/s · Reflink Clone ⚡"},
        {"a rate that is not a number", transfersTestJob(1, 1, 5, 5, nan, false), "1/1 · 5 B / 5 B"},
        {"an endless rate", transfersTestJob(1, 1, 5, 5, infinity, false), "1/1 · 5 B / 5 B"},
        {"a rate beyond 64 bits", transfersTestJob(1, 1, 5, 5, 1e19, false), "1/1 · 5 B / 5 B"},
        {"the largest rate that fits", transfersTestJob(1, 1, 5, 5, 9.2e18, false), "1/1 · 5 B / 5 B · 9200000.00 TB/s"},
    };
    // Each failure carries the case's name so a broken piece can be found.
    for (const Case& check : cases) {
        EXPECT_EQ(transferDetailLine(check.job), check.line) << check.name;
    }
    // The same line whatever the status.
    for (TransferJobStatus status : {TransferJobStatus::completed(), TransferJobStatus::cancelled(),
                                     TransferJobStatus::failed("x"), TransferJobStatus::queued()}) {
        // Completed, cancelled, failed and queued jobs give the same line as a running one; the
        // status does not enter the line.
        EXPECT_EQ(transferDetailLine(transfersTestJob(3, 10, 1500000, 4000000, 800000, true, status)),
                  "3/10 · 1.5 MB / 4.0 MB · 800.0 KB/s · Reflink Clone ⚡");
    }
}

TEST(DrawerTransfers, AnEmptyQueueShowsItsTextInBothLanguages)
{
    TransfersFixture fixture;
    EXPECT_FALSE(fixture.tab().emptyLabel()->isHidden());
    EXPECT_TRUE(fixture.tab().rows().empty());
    EXPECT_EQ(fixture.tab().emptyLabel()->text(), "No recent copy, move, or archive transfers.");
    // The language switch must change the text of the same empty label, without a rebuild.
    setDrawerLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(fixture.tab().emptyLabel()->text(), QString::fromUtf8("Henüz kopyalama, taşıma veya arşiv aktarımı yok."));
}

TEST(DrawerTransfers, ARealCopyRunsThenEndsCompletedInTheSameRow)
{
    TransfersFixture fixture;
    // 3 × 1024 × 1024 = 3,145,728 bytes, which the decimal detail line shows as "3.1 MB".
    fixture.studio.dir.makeFileOfSize("home/work/big.bin", 3 * 1024 * 1024);
    // The copy only starts on the manual executor. Until settle, its row shows the running look at
    // "0/1" with progress 0.
    fixture.copy({"big.bin"}, "Copy 1 → target");
    ASSERT_EQ(fixture.tab().rows().size(), 1u);
    TransferJobRow* row = fixture.tab().rows().front();
    EXPECT_TRUE(fixture.tab().emptyLabel()->isHidden());
    EXPECT_TRUE(transfersTestShowsRunning(*row));
    EXPECT_EQ(row->titleLabel()->text(), QString::fromUtf8("Copy 1 → target"));
    EXPECT_EQ(row->detailLabel()->text(), "0/1");
    EXPECT_EQ(row->progressBar()->value(), 0);
    EXPECT_EQ(row->cancelButton()->text(), "Cancel");
    // The tab button counts the jobs in the list; here there is one.
    EXPECT_EQ(fixture.drawer->tabButton(BottomDrawerTab::transfers)->text(), "Transfers (1)");

    // Runs the executor and lanes until the copy has finished and reported.
    fixture.settle();
    ASSERT_EQ(fixture.tab().rows().size(), 1u);
    // Same pointer and rowsMade still 1: the finished status redraws the existing row instead of
    // building a new one.
    EXPECT_EQ(fixture.tab().rows().front(), row) << "updated in place";
    EXPECT_EQ(fixture.tab().rowsMade(), 1);
    EXPECT_EQ(row->job()->status().state(), TransferJobStatus::State::completed);
    EXPECT_EQ(row->statusSymbolName(), "checkmark.circle.fill");
    EXPECT_TRUE(row->cancelButton()->isHidden());
    EXPECT_TRUE(row->progressBar()->isHidden());
    // Only the start is checked, because a rate piece may follow the byte counts.
    EXPECT_TRUE(row->detailLabel()->text().startsWith("1/1 · 3.1 MB / 3.1 MB")) << row->detailLabel()->text().toStdString();
    EXPECT_EQ(fixture.studio.dir.readFile("home/target/big.bin").size(), 3u * 1024 * 1024);
}

TEST(DrawerTransfers, AfterCancelTheRowKeepsItsRunningLookUntilTheModelReports)
{
    TransfersFixture fixture;
    fixture.studio.dir.makeFileOfSize("home/work/held.bin", 1024 * 1024);
    fixture.copy({"held.bin"});
    TransferJobRow* row = fixture.tab().rows().front();
    setDrawerLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(row->cancelButton()->text(), QString::fromUtf8("İptal"));
    // The click only asks the model to cancel. The copy is held on its lane, so neither the model
    // nor the row changes yet.
    QTest::mouseClick(row->cancelButton(), Qt::LeftButton);
    // The copy is held on its lane: nothing has reported yet.
    EXPECT_TRUE(transfersTestShowsRunning(*row));
    // The model's only job still reads running right after the click.
    EXPECT_EQ(fixture.model().transferJobs->front().status().state(), TransferJobStatus::State::running);

    // Settling lets the lane report the cancellation, and the same row then takes the cancelled
    // look.
    fixture.settle();
    EXPECT_EQ(fixture.tab().rows().front(), row);
    EXPECT_EQ(row->job()->status().state(), TransferJobStatus::State::cancelled);
    EXPECT_EQ(row->statusSymbolName(), "xmark.circle");
    EXPECT_TRUE(row->cancelButton()->isHidden());
    EXPECT_TRUE(row->progressBar()->isHidden());
    // The cancelled copy left nothing in home/target.
    EXPECT_FALSE(fixture.studio.dir.exists("home/target/held.bin"));
}

TEST(DrawerTransfers, AFailedCopyShowsItsMessageAndNoCancel)
{
    TransfersFixture fixture;
    // vanished.txt was never made, so once settled the copy fails.
    fixture.copy({"vanished.txt"});
    fixture.settle();
    TransferJobRow* row = fixture.tab().rows().front();
    ASSERT_EQ(row->job()->status().state(), TransferJobStatus::State::failed);
    EXPECT_EQ(row->statusSymbolName(), "exclamationmark.triangle.fill");
    EXPECT_FALSE(row->failureLabel()->isHidden());
    // The failure label shows the status's message as it stands.
    EXPECT_EQ(row->failureLabel()->text().toStdString(), row->job()->status().failureMessage());
    EXPECT_TRUE(row->failureLabel()->text().contains("vanished.txt"));
    EXPECT_TRUE(row->cancelButton()->isHidden());
    EXPECT_TRUE(row->progressBar()->isHidden());
}

TEST(DrawerTransfers, ProgressUpdatesTheRowInPlaceAndATwentySixthJobDropsTheOldest)
{
    TransfersFixture fixture;
    fixture.studio.dir.makeFile("home/work/a.txt", "a");
    // Nothing is settled inside the loop, so all 25 jobs stay in the list and each gets its own
    // row.
    for (int index = 0; index < 25; ++index) {
        fixture.copy({"a.txt"}, "Job " + std::to_string(index));
    }
    ASSERT_EQ(fixture.tab().rows().size(), 25u);
    // The model keeps jobs newest first: the back is the oldest and the front the newest.
    const std::string oldest = fixture.model().transferJobs->back().id();
    const std::string newest = fixture.model().transferJobs->front().id();
    TransferJobRow* newestRow = fixture.tab().row(newest);
    // Rows follow the same order, newest at the top.
    EXPECT_EQ(fixture.tab().rows().front(), newestRow);

    // A coalesced progress report: the same row, its numbers redrawn.
    fixture.model().transferJobs.modify([](std::vector<TransferJobSnapshot>& jobs) {
        // Progress is written straight into the model's newest job, without running its copy.
        jobs.front().setTotalBytes(4000000);
        jobs.front().setCompletedBytes(1000000);
        jobs.front().setBytesPerSecond(2e6);
    });
    EXPECT_EQ(fixture.tab().row(newest), newestRow);
    EXPECT_EQ(fixture.tab().rowsMade(), 25);
    // A quarter of the bytes gives 250, so the bar counts 1000 steps for a whole job.
    EXPECT_EQ(newestRow->progressBar()->value(), 250);
    // 1,000,000 of 4,000,000 bytes and 2e6 B/s read as 1.0 MB, 4.0 MB and 2.0 MB/s. The items stay
    // at 0/1.
    EXPECT_EQ(newestRow->detailLabel()->text(), "0/1 · 1.0 MB / 4.0 MB · 2.0 MB/s");

    // The 26th job pushes the list past 25, so the oldest job and its row go while the count stays
    // at 25.
    fixture.copy({"a.txt"}, "Job 25");
    ASSERT_EQ(fixture.tab().rows().size(), 25u);
    EXPECT_EQ(fixture.tab().row(oldest), nullptr);
    EXPECT_EQ(fixture.tab().rows().front()->titleLabel()->text(), "Job 25");
    EXPECT_EQ(fixture.tab().rows()[1], newestRow);
    // Only one row was made for the new job; the 24 rows that stayed were kept as they were.
    EXPECT_EQ(fixture.tab().rowsMade(), 26);
    EXPECT_EQ(fixture.drawer->tabButton(BottomDrawerTab::transfers)->text(), "Transfers (25)");
    // Runs the queued copies before the fixture is torn down.
    fixture.settle();
}
