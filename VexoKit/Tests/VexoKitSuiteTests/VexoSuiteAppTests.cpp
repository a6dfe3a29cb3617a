/*
 * Tests the suite-app table and the registry built on it. The table has 50 cases, and each has a
 * raw value, a symbol name, a lower-case bundle identifier and a JSON form; all must round-trip.
 * The registry fixture points the user data home and XDG_DATA_DIRS at private folders.
 * Installation is then decided purely by which entry files exist there, with the user copy first.
 * Running is detected from a process renamed to the app's lower-case name or from an owned bus
 * name in any letter case. Launch activates a running app or starts its installed entry.
 */
#include "VexoKit/System/VexoSuiteApp.h"

#include <csignal>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "SuiteTestSupport.h"
#include "TestSupport/TestDir.h"

using namespace vexo::test;

namespace {

// Installs desktop entries in a private user folder and a private system folder.
class SuiteAppRegistryTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so dir exists before the two overrides read its
    // path.
    TestDir dir;
    ScopedDataHome dataHome{dir / "user"};
    EnvironmentOverride dataDirs{"XDG_DATA_DIRS", (dir / "system").c_str()};

    // The path where the user copy must be found, for example
    // user/applications/com.vexora.vexotresk.desktop.
    std::string userEntry(VexoSuiteApp app) const
    {
        return dir / ("user/applications/" + VexoSuiteApps::bundleIdentifier(app) + ".desktop");
    }
    std::string systemEntry(VexoSuiteApp app) const
    {
        return dir / ("system/applications/" + VexoSuiteApps::bundleIdentifier(app) + ".desktop");
    }
    // A desktop entry whose program writes its arguments, one per line, to `marker`.
    std::string installLauncher(const std::string& entryRelative, const std::string& marker) const
    {
        // The counter gives each script its own file, launch-0.sh then launch-1.sh, so a second
        // install cannot overwrite the first one's program. The leading "started" line lets a
        // launch with no arguments still leave readable text.
        const std::string script
            = dir.makeFile("bin/launch-" + std::to_string(counter_++) + ".sh",
                           "#!/bin/sh\nprintf '%s\\n' started \"$@\" > '" + marker + ".tmp'\nmv '" + marker
                               + ".tmp' '" + marker + "'\n",
                           0755);
        // The Exec line has no field codes, so a launch passes the script no arguments.
        return dir.makeFile(entryRelative, "[Desktop Entry]\nType=Application\nName=Sibling\nExec=" + script + "\n");
    }

private:
    // Mutable so that const helpers such as installLauncher can advance it.
    mutable int counter_ = 0;
};

} // namespace

