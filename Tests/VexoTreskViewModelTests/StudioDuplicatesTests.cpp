// Duplicate scans and the trashing of extra copies, the disk-usage breakdown and trashing from it, on
// real files and the real home Trash under a temporary data folder.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Every copy is 500,000 bytes, so three groups of two can free 3 × 500,000 bytes, shown as 1.5 MB.
constexpr std::size_t kCopySize = 500'000;

// Pane 0 shows "work", pane 1 "other"; both are visible, pane 0 is active.
struct Tools : StudioFixture {
    // Member initializers run before the constructor body, so both folders exist before start()
    // and the navigation.
    std::string work = dir.makeFolder("home/work");
    std::string other = dir.makeFolder("home/other");

    Tools()
    {
        start();
        model->pane(0).navigate(VirtualLocation::local(work), true);
        model->pane(1).navigate(VirtualLocation::local(other), true);
        model->activePaneIndex = 0;
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }
    // Gives "(no toast)" when none is set, so a failed comparison still prints readable text.
    std::string toast() const { return model->toastMessage->value_or("(no toast)"); }

    // A file of 500 kB filled with one character.
    std::string makeCopy(const std::string& relative, char fill) const
    {
        // Copies with the same fill byte are identical in content; different fills give different
        // files of the same size.
        return dir.makeFile(relative, std::string(kCopySize, fill));
    }

    static std::vector<std::string> trashedNames()
    {
        std::vector<std::string> names;
        std::error_code error;
        // The error_code overload never throws: an unreadable or missing Trash folder gives an
        // empty list. The names are sorted so the comparison does not depend on iteration order.
        for (const auto& item : std::filesystem::directory_iterator(FileOperationsEngine::userTrashURL(), error)) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The newest scan of pane 0's folder, finished.
    std::vector<DuplicateGroup> scanWork()
    {
        // The scan works on the active pane, so pane 0 is made active before it starts.
        model->activePaneIndex = 0;
        model->scanDuplicatesInActiveFolder(true);
        settle();
        return *model->duplicateGroups;
    }
};

std::string nameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

} // namespace

TEST(StudioDuplicates, AFolderWithoutDuplicatesIsNamedAndTheOldGroupsStayUntilThen)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/work/a.txt", "alpha");
    fixture.dir.makeFile("home/work/b.txt", "beta");
    fixture.dir.makeFile("home/work/empty-1");
    fixture.dir.makeFile("home/work/empty-2");
    // The earlier groups stay visible while the scan runs and are replaced only when it ends.
    const std::vector<DuplicateGroup> old = {DuplicateGroup("00", 4, {"/x/1", "/x/2"})};
    model.duplicateGroups = old;

    model.scanDuplicatesInActiveFolder(true);
    EXPECT_TRUE(*model.showBottomDrawer);
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::duplicates);
    EXPECT_TRUE(*model.isScanningDuplicates);
    EXPECT_EQ(*model.duplicateGroups, old);
    fixture.settle();
    EXPECT_FALSE(*model.isScanningDuplicates);
    // The two empty files have equal content but are not grouped, and a.txt and b.txt differ, so
    // no group is found.
    EXPECT_TRUE(model.duplicateGroups->empty()) << "empty files are never duplicates";
    EXPECT_EQ(fixture.toast(), "No duplicate files found in work");
    EXPECT_FALSE(*model.toastIsError);

    // After switching the language to Turkish, the same result is told in Turkish.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.scanDuplicatesInActiveFolder(false);
    fixture.settle();
    EXPECT_EQ(fixture.toast(), "work içinde kopya dosya bulunamadı");

    // Outside a local folder nothing happens at all.
    model.showBottomDrawer = false;
    // thisPC is not a local folder, so both the scan and the analysis leave the drawer and both
    // busy flags untouched.
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    model.scanDuplicatesInActiveFolder(true);
    model.analyzeActiveFolderDiskUsage();
    EXPECT_FALSE(*model.showBottomDrawer);
    EXPECT_FALSE(*model.isScanningDuplicates);
    EXPECT_FALSE(*model.isAnalyzingDiskUsage);
}

