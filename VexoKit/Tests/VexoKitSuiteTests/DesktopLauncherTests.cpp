/*
 * Tests the desktop launcher against a fake session-bus service and throwaway desktop entries. The
 * fake (VEXO_BUS_FAKE) owns a bus name, prints "ready" once it holds it, and appends each method
 * call it receives to a file. Tests compare that file to expected text. Cases that depend on GIO's
 * view of entries and default applications run in a second copy of this binary. That copy learns
 * the fixture folder from an environment variable and repoints the XDG folders before its first
 * GIO call. The parent then checks what the recording scripts wrote.
 */
#include "VexoKit/Platform/DesktopLauncher.h"

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "SuiteTestSupport.h"
#include "TestSupport/TestDir.h"

using namespace vexo::test;
using vexo::desktop::LaunchOutcome;

namespace {

// Carries the fixture root from the parent test to the child process; the child case runs only
// when this variable is set.
constexpr char kFixtureVariable[] = "VEXO_LAUNCHER_FIXTURE";

// A program that writes its arguments, one per line, to `marker` (whole, so a reader never sees half).
std::string recordingScript(const TestDir& dir, const std::string& name, const std::string& marker)
{
    // Returns the script's path, which callers place in an Exec line; "$@" keeps each argument
    // whole, so a path with spaces still lands on a single line.
    return dir.makeFile("bin/" + name,
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker + ".tmp'\nmv '" + marker + ".tmp' '" + marker
                            + "'\n",
                        0755);
}

// GIO reads the desktop's entries and defaults once per process, so the cases that depend on them run in a
// fresh copy of this test program whose folders are set before its first GIO call.
int runInFreshProcess(const std::string& caseName, const std::string& fixture)
{
    // Set here, in this process, because ChildProcess spawns the child with the current environ,
    // so the child inherits the variable.
    EnvironmentOverride variable(kFixtureVariable, fixture.c_str());
    char self[4096] = {};
    // readlink does not add a terminator, so the buffer starts zeroed and at most size-1 bytes are
    // read. The -1 returned on failure is not an exited status, so the caller's WIFEXITED
    // assertion fails.
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return -1;
    }
    // The filter runs only the fresh-process case. wait gives the child's status, or -1 if it has
    // not ended within 60 s.
    ChildProcess child({self, "--gtest_filter=DesktopLauncherInFreshProcess." + caseName});
    return child.wait(std::chrono::seconds(60));
}

} // namespace

// Waiting for "ready" ensures the fake already owns the file-manager name before any call is made.
TEST(DesktopLauncher, RevealAsksTheFileManagerForTheItems)
{
    TestDir dir;
    // The space and '#' test percent-encoding in the URIs: "a folder/a b#1.txt" must arrive as
    // "a%20folder/a%20b%231.txt".
    const std::string item = dir.makeFile("a folder/a b#1.txt", "x");
    ChildProcess fake({VEXO_BUS_FAKE, "--record", dir / "calls.txt", "org.freedesktop.FileManager1"});
    ASSERT_EQ(fake.readLine(), "ready");

    EXPECT_TRUE(vexo::desktop::revealItems({item}));
    EXPECT_TRUE(vexo::desktop::showFolders({dir / "a folder"}));
    const std::string folderUri = "file://" + dir.path() + "/a%20folder";
    // The fake records each call as method, object path and URI list, one line per call, in the
    // order the calls were made.
    EXPECT_EQ(dir.readFile("calls.txt"), "ShowItems /org/freedesktop/FileManager1 " + folderUri + "/a%20b%231.txt\n"
                                             "ShowFolders /org/freedesktop/FileManager1 " + folderUri + "\n");
    // An empty item list is reported as failure.
    EXPECT_FALSE(vexo::desktop::revealItems({}));
}

// Activation maps the bus name to an object path: dots become slashes and '-' becomes '_'. For
// example, "com.vexora.vexo-test" becomes "/com/vexora/vexo_test".
TEST(DesktopLauncher, ActivateReachesTheApplicationsObjectPath)
{
    TestDir dir;
    ChildProcess fake({VEXO_BUS_FAKE, "--record", dir / "calls.txt", "com.vexora.vexo-test"});
    ASSERT_EQ(fake.readLine(), "ready");
    EXPECT_TRUE(vexo::desktop::activateApplication("com.vexora.vexo-test"));
    EXPECT_EQ(dir.readFile("calls.txt"), "Activate /com/vexora/vexo_test\n");
    // No one owns this name, so activation fails. The next name is not a valid bus name and also
    // fails.
    EXPECT_FALSE(vexo::desktop::activateApplication("com.vexora.nobody"));
    EXPECT_FALSE(vexo::desktop::activateApplication("not a bus name"));
}

