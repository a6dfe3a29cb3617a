/*
 * Tests the command bus, which carries commands between suite apps. Each target app has one JSON
 * mailbox file in base/Commands. enqueue writes it, and peek or consume read it, accepting only
 * fresh envelopes addressed to that app from owned, regular, size-limited files in a private
 * folder. Listeners run on an executor; they do one read at start-up and then one per notification
 * posted under the app's name. send and execute choose between a command-line tool in
 * HOME/.local/bin, the mailbox plus a signal, or launching the installed app, and execute also
 * reports a result with a localised summary. Peer processes (VEXO_SUITE_PEER) check the exchange
 * across processes.
 */
#include "VexoKit/System/VexoSuiteCommandBus.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SuiteTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/RunAsNobody.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/DistributedNotificationCenter.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/Uuid.h"

using namespace std::chrono_literals;
using namespace vexo::test;
using K = VexoSuiteCommandKind;
using A = VexoSuiteApp;
using Transport = VexoSuiteCommandTransport;

namespace {

// A missing file gives an empty list, so this can be polled while a peer has not yet written.
std::vector<std::string> lines(const std::string& path)
{
    std::ifstream stream(path);
    std::vector<std::string> result;
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

class CommandBusTest : public ::testing::Test {
protected:
    TestDir dir;
    // The fixture points the data home, XDG_DATA_DIRS and HOME at the test folder, so installed
    // entries and command-line tools are only those the test creates.
    ScopedDataHome dataHome{dir / "data"};
    EnvironmentOverride dataDirs{"XDG_DATA_DIRS", (dir / "sys").c_str()};
    EnvironmentOverride home{"HOME", (dir / "home").c_str()};
    // The tests drive this executor explicitly with advance and waitAndRun, so scheduled reads
    // happen only when the test allows.
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    // Constructing the bus creates nothing on disk; the first check below confirms that base is
    // still absent.
    VexoSuiteCommandBus bus{dir / "base", executor};

    // Mailboxes keep whole seconds, so ages are measured from a whole second.
    vexo::Date wholeSecondNow() const { return vexo::Date{std::floor(executor->currentDate().secondsSinceReferenceDate)}; }

    // For example, vexoaskerel-cmd.json under base/Commands.
    std::string mailbox(A app) const { return dir / ("base/Commands/" + VexoSuiteCommandBus::mailboxFileName(app)); }

    // A negative age dates the envelope in the future. For example, -30 stamps it 30 s after the
    // current whole second. The sender is always vexoTresk.
    VexoSuiteCommandEnvelope envelope(A target, K kind, double ageSeconds = 0, std::string payload = "p") const
    {
        return {vexo::uuid::make(), wholeSecondNow().addingSeconds(-ageSeconds), A::vexoTresk, target, kind,
                std::nullopt, std::nullopt, std::move(payload)};
    }

    // A desktop entry for the app whose program records its start in `marker`.
    void installRecorder(A app, const std::string& marker) const
    {
        // The entry is placed in the data home under the bundle identifier, so the registry counts
        // the app as installed and can launch the script.
        const std::string script = dir.makeFile("bin/start-" + VexoSuiteApps::rawValue(app),
                                                "#!/bin/sh\necho started > '" + marker + "'\n", 0755);
        dir.makeFile("data/applications/" + VexoSuiteApps::bundleIdentifier(app) + ".desktop",
                     "[Desktop Entry]\nType=Application\nName=S\nExec=" + script + "\n");
    }

    // A running sibling as the registry sees it: its bus name, owned by a fake that records Activate.
    std::unique_ptr<ChildProcess> runningSibling(A app, const std::string& record) const
    {
        // Waiting for "ready" means the registry already sees the sibling as running when this
        // returns. EXPECT rather than ASSERT is used because the helper returns a value.
        auto fake = std::make_unique<ChildProcess>(
            std::vector<std::string>{VEXO_BUS_FAKE, "--record", record, VexoSuiteApps::bundleIdentifier(app)});
        EXPECT_EQ(fake->readLine(), "ready");
        return fake;
    }

    std::unique_ptr<ChildProcess> peer(A app, const std::string& out, int count,
                                       std::vector<std::string> extra = {"--own-name"}) const
    {
        // --count sets how many commands the peer handles before exiting. By default the peer also
        // takes its app's bus name.
        std::vector<std::string> argv{VEXO_SUITE_PEER, "--app", VexoSuiteApps::rawValue(app), "--base",
                                      dir / "base", "--out", out, "--count", std::to_string(count)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto child = std::make_unique<ChildProcess>(argv);
        EXPECT_EQ(child->readLine(), "ready");
        return child;
    }
};

} // namespace

TEST_F(CommandBusTest, MailboxesLiveInTheCommandsFolderWithPrivateModes)
{
    EXPECT_EQ(bus.commandsDirectory(), dir / "base/Commands");
    // Notification names end in the app's lower-case raw value.
    EXPECT_EQ(VexoSuiteCommandBus::notificationName(A::vexoTresk), "com.vexora.suite.command.vexotresk");
    EXPECT_EQ(VexoSuiteCLIBridge::dataChangedNotificationName(A::vexoAskerel), "com.vexora.suite.datachanged.vexoaskerel");
    // Without an explicit base, the folder falls under the data home.
    EXPECT_EQ(VexoSuiteCommandBus(std::nullopt).commandsDirectory(), dir / "data/Vexora/SuiteTelemetry/Commands");
    EXPECT_FALSE(fileExists(dir / "base"));

    ASSERT_TRUE(bus.enqueue(envelope(A::vexoAskerel, K::askerelOpenDiskLab)));
    struct stat folder{};
    struct stat file{};
    ASSERT_EQ(::stat((dir / "base/Commands").c_str(), &folder), 0);
    ASSERT_EQ(::stat(mailbox(A::vexoAskerel).c_str(), &file), 0);
    // The folder is private to the owner (0700) and the file is owner read/write only (0600).
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(CommandBusTest, ConsumingKeepsOnlyFreshCommandsForThisAppAndAlwaysRemovesTheFile)
{
    const auto now = wholeSecondNow();
    // now is a whole second, so an envelope aged 25 is exactly 25 s old. That is inside the 25 s
    // limit, while 26 s is outside it.
    const struct {
        const char* label;
        std::function<void()> write;
        bool accepted;
    } cases[] = {
        {"fresh", [&] { bus.enqueue(envelope(A::vexoAskerel, K::askerelThawAll)); }, true},
        {"25 s old", [&] { bus.enqueue(envelope(A::vexoAskerel, K::askerelThawAll, 25)); }, true},
        {"26 s old", [&] { bus.enqueue(envelope(A::vexoAskerel, K::askerelThawAll, 26)); }, false},
        {"30 s ahead", [&] { bus.enqueue(envelope(A::vexoAskerel, K::askerelThawAll, -30)); }, false},
        {"garbage", [&] { dir.makeFile("base/Commands/vexoaskerel-cmd.json", "{\"not\":\"an envelope\"}", 0600); },
         false},
        {"another app's", [&] {
             // A valid envelope addressed to another app, written under this app's mailbox name.
             auto other = envelope(A::vexoBrivel, K::brivelToggleHUD);
             dir.makeFile("base/Commands/vexoaskerel-cmd.json", other.encoded(), 0600);
         }, false},
    };
    for (const auto& c : cases) {
        c.write();
        // peek leaves the file in place and consume removes it, whether or not the envelope is
        // accepted.
        EXPECT_EQ(bus.peekPendingCommand(A::vexoAskerel, now, 25).has_value(), c.accepted) << c.label;
        EXPECT_TRUE(fileExists(mailbox(A::vexoAskerel))) << c.label;
        EXPECT_EQ(bus.consumePendingCommand(A::vexoAskerel, now, 25).has_value(), c.accepted) << c.label;
        EXPECT_FALSE(fileExists(mailbox(A::vexoAskerel))) << c.label;
    }
    // Once the file is gone, consume returns nothing.
    EXPECT_FALSE(bus.consumePendingCommand(A::vexoAskerel, now, 25));
}

TEST_F(CommandBusTest, UntrustedMailboxesAndFoldersAreNeverRead)
{
    const auto now = executor->currentDate();
    const std::string valid = envelope(A::vexoAskerel, K::askerelThawAll).encoded();
    dir.makeFolder("base/Commands", 0700);
    const struct {
        const char* label;
        std::function<void()> plant;
    } cases[] = {
        {"link", [&] {
             // The link's target holds a valid envelope, so refusing it shows the bus does not
             // follow links.
             dir.makeFile("elsewhere.json", valid, 0600);
             dir.makeSymlink("base/Commands/vexoaskerel-cmd.json", dir / "elsewhere.json");
         }},
        {"fifo", [&] { dir.makeFifo("base/Commands/vexoaskerel-cmd.json"); }},
        {"over 64 KiB", [&] {
             auto padded = vexo::json::parse(valid);
             // 65 KiB of padding pushes an otherwise valid envelope over the 64 KiB limit.
             padded["padding"] = std::string(65 * 1024, 'x');
             dir.makeFile("base/Commands/vexoaskerel-cmd.json", vexo::json::compact(padded), 0600);
         }},
        {"someone else's", [&] {
             dir.makeFile("base/Commands/vexoaskerel-cmd.json", valid, 0644);
             // The file is readable but owned by another user, and that alone makes it refused.
             ASSERT_EQ(::chown(mailbox(A::vexoAskerel).c_str(), kNobody, kNobody), 0);
         }},
    };
    for (const auto& c : cases) {
        c.plant();
        EXPECT_FALSE(bus.peekPendingCommand(A::vexoAskerel, now, 25)) << c.label;
        EXPECT_FALSE(bus.consumePendingCommand(A::vexoAskerel, now, 25)) << c.label;
        // Each refused mailbox is also removed. For the link, only the link goes and its target
        // stays, as the check after the loop confirms.
        EXPECT_FALSE(fileExists(mailbox(A::vexoAskerel))) << c.label;
    }
    EXPECT_EQ(dir.readFile("elsewhere.json"), valid);

    // A folder others may write into is refused: nothing written, nothing consumed.
    ASSERT_TRUE(bus.enqueue(envelope(A::vexoAskerel, K::askerelThawAll)));
    ::chmod((dir / "base/Commands").c_str(), 0777);
    EXPECT_FALSE(bus.enqueue(envelope(A::vexoAskerel, K::askerelThawAll)));
    EXPECT_FALSE(bus.consumePendingCommand(A::vexoAskerel, now, 25));
    EXPECT_TRUE(fileExists(mailbox(A::vexoAskerel)));

    // A folder that is a link is refused too.
    dir.makeFolder("real", 0700);
    // Commands is itself a symbolic link to a private real folder.
    dir.makeSymlink("linked/Commands", dir / "real");
    VexoSuiteCommandBus linked(dir / "linked", executor);
    EXPECT_FALSE(linked.enqueue(envelope(A::vexoAskerel, K::askerelThawAll)));
}

TEST_F(CommandBusTest, AFolderUnderTheMailboxNameIsNeverClaimed)
{
    const auto now = executor->currentDate();
    dir.makeFolder("base/Commands", 0700);
    dir.makeFile("base/Commands/vexoaskerel-cmd.json/inside", "x", 0600);
    // Called twice to show the refusal repeats and changes nothing between calls.
    EXPECT_FALSE(bus.consumePendingCommand(A::vexoAskerel, now, 25));
    EXPECT_FALSE(bus.consumePendingCommand(A::vexoAskerel, now, 25));
    // Left where it was, whole, and no claim folder beside it.
    EXPECT_EQ(dir.readFile("base/Commands/vexoaskerel-cmd.json/inside"), "x");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "base/Commands")) {
        names.push_back(entry.path().filename().string());
    }
    // The listing holds only the original name, so consume neither moved nor removed that entry
    // and created nothing beside it.
    EXPECT_EQ(names, std::vector<std::string>{"vexoaskerel-cmd.json"});
}

TEST_F(CommandBusTest, AListenerHandlesEachCommandOnceOnTheExecutor)
{
    // Left before listening: picked up by the start-up read, not earlier.
    ASSERT_TRUE(bus.enqueue(envelope(A::vexoKelvar, K::askerelOpenDiskLab, 0, "early")));
    std::vector<std::string> handled;
    // startListening schedules one read 350 ms later. At 349 ms nothing has run, and at 350 ms the
    // waiting "early" command is handled.
    auto token = bus.startListening(A::vexoKelvar, [&](const auto& e) { handled.push_back(*e.payload); });
    executor->advance(349ms);
    EXPECT_TRUE(handled.empty());
    executor->advance(1ms);
    EXPECT_EQ(handled, std::vector<std::string>{"early"});

    // Two quick commands before the listener runs: only the second is handled, once, though it is woken twice.
    ASSERT_TRUE(bus.enqueue(envelope(A::vexoKelvar, K::askerelOpenDiskLab, 0, "first")));
    // The mailbox holds one file per app, so the second enqueue replaces "first", which is never
    // seen.
    ASSERT_TRUE(bus.enqueue(envelope(A::vexoKelvar, K::askerelOpenDiskLab, 0, "second")));
    vexo::DistributedNotificationCenter::shared().post(VexoSuiteCommandBus::notificationName(A::vexoKelvar));
    ASSERT_TRUE(executor->waitAndRun(10s));
    // The comma runs one more pending wake-up before each check, so a second handling of "second"
    // would show at 762.
    eventually([&] { return executor->waitAndRun(50ms), handled.size() >= 2; }, 2s);
    EXPECT_EQ(handled, (std::vector<std::string>{"early", "second"}));

    // Stale ones are removed unhandled.
    ASSERT_TRUE(bus.enqueue(envelope(A::vexoKelvar, K::askerelOpenDiskLab, 26, "stale")));
    // 26 s is past the age the listener accepts, so the file is removed and handled stays at two.
    ASSERT_TRUE(executor->waitAndRun(10s));
    EXPECT_FALSE(fileExists(mailbox(A::vexoKelvar)));
    EXPECT_EQ(handled.size(), 2u);

    // After removal a wake-up does nothing, and the file stays for whoever listens next.
    token->remove();
    ASSERT_TRUE(bus.enqueue(envelope(A::vexoKelvar, K::askerelOpenDiskLab, 0, "late")));
    vexo::DistributedNotificationCenter::shared().post(VexoSuiteCommandBus::notificationName(A::vexoKelvar));
    executor->waitAndRun(200ms);
    // Advancing past 350 ms shows that no start-up read is left over after removal either.
    executor->advance(1s);
    EXPECT_EQ(handled.size(), 2u);
    EXPECT_TRUE(fileExists(mailbox(A::vexoKelvar)));
}

TEST_F(CommandBusTest, ConcurrentListenersNeverHandleACommandTwiceNorLoseTheLast)
{
    constexpr int kCommands = 300;
    std::mutex mutex;
    std::multiset<std::string> handled;
    const auto record = [&](const VexoSuiteCommandEnvelope& e) {
        std::lock_guard guard(mutex);
        handled.insert(*e.payload);
    };
    auto firstExecutor = std::make_shared<VexoThreadExecutor>();
    auto secondExecutor = std::make_shared<VexoThreadExecutor>();
    // Two buses on separate thread executors compete for the same mailbox folder.
    VexoSuiteCommandBus first(dir / "base", firstExecutor);
    VexoSuiteCommandBus second(dir / "base", secondExecutor);
    auto firstToken = first.startListening(A::vexoWendel, record);
    auto secondToken = second.startListening(A::vexoWendel, record);

    std::thread writer([&] {
        for (int i = 0; i < kCommands; ++i) {
            // Each enqueue can replace one not yet read, so earlier payloads may be lost. The last
            // one, "299", must still arrive exactly once.
            bus.enqueue(envelope(A::vexoWendel, K::askerelThawAll, 0, std::to_string(i)));
            vexo::DistributedNotificationCenter::shared().post(VexoSuiteCommandBus::notificationName(A::vexoWendel));
        }
    });
    writer.join();
    EXPECT_TRUE(eventually([&] {
        std::lock_guard guard(mutex);
        return handled.count(std::to_string(kCommands - 1)) == 1;
    }));
    // The tokens are released before handled is read, so no handler adds to it during the check
    // below.
    firstToken.reset();
    secondToken.reset();
    std::lock_guard guard(mutex);
    for (const auto& payload : handled) {
        EXPECT_EQ(handled.count(payload), 1u) << payload;
    }
}

TEST_F(CommandBusTest, SendRefusesInvalidProcessIdsWithoutWritingOrSignalling)
{
    NotificationLog log(VexoSuiteCommandBus::notificationName(A::vexoMonvel));
    auto sibling = runningSibling(A::vexoMonvel, dir / "calls.txt");
    // Process IDs 1, 0 and negative are refused, even with launching and fronting allowed.
    for (const std::int32_t pid : {1, 0, -5}) {
        EXPECT_FALSE(bus.send(K::monvelOpenMediaURL, A::vexoTresk, A::vexoMonvel, pid, {}, "u", true, true));
    }
    EXPECT_FALSE(fileExists(mailbox(A::vexoMonvel)));
    // An empty list means no signal was posted before the marker.
    EXPECT_TRUE(log.arrivedBeforeMarker().empty());
    EXPECT_TRUE(bus.send(K::monvelOpenMediaURL, A::vexoTresk, A::vexoMonvel, 2, {}, "u", false, false));
    EXPECT_TRUE(fileExists(mailbox(A::vexoMonvel)));
    // One signal was posted, and it carried no object.
    EXPECT_EQ(log.arrivedBeforeMarker(), std::vector<std::string>{"(none)"});
}

TEST_F(CommandBusTest, SendPicksTheToolTheMailboxOrALaunch)
{
    // Headless with a tool: true at once, the tool runs, no mailbox.
    dir.makeFile("home/.local/bin/vexoalbrin-cli", "#!/bin/sh\necho \"$@\" > '" + (dir / "tool.txt") + "'\n", 0755);
    // The tool is looked up as HOME/.local/bin/<lower-case raw value>-cli. send returns before the
    // tool has written anything.
    EXPECT_TRUE(bus.send(K::albrinIndexFolder, A::vexoTresk, A::vexoAlbrin, {}, {}, "/docs", false, false));
    // The shell makes the file before the tool writes into it: wait for the whole line.
    EXPECT_TRUE(eventually([&] { return fileExists(dir / "tool.txt") && dir.readFile("tool.txt").ends_with('\n'); }));
    // The kind and payload become the tool's arguments, with --json appended.
    EXPECT_EQ(dir.readFile("tool.txt"), "index /docs --json\n");
    EXPECT_FALSE(fileExists(mailbox(A::vexoAlbrin)));

    // Headless, no tool, not running: false even when launching is allowed, and nothing launched.
    installRecorder(A::vexoTessel, dir / "tessel-started.txt");
    // This kind has no mailbox path to a stopped app, and with no tool it fails even though an
    // entry is installed.
    EXPECT_FALSE(bus.send(K::tesselParkFolder, A::vexoTresk, A::vexoTessel, {}, {}, "/srv", true, true));
    EXPECT_FALSE(fileExists(mailbox(A::vexoTessel)));

    // Overlay kind to a running sibling: mailbox and signal, never activated.
    NotificationLog log(VexoSuiteCommandBus::notificationName(A::vexoSemb));
    auto sibling = runningSibling(A::vexoSemb, dir / "semb-calls.txt");
    EXPECT_TRUE(bus.send(K::sembToggleExpanded, A::vexoTresk, A::vexoSemb, {}, {}, {}, true, true));
    EXPECT_TRUE(fileExists(mailbox(A::vexoSemb)));
    // Exactly one signal arrived before the marker.
    EXPECT_EQ(log.arrivedBeforeMarker().size(), 1u);
    // The fake never received an Activate, so its record file was never created.
    EXPECT_FALSE(fileExists(dir / "semb-calls.txt"));

    // Window kind to a stopped, installed sibling: false without permission to launch, else written and
    // launched.
    installRecorder(A::vexoUlmar, dir / "ulmar-started.txt");
    // The app is stopped and launching is not allowed, so send fails before writing the mailbox.
    EXPECT_FALSE(bus.send(K::ulmarNewBoard, A::vexoTresk, A::vexoUlmar, {}, {}, {}, false, true));
    EXPECT_FALSE(fileExists(mailbox(A::vexoUlmar)));
    EXPECT_TRUE(bus.send(K::ulmarNewBoard, A::vexoTresk, A::vexoUlmar, {}, {}, {}, true, true));
    EXPECT_TRUE(fileExists(mailbox(A::vexoUlmar)));
    EXPECT_TRUE(eventually([&] { return fileExists(dir / "ulmar-started.txt"); }));
}

TEST_F(CommandBusTest, TwoProcessesExchangeCommands)
{
    // A running peer handles a command exactly once.
    const std::string out = dir / "peer.txt";
    auto receiver = peer(A::vexoSarvin, out, 1);
    EXPECT_TRUE(bus.send(K::sarvinOpenConnection, A::vexoTresk, A::vexoSarvin, {}, {}, "db://one", false, false));
    // A peer with --count 1 exits with status 0 after handling one command.
    EXPECT_EQ(receiver->wait(), 0);
    const auto handled = lines(out);
    ASSERT_EQ(handled.size(), 1u);
    // The peer writes each command it handles as one JSON line, including its payload and kind.
    const auto line = vexo::json::parse(handled[0]);
    EXPECT_EQ(line.at("payload"), "db://one");
    EXPECT_EQ(line.at("kind"), "sarvinOpenConnection");
    EXPECT_FALSE(fileExists(mailbox(A::vexoSarvin)));

    // An installed peer that is not running: the file first, then the launch; it handles it at start-up.
    const std::string launchedOut = dir / "launched.txt";
    // The entry runs the peer itself, so the launch starts a process that reads the mailbox at
    // start-up.
    dir.makeFile("data/applications/com.vexora.vexocorvin.desktop",
                 std::string("[Desktop Entry]\nType=Application\nName=Corvin\nExec=") + VEXO_SUITE_PEER
                     + " --app VexoCorvin --base " + (dir / "base") + " --out " + launchedOut
                     + " --count 1 --own-name\n");
    // The mailbox is written before the launch, so the command is waiting when the peer starts.
    EXPECT_TRUE(bus.send(K::corvinOpenFile, A::vexoTresk, A::vexoCorvin, {}, {}, "/a.csv", true, true));
    EXPECT_TRUE(eventually([&] { return lines(launchedOut).size() == 1; }));
    EXPECT_EQ(vexo::json::parse(lines(launchedOut).at(0)).at("payload"), "/a.csv");

    // The data-changed notification reaches the peer's observer.
    const std::string changedOut = dir / "changed.txt";
    // With --data-changed, the peer records the notification instead of commands.
    auto observer = peer(A::vexoTorvin, changedOut, 1, {"--data-changed"});
    VexoSuiteCLIBridge::postDataChanged(A::vexoTorvin);
    EXPECT_EQ(observer->wait(), 0);
    EXPECT_EQ(lines(changedOut), std::vector<std::string>{"datachanged"});
}

TEST_F(CommandBusTest, WithoutABusTheMailboxAloneCarriesTheCommand)
{
    // With no session bus, no bus name can be owned and no Activate can be sent.
    EnvironmentOverride noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const std::string out = dir / "peer.txt";
    // The peer cannot own a bus name here; it runs under its app's process name instead.
    auto receiver = peer(A::vexoIvrel, out, 2, {"--rename", "vexoivrel"});
    // The peer finds this command with no send call at all, and exits after its second.
    EXPECT_TRUE(bus.enqueue(envelope(A::vexoIvrel, K::ivrelConnectDevice, 0, "queued")));
    EXPECT_TRUE(eventually([&] { return lines(out).size() == 1; }));
    EXPECT_TRUE(bus.send(K::ivrelConnectDevice, A::vexoTresk, A::vexoIvrel, {}, {}, "sent", false, false));
    EXPECT_EQ(receiver->wait(), 0);
    const auto handled = lines(out);
    ASSERT_EQ(handled.size(), 2u);
    // The second line is the command delivered by send, after the queued one.
    EXPECT_EQ(vexo::json::parse(handled[1]).at("payload"), "sent");
}

TEST_F(CommandBusTest, ExecuteReportsEveryOutcome)
{
    // Only the kind, target, process ID and the two flags vary; every other argument is fixed.
    const auto run = [&](K kind, A to, std::optional<std::int32_t> pid, bool launch, bool front) {
        return bus.execute(kind, A::vexoTresk, to, pid, {}, "p", launch, front, {}, 45);
    };
    VexoLanguages::setCurrent(VexoLanguage::en);

    // A process ID of 0 fails with exit code 2 before any transport is chosen.
    EXPECT_EQ(run(K::askerelOpenDiskLab, A::vexoAskerel, 0, true, true),
              (VexoSuiteCommandResult{false, 2, "", "Invalid target PID.", Transport::unavailable(),
                                      "Invalid target process ID."}));

    // A tool that fails is still the answer, and the running sibling's mailbox is left alone.
    auto dravel = runningSibling(A::vexoDravel, dir / "dravel-calls.txt");
    dir.makeFile("home/.local/bin/vexodravel-cli", "#!/bin/sh\necho 'no battery' >&2\nexit 1\n", 0755);
    // A tool is found, so it is used even though the sibling is running. Its exit code 1 and its
    // stderr text are passed through as the result.
    EXPECT_EQ(run(K::dravelToggleTopUp, A::vexoDravel, {}, false, false),
              (VexoSuiteCommandResult{false, 1, "", "no battery", Transport::cli("vexodravel-cli"), "no battery"}));
    EXPECT_FALSE(fileExists(mailbox(A::vexoDravel)));

    auto randel = runningSibling(A::vexoRandel, dir / "randel-calls.txt");
    // No tool and a running sibling: the command goes through the mailbox silently, with exit code
    // 0.
    EXPECT_EQ(run(K::randelNextTrack, A::vexoRandel, {}, false, false),
              (VexoSuiteCommandResult{true, 0, "", "", Transport::liveDaemonSilentIPC(),
                                      "Sent randelNextTrack silently to running VexoRandel."}));
    EXPECT_TRUE(fileExists(mailbox(A::vexoRandel)));

    installRecorder(A::vexoNivrel, dir / "nivrel-started.txt");
    // Installed but not running, with no tool, this kind fails with exit code 127 and launches
    // nothing.
    EXPECT_EQ(run(K::nivrelToggleConnection, A::vexoNivrel, {}, true, true),
              (VexoSuiteCommandResult{false, 127, "", "VexoNivrel CLI is unavailable and VexoNivrel is not running.",
                                      Transport::unavailable(),
                                      "VexoNivrel CLI not found and app is not running in background."}));
    EXPECT_FALSE(fileExists(dir / "nivrel-started.txt"));

    auto varnel = runningSibling(A::vexoVarnel, dir / "varnel-calls.txt");
    EXPECT_EQ(run(K::varnelToggleRuler, A::vexoVarnel, {}, true, true).summary,
              "Dispatched varnelToggleRuler to VexoVarnel.");
    auto rostel = runningSibling(A::vexoRostel, dir / "rostel-calls.txt");
    // With the front flag false, no Activate is sent; with it true, the running sibling is
    // activated at its object path.
    EXPECT_TRUE(run(K::monvelOpenMediaURL, A::vexoRostel, {}, false, false).succeeded);
    EXPECT_FALSE(fileExists(dir / "rostel-calls.txt"));
    EXPECT_TRUE(run(K::monvelOpenMediaURL, A::vexoRostel, {}, false, true).succeeded);
    EXPECT_EQ(dir.readFile("rostel-calls.txt"), "Activate /com/vexora/vexorostel\n");
    EXPECT_FALSE(fileExists(dir / "varnel-calls.txt")); // the overlay kind never activates

    installRecorder(A::vexoQuenrel, dir / "quenrel-started.txt");
    // Installed and stopped, with launching allowed, the app is launched as a GUI app and the
    // result succeeds.
    EXPECT_EQ(run(K::quenrelImportRequest, A::vexoQuenrel, {}, true, false),
              (VexoSuiteCommandResult{true, 0, "", "", Transport::guiLaunch(),
                                      "Dispatched quenrelImportRequest to VexoQuenrel."}));
    EXPECT_TRUE(eventually([&] { return fileExists(dir / "quenrel-started.txt"); }));

    const VexoSuiteCommandResult notInstalled{false, 1, "", "VexoJorvel is not installed or unavailable.",
                                              Transport::unavailable(), "VexoJorvel is not installed."};
    // An app that is not installed gives the same result whether or not launching is allowed.
    EXPECT_EQ(run(K::ulmarNewBoard, A::vexoJorvel, {}, true, true), notInstalled);
    EXPECT_EQ(run(K::ulmarNewBoard, A::vexoJorvel, {}, false, true), notInstalled);

    // Results are built after the language is switched, so only their summaries are translated.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    const struct {
        VexoSuiteCommandResult result;
        const char* summary;
    } turkish[] = {
        {run(K::askerelOpenDiskLab, A::vexoAskerel, 1, true, true), "Geçersiz hedef süreç kimliği."},
        {run(K::randelNextTrack, A::vexoRandel, {}, false, false), "VexoRandel arka plan işlemine sessizce iletildi."},
        {run(K::nivrelToggleConnection, A::vexoNivrel, {}, true, true),
         "VexoNivrel CLI bulunamadı ve arka planda çalışmıyor."},
        {run(K::varnelToggleRuler, A::vexoVarnel, {}, true, false), "VexoVarnel uygulamasına iletildi."},
        {run(K::ulmarNewBoard, A::vexoJorvel, {}, true, true), "VexoJorvel kurulu değil."},
    };
    for (const auto& c : turkish) {
        EXPECT_EQ(c.result.summary, c.summary);
    }
    // stderrText stays in English while the summary is Turkish.
    EXPECT_EQ(turkish[4].result.stderrText, "VexoJorvel is not installed or unavailable.");
    // The language is returned to following the system, so later tests are unaffected.
    VexoLanguages::setFollowSystem();
}

