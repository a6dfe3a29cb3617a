// Cut, copy and paste through the model's clipboard and the desktop's, duplicating in place on the
// file-operations lane, and swapping the panes' folders, on real files.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Support/ArchiveTools.h"
#include "Support/StudioFixture.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Engine/StreamingCopy.h"
#include "VexoTreskCore/Models/FileURL.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::pretendClone;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Builds on StudioFixture with a work folder holding a.txt and b.txt, shown in pane 0, and the
// Documents folder shown in pane 1; the tests copy, move and duplicate between these two real
// folders.
struct ClipboardFixture : StudioFixture {
    std::string work;
    std::string documents;

    // With askOnConflict true, a paste that meets an existing name is parked in
    // pendingConflictTransfer instead of running, which the conflict tests rely on.
    explicit ClipboardFixture(bool askOnConflict = false)
    {
        // work comes back from makeFolder as a full path; documents is only joined onto the
        // temporary directory here.
        work = dir.makeFolder("home/work");
        documents = dir / "home/Documents";
        dir.makeFile("home/work/a.txt", "content of a");
        dir.makeFile("home/work/b.txt", "content of b");
        // The setting is written into the persisted state before start, so the model begins with
        // it rather than changing it later.
        TreskPersistedState state = quietState();
        state.settings.askOnConflict = askOnConflict;
        start(state);
        // settle afterwards lets both panes finish loading, so every test starts with entries
        // already listed.
        model->pane(0).navigate(VirtualLocation::local(work), true);
        model->pane(1).navigate(VirtualLocation::local(documents), true);
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }

    // The active pane is set first because cutSelected, copySelected and duplicateSelected act on
    // the active pane's selection.
    void select(int paneIndex, const std::string& pattern)
    {
        model->activePaneIndex = paneIndex;
        model->pane(paneIndex).selectMatchingPattern(pattern);
    }

    // What the desktop's clipboard gives back after the model wrote file URLs to it.
    void pasteboardEchoesWhatWasWritten()
    {
        // Clearing first keeps only the paths from the latest write; each is turned into a file
        // URL string in the same order, which is the form pasteIntoActivePane reads back.
        ports.pasteboard->urls.clear();
        for (const std::string& path : ports.pasteboard->fileURLs) {
            ports.pasteboard->urls.push_back(FileURL::toString(path));
        }
    }

};

} // namespace

