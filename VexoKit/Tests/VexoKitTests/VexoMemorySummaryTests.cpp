/*
 * Checks how a virtual-memory summary is built and shown. Kernel figures are read from fixture
 * trees. A live status record from a sibling program is merged with them, and it only counts while
 * fresh and from a live writer. Mounted sparse disks are found from pool folders plus a mount
 * table. The summary's derived percentages, totals and texts are checked, and so are the JSON
 * round trips of the status and progress records.
 */
#include "VexoKit/System/VexoMemoryProbe.h"
#include "VexoKit/System/VexoSuiteTelemetryBus.h"
#include "VexoKit/System/VexoVirtualMemorySummary.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/MountNamespace.h"
#include "TestSupport/TestDir.h"

using vexo::Date;
// Byte figures here use decimal gigabytes, which is why 2 * kG prints as "2.00 GB". The kernel
// fixtures are counted in kKiB.
constexpr std::int64_t kG = 1'000'000'000;
constexpr std::int64_t kKiB = 1024;

namespace {

// Each probe case names a subfolder under this path, and that subfolder is read as the root of a
// kernel tree.
const std::string kFixtures = std::string(VEXO_TEST_FIXTURES_DIR) + "/memory/";

// Every figure is nonzero and differs from the kernel figures the tests use, so a merged value
// shows which source it came from. The timestamp is floored to whole seconds, matching the floored
// `now` in the freshness test, so the ages there come out exact.
VexoAskerelLiveStatus askerelStatus(Date stamp, std::int32_t pid)
{
    VexoAskerelLiveStatus status;
    status.timestamp = Date{std::floor(stamp.secondsSinceReferenceDate)};
    status.senderPID = pid;
    status.physicalTotalBytes = 32 * kG;
    status.physicalUsedBytes = 20 * kG;
    status.compressedBytes = 2 * kG;
    status.usedPercent = 62.5;
    status.swapTotalBytes = 4 * kG;
    status.swapUsedBytes = 1 * kG;
    status.swapFileCount = 3;
    status.swapEncrypted = true;
    status.pressureLevel = "warning";
    status.healthScore = 90;
    status.activeDiskPoolCount = 1;
    status.diskPoolVirtualBytes = 50 * kG;
    status.diskPoolActualDiskBytes = 10 * kG;
    status.diskPoolNames = {"Pool A"};
    status.frozenAppCount = 2;
    status.frozenPIDs = {501, 502};
    status.reclaimedFromFrozenBytes = 3 * kG;
    return status;
}

// The child exits at once and is reaped, which leaves a pid that no longer names a running child.
// The freshness test uses it as a writer that is gone.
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

// Each expected value lists total, used, compressed, swap total, swap used, swap encrypted and
// pressure level, in the order VexoKernelMemory takes them. The "empty" tree still yields
// swapEncrypted true and "normal" pressure, and "no-available" reads used as 0.
TEST(MemoryProbe, EachFixtureTreeGivesTheKernelFigures)
{
    const struct {
        const char* tree;
        VexoKernelMemory expected;
    } cases[] = {
        {"full",
         {16384000 * kKiB, (16384000 - 4096000) * kKiB, 1000 * kKiB + 3000, 8192000 * kKiB, 2048000 * kKiB, true,
          "warning"}},
        {"plain-partition", {8000000 * kKiB, 1000000 * kKiB, 0, 1000000 * kKiB, 0, false, "critical"}},
        {"lvm-on-crypt", {4000000 * kKiB, 0, 0, 2000000 * kKiB, 0, true, "critical"}},
        {"swapfile", {2000000 * kKiB, 1000000 * kKiB, 0, 500000 * kKiB, 400000 * kKiB, false, "normal"}},
        {"no-available", {2000000 * kKiB, 0, 0, 0, 0, true, "normal"}},
        {"empty", {0, 0, 0, 0, 0, true, "normal"}},
    };
    for (const auto& c : cases) {
        const auto memory = VexoMemoryProbe::readKernelMemoryAndSwap(kFixtures + c.tree);
        EXPECT_EQ(memory.physicalTotal, c.expected.physicalTotal) << c.tree;
        EXPECT_EQ(memory.physicalUsed, c.expected.physicalUsed) << c.tree;
        EXPECT_EQ(memory.compressed, c.expected.compressed) << c.tree;
        EXPECT_EQ(memory.swapTotal, c.expected.swapTotal) << c.tree;
        EXPECT_EQ(memory.swapUsed, c.expected.swapUsed) << c.tree;
        EXPECT_EQ(memory.swapEncrypted, c.expected.swapEncrypted) << c.tree;
        EXPECT_EQ(memory.pressureLevel, c.expected.pressureLevel) << c.tree;
    }
}

TEST(MemorySummary, MergeTakesTheStatusOrTheKernelAndScan)
{
    // Kernel values: 16G total, 8G used, 1G compressed, 6G swap total and 2G swap used.
    const VexoKernelMemory kernel{16 * kG, 8 * kG, 1 * kG, 6 * kG, 2 * kG, false, "normal"};
    int scans = 0;
    // The scan counter shows that sparse disks are only scanned when no status is given.
    const auto scan = [&] {
        ++scans;
        return VexoSparseDiskScan{1, 64 * kG, 5 * kG, {"Disk1"}};
    };

    auto status = askerelStatus(Date::now(), 1);
    status.physicalTotalBytes = 0; // keeps the kernel's
    // With a status present, a zero status total falls back to the kernel's 16G, while used takes
    // the status's 20G. Swap takes the larger figure each time: 6G over 4G, and 2G over 1G.
    // Pressure, file count and pool data come from the status, and the scan is skipped, so the
    // sparse count stays 0.
    const auto merged = vexoMergeMemorySummary(kernel, status, scan);
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(merged.physicalTotalBytes, 16 * kG);
    EXPECT_EQ(merged.physicalUsedBytes, 20 * kG);
    EXPECT_EQ(merged.swapTotalBytes, 6 * kG); // a smaller status figure never lowers the kernel's
    EXPECT_EQ(merged.swapUsedBytes, 2 * kG);
    EXPECT_EQ(merged.swapFileCount, 3);
    EXPECT_TRUE(merged.swapEncrypted);
    EXPECT_EQ(merged.pressureLevel, "warning");
    EXPECT_TRUE(merged.isVexoAskerelRunning);
    EXPECT_EQ(merged.diskPoolNames, std::vector<std::string>{"Pool A"});
    EXPECT_EQ(merged.frozenPIDs, (std::vector<std::int32_t>{501, 502}));
    EXPECT_EQ(merged.mountedSparseDiskCount, 0);

    // Without a status, the summary holds only the kernel figures plus one scan result, and every
    // other field keeps its default.
    const auto alone = vexoMergeMemorySummary(kernel, std::nullopt, scan);
    EXPECT_EQ(scans, 1);
    VexoVirtualMemorySummary expected;
    expected.physicalTotalBytes = 16 * kG;
    expected.physicalUsedBytes = 8 * kG;
    expected.compressedBytes = 1 * kG;
    expected.swapTotalBytes = 6 * kG;
    expected.swapUsedBytes = 2 * kG;
    expected.pressureLevel = "normal";
    expected.mountedSparseDiskCount = 1;
    expected.sparseDiskVirtualBytes = 64 * kG;
    expected.sparseDiskActualBytes = 5 * kG;
    expected.sparseDiskNames = {"Disk1"};
    EXPECT_EQ(alone, expected);
}

// A status counts when its age is within 18 s either way and its sender pid is alive. So 18.5 s, a
// reaped pid and pid 0 are all rejected. A rejected status contributes nothing, so its swap file
// and pool counts read 0.
TEST(MemorySummary, TheStatusCountsWithinEighteenSecondsFromALiveWriter)
{
    vexo::test::TestDir dir;
    // Data home and cache home are both pointed into the test folder, so the bus reads and writes
    // nothing outside it.
    vexo::test::ScopedDataHome data(dir / "data");
    vexo::test::EnvironmentOverride cache("XDG_CACHE_HOME", (dir / "cache").c_str());
    VexoSuiteTelemetryBus bus(dir / "telemetry");
    const Date now = Date{std::floor(Date::now().secondsSinceReferenceDate)};
    const struct {
        double age;
        std::int32_t pid;
        bool counts;
    } cases[] = {
        {0, ::getpid(), true}, {18, ::getpid(), true}, {-18, ::getpid(), true}, {18.5, ::getpid(), false},
        {0, reapedPid(), false}, {0, 0, false},
    };
    for (const auto& c : cases) {
        auto status = askerelStatus(now, c.pid);
        bus.publishVexoAskerelStatus(status, false);
        // The reader's clock is set to now plus age. A negative age means the status carries a
        // timestamp later than the reader's time.
        const auto summary = bus.readVirtualMemorySummary(now.addingSeconds(c.age));
        EXPECT_EQ(summary.isVexoAskerelRunning, c.counts) << c.age << " s, pid " << c.pid;
        EXPECT_EQ(summary.swapFileCount, c.counts ? 3 : 0) << c.age;
        EXPECT_EQ(summary.activeDiskPoolCount, c.counts ? 1 : 0) << c.age;
    }
}

// The pool folders are scanned in order, and a missing folder is passed over. A bundle counts when
// a mount point under /run/media/<user>/ or /media/<user>/ has its name. Trace, with capacity as
// (total, free): a gives 10G total and 6G used, b gives 2G total and 0 used because free exceeds
// total, so the sum is 12G with 6G used.
TEST(MemorySummary, SparseDiskScanCountsEachMountedNameOnce)
{
    vexo::test::TestDir dir;
    dir.makeFolder("cache/a.sparsebundle");
    dir.makeFolder("cache/Unmounted.sparsebundle");
    dir.makeFolder("cache/Zero.SparseBundle");
    dir.makeFolder("cache/.hidden.sparsebundle");
    dir.makeFolder("cache/other.dmg");
    dir.makeFolder("custom/a.sparsebundle");         // same name: counted once
    dir.makeFolder("custom/Unmounted.sparsebundle"); // blocked by the first, though that one is not mounted
    dir.makeFolder("custom/b.sparsebundle");
    VexoMemoryProbe::SparseDiskSources sources;
    sources.poolFolders = {dir / "cache", dir / "missing", dir / "custom"};
    sources.userName = "ada";
    // The \040 escape decodes to a space, so the third mount is "Unmounted x" and matches no
    // bundle name.
    sources.mountTable = "36 35 0:30 / /run/media/ada/a rw - tmpfs tmpfs rw\n"
                         "37 35 0:31 / /media/ada/b rw - tmpfs tmpfs rw\n"
                         "38 35 0:32 / /media/ada/Unmounted\\040x rw - tmpfs tmpfs rw\n"
                         "39 35 0:33 / /run/media/ada/Zero rw - tmpfs tmpfs rw\n"
                         "40 35 0:34 / /run/media/ada/.hidden rw - tmpfs tmpfs rw\n";
    sources.capacity = [](const std::string& volume) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        if (volume == "/run/media/ada/a") {
            return std::pair<std::int64_t, std::int64_t>{10 * kG, 4 * kG};
        }
        if (volume == "/media/ada/b") {
            return std::pair<std::int64_t, std::int64_t>{2 * kG, 3 * kG}; // more free than total: used 0
        }
        return std::pair<std::int64_t, std::int64_t>{0, 0};
    };
    const auto scan = VexoMemoryProbe::detectMountedVexoAskerelSparseDisks(sources);
    EXPECT_EQ(scan.count, 2);
    EXPECT_EQ(scan.totalCapacityBytes, 12 * kG);
    EXPECT_EQ(scan.usedBytes, 6 * kG);
    EXPECT_EQ(scan.names, (std::vector<std::string>{"a", "b"}));
    // Octal escapes in the mount table are decoded when mount points are read.
    EXPECT_EQ(VexoMemoryProbe::mountPoints(sources.mountTable)[2], "/media/ada/Unmounted x");
}

