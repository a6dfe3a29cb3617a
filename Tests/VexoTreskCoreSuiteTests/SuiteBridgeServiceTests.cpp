#include "VexoTreskCore/Services/SuiteBridgeService.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SuiteTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoSuiteCommandBus.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

using namespace vexo::test;
using A = VexoSuiteApp;

namespace {

constexpr char kFixtureVariable[] = "VEXO_BRIDGE_FIXTURE";

// A program that writes its arguments, one per line, to `marker` (whole, so a reader never sees half).
std::string recordingScript(const TestDir& dir, const std::string& name, const std::string& marker)
{
    return dir.makeFile("bin/" + name,
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + ".tmp'\nmv '" + marker + ".tmp' '" + marker
                            + "'\n",
                        0755);
}

// The recorded arguments once the marker is there (and then removed for the next hand-off); empty when
// nothing came.
std::string takeRecord(const TestDir& dir, const std::string& marker)
{
    if (!eventually([&] { return fileExists(dir / marker); })) {
        return {};
    }
    std::string text = dir.readFile(marker);
    ::unlink((dir / marker).c_str());
    return text;
}

FileEntry rowWithExtension(const std::string& extension)
{
    return FileEntry(FileEntry::Members{
        .id = std::nullopt,
        .url = "/data/item." + extension,
        .name = "item." + extension,
        .fileExtension = extension,
        .isDirectory = false,
        .isPackage = false,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = false,
        .sizeBytes = 1,
        .calculatedFolderBytes = std::nullopt,
        .modifiedAt = std::nullopt,
        .createdAt = std::nullopt,
        .kindDescription = "Document",
        .posixPermissions = 0644,
        .finderTags = {},
        .hasQuarantine = false,
        .gitStatus = GitFileStatus::clean,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

const std::vector<A> kFolderSiblings{A::vexoRostel, A::vexoNorrel, A::vexoJestrin, A::vexoZelmin, A::vexoAlbrin};
const std::vector<A> kRepositorySiblings{A::vexoXentrel, A::vexoRostel, A::vexoNorrel,
                                         A::vexoJestrin, A::vexoZelmin, A::vexoAlbrin};

} // namespace

TEST(SuiteBridgeSuggestions, FoldersByGitAndFilesByExtensionGroup)
{
    TestDir dir;
    dir.makeFolder("rows/plain");
    dir.makeFolder("rows/repository/.git");
    dir.makeFile("rows/worktree/.git", "gitdir: /elsewhere\n");
    dir.makeFolder("elsewhere/.git");
    dir.makeSymlink("rows/linked/.git", dir / "elsewhere/.git");
    dir.makeSymlink("rows/dangling/.git", dir / "nowhere");
    // A link to a repository lists as a link, not a folder, so it is left out here.
    const struct {
        const char* name;
        std::vector<A> expected;
    } files[] = {
        {"table.parquet", {A::vexoCorvin, A::vexoSarvin}},   {"notes.sqlite3", {A::vexoSarvin, A::vexoCorvin}},
        {"photo.JPG", {A::vexoWistrel, A::vexoVarnel}},      {"clip.m4v", {A::vexoMonvel, A::vexoJestrin}},
        {"song.flac", {A::vexoTorvin, A::vexoRandel}},       {"backup.tar.gz", {A::vexoJestrin, A::vexoZelmin}},
        {"comic.cbz", {A::vexoPellin}},                      {"sheet.xls", {A::vexoNorrel, A::vexoJestrin}},
        {"data.json", {A::vexoNorrel, A::vexoJestrin}},      {"README", {A::vexoNorrel, A::vexoJestrin}},
    };
    for (const auto& file : files) {
        dir.makeFile(std::string("rows/") + file.name, "x");
    }

    const auto rows = FastDirectoryEngine::listDirectory(dir / "rows", true, false);
    ASSERT_EQ(rows.size(), 15u);
    for (const FileEntry& row : rows) {
        const auto proposed = SuiteBridgeService::suggestedSiblingApps(row);
        if (row.name() == "repository" || row.name() == "worktree" || row.name() == "linked") {
            EXPECT_EQ(proposed, kRepositorySiblings) << row.name();
        } else if (row.isDirectory()) {
            EXPECT_EQ(proposed, kFolderSiblings) << row.name();
        } else {
            for (const auto& file : files) {
                if (row.name() == file.name) {
                    EXPECT_EQ(proposed, file.expected) << row.name();
                }
            }
        }
    }

    // The row's extension is lower-cased before the exact comparison, whoever made the row.
    EXPECT_EQ(SuiteBridgeService::suggestedSiblingApps(rowWithExtension("JPG")),
              (std::vector<A>{A::vexoWistrel, A::vexoVarnel}));
    EXPECT_EQ(SuiteBridgeService::suggestedSiblingApps(rowWithExtension("jp")),
              (std::vector<A>{A::vexoNorrel, A::vexoJestrin}));
}

// A folder's path reaches the sibling's tool byte for byte: "photos " is a folder beside "photos".
TEST(SuiteBridgeHandOff, PathsReachTheSiblingWhole)
{
    TestDir dir;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    EnvironmentOverride searchPath("PATH", (dir / "bin" + ":" + path).c_str());
    recordingScript(dir, "vexoalbrin", dir / "albrin-args.txt");
    dir.makeFolder("photos");
    const char* names[] = {"photos ", " photos", "notes\n", "\tTabbed\t", "line\u2028sep", "nbsp\u00a0", "\u00a0lead"};
    for (const char* name : names) {
        const std::string folder = dir.makeFolder(name);
        EXPECT_TRUE(SuiteBridgeService::openInSiblingApp(A::vexoAlbrin, folder));
        EXPECT_EQ(takeRecord(dir, "albrin-args.txt"), "index\n" + folder + "\n--json\n") << name;
    }
}

// The bus siblings through the real command bus: the tool found on the search path, or the running sibling's
// mailbox; with neither, false and nothing runs.
TEST(SuiteBridgeHandOff, BusSiblingsGetTheCommandBusAnswer)
{
    TestDir dir;
    const std::string folder = dir.makeFolder("my docs & more");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    EnvironmentOverride searchPath("PATH", (dir / "bin" + ":" + path).c_str());
    EnvironmentOverride dataDirs("XDG_DATA_DIRS", (dir / "sys").c_str());
    recordingScript(dir, "vexoalbrin", dir / "albrin-args.txt");

    EXPECT_TRUE(SuiteBridgeService::openInSiblingApp(A::vexoAlbrin, folder));
    EXPECT_EQ(takeRecord(dir, "albrin-args.txt"), "index\n" + folder + "\n--json\n");

    // No tool for vexoTessel; installed, but the bus never launches for this kind.
    const std::string mailbox
        = VexoSuiteCommandBus::shared().commandsDirectory() + "/" + VexoSuiteCommandBus::mailboxFileName(A::vexoTessel);
    dir.makeFile("sys/applications/com.vexora.vexotessel.desktop",
                 "[Desktop Entry]\nType=Application\nName=T\nExec=" + recordingScript(dir, "tessel", dir / "tessel.txt")
                     + " %f\n");
    EXPECT_FALSE(SuiteBridgeService::openInSiblingApp(A::vexoTessel, folder));
    EXPECT_FALSE(fileExists(mailbox));

    // Running (its bus name owned), still without a tool: the mailbox carries the plain path.
    ChildProcess sibling({VEXO_BUS_FAKE, "--record", dir / "tessel-calls.txt", "com.vexora.vexotessel"});
    ASSERT_EQ(sibling.readLine(), "ready");
    EXPECT_TRUE(SuiteBridgeService::openInSiblingApp(A::vexoTessel, folder));
    const auto pending = VexoSuiteCommandBus::shared().peekPendingCommand(
        A::vexoTessel, VexoMainExecutor::shared()->currentDate(), VexoSuiteCommandBus::kMaxCommandAgeSeconds);
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->kind, VexoSuiteCommandKind::tesselParkFolder);
    EXPECT_EQ(pending->sourceApp, A::vexoTresk);
    EXPECT_EQ(pending->payload, folder);
    ::unlink(mailbox.c_str());
    EXPECT_FALSE(fileExists(dir / "tessel.txt"));
    EXPECT_FALSE(fileExists(dir / "tessel-calls.txt")); // not brought forward either
}

namespace {

// GIO reads the desktop's entries and default handlers once per process, so the hand-offs that depend on
// them run in a fresh copy of this test program whose folders are set before its first GIO call. Its
// report goes to `outputFile`.
int runInFreshProcess(const std::string& caseName, const std::string& outputFile)
{
    EnvironmentOverride variable(kFixtureVariable, "1");
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return -1;
    }
    ChildProcess child({"/bin/sh", "-c", "exec \"$0\" \"$1\" > \"$2\" 2>&1", self,
                        "--gtest_filter=SuiteBridgeHandOffInFreshProcess." + caseName, outputFile});
    return child.wait(std::chrono::seconds(90));
}

} // namespace

TEST(SuiteBridgeHandOff, SchemesEntriesAndRunningSiblings)
{
    TestDir dir;
    const int status = runInFreshProcess("Cases", dir / "report.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << dir.readFile("report.txt");
}

TEST(SuiteBridgeHandOffInFreshProcess, Cases)
{
    if (std::getenv(kFixtureVariable) == nullptr) {
        GTEST_SKIP() << "runs inside SuiteBridgeHandOff.SchemesEntriesAndRunningSiblings";
    }
    TestDir dir;
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // The MIME database stays the system's; no system application is a default here.
    ::setenv("XDG_DATA_DIRS", (dir / "sys:/usr/share").c_str(), 1);

    const auto handler = [&](const std::string& scheme) {
        dir.makeFile("data/applications/" + scheme + "-handler.desktop",
                     "[Desktop Entry]\nType=Application\nName=" + scheme + "\nExec="
                         + recordingScript(dir, scheme + "-handler", dir / (scheme + "-url.txt"))
                         + " %u\nMimeType=x-scheme-handler/" + scheme + ";\n");
    };
    const auto sibling = [&](A app, const std::string& exec) {
        dir.makeFile("data/applications/" + VexoSuiteApps::bundleIdentifier(app) + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=" + VexoSuiteApps::rawValue(app) + "\nExec=" + exec + "\n");
    };
    handler("vexosarvin");
    handler("vexonorrel");
    dir.makeFile("config/mimeapps.list", "[Default Applications]\n"
                                         "x-scheme-handler/vexosarvin=vexosarvin-handler.desktop\n"
                                         "x-scheme-handler/vexonorrel=vexonorrel-handler.desktop\n");
    // Installed siblings: their entries record the files they are given.
    sibling(A::vexoSarvin, recordingScript(dir, "sarvin", dir / "sarvin-entry.txt") + " %F");
    sibling(A::vexoMonvel, recordingScript(dir, "monvel", dir / "monvel-entry.txt") + " %f");
    sibling(A::vexoTresk, recordingScript(dir, "tresk", dir / "tresk-entry.txt") + " %F");
    sibling(A::vexoUlmar, dir / "bin/missing-program" + " %f");
    dir.makeFile("data/applications/com.vexora.vexoprestel.desktop"); // there, but no entry to start

    const std::string file = dir.makeFile("docs/my file.csv", "a,b\n");
    const std::string tricky = dir.makeFile("docs/a&path=b", "x");
    const std::string latin1 = dir.makeFile("docs/caf\xE9 #1+2;x.db", "x");
    const std::string base = dir.path(); // a temporary folder: letters, digits, "/", "-" and "_" only

    struct SchemeCase {
        A app;
        std::string item;
        std::string marker;
        std::string url;
    } schemes[] = {
        {A::vexoSarvin, file, "vexosarvin-url.txt", "vexosarvin://open?path=" + base + "/docs/my%20file.csv"},
        {A::vexoSarvin, tricky, "vexosarvin-url.txt", "vexosarvin://open?path=" + base + "/docs/a%26path%3Db"},
        {A::vexoNorrel, latin1, "vexonorrel-url.txt", "vexonorrel://search?path=" + base + "/docs/caf%E9%20%231%2B2%3Bx.db"},
        {A::vexoNorrel, dir / "docs/", "vexonorrel-url.txt", "vexonorrel://search?path=" + base + "/docs"},
    };
    for (const auto& c : schemes) {
        EXPECT_TRUE(SuiteBridgeService::openInSiblingApp(c.app, c.item)) << c.item;
        EXPECT_EQ(takeRecord(dir, c.marker), c.url + "\n") << c.item;
    }
    EXPECT_FALSE(fileExists(dir / "sarvin-entry.txt")); // the scheme was taken: the entry is not started

    // Installed without a scheme handler, and the file manager itself: their entries get the item.
    EXPECT_TRUE(SuiteBridgeService::openInSiblingApp(A::vexoMonvel, tricky));
    EXPECT_EQ(takeRecord(dir, "monvel-entry.txt"), tricky + "\n");
    EXPECT_TRUE(SuiteBridgeService::openInSiblingApp(A::vexoTresk, file));
    EXPECT_EQ(takeRecord(dir, "tresk-entry.txt"), file + "\n");

    // Running but not installed: brought forward without the item, over the bus or by its process.
    ChildProcess corvin({VEXO_BUS_FAKE, "--record", dir / "corvin-calls.txt", "com.vexora.vexocorvin"});
    ASSERT_EQ(corvin.readLine(), "ready");
    EXPECT_TRUE(SuiteBridgeService::openInSiblingApp(A::vexoCorvin, file));
    EXPECT_EQ(takeRecord(dir, "corvin-calls.txt"), "Activate /com/vexora/vexocorvin\n");
    const pid_t pellin = ::fork();
    if (pellin == 0) {
        ::prctl(PR_SET_NAME, "vexopellin");
        while (true) {
            ::pause();
        }
    }
    ASSERT_GT(pellin, 0);
    EXPECT_TRUE(eventually([] { return VexoSuiteApps::isRunning(A::vexoPellin); }));
    EXPECT_TRUE(SuiteBridgeService::openInSiblingApp(A::vexoPellin, file));
    ::kill(pellin, SIGKILL);
    ::waitpid(pellin, nullptr, 0);

    // Neither installed nor running; an entry that cannot be loaded; a program that cannot be started.
    EXPECT_FALSE(SuiteBridgeService::openInSiblingApp(A::vexoRandel, file));
    EXPECT_FALSE(SuiteBridgeService::openInSiblingApp(A::vexoPrestel, file));
    EXPECT_FALSE(SuiteBridgeService::openInSiblingApp(A::vexoUlmar, file));
    // A scheme sibling with neither handler nor entry nor a running instance.
    EXPECT_FALSE(SuiteBridgeService::openInSiblingApp(A::vexoWistrel, file));
}