TEST_F(CommandBusTest, ExecuteReportsAMailboxItCannotWrite)
{
    // A Commands folder that others may write into is refused like one that cannot be written.
    VexoLanguages::setCurrent(VexoLanguage::en);
    auto sibling = runningSibling(A::vexoWistrel, dir / "calls.txt");
    // The chmod that follows sets exactly 0777, whatever mode creation left.
    dir.makeFolder("base/Commands", 0777);
    ::chmod((dir / "base/Commands").c_str(), 0777);
    const auto window = bus.execute(K::wistrelOpenImage, A::vexoTresk, A::vexoWistrel, {}, {}, "/i.png", true, false,
                                    {}, 5);
    // A window kind whose mailbox cannot be written is reported like an app that is not installed,
    // with exit code 1.
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_EQ(window.stderrText, "VexoWistrel is not installed or unavailable.");
    const auto headless = bus.execute(K::tulvarTogglePause, A::vexoTresk, A::vexoWistrel, {}, {}, {}, true, false,
                                      {}, 5);
    // A background kind reports a failure to write the mailbox, on the silent transport.
    EXPECT_EQ(headless, (VexoSuiteCommandResult{false, 1, "", "Failed to enqueue silent IPC command.",
                                                Transport::liveDaemonSilentIPC(),
                                                "Failed to send command to VexoWistrel."}));
    // The refused folder received no mailbox from either call.
    EXPECT_FALSE(fileExists(mailbox(A::vexoWistrel)));
    VexoLanguages::setFollowSystem();
}