// Each case switches language, selects both text files in pane 0 and checks the clipboard state,
// the single pasteboard write, the redraws and the toast in that language.
TEST(StudioClipboard, CutAndCopyRecordTheSelectionWriteThePasteboardAndRedrawEveryShownTable)
{
    ClipboardFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    struct Case {
        VexoLanguage language;
        ClipboardMode mode;
        const char* toast;
    };
    const Case cases[] = {
        {VexoLanguage::en, ClipboardMode::copy, "Copied 2 item(s)"},
        {VexoLanguage::en, ClipboardMode::cut, "Cut 2 item(s) — press Ctrl+V in destination"},
        {VexoLanguage::tr, ClipboardMode::copy, "2 öğe kopyalandı"},
        {VexoLanguage::tr, ClipboardMode::cut, "2 öğe kesildi — hedefte Ctrl+V basın"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        // The language changes before the action, so the toast is looked up in the case's
        // language.
        model.settings.modify([&c](TreskSettings& value) { value.language = c.language; });
        fixture.select(0, "*.txt");
        // The fake clock moves on between cases, so each recorded state must carry the executor's
        // date at the moment of that action, not an earlier one.
        fixture.executor->advance(std::chrono::seconds(5));
        // Revisions are taken before the action; pane 2 is not shown in this layout, so its
        // revision must stay the same.
        const std::int64_t shown0 = model.pane(0).tableRevision();
        const std::int64_t shown1 = model.pane(1).tableRevision();
        const std::int64_t hidden = model.pane(2).tableRevision();
        const int writes = fixture.ports.pasteboard->writes;
        c.mode == ClipboardMode::cut ? model.cutSelected() : model.copySelected();

        // The recorded URLs are full paths in the order a.txt, b.txt.
        const std::vector<std::string> urls{fixture.work + "/a.txt", fixture.work + "/b.txt"};
        ASSERT_TRUE(model.clipboardState->has_value());
        EXPECT_EQ(**model.clipboardState,
                  (FileClipboardState{c.mode, urls, fixture.executor->currentDate()}));
        EXPECT_EQ(fixture.ports.pasteboard->fileURLs, urls);
        // Exactly one pasteboard write per action, no matter how many files it names.
        EXPECT_EQ(fixture.ports.pasteboard->writes, writes + 1);
        EXPECT_EQ(model.pane(0).tableRevision(), shown0 + 1);
        EXPECT_EQ(model.pane(1).tableRevision(), shown1 + 1);
        EXPECT_EQ(model.pane(2).tableRevision(), hidden) << "a hidden pane draws nothing";
        EXPECT_EQ(*model.toastMessage, c.toast);
        EXPECT_FALSE(*model.toastIsError);
    }

    // Nothing selected, or only rows inside an archive: nothing happens at all.
    const std::optional<FileClipboardState> before = *model.clipboardState;
    const int writes = fixture.ports.pasteboard->writes;
    // With an empty selection, copy, cut and duplicate must each leave the clipboard, pasteboard
    // and folder alone.
    model.pane(0).clearSelection();
    model.copySelected();
    model.cutSelected();
    model.duplicateSelected();
    // A zip of both files is made inside work, and pane 0 then opens it at its root path "".
    ASSERT_TRUE(vexo::viewmodel::test::runTool({"zip", "-q", "pack.zip", "a.txt", "b.txt"}, fixture.work));
    model.pane(0).navigate(VirtualLocation::archive(fixture.work + "/pack.zip", ""), true);
    fixture.settle();
    model.pane(0).selectAll();
    // Two rows are selected inside the archive, so the refusals below come from the archive
    // location, not from an empty selection.
    ASSERT_EQ(model.pane(0).selectedEntries().size(), 2u);
    model.copySelected();
    model.cutSelected();
    model.duplicateSelected();
    // settle runs any queued lane work, so a duplicate that had slipped through would show up in
    // the folder check.
    fixture.settle();
    EXPECT_EQ(*model.clipboardState, before);
    EXPECT_EQ(fixture.ports.pasteboard->writes, writes);
    // The only new name is pack.zip itself: neither duplicate nor cut touched the folder.
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.work), (std::vector<std::string>{"a.txt", "b.txt", "pack.zip"}));
    EXPECT_TRUE(model.undoStack->empty());
}

TEST(StudioClipboard, ACutIsMovedOnceThenTheNextPasteCopiesFromThePasteboard)
{
    ClipboardFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.select(0, "a.txt");
    model.cutSelected();
    // Without this echo the pasteboard would hand back nothing; with it, the second paste below
    // reads the cut file's old path.
    fixture.pasteboardEchoesWhatWasWritten();

    model.activePaneIndex = 1;
    model.pasteIntoActivePane();
    // The cut state is cleared when the paste starts, before the move job has even run.
    EXPECT_FALSE(model.clipboardState->has_value()) << "a cut is pasted once";
    ASSERT_EQ(model.transferJobs->size(), 1u);
    EXPECT_EQ(model.transferJobs->front().kind(), TransferJobKind::move);
    EXPECT_EQ(model.transferJobs->front().title(), "Moving 1 item(s)");
    fixture.settle();
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.documents), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.work), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(*model.toastMessage, "Moving 1 item(s) ✓");
    EXPECT_EQ(model.undoStack->back().kind(), UndoableFileAction::Kind::moved);

    // The desktop's clipboard still names the cut file's old place: the paste is a copy and fails there.
    model.pasteIntoActivePane();
    // A second job is now listed; front() is the newer one, a copy, because a move only comes from
    // the model's own cut.
    ASSERT_EQ(model.transferJobs->size(), 2u);
    EXPECT_EQ(model.transferJobs->front().kind(), TransferJobKind::copy);
    EXPECT_EQ(model.transferJobs->front().title(), "Pasting 1 item(s)");
    fixture.settle();
    // The copy fails because a.txt no longer sits in work, and Documents keeps only the moved
    // file.
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.documents), std::vector<std::string>{"a.txt"});
}

