/*
 * Checks the bridge that turns suite command envelopes into command lines for each app's CLI tool
 * and runs them. invocation maps an envelope's kind, PID, name and payload to a target tool and
 * argument list, using normalizeToggleAction and parsePathAndSQL for some kinds. runCLI and
 * runExecutable start the tool, collect its output and build a result whose summary comes from
 * extractSummary, while cliExecutableURL picks which installed binary is used. The run tests point
 * the data, system data and home folders into a temporary folder, so only scripts made there can
 * be found.
 */
#include "VexoKit/System/VexoSuiteCLIBridge.h"

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/Paths.h"

using namespace VexoSuiteCLIBridge;
using K = VexoSuiteCommandKind;
using Args = std::vector<std::string>;
using Text = std::optional<std::string>;

namespace {

// Builds an envelope with a fixed id and source; only kind, PID, name and payload vary between
// rows.
VexoSuiteCommandEnvelope envelope(K kind, std::optional<std::int32_t> pid = {}, Text name = {}, Text payload = {})
{
    VexoSuiteCommandEnvelope e;
    e.id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    e.sourceApp = VexoSuiteApp::vexoTresk;
    e.targetApp = VexoSuiteApp::vexoTresk; // plays no part in the mapping
    e.kind = kind;
    e.targetPID = pid;
    e.targetName = std::move(name);
    e.payload = std::move(payload);
    return e;
}

// One mapping case; an empty expected means invocation must return nothing for that envelope.
struct Row {
    K kind;
    std::optional<std::int32_t> pid;
    Text name;
    Text payload;
    std::optional<Args> expected;
    VexoSuiteApp tool = VexoSuiteApp::vexoTresk; // checked when expected is set
};

// Renders a row's inputs for failure messages, with - standing for an absent value.
std::string describe(const Row& row)
{
    std::ostringstream text;
    text << VexoSuiteCommandKinds::rawValue(row.kind) << " pid=" << (row.pid ? std::to_string(*row.pid) : "-")
         << " name=" << row.name.value_or("-") << " payload=" << row.payload.value_or("-");
    return text.str();
}

// Processes still alive (zombies waiting for their reaper do not count) in the process group.
int liveMembersOfGroup(pid_t group)
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    // Entries without a readable stat file, such as non-numeric names, are skipped.
    while (const dirent* entry = ::readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue;
        }
        // The command name sits in parentheses and may itself hold spaces or ')', so fields are
        // read after the last ')': state, parent PID, then process group.
        const auto close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        fields >> state >> parent >> processGroup;
        // Z and X are the zombie and dead states, whose processes no longer run.
        if (processGroup == group && state != 'Z' && state != 'X') {
            ++count;
        }
    }
    ::closedir(proc);
    return count;
}

} // namespace

