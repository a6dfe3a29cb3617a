// The drawer's one-line shell with real login shells and commands (built-ins, output, the log's bound, Stop
// and tear-down ending whole process groups), network server addresses, and files dropped on the Trash.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Support/FakeDropItems.h"
#include "Support/StudioFixture.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::FakeDropItem;
using vexo::viewmodel::test::StudioFixture;

namespace {

struct TerminalFixture : StudioFixture {
    std::string work;

    TerminalFixture()
    {
        work = dir.makeFolder("home/work");
        dir.makeFolder("home/work/sub");
        dir.makeSymlink("home/work/linked", dir / "home/work/sub");
        dir.makeFile("home/work/file.txt", "x");
        start();
        model->activePaneIndex = 0;
        model->pane(0).navigate(VirtualLocation::local(work), true);
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }

    // Types the command and presses Return; a shell command runs (on this thread) once the lanes are run.
    void type(const std::string& command)
    {
        model->terminalInput = command;
        model->runEmbeddedTerminalCommand();
    }
    const TerminalLogLine& run(const std::string& command)
    {
        type(command);
        settle();
        return model->terminalHistory->back();
    }

    // Starts the command and runs its shell on a thread of its own, so the test can stop it meanwhile.
    std::thread runInBackground(const std::string& command)
    {
        type(command);
        return std::thread([lanes = lanes] { lanes->runJob(Lane::userInitiated); });
    }

