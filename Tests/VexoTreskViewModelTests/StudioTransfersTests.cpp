// Copy and move to the other pane, the conflict gate with its parked request, and the transfer jobs:
// their list, progress, end states, undo records and toasts, on real files.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::pretendClone;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Builds a work folder holding a.txt, b.txt and c.txt, with content "content of <name>", and opens
// it in pane 0 and Documents in pane 1. `documents` is built with the / operator rather than
// makeFolder, so until a test writes into it, it only names a path.
struct TransferFixture : StudioFixture {
    std::string work;
    std::string documents;

    // `change` runs after the fixture's own defaults, so a test can override them, for example by
    // turning askOnConflict back on.
    explicit TransferFixture(const std::function<void(TreskSettings&)>& change = {})
    {
        work = dir.makeFolder("home/work");
        documents = dir / "home/Documents";
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            dir.makeFile(std::string("home/work/") + name, std::string("content of ") + name);
        }
        TreskPersistedState state = quietState();
        // With asking off, a clash is settled at once by the configured policy and no request is
        // parked; the conflict-gate tests turn it back on through `change`.
        state.settings.askOnConflict = false;
        if (change) {
            change(state.settings);
        }
        // start creates the model, so it must come before the pane navigation below.
        start(state);
        // Pane 0 shows the work folder, pane 1 (the other one) Documents.
        model->pane(0).navigate(VirtualLocation::local(work), true);
        model->pane(1).navigate(VirtualLocation::local(documents), true);
        // Lets both navigations finish, so a test can select entries in pane 0 without settling
        // first.
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }

};

// Clones like pretendClone, except the second file: there it first runs `onSecondClone`, then fails as on
// a file system without reflinks, so that file goes on to be streamed.
std::function<void()> onSecondClone;
// This counter is shared by every test that installs the clone hook, so each such test resets it
// first.
int cloneCalls = 0;

// The first call goes to pretendClone. The second calls onSecondClone and returns EOPNOTSUPP, so
// that file falls back to streaming. Later calls go to pretendClone again. Copying a, b and c
// gives: call 1 clones a, call 2 runs the hook for b and then streams b, call 3 clones c.
int cloneCallingBackOnTheSecond(int sourceFd, int targetFd)
{
    // The pre-increment means the first call sees 1 and the second sees 2.
    if (++cloneCalls == 2) {
        onSecondClone();
        return EOPNOTSUPP;
    }
    return pretendClone(sourceFd, targetFd);
}

} // namespace

TEST(StudioTransfers, WithoutALocalFolderOppositeNothingStarts)
{
    TransferFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.pane(0).selectAll();
    // The cases run one after the other on the same model, so each arrangement starts from the
    // state the previous case left behind.
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases{
        {"single layout", [&] { model.setLayoutMode(PaneLayoutMode::single); }},
        {"This PC opposite",
         [&] {
             model.setLayoutMode(PaneLayoutMode::dualHorizontal);
             model.pane(1).navigate(VirtualLocation::thisPC(), true);
         }},
    };
    // Each case runs the copy and then the move. It expects one error toast for each, and it
    // expects no job, no new file in Documents and all three files still in work.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        fixture.settle();
        // The selection is taken again after the layout or location change, so both commands see
        // all three files.
        model.pane(0).selectAll();
        model.copySelectedToOtherPane();
        EXPECT_EQ(*model.toastMessage, "Switch to Dual/Quad pane to transfer across panes.");
        EXPECT_TRUE(*model.toastIsError);
        // The move has its own wording. The error flag is checked only for the copy.
        model.moveSelectedToOtherPane();
        EXPECT_EQ(*model.toastMessage, "Switch to Dual/Quad pane to move across panes.");
        fixture.settle();
        EXPECT_TRUE(model.transferJobs->empty());
        EXPECT_TRUE(TransferFixture::namesIn(fixture.documents).empty());
        EXPECT_EQ(TransferFixture::namesIn(fixture.work).size(), 3u);
    }
}

