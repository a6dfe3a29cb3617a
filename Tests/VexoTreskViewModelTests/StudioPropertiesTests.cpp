// The properties dialog and its folder measurement, the inspector's edits of the inspected item on real
// files, tag colours, the checksums compared with sha256sum, and select by pattern.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/ArchiveTools.h"
#include "Support/StudioFixture.h"
#include "TestSupport/RunAsNobody.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::runTool;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Each test builds its own fixture: a home/work folder with two files and a sub folder holding one
// file, shown in pane 0 once start has run.
struct Properties : StudioFixture {
    std::string work;

    Properties()
    {
        work = dir.makeFolder("home/work");
        // The contents fix the byte counts the measurement expects: "some notes\n" is 11 bytes,
        // "not really a picture" is 20 and "inner" is 5.
        dir.makeFile("home/work/notes.txt", "some notes\n");
        dir.makeFile("home/work/photo.png", "not really a picture");
        dir.makeFile("home/work/sub/inner.txt", "inner");
        start();
        // Pane 0 is made active before navigating, so the sheet's fallback folder and the pane
        // that edits reload is the one showing work.
        model->activePaneIndex = 0;
        model->pane(0).navigate(VirtualLocation::local(work), true);
        // Settling lets the listing of work arrive, so entryAt, selection and visible entries see
        // the three items.
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }

    // Inspects the item and lets its report arrive.
    void inspect(const std::string& path)
    {
        // The report is produced on a lane, so settle must run before checking it. A failing
        // ASSERT here only returns from this helper, and the calling test goes on.
        model->inspectEntry(entryAt(path));
        settle();
        ASSERT_TRUE(model->inspectionReport->has_value());
    }

    void setLanguage(VexoLanguage language)
    {
        // Toasts are rendered in this language, so tests switch it to compare the English and
        // Turkish texts.
        model->settings.modify([language](TreskSettings& value) { value.language = language; });
    }

    // A missing toast reads as "(no toast)", so a failed comparison shows that plainly instead of
    // an empty string.
    std::string toast() const { return model->toastMessage->value_or("(no toast)"); }
};