    static std::string readText(const std::string& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Waits for a file that a running command writes.
    static bool appears(const std::string& path)
    {
        for (int tries = 0; tries < 400; ++tries) {
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && info.st_size > 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    // The process is gone, or only a zombie waiting for its parent to collect it.
    static bool isGone(pid_t pid)
    {
        const std::string status = readText("/proc/" + std::to_string(pid) + "/stat");
        const auto close = status.rfind(')');
        return status.empty() || (close != std::string::npos && status.compare(close + 2, 1, "Z") == 0);
    }

    // A job killed with its shell dies a moment after the shell is reaped, when the scheduler gets to it.
    static bool goesAway(pid_t pid)
    {
        for (int tries = 0; tries < 400; ++tries) {
            if (isGone(pid)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    static std::string commandLine(pid_t pid)
    {
        std::string text = readText("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    }

    // Waits until the process runs `expected` (a forked child shows its parent's command until it execs).
    static bool becomes(pid_t pid, const std::string& expected)
    {
        for (int tries = 0; tries < 400; ++tries) {
            if (commandLine(pid) == expected) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }

    // The number after `key` in a /proc file of "key value" lines; -1 when there is none.
    static std::int64_t statusValue(const std::string& file, const std::string& key)
    {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(key, 0) == 0) {
                return std::stoll(line.substr(key.size()));
            }
        }
        return -1;
    }
    static std::string ioOf(pid_t pid) { return "/proc/" + std::to_string(pid) + "/io"; }

    pid_t pidFrom(const std::string& name) const
    {
        const std::string path = dir / name;
        if (!appears(path)) {
            return -1;
        }
        return static_cast<pid_t>(std::stol(readText(path)));
    }
};

} // namespace

TEST(StudioTerminal, BlankInputWaitsAndClearEmptiesTheLogWithoutAShell)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.type(" \t\n ");
    EXPECT_EQ(*model.terminalInput, " \t\n ") << "the field keeps its text";
    EXPECT_TRUE(model.terminalHistory->empty());
    EXPECT_FALSE(*model.isRunningTerminalCommand);

    fixture.run("cd sub");
    fixture.run("cd ..");
    ASSERT_EQ(model.terminalHistory->size(), 2u);
    fixture.type("  clear \n");
    EXPECT_TRUE(model.terminalHistory->empty());
    EXPECT_EQ(*model.terminalInput, "");
    EXPECT_FALSE(*model.isRunningTerminalCommand);
    EXPECT_EQ(fixture.lanes->pending(Lane::userInitiated), 0u) << "no shell was started";
}

TEST(StudioTerminal, CdMovesTheActivePaneOrLogsTheArgumentAsTyped)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string home = fixture.home;

    const TerminalLogLine up = fixture.run("cd ..");
    EXPECT_EQ(up.command, "cd ..");
    EXPECT_EQ(up.workingDirectory, fixture.work);
    EXPECT_EQ(up.output, "→ " + home);
    EXPECT_EQ(up.exitCode, 0);
    EXPECT_FALSE(up.id.empty());
    EXPECT_EQ(model.pane(0).currentLocalDirectory(), home);
    EXPECT_EQ(model.recentFolderPaths->front(), home);
    const TreskTabItem& tab = model.pane(0).tabs()[model.pane(0).activeTabIndex()];
    ASSERT_FALSE(tab.backStack.empty()) << "navigated with history";
    EXPECT_EQ(tab.backStack.back(), VirtualLocation::local(fixture.work));

    struct Case {
        std::string command;
        std::string output;
        std::int32_t exitCode;
        std::string folder; // where the pane is afterwards
    };
    const std::vector<Case> cases = {
        {"cd ~/missing", "cd: no such directory: ~/missing", 1, home},
        {"cd   work/linked  ", "→ " + fixture.work + "/linked", 0, fixture.work + "/linked"},
        {"cd ../file.txt", "cd: no such directory: ../file.txt", 1, fixture.work + "/linked"},
        {"cd ./../sub/.", "→ " + fixture.work + "/sub", 0, fixture.work + "/sub"},
        {"cd ~", "→ " + home, 0, home},
        {"cd " + fixture.work + "//sub/", "→ " + fixture.work + "/sub", 0, fixture.work + "/sub"},
    };
    for (const Case& item : cases) {
        const TerminalLogLine line = fixture.run(item.command);
        EXPECT_EQ(line.output, item.output) << item.command;
        EXPECT_EQ(line.exitCode, item.exitCode) << item.command;
        EXPECT_EQ(model.pane(0).currentLocalDirectory(), item.folder) << item.command;
    }
    EXPECT_EQ(model.terminalHistory->size(), 7u);

    // "cd" alone is not the built-in: the shell runs it and the pane stays.
    const TerminalLogLine alone = fixture.run("cd");
    EXPECT_EQ(alone.output, "(ok)");
    EXPECT_EQ(alone.exitCode, 0);
    EXPECT_EQ(alone.workingDirectory, fixture.work + "/sub");
    EXPECT_EQ(model.pane(0).currentLocalDirectory(), fixture.work + "/sub");
}

TEST(StudioTerminal, ShellCommandsLogTheirOutputAndReloadTheActivePane)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();

    fixture.type("touch made-by-shell.txt; printf '\\n\\nhello\\n\\n'");
    EXPECT_TRUE(*model.isRunningTerminalCommand);
    EXPECT_EQ(*model.terminalInput, "");
    EXPECT_TRUE(model.terminalHistory->empty()) << "logged when it ends";
    fixture.settle();
    EXPECT_FALSE(*model.isRunningTerminalCommand);
    const TerminalLogLine hello = model.terminalHistory->back();
    EXPECT_EQ(hello.output, "hello");
    EXPECT_EQ(hello.exitCode, 0);
    EXPECT_EQ(hello.workingDirectory, fixture.work);
    const auto names = StudioFixture::names(model.pane(0).visibleEntries());
    EXPECT_NE(std::find(names.begin(), names.end(), "made-by-shell.txt"), names.end()) << "the pane was reloaded";

    struct Case {
        std::string command;
        std::string output;
        std::int32_t exitCode;
    };
    const std::vector<Case> cases = {
        {"true", "(ok)", 0},
        {"echo oops >&2; exit 3", "oops", 3},
        {"printf '  out  \\n'; printf '\\nerr\\n' >&2; exit 1", "  out  \nerr", 1},
        {"pwd", fixture.work, 0},
    };
    for (const Case& item : cases) {
        const TerminalLogLine line = fixture.run(item.command);
        EXPECT_EQ(line.output, item.output) << item.command;
        EXPECT_EQ(line.exitCode, item.exitCode) << item.command;
    }

    // The first 12,000 characters, counted as a reader sees them, not as bytes.
    const TerminalLogLine longOne = fixture.run("for i in $(seq 1 13000); do printf 'é'; done");
    EXPECT_EQ(vexo::utf8::characterCount(longOne.output), 12000u);
    EXPECT_EQ(longOne.output.substr(0, 4), "éé");

    // Without a local folder the command runs in the home folder.
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    EXPECT_EQ(fixture.run("pwd").output, fixture.home);
}

TEST(StudioTerminal, ACommandInAFolderDeletedFromOutsideSaysTheFolderIsGone)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::string gone = fixture.dir.makeFolder("home/work/gone");
    model.pane(0).navigate(VirtualLocation::local(gone), true);
    fixture.settle();
    ASSERT_TRUE(std::filesystem::remove(gone));
    const TerminalLogLine line = fixture.run("echo hi");
    EXPECT_EQ(line.output, "The folder " + gone + " is gone: it was moved or deleted. Run cd to go elsewhere.");
    EXPECT_EQ(line.exitCode, 1);
    EXPECT_EQ(line.workingDirectory, gone);
}

TEST(StudioTerminal, ShellCommandsKeepTheLastFortyLinesWhileBuiltInsNeverShortenIt)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    for (int number = 1; number <= 45; ++number) {
        fixture.type("echo " + std::to_string(number));
    }
    fixture.settle();
    ASSERT_EQ(model.terminalHistory->size(), 40u);
    EXPECT_EQ(model.terminalHistory->front().output, "6");
    EXPECT_EQ(model.terminalHistory->back().output, "45");

    for (int number = 0; number < 3; ++number) {
        fixture.run("cd /no/such/place");
    }
    EXPECT_EQ(model.terminalHistory->size(), 43u);
    fixture.run("echo 46");
    EXPECT_EQ(model.terminalHistory->size(), 43u);
    EXPECT_EQ(model.terminalHistory->front().output, "7");
}

TEST(StudioTerminal, StopEndsARunawayCommandAndTheJobsItStarted)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();

