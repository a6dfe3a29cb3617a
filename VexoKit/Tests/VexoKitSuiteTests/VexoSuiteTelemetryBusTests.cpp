/*
 * Checks the suite telemetry bus against a throwaway directory: per-app status files, live tiles,
 * change notifications, process liveness, focus-dock hover signals and dock drop-target detection.
 * Each test gets a fresh `TestDir`, a manual executor and a bus rooted at `dir/telemetry`.
 * Observer callbacks run only when a test pumps the executor with `waitAndRun`, so the vectors and
 * counters they touch are only changed on the test thread. Freshness is always judged against the
 * fixture's `now` plus a maximum age in seconds, which lets tests place records just inside or
 * outside the window.
 */
#include "VexoKit/System/VexoSuiteTelemetryBus.h"

#include <cmath>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SuiteTestSupport.h"
#include "TestSupport/RunAsNobody.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Json.h"

using namespace std::chrono_literals;
using namespace vexo::test;
using A = VexoSuiteApp;
using Tone = VexoLiveActivityTile::Tone;
using vexo::Date;

namespace {

// Drops fractional seconds so a record written and read back compares equal; the tile test shows
// that decoding rejects a fractional timestamp.
Date wholeNow() { return Date{std::floor(Date::now().secondsSinceReferenceDate)}; }

// Returns a PID that named a process which has already exited and been reaped, so it refers to no
// running process unless the system reuses it.
pid_t reapedPid()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// The executor is shared with the bus, which hands observer callbacks to it instead of calling
// them directly.
class TelemetryBusTest : public ::testing::Test {
protected:
    TestDir dir;
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    VexoSuiteTelemetryBus bus{dir / "telemetry", executor};
    Date now = wholeNow();

    // A positive `ageSeconds` puts the timestamp in the past and a negative one puts it in the
    // future. The default PID is this test process, so the tile's publisher counts as alive. The
    // subtitle is a non-ASCII string to exercise the encoding round trip.
    VexoLiveActivityTile tile(A app, double ageSeconds, std::int64_t priority, std::int32_t pid = ::getpid()) const
    {
        return VexoLiveActivityTile(app, now.addingSeconds(-ageSeconds), pid, "Title", "Başlık", "42",
                                    std::nullopt, std::nullopt, std::nullopt, Tone::active, priority);
    }
    // Turns tiles into their ids, which equal the app name (see `plain.id()` below), so expected
    // orders read as app names.
    std::vector<std::string> order(const std::vector<VexoLiveActivityTile>& tiles) const
    {
        std::vector<std::string> ids;
        for (const auto& t : tiles) {
            ids.push_back(t.id());
        }
        return ids;
    }
};

} // namespace