TEST(StudioDuplicates, ThreeGroupsOfTwoGiveTheirReclaimableSum)
{
    Tools fixture;
    for (char fill : {'a', 'b', 'c'}) {
        // Each pair has one copy in work and one in work/deeper, so the scan goes into subfolders;
        // single.bin has no twin and forms no group.
        fixture.makeCopy(std::string("home/work/") + fill + "-1.bin", fill);
        fixture.makeCopy(std::string("home/work/deeper/") + fill + "-2.bin", fill);
    }
    fixture.makeCopy("home/work/single.bin", 'z');
    const std::vector<DuplicateGroup> groups = fixture.scanWork();
    EXPECT_EQ(groups.size(), 3u);
    // Each group frees all but one copy: 3 × (2 − 1) × 500,000 bytes, shown as 1.5 MB.
    EXPECT_EQ(fixture.toast(), "Found 3 duplicate group(s) (1.5 MB reclaimable)");

    fixture.studio().settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    fixture.scanWork();
    EXPECT_EQ(fixture.toast(), "3 kopya grubu bulundu (1.5 MB kazanılabilir)");
}

TEST(StudioDuplicates, TrashingAGroupKeepsItsFirstFile)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    for (const char* name : {"one.bin", "two.bin", "three.bin"}) {
        fixture.makeCopy(std::string("home/work/") + name, 'q');
    }
    const std::vector<DuplicateGroup> groups = fixture.scanWork();
    ASSERT_EQ(groups.size(), 1u);
    const DuplicateGroup group = groups.front();
    ASSERT_EQ(group.files().size(), 3u);

    // Trashing queues one job on the fileOperations lane, and settle runs it. files()[0] stays,
    // the other two go to Trash, the emptied group leaves the list, and one undo entry is pushed.
    model.trashDuplicateKeepingFirst(group);
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 1u);
    fixture.settle();
    EXPECT_TRUE(std::filesystem::exists(group.files()[0]));
    EXPECT_FALSE(std::filesystem::exists(group.files()[1]));
    EXPECT_FALSE(std::filesystem::exists(group.files()[2]));
    std::vector<std::string> expected = {nameOf(group.files()[1]), nameOf(group.files()[2])};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Tools::trashedNames(), expected);
    EXPECT_TRUE(model.duplicateGroups->empty());
    EXPECT_EQ(fixture.toast(), "Trashed 2 duplicate(s), kept original");
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_EQ(model.undoStack->size(), 1u);

    // A group of one has nothing to trash.
    model.trashDuplicateKeepingFirst(DuplicateGroup(group.sha256(), group.fileSize(), {group.files()[0]}));
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 0u);
}

TEST(StudioDuplicates, AGroupBeingTrashedIsPublishedAndASecondTrashOfItQueuesNothing)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.makeCopy("home/work/p-1.bin", 'p');
    fixture.makeCopy("home/work/p-2.bin", 'p');
    fixture.makeCopy("home/work/r-1.bin", 'r');
    fixture.makeCopy("home/work/r-2.bin", 'r');
    const std::vector<DuplicateGroup> groups = fixture.scanWork();
    ASSERT_EQ(groups.size(), 2u);
    int announcements = 0;
    // Counts only announcements of the set of groups being trashed.
    const ObserverToken token = model.addObserver([&](StudioProperty property) {
        announcements += property == StudioProperty::duplicateGroupsBeingTrashed ? 1 : 0;
    });

    model.trashDuplicateKeepingFirst(groups[0]);
    // The repeated call on the same group, made while its job is still pending, adds neither an id
    // nor a job.
    model.trashDuplicateKeepingFirst(groups[0]);
    EXPECT_EQ(*model.duplicateGroupsBeingTrashed, (std::set<std::string>{groups[0].id()}));
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 1u);
    // Another group is free to go meanwhile.
    model.trashDuplicateKeepingFirst(groups[1]);
    EXPECT_EQ(model.duplicateGroupsBeingTrashed->size(), 2u);
    EXPECT_EQ(fixture.lanes->pending(Lane::fileOperations), 2u);

    fixture.settle();
    EXPECT_TRUE(model.duplicateGroupsBeingTrashed->empty());
    EXPECT_TRUE(model.duplicateGroups->empty());
    EXPECT_EQ(Tools::trashedNames().size(), 2u);
    // Four announcements over two groups; the repeated call on groups[0] changed the set no
    // further.
    EXPECT_EQ(announcements, 4);
}

TEST(StudioDuplicates, TrashedCopiesAreCountedInTheTrash)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.makeCopy("home/work/kept.bin", 'k');
    fixture.makeCopy("home/work/copy.bin", 'k');
    const std::vector<DuplicateGroup> groups = fixture.scanWork();
    ASSERT_EQ(groups.size(), 1u);
    // The trash count starts at 0 and rises to 1 after one copy is trashed.
    EXPECT_EQ(*model.trashItemCount, 0);

    model.trashDuplicateKeepingFirst(groups.front());
    fixture.settle();
    EXPECT_EQ(Tools::trashedNames().size(), 1u);
    EXPECT_EQ(*model.trashItemCount, 1);
}