TEST(StudioClipboard, ThePasteboardGivesOnlyLocalFilesInItsOrderAndNeverMoves)
{
    ClipboardFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.activePaneIndex = 1;
    // Of these five, only the plain file URL for b.txt and the localhost one for a.txt are local
    // files; the https, other-host and mailto entries are dropped, giving 2 items.
    fixture.ports.pasteboard->urls = {"https://example.com/a.txt", FileURL::toString(fixture.work + "/b.txt"),
                                      "file://otherhost" + fixture.work + "/x.txt", "mailto:someone@example.com",
                                      "file://localhost" + fixture.work + "/a.txt"};
    model.pasteIntoActivePane();
    ASSERT_EQ(model.transferJobs->size(), 1u);
    EXPECT_EQ(model.transferJobs->front().title(), "Pasting 2 item(s)");
    EXPECT_EQ(model.transferJobs->front().kind(), TransferJobKind::copy);
    fixture.settle();
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.documents), (std::vector<std::string>{"a.txt", "b.txt"}));
    // work still holds both files: a pasteboard paste copies and never moves.
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.work), (std::vector<std::string>{"a.txt", "b.txt"}));
    ASSERT_EQ(model.undoStack->size(), 1u);
    // The undo entry lists destinations in pasteboard order, b.txt before a.txt, not sorted.
    EXPECT_EQ(model.undoStack->back().urls(),
              (std::vector<std::string>{fixture.documents + "/b.txt", fixture.documents + "/a.txt"}));

    // Nothing usable on it: nothing happens.
    for (const std::vector<std::string>& urls :
         {std::vector<std::string>{}, std::vector<std::string>{"https://example.com/", "file://host/etc/passwd"}}) {
        fixture.ports.pasteboard->urls = urls;
        // The toast is cleared so the check below sees only what this paste produced.
        model.toastMessage = std::nullopt;
        model.pasteIntoActivePane();
        // The job count stays at the one job from before: an empty list, or a list with no local
        // file URL, starts nothing.
        EXPECT_EQ(model.transferJobs->size(), 1u);
        EXPECT_FALSE(model.toastMessage->has_value());
    }
}

TEST(StudioClipboard, ACopyPastesAgainAndMeetsItsOwnCopiesWithTheTitleOfItsStart)
{
    ClipboardFixture fixture(true);
    TreskStudioViewModel& model = fixture.studio();
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    fixture.select(0, "a.txt");
    model.copySelected();
    model.activePaneIndex = 1;
    // The first paste lands in the empty Documents folder without any conflict.
    model.pasteIntoActivePane();
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "1 öğe kopyalanıyor ✓");
    ASSERT_TRUE(model.clipboardState->has_value()) << "a copy stays";

    // The copy is still on the clipboard, so pasting again meets the a.txt just made and is
    // parked, because askOnConflict is on.
    model.pasteIntoActivePane();
    fixture.settle();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    EXPECT_EQ((*model.pendingConflictTransfer)->title, "1 öğe kopyalanıyor");
    EXPECT_EQ((*model.pendingConflictTransfer)->kind, TransferJobKind::copy);
    // Switching to English before resolving shows whether the title is looked up again; the
    // expected Turkish toast proves it was fixed when the paste began.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::en; });
    model.resolvePendingConflict(ConflictPolicy::keepBoth, false);
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "1 öğe kopyalanıyor ✓") << "looked up once, when the paste started";
    // keepBoth names the incoming file a (2).txt and keeps the existing a.txt.
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.documents), (std::vector<std::string>{"a (2).txt", "a.txt"}));
    EXPECT_TRUE(model.clipboardState->has_value());
}

TEST(StudioClipboard, AParkedCutEmptiesTheClipboardAndCancellingLeavesTheFiles)
{
    ClipboardFixture fixture(true);
    TreskStudioViewModel& model = fixture.studio();
    // Documents already holds an a.txt with other content, so the cut's paste must stop at the
    // conflict.
    fixture.dir.makeFile("home/Documents/a.txt", "already there");
    fixture.select(0, "a.txt");
    model.cutSelected();
    model.activePaneIndex = 1;
    model.pasteIntoActivePane();
    fixture.settle();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    EXPECT_EQ((*model.pendingConflictTransfer)->kind, TransferJobKind::move);
    EXPECT_EQ((*model.pendingConflictTransfer)->title, "Moving 1 item(s)");
    // The clipboard is emptied as soon as the move is parked, before the user answers the sheet.
    EXPECT_FALSE(model.clipboardState->has_value());

    model.pendingConflictTransfer = std::nullopt; // the sheet's Cancel
    fixture.settle();
    // After cancelling, both files are still in work and the existing a.txt keeps its content; no
    // job was started.
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.work), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(fixture.dir.readFile("home/Documents/a.txt"), "already there");
    EXPECT_TRUE(model.transferJobs->empty());
}