    // An endless writer: its output is drained and dropped while it runs, and Stop ends it.
    std::thread yes = fixture.runInBackground("echo $$ > yes.pid; exec yes");
    const pid_t writer = fixture.pidFrom("home/work/yes.pid");
    ASSERT_GT(writer, 0);
    EXPECT_TRUE(TerminalFixture::becomes(writer, "yes "));
    EXPECT_TRUE(*model.isRunningTerminalCommand);
    // 256 MiB written: a whole capture would have grown this process by as much.
    const std::int64_t residentBefore = TerminalFixture::statusValue("/proc/self/status", "VmRSS:");
    constexpr std::int64_t kWritten = 256LL << 20;
    for (int tries = 0; tries < 2400 && TerminalFixture::statusValue(fixture.ioOf(writer), "wchar:") < kWritten;
         ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_GE(TerminalFixture::statusValue(fixture.ioOf(writer), "wchar:"), kWritten);
    EXPECT_LT(TerminalFixture::statusValue("/proc/self/status", "VmRSS:") - residentBefore, 16 * 1024) << "KiB";
    model.stopEmbeddedTerminalCommands();
    yes.join();
    fixture.settle();
    EXPECT_FALSE(*model.isRunningTerminalCommand);
    const TerminalLogLine stopped = model.terminalHistory->back();
    EXPECT_EQ(stopped.command, "echo $$ > yes.pid; exec yes");
    EXPECT_EQ(stopped.output, "Operation cancelled.");
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(TerminalFixture::isGone(writer));

    // A shell waiting for a job it started: the job goes with it.
    std::thread waiting = fixture.runInBackground("sh -c 'sleep 1000 & echo $! > job.pid; wait'");
    const pid_t job = fixture.pidFrom("home/work/job.pid");
    ASSERT_GT(job, 0);
    EXPECT_TRUE(TerminalFixture::becomes(job, "sleep 1000 ")) << "the job has started its program";
    model.stopEmbeddedTerminalCommands();
    waiting.join();
    fixture.settle();
    EXPECT_EQ(model.terminalHistory->back().output, "Operation cancelled.");
    EXPECT_TRUE(TerminalFixture::goesAway(job));
}

TEST(StudioTerminal, OverlappingCommandsKeepTheFlagUntilTheLastEndsAndTearDownStopsThem)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    std::thread first = fixture.runInBackground("echo $$ > long.pid; exec sleep 1000");
    const pid_t sleeper = fixture.pidFrom("home/work/long.pid");
    ASSERT_GT(sleeper, 0);