// Every status is published with the same whole-second `now` so that `operator==` on the read-back
// value can hold.
TEST_F(TelemetryBusTest, SevenStatusFilesRoundTripAndOnlyTheirOwnersAreCleared)
{
    const std::int32_t pid = ::getpid();
    VexoAskerelLiveStatus askerel;
    askerel.timestamp = now;
    askerel.senderPID = pid;
    askerel.pressureLevel = "normal";
    const VexoBrivelLiveStatus brivel{now, pid, 1, 2, 3, 4, {}, {}, 61.5, {}, {}, 99, "nominal", {}};
    const VexoCarnithLiveStatus carnith{now, pid, 10, 0, 1, {}, 0, {}, {}, 0, 3};
    const VexoQuistelLiveStatus quistel(now, pid, 0.5, "Speakers", {});
    const VexoRandelLiveStatus randel(now, pid, "t", "a", "b", "q", true, 1, 2, 0.5);
    const VexoTulvarLiveStatus tulvar(now, pid, true, false, "pomodoro25", 10, 20, "", {}, {}, {}, false, 0, 0, false,
                                      false, 0, 0, 0, 0, false);
    const VexoUrvinLiveStatus urvin(now, pid, 1, 2, 3, 4, 5, 360, {}, {}, 25, {}, {}, false);
    bus.publishVexoAskerelStatus(askerel, false);
    bus.publishVexoBrivelStatus(brivel);
    bus.publishVexoCarnithStatus(carnith);
    bus.publishVexoQuistelStatus(quistel, false);
    bus.publishVexoRandelStatus(randel, false);
    bus.publishVexoTulvarStatus(tulvar, false);
    bus.publishVexoUrvinStatus(urvin, false);
    for (const char* file : {"vexoaskerel-live.json", "vexobrivel-live.json", "vexocarnith-live.json",
                             "vexoquistel-live.json", "vexorandel-live.json", "vexotulvar-live.json",
                             "vexourvin-live.json"}) {
        EXPECT_TRUE(dir.exists(std::string("telemetry/") + file)) << file;
    }
    // Reading at `now` with a ten-second limit gives an age of 0, well inside the window.
    EXPECT_EQ(bus.readVexoAskerelStatus(now, 10), askerel);
    EXPECT_EQ(bus.readVexoBrivelStatus(now, 10), brivel);
    EXPECT_EQ(bus.readVexoCarnithStatus(now, 10), carnith);
    EXPECT_EQ(bus.readVexoQuistelStatus(now, 10), quistel);
    EXPECT_EQ(bus.readVexoRandelStatus(now, 10), randel);
    EXPECT_EQ(bus.readVexoTulvarStatus(now, 10), tulvar);
    EXPECT_EQ(bus.readVexoUrvinStatus(now, 10), urvin);

    // Stale: hidden but never deleted by a reader.
    EXPECT_FALSE(bus.readVexoRandelStatus(now.addingSeconds(11), 10));
    // The stale read at 11 s returned nothing yet left the file, so only the owner's `clearStatus`
    // removes it.
    EXPECT_TRUE(dir.exists("telemetry/vexorandel-live.json"));

    // `vexoTresk` is not among the seven status publishers, so clearing it leaves this hand-made
    // file in place.
    dir.makeFile("telemetry/vexotresk-live.json", "{}");
    bus.clearStatus(A::vexoTresk);
    EXPECT_TRUE(dir.exists("telemetry/vexotresk-live.json"));
    bus.clearStatus(A::vexoRandel);
    // Clearing a file that is already gone raises no error.
    bus.clearStatus(A::vexoRandel); // absent: silent
    EXPECT_FALSE(dir.exists("telemetry/vexorandel-live.json"));
    EXPECT_FALSE(bus.readVexoRandelStatus(now, 10));
}

// Brivel and Carnith take no notify flag and did not post; Randel was asked not to, so the log
// starts empty.
TEST_F(TelemetryBusTest, OnlyTheFivePeersAwarePublishersPostAndOnlyWhenAsked)
{
    NotificationLog log(VexoSuiteTelemetryBus::telemetryUpdatedNotification);
    const std::int32_t pid = ::getpid();
    bus.publishVexoBrivelStatus({now, pid, 1, 2, 3, 4, {}, {}, {}, {}, {}, 99, "nominal", {}});
    bus.publishVexoCarnithStatus({now, pid, 10, 0, 1, {}, 0, {}, {}, 0, 3});
    bus.publishVexoRandelStatus(VexoRandelLiveStatus(now, pid, "t", "a", "b", "q", true, 1, 2, 0.5), false);
    // Each `arrivedBeforeMarker` call yields only what arrived since the previous call, as the
    // counts 0, 2, 1, 0, 1, 0 show.
    EXPECT_TRUE(log.arrivedBeforeMarker().empty());

    bus.publishVexoQuistelStatus(VexoQuistelLiveStatus(now, pid, 0.5, "x", {}), true);
    bus.publishVexoUrvinStatus(VexoUrvinLiveStatus(now, pid, 1, 2, 3, 4, 5, 360, {}, {}, 25, {}, {}, false), true);
    EXPECT_EQ(log.arrivedBeforeMarker().size(), 2u);

    // A record that cannot be encoded (JSON has no not-a-number) is not written, yet the peers are told.
    VexoRandelLiveStatus unencodable(now, pid, "bad", "a", "b", "q", true, 1, 2, 0.5);
    // NaN has no JSON form, so encoding fails and the file keeps Randel's earlier title `"t"`, but
    // the notification is still posted.
    unencodable.durationSeconds = std::nan("");
    bus.publishVexoRandelStatus(unencodable, true);
    EXPECT_EQ(log.arrivedBeforeMarker().size(), 1u);
    ASSERT_TRUE(bus.readVexoRandelStatus(now, 10));
    EXPECT_EQ(bus.readVexoRandelStatus(now, 10)->title, "t"); // the earlier record stays
    // A tile that cannot be encoded is neither written nor announced.
    auto badTile = tile(A::vexoTresk, 0, 1);
    // Progress is set after construction to bypass the initializer's clamping, so the tile cannot
    // be encoded.
    badTile.progress = std::nan("");
    bus.publishLiveTile(badTile, true);
    EXPECT_TRUE(log.arrivedBeforeMarker().empty());
    EXPECT_FALSE(dir.exists("telemetry/LiveTiles/vexotresk.json"));
    bus.publishLiveTile(tile(A::vexoTresk, 0, 1), true);
    EXPECT_EQ(log.arrivedBeforeMarker().size(), 1u);
    bus.publishLiveTile(tile(A::vexoTresk, 0, 1), false);
    EXPECT_TRUE(log.arrivedBeforeMarker().empty());
}