// Masking with 07777 keeps the setuid, setgid and sticky bits beside the nine permission bits.
// lstat reads the path itself, not a link target. If lstat fails, info stays zeroed and 0 is
// returned.
unsigned modeOf(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Passing a null buffer with size 0 only asks for the value's length. Any non-negative result
// means the attribute exists, even with an empty value.
bool hasAttribute(const std::string& path, const char* name) { return ::lgetxattr(path.c_str(), name, nullptr, 0) >= 0; }

// Clears the immutable attribute at the end of a test, so its folder can be removed.
struct Unlock {
    // Set when the test starts, so the destructor runs on every way out: a pass, a failed ASSERT
    // or GTEST_SKIP.
    std::string path;
    ~Unlock()
    {
        // O_NOFOLLOW refuses a final symlink, and O_NONBLOCK keeps the open from waiting on a
        // special file.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        // Only the immutable bit is cleared, and the other flags are written back as read. If the
        // open or the read fails, nothing is written. A failed write is ignored, since a
        // destructor cannot report it.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The digest sha256sum prints for the file.
std::string sha256sumOf(const std::string& path)
{
    // The path is single-quoted for the shell. "--" stops sha256sum from reading a path that
    // begins with "-" as an option.
    std::string command = "sha256sum -- '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    // An empty result never equals a 64-character digest, so a missing tool fails the comparison
    // instead of crashing.
    if (pipe == nullptr) {
        return {};
    }
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    // sha256sum starts its line with the digest, whose 32 bytes print as 64 hex digits. The name
    // follows it.
    return read ? std::string(line).substr(0, 64) : std::string();
}

} // namespace

TEST(StudioProperties, OpeningWithNothingInspectedTakesTheShownFolderAndMeasuresIt)
{
    // Seeding stats of 9 everywhere proves that opening the sheet clears the numbers of a previous
    // measurement instead of showing them while the new one runs.
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.propertiesFolderStats = FolderRecursiveStats{9, 9, 9, 9};

    model.openPropertiesSheet();
    EXPECT_TRUE(*model.showPropertiesSheet);
    EXPECT_FALSE(model.propertiesFolderStats->has_value()) << "opening clears the previous numbers";
    EXPECT_TRUE(*model.isLoadingPropertiesStats);
    ASSERT_TRUE(model.inspectedEntry->has_value());
    const FileEntry& folder = **model.inspectedEntry;
    EXPECT_EQ(folder.id(), fixture.work);
    EXPECT_EQ(folder.url(), fixture.work);
    EXPECT_EQ(folder.name(), "work");
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(folder.posixPermissions(), 0644) << "the stand-alone row's mode, not the folder's";
    EXPECT_FALSE(folder.isVirtualArchiveEntry());

    // Settling runs the measurement. It counts what lies below work: files notes.txt, photo.png
    // and sub/inner.txt give 3, the folder sub gives 1, and the logical bytes are 11 + 20 + 5 =
    // 36. The work folder itself is not counted.
    fixture.settle();
    EXPECT_FALSE(*model.isLoadingPropertiesStats);
    ASSERT_TRUE(model.propertiesFolderStats->has_value());
    EXPECT_EQ((*model.propertiesFolderStats)->fileCount, 3);
    EXPECT_EQ((*model.propertiesFolderStats)->folderCount, 1);
    EXPECT_EQ((*model.propertiesFolderStats)->logicalBytes, 11 + 20 + 5);
    // Opening the sheet also inspects the folder, so the report's URL is the folder's path.
    EXPECT_EQ((*model.inspectionReport)->url, fixture.work);
}

TEST(StudioProperties, AnInspectedFileStaysTheSubjectAndThisPCOnlyShowsTheDialog)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    // A selection in the pane is set first. This shows that an item already being inspected, and
    // not the selection, stays the sheet's subject.
    model.pane(0).selectMatchingPattern("photo.png");
    fixture.settle();
    fixture.inspect(fixture.work + "/notes.txt");

    model.openPropertiesSheet();
    EXPECT_TRUE(*model.showPropertiesSheet);
    EXPECT_EQ((*model.inspectedEntry)->name(), "notes.txt");
    EXPECT_FALSE(*model.isLoadingPropertiesStats);
    // No job on the user-initiated lane means no measurement was queued for a file.
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u) << "a file is not measured";

    model.inspectEntry(std::nullopt);
    model.showPropertiesSheet = false;
    // This PC has no local folder, so opening the sheet with nothing inspected has no subject and
    // queues nothing.
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    model.openPropertiesSheet();
    EXPECT_TRUE(*model.showPropertiesSheet);
    EXPECT_FALSE(model.inspectedEntry->has_value());
    EXPECT_FALSE(*model.isLoadingPropertiesStats);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
}

TEST(StudioProperties, AFolderMeasuredAfterTheUserMovedOnIsNotShown)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.inspect(fixture.work + "/sub");
    model.openPropertiesSheet();
    ASSERT_TRUE(*model.isLoadingPropertiesStats);
    // The subject changes while the measurement of sub is still queued. When that result arrives
    // it is dropped, and the loading flag is still cleared.
    model.inspectEntry(StudioFixture::entryAt(fixture.work + "/notes.txt"));
    fixture.settle();
    EXPECT_FALSE(*model.isLoadingPropertiesStats);
    EXPECT_FALSE(model.propertiesFolderStats->has_value()) << "the counts of sub are not notes.txt's";
}