    fixture.type("echo second");
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated));
    fixture.executor->runUntilIdle();
    EXPECT_EQ(model.terminalHistory->back().output, "second");
    EXPECT_TRUE(*model.isRunningTerminalCommand) << "the first command still runs";

    // Quitting stops what still runs; nothing outlives the application.
    model.tearDown();
    first.join();
    fixture.settle();
    EXPECT_FALSE(*model.isRunningTerminalCommand);
    EXPECT_EQ(model.terminalHistory->back().output, "Operation cancelled.");
    EXPECT_TRUE(TerminalFixture::goesAway(sleeper));
}

TEST(StudioServers, AddressesAreNormalizedKeptNewestFirstAndMountedWithoutTheirPassword)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    auto& opened = fixture.ports.workspace->calls;
    auto& mounts = fixture.ports.networkMount->calls;

    EXPECT_EQ(model.connectToNetworkServer("  fileserver "), std::nullopt);
    EXPECT_EQ(*model.recentServerURLs, std::vector<std::string>{"smb://fileserver"});
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts.back().url, "smb://fileserver");
    EXPECT_EQ(mounts.back().typedPassword, "");
    EXPECT_TRUE(opened.empty()) << "a share is mounted in process, not handed to an opener";
    EXPECT_EQ(*model.toastMessage, "Connecting to smb://fileserver…");
    EXPECT_FALSE(*model.toastIsError);

    // The volume service knows these schemes by other names; the list and the toast keep the typed one.
    EXPECT_EQ(model.connectToNetworkServer("cifs://nas/share"), std::nullopt);
    EXPECT_EQ(mounts.back().url, "smb://nas/share");
    EXPECT_EQ(model.connectToNetworkServer("WebDAV://dav.example/files"), std::nullopt);
    EXPECT_EQ(mounts.back().url, "dav://dav.example/files");
    EXPECT_EQ(model.recentServerURLs->front(), "WebDAV://dav.example/files");
    // Web pages still go to the desktop's opener.
    EXPECT_EQ(model.connectToNetworkServer("https://portal.example/files"), std::nullopt);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back().targets, std::vector<std::string>{"https://portal.example/files"});
    EXPECT_EQ(mounts.size(), 3u);

    // The same address again moves to the front, once.
    model.connectToNetworkServer("smb://fileserver");
    EXPECT_EQ(*model.recentServerURLs,
              (std::vector<std::string>{"smb://fileserver", "https://portal.example/files",
                                        "WebDAV://dav.example/files", "cifs://nas/share"}));

    // The password never reaches the list, the toast, the log or the service's URI; it only answers the
    // service's first question, decoded. The user name stays.
    model.connectToNetworkServer("smb://me:s3cr%40t@nas:445/private");
    EXPECT_EQ(model.recentServerURLs->front(), "smb://me@nas:445/private");
    EXPECT_EQ(mounts.back().url, "smb://me@nas:445/private");
    EXPECT_EQ(mounts.back().typedPassword, "s3cr@t");
    EXPECT_EQ(*model.toastMessage, "Connecting to smb://me@nas:445/private…");
    model.connectToNetworkServer("sftp://ops:@jump");
    EXPECT_EQ(model.recentServerURLs->front(), "sftp://ops@jump");
    EXPECT_EQ(mounts.back().url, "sftp://ops@jump");
    bool logged = false;
    // The test reads the log back as a lane would: reading waits on the disk.
    const vexo::VexoMainThreadMark asTheTest(false);
    for (const VexoLogEntry& entry : model.logger().recentEntries(50, VexoLogLevel::debug)) {
        EXPECT_EQ(entry.message.find("s3cr"), std::string::npos) << entry.message;
        logged = logged || entry.message == "Connecting to smb://me@nas:445/private…";
    }
    EXPECT_TRUE(logged);

    // Refused: the sheet's text, nothing kept, opened or mounted.
    const std::size_t calls = opened.size() + mounts.size();
    const std::vector<std::string> before = *model.recentServerURLs;
    EXPECT_EQ(model.connectToNetworkServer("gopher://old.example"),
              "Enter a valid smb://, nfs://, afp://, or sftp:// address.");
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    EXPECT_EQ(model.connectToNetworkServer("   "), "Geçerli bir smb://, nfs://, afp:// veya sftp:// adresi girin.");
    EXPECT_EQ(opened.size() + mounts.size(), calls);
    EXPECT_EQ(*model.recentServerURLs, before);

    // At most ten, newest first: the eleventh distinct address drops the oldest.
    for (int number = 1; number <= 11; ++number) {
        model.connectToNetworkServer("host" + std::to_string(number));
    }
    ASSERT_EQ(model.recentServerURLs->size(), 10u);
    EXPECT_EQ(model.recentServerURLs->front(), "smb://host11");
    EXPECT_EQ(model.recentServerURLs->back(), "smb://host2");
    EXPECT_EQ(*model.toastMessage, "smb://host11 bağlantısı açılıyor…");
}