// Expected order: Askerel (priority 10); Brivel and Tresk (both priority 5, Brivel newer at 1 s
// against 5 s); Urvin (priority 1); Carnith (priority 0 at exactly 60 s). Everything else is
// dropped: Kelvar is 61 s in the future, Zelmin's PID is reaped, Velmo's PID is 0 and Tulvar's is
// -3, plus each bad file below.
TEST_F(TelemetryBusTest, TilesOfLivePublishersInPriorityThenRecencyOrder)
{
    EXPECT_TRUE(bus.readLiveTiles(now, 60).empty()); // no LiveTiles folder yet
    bus.publishLiveTile(tile(A::vexoTresk, 5, 5), false);
    bus.publishLiveTile(tile(A::vexoAskerel, 30, 10), false);   // older but higher priority
    bus.publishLiveTile(tile(A::vexoBrivel, 1, 5), false);      // newer, same priority
    bus.publishLiveTile(tile(A::vexoCarnith, 60, 0), false);    // exactly the maximum age: kept
    bus.publishLiveTile(tile(A::vexoKelvar, -61, 99), false);   // further in the future than allowed
    // The publisher's process no longer exists, so the tile is left on disk but never returned.
    bus.publishLiveTile(tile(A::vexoZelmin, 0, 99, reapedPid()), false);
    bus.publishLiveTile(tile(A::vexoVelmo, 0, 99, 0), false);
    bus.publishLiveTile(tile(A::vexoTulvar, 0, 99, -3), false);
    // Another name, letter case of the extension, hidden and foreign files, undecodable tiles.
    auto upper = vexo::json::compact(tile(A::vexoUrvin, 2, 1).toJson());
    dir.makeFile("telemetry/LiveTiles/Planner.JSON", upper);
    // Hidden files and non-`.json` files are skipped even though their content is valid.
    dir.makeFile("telemetry/LiveTiles/.hidden.json", vexo::json::compact(tile(A::vexoSemb, 0, 50).toJson()));
    dir.makeFile("telemetry/LiveTiles/notes.txt", vexo::json::compact(tile(A::vexoWendel, 0, 50).toJson()));
    auto badTone = tile(A::vexoSelvar, 0, 50).toJson();
    badTone["tone"] = "loud";
    dir.makeFile("telemetry/LiveTiles/vexoselvar.json", vexo::json::compact(badTone));
    auto badApp = tile(A::vexoMonvel, 0, 50).toJson();
    badApp["app"] = "VexoNobody";
    dir.makeFile("telemetry/LiveTiles/vexomonvel.json", vexo::json::compact(badApp));
    auto fractional = tile(A::vexoMaskel, 0, 50).toJson();
    fractional["timestamp"] = "2026-01-01T00:00:00.5Z";
    dir.makeFile("telemetry/LiveTiles/vexomaskel.json", vexo::json::compact(fractional));
    auto noKey = tile(A::vexoRostel, 0, 50).toJson();
    noKey.erase("primaryMetric");
    dir.makeFile("telemetry/LiveTiles/vexorostel.json", vexo::json::compact(noKey));
    // The FIFO must be skipped without the reader blocking on it for a writer.
    dir.makeFifo("telemetry/LiveTiles/fifo.json");
    // A valid document padded past 65 KiB is expected to be ignored.
    dir.makeFile("telemetry/LiveTiles/huge.json", std::string(65 * 1024, ' ') + "{}");

    EXPECT_EQ(order(bus.readLiveTiles(now, 60)),
              (std::vector<std::string>{"VexoAskerel", "VexoBrivel", "VexoTresk", "VexoUrvin", "VexoCarnith"}));
    // Readers delete nothing; a cleared tile is gone.
    EXPECT_TRUE(dir.exists("telemetry/LiveTiles/vexozelmin.json"));
    // The second clear of an already removed tile must be silent.
    bus.clearLiveTile(A::vexoTresk);
    bus.clearLiveTile(A::vexoTresk);
    EXPECT_EQ(order(bus.readLiveTiles(now, 60)),
              (std::vector<std::string>{"VexoAskerel", "VexoBrivel", "VexoUrvin", "VexoCarnith"}));
}