TEST(StudioProperties, ModeChangesPassTheWholeModeAndNameTheNineBits)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string file = fixture.work + "/notes.txt";
    fixture.inspect(file);
    // The revision is taken before any edit, so a later reload of the pane shows up as a larger
    // number.
    const std::int64_t revision = model.pane(0).tableRevision();

    // The toast is the same in both languages, so the chmod text is not translated.
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        fixture.setLanguage(language);
        model.updatePosixMode(0755);
        fixture.settle();
        EXPECT_EQ(modeOf(file), 0755u);
        EXPECT_EQ(fixture.toast(), "chmod 755 ✓");
        EXPECT_FALSE(*model.toastIsError);
    }
    // The toast shows only the nine permission bits: 04755 & 0777 = 0755, which gives "chmod 755"
    // even though the setuid bit is written.
    model.updatePosixMode(04755);
    // runFileOperations runs only the chmod, so the report still holds the old mode until settle
    // runs the queued re-inspection.
    fixture.runFileOperations();
    EXPECT_EQ(modeOf(file), 04755u) << "the setuid bit reaches the disk";
    EXPECT_EQ(fixture.toast(), "chmod 755 ✓");
    EXPECT_FALSE(model.inspectionReport->has_value() && (*model.inspectionReport)->posixPermissions == 04755)
        << "the report is read again in the background";
    fixture.settle();
    EXPECT_EQ((*model.inspectionReport)->posixPermissions, 04755);
    EXPECT_GT(model.pane(0).tableRevision(), revision) << "the active pane was reloaded";

    // A failure only tells: nothing is inspected again.
    std::filesystem::remove(file);
    model.updatePosixMode(0600);
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    // With the file removed, chmod fails with ENOENT, and the toast carries the system's text for
    // that error.
    EXPECT_EQ(fixture.toast(), "chmod failed: No such file or directory");
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
}

TEST(StudioProperties, RecursiveModeReachesTheTreeAndIgnoresAFile)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.inspect(fixture.work + "/notes.txt");
    // The toast is cleared so that its absence after the call shows the call did nothing.
    model.toastMessage = std::nullopt;
    model.applyPosixRecursively(0700);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u);
    fixture.settle();
    EXPECT_FALSE(model.toastMessage->has_value());
    EXPECT_EQ(modeOf(fixture.work + "/notes.txt"), 0644u);

    fixture.inspect(fixture.work + "/sub");
    model.applyPosixRecursively(0700);
    // sub still has the mode it was created with, because the recursive change only runs on a
    // lane.
    EXPECT_EQ(modeOf(fixture.work + "/sub"), 0755u) << "the change runs in the background";
    fixture.settle();
    EXPECT_EQ(modeOf(fixture.work + "/sub"), 0700u);
    EXPECT_EQ(modeOf(fixture.work + "/sub/inner.txt"), 0700u);
    // Two items are counted: sub itself and sub/inner.txt.
    EXPECT_EQ(fixture.toast(), "Applied permissions to 2 item(s)");
    EXPECT_EQ((*model.inspectionReport)->posixPermissions, 0700);
}

TEST(StudioProperties, LockingAndUnlockingFollowTheReportAsRead)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string file = fixture.work + "/notes.txt";
    // Declared before locking, so the immutable flag is cleared even if the test skips or fails,
    // and its folder can be removed.
    Unlock unlock{file};
    fixture.inspect(file);
    model.toggleLockedFlagOnInspected();
    fixture.runFileOperations();
    // Some file systems refuse the flag. That shows as an error toast, and the test skips instead
    // of failing.
    if (*model.toastIsError) {
        GTEST_SKIP() << "this file system cannot lock files: " << fixture.toast();
    }
    EXPECT_EQ(fixture.toast(), "Locked (Read-Only flag set)");
    // Opening the immutable file for writing fails, so open returns a negative value.
    EXPECT_LT(::open(file.c_str(), O_WRONLY | O_CLOEXEC), 0);
    fixture.settle();
    ASSERT_TRUE((*model.inspectionReport)->isLocked);

    fixture.setLanguage(VexoLanguage::tr);
    // The toggle reads isLocked from the report. The report says locked, so this call unlocks, and
    // its toast is in Turkish.
    model.toggleLockedFlagOnInspected();
    fixture.runFileOperations();
    EXPECT_EQ(fixture.toast(), "Kilit kaldırıldı");
    fixture.settle();
    EXPECT_FALSE((*model.inspectionReport)->isLocked);
    fixture.setLanguage(VexoLanguage::en);

    // Without the privilege the engine's refusal is the toast, and nothing changes.
    ASSERT_EQ(::chown(file.c_str(), vexo::test::kNobody, vexo::test::kNobody), 0);
    // A status of 0 is expected when every check inside the lambda held: an error toast starting
    // "chflags failed: " and no re-inspection queued.
    const int status = vexo::test::runAsNobody(fixture.dir.path(), [&] {
        model.toggleLockedFlagOnInspected();
        fixture.runFileOperations();
        return *model.toastIsError && fixture.toast().starts_with("chflags failed: ")
               && fixture.lanes->pending(Lane::userInitiated) == 0;
    });
    EXPECT_EQ(status, 0);
    const vexo::VexoMainThreadMark asTheTest(false);
    // The engine is asked directly, outside the model, to confirm the file is still unlocked on
    // disk.
    EXPECT_FALSE(FileInspectorEngine::inspect(file).isLocked);
}