TEST(StudioClipboard, PastingIntoAPlaceWithoutAFolderIsRefused)
{
    ClipboardFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.select(0, "a.txt");
    model.copySelected();
    // Neither place has a folder to write into, so each paste is refused with an error toast.
    const std::vector<VirtualLocation> places{VirtualLocation::thisPC(),
                                              VirtualLocation::smartGroup(SmartGroupKind::downloads)};
    for (const VirtualLocation& place : places) {
        SCOPED_TRACE(place.displayPath());
        model.pane(1).navigate(place, true);
        fixture.settle();
        model.activePaneIndex = 1;
        model.pasteIntoActivePane();
        EXPECT_EQ(*model.toastMessage, "Cannot paste into a virtual view.");
        EXPECT_TRUE(*model.toastIsError);
    }
    EXPECT_TRUE(model.transferJobs->empty());
    // A refused paste starts no job and keeps the copy on the clipboard.
    EXPECT_TRUE(model.clipboardState->has_value());
}

TEST(StudioClipboard, DuplicateCopiesBesideOnTheLaneAndRecordsEachInTheOrderAsked)
{
    ClipboardFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/work/report.txt", "quarterly");
    // Pane 1 shows the same folder: only the active pane is reloaded.
    model.pane(1).navigate(VirtualLocation::local(fixture.work), true);
    // Reloading makes report.txt show up in pane 0 before it is selected.
    model.pane(0).reload();
    fixture.settle();
    fixture.select(0, "report.txt");
    model.duplicateSelected();
    fixture.select(0, "a.txt");
    model.duplicateSelected();
    // Both duplicates wait on the file-operations lane; until it runs, no file exists on disk.
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 2u);
    EXPECT_FALSE(std::filesystem::exists(fixture.work + "/report (2).txt")) << "nothing is copied on the main thread";

    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/work/report (2).txt"), "quarterly");
    ASSERT_EQ(model.undoStack->size(), 2u);
    // The undo entries follow the order in which the duplicates were asked for, report first, then
    // a.
    EXPECT_EQ(model.undoStack->at(0), UndoableFileAction::copied({fixture.work + "/report (2).txt"}));
    EXPECT_EQ(model.undoStack->at(1), UndoableFileAction::copied({fixture.work + "/a (2).txt"}));
    // The toast comes from the last duplicate, which copied one item.
    EXPECT_EQ(*model.toastMessage, "Duplicated 1 item(s)");
    EXPECT_FALSE(*model.toastIsError);
    // Pane 0 now lists a, b, report and the two copies, five in all; pane 1 shows the same folder
    // but was not reloaded, so it still lists three.
    EXPECT_EQ(model.pane(0).visibleEntries().size(), 5u);
    EXPECT_EQ(model.pane(1).visibleEntries().size(), 3u);

    // The clone function is swapped for pretendClone so the clone branch and its toast are taken;
    // the previous one is put back right after settle, before any check.
    const auto previous = FileOperationsEngine::copying::setCloneFunction(&pretendClone);
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    fixture.select(0, "b.txt");
    model.duplicateSelected();
    fixture.settle();
    FileOperationsEngine::copying::setCloneFunction(previous);
    EXPECT_EQ(*model.toastMessage, "1 öğe çoğaltıldı (Reflink Clone ⚡)");
    // The copy still holds b.txt's content.
    EXPECT_EQ(fixture.dir.readFile("home/work/b (2).txt"), "content of b");
}

TEST(StudioClipboard, ADuplicateThatFailsForOneItemShowsItsErrorAndKeepsTheCopiesUndoable)
{
    ClipboardFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // The longest name a folder takes: its numbered copy cannot be named.
    const std::string longName = std::string(251, 'n') + ".txt";
    // The name is 251 + 4 = 255 characters; " (2)" would make its copy 259.
    fixture.dir.makeFile("home/work/" + longName, "x");
    model.pane(0).reload();
    fixture.settle();
    model.activePaneIndex = 0;
    model.pane(0).selectAll();
    // selectAll takes a.txt, b.txt and the long-named file in one duplicate.
    model.duplicateSelected();
    fixture.settle();

    EXPECT_TRUE(*model.toastIsError);
    EXPECT_NE(model.toastMessage->value_or("").find(longName), std::string::npos) << model.toastMessage->value_or("");
    ASSERT_EQ(model.undoStack->size(), 1u);
    // The one undo entry holds just the two copies that succeeded; the failed item adds nothing.
    EXPECT_EQ(model.undoStack->back(),
              UndoableFileAction::copied({fixture.work + "/a (2).txt", fixture.work + "/b (2).txt"}));
    // Three originals plus two copies makes five names.
    EXPECT_EQ(ClipboardFixture::namesIn(fixture.work).size(), 5u);
}