// Four entries record their arguments. Their field codes are %u (one URI), %f (one file) and %F (a
// file list). mimeapps.list makes three of them defaults. many.desktop is no default and is only
// launched directly.
TEST(DesktopLauncher, DefaultHandlersOpenURIsAndFilesWithoutRunningThem)
{
    TestDir dir;
    const std::string handlerMarker = dir / "handler-args.txt";
    const std::string viewerMarker = dir / "viewer-args.txt";
    const std::string folderMarker = dir / "folder-args.txt";
    const std::string entryMarker = dir / "entry-args.txt";
    const auto entry = [&](const std::string& name, const std::string& program, const std::string& codes,
                           const std::string& types) {
        dir.makeFile("data/applications/" + name,
                     "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program + " " + codes
                         + "\nMimeType=" + types + "\n");
    };
    entry("scheme-handler.desktop", recordingScript(dir, "handler", handlerMarker), "%u", "x-scheme-handler/vexotest;");
    entry("viewer.desktop", recordingScript(dir, "viewer", viewerMarker), "%f", "application/x-shellscript;");
    entry("folders.desktop", recordingScript(dir, "folders", folderMarker), "%f", "inode/directory;");
    entry("many.desktop", recordingScript(dir, "many", entryMarker), "%F", "text/plain;");
    dir.makeFile("config/mimeapps.list", "[Default Applications]\n"
                                         "x-scheme-handler/vexotest=scheme-handler.desktop\n"
                                         "application/x-shellscript=viewer.desktop\n"
                                         "inode/directory=folders.desktop\n");
    // Opening this file must show it, never run it.
    dir.makeFile("docs/run-me.sh", "#!/bin/sh\ntouch '" + (dir / "executed") + "'\n", 0755);
    dir.makeFile("docs/one.txt", "1");
    dir.makeFile("docs/two.txt", "2");
    // An empty system data folder, so the child's XDG_DATA_DIRS has no system applications that
    // could become defaults.
    dir.makeFolder("sys");

    const int status = runInFreshProcess("Cases", dir.path());
    // The child exits 0 only if every expectation inside it passed. A timeout (-1) or a crash also
    // fails here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dir.readFile("handler-args.txt"), "vexotest://open?x=1\n");
    EXPECT_EQ(dir.readFile("viewer-args.txt"), dir / "docs/run-me.sh\n");
    // The child's revealItems found no file manager and opened the parent folder, so the
    // inode/directory default received "docs".
    EXPECT_EQ(dir.readFile("folder-args.txt"), dir / "docs\n");
    EXPECT_EQ(dir.readFile("entry-args.txt"), dir / "docs/one.txt\n" + dir / "docs/two.txt\n");
    // The script was handed to the viewer as an argument and never run; if it had run, it would
    // have created this marker.
    EXPECT_FALSE(fileExists(dir / "executed"));
}

// This case runs only inside the child started by runInFreshProcess. In a normal run the variable
// is absent and the case is skipped.
TEST(DesktopLauncherInFreshProcess, Cases)
{
    const char* fixture = std::getenv(kFixtureVariable);
    if (fixture == nullptr) {
        GTEST_SKIP() << "runs inside DesktopLauncher.DefaultHandlersOpenURIsAndFilesWithoutRunningThem";
    }
    const std::string root = fixture;
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    // The MIME database stays the system's; no system application is a default here.
    ::setenv("XDG_DATA_DIRS", (root + "/sys:/usr/share").c_str(), 1);
    // No file manager on the bus: revealing falls back to opening the parent folder.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    // "vexotest" has a default handler in mimeapps.list, so the launch starts. "nohandler-vexo"
    // has none, so it returns noApplication.
    EXPECT_EQ(vexo::desktop::openURI("vexotest://open?x=1"), LaunchOutcome::started);
    EXPECT_EQ(vexo::desktop::openURI("nohandler-vexo://x"), LaunchOutcome::noApplication);
    // The system MIME database types this file as a shell script, so the viewer entry is chosen.
    EXPECT_EQ(vexo::desktop::openFile(root + "/docs/run-me.sh"), LaunchOutcome::started);
    EXPECT_TRUE(vexo::desktop::revealItems({root + "/docs/one.txt"}));
    EXPECT_EQ(vexo::desktop::launchDesktopEntry(root + "/data/applications/many.desktop",
                                                {root + "/docs/one.txt", root + "/docs/two.txt"}),
              LaunchOutcome::started);
    // A plain text file is not a desktop entry, so nothing can be launched from it.
    EXPECT_EQ(vexo::desktop::launchDesktopEntry(root + "/docs/one.txt"), LaunchOutcome::noApplication);

    // Launches return before the programs run, so each marker is polled for.
    for (const char* marker : {"/handler-args.txt", "/viewer-args.txt", "/folder-args.txt", "/entry-args.txt"}) {
        EXPECT_TRUE(eventually([&] { return fileExists(root + marker); })) << marker;
    }
}

// An Icon value that is a bare name yields theme names and no file path. An absolute path yields
// only the file path.
TEST(DesktopLauncher, EntryIconIsAThemeNameOrAFile)
{
    TestDir dir;
    const auto entryWithIcon = [&](const std::string& name, const std::string& iconLine) {
        return dir.makeFile("apps/" + name + ".desktop",
                            "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + iconLine);
    };
    const std::string image = dir.makeFile("icons/viewer.png", "not drawn");
    const auto themed = vexo::desktop::desktopEntryIcon(entryWithIcon("themed", "Icon=accessories-text-editor\n"));
    ASSERT_FALSE(themed.themeNames.empty());
    EXPECT_EQ(themed.themeNames.front(), "accessories-text-editor");
    EXPECT_TRUE(themed.filePath.empty());

    const auto file = vexo::desktop::desktopEntryIcon(entryWithIcon("file", "Icon=" + image + "\n"));
    EXPECT_EQ(file.filePath, image);
    EXPECT_TRUE(file.themeNames.empty());

    // An entry with no Icon line and a path with no file both yield an icon with neither field
    // set.
    for (const std::string& path : {entryWithIcon("plain", ""), dir / "apps/missing.desktop"}) {
        const auto none = vexo::desktop::desktopEntryIcon(path);
        EXPECT_TRUE(none.themeNames.empty()) << path;
        EXPECT_TRUE(none.filePath.empty()) << path;
    }
}