TEST(StudioProperties, HiddenFlagIsTheFoldersHiddenFile)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.inspect(fixture.work + "/photo.png");
    model.toggleHiddenFlagOnInspected();
    fixture.settle();
    EXPECT_EQ(fixture.toast(), "Hidden attribute enabled");
    // Hiding writes the item's name, ending in a newline, into .hidden in the same folder. The
    // pane then leaves photo.png out of its visible entries.
    EXPECT_EQ(fixture.dir.readFile("home/work/.hidden"), "photo.png\n");
    fixture.settle();
    ASSERT_TRUE((*model.inspectionReport)->isHiddenFlag);
    std::vector<std::string> shown = StudioFixture::names(model.pane(0).visibleEntries());
    // The names are sorted because the listing order is not what is being tested.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"notes.txt", "sub"}));

    fixture.setLanguage(VexoLanguage::tr);
    model.toggleHiddenFlagOnInspected();
    fixture.settle();
    EXPECT_EQ(fixture.toast(), "Gizli özniteliği kaldırıldı");
    // The second toggle takes the name back out of .hidden and does not add it again.
    EXPECT_EQ(fixture.dir.readFile("home/work/.hidden").find("photo.png"), std::string::npos);
}

TEST(StudioProperties, QuarantineIsStrippedBelowAFolderAndCounted)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string folder = fixture.dir.makeFolder("home/work/downloads");
    const std::string first = fixture.dir.makeFile("home/work/downloads/one.zip", "1");
    const std::string second = fixture.dir.makeFile("home/work/downloads/two.zip", "2");
    for (const std::string& file : {first, second}) {
        // setfattr sets the origin URL on both files. The second file also gets a referrer URL and
        // an unrelated user.note, so the strip can be checked to remove both URLs and keep the
        // note.
        ASSERT_TRUE(runTool({"setfattr", "-n", "user.xdg.origin.url", "-v", "https://example.org/x", file}, folder));
    }
    ASSERT_TRUE(runTool({"setfattr", "-n", "user.xdg.referrer.url", "-v", "https://example.org/", second}, folder));
    ASSERT_TRUE(runTool({"setfattr", "-n", "user.note", "-v", "keep", second}, folder));
    fixture.inspect(folder);

    model.stripQuarantineOnInspected();
    fixture.settle();
    // The count 2 is the files below the folder that carried the origin attribute.
    EXPECT_EQ(fixture.toast(), "Removed user.xdg.origin.url (2 item(s))");
    for (const std::string& file : {first, second}) {
        EXPECT_FALSE(hasAttribute(file, "user.xdg.origin.url")) << file;
    }
    EXPECT_FALSE(hasAttribute(second, "user.xdg.referrer.url"));
    EXPECT_TRUE(hasAttribute(second, "user.note"));

    fixture.setLanguage(VexoLanguage::tr);
    model.stripQuarantineOnInspected();
    fixture.settle();
    // The second strip finds nothing to remove, yet still reports a count of 0.
    EXPECT_EQ(fixture.toast(), "user.xdg.origin.url kaldırıldı (0 öğe)");

    fixture.setLanguage(VexoLanguage::en);
    fixture.inspect(second);
    model.removeExtendedAttribute("user.note");
    fixture.settle();
    EXPECT_EQ(fixture.toast(), "Removed attribute user.note");
    EXPECT_FALSE(hasAttribute(second, "user.note"));
    // The attribute is already gone, so this second removal fails and shows an error toast.
    model.removeExtendedAttribute("user.note");
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError) << fixture.toast();
}