TEST(SuiteCLIBridge, EveryKindMapsToItsToolsArguments)
{
    using A = VexoSuiteApp;
    // The rows show the rules per kind: names and words are trimmed, freeze needs a PID above 1,
    // kill-tree takes a valid PID before the name and the name before the payload, unknown toggle
    // words become toggle, and some tools are called without --json.
    const Row rows[] = {
        {K::askerelSmartOffload, {}, {}, {}, Args{"offload", "--mode", "gentle", "--json"}, A::vexoAskerel},
        {K::askerelBalancedOffload, {}, {}, {}, Args{"offload", "--mode", "balanced", "--json"}, A::vexoAskerel},
        {K::askerelThawAll, {}, {}, {}, Args{"thaw", "--all", "--json"}, A::vexoAskerel},
        {K::askerelFreezePID, 812, "  Safari \n", {}, Args{"freeze", "812", "--json", "--name", "Safari"},
         A::vexoAskerel},
        {K::askerelFreezePID, 812, {}, {}, Args{"freeze", "812", "--json"}, A::vexoAskerel},
        {K::askerelFreezePID, 1, "x", {}, std::nullopt},
        {K::askerelFreezePID, {}, "x", {}, std::nullopt},
        {K::carnithAllFrozen, {}, {}, {}, Args{"kill-frozen", "--json"}, A::vexoCarnith},
        {K::carnithProcessTree, 900, "Mail", {}, Args{"kill-tree", "900", "--json"}, A::vexoCarnith},
        {K::carnithProcessTree, {}, {}, " Mail ", Args{"kill-tree", "Mail", "--json"}, A::vexoCarnith},
        {K::carnithProcessTree, 1, "Mail", "Notes", Args{"kill-tree", "Mail", "--json"}, A::vexoCarnith},
        {K::carnithProcessTree, {}, {}, {}, std::nullopt},
        {K::dravelToggleTopUp, {}, {}, " TRUE ", Args{"topup", "on", "--json"}, A::vexoDravel},
        {K::dravelToggleTopUp, {}, {}, "maybe", Args{"topup", "toggle", "--json"}, A::vexoDravel},
        {K::dravelToggleTopUp, {}, {}, {}, Args{"topup", "toggle", "--json"}, A::vexoDravel},
        {K::nivrelNewIdentity, {}, {}, {}, Args{"newnym", "--json"}, A::vexoNivrel},
        {K::lorminToggleShield, {}, {}, "off", Args{"shield", "off", "--json"}, A::vexoLormin},
        {K::lorminSwitchProfile, {}, "Work", "Home", Args{"profile", "Home", "--json"}, A::vexoLormin},
        {K::lorminSwitchProfile, {}, {}, "  ", std::nullopt},
        {K::ostinRunWorkflow, {}, "Backup", "Other", Args{"run", "Backup", "--json"}, A::vexoOstin},
        {K::ostinRunWorkflow, {}, {}, {}, Args{"run", "--json"}, A::vexoOstin},
        {K::norrelQuickSearch, {}, "n", "report", Args{"search", "report", "--limit", "25", "--json"}, A::vexoNorrel},
        {K::pellinSaveURL, {}, "Title", "https://a.example", Args{"save", "https://a.example", "--json", "--title",
                                                                  "Title"}, A::vexoPellin},
        {K::pellinSaveURL, {}, "Only a name", {}, Args{"save", "--clipboard", "--json"}, A::vexoPellin},
        {K::albrinAskPrompt, {}, "ignored", "Why?", Args{"ask", "Why?", "--json"}, A::vexoAlbrin},
        {K::albrinAskPrompt, {}, "ignored", {}, std::nullopt},
        {K::albrinIndexFolder, {}, {}, "/home/u/Docs", Args{"index", "/home/u/Docs", "--json"}, A::vexoAlbrin},
        {K::sarvinRunQuery, {}, {}, R"({"path":" /db.sqlite ","query":"select 1"})",
         Args{"query", "/db.sqlite", "select 1", "--json"}, A::vexoSarvin},
        {K::sarvinRunQuery, {}, {}, "/db.sqlite  ::  select 1", Args{"query", "/db.sqlite", "select 1", "--json"},
         A::vexoSarvin},
        {K::sarvinRunQuery, {}, "/db.sqlite", "select 1", Args{"query", "/db.sqlite", "select 1", "--json"},
         A::vexoSarvin},
        {K::sarvinRunQuery, {}, {}, "select 1", std::nullopt},
        {K::tesselParkFolder, {}, {}, "/srv/site", Args{"park", "/srv/site"}, A::vexoTessel},
        {K::tesselParkFolder, {}, "n", {}, std::nullopt},
        {K::tesselToggleTLS, {}, {}, {}, Args{"secure", "all"}, A::vexoTessel},
        {K::tesselToggleTLS, {}, {}, "site.test", Args{"secure", "site.test"}, A::vexoTessel},
        {K::vandrelRefresh, {}, {}, {}, Args{"status", "--json"}, A::vexoVandrel},
        {K::vandrelStartAll, {}, {}, {}, Args{"start-all", "--json"}, A::vexoVandrel},
        {K::vandrelStopAll, {}, {}, {}, Args{"stop-all", "--json"}, A::vexoVandrel},
        {K::vandrelPruneDangling, {}, {}, {}, Args{"prune", "--json"}, A::vexoVandrel},
        {K::xentrelRefresh, {}, "repo", {}, Args{"refresh", "repo", "--json"}, A::vexoXentrel},
        {K::xentrelGenerateAICommit, {}, {}, {}, Args{"ai-commit", "--json"}, A::vexoXentrel},
        {K::warvelRefreshDrives, {}, {}, {}, Args{"list", "--json"}, A::vexoWarvel},
        {K::warvelEjectAllExternal, {}, {}, {}, Args{"eject-all", "--json"}, A::vexoWarvel},
        {K::corvinRunSQL, {}, {}, R"({"file":"/a.csv","sql":"select *"})", Args{"sql", "/a.csv", "select *", "--json"},
         A::vexoCorvin},
        {K::yostelToggleLockdown, {}, {}, "enable", Args{"lockdown", "on", "--json"}, A::vexoYostel},
        {K::yostelSetMode, {}, "strict", {}, Args{"mode", "strict", "--json"}, A::vexoYostel},
        {K::yostelSwitchProfile, {}, {}, "travel", Args{"profile", "travel", "--json"}, A::vexoYostel},
        {K::yostelBlockProcess, {}, "curl", "wget", Args{"block", "curl", "--json"}, A::vexoYostel},
        {K::zarvinRefresh, {}, {}, {}, Args{"list", "--json"}, A::vexoZarvin},
        {K::zarvinStartMachine, {}, {}, "vm1", Args{"start", "vm1", "--headless"}, A::vexoZarvin},
        {K::zarvinStopMachine, {}, "vm1", "x", Args{"stop", "vm1"}, A::vexoZarvin},
        {K::zarvinCreateSnapshot, {}, "vm1", "before", Args{"snapshot", "vm1", "before"}, A::vexoZarvin},
        {K::zarvinCreateSnapshot, {}, {}, "vm1", Args{"snapshot", "vm1"}, A::vexoZarvin},
        {K::wistrelQuickUpscale, {}, {}, "/p.png", Args{"upscale", "/p.png", "--scale", "2", "--json"}, A::vexoWistrel},
        {K::wistrelRemoveBackground, {}, "/p.png", {}, Args{"remove-bg", "/p.png", "--json"}, A::vexoWistrel},
        {K::abbrelScanDevices, {}, {}, {}, Args{"scan", "--json"}, A::vexoAbbrel},
        {K::abbrelStartBackup, {}, "phone", {}, Args{"backup", "phone", "--json"}, A::vexoAbbrel},
        {K::abbrelExportMessages, {}, {}, {}, Args{"export-messages", "--json"}, A::vexoAbbrel},
        {K::bostrelScanSnapshots, {}, {}, {}, Args{"snapshots", "/", "--json"}, A::vexoBostrel},
        {K::bostrelScanSnapshots, {}, {}, "/data", Args{"snapshots", "/data", "--json"}, A::vexoBostrel},
        {K::dorrinSwitchTopology, {}, {}, "mesh", Args{"mode", "mesh", "--json"}, A::vexoDorrin},
        {K::dorrinToggleKillSwitch, {}, {}, "0", Args{"killswitch", "off", "--json"}, A::vexoDorrin},
        {K::dorrinImportURI, {}, {}, "vless://x", Args{"import", "vless://x", "--json"}, A::vexoDorrin},
        {K::estrelRunAll, {}, {}, {}, Args{"run", "--all"}, A::vexoEstrel},
        {K::estrelRunPlan, {}, "nightly", {}, Args{"run", "nightly"}, A::vexoEstrel},
        {K::estrelRunPlan, {}, {}, {}, Args{"run", "--all"}, A::vexoEstrel},
        {K::tulvarToggleShield, {}, {}, {}, Args{"shield", "toggle", "--json"}, A::vexoTulvar},
        {K::tulvarSyncProjectRules, {}, {}, {}, Args{"sync-rules", "--json"}, A::vexoTulvar},
        {K::urvinCompleteTask, {}, {}, "task-7", Args{"done", "task-7"}, A::vexoUrvin},
        {K::urvinRefreshFromFocus, {}, {}, {}, Args{"status", "--json"}, A::vexoUrvin},
        {K::randelNextTrack, {}, "n", "p", std::nullopt},
        {K::treskOpenPath, {}, {}, "/tmp", std::nullopt},
        // Values that would become options of the tool count as absent.
        {K::albrinIndexFolder, {}, {}, "--help", std::nullopt},
        {K::albrinIndexFolder, {}, {}, "-x", std::nullopt},
        {K::lorminSwitchProfile, {}, {}, std::string("a\0b", 3), std::nullopt},
        {K::xentrelRefresh, {}, "--all", {}, Args{"refresh", "--json"}, A::vexoXentrel},
        {K::carnithProcessTree, {}, "-rf", "Mail", Args{"kill-tree", "Mail", "--json"}, A::vexoCarnith},
        {K::sarvinRunQuery, {}, {}, "/db::-- drop", std::nullopt},
        {K::pellinSaveURL, {}, "--exec=x", "https://a.example", Args{"save", "https://a.example", "--json"},
         A::vexoPellin},
        // Paths go as they are: blanks and line breaks around them are part of the name.
        {K::albrinIndexFolder, {}, {}, "/home/u/photos ", Args{"index", "/home/u/photos ", "--json"}, A::vexoAlbrin},
        {K::albrinIndexFolder, {}, {}, " /home/u/x\u00a0", Args{"index", " /home/u/x\u00a0", "--json"}, A::vexoAlbrin},
        {K::tesselParkFolder, {}, {}, "/srv/notes\n", Args{"park", "/srv/notes\n"}, A::vexoTessel},
        {K::bostrelScanSnapshots, {}, {}, "/data\u2028", Args{"snapshots", "/data\u2028", "--json"}, A::vexoBostrel},
        {K::tesselParkFolder, {}, {}, std::string("/srv\0/etc", 9), std::nullopt},
        {K::albrinIndexFolder, {}, {}, "", std::nullopt},
        // Names and words are still trimmed.
        {K::lorminSwitchProfile, {}, {}, " work\n", Args{"profile", "work", "--json"}, A::vexoLormin},
    };
    // Collects each kind that produced a command line, so the loop after it can check every other
    // kind.
    std::set<K> covered;
    for (const auto& row : rows) {
        const auto call = invocation(envelope(row.kind, row.pid, row.name, row.payload));
        ASSERT_EQ(call.has_value(), row.expected.has_value()) << describe(row);
        if (call) {
            EXPECT_EQ(call->arguments, *row.expected) << describe(row);
            EXPECT_EQ(call->targetApp, row.tool) << describe(row);
            covered.insert(row.kind);
        }
    }
    // Exactly 50 kinds have a command-line form.
    EXPECT_EQ(covered.size(), 50u);
    // Every other kind has no command-line form, whatever the envelope carries.
    for (const K kind : VexoSuiteCommandKinds::allCases()) {
        if (!covered.count(kind)) {
            EXPECT_FALSE(invocation(envelope(kind, 812, "name", "payload"))) << VexoSuiteCommandKinds::rawValue(kind);
        }
    }
}