TEST(StudioDuplicates, ACopyChangedSinceTheScanIsKept)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        fixture.makeCopy(std::string("home/work/") + name, 'q');
    }
    for (const char* name : {"x.bin", "y.bin"}) {
        fixture.makeCopy(std::string("home/work/") + name, 'r');
    }
    const std::vector<DuplicateGroup> groups = fixture.scanWork();
    ASSERT_EQ(groups.size(), 2u);
    // The scan's group order is not relied on, so the groups are told apart by file count.
    const DuplicateGroup three = groups[0].files().size() == 3 ? groups[0] : groups[1];
    const DuplicateGroup two = groups[0].files().size() == 3 ? groups[1] : groups[0];

    // The last copy gets new content of the same size after the scan: only the middle one goes.
    std::string edited(kCopySize, 'q');
    // The file keeps its 500,000-byte size but changes one byte, at index 250,000, so a check by
    // size alone would miss the change.
    edited[kCopySize / 2] = 'E';
    // makeFile takes a path relative to the data folder, so the scanned absolute path is made
    // relative first.
    fixture.dir.makeFile(std::filesystem::relative(three.files()[2], fixture.dir.path()).string(), edited);
    model.trashDuplicateKeepingFirst(three);
    fixture.settle();
    // The middle copy goes. The changed last copy stays and is named in an error toast, and the
    // group is shown with files()[0] and files()[2].
    EXPECT_FALSE(std::filesystem::exists(three.files()[1]));
    EXPECT_EQ(fixture.dir.readFile(std::filesystem::relative(three.files()[2], fixture.dir.path()).string()), edited);
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_EQ(fixture.toast(), nameOf(three.files()[2]) + ": changed since the duplicate scan");
    ASSERT_EQ(model.duplicateGroups->size(), 2u) << "the group stays while a copy is left";
    const auto shown = std::find_if(model.duplicateGroups->begin(), model.duplicateGroups->end(),
                                    [&](const DuplicateGroup& group) { return group.id() == three.id(); });
    ASSERT_NE(shown, model.duplicateGroups->end());
    EXPECT_EQ(shown->files(), (std::vector<std::string>{three.files()[0], three.files()[2]}));

    // The kept file is gone: its copy is now the only one, and stays.
    std::filesystem::remove(two.files()[0]);
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.trashDuplicateKeepingFirst(two);
    fixture.settle();
    EXPECT_TRUE(std::filesystem::exists(two.files()[1]));
    EXPECT_EQ(fixture.toast(), nameOf(two.files()[0]) + ": kopya taramasından sonra değişti");
    EXPECT_EQ(Tools::trashedNames(), (std::vector<std::string>{nameOf(three.files()[1])}));
}

TEST(StudioDuplicates, AnOlderScanNeverReplacesTheNewest)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.makeCopy("home/work/a.bin", 'a');
    fixture.makeCopy("home/work/b.bin", 'a');
    fixture.makeCopy("home/other/c.bin", 'c');
    fixture.makeCopy("home/other/d.bin", 'c');
    fixture.makeCopy("home/other/e.bin", 'c');

    for (bool newestFirst : {true, false}) {
        // Reset each round so that a result applied from the older scan would show.
        model.duplicateGroups = std::vector<DuplicateGroup>();
        model.activePaneIndex = 0;
        model.scanDuplicatesInActiveFolder(false);
        model.activePaneIndex = 1;
        model.scanDuplicatesInActiveFolder(false);
        ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);
        // Index 1 is the later scan, of pane 1, and index 0 the earlier one, of pane 0. Running
        // the older one first shows that its result is dropped and the busy flag stays set.
        ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, newestFirst ? 1 : 0));
        fixture.executor->runUntilIdle();
        if (newestFirst) {
            EXPECT_FALSE(*model.isScanningDuplicates);
            EXPECT_EQ(model.duplicateGroups->size(), 1u);
        } else {
            EXPECT_TRUE(*model.isScanningDuplicates) << "the busy flag follows the newest scan";
            EXPECT_TRUE(model.duplicateGroups->empty());
        }
        fixture.settle();
        EXPECT_FALSE(*model.isScanningDuplicates);
        ASSERT_EQ(model.duplicateGroups->size(), 1u);
        // After both scans end, the list holds other's single group of three files.
        EXPECT_EQ((*model.duplicateGroups)[0].files().size(), 3u) << "the groups of other, scanned last";
    }
}