TEST(StudioProperties, EditsWithoutAReportDoNothing)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string file = fixture.work + "/notes.txt";
    ASSERT_TRUE(fixture.dir.setXattr("home/work/notes.txt", "user.xdg.origin.url", "https://example.org"));
    // Without settle, the entry is inspected but its report is missing. Every edit below then
    // returns before touching the disk or raising a toast.
    model.inspectEntry(StudioFixture::entryAt(file)); // its report has not arrived
    model.stripQuarantineOnInspected();
    model.removeExtendedAttribute("user.xdg.origin.url");
    model.updatePosixMode(0600);
    model.toggleLockedFlagOnInspected();
    model.toggleHiddenFlagOnInspected();
    model.computeChecksumsForInspected();
    EXPECT_FALSE(model.toastMessage->has_value());
    EXPECT_FALSE(*model.isComputingChecksums);
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_TRUE(hasAttribute(file, "user.xdg.origin.url"));
    // With no .hidden file, the hidden toggle wrote nothing.
    EXPECT_FALSE(fixture.dir.exists("home/work/.hidden"));
}

TEST(StudioProperties, TagsSkipArchiveEntriesRefreshTheInspectorAndTellTheFirstFailure)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string notes = fixture.work + "/notes.txt";
    const std::string photo = fixture.work + "/photo.png";

    // A list made only of archive entries is refused with a toast and queues no reload.
    model.toggleTag(FinderTagColor::red, {StudioFixture::archiveEntry(fixture.work + "/pack.zip", "a.txt")});
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u) << "no reload for archive entries only";
    EXPECT_EQ(fixture.toast(), "Items inside an archive can't be changed. Extract them first.");
    model.toastMessage = std::nullopt;

    fixture.inspect(notes);
    model.toggleTag(FinderTagColor::red, {StudioFixture::entryAt(notes), StudioFixture::entryAt(photo)});
    fixture.settle();
    EXPECT_FALSE(model.toastMessage->has_value()) << "success says nothing";
    fixture.settle();
    // After a tag change, the inspected item's report is read again, so it shows the new tag.
    EXPECT_EQ((*model.inspectionReport)->finderTags, (std::vector<std::string>{"Red"}));
    {
        const vexo::VexoMainThreadMark asTheTest(false);
        EXPECT_EQ(FileInspectorEngine::inspect(photo).finderTags, (std::vector<std::string>{"Red"}));
    }

    // The missing file fails, the one after it still changes.
    const FileEntry gone = StudioFixture::entryAt(notes);
    std::filesystem::remove(notes);
    model.toggleTag(FinderTagColor::blue, {gone, StudioFixture::entryAt(photo)});
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_NE(fixture.toast().find("notes.txt"), std::string::npos) << fixture.toast();
    {
        const vexo::VexoMainThreadMark asTheTest(false);
        // Tagging goes on past the failed item, so photo.png gains Blue after its existing Red.
        EXPECT_EQ(FileInspectorEngine::inspect(photo).finderTags, (std::vector<std::string>{"Red", "Blue"}));
    }
}

TEST(StudioProperties, ChecksumsMatchSha256sumAndAFailureClearsTheBusyFlagFirst)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    // 1,300,000 bytes of 'x' plus the 4 bytes of "tail" give the 1,300,004 that byteCount must
    // report.
    const std::string file = fixture.dir.makeFile("home/work/big.bin", std::string(1'300'000, 'x') + "tail");
    fixture.inspect(file);
    model.computeChecksumsForInspected();
    EXPECT_TRUE(*model.isComputingChecksums);
    fixture.settle();
    EXPECT_FALSE(*model.isComputingChecksums);
    ASSERT_TRUE(model.checksumReport->has_value());
    EXPECT_EQ((*model.checksumReport)->sha256, sha256sumOf(file));
    EXPECT_EQ((*model.checksumReport)->byteCount, 1'300'004);

    // Starting at true means that if no toast ever arrives, the later EXPECT_FALSE still fails.
    bool busyWhenToasted = true;
    const ObserverToken observing = model.addObserver([&](StudioProperty property) {
        if (property == StudioProperty::toastMessage && model.toastMessage->has_value()) {
            busyWhenToasted = *model.isComputingChecksums;
        }
    });
    // A copy of the earlier digests, to show that a failed run leaves the shown report unchanged.
    const FileChecksumReport before = **model.checksumReport;
    std::filesystem::remove(file);
    model.computeChecksumsForInspected();
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_FALSE(busyWhenToasted);
    EXPECT_EQ(*model.checksumReport, before) << "a failure leaves the digests alone";
}