TEST(SuiteCLIBridge, ToggleWordsAndPathQueryRules)
{
    // Matching ignores case and surrounding blanks; any word outside the on and off lists, near
    // misses included, means toggle.
    const std::pair<Text, const char*> toggles[] = {
        {std::nullopt, "toggle"}, {"", "toggle"},   {"on", "on"},    {"Enable", "on"},     {"ENABLED", "on"},
        {"true", "on"},           {"1", "on"},      {"off", "off"},  {"disable", "off"},   {"Disabled", "off"},
        {"FALSE", "off"},         {" 0 ", "off"},   {"yes", "toggle"}, {"onn", "toggle"},
    };
    for (const auto& [word, expected] : toggles) {
        EXPECT_EQ(normalizeToggleAction(word), expected) << word.value_or("(none)");
    }

    using Pair = std::optional<std::pair<std::string, std::string>>;
    const struct {
        Text payload;
        Text name;
        Pair expected;
    } queries[] = {
        {R"({"path":"/a.db","query":"q"})", {}, std::pair{"/a.db", "q"}},
        {R"({"file":"/a.db","sql":" q "})", {}, std::pair{"/a.db", "q"}},
        // The JSON rule yields no path; the name and the payload rule takes over.
        {R"({"path":"","query":"q"})", "/n.db", std::pair{"/n.db", R"({"path":"","query":"q"})"}},
        {"/a.db :: q", {}, std::pair{"/a.db", "q"}},
        {"/a.db::", "/n.db", std::pair{"/n.db", "/a.db::"}},
        {"q", "/n.db", std::pair{"/n.db", "q"}},
        {"q", {}, std::nullopt},
        {{}, "/n.db", std::nullopt},
    };
    for (const auto& c : queries) {
        EXPECT_EQ(parsePathAndSQL(c.payload, c.name), c.expected) << c.payload.value_or("-") << " / " << c.name.value_or("-");
    }
}