TEST(StudioDiskUsage, TheHiddenSettingIsReadAtTheStartAndOnlyTheNewestAnalysisShows)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.makeCopy("home/work/visible.bin", 'v');
    fixture.makeCopy("home/work/.hidden-folder/inside.bin", 'h');
    model.toastMessage = std::nullopt;

    model.analyzeActiveFolderDiskUsage();
    EXPECT_TRUE(*model.showBottomDrawer);
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::diskUsage);
    EXPECT_TRUE(*model.isAnalyzingDiskUsage);
    // Changed after the analysis started; the hidden folder is still left out, so the setting is
    // read when the analysis begins.
    model.settings.modify([](TreskSettings& value) { value.showHiddenFiles = true; });
    fixture.settle();
    EXPECT_FALSE(*model.isAnalyzingDiskUsage);
    ASSERT_TRUE(model.diskUsageReport->has_value());
    ASSERT_EQ((*model.diskUsageReport)->items.size(), 1u);
    EXPECT_EQ((*model.diskUsageReport)->items[0].name, "visible.bin");
    // A successful analysis sets no toast.
    EXPECT_FALSE(model.toastMessage->has_value());

    fixture.makeCopy("home/other/o.bin", 'o');
    // Two analyses, of pane 0 and then pane 1. The newer one runs first, which clears the busy
    // flag; the older one, run by settle, does not replace its report.
    model.analyzeActiveFolderDiskUsage();
    model.activePaneIndex = 1;
    model.analyzeActiveFolderDiskUsage();
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1));
    fixture.executor->runUntilIdle();
    EXPECT_FALSE(*model.isAnalyzingDiskUsage);
    fixture.settle();
    EXPECT_EQ((*model.diskUsageReport)->rootURL, fixture.other);
}

TEST(StudioDiskUsage, TrashingAnItemCountsTheTrashAndAnalysesTheActiveFolderAgain)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string big = fixture.makeCopy("home/work/big.bin", 'b');
    fixture.makeCopy("home/other/o.bin", 'o');
    model.analyzeActiveFolderDiskUsage();
    fixture.settle();
    ASSERT_EQ((*model.diskUsageReport)->rootURL, fixture.work);

    // The user moved on to the other pane: the new analysis is of its folder.
    model.activePaneIndex = 1;
    model.trashSingleURLFromAnalyzer(big);
    fixture.runFileOperations();
    EXPECT_FALSE(std::filesystem::exists(big));
    EXPECT_EQ(*model.trashItemCount, 1);
    EXPECT_EQ(model.undoStack->size(), 1u);
    EXPECT_EQ(fixture.toast(), "Moved big.bin to Trash (Ctrl+Z to undo)");
    // Still busy right after the trash operation, because a new analysis was queued for pane 1.
    EXPECT_TRUE(*model.isAnalyzingDiskUsage);
    fixture.settle();
    EXPECT_EQ((*model.diskUsageReport)->rootURL, fixture.other);

    // A failure tells and measures nothing.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    // The path does not exist, so the call ends in an error toast and starts no analysis.
    model.trashSingleURLFromAnalyzer(fixture.work + "/missing.bin");
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_FALSE(*model.isAnalyzingDiskUsage);

    const std::string small = fixture.dir.makeFile("home/other/small.txt", "s");
    model.trashSingleURLFromAnalyzer(small);
    fixture.settle();
    EXPECT_EQ(fixture.toast(), "small.txt Çöp'e taşındı (Geri almak için Ctrl+Z)");
    EXPECT_EQ(*model.trashItemCount, 2);
}