TEST(SuiteAppNames, FiftyCasesInTableOrderWithExactRawValues)
{
    const auto& cases = VexoSuiteApps::allCases();
    // The table has exactly 50 cases. The two set sizes of 50 below prove that all raw values and
    // all symbol names are distinct.
    ASSERT_EQ(cases.size(), 50u);
    std::set<std::string> raws;
    std::set<std::string> symbols;
    for (const VexoSuiteApp app : cases) {
        const std::string raw = VexoSuiteApps::rawValue(app);
        EXPECT_TRUE(raw.starts_with("Vexo")) << raw;
        EXPECT_EQ(VexoSuiteApps::id(app), raw);
        // Each raw value parses back to the same case, and id() equals the raw value.
        EXPECT_EQ(VexoSuiteApps::fromRawValue(raw), app);
        raws.insert(raw);
        symbols.insert(VexoSuiteApps::symbolName(app));
    }
    EXPECT_EQ(raws.size(), 50u);
    EXPECT_EQ(symbols.size(), 50u);

    struct Row {
        size_t index;
        VexoSuiteApp app;
        const char* raw;
        const char* symbol;
    };
    // Rows sampled at indices 0, 14, 32, 47 and 49 pin the table's order, not just its contents.
    const Row rows[] = {
        {0, VexoSuiteApp::vexoCarnith, "VexoCarnith", "xmark.octagon.fill"},
        {14, VexoSuiteApp::vexoSemb, "VexoSemb", "rectangle.topthird.inset.filled"},
        {32, VexoSuiteApp::vexoBastel, "VexoBastel", "envelope.badge.shield.half.filled.fill"},
        {47, VexoSuiteApp::vexoTresk, "VexoTresk", "folder.fill.badge.gearshape"},
        {49, VexoSuiteApp::vexoDelmar, "VexoDelmar", "bubble.left.and.bubble.right.fill"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(cases[row.index], row.app);
        EXPECT_EQ(VexoSuiteApps::rawValue(row.app), row.raw);
        EXPECT_EQ(VexoSuiteApps::symbolName(row.app), row.symbol);
    }
}

TEST(SuiteAppNames, RawValuesMatchExactlyAndIdentifiersAreLowerCase)
{
    const struct {
        const char* text;
        std::optional<VexoSuiteApp> expected;
    } cases[] = {
        {"VexoTresk", VexoSuiteApp::vexoTresk},
        {"vexotresk", std::nullopt},
        {"VEXOTRESK", std::nullopt},
        {" VexoTresk", std::nullopt},
        {"", std::nullopt},
    };
    // Parsing is exact: wrong case, a leading space or empty text all give nullopt.
    for (const auto& c : cases) {
        EXPECT_EQ(VexoSuiteApps::fromRawValue(c.text), c.expected) << c.text;
    }
    // The bundle identifier is the raw value lower-cased under a fixed prefix, for example
    // "VexoTresk" becomes "com.vexora.vexotresk".
    EXPECT_EQ(VexoSuiteApps::bundleIdentifier(VexoSuiteApp::vexoTresk), "com.vexora.vexotresk");
    EXPECT_EQ(VexoSuiteApps::bundleIdentifier(VexoSuiteApp::vexoCendrel), "com.vexora.vexocendrel");
}

TEST(SuiteAppNames, JsonIsTheRawValueAndUnknownTextsFail)
{
    EXPECT_EQ(VexoSuiteApps::toJson(VexoSuiteApp::vexoAskerel), vexo::json::Value("VexoAskerel"));
    EXPECT_EQ(VexoSuiteApps::fromJson(vexo::json::Value("VexoTresk")), VexoSuiteApp::vexoTresk);
    // A case-mismatched name, an unknown name, a number and null all throw TypeError rather than
    // returning a default.
    for (const auto& bad : {vexo::json::Value("vexotresk"), vexo::json::Value("VexoNobody"), vexo::json::Value(47),
                            vexo::json::Value(nullptr)}) {
        EXPECT_THROW(VexoSuiteApps::fromJson(bad), vexo::json::TypeError) << bad.dump();
    }
}

TEST_F(SuiteAppRegistryTest, InstalledLocationFollowsTheFileSystemUserCopyFirst)
{
    const VexoSuiteApp app = VexoSuiteApp::vexoZelmin;
    // Nothing exists in either private folder yet, so there is no location.
    EXPECT_EQ(VexoSuiteApps::installedURL(app), std::nullopt);
    EXPECT_FALSE(VexoSuiteApps::isInstalled(app));

    dir.makeFile("system/applications/" + VexoSuiteApps::bundleIdentifier(app) + ".desktop", "[Desktop Entry]\n");
    EXPECT_EQ(VexoSuiteApps::installedURL(app), systemEntry(app));

    // Existence only: a plain, empty file shadows the system's entry.
    dir.makeFile("user/applications/" + VexoSuiteApps::bundleIdentifier(app) + ".desktop");
    // The user folder is searched first, and an empty file is enough to shadow the system entry.
    EXPECT_EQ(VexoSuiteApps::installedURL(app), userEntry(app));
    EXPECT_TRUE(VexoSuiteApps::isInstalled(app));

    ::unlink(userEntry(app).c_str());
    ::unlink(systemEntry(app).c_str());
    // With both files removed, the answer changes at once, so nothing is cached between calls.
    EXPECT_FALSE(VexoSuiteApps::isInstalled(app));
}

TEST_F(SuiteAppRegistryTest, ARenamedProcessCountsAsRunningUntilItIsReaped)
{
    // The child renames itself to the app's lower-case name and then pauses forever. It never
    // returns into the test runner.
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_NAME, "vexobrivel");
        while (true) {
            ::pause();
        }
    }
    ASSERT_GT(child, 0);
    // The rename happens in the child after fork, so the check is polled.
    EXPECT_TRUE(eventually([] { return VexoSuiteApps::isRunning(VexoSuiteApp::vexoBrivel); }));
    // Launching an app that is already running succeeds, even with no entry installed.
    EXPECT_TRUE(VexoSuiteApps::launch(VexoSuiteApp::vexoBrivel));
    EXPECT_FALSE(VexoSuiteApps::isRunning(VexoSuiteApp::vexoKelvar));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Checked only after waitpid has reaped the child, as the case name requires.
    EXPECT_FALSE(VexoSuiteApps::isRunning(VexoSuiteApp::vexoBrivel));
    // Neither running nor installed in the private folders, so launch fails.
    EXPECT_FALSE(VexoSuiteApps::launch(VexoSuiteApp::vexoBrivel));
}