// Clamping happens only in the initializer: 1.7 becomes 1.0, -0.2 and NaN become 0.0, 0.4 is kept
// and an absent value stays absent. `fromJson` later keeps 1.7 as written.
TEST_F(TelemetryBusTest, TileInitializerClampsAndDecodingKeeps)
{
    const struct {
        std::optional<double> given;
        std::optional<double> stored;
    } cases[] = {{1.7, 1.0}, {-0.2, 0.0}, {std::nan(""), 0.0}, {0.4, 0.4}, {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        const VexoLiveActivityTile t(A::vexoTresk, now, 1, "a", "b", "c", {}, c.given, {}, Tone::neutral, 0);
        EXPECT_EQ(t.progress, c.stored);
    }
    const VexoLiveActivityTile plain(A::vexoTresk, now, 1, "a", "b", "c", "d", 0.5, {}, Tone::danger, 3);
    // The symbol name comes from the app alone, since the constructor is given none.
    EXPECT_EQ(plain.symbolName, "folder.fill.badge.gearshape");
    EXPECT_EQ(plain.id(), "VexoTresk");
    auto json = plain.toJson();
    EXPECT_EQ(json.at("tone"), "danger");
    json["progress"] = 1.7;
    EXPECT_EQ(VexoLiveActivityTile::fromJson(json).progress, 1.7);
    // A missing key and an explicit null both decode as absent optionals, and encoding leaves
    // `progress` out entirely when it has no value.
    auto bare = plain.toJson();
    bare.erase("secondaryMetric");
    bare["progress"] = nullptr;
    const auto decoded = VexoLiveActivityTile::fromJson(bare);
    EXPECT_FALSE(decoded.secondaryMetric);
    EXPECT_FALSE(decoded.progress);
    EXPECT_FALSE(VexoLiveActivityTile(A::vexoTresk, now, 1, "a", "b", "c", {}, {}, {}, Tone::neutral, 0)
                     .toJson()
                     .contains("progress"));
}

// PID 0 and a reaped PID are not alive. After dropping to an unprivileged user, PID 1 belongs to
// someone else and must still count as alive. Exit status 100 means privileges could not be
// dropped, so the test is skipped.
TEST_F(TelemetryBusTest, AnotherUsersProcessCountsAsAlive)
{
    EXPECT_FALSE(VexoSuiteTelemetryBus::isPIDAlive(0));
    EXPECT_FALSE(VexoSuiteTelemetryBus::isPIDAlive(reapedPid()));
    const int status = runAsNobody(dir.path(), [] { return VexoSuiteTelemetryBus::isPIDAlive(1); });
    if (status == 100) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    EXPECT_EQ(status, 0);
}

TEST_F(TelemetryBusTest, HoverTargetsReachObserversOnlyWhenExact)
{
    std::vector<std::optional<std::string>> seen;
    // The callback runs only while the executor is pumped, so `seen` fills inside the `eventually`
    // loop.
    auto token = bus.observeFocusDockHover([&](const std::optional<std::string>& target) { seen.push_back(target); });
    bus.postFocusDockHoverTarget("mini");
    bus.postFocusDockHoverTarget("studio");
    bus.postFocusDockHoverTarget(std::nullopt);
    // Another process posts: the object in other letter case arrives as nothing.
    ChildProcess other({"/usr/bin/gdbus", "emit", "--session", "--object-path", "/com/vexora/Suite", "--signal",
                        "com.vexora.Suite.DistributedNotification", "'com.vexora.suite.focusDockHover'", "'Mini'"});
    ASSERT_EQ(other.wait(), 0);
    EXPECT_TRUE(eventually([&] {
        executor->waitAndRun(50ms);
        return seen.size() >= 4;
    }));
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"mini", "studio", std::nullopt, std::nullopt}));

    int updates = 0;
    // Publishing a tile with notify set must reach telemetry-update observers through the same
    // executor.
    auto updatesToken = bus.observeTelemetryUpdates([&] { ++updates; });
    bus.publishLiveTile(tile(A::vexoTresk, 0, 1), true);
    EXPECT_TRUE(eventually([&] {
        executor->waitAndRun(50ms);
        return updates == 1;
    }));
    // After removal, a 200 ms pump gives any late delivery a chance to show up; `seen` must stay
    // at four entries.
    token->remove();
    bus.postFocusDockHoverTarget("mini");
    executor->waitAndRun(200ms);
    EXPECT_EQ(seen.size(), 4u);
}