TEST(StudioServers, APasswordThatEndsTheHostEarlyIsRefusedBeforeItIsShownKeptOrMounted)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    auto& opened = fixture.ports.workspace->calls;
    auto& mounts = fixture.ports.networkMount->calls;
    const std::string refusal = "The address holds a password with \"/\", \"?\", \"#\" or \"@\" in it. Write these "
                                "as %2F, %3F, %23 and %40, or leave the password out to be asked for it.";
    struct Case {
        const char* typed;
        const char* secret;
    };
    // Read as the standard reads them, each names host "bob" with a valid port: the rest is the password.
    const Case cases[] = {
        {"ftp://bob:2024/BobPwSlash@127.0.0.1:2121/", "BobPwSlash"},
        {"ftp://bob:2024?BobPwQuery@127.0.0.1:2121/", "BobPwQuery"},
        {"ftp://bob:2024#BobPwHash@127.0.0.1:2121/", "BobPwHash"},
        {"sftp://bob:1/BobPw@At@127.0.0.1/", "BobPw"},
        {"https://bob:2024/BobPwWeb@portal.example/", "BobPwWeb"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(model.connectToNetworkServer(each.typed), refusal) << each.typed;
    }
    EXPECT_TRUE(mounts.empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(model.recentServerURLs->empty());
    EXPECT_FALSE(model.toastMessage->has_value());
    // The test reads the log back as a lane would: reading waits on the disk.
    const vexo::VexoMainThreadMark asTheTest(false);
    for (const VexoLogEntry& entry : model.logger().recentEntries(200, VexoLogLevel::debug)) {
        for (const Case& each : cases) {
            EXPECT_EQ(entry.message.find(each.secret), std::string::npos) << entry.message;
        }
    }

    // Escaped, or with "@" only inside the user part, the same passwords are taken out as usual.
    EXPECT_EQ(model.connectToNetworkServer("ftp://bob:2024%2FBob%3F%23Pw@127.0.0.1:2121/"), std::nullopt);
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts.back().url, "ftp://bob@127.0.0.1:2121/");
    EXPECT_EQ(mounts.back().typedPassword, "2024/Bob?#Pw");
    EXPECT_EQ(model.connectToNetworkServer("ftp://bob:Bob@Pw@127.0.0.1:2121/"), std::nullopt);
    EXPECT_EQ(mounts.back().url, "ftp://bob@127.0.0.1:2121/");
    EXPECT_EQ(mounts.back().typedPassword, "Bob@Pw");
    EXPECT_EQ(*model.recentServerURLs, std::vector<std::string>{"ftp://bob@127.0.0.1:2121/"});
}