TEST(SuiteCLIBridge, SummariesFromToolOutput)
{
    // The summary takes a JSON object's non-empty summary, then message, then error; an array is
    // counted; other JSON comes back as text; else the first non-blank stdout line, then stderr
    // line, trimmed; with no text, a message from tool name and exit code.
    const struct {
        std::string out;
        std::string err;
        std::int32_t code;
        std::string expected;
    } cases[] = {
        {R"({"summary":"","message":"Indexed 4 files","error":"x"})", "", 0, "Indexed 4 files"},
        {R"({"summary":"Done","message":"m"})", "", 0, "Done"},
        {R"({"error":"No such vault"})", "warn", 2, "No such vault"},
        {R"([1,2,3])", "", 0, "vexoalbrin-cli: 3 item(s)"},
        {R"({"count":3})", "", 0, R"({"count":3})"},
        {"", "\n   \nreal problem  \n", 3, "real problem"},
        {"", "", 3, "vexoalbrin-cli exited with code 3."},
        {"", "", 0, "vexoalbrin-cli completed."},
        {"from stdout", "", 4, "from stdout"},
        {"ok line", "noise on stderr", 0, "ok line"},
        {" \t \u2028 next\u0085rest", "", 0, "next"},
        {"\u00a0\u2029second", "", 0, "second"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extractSummary(c.out, c.err, "vexoalbrin-cli", c.code), c.expected) << c.out << " | " << c.err;
    }
}