// Rects are (x, y, width, height). The first case has a centre of (50, 50), inside mini. In the 22
// % case the overlap strip runs from x 78 to 100, 22 by 100 of a 100 by 100 frame. Moving one
// point right gives 21 %, which is rejected.
TEST(TelemetryDockTarget, CentreOrAFifthOfTheDraggedFrame)
{
    using R = VexoScreenRect;
    const R mini(0, 0, 100, 100);
    const R studio(200, 0, 400, 300);
    const struct {
        R dragged;
        std::optional<R> mini;
        std::optional<R> studio;
        std::optional<std::string> expected;
    } cases[] = {
        {R(40, 40, 20, 20), mini, studio, "mini"},
        {R(40, 40, 1, 20), mini, studio, std::nullopt},          // one point wide
        {R(10, 10, 20, 20), R(0, 0, 1, 50), studio, std::nullopt}, // target one point wide
        {R(50, 0, 400, 100), R(0, 0, 1000, 1000), studio, "mini"}, // centre in both: mini wins
        {R(78, 0, 100, 100), mini, std::nullopt, "mini"},         // exactly 22 % of the dragged frame
        {R(79, 0, 100, 100), mini, std::nullopt, std::nullopt},   // 21 %
        {R(300, 100, 50, 50), std::nullopt, studio, "studio"},    // mini absent: studio still tested
        {R(150, 0, 100, 100), mini, studio, "studio"},            // centre at x 200 lies in studio
        {R(1000, 1000, 50, 50), mini, studio, std::nullopt},
    };
    // When a case fails, the message prints the dragged frame so the failing row can be
    // identified.
    for (const auto& c : cases) {
        EXPECT_EQ(VexoSuiteTelemetryBus::detectDockDropTarget(c.dragged, c.mini, c.studio), c.expected)
            << c.dragged.x << "," << c.dragged.y << " " << c.dragged.width << "x" << c.dragged.height;
    }
}