TEST(StudioProperties, ALateChecksumOfAnotherFileIsNotShown)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string notes = fixture.work + "/notes.txt";
    const std::string photo = fixture.work + "/photo.png";

    // Two runs for two files, finishing in reverse order.
    fixture.inspect(notes);
    model.computeChecksumsForInspected();
    model.inspectEntry(StudioFixture::entryAt(photo));
    // Pending jobs: index 0 is the checksum of notes.txt, index 1 is photo.png's report.
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1)); // photo's report
    fixture.executor->runUntilIdle();
    ASSERT_EQ((*model.inspectionReport)->url, photo);
    model.computeChecksumsForInspected();
    // Index 1 is now the new checksum of photo.png. It finishes first and clears the busy flag,
    // while the older notes.txt run still waits at index 0.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1));
    fixture.executor->runUntilIdle();
    EXPECT_FALSE(*model.isComputingChecksums);
    ASSERT_TRUE(model.checksumReport->has_value());
    EXPECT_EQ((*model.checksumReport)->sha256, sha256sumOf(photo));
    // Settling runs the old notes.txt checksum. It belongs to a file no longer inspected, so it is
    // dropped and photo.png's digests stay.
    fixture.settle();
    EXPECT_EQ((*model.checksumReport)->url, photo);

    // The only run is for a file no longer inspected: dropped, and the busy flag still goes.
    model.computeChecksumsForInspected();
    model.inspectEntry(StudioFixture::entryAt(notes));
    // Index 0 is the checksum of photo.png, queued before notes.txt's report. It finishes while
    // notes.txt is inspected, so no digest is kept.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 0)); // the checksum, before the new report
    fixture.executor->runUntilIdle();
    EXPECT_FALSE(*model.isComputingChecksums);
    EXPECT_FALSE(model.checksumReport->has_value());
    fixture.settle();
    EXPECT_FALSE(model.checksumReport->has_value());
}

TEST(StudioProperties, SelectByPatternClosesTheSheetAndCountsEvenNothing)
{
    Properties fixture;
    TreskStudioViewModel& model = fixture.studio();
    struct Case {
        std::string pattern;
        std::size_t count;
        VexoLanguage language;
        std::string toast;
    };
    // "*.txt, *.png" holds two patterns, which match notes.txt and photo.png but not sub. "*.zzz"
    // matches nothing, and a zero count is still reported.
    const Case cases[] = {
        {"*.txt, *.png", 2, VexoLanguage::en, "Selected 2 item(s) matching '*.txt, *.png'"},
        {"*.zzz", 0, VexoLanguage::en, "Selected 0 item(s) matching '*.zzz'"},
        {"*.zzz", 0, VexoLanguage::tr, "'*.zzz' desenine uyan 0 öğe seçildi"},
    };
    for (const Case& c : cases) {
        fixture.setLanguage(c.language);
        model.showSelectPatternSheet = true;
        model.selectPatternDraft = c.pattern;
        model.applySelectPattern();
        EXPECT_FALSE(*model.showSelectPatternSheet);
        EXPECT_EQ(model.pane(0).selectedEntries().size(), c.count) << c.pattern;
        EXPECT_EQ(fixture.toast(), c.toast);
        // Applying the pattern keeps the draft, so the sheet opens with the last pattern.
        EXPECT_EQ(*model.selectPatternDraft, c.pattern);
    }
}