// Each test gets its own data home, system data folders and HOME inside dir; the overrides are
// declared after dir, so they are undone before dir is destroyed.
class SuiteCLIRunTest : public ::testing::Test {
protected:
    vexo::test::TestDir dir;
    vexo::test::ScopedDataHome dataHome{dir / "data"};
    vexo::test::EnvironmentOverride dataDirs{"XDG_DATA_DIRS", (dir / "sys").c_str()};
    vexo::test::EnvironmentOverride home{"HOME", (dir / "home").c_str()};

    // Writes a shell script, executable by default; mode lets a test make one that is not.
    std::string script(const std::string& relative, const std::string& body, unsigned mode = 0755)
    {
        return dir.makeFile(relative, "#!/bin/sh\n" + body, mode);
    }
};

TEST_F(SuiteCLIRunTest, RunsTheToolAndReportsItsOutcome)
{
    // A tool in ~/.local/bin under the overridden HOME that echoes each argument on its own line
    // and writes one line to stderr.
    script("home/.local/bin/vexoalbrin-cli", "for a in \"$@\"; do echo \"$a\"; done\necho 'oops' >&2\n");
    const auto result = runCLI(envelope(K::albrinIndexFolder, {}, {}, "/x y"), {}, 10);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded);
    EXPECT_EQ(result->exitCode, 0);
    // The payload path with its space arrives as one argument, the trailing newline is dropped,
    // and the summary is the first stdout line.
    EXPECT_EQ(result->stdoutText, "index\n/x y\n--json");
    EXPECT_EQ(result->stderrText, "oops");
    EXPECT_EQ(result->transport, VexoSuiteCommandTransport::cli("vexoalbrin-cli"));
    EXPECT_EQ(result->summary, "index");

    script("bin/failing", "echo '{\"error\":\"locked\"}'\nexit 5\n");
    // runExecutable runs the given path without lookup; exit 5 marks failure and the error field
    // of the JSON output becomes the summary.
    const auto failed = runExecutable(dir / "bin/failing", {}, 10);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.exitCode, 5);
    EXPECT_EQ(failed.summary, "locked");

    // A path that does not exist gives exit code -1 with an error text that also serves as the
    // summary, and the transport still names the binary.
    const auto missing = runExecutable(dir / "bin/absent", {}, 10);
    EXPECT_EQ(missing.exitCode, -1);
    EXPECT_EQ(missing.transport, VexoSuiteCommandTransport::cli("absent"));
    EXPECT_FALSE(missing.stderrText.empty());
    EXPECT_EQ(missing.summary, missing.stderrText);

    // No result when the kind has no command-line form, or when it has one but no tool is
    // installed.
    EXPECT_FALSE(runCLI(envelope(K::randelNextTrack), {}, 10));
    EXPECT_FALSE(runCLI(envelope(K::tesselParkFolder, {}, {}, "/srv"), {}, 10)); // no tool anywhere
}