TEST(StudioQuickEdit, RefusalsAreErrorToastsAndTheNewestDocumentOpens)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.dir.makeFile("home/work/a.txt", "alpha\n");
    fixture.dir.makeFile("home/work/b.json", "{\"b\": 1}\n");
    // The length 7 is given because the literal holds NUL bytes, and without it the string would
    // end at the first one.
    fixture.dir.makeFile("home/work/blob.bin", std::string("\x7f" "ELF\0\0\0", 7));
    fixture.dir.makeFolder("home/work/folder");
    // One byte over the editor's limit.
    fixture.dir.makeFileOfSize("home/work/huge.txt", QuickTextEditorEngine::maxEditableBytes + 1);
    model.pane(0).reload();
    fixture.settle();

    struct Refusal {
        std::string select;
        std::string toast;
    };
    const Refusal refusals[] = {
        {"", "Select a text/code file first to Quick Edit (F4)."},
        {"folder", "Quick Edit only works on local text/code files."},
        {"blob.bin", QuickEditorError::binaryFileUnsupported().errorDescription()},
        {"huge.txt", QuickEditorError::fileTooLarge(QuickTextEditorEngine::maxEditableBytes + 1).errorDescription()},
    };
    for (const Refusal& refusal : refusals) {
        model.pane(0).clearSelection();
        if (!refusal.select.empty()) {
            // Selects exactly one entry, so each refusal concerns a single item.
            ASSERT_EQ(model.pane(0).selectMatchingPattern(refusal.select), 1u);
        }
        // Cleared each round so that every check sees the toast of its own attempt.
        model.toastMessage = std::nullopt;
        model.openQuickEditorForSelection();
        fixture.settle();
        EXPECT_EQ(fixture.toast(), refusal.toast) << refusal.select;
        EXPECT_TRUE(*model.toastIsError);
        EXPECT_FALSE(model.quickEditDocument->has_value());
    }

    model.pane(0).selectMatchingPattern("a.txt");
    fixture.settle();
    model.openQuickEditorForSelection();
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 1u) << "loading runs off the main thread";
    EXPECT_FALSE(model.quickEditDocument->has_value());
    model.pane(0).selectMatchingPattern("b.json");
    model.openQuickEditorForSelection();
    // The newest load ends first; the older one after it.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, fixture.lanes->pending(Lane::userInitiated) - 1));
    fixture.executor->runUntilIdle();
    ASSERT_TRUE(model.quickEditDocument->has_value());
    EXPECT_EQ((*model.quickEditDocument)->url, fixture.work + "/b.json");
    fixture.settle();
    ASSERT_TRUE(model.quickEditDocument->has_value());
    EXPECT_EQ((*model.quickEditDocument)->url, fixture.work + "/b.json");
    EXPECT_TRUE((*model.quickEditDocument)->isJSON);
}

TEST(StudioQuickEdit, SavingWritesRefreshesAndKeepsTheDocument)
{
    Tools fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string file = fixture.dir.makeFile("home/work/a.txt", "alpha\n", 0640);
    model.pane(0).reload();
    fixture.settle();
    model.pane(0).selectMatchingPattern("a.txt");
    model.openQuickEditorForSelection();
    fixture.settle();
    ASSERT_TRUE(model.quickEditDocument->has_value());
    const LoadedQuickDocument document = **model.quickEditDocument;

    std::optional<QuickEditSaveOutcome> outcome;
    const auto remember = [&outcome](QuickEditSaveOutcome answer) { outcome = answer; };
    model.saveQuickEditDocument(document, "alpha\nbeta\n", QuickEditSaveMode::unlessChangedOnDisk, remember);
    // The write runs on a lane, so the file is unchanged until the lanes run.
    EXPECT_EQ(fixture.dir.readFile("home/work/a.txt"), "alpha\n") << "written on a lane";
    fixture.lanes->runAll();
    fixture.executor->runUntilIdle();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, QuickEditSaveOutcome::Kind::saved);
    EXPECT_EQ(fixture.dir.readFile("home/work/a.txt"), "alpha\nbeta\n");
    EXPECT_EQ(fixture.toast(), "Saved a.txt");
    EXPECT_FALSE(*model.toastIsError);
    // Saving keeps the document open; the inspected entry becomes the saved file.
    EXPECT_EQ(*model.quickEditDocument, document) << "the sheet decides when it closes";
    ASSERT_TRUE(model.inspectedEntry->has_value());
    EXPECT_EQ((*model.inspectedEntry)->url(), file);
    fixture.settle();
    // "alpha\nbeta\n" is 6 + 5 = 11 bytes.
    EXPECT_EQ((*model.inspectionReport)->sizeBytes, 11);

    // A failed save reaches the caller and changes nothing else.
    model.toastMessage = std::nullopt;
    LoadedQuickDocument gone = document;
    // The folder does not exist, so the write fails.
    gone.url = fixture.work + "/missing-folder/a.txt";
    outcome.reset();
    model.saveQuickEditDocument(gone, "text", QuickEditSaveMode::unlessChangedOnDisk, remember);
    fixture.settle();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, QuickEditSaveOutcome::Kind::failed);
    EXPECT_TRUE(outcome->error != nullptr);
    // The failure reaches only the callback, with an error; no toast is set.
    EXPECT_FALSE(model.toastMessage->has_value());
}