// The sibling's config may name a custom pool folder, which is trimmed and listed after the
// default cache folder. A blank value, a non-string value, a non-object or text that is not JSON
// all leave just the default.
TEST(MemorySummary, TheCustomPoolFolderComesFromTheSiblingsConfiguration)
{
    vexo::test::TestDir dir;
    vexo::test::ScopedDataHome data(dir / "data");
    vexo::test::EnvironmentOverride cache("XDG_CACHE_HOME", (dir / "cache").c_str());
    // The default pool folder lives under XDG_CACHE_HOME, which the override above points into the
    // test folder.
    const std::string pools = dir / "cache/VexoAskerel/Pools";
    const struct {
        const char* config;
        std::vector<std::string> folders;
    } cases[] = {
        {R"({"customPoolDirectory": "  /srv/pools \n"})", {pools, "/srv/pools"}},
        {R"({"customPoolDirectory": "   "})", {pools}},
        {R"({"customPoolDirectory": 5})", {pools}},
        {R"(["not an object"])", {pools}},
        {"not json", {pools}},
    };
    for (const auto& c : cases) {
        dir.makeFile("data/VexoAskerel/config.json", c.config);
        EXPECT_EQ(VexoMemoryProbe::systemSparseDiskSources().poolFolders, c.folders) << c.config;
    }
}