TEST_F(SuiteCLIRunTest, MissingToolGivesTheNotInstalledResultInTheCurrentLanguage)
{
    const struct {
        VexoLanguage language;
        const char* summary;
    } cases[] = {
        {VexoLanguage::en, "VexoTessel CLI is not installed."},
        {VexoLanguage::tr, "VexoTessel CLI aracı kurulu değil."},
    };
    for (const auto& c : cases) {
        // The current language is global state, so it is set back to following the system after
        // the loop.
        VexoLanguages::setCurrent(c.language);
        // Unlike runCLI, runRawCLI returns a full not-installed result, with exit code 127 and a
        // summary in the current language.
        const auto result = runRawCLI(VexoSuiteApp::vexoTessel, {"park", "/srv"}, {}, 5);
        EXPECT_EQ(result, (VexoSuiteCommandResult{false, 127, "", "VexoTessel CLI binary not found.",
                                                  VexoSuiteCommandTransport::unavailable(), c.summary}));
    }
    VexoLanguages::setFollowSystem();
}

TEST_F(SuiteCLIRunTest, ATimeOutEndsTheWholeToolEvenWhenItIgnoresTerm)
{
    const std::string pidFile = dir / "group.txt";
    // The script records its own PID, ignores TERM and leaves a background sleep; the check below
    // treats that PID as the process group that must end entirely.
    script("bin/stubborn", "echo $$ > '" + pidFile + "'\ntrap '' TERM\nsleep 60 &\nwhile :; do sleep 1; done\n");
    // With a 0.2 s limit the run is cancelled and reports exit code -1.
    const auto result = runExecutable(dir / "bin/stubborn", {}, 0.2);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_EQ(result.transport, VexoSuiteCommandTransport::cli("stubborn"));
    EXPECT_EQ(result.summary, "Operation cancelled.");
    const pid_t group = std::stoi(dir.readFile("group.txt"));
    // After the call returns no member of the group may still run; zombies are not counted.
    EXPECT_EQ(liveMembersOfGroup(group), 0);
}

