/*
 * Tests the quick-actions strip that a suite app hosts. It checks which sibling groups and chips
 * the strip shows for a given reachability, host, memory and kill snapshot and compact flag, and
 * how chip titles, counts, emphasis and tints follow the snapshots and language. It also checks
 * what each click reports through the feedback callback. The fixture installs fake tools and
 * desktop entries first, and tests call refresh() after a later install so an existing strip picks
 * it up. A click either posts to a running sibling's mailbox, activates it, or runs a tool whose
 * JSON summary (or the chip's own text) reaches the callback on the GUI thread.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <memory>

#include "DesignTestSupport.h"
#include "SuiteWidgetTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoSuiteQuickActionsStrip.h"

namespace {

using namespace vexo::test;
using A = VexoSuiteApp;
using K = VexoSuiteCommandKind;

// A memory snapshot with only the frozen count set. The count decides whether the Askerel thaw
// chip appears and the number in its title, so frozen(0) leaves the chip out like no snapshot at
// all.
VexoVirtualMemorySummary frozen(std::int64_t count)
{
    VexoVirtualMemorySummary summary;
    summary.pressureLevel = "normal";
    summary.frozenAppCount = count;
    return summary;
}

// A kill-status snapshot whose problematic count feeds the Kill Frozen title and emphasis; zero
// gives the plain, unemphasized chip.
VexoCarnithLiveStatus problems(std::int64_t count)
{
    VexoCarnithLiveStatus status;
    status.problematicCount = count;
    return status;
}

// Chip kinds in the order the strip lays them out, so one EXPECT_EQ checks both membership and
// order.
std::vector<K> kinds(const VexoSuiteQuickActionsStrip& strip)
{
    std::vector<K> result;
    for (const auto& chip : strip.chips()) {
        result.push_back(chip.kind);
    }
    return result;
}

class QuickActionsStrip : public SuiteWidgetTest {
protected:
    // Makes all three siblings reachable through a tool that prints an empty JSON object, so every
    // group can show while no tool produces a summary.
    void installAllTools() const
    {
        for (A app : {A::vexoAskerel, A::vexoCarnith, A::vexoBrivel}) {
            installTool(app, "echo '{}'");
        }
    }
};

TEST_F(QuickActionsStrip, GroupsFollowReachabilityAndTheHost)
{
    // Nothing reachable: nothing drawn at all, not even the studio bar's ground or title.
    VexoSuiteQuickActionsStrip empty(A::vexoTresk, std::nullopt, std::nullopt, VexoLanguage::en, false, nullptr);
    // vexoTresk is none of the three siblings, and with nothing installed no group is reachable.
    EXPECT_TRUE(empty.isEmpty());
    empty.resize(400, 40);
    const QImage blank = renderWidget(empty);
    // Corners and centre are probed so that a ground or title painted anywhere would show as
    // non-zero alpha.
    for (QPoint probe : {QPoint(5, 5), QPoint(200, 20), QPoint(399, 39)}) {
        EXPECT_TRUE(alphaNear(blank, probe, 0));
    }
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));

    // Only the host reachable is the same as nothing.
    installTool(A::vexoAskerel, "true");
    // Askerel is the host here and also the only reachable app; a host never gets chips for
    // itself, so the strip stays empty despite the frozen snapshot.
    VexoSuiteQuickActionsStrip onlyHost(A::vexoAskerel, frozen(2), std::nullopt, VexoLanguage::en, false, nullptr);
    EXPECT_TRUE(onlyHost.isEmpty());

    // The process sibling by its desktop entry, the telemetry sibling by its tool; the memory group stays out
    // when the memory sibling hosts the strip.
    installEntry(A::vexoCarnith, dir / "carnith-started");
    installTool(A::vexoBrivel, "true");
    // Without refresh() the strip built before these installs would keep its empty chip list.
    onlyHost.refresh();
    EXPECT_EQ(kinds(onlyHost), (std::vector<K>{K::carnithAllFrozen, K::carnithOpenCrosshair, K::carnithToggleQuickHUD,
                                               K::carnithOpenAnalytics24h, K::brivelToggleHUD,
                                               K::brivelOpenThermalsPower}));
}

TEST_F(QuickActionsStrip, ChipsTitlesCountsAndEmphasis)
{
    installAllTools();
    // Each case builds a strip hosted by vexoTresk with all tools installed, differing only in
    // snapshots and compact mode.
    const struct {
        const char* name;
        std::optional<VexoVirtualMemorySummary> vm;
        std::optional<VexoCarnithLiveStatus> kill;
        bool compact;
        std::vector<K> expected;
    } cases[] = {
        {"studio, no snapshots", std::nullopt, std::nullopt, false,
         {K::askerelSmartOffload, K::askerelOpenDiskLab, K::carnithAllFrozen, K::carnithOpenCrosshair,
          K::carnithToggleQuickHUD, K::carnithOpenAnalytics24h, K::brivelToggleHUD, K::brivelOpenThermalsPower}},
        {"studio, none frozen", frozen(0), problems(0), false,
         {K::askerelSmartOffload, K::askerelOpenDiskLab, K::carnithAllFrozen, K::carnithOpenCrosshair,
          K::carnithToggleQuickHUD, K::carnithOpenAnalytics24h, K::brivelToggleHUD, K::brivelOpenThermalsPower}},
        {"studio, three frozen", frozen(3), problems(2), false,
         {K::askerelSmartOffload, K::askerelThawAll, K::askerelOpenDiskLab, K::carnithAllFrozen,
          K::carnithOpenCrosshair, K::carnithToggleQuickHUD, K::carnithOpenAnalytics24h, K::brivelToggleHUD,
          K::brivelOpenThermalsPower}},
        {"compact: 2, 3 and 1", frozen(3), problems(2), true,
         {K::askerelSmartOffload, K::askerelThawAll, K::carnithAllFrozen, K::carnithOpenCrosshair,
          K::carnithToggleQuickHUD, K::brivelToggleHUD}},
    };
    // Compact mode keeps the first 2 Askerel, 3 Carnith and 1 Brivel chips, and drops Open Disk
    // Lab, the analytics chip and the thermals chip in that order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VexoSuiteQuickActionsStrip strip(A::vexoTresk, c.vm, c.kill, VexoLanguage::en, c.compact, nullptr);
        EXPECT_EQ(kinds(strip), c.expected);
        // The studio layout carries a title child; compact mode has none.
        EXPECT_EQ(strip.findChild<QWidget*>("stripTitle") != nullptr, !c.compact);
    }

    // Zero problematic processes: Kill Frozen shows no count and keeps the faint resting fill of
    // about 0.14 alpha.
    VexoSuiteQuickActionsStrip strip(A::vexoTresk, frozen(3), problems(0), VexoLanguage::en, false, nullptr);
    EXPECT_EQ(strip.chip(K::askerelThawAll)->title, "Thaw Apps (3)");
    EXPECT_EQ(strip.chip(K::carnithAllFrozen)->title, "Kill Frozen");
    EXPECT_FALSE(strip.chip(K::carnithAllFrozen)->emphasized);
    EXPECT_NEAR(strip.chip(K::carnithAllFrozen)->button->fillColor().alphaF(), 0.14, 0.01);
    EXPECT_EQ(strip.chip(K::carnithOpenCrosshair)->tint, VexoSuiteTints::rose());
    EXPECT_EQ(strip.chip(K::askerelSmartOffload)->button->toolTip(),
              "Trigger VexoAskerel smart memory offload in the background");

    // Replacing the snapshots on a live strip re-titles and restyles the existing chip; the
    // pointer is fetched after the call.
    strip.setSnapshots(frozen(3), problems(2));
    const auto* kill = strip.chip(K::carnithAllFrozen);
    EXPECT_EQ(kill->title, "Kill Frozen (2)");
    // A non-zero problem count makes the chip emphasized: denser fill (0.30), stronger border
    // (0.65) and white text and symbol.
    EXPECT_TRUE(kill->emphasized);
    EXPECT_NEAR(kill->button->fillColor().alphaF(), 0.30, 0.01);
    EXPECT_NEAR(kill->button->borderColor().alphaF(), 0.65, 0.01);
    EXPECT_EQ(firstOf<VexoTextLine>(kill->button)->color(), QColor(Qt::white));
    EXPECT_EQ(firstOf<VexoSymbolIcon>(kill->button)->color(), QColor(Qt::white));

    // Turkish titles keep the same count suffixes as English.
    VexoSuiteQuickActionsStrip turkish(A::vexoTresk, frozen(3), problems(2), VexoLanguage::tr, false, nullptr);
    EXPECT_EQ(turkish.chip(K::askerelThawAll)->title, "Donukları Uyandır (3)");
    EXPECT_EQ(turkish.chip(K::carnithAllFrozen)->title, "Donmuşları Öldür (2)");
    EXPECT_EQ(turkish.chip(K::carnithOpenAnalytics24h)->title, "24s Analiz");
}

TEST_F(QuickActionsStrip, SendChipsReportDeliveryAndBringOnlyWindowsForward)
{
    // Found by its tool but not installed: the group shows, and a send chip reports it is not installed.
    installTool(A::vexoCarnith, "true");
    // FeedbackLog collects every reported text and records whether each callback ran on the GUI
    // thread.
    FeedbackLog log;
    VexoSuiteQuickActionsStrip strip(A::vexoTresk, std::nullopt, std::nullopt, VexoLanguage::en, false, log.callback());
    // A tool alone makes Carnith reachable, but with nothing running to receive it the send
    // reports that the app is not installed.
    strip.chip(K::carnithOpenCrosshair)->button->click();
    EXPECT_EQ(log.texts, std::vector<QString>{"VexoCarnith is not installed"});

    // Running: Target Window reaches it without bringing it forward, 24h Usage brings it forward.
    const std::string calls = dir / "carnith-calls.txt";
    // runningSibling stands up a sibling whose activation requests are written to the calls file,
    // so whether a chip brought it forward can be read from disk.
    auto sibling = runningSibling(A::vexoCarnith, calls);
    strip.refresh();
    strip.chip(K::carnithOpenCrosshair)->button->click();
    // Target Window drops a message in the mailbox only; the missing calls file shows no
    // activation was requested.
    EXPECT_TRUE(fileExists(mailbox(A::vexoCarnith)));
    EXPECT_FALSE(fileExists(calls));
    strip.chip(K::carnithOpenAnalytics24h)->button->click();
    // Activation can arrive asynchronously, so the test waits for the calls file instead of
    // reading it at once.
    EXPECT_TRUE(eventually([&] { return fileExists(calls); }));
    EXPECT_EQ(dir.readFile("carnith-calls.txt"), "Activate /com/vexora/vexocarnith\n");
    EXPECT_EQ(log.texts, (std::vector<QString>{"VexoCarnith is not installed", "VexoCarnith window targeter activated",
                                               "Opening VexoCarnith 24h Analytics"}));
    EXPECT_TRUE(log.allOnGuiThread);
}

TEST_F(QuickActionsStrip, AHostMayRebuildTheStripFromInsideItsReport)
{
    installTool(A::vexoCarnith, "true");
    // The strip is owned through a pointer so the callback below can reach it while it is still
    // being constructed and later mutated.
    std::unique_ptr<VexoSuiteQuickActionsStrip> strip;
    int reports = 0;
    strip = std::make_unique<VexoSuiteQuickActionsStrip>(
        A::vexoTresk, std::nullopt, std::nullopt, VexoLanguage::en, false, [&](const QString&) {
            ++reports;
            // Rebuilding from inside the report runs while the clicked button is still handling
            // its click; the strip must survive that re-entry.
            strip->setSnapshots(frozen(1), problems(reports));
        });
    strip->chip(K::carnithOpenCrosshair)->button->click();
    // Each report bumps the problem count, so the title shows how many reports have run.
    EXPECT_EQ(strip->chip(K::carnithAllFrozen)->title, "Kill Frozen (1)");
    strip->chip(K::carnithOpenCrosshair)->button->click();
    EXPECT_EQ(strip->chip(K::carnithAllFrozen)->title, "Kill Frozen (2)");
    // Flushes any deferred deletions posted by the rebuilds while the strip and its event loop are
    // still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(QuickActionsStrip, TriggerChipsReportTheToolsSummaryEvenAfterTheStripIsGone)
{
    // The tool prints a summary field, which the trigger chip reports in place of its own text.
    installTool(A::vexoAskerel, "echo '{\"summary\":\"Freed 2 GB\"}'");
    FeedbackLog log;
    auto strip = std::make_unique<VexoSuiteQuickActionsStrip>(A::vexoTresk, std::nullopt, std::nullopt,
                                                              VexoLanguage::en, false, log.callback());
    strip->chip(K::askerelSmartOffload)->button->click();
    // Destroying the strip right after the click checks that the running tool's result is still
    // delivered to the callback.
    strip.reset();
    // Pumps events until the report arrives, failing the test if it never does.
    ASSERT_TRUE(pumpUntil([&] { return !log.texts.empty(); }));
    EXPECT_EQ(log.texts, std::vector<QString>{"Freed 2 GB"});
    EXPECT_TRUE(log.allOnGuiThread);
}

TEST_F(QuickActionsStrip, EmptySummariesFromTheRunGiveTheChipsOwnTexts)
{
    installAllTools();
    const struct {
        const char* name;
        VexoLanguage language;
        K kind;
        // The result fields used here are success, the exit code and the summary, with the summary
        // last.
        VexoSuiteCommandResult result;
        QString expected;
    } cases[] = {
        {"success, Turkish", VexoLanguage::tr, K::askerelSmartOffload, {true, 0, "", "", {}, ""},
         "VexoAskerel Akıllı RAM Açma tetiklendi"},
        {"success, English", VexoLanguage::en, K::carnithAllFrozen, {true, 0, "", "", {}, ""},
         "Sent Kill All Frozen command to VexoCarnith"},
        {"failure, English", VexoLanguage::en, K::carnithAllFrozen, {false, 127, "", "", {}, ""},
         "VexoCarnith CLI is unavailable"},
        {"failure, Turkish", VexoLanguage::tr, K::askerelThawAll, {false, 127, "", "", {}, ""},
         "VexoAskerel CLI bulunamadı"},
        {"failure with a summary", VexoLanguage::en, K::askerelThawAll, {false, 1, "", "", {}, "No frozen apps"},
         "No frozen apps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<K, A>> calls;
        // The override replaces real execution for every chip click, records which kind went to
        // which sibling and returns the case's canned result.
        VexoSuiteWidgetCommands::setExecuteOverride([&calls, result = c.result](K kind, A from, A to) {
            EXPECT_EQ(from, A::vexoTresk);
            calls.emplace_back(kind, to);
            return result;
        });
        FeedbackLog log;
        // frozen(1) is needed so the Thaw All chip exists for the cases that click it.
        VexoSuiteQuickActionsStrip strip(A::vexoTresk, frozen(1), std::nullopt, c.language, false, log.callback());
        strip.chip(c.kind)->button->click();
        ASSERT_TRUE(pumpUntil([&] { return !log.texts.empty(); }));
        // An empty summary falls back to the chip's own text: a success message, or the
        // CLI-unavailable text for exit code 127; a non-empty summary wins even when the run
        // failed.
        EXPECT_EQ(log.texts, std::vector<QString>{c.expected});
        // Exactly one execution per click.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, c.kind);
    }
}

TEST_F(QuickActionsStrip, Goldens)
{
    installAllTools();
    // The palette's middle ground stop is the backdrop for rendering, matching the colour the
    // goldens were made against.
    const QColor ground = VexoProductPalettes::groundStops(VexoProductPalette::deepViolet).middle;
    std::vector<SheetCell> cells;
    for (const bool compact : {false, true}) {
        VexoSuiteQuickActionsStrip strip(A::vexoTresk, frozen(3), problems(2), VexoLanguage::en, compact, nullptr);
        // Each variant is sized to its own hint so the goldens pin the natural studio and compact
        // sizes.
        strip.resize(strip.sizeHint());
        const QImage image = renderOver(strip, ground);
        const QString name = compact ? "strip-compact" : "strip-studio";
        EXPECT_TRUE(matchesGolden(image, VEXO_GOLDEN_DIR, name, VEXO_TEST_OUTPUT_DIR));
        cells.push_back({image, name});
    }
    // The studio bar lies on surface1 over the ground.
    VexoSuiteQuickActionsStrip studio(A::vexoTresk, std::nullopt, std::nullopt, VexoLanguage::en, false, nullptr);
    studio.resize(studio.sizeHint());
    // A corner pixel of the studio bar must equal surface1 composited over the ground within 2,
    // proving the bar paints its own translucent layer.
    EXPECT_TRUE(pixelNear(renderOver(studio, ground), {2, 2}, over(ground, VexoGlassTokens::surface1()), 2));
    // The two renders are also saved side by side as one sheet in the output directory, next to
    // the golden comparison results.
    contactSheet(cells, 1, QColor(90, 92, 100), Qt::white, 1200, 16)
        .save(QString(VEXO_TEST_OUTPUT_DIR) + "/strip-contact-sheet.png", "PNG");
}

} // namespace