TEST(MemorySummary, AMountedSparseDiskIsFoundForReal)
{
    // Mounting needs root and a private mount namespace, so without either the test is skipped.
    if (::geteuid() != 0 || !vexo::test::privateMountNamespace()) {
        GTEST_SKIP() << "needs a private mount namespace";
    }
    vexo::test::TestDir dir;
    vexo::test::EnvironmentOverride cache("XDG_CACHE_HOME", (dir / "cache").c_str());
    vexo::test::ScopedDataHome data(dir / "data");
    const auto sources = VexoMemoryProbe::systemSparseDiskSources();
    // A tmpfs over the place first, so nothing outside this process's namespace changes.
    const std::string over = std::filesystem::exists("/run/media") ? "/run/media" : "/run";
    // A 1 MiB tmpfs over the parent keeps the created folders and the inner mount inside this
    // namespace.
    ASSERT_EQ(::mount("tmpfs", over.c_str(), "tmpfs", 0, "size=1m"), 0);
    const std::string volume = "/run/media/" + sources.userName + "/Scratch";
    std::filesystem::create_directories(volume);
    // The 2 MiB size is the capacity the scan should report.
    ASSERT_EQ(::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=2m"), 0);
    dir.makeFolder("cache/VexoAskerel/Pools/Scratch.sparsebundle");

    // Sources are read again here; the earlier read was used only for the user name.
    const auto scan = VexoMemoryProbe::detectMountedVexoAskerelSparseDisks(VexoMemoryProbe::systemSparseDiskSources());
    ::umount2(volume.c_str(), MNT_DETACH);
    ::umount2(over.c_str(), MNT_DETACH);
    EXPECT_EQ(scan.count, 1);
    EXPECT_EQ(scan.totalCapacityBytes, 2 * 1024 * 1024);
    EXPECT_EQ(scan.names, std::vector<std::string>{"Scratch"});
}

TEST(MemorySummary, DerivedFiguresAndTexts)
{
    // Builds a default summary and applies one edit to it, so each case states only the fields it
    // changes.
    const auto summary = [](auto edit) {
        VexoVirtualMemorySummary value;
        edit(value);
        return value;
    };
    const struct {
        VexoVirtualMemorySummary value;
        const char* badge;
        const char* token;
    } cases[] = {
        {summary([](auto&) {}), "", "0G"},
        {summary([](auto& s) { s.swapTotalBytes = 2 * kG; }), "Swap 0 B / 2.00 GB", "2.0G"},
        {summary([](auto& s) {
             s.swapTotalBytes = 2 * kG;
             s.activeDiskPoolCount = 1;
             s.diskPoolVirtualBytes = 12 * kG - 2 * kG;
         }),
         "Pool 10.00 GB", "12G"},
        {summary([](auto& s) {
             s.activeDiskPoolCount = 1;
             s.diskPoolVirtualBytes = 200 * kG;
             s.diskPoolActualDiskBytes = 150 * kG;
             s.mountedSparseDiskCount = 1;
             s.sparseDiskVirtualBytes = 1 * kG;
             s.mountedRAMDiskCount = 1;
             s.ramDiskTotalBytes = 0;
             s.swapUsedBytes = 1'500'000'000;
         }),
         "Pool 200.00 GB + vDisk 1.00 GB + RAMDisk 0 B + Swap 1.50 GB", "152G"},
        {summary([](auto& s) { s.swapUsedBytes = 2'500'000'000; }), "Swap 2.50 GB", "2.5G"},
        {summary([](auto& s) { s.swapUsedBytes = 400'000'000; }), "Swap 400.0 MB", "400M"},
        {summary([](auto& s) { s.sparseDiskActualBytes = 150 * kG; }), "", "150G"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.compactBadgeText(), c.badge);
        EXPECT_EQ(c.value.compactVirtualUsedToken(), c.token) << c.badge;
    }

    // Actual bytes above the virtual capacity never push the percentage past 100.
    const auto overfull = summary([](auto& s) {
        s.activeDiskPoolCount = 1;
        s.diskPoolVirtualBytes = 10 * kG;
        s.diskPoolActualDiskBytes = 30 * kG;
        s.physicalTotalBytes = 16 * kG;
        s.physicalUsedBytes = 20 * kG;
    });
    // Both percentages clamp at 100, yet the usage text still shows the raw 30 GB over 10 GB.
    EXPECT_EQ(overfull.virtualUsedPercent(), 100);
    EXPECT_EQ(overfull.physicalUsedPercent(), 100);
    EXPECT_EQ(overfull.virtualSpaceUsageText(), "30.00 GB / 10.00 GB");
    // An empty summary gives 0 percent and "0 B" with no division error.
    EXPECT_EQ(VexoVirtualMemorySummary{}.virtualUsedPercent(), 0);
    EXPECT_EQ(VexoVirtualMemorySummary{}.virtualSpaceUsageText(), "0 B");
    EXPECT_TRUE(overfull.isAnyVirtualMemoryActive());
    EXPECT_FALSE(VexoVirtualMemorySummary{}.isSwapActive());

    // Figures from another program saturate instead of overflowing.
    const auto huge = summary([](auto& s) {
        s.diskPoolVirtualBytes = std::numeric_limits<std::int64_t>::max();
        s.sparseDiskVirtualBytes = std::numeric_limits<std::int64_t>::max();
        s.swapUsedBytes = 5;
        s.physicalTotalBytes = 5;
    });
    // Adding two int64 maxima, or adding 5 to one, stays at the maximum instead of wrapping
    // negative.
    EXPECT_EQ(huge.totalVirtualAllocatedBytes(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(huge.totalEffectiveMemoryCapacityBytes(), std::numeric_limits<std::int64_t>::max());
}

TEST(MemorySummary, AskerelRecordsCodeAndClamp)
{
    // The constructor clamps its input: this call comes out with 1 total step and a fraction of
    // exactly 1.
    const VexoAskerelOffloadLiveProgress built(Date{}, true, false, 2, 0, 1.4, "Phase", "Evre", "d", "a", 1, 2, {"Mail"},
                                               "warning");
    EXPECT_EQ(built.totalSteps, 1);
    EXPECT_EQ(built.fractionCompleted, 1);
    // A negative fraction and a NaN fraction both clamp to 0.
    for (const double bad : {-0.2, std::nan("")}) {
        EXPECT_EQ(VexoAskerelOffloadLiveProgress(Date{}, true, false, 1, 3, bad, "", "", "", "", 0, 0, {}, "")
                      .fractionCompleted,
                  0);
    }
    auto decodedJson = built.toJson();
    decodedJson["totalSteps"] = 0;
    decodedJson["fractionCompleted"] = 1.4;
    // fromJson keeps the stored values as they are, with 0 steps and 1.4, and applies none of the
    // constructor's clamping.
    const auto decoded = VexoAskerelOffloadLiveProgress::fromJson(decodedJson);
    EXPECT_EQ(decoded.totalSteps, 0);
    EXPECT_EQ(decoded.fractionCompleted, 1.4);

    auto status = askerelStatus(Date::now(), 77);
    // An empty offload progress is left out of the JSON altogether, and the status still
    // round-trips to an equal value.
    EXPECT_FALSE(status.toJson().contains("offloadProgress"));
    EXPECT_EQ(VexoAskerelLiveStatus::fromJson(status.toJson()), status);
    status.offloadProgress = built;
    EXPECT_EQ(VexoAskerelLiveStatus::fromJson(status.toJson()), status);
    auto missing = status.toJson();
    missing.erase("ramDiskNames");
    // A missing required key throws a TypeError rather than defaulting, while a null
    // offloadProgress reads as absent.
    EXPECT_THROW(VexoAskerelLiveStatus::fromJson(missing), vexo::json::TypeError);
    auto nullProgress = status.toJson();
    nullProgress["offloadProgress"] = nullptr;
    EXPECT_FALSE(VexoAskerelLiveStatus::fromJson(nullProgress).offloadProgress);
    EXPECT_TRUE(status.hasVirtualDiskExpansion());
    // The helper sets 50G of pool virtual bytes and no RAM disk, so the capacity is 50G.
    EXPECT_EQ(status.totalVirtualPoolCapacityBytes(), 50 * kG);
}
