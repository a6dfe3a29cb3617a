/*
 * Checks the live-status records that sibling apps publish as JSON by decoding them with fromJson,
 * building them directly, encoding them with toJson and comparing the results. Decoding fills
 * defaults for absent optional fields and throws TypeError for the whole object when a field it
 * needs is missing, null or of the wrong type. Constructors clamp out-of-range numbers that
 * decoding keeps exactly as read. Freshness combines the stamp's distance from now with a check
 * that the sender's PID still names a live process.
 */
#include "VexoKit/System/VexoSiblingLiveStatus.h"
#include "VexoKit/Platform/Iso8601.h"

#include <cmath>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/RunAsNobody.h"
#include "TestSupport/TestDir.h"

using vexo::Date;
using vexo::json::TypeError;
using vexo::json::Value;

namespace {

// A stamp in whole seconds written as UTC text; kStamp is its parsed Date, which decoded
// timestamps are compared against.
constexpr char kStampText[] = "2026-12-03T12:53:20Z";
const Date kStamp = *vexo::iso8601::parse(kStampText);

// Adds the shared stamp and, unless the caller gave one, a sender PID: the two fields the decoders
// below need even when all else is absent.
Value withStamp(Value object)
{
    object["timestamp"] = kStampText;
    if (!object.contains("senderPID")) {
        object["senderPID"] = 4242;
    }
    return object;
}

// A complete object for VexoBrivelLiveStatus; tests copy it and break one field at a time.
Value brivelObject()
{
    return withStamp(Value{{"cpuTotalPercent", 12.5},
                           {"gpuTotalPercent", 3},
                           {"memoryUsedPercent", 55.0},
                           {"swapUsedBytes", 1024},
                           {"socTempCelsius", 61.5},
                           {"gpuTempCelsius", 70},
                           {"healthScore", 97},
                           {"thermalState", "nominal"}});
}

// Forks a child that exits at once and reaps it with waitpid, so the returned PID no longer names
// a running process.
pid_t reapedPid()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST(SiblingLiveStatus, StampsAreWholeSecondUtc)
{
    EXPECT_EQ(VexoRandelLiveStatus::fromJson(withStamp({{"title", "t"},
                                                         {"artist", "a"},
                                                         {"album", "b"},
                                                         {"qualityBadge", "Hi-Res"},
                                                         {"isPlaying", true},
                                                         {"elapsedSeconds", 1},
                                                         {"durationSeconds", 2},
                                                         {"volume", 0.5}}))
                  .timestamp,
              kStamp);
}

TEST(SiblingLiveStatus, FocusTimerDecodesTolerantlyWithDefaultsAndClamps)
{
    // An object holding only stamp and PID decodes, taking a default for every other field;
    // progress is 0 because remaining equals total.
    const auto bare = VexoTulvarLiveStatus::fromJson(withStamp(Value::object()));
    const VexoTulvarLiveStatus expected(kStamp, 4242, false, false, "pomodoro25", 1500, 1500, "", std::nullopt,
                                        std::nullopt, std::nullopt, false, 0, 0, false, false, 0, 0, 0, 0, false);
    EXPECT_EQ(bare, expected);
    EXPECT_EQ(bare.progress(), 0);

    struct Case {
        Value fields;
        std::int64_t remaining;
        std::int64_t total;
        std::int64_t score;
        double progress;
    };
    // Score is clamped to 0..100; total 0 is raised to 1 and remaining -10 becomes 0, so progress
    // is 1 - 0/1 = 1; 300 left of 1200 gives 1 - 300/1200 = 0.75; remaining above total is kept
    // but progress stays 0; nulls read as absent.
    const Case cases[] = {
        {{{"focusScorePercent", 250}}, 1500, 1500, 100, 0},
        {{{"focusScorePercent", -3}}, 1500, 1500, 0, 0},
        {{{"totalSeconds", 0}, {"remainingSeconds", -10}}, 0, 1, 0, 1},
        {{{"totalSeconds", 1200}, {"remainingSeconds", 300}}, 300, 1200, 0, 0.75},
        {{{"totalSeconds", 100}, {"remainingSeconds", 400}}, 400, 100, 0, 0},
        {{{"isRunning", nullptr}, {"activeTaskID", nullptr}}, 1500, 1500, 0, 0},
    };
    for (const auto& c : cases) {
        const auto status = VexoTulvarLiveStatus::fromJson(withStamp(c.fields));
        EXPECT_EQ(status.remainingSeconds, c.remaining) << c.fields.dump();
        EXPECT_EQ(status.totalSeconds, c.total) << c.fields.dump();
        EXPECT_EQ(status.focusScorePercent, c.score) << c.fields.dump();
        EXPECT_DOUBLE_EQ(status.progress(), c.progress) << c.fields.dump();
        EXPECT_FALSE(status.isRunning);
        EXPECT_FALSE(status.activeTaskID);
    }
    // The constructor stores 0 when given NaN productive seconds.
    EXPECT_EQ(VexoTulvarLiveStatus(kStamp, 1, true, false, "x", 1, 1, "", {}, {}, {}, false, 0, 0, false, false, 0, 0,
                                   0, std::nan(""), false)
                  .todayProductiveSeconds,
              0);
}

TEST(SiblingLiveStatus, TaskPlannerDefaultsAndRaisesItsMinimums)
{
    // Absent fields default to 360 and 25; capacity is raised to at least 30 and next-task minutes
    // to at least 5; values at or above those floors are kept.
    const struct {
        Value fields;
        std::int64_t capacity;
        std::int64_t minutes;
    } cases[] = {
        {Value::object(), 360, 25},
        {{{"dailyCapacityMinutes", 10}, {"nextBestTaskMinutes", 2}}, 30, 5},
        {{{"dailyCapacityMinutes", 480}, {"nextBestTaskMinutes", 45}}, 480, 45},
    };
    for (const auto& c : cases) {
        const auto status = VexoUrvinLiveStatus::fromJson(withStamp(c.fields));
        EXPECT_EQ(status.dailyCapacityMinutes, c.capacity) << c.fields.dump();
        EXPECT_EQ(status.nextBestTaskMinutes, c.minutes) << c.fields.dump();
        EXPECT_FALSE(status.miniPanelFrame);
    }
}

TEST(SiblingLiveStatus, UndecodableObjectsFailAsAWhole)
{
    // Each copy breaks the object in one way: a required field missing, a stamp with fractional
    // seconds or given as a number, a PID one past the largest 32-bit signed value, a fraction
    // where an integer is needed, or null for a required string.
    Value noHealth = brivelObject();
    noHealth.erase("healthScore");
    Value fractionalStamp = brivelObject();
    fractionalStamp["timestamp"] = "2026-12-03T12:53:20.500Z";
    Value numericStamp = brivelObject();
    numericStamp["timestamp"] = 818000000;
    Value widePid = brivelObject();
    widePid["senderPID"] = 2147483648LL;
    Value fractionalInteger = brivelObject();
    fractionalInteger["swapUsedBytes"] = 1.5;
    Value nullRequired = brivelObject();
    nullRequired["thermalState"] = nullptr;
    for (const auto& object : {noHealth, fractionalStamp, numericStamp, widePid, fractionalInteger, nullRequired}) {
        EXPECT_THROW(VexoBrivelLiveStatus::fromJson(object), TypeError) << object.dump();
    }
    // Tulvar tolerates absent fields but not wrong types or a missing timestamp; Urvin rejects a
    // frame object that lacks the rest of its fields, and Carnith an array.
    EXPECT_THROW(VexoTulvarLiveStatus::fromJson(withStamp({{"isRunning", "yes"}})), TypeError);
    EXPECT_THROW(VexoTulvarLiveStatus::fromJson(withStamp({{"totalSeconds", 1.5}})), TypeError);
    EXPECT_THROW(VexoTulvarLiveStatus::fromJson(Value{{"senderPID", 1}}), TypeError);
    EXPECT_THROW(VexoUrvinLiveStatus::fromJson(withStamp({{"miniPanelFrame", {{"x", 1}}}})), TypeError);
    EXPECT_THROW(VexoCarnithLiveStatus::fromJson(Value::array()), TypeError);
}

TEST(SiblingLiveStatus, DerivedValues)
{
    // headlineTempCelsius prefers cpuTempCelsius, then socTempCelsius, then gpuTempCelsius, and is
    // empty when all three are.
    const auto brivel = VexoBrivelLiveStatus::fromJson(brivelObject());
    EXPECT_EQ(brivel.headlineTempCelsius(), 61.5);
    VexoBrivelLiveStatus withCpu = brivel;
    withCpu.cpuTempCelsius = 48;
    EXPECT_EQ(withCpu.headlineTempCelsius(), 48);
    VexoBrivelLiveStatus onlyGpu = brivel;
    onlyGpu.socTempCelsius.reset();
    EXPECT_EQ(onlyGpu.headlineTempCelsius(), 70);
    onlyGpu.gpuTempCelsius.reset();
    EXPECT_EQ(onlyGpu.headlineTempCelsius(), std::nullopt);

    const VexoQuistelLiveStatus mixer(kStamp, 1, 0.5, "Speakers",
                                      {{"a", "org.a", "A", true, false, 1, 0.2f},
                                       {"b", "org.b", "B", true, true, 1, 0.2f},
                                       {"c", "org.c", "C", false, false, 1, 0}});
    // Of the three items, exactly one counts as active and playing and one as muted.
    EXPECT_EQ(mixer.activePlayingCount(), 1);
    EXPECT_EQ(mixer.mutedCount(), 1);

    // Progress is elapsed over duration clamped to 0..1, and 0 when duration is 0: 10/0 gives 0,
    // 400/300 gives 1, 75/300 gives 0.25.
    const struct {
        double elapsed;
        double duration;
        double progress;
    } tracks[] = {{10, 0, 0}, {400, 300, 1}, {75, 300, 0.25}};
    for (const auto& track : tracks) {
        const VexoRandelLiveStatus music(kStamp, 1, "t", "a", "b", "q", true, track.elapsed, track.duration, 1);
        EXPECT_DOUBLE_EQ(music.progress(), track.progress) << track.elapsed << "/" << track.duration;
    }
}

TEST(SiblingLiveStatus, InitializersClampWhileDecodingKeepsWhatWasRead)
{
    // The constructor clamps volume 3 to 1 and negative times to 0, but fromJson keeps a volume of
    // 3 as read.
    const VexoRandelLiveStatus music(kStamp, 1, "t", "a", "b", "q", true, -4, -1, 3);
    EXPECT_EQ(music.volume, 1);
    EXPECT_EQ(music.elapsedSeconds, 0);
    EXPECT_EQ(music.durationSeconds, 0);
    Value musicObject = music.toJson();
    musicObject["volume"] = 3;
    EXPECT_EQ(VexoRandelLiveStatus::fromJson(musicObject).volume, 3);

    // The rect constructor turns a negative or NaN width into 0 yet leaves negative x and y;
    // decoding keeps width -5.
    EXPECT_EQ(VexoScreenRect(0, 0, -5, 10).width, 0);
    EXPECT_EQ(VexoScreenRect(-3, -4, std::nan(""), 10), VexoScreenRect(-3, -4, 0, 10));
    EXPECT_EQ(VexoScreenRect::fromJson({{"x", 0}, {"y", 0}, {"width", -5}, {"height", 10}}).width, -5);

    // Item volume is clamped to 0..2 and rmsLevel to at least 0; master volume is clamped to at
    // most 1.
    const VexoQuistelAudioAppItem loud("a", "org.a", "A", true, false, 7, -1);
    EXPECT_EQ(loud.volume, 2);
    EXPECT_EQ(loud.rmsLevel, 0);
    EXPECT_EQ(VexoQuistelAudioAppItem("a", "org.a", "A", true, false, -1, 5).volume, 0);
    EXPECT_EQ(VexoQuistelLiveStatus(kStamp, 1, 4, "x", {}).masterVolume, 1);
}

TEST(SiblingLiveStatus, EncodingLeavesEmptyOptionalsOutAndRoundTrips)
{
    const auto brivel = VexoBrivelLiveStatus::fromJson(brivelObject());
    const Value encoded = brivel.toJson();
    // Empty optionals are left out of the encoded object rather than written as null, and the
    // stamp encodes back to the same text.
    EXPECT_FALSE(encoded.contains("fanMaxRPM"));
    EXPECT_FALSE(encoded.contains("cpuTempCelsius"));
    EXPECT_EQ(encoded.at("timestamp"), kStampText);
    EXPECT_EQ(VexoBrivelLiveStatus::fromJson(encoded), brivel);

    // Each record, with its lists, nested rect and optionals, must come back unchanged from toJson
    // followed by fromJson.
    const VexoCarnithLiveStatus carnith{kStamp, 77, 412, 1, 3, {"Stuck"}, 2, {501, 502}, "Deep Work", 1 << 20, 9};
    EXPECT_EQ(VexoCarnithLiveStatus::fromJson(carnith.toJson()), carnith);
    VexoCarnithLiveStatus noProfile = carnith;
    noProfile.activeFocusProfileName.reset();
    EXPECT_FALSE(noProfile.toJson().contains("activeFocusProfileName"));

    const VexoUrvinLiveStatus planner(kStamp, 5, 4, 2, 1, 1, 90, 400, "t1", "Write", 30, VexoScreenRect(1, 2, 3, 4),
                                      std::nullopt, true);
    EXPECT_EQ(VexoUrvinLiveStatus::fromJson(planner.toJson()), planner);
    EXPECT_FALSE(planner.toJson().contains("studioWindowFrame"));

    const VexoTulvarLiveStatus timer(kStamp, 6, true, true, "deep50", 30, 3000, "Ship", "t", "Task", std::nullopt,
                                     true, 3, 4, true, false, 80, 2, 5, 1800.5, true);
    EXPECT_EQ(VexoTulvarLiveStatus::fromJson(timer.toJson()), timer);

    const VexoQuistelLiveStatus mixer(kStamp, 7, 0.25, "Speakers", {{"a", "org.a", "A", true, false, 1.5, 0.25f}});
    EXPECT_EQ(VexoQuistelLiveStatus::fromJson(mixer.toJson()), mixer);
}

TEST(SiblingLiveStatus, FreshnessNeedsARecentStampAndALiveWriter)
{
    const Date now = kStamp;
    const pid_t self = ::getpid();
    // Fresh means the stamp lies within 10 s of now on either side, inclusive, and the PID is
    // positive and alive: 10 s passes, 10.5 s fails, and 0, -4 or a reaped PID fail.
    const struct {
        double ageSeconds; // positive: stamped before now
        std::int32_t pid;
        bool fresh;
    } cases[] = {
        {0, self, true},
        {10, self, true},
        {10.5, self, false},
        {-10, self, true},
        {-10.5, self, false},
        {0, 0, false},
        {0, -4, false},
        {0, reapedPid(), false},
    };
    for (const auto& c : cases) {
        // addingSeconds(-age) puts the stamp age seconds before now, or after now when the age is
        // negative.
        const VexoCarnithLiveStatus status{now.addingSeconds(-c.ageSeconds), c.pid, 0, 0, 0, {}, 0, {}, {}, 0, 0};
        EXPECT_EQ(status.isFresh(now, 10), c.fresh) << c.ageSeconds << " s, pid " << c.pid;
    }
}

TEST(SiblingLiveStatus, AnotherUsersProcessCountsAsAlive)
{
    vexo::test::TestDir dir;
    // The body runs as an unprivileged user; a status of 100 is read as the helper being unable to
    // drop privileges, and 0 is expected when the check passes.
    const int status = vexo::test::runAsNobody(dir.path(), [] {
        // PID 1 belongs to root: the probe is refused, which still means it exists.
        const VexoRandelLiveStatus music(Date::now(), 1, "t", "a", "b", "q", true, 0, 0, 0);
        return music.isFresh(Date::now(), 60);
    });
    if (status == 100) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    EXPECT_EQ(status, 0);
}