TEST(StudioClipboard, ALargeDuplicateRunsOnTheLaneWhileTheMainThreadGoesOn)
{
    ClipboardFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // 200 MiB is 209,715,200 bytes, written below as 200 chunks of 1 MiB.
    constexpr std::int64_t kSize = 200LL * 1024 * 1024;
    const std::string big = fixture.dir.makeFolder("home/work/big");
    {
        std::vector<char> chunk(1 << 20, 'v');
        const int fd = ::open((big + "/data.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        for (std::int64_t written = 0; written < kSize; written += static_cast<std::int64_t>(chunk.size())) {
            ASSERT_EQ(::write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        }
        ::close(fd);
    }
    model.pane(0).reload();
    fixture.settle();
    fixture.select(0, "big");
    model.duplicateSelected();
    // The duplicate is only queued; nothing exists until the lane job runs.
    EXPECT_FALSE(std::filesystem::exists(fixture.work + "/big (2)"));

    std::atomic<bool> laneDone{false};
    // The lane's job runs on its own thread, and laneDone is atomic because the main loop reads it
    // while that thread writes it.
    std::thread lane([&] {
        fixture.lanes->runJob(Lane::fileOperations);
        laneDone = true;
    });
    int ranDuringCopy = 0;
    // The main thread keeps posting and running small tasks until the copy ends; each counts only
    // if the lane had not finished when it ran.
    while (!laneDone) {
        fixture.executor->post([&] {
            if (!laneDone) {
                ++ranDuringCopy;
            }
        });
        fixture.executor->runUntilIdle();
        std::this_thread::yield();
    }
    lane.join();
    EXPECT_GT(ranDuringCopy, 0) << "posted work ran on the main thread while the copy went on";

    // settle then runs what the finished job handed back, which sets the undo entry and the toast.
    fixture.settle();
    EXPECT_EQ(std::filesystem::file_size(fixture.work + "/big (2)/data.bin"), static_cast<std::uintmax_t>(kSize));
    EXPECT_EQ(model.undoStack->back(), UndoableFileAction::copied({fixture.work + "/big (2)"}));
    EXPECT_EQ(*model.toastMessage, "Duplicated 1 item(s)");
}

TEST(StudioClipboard, SwapTradesThePlacesAndBackReturnsEachPane)
{
    ClipboardFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.activePaneIndex = 0;
    // Pane 0 is active; after the swap it shows Documents and pane 1 shows work, each with that
    // folder's own entries.
    model.swapPanes();
    fixture.settle();
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::local(fixture.documents));
    EXPECT_EQ(model.pane(1).currentLocation(), VirtualLocation::local(fixture.work));
    EXPECT_EQ(*model.toastMessage, "Swapped pane folders");
    // Documents has no files in this fixture, so pane 0 lists nothing.
    EXPECT_EQ(ClipboardFixture::names(model.pane(0).visibleEntries()), std::vector<std::string>{});
    EXPECT_EQ(ClipboardFixture::names(model.pane(1).visibleEntries()), (std::vector<std::string>{"a.txt", "b.txt"}));

    // Each swap is a navigation in its pane's history, so goBack returns each pane to where it
    // was.
    model.pane(0).goBack();
    model.pane(1).goBack();
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::local(fixture.work));
    EXPECT_EQ(model.pane(1).currentLocation(), VirtualLocation::local(fixture.documents));

    // Any place swaps; the tabs' own settings stay with their panes.
    const ViewDisplayMode mode0 = model.pane(0).activeTab().viewMode;
    // Pane 1 takes the columns mode and This PC, which is not a folder, to show that any place can
    // be swapped.
    model.pane(1).setViewMode(ViewDisplayMode::columns);
    model.pane(1).navigate(VirtualLocation::thisPC(), true);
    model.swapPanes();
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::thisPC());
    EXPECT_EQ(model.pane(1).currentLocation(), VirtualLocation::local(fixture.work));
    // The view modes stay with their panes while the places trade.
    EXPECT_EQ(model.pane(1).activeTab().viewMode, ViewDisplayMode::columns);
    EXPECT_EQ(model.pane(0).activeTab().viewMode, mode0);

    // In single layout the swap does nothing: pane 0 keeps This PC and no toast is shown.
    model.setLayoutMode(PaneLayoutMode::single);
    model.toastMessage = std::nullopt;
    model.swapPanes();
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::thisPC());
    EXPECT_FALSE(model.toastMessage->has_value());
}
