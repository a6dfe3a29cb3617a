// Packing the selection, unpacking into a new subfolder or a chosen folder, opening one entry of an archive
// through a private preview folder, and cleaning macOS junk, all with the real archive tools.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Support/ArchiveTools.h"
#include "Support/StudioFixture.h"
#include "TestSupport/MountNamespace.h"
#include "TestSupport/RunAsNobody.h"
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::FakeWorkspace;
using vexo::viewmodel::test::runTool;
using vexo::viewmodel::test::StudioFixture;

namespace {

// lstat does not follow links, so a symlink counts as existing even when its target does not.
bool exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A dual-pane model over a home folder; the temporary directory is a test folder too.
struct Archives : StudioFixture {
    // Members are initialised in declaration order, so tmp exists before tmpVariable points TMPDIR
    // at it. Temporary files the code under test creates through TMPDIR therefore land inside the
    // test folder, where tmpNames can list them.
    std::string tmp = dir.makeFolder("tmp");
    ::vexo::test::EnvironmentOverride tmpVariable{"TMPDIR", tmp.c_str()};

    // Passing false defers start(), so a test can write configuration and set environment
    // variables before any model exists; the desktop test below does this.
    explicit Archives(bool startNow = true)
    {
        if (startNow) {
            begin();
        }
    }

    void begin()
    {
        start();
        settle();
    }

    // Settling after navigate loads the listing, so selections made next see its rows.
    void showIn(int paneIndex, const std::string& folder)
    {
        model->pane(paneIndex).navigate(VirtualLocation::local(folder), true);
        settle();
    }

    FakeWorkspace& workspace() const { return *ports.workspace; }