TEST(StudioServers, OnlyAFailedMountAddsAnErrorToast)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    auto& mount = *fixture.ports.networkMount;
    using vexo::mounts::MountOutcome;

    struct Case {
        MountOutcome outcome;
        const char* message;
        const char* toast;
        bool isError;
    };
    const Case cases[] = {
        {MountOutcome::mounted, "", "Connecting to ftp://me@files…", false},
        {MountOutcome::alreadyMounted, "Location is already mounted", "Connecting to ftp://me@files…", false},
        {MountOutcome::cancelled, "", "Connecting to ftp://me@files…", false},
        {MountOutcome::failed, "Connection refused", "Could not connect to ftp://me@files: Connection refused", true},
    };
    for (const Case& each : cases) {
        model.connectToNetworkServer("ftp://me:pw@files");
        mount.finish(each.outcome, each.message);
        EXPECT_EQ(*model.toastMessage, each.toast);
        EXPECT_EQ(*model.toastIsError, each.isError);
    }
    model.settings.modify([](TreskSettings& value) { value.language = VexoLanguage::tr; });
    model.connectToNetworkServer("ftp://me:pw@files");
    mount.finish(MountOutcome::failed, "Connection refused");
    EXPECT_EQ(*model.toastMessage, "ftp://me@files bağlantısı kurulamadı: Connection refused");
}

TEST(StudioTrashDrops, DroppedFilesGoToTheTrashWithoutAskingAndAWebLinkTrashesNothing)
{
    TerminalFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.settings.modify([](TreskSettings& value) { value.confirmBeforeDelete = true; });
    const std::string first = fixture.dir.makeFile("home/work/one.txt", "1");
    const std::string second = fixture.dir.makeFile("home/work/two.txt", "2");
    const std::string linked = fixture.dir.makeFile("home/work/report.pdf", "keep me");

    EXPECT_FALSE(model.handleDroppedProvidersToTrash({FakeDropItem::withoutFileURL()}));

    const auto one = FakeDropItem::file(first, true);
    const auto two = FakeDropItem::file(second, false);
    const auto web = FakeDropItem::answering(
        {DropItemProvider::LoadedItem::Form::urlText, "https://example.org" + linked});
    ASSERT_TRUE(model.handleDroppedProvidersToTrash({web, two, one}));
    for (const auto& item : {web, two, one}) {
        item->answerFromThread();
    }
    EXPECT_EQ(TerminalFixture::readText(first), "1") << "accepted before anything moves";
    fixture.settle();

    EXPECT_TRUE(fixture.ports.alerts->asked.empty()) << "no confirmation for a drop";
    EXPECT_EQ(TerminalFixture::readText(linked), "keep me");
    const std::string trash = FileOperationsEngine::userTrashURL();
    EXPECT_EQ(TerminalFixture::readText(trash + "/one.txt"), "1");
    EXPECT_EQ(TerminalFixture::readText(trash + "/two.txt"), "2");
    EXPECT_EQ(*model.trashItemCount, 2);
    EXPECT_EQ(*model.toastMessage, "Moved 2 dropped item(s) to Trash");
    ASSERT_EQ(model.undoStack->size(), 1u);
    EXPECT_EQ(model.undoStack->back().pairs().front().from, second) << "in the order the loads answered";
    const auto names = StudioFixture::names(model.pane(0).visibleEntries());
    EXPECT_EQ(std::find(names.begin(), names.end(), "one.txt"), names.end()) << "the panes were reloaded";

    model.performUndo();
    fixture.settle();
    EXPECT_EQ(TerminalFixture::readText(first), "1");
    EXPECT_EQ(*model.trashItemCount, 0);

    // An item that is gone: the first error as an error toast, the rest still trashed.
    const auto missing = FakeDropItem::file(fixture.work + "/missing.txt");
    const auto present = FakeDropItem::file(first);
    ASSERT_TRUE(model.handleDroppedProvidersToTrash({missing, present}));
    missing->answerFromThread();
    present->answerFromThread();
    fixture.settle();
    EXPECT_TRUE(*model.toastIsError);
    const std::string error = model.toastMessage->value_or("");
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    EXPECT_EQ(*model.trashItemCount, 1);
}