TEST_F(SuiteAppRegistryTest, ABusNameInOtherLetterCaseCountsAndReceivesActivate)
{
    const std::string recordFile = dir / "calls.txt";
    // The fake owns the name with different letter case than the bundle identifier.
    ChildProcess fake({VEXO_BUS_FAKE, "--record", recordFile, "com.Vexora.VexoCarnith"});
    ASSERT_EQ(fake.readLine(), "ready");

    EXPECT_TRUE(VexoSuiteApps::isRunning(VexoSuiteApp::vexoCarnith));
    EXPECT_TRUE(VexoSuiteApps::launch(VexoSuiteApp::vexoCarnith));
    // Activate is sent to the path built from the name actually owned, keeping its capitals:
    // "com.Vexora.VexoCarnith" becomes "/com/Vexora/VexoCarnith".
    EXPECT_EQ(dir.readFile("calls.txt"), "Activate /com/Vexora/VexoCarnith\n");

    fake.stop();
    // The name leaves the bus after the fake ends, so the check is polled.
    EXPECT_TRUE(eventually([] { return !VexoSuiteApps::isRunning(VexoSuiteApp::vexoCarnith); }));
}

TEST_F(SuiteAppRegistryTest, LaunchStartsAnInstalledSiblingAndNothingElse)
{
    const std::string marker = dir / "started.txt";
    installLauncher("system/applications/com.vexora.vexovelmo.desktop", dir / "system-started.txt");
    // Both folders hold an entry; only the user entry's marker may appear.
    installLauncher("user/applications/com.vexora.vexovelmo.desktop", marker);

    EXPECT_FALSE(VexoSuiteApps::isRunning(VexoSuiteApp::vexoVelmo));
    EXPECT_TRUE(VexoSuiteApps::launch(VexoSuiteApp::vexoVelmo));
    ASSERT_TRUE(eventually([&] { return fileExists(marker); }));
    // Only "started" is written, so the entry was launched with no arguments.
    EXPECT_EQ(dir.readFile("started.txt"), "started\n");
    EXPECT_FALSE(fileExists(dir / "system-started.txt"));

    // Neither installed nor running.
    EXPECT_FALSE(VexoSuiteApps::launch(VexoSuiteApp::vexoJestrin));

    // Installed as far as existence goes, but nothing that can be started.
    dir.makeFile("user/applications/com.vexora.vexoprestel.desktop");
    EXPECT_TRUE(VexoSuiteApps::isInstalled(VexoSuiteApp::vexoPrestel));
    // An empty file counts as installed but has nothing to start, so launch fails.
    EXPECT_FALSE(VexoSuiteApps::launch(VexoSuiteApp::vexoPrestel));

    // An entry whose program is missing fails at once.
    dir.makeFile("user/applications/com.vexora.vexooskarel.desktop",
                 "[Desktop Entry]\nType=Application\nName=Gone\nExec=" + (dir / "bin/missing-program") + "\n");
    // The launch fails and returns false right away, without polling for the missing program.
    EXPECT_FALSE(VexoSuiteApps::launch(VexoSuiteApp::vexoOskarel));
}