    // Sorted names of the items directly inside the temporary folder.
    std::vector<std::string> tmpNames() const
    {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(tmp)) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST(StudioArchives, CompressingNamesTheArchiveAfterOneSourceOrArchiveAndReloadsTheActivePane)
{
    struct Case {
        std::vector<std::string> files;
        std::string pattern;
        ArchiveFormat format;
        std::string made;
    };
    // One selected source names the archive after its stem: report.pdf gives report.zip, and
    // photos.tar with tar.gz gives photos.tar.gz. Three selected files give the name Archive.7z.
    const Case cases[] = {
        {{"report.pdf", "other.txt"}, "report.pdf", ArchiveFormat::zip, "report.zip"},
        {{"photos.tar"}, "photos.tar", ArchiveFormat::tarGz, "photos.tar.gz"},
        {{"a.txt", "b.txt", "c.txt"}, "*.txt", ArchiveFormat::sevenZip, "Archive.7z"},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps files, selections and toasts from carrying over.
        Archives fixture;
        TreskStudioViewModel& model = *fixture.model;
        for (const std::string& file : c.files) {
            fixture.dir.makeFile("home/pack/" + file, "content of " + file);
        }
        fixture.showIn(0, fixture.dir / "home/pack");
        ASSERT_GT(model.pane(0).selectMatchingPattern(c.pattern), 0u);

        model.compressSelection(c.format);
        fixture.settle();
        EXPECT_TRUE(exists(fixture.dir / ("home/pack/" + c.made))) << c.made;
        // toastMessage holds an optional string, so the first dereference yields the optional,
        // which is compared with the expected text.
        EXPECT_EQ(*model.toastMessage, "Created " + c.made);
        EXPECT_FALSE(*model.toastIsError);
        const auto names = StudioFixture::names(model.pane(0).visibleEntries());
        // Pane 0 is the active pane, so the new archive must appear among its rows without a
        // manual reload.
        EXPECT_NE(std::find(names.begin(), names.end(), c.made), names.end()) << "the active pane is reloaded";
    }
}

TEST(StudioArchives, CompressingOutsideALocalFolderOrOnlyArchiveRowsDoesNothing)
{
    Archives fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.dir.makeFile("work/docs/a.txt", "a");
    const std::string zip = fixture.dir / "home/docs.zip";
    ASSERT_TRUE(runTool({"zip", "-r", zip, "docs"}, fixture.dir / "work"));

    // Inside an archive every selected row is an archive entry, so compressing must do nothing.
    model.pane(0).navigate(VirtualLocation::archive(zip, "docs"), true);
    fixture.settle();
    model.pane(0).selectAll();
    ASSERT_FALSE(model.pane(0).selectedEntries().empty());
    model.compressSelection(ArchiveFormat::zip);
    // The second attempt is from This PC, which is not a local folder. The single toast check
    // after the final settle covers both attempts.
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    model.pane(0).selectAll();
    model.compressSelection(ArchiveFormat::zip);
    fixture.settle();
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(StudioArchives, ExtractingIntoASubfolderStripsTheArchiveExtensionsAndTakesAFreeName)
{
    struct Case {
        std::string archive;
        std::vector<std::string> tool;
        std::string existing;
        std::string folder;
    };
    // Expected folders: an existing "backup" pushes backup.tar.gz to "backup (2)", and
    // "Photos.ZIP" shows the extension matched regardless of case. "old.Tar.Gz.zip" loses all
    // three extensions, and the archive file ".zip" itself occupies the name ".zip", so "(2)" is
    // appended.
    const Case cases[] = {
        {"backup.tar.gz", {"tar", "-czf"}, "backup", "backup (2)"},
        {"Photos.ZIP", {"zip", "-r"}, "", "Photos"},
        {"old.Tar.Gz.zip", {"zip", "-r"}, "", "old"},
        {".zip", {"zip", "-r"}, "", ".zip (2)"},
    };
    for (const Case& c : cases) {
        Archives fixture;
        TreskStudioViewModel& model = *fixture.model;
        fixture.dir.makeFile("work/data/file.txt", "payload");
        const std::string archive = fixture.dir / ("x/" + c.archive);
        fixture.dir.makeFolder("x");
        std::vector<std::string> argv = c.tool;
        // For example {"tar", "-czf", archive, "data"}, run from work, so the archive holds
        // data/file.txt.
        argv.insert(argv.end(), {archive, "data"});
        ASSERT_TRUE(runTool(argv, fixture.dir / "work")) << c.archive;
        if (!c.existing.empty()) {
            fixture.dir.makeFolder("x/" + c.existing);
        }

        model.extractArchiveToSubfolder(archive, fixture.dir / "x");
        fixture.settle();
        // The archive's own data/ folder ends up inside the new subfolder.
        EXPECT_EQ(fixture.dir.readFile("x/" + c.folder + "/data/file.txt"), "payload") << c.archive;
        EXPECT_EQ(*model.toastMessage, "Extracted to " + c.folder);
        EXPECT_FALSE(*model.toastIsError);
    }
}

TEST(StudioArchives, ASubfolderThatCannotBeMadeIsAnErrorAndNothingIsExtracted)
{
    Archives fixture;
    TreskStudioViewModel& model = *fixture.model;
    const std::string notAFolder = fixture.dir.makeFile("plain", "x");
    // The destination is a regular file, so making the subfolder fails with ENOTDIR. The archive
    // does not exist either, so the toast proves the failure came from mkdir, before any
    // extraction.
    model.extractArchiveToSubfolder(fixture.dir / "missing.zip", notAFolder);
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "mkdir failed: Not a directory");
    EXPECT_TRUE(*model.toastIsError);
    // A second settle leaves the toast unchanged, so no later step replaces the mkdir error.
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "mkdir failed: Not a directory");
}

TEST(StudioArchives, ExtractingChosenEntriesReloadsEveryShownPane)
{
    Archives fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.dir.makeFile("work/docs/readme.txt", "read me");
    fixture.dir.makeFile("work/docs/skip.txt", "not this");
    const std::string zip = fixture.dir / "home/docs.zip";
    ASSERT_TRUE(runTool({"zip", "-r", zip, "docs"}, fixture.dir / "work"));
    const std::string downloads = fixture.dir / "home/Downloads";
    // Pane 1 shows Downloads, so extracting there must reload it and list the new docs folder.
    fixture.showIn(1, downloads);

    // Only the listed inner path is extracted; skip.txt from the same folder must stay out.
    model.extractArchive(zip, {"docs/readme.txt"}, downloads);
    fixture.settle();
    EXPECT_EQ(fixture.dir.readFile("home/Downloads/docs/readme.txt"), "read me");
    EXPECT_FALSE(exists(downloads + "/docs/skip.txt"));
    EXPECT_EQ(StudioFixture::names(model.pane(1).visibleEntries()), std::vector<std::string>{"docs"});
    EXPECT_EQ(*model.toastMessage, "Extracted to Downloads");

    // An unreadable archive with an empty entry list gives an error toast, not the success text.
    model.extractArchive(fixture.dir.makeFile("home/broken.zip", "not a zip"), {}, downloads);
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_NE(*model.toastMessage, "Extracted to Downloads");
}

TEST(StudioArchives, AnOpenedEntryLandsInAPrivateFolderUnderANameNobodyMadeFirst)
{
    Archives fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.dir.makeFile("work/docs/readme.txt", "read me");
    const std::string zip = fixture.dir / "home/docs.zip";
    ASSERT_TRUE(runTool({"zip", "-r", zip, "docs"}, fixture.dir / "work"));
    // Planted by someone else under the first name the model will try.
    const std::string planted = fixture.dir.makeFolder("tmp/VexoTreskPreview-ABCDEF01", 0777);
    // Each call to the source pops the front id. As the expected folder names show, the folder
    // name uses an id's first eight characters in upper case. The first name is already taken by
    // the planted folder, so the second id is used.
    std::vector<std::string> ids = {"abcdef01-1111-4111-8111-111111111111", "0badc0de-2222-4222-8222-222222222222"};
    model.setPreviewIDSource([&ids] {
        std::string id = ids.front();
        ids.erase(ids.begin());
        return id;
    });

    // Opening an archive entry extracts it into the preview folder and hands the extracted path to
    // the workspace port.
    model.openEntry(StudioFixture::archiveEntry(zip, "docs/readme.txt"), model.pane(0));
    fixture.settle();
    const std::string folder = fixture.tmp + "/VexoTreskPreview-0BADC0DE";
    EXPECT_EQ(fixture.workspace().calls,
              (std::vector<FakeWorkspace::Call>{{"openFile", {folder + "/docs/readme.txt"}}}));
    EXPECT_TRUE(std::filesystem::is_empty(planted)) << "the planted folder is left unused";
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The preview folder is owner-only: 0700 with no special bits.
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    if (::geteuid() == 0) {
        // The forked child only makes system calls: another thread of this process may have held an allocator
        // lock at the fork, and the child would wait for it forever.
        const std::string entry = folder + "/docs/readme.txt";
        // The child returns false when it can open the folder; otherwise it returns true only if
        // reading the entry is refused.
        const int status = vexo::test::runAsNobody(fixture.dir.path(), [&] {
            const int listing = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (listing >= 0) {
                ::close(listing);
                return false;
            }
            return ::access(entry.c_str(), R_OK) != 0;
        });
        EXPECT_EQ(status, 0) << "another user can neither list nor read it";
    }
}

TEST(StudioArchives, EntriesThatClimbOutOrAreLinksAreNotOpened)
{
    Archives fixture;
    TreskStudioViewModel& model = *fixture.model;
    // GNU tar keeps a "../" name only with -P; zip stores a link as a link with --symlinks.
    fixture.dir.makeFile("work/evil.txt", "outside");
    fixture.dir.makeFolder("work/inner");
    const std::string tarball = fixture.dir / "home/climb.tar";
    // Running tar from work/inner makes "../evil.txt" refer to work/evil.txt while the stored name
    // keeps its "../".
    ASSERT_TRUE(runTool({"tar", "-cPf", tarball, "../evil.txt"}, fixture.dir / "work/inner"));
    ASSERT_EQ(::symlink("/etc/passwd", (fixture.dir / "work/link").c_str()), 0);
    const std::string zip = fixture.dir / "home/links.zip";
    ASSERT_TRUE(runTool({"zip", "--symlinks", zip, "link"}, fixture.dir / "work"));

    struct Case {
        std::string archive;
        std::string innerPath;
    };
    const Case cases[] = {
        {tarball, "../evil.txt"}, {zip, "link"}, {zip, "/etc/passwd"}, {zip, "a//b"}, {zip, "./link"}, {zip, ""},
    };
    for (const Case& c : cases) {
        // Resetting the toast makes each check see only the toast of its own case.
        model.toastMessage = std::nullopt;
        model.extractArchiveEntryAndOpen(c.archive, c.innerPath);
        fixture.settle();
        EXPECT_EQ(*model.toastMessage, FileOperationError::invalidName(c.innerPath).errorDescription()) << c.innerPath;
        EXPECT_TRUE(*model.toastIsError);
    }
    // No case reached the desktop, and nothing escaped into the temporary folder as evil.txt.
    EXPECT_TRUE(fixture.workspace().calls.empty());
    EXPECT_FALSE(exists(fixture.tmp + "/evil.txt"));
}

TEST(StudioArchives, AnExtractionErrorShowsOnlyTheErrorToast)
{
    Archives fixture;
    TreskStudioViewModel& model = *fixture.model;
    // A file that is not a zip makes extraction fail, so only an error toast appears and nothing
    // is opened.
    model.extractArchiveEntryAndOpen(fixture.dir.makeFile("home/broken.zip", "not a zip"), "a.txt");
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_TRUE(model.toastMessage->has_value());
    EXPECT_TRUE(fixture.workspace().calls.empty());
}

// GIO reads the desktop's folders once per process: the case runs in a fresh copy of this program.
TEST(StudioArchives, TheExtractedPathIsWhatReachesTheDesktopsApplication)
{
    char self[4096] = {};
    // readlink does not NUL-terminate. The zeroed buffer and the size minus one leave a terminator
    // after the path.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    ::vexo::test::EnvironmentOverride marker{"VEXO_OPEN_THROUGH_DESKTOP", "1"};
    // The marker variable lets the child run the test below, and the filter limits the child to
    // that one test.
    EXPECT_TRUE(runTool({self, "--gtest_filter=StudioArchivesInFreshProcess.OpensThroughTheDesktop"}, "/"));
}

TEST(StudioArchivesInFreshProcess, OpensThroughTheDesktop)
{
    // In an ordinary run the variable is unset, so the test skips.
    if (std::getenv("VEXO_OPEN_THROUGH_DESKTOP") == nullptr) {
        GTEST_SKIP() << "runs inside StudioArchives.TheExtractedPathIsWhatReachesTheDesktopsApplication";
    }
    Archives fixture(false);
    // The desktop's default for text files is a script that records its arguments.
    const std::string marker = fixture.dir / "opened-with.txt";
    // The script writes the arguments to a .tmp file, then renames it over the marker, so the
    // polling below never reads a half-written file.
    const std::string script = fixture.dir.makeFile(
        "bin/recorder.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + ".tmp'\nmv '" + marker + ".tmp' '" + marker + "'\n",
        0755);
    // A user-level desktop entry for text/plain; %f passes the single file path as the argument.
    fixture.dir.makeFile("home/.local/share/applications/recorder.desktop",
                         "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script
                             + " %f\nMimeType=text/plain;\n");
    fixture.dir.makeFile("home/.config/mimeapps.list", "[Default Applications]\ntext/plain=recorder.desktop\n");
    ::vexo::test::EnvironmentOverride dataDirs{"XDG_DATA_DIRS", (fixture.dir.makeFolder("sys") + ":/usr/share").c_str()};
    fixture.dir.makeFile("work/docs/readme.txt", "read me");
    const std::string zip = fixture.dir / "home/docs.zip";
    ASSERT_TRUE(runTool({"zip", "-r", zip, "docs"}, fixture.dir / "work"));
    fixture.writeState(StudioFixture::quietState());
    // The same ports as the fixture, except that the workspace is the real desktop one, so the
    // open goes to the desktop's default application.
    TreskModelPorts ports = fixture.ports.bundle();
    ports.workspace = std::make_shared<DesktopWorkspace>();
    fixture.model = std::make_unique<TreskStudioViewModel>(
        StudioRuntime{fixture.executor, fixture.lanes, ports, nullptr});
    fixture.settle();
    // A fixed id gives the folder name VexoTreskPreview-12345678, which the final check expects.
    fixture.model->setPreviewIDSource([] { return std::string("12345678-1111-4111-8111-111111111111"); });

    fixture.model->openEntry(StudioFixture::archiveEntry(zip, "docs/readme.txt"), fixture.model->pane(0));
    fixture.settle();
    // The application is started outside this process, so the test polls every 20ms for up to 20
    // seconds for the marker.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!exists(marker) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(exists(marker));
    // The script prints one argument per line, so the single line must be the extracted file's
    // path inside the preview folder.
    EXPECT_EQ(fixture.dir.readFile("opened-with.txt"), fixture.tmp + "/VexoTreskPreview-12345678/docs/readme.txt\n");
}

TEST(StudioArchives, CleaningJunkCountsWhatWentAndSaysWhenTheFolderIsClean)
{
    Archives fixture;
    TreskStudioViewModel& model = *fixture.model;
    fixture.dir.makeFile("home/junk/.DS_Store", "abc");
    // Two .DS_Store files of 3 and 4 bytes, one in a subfolder, make the expected "2 … (7 B)";
    // keep.txt must survive.
    fixture.dir.makeFile("home/junk/sub/.DS_Store", "defg");
    fixture.dir.makeFile("home/junk/keep.txt", "kept");
    fixture.showIn(0, fixture.dir / "home/junk");

    model.cleanDSStoreInActiveFolder();
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "Cleaned 2 macOS junk file(s) (7 B)");
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_FALSE(exists(fixture.dir / "home/junk/.DS_Store"));
    EXPECT_TRUE(exists(fixture.dir / "home/junk/keep.txt"));