TEST_F(SuiteCLIRunTest, AFloodOfOutputIsCutAtSixteenMegabytes)
{
    // Writes far more than the cap; output is kept up to kMaxToolStdout and no more than 16 bytes
    // short of it, and the run still counts as succeeded.
    script("bin/chatty", "yes | head -c 41943040\n");
    const auto result = runExecutable(dir / "bin/chatty", {}, 60);
    EXPECT_TRUE(result.succeeded);
    EXPECT_LE(result.stdoutText.size(), kMaxToolStdout);
    EXPECT_GT(result.stdoutText.size(), kMaxToolStdout - 16);
    EXPECT_EQ(result.summary, "y");
}

TEST_F(SuiteCLIRunTest, LookupOrderAndExecutability)
{
    const VexoSuiteApp app = VexoSuiteApp::vexoWarvel;
    // Each app has its own ordered candidate names: some put the -cli name first, some last, and
    // one adds a shorter name.
    EXPECT_EQ(VexoSuiteApps::cliBinaryNames(app), (Args{"vexowarvel-cli", "vexowarvel"}));
    EXPECT_EQ(VexoSuiteApps::cliBinaryNames(VexoSuiteApp::vexoZarvin), (Args{"vexozarvin", "vexozarvin-cli"}));
    EXPECT_EQ(VexoSuiteApps::cliBinaryNames(VexoSuiteApp::vexoOskarel),
              (Args{"vexoosk", "vexooskarel-cli", "vexooskarel"}));
    // Nothing is installed yet, so no executable is found.
    EXPECT_FALSE(VexoSuiteApps::cliExecutableURL(app));

    // Installed: the entry's program folder, then <prefix>/libexec/<name> and <prefix>/share/<name>/bin.
    const std::string program = script("opt/warvel/bin/VexoWarvel", "exit 0\n");
    dir.makeFile("data/applications/com.vexora.vexowarvel.desktop",
                 "[Desktop Entry]\nType=Application\nName=W\nExec=\"" + program + "\" %U\n");
    // The desktop entry's Exec path gives the program folder and the prefix above it, and a binary
    // under libexec is found while none sits beside the program.
    const std::string libexec = script("opt/warvel/libexec/vexowarvel/vexowarvel", "exit 0\n");
    EXPECT_EQ(VexoSuiteApps::cliExecutableURL(app), libexec);
    // A binary beside the program is preferred over the libexec one.
    const std::string beside = script("opt/warvel/bin/vexowarvel-cli", "exit 0\n");
    EXPECT_EQ(VexoSuiteApps::cliExecutableURL(app), beside);
    EXPECT_TRUE(VexoSuiteApps::isCLIAvailable(app));

    // An extra folder's plain name beats the installed program folder's "-cli" name: folders first.
    const std::string extra = script("extra/vexowarvel", "exit 0\n");
    EXPECT_EQ(VexoSuiteApps::cliExecutableURL(app, {dir / "extra"}), extra);

    // Not executable, or not a regular file: skipped.
    dir.makeFile("extra2/vexowarvel-cli", "#!/bin/sh\n", 0644);
    dir.makeFolder("extra2/vexowarvel", 0755);
    // Both candidates in extra2 are rejected, so lookup moves on and finds the binary beside the
    // program.
    EXPECT_EQ(VexoSuiteApps::cliExecutableURL(app, {dir / "extra2"}), beside);

    // Without the desktop entry, the user's own bin folder.
    ::unlink((dir / "data/applications/com.vexora.vexowarvel.desktop").c_str());
    const std::string local = script("home/.local/bin/vexowarvel", "exit 0\n");
    EXPECT_EQ(VexoSuiteApps::cliExecutableURL(app), local);
}