// Runs F5 with the whole selection. It checks the job row while the job is queued and again after
// it ends, plus the files, the undo record and the reload of the other pane.
TEST(StudioTransfers, F5ListsAJobCopiesAndRecordsTheCreatedItems)
{
    TransferFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.pane(0).selectAll();
    model.copySelectedToOtherPane();

    ASSERT_EQ(model.transferJobs->size(), 1u);
    const TransferJobSnapshot& listed = model.transferJobs->front();
    // The title has the form "F5 · <item count> → <name of the destination folder>".
    EXPECT_EQ(listed.title(), "F5 · 3 → Documents");
    EXPECT_EQ(listed.kind(), TransferJobKind::copy);
    EXPECT_EQ(listed.totalItems(), 3);
    EXPECT_EQ(listed.status(), TransferJobStatus::running());
    // Before settle the job is already listed as running, but no file exists yet, because the copy
    // waits on a lane.
    EXPECT_TRUE(TransferFixture::namesIn(fixture.documents).empty()) << "the copy runs on a lane";
    EXPECT_FALSE(*model.showBottomDrawer);

    fixture.settle();
    const TransferJobSnapshot& done = model.transferJobs->front();
    EXPECT_EQ(done.status(), TransferJobStatus::completed());
    EXPECT_EQ(done.completedItems(), 3);
    EXPECT_EQ(done.totalItems(), 3) << "the engine's item total is not copied";
    // On success the toast is the job title followed by " ✓".
    EXPECT_EQ(*model.toastMessage, "F5 · 3 → Documents ✓");
    EXPECT_EQ(TransferFixture::namesIn(fixture.documents), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(TransferFixture::namesIn(fixture.work).size(), 3u);
    // The whole batch leaves one `copied` record, not one record per file.
    ASSERT_EQ(model.undoStack->size(), 1u);
    EXPECT_EQ(model.undoStack->back().kind(), UndoableFileAction::Kind::copied);
    EXPECT_EQ(model.pane(1).visibleEntries().size(), 3u) << "the visible panes were reloaded";
}

// First moves with the skip policy onto a clash. Then it makes a direct copy with a clone function
// that reports a reflink clone, and checks the note in the toast.
TEST(StudioTransfers, F6MovesAndTheSuccessTextCarriesTheCloneAndSkippedNotes)
{
    TransferFixture fixture([](TreskSettings& settings) { settings.conflictPolicy = ConflictPolicy::skip; });
    TreskStudioViewModel& model = fixture.studio();
    // This creates one clash. Because asking is off, the skip policy settles it without a parked
    // request.
    fixture.dir.makeFile("home/Documents/b.txt", "already there");
    model.pane(0).selectAll();
    model.moveSelectedToOtherPane();
    fixture.settle();
    EXPECT_EQ(model.transferJobs->front().title(), "F6 · 3 → Documents");
    // Only a.txt and c.txt arrive. The skipped b.txt is left out of completedItems.
    EXPECT_EQ(model.transferJobs->front().completedItems(), 2) << "the skipped item is not counted";
    // Each skipped item adds " · <count> skipped" after the check mark.
    EXPECT_EQ(*model.toastMessage, "F6 · 3 → Documents ✓ · 1 skipped");
    EXPECT_EQ(fixture.dir.readFile("home/Documents/b.txt"), "already there");
    // The skipped source stays where it was, while a.txt and c.txt left work.
    EXPECT_EQ(TransferFixture::namesIn(fixture.work), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(model.undoStack->back().kind(), UndoableFileAction::Kind::moved);

    // The previous clone function is kept and put back after settle, so the rest of the run uses
    // the original.
    const auto previous = FileOperationsEngine::copying::setCloneFunction(&pretendClone);
    // Copies Documents/a.txt back into work under a custom title. The move took a.txt out of work,
    // so nothing clashes there.
    model.executeTransfer(TransferJobKind::copy, "Cloned", {fixture.documents + "/a.txt"}, fixture.work,
                          ConflictPolicy::keepBoth);
    fixture.settle();
    FileOperationsEngine::copying::setCloneFunction(previous);
    // When the job used a clone, the toast adds " (Reflink Clone ⚡)" and the snapshot's
    // usedAPFSClone is true.
    EXPECT_EQ(*model.toastMessage, "Cloned ✓ (Reflink Clone ⚡)");
    EXPECT_TRUE(model.transferJobs->front().usedAPFSClone());
    EXPECT_EQ(fixture.dir.readFile("home/work/a.txt"), "content of a.txt");
}

// Inside an archive, F5 and F6 list no job and park no request. F5 unpacks the entries instead,
// and the archive itself stays.
TEST(StudioTransfers, ArchiveEntriesAreNeverCopiedOrMovedAsFiles)
{
    TransferFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string archive = fixture.work + "/pack.zip";
    // Uses the zip tool through the shell, so the test needs zip on the PATH.
    ASSERT_EQ(std::system(fmt::format("cd '{}' && zip -q pack.zip a.txt b.txt", fixture.work).c_str()), 0);
    model.pane(0).navigate(VirtualLocation::archive(archive, ""), true);
    fixture.settle();
    model.pane(0).selectAll();
    ASSERT_EQ(model.pane(0).selectedEntries().size(), 2u);
    // Both commands run before settle. Neither one may list a job or park a conflict.
    model.copySelectedToOtherPane();
    model.moveSelectedToOtherPane();
    fixture.settle();
    EXPECT_TRUE(model.transferJobs->empty());
    EXPECT_FALSE(model.pendingConflictTransfer->has_value());
    EXPECT_TRUE(std::filesystem::exists(archive));
    // F5 unpacks the chosen entries into the other pane's folder instead.
    const std::vector<std::string> unpacked = TransferFixture::namesIn(fixture.documents);
    // Documents may hold more names. The test only checks that both unpacked files are present.
    EXPECT_NE(std::find(unpacked.begin(), unpacked.end(), "a.txt"), unpacked.end());
    EXPECT_NE(std::find(unpacked.begin(), unpacked.end(), "b.txt"), unpacked.end());
}

// Asking is on, so a clash parks the request and no job starts. A second request replaces the
// unanswered one. Answering starts the parked request, and an answer with nothing pending has no
// effect.
TEST(StudioTransfers, AClashParksTheRequestUntilTheUserPicksAPolicy)
{
    TransferFixture fixture([](TreskSettings& settings) { settings.askOnConflict = true; });
    TreskStudioViewModel& model = fixture.studio();
    // "older" makes a.txt the only clash among the three sources.
    fixture.dir.makeFile("home/Documents/a.txt", "older");
    model.pane(0).selectAll();
    model.copySelectedToOtherPane();
    fixture.settle();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    // A copy of the parked request is kept, so its id can be compared after the request is
    // replaced.
    const PendingConflictTransfer first = **model.pendingConflictTransfer;
    EXPECT_EQ(first.kind, TransferJobKind::copy);
    EXPECT_EQ(first.title, "F5 · 3 → Documents");
    EXPECT_EQ(first.destination, fixture.documents);
    EXPECT_EQ(first.sources.size(), 3u);
    ASSERT_EQ(first.conflicts.size(), 1u);
    EXPECT_EQ(first.conflicts[0].name(), "a.txt");
    EXPECT_TRUE(model.transferJobs->empty());
    // Settling again changes nothing: Documents still holds only the older a.txt.
    fixture.settle();
    EXPECT_EQ(TransferFixture::namesIn(fixture.documents), std::vector<std::string>{"a.txt"});

    // The same three files are now sent as a move. Its request replaces the copy, and the copy
    // never runs.
    model.moveSelectedToOtherPane();
    fixture.settle();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    EXPECT_NE((*model.pendingConflictTransfer)->id, first.id) << "a new request replaces the unanswered one";
    EXPECT_EQ((*model.pendingConflictTransfer)->kind, TransferJobKind::move);

    // Answered without remembering: the settings stay.
    model.resolvePendingConflict(ConflictPolicy::overwrite, false);
    EXPECT_FALSE(model.pendingConflictTransfer->has_value());
    EXPECT_TRUE(model.settings->askOnConflict);
    fixture.settle();
    // Overwrite replaced a.txt. All three files left work, because b and c had no clash.
    EXPECT_EQ(fixture.dir.readFile("home/Documents/a.txt"), "content of a.txt");
    EXPECT_TRUE(TransferFixture::namesIn(fixture.work).empty());

    model.resolvePendingConflict(ConflictPolicy::skip, true); // nothing pending: nothing happens
    // The only job is the move started by the earlier answer. The remember flag also had no
    // effect, because askOnConflict is still true.
    EXPECT_EQ(model.transferJobs->size(), 1u);
    EXPECT_TRUE(model.settings->askOnConflict);
}

TEST(StudioTransfers, RememberingTheChoiceStoresThePolicyAndStopsAsking)
{
    TransferFixture fixture([](TreskSettings& settings) { settings.askOnConflict = true; });
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/Documents/b.txt", "keep me");
    model.pane(0).selectAll();
    model.copySelectedToOtherPane();
    fixture.settle();
    // Answering with remember set stores skip as the policy and turns askOnConflict off.
    model.resolvePendingConflict(ConflictPolicy::skip, true);
    EXPECT_EQ(model.settings->conflictPolicy, ConflictPolicy::skip);
    EXPECT_FALSE(model.settings->askOnConflict);
    // Waits for the settings to be written before the persisted state is read back.
    model.waitForPendingWrites();
    const auto saved = fixture.readState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->settings.conflictPolicy, ConflictPolicy::skip);
    EXPECT_FALSE(saved->settings.askOnConflict);
    fixture.settle();
    // b.txt clashed and was skipped, while a.txt and c.txt were copied.
    EXPECT_EQ(*model.toastMessage, "F5 · 3 → Documents ✓ · 1 skipped");
    EXPECT_EQ(fixture.dir.readFile("home/Documents/b.txt"), "keep me");

    // Later clashes run at once with the remembered policy.
    model.copySelectedToOtherPane();
    EXPECT_FALSE(model.pendingConflictTransfer->has_value());
    fixture.settle();
    // The selection still holds all three files, and all three now exist in Documents, so every
    // one is skipped with no question asked.
    EXPECT_EQ(*model.toastMessage, "F5 · 3 → Documents ✓ · 3 skipped");
}

// Queues 26 single-file copies without running them, then checks that the list keeps only the
// newest kMaxTransferJobs, 25 here according to the size check below.
TEST(StudioTransfers, TheTwentySixthJobPushesOutTheOldestWhichStillFinishes)
{
    TransferFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    std::vector<std::string> ids;
    for (int index = 0; index < 26; ++index) {
        const std::string name = fmt::format("f{:02}.txt", index);
        const std::string source = fixture.dir.makeFile("home/src/" + name, name);
        model.executeTransfer(TransferJobKind::copy, name, {source}, fixture.documents, ConflictPolicy::keepBoth);
        // A new job enters at the front of the list, so after each call the front is the job just
        // added.
        ids.push_back(model.transferJobs->front().id());
    }
    ASSERT_EQ(model.transferJobs->size(), TreskStudioViewModel::kMaxTransferJobs);
    EXPECT_EQ(model.transferJobs->front().id(), ids[25]);
    // The back is ids[1]: ids[0], the f00 job, was pushed out of the list.
    EXPECT_EQ(model.transferJobs->back().id(), ids[1]);
    // The dropped job ends first: its undo record and toast still come, its report finds no row.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0));
    // Delivers the end of that job to the model on the executor.
    fixture.executor->runUntilIdle();
    EXPECT_EQ(*model.toastMessage, "f00.txt ✓");
    EXPECT_EQ(model.undoStack->size(), 1u);
    // The job that finished, though no longer listed, adds no row back to the list.
    EXPECT_EQ(model.transferJobs->size(), 25u);
    fixture.settle();
    EXPECT_EQ(TransferFixture::namesIn(fixture.documents).size(), 26u);
    for (const TransferJobSnapshot& job : *model.transferJobs) {
        EXPECT_EQ(job.status(), TransferJobStatus::completed()) << job.title();
    }
    // Each of the 26 jobs pushed one undo record, whether or not it was still listed.
    EXPECT_EQ(model.undoStack->size(), 26u);
}

TEST(StudioTransfers, CancellingEndsTheJobAsCancelledAndLaterCancelsDoNothing)
{
    TransferFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // 3 << 20 makes a file of 3,145,728 bytes.
    fixture.dir.makeFile("home/work/big.bin", std::string(3 << 20, 'z'));
    model.executeTransfer(TransferJobKind::copy, "Big", {fixture.work + "/big.bin"}, fixture.documents,
                          ConflictPolicy::keepBoth);
    const std::string id = model.transferJobs->front().id();
    // An unknown id is ignored.
    model.cancelTransfer("no such job");
    model.cancelTransfer(id);
    EXPECT_EQ(model.transferJobs->front().status(), TransferJobStatus::running()) << "only the flag is set";
    fixture.settle();
    EXPECT_EQ(model.transferJobs->front().status(), TransferJobStatus::cancelled());
    // A cancel is not reported as an error.
    EXPECT_EQ(*model.toastMessage, "Transfer cancelled (partial files cleaned)");
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_TRUE(TransferFixture::namesIn(fixture.documents).empty()) << "no partial file is left";
    model.cancelTransfer(id); // ended: nothing
    EXPECT_EQ(model.transferJobs->front().status(), TransferJobStatus::cancelled());
}

// Installs a clone hook that cancels while the second of three items is being copied. It checks
// that only the first item stays, is counted and is recorded for undo, and that undo removes just
// that item.
TEST(StudioTransfers, CancellingMidwayKeepsWhatArrivedAndRecordsOnlyThatForUndo)
{
    TransferFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // b.txt is replaced with a 3 MiB file, which the hook forces onto the streaming path.
    const std::string big = fixture.dir.makeFile("home/work/b.txt", std::string(3 << 20, 'b'));
    model.executeTransfer(TransferJobKind::copy, "Three",
                          {fixture.work + "/a.txt", big, fixture.work + "/c.txt"}, fixture.documents,
                          ConflictPolicy::keepBoth);
    const std::string id = model.transferJobs->front().id();
    // The user presses Cancel once the first item is in place and the second has begun. The manual lane
    // runs the copy on this thread, so the press lands exactly there, on the model's own thread.
    cloneCalls = 0;
    onSecondClone = [&] { model.cancelTransfer(id); };
    const auto previous = FileOperationsEngine::copying::setCloneFunction(&cloneCallingBackOnTheSecond);
    const bool ran = fixture.lanes->runJob(Lane::userInitiated);
    // The clone function and the hook are put back right after the run, before settle and before
    // any assertion can stop the test.
    FileOperationsEngine::copying::setCloneFunction(previous);
    onSecondClone = nullptr;
    ASSERT_TRUE(ran);
    ASSERT_EQ(cloneCalls, 2) << "the cancel came between the first and the second item";
    fixture.settle();

    const TransferJobSnapshot& job = model.transferJobs->front();
    EXPECT_EQ(job.status(), TransferJobStatus::cancelled());
    // Only a.txt was counted, and the total stays at the three items requested.
    EXPECT_EQ(job.completedItems(), 1);
    EXPECT_EQ(job.totalItems(), 3);
    EXPECT_EQ(*model.toastMessage, "Transfer cancelled (partial files cleaned)");
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_EQ(TransferFixture::namesIn(fixture.documents), std::vector<std::string>{"a.txt"})
        << "neither the interrupted copy nor its hidden temporary file is left";
    ASSERT_EQ(model.undoStack->size(), 1u);
    EXPECT_EQ(model.undoStack->back().kind(), UndoableFileAction::Kind::copied);
    // The undo record lists only the destination path of the item that arrived.
    EXPECT_EQ(model.undoStack->back().urls(), std::vector<std::string>{fixture.documents + "/a.txt"});

    // Undoing takes back exactly what arrived; the sources are untouched.
    model.performUndo();
    fixture.settle();
    EXPECT_TRUE(TransferFixture::namesIn(fixture.documents).empty());
    EXPECT_EQ(TransferFixture::namesIn(fixture.work), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // The source b.txt still has its full 3 MiB.
    EXPECT_EQ(fixture.dir.readFile("home/work/b.txt").size(), std::size_t{3} << 20);
    EXPECT_EQ(model.redoStack->size(), 1u);
}

// Copies two missing sources around a.txt. It checks the joined failure text, the error toast and
// the undo record, which holds only the one item that arrived.
TEST(StudioTransfers, AFailedJobJoinsEveryMessageWhileTheToastShowsTheFirst)
{
    TransferFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.executeTransfer(TransferJobKind::copy, "Mixed",
                          {fixture.work + "/gone1.txt", fixture.work + "/a.txt", fixture.work + "/gone2.txt"},
                          fixture.documents, ConflictPolicy::keepBoth);
    fixture.settle();
    const TransferJobSnapshot& job = model.transferJobs->front();
    ASSERT_EQ(job.status().state(), TransferJobStatus::State::failed);
    const std::string& message = job.status().failureMessage();
    // The failure message joins the per-item messages with "; ", and each message starts with
    // "<name>:".
    const std::size_t separator = message.find("; ");
    ASSERT_NE(separator, std::string::npos);
    // "gone1.txt:" is 10 characters long, so the message starts with the first failure in source
    // order.
    EXPECT_EQ(message.substr(0, 10), "gone1.txt:");
    EXPECT_NE(message.find("gone2.txt:", separator), std::string::npos);
    // The toast shows only the text before the first "; ".
    EXPECT_EQ(*model.toastMessage, message.substr(0, separator));
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_EQ(job.completedItems(), 1);
    ASSERT_EQ(model.undoStack->size(), 1u) << "the item that arrived is recorded";
    EXPECT_EQ(model.undoStack->back().urls(), std::vector<std::string>{fixture.documents + "/a.txt"});
}

// Copies a 3 MiB file on the manual lane and counts notifications of the transferJobs property.
TEST(StudioTransfers, ChunkReportsAreFoldedAndTheLastOneIsAppliedBeforeTheEnd)
{
    TransferFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/work/big.bin", std::string(3 << 20, 'q'));
    int writes = 0;
    // The comparison gives 1 for a transferJobs notification and 0 for any other property.
    const ObserverToken observing =
        model.addObserver([&writes](StudioProperty property) { writes += property == StudioProperty::transferJobs; });
    model.executeTransfer(TransferJobKind::copy, "Big", {fixture.work + "/big.bin"}, fixture.documents,
                          ConflictPolicy::keepBoth);
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated));
    fixture.executor->runUntilIdle();
    const TransferJobSnapshot& job = model.transferJobs->front();
    // Both byte counters end at 3,145,728.
    EXPECT_EQ(job.completedBytes(), 3 << 20);
    EXPECT_EQ(job.totalBytes(), 3 << 20);
    EXPECT_EQ(job.currentItemName(), "") << "the engine's final report";
    EXPECT_EQ(job.status(), TransferJobStatus::completed());
    // Listed, the first report, the folded rest, the end: the chunk reports never reach the list one by one.
    EXPECT_LE(writes, 4);
    // Moving executor time on by a second runs any delayed work; the status stays completed, so
    // nothing arriving later overwrites the end.
    fixture.executor->advance(std::chrono::seconds(1));
    fixture.executor->runUntilIdle();
    EXPECT_EQ(model.transferJobs->front().status(), TransferJobStatus::completed()) << "nothing after the end";
}
