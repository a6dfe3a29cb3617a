/*
 * Tests the desktop workspace against real launch machinery. Reveal is checked against a fake file
 * manager service on the session bus, comparing its recorded calls with the expected file URIs.
 * Opening files, folders and URLs goes through desktop entries and a mimeapps.list written into a
 * test folder. That case re-runs this test binary with the fixture path in an environment
 * variable; there the Cases test, skipped otherwise, does the opening, and the parent checks its
 * exit status.
 */
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "SuiteTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"

using namespace vexo::test;
using vexo::viewmodel::DesktopWorkspace;
using vexo::viewmodel::OpenOutcome;

namespace {

// Set only for the child process; its presence is what lets Cases run instead of skipping.
constexpr char kFixtureVariable[] = "VEXO_WORKSPACE_FIXTURE";

// A handler program that writes its arguments, one per line, to `marker`, whole.
std::string recordingScript(const TestDir& dir, const std::string& name, const std::string& marker)
{
    // printf puts each argument on its own line into a .tmp file, which is then renamed over the
    // marker, so a poll that sees the marker sees every argument.
    return dir.makeFile("bin/" + name,
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + ".tmp'\nmv '" + marker + ".tmp' '" + marker
                            + "'\n",
                        0755);
}

// GIO reads desktop entries and defaults once per process: the cases run in a fresh copy of this program.
int runInFreshProcess(const std::string& fixture)
{
    // The child inherits the variable set here. readlink keeps one byte free for the terminating
    // zero, and a failed read returns -1 without starting a child. The caller treats the returned
    // value as a wait status.
    EnvironmentOverride variable(kFixtureVariable, fixture.c_str());
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return -1;
    }
    ChildProcess child({self, "--gtest_filter=DesktopWorkspaceInFreshProcess.Cases"});
    return child.wait(std::chrono::seconds(60));
}

} // namespace

TEST(DesktopWorkspace, RevealGoesToTheFileManagerOnTheBus)
{
    TestDir dir;
    const std::string item = dir.makeFile("docs/a b.txt", "x");
    ChildProcess fake({VEXO_BUS_FAKE, "--record", dir / "calls.txt", "org.freedesktop.FileManager1"});
    // Waiting for "ready" ensures the fake is up before the workspace calls it.
    ASSERT_EQ(fake.readLine(), "ready");

    DesktopWorkspace workspace;
    EXPECT_TRUE(workspace.revealItems({item}));
    // The space in the item's name reaches the file manager percent-encoded as %20.
    EXPECT_EQ(dir.readFile("calls.txt"),
              "ShowItems /org/freedesktop/FileManager1 file://" + dir.path() + "/docs/a%20b.txt\n");
    // An empty list reveals nothing and returns false.
    EXPECT_FALSE(workspace.revealItems({}));
}

TEST(DesktopWorkspace, OpensWithTheDesktopsDefaultsAndReportsNoHandler)
{
    TestDir dir;
    // Each entry's Exec runs its own recording script with %f, so the handler writes the path it
    // received into its own marker file.
    const auto entry = [&](const std::string& name, const std::string& marker, const std::string& type) {
        dir.makeFile("data/applications/" + name, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec="
                                                      + recordingScript(dir, name + ".sh", dir / marker)
                                                      + " %f\nMimeType=" + type + ";\n");
    };
    entry("editor.desktop", "editor-args.txt", "text/plain");
    entry("folders.desktop", "folder-args.txt", "inode/directory");
    dir.makeFile("config/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n"
                                         "inode/directory=folders.desktop\n");
    dir.makeFile("docs/notes.txt", "hello");
    dir.makeFolder("docs/inner");
    dir.makeFolder("revealed/sub");
    dir.makeFile("revealed/sub/item.txt", "x");
    // sys becomes the first XDG_DATA_DIRS entry in the child and is left empty.
    dir.makeFolder("sys");

    const int status = runInFreshProcess(dir.path());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Exit status 0 from the child means every Cases expectation held.
    EXPECT_EQ(dir.readFile("editor-args.txt"), dir / "docs/notes.txt\n");
    // The folder opened last: the reveal without a file manager, which opens the item's parent folder.
    EXPECT_EQ(dir.readFile("folder-args.txt"), dir / "revealed/sub\n");
}

TEST(DesktopWorkspaceInFreshProcess, Cases)
{
    const char* fixture = std::getenv(kFixtureVariable);
    if (fixture == nullptr) {
        GTEST_SKIP() << "runs inside DesktopWorkspace.OpensWithTheDesktopsDefaultsAndReportsNoHandler";
    }
    const std::string root = fixture;
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    // The MIME database stays the system's; no system application is a default here.
    ::setenv("XDG_DATA_DIRS", (root + "/sys:/usr/share").c_str(), 1);
    // No file manager on the bus.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    DesktopWorkspace workspace;
    EXPECT_EQ(workspace.openFile(root + "/docs/notes.txt"), OpenOutcome::opened);
    // Handlers run as separate processes, so eventually polls until the marker appears.
    EXPECT_TRUE(eventually([&] { return fileExists(root + "/editor-args.txt"); }));
    EXPECT_EQ(workspace.openFolder(root + "/docs/inner"), OpenOutcome::opened);
    EXPECT_TRUE(eventually([&] { return fileExists(root + "/folder-args.txt"); }));
    ::unlink((root + "/folder-args.txt").c_str());
    // folder-args.txt was deleted just before this, so its reappearance after the reveal shows the
    // folder handler ran again. A URL whose scheme no entry claims returns false.
    EXPECT_FALSE(workspace.openURL("nohandler-vexo://x"));
    EXPECT_TRUE(workspace.revealItems({root + "/revealed/sub/item.txt"}));
    EXPECT_TRUE(eventually([&] { return fileExists(root + "/folder-args.txt"); }));
}