    // Switching the language to Turkish changes the toast text. With nothing left to remove, the
    // clean-folder message reports 0.
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.cleanDSStoreInActiveFolder();
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "Klasör zaten temiz (0 .DS_Store / ._* bulundu)");
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::en; });
    model.cleanDSStoreInActiveFolder();
    fixture.settle();
    EXPECT_EQ(*model.toastMessage, "Folder is already clean (0 .DS_Store / ._* found)");

    model.toastMessage = std::nullopt;
    // This PC is not a local folder, so cleaning shows no toast at all.
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    model.cleanDSStoreInActiveFolder();
    fixture.settle();
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(StudioArchives, AJunkFileThatCannotBeRemovedIsShownAsAnError)
{
    // The bind mounts below need a mount namespace of this process's own; without one the test
    // skips.
    if (!vexo::test::privateMountNamespace()) {
        GTEST_SKIP() << "needs a mount namespace of its own";
    }
    Archives fixture;
    TreskStudioViewModel& model = *fixture.model;
    const std::string locked = fixture.dir.makeFile("home/junk/.DS_Store", "x");
    const std::string lockedFolder = fixture.dir / "home/junk";
    // A read-only view of the folder refuses the removal even to root.
    ASSERT_EQ(::mount(lockedFolder.c_str(), lockedFolder.c_str(), nullptr, MS_BIND, nullptr), 0);
    // The bind mount is remounted read-only, so unlinking fails with EROFS.
    ASSERT_EQ(::mount(nullptr, lockedFolder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    fixture.showIn(0, lockedFolder);

    model.cleanDSStoreInActiveFolder();
    fixture.settle();
    // The error toast is the failing path followed by the system's error text, and the file stays.
    EXPECT_EQ(*model.toastMessage, locked + ": Read-only file system");
    EXPECT_TRUE(*model.toastIsError);
    EXPECT_TRUE(exists(locked));
    ::umount2(lockedFolder.c_str(), MNT_DETACH);
}
