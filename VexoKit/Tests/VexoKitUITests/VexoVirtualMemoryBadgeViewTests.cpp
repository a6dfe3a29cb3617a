/*
 * Tests for the virtual memory summary views. First the pure helpers are fed summaries built by
 * zeros() and busy(): status colours, titles, symbols, gauge texts and fill widths, the four stat
 * pills, and the adaptive column count. Then the header pill and gauge card are tested as widgets
 * on the SuiteWidgetTest fixture. Their action rows depend on how the VexoAskerel sibling is made
 * available (installTool, installEntry or a listening peer). Command buttons report outcomes
 * through a feedback callback, real or through an execute override. A disk lab press either leaves
 * a private mailbox or wakes a running peer. The last test checks goldens and a contact sheet.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <limits>
#include <sys/stat.h>

#include "DesignTestSupport.h"
#include "SuiteWidgetTestSupport.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoVirtualMemoryBadgeView.h"

namespace {

using namespace vexo::test;
using namespace VexoVirtualMemoryViews;
using A = VexoSuiteApp;
using K = VexoSuiteCommandKind;

// Only the pressure text is set. The expectations of "0 B" and "Off" for a zeros() summary rely on
// every other field starting at its zero default.
VexoVirtualMemorySummary zeros(std::string pressure = "normal")
{
    VexoVirtualMemorySummary s;
    s.pressureLevel = std::move(pressure);
    return s;
}

// The busy figures give checkable derived values: 6 of 16 GB is 37.5%, shown as "38%"; 1.2 of 4 GB
// of swap is "30%"; and the pool reports 2 GB actual of 8 GB virtual.
VexoVirtualMemorySummary busy()
{
    VexoVirtualMemorySummary s = zeros();
    s.physicalTotalBytes = 16'000'000'000;
    s.physicalUsedBytes = 6'000'000'000;
    s.swapTotalBytes = 4'000'000'000;
    s.swapUsedBytes = 1'200'000'000;
    s.swapFileCount = 2;
    s.swapEncrypted = true;
    s.isVexoAskerelRunning = true;
    s.activeDiskPoolCount = 1;
    s.diskPoolVirtualBytes = 8'000'000'000;
    s.diskPoolActualDiskBytes = 2'000'000'000;
    s.diskPoolNames = {"pool-a"};
    s.mountedRAMDiskCount = 1;
    s.ramDiskTotalBytes = 512'000'000;
    s.ramDiskNames = {"Scratch"};
    s.frozenAppCount = 3;
    return s;
}

// The table shows that "critical" wins in both colours and that a pool beats "warning" with
// violet. The pill alone shows plain warning pressure, while the card ignores it and shows cyan
// only when swap is in use, or success otherwise. "Critical" with a capital letter falls through
// to the normal colours, so the pressure text is compared case-sensitively.
TEST(VirtualMemoryViews, StatusColoursTitlesAndSymbols)
{
    auto withPool = [](std::string pressure) {
        auto s = zeros(std::move(pressure));
        s.activeDiskPoolCount = 1;
        s.diskPoolVirtualBytes = 8'000'000'000;
        return s;
    };
    auto withSwap = [](std::string pressure) {
        auto s = zeros(std::move(pressure));
        s.swapTotalBytes = 2'000'000'000;
        s.swapUsedBytes = 1'200'000'000;
        return s;
    };
    const struct {
        const char* name;
        VexoVirtualMemorySummary summary;
        QColor pill;
        QColor card;
    } cases[] = {
        {"zeros", zeros(), VexoSuiteTints::cyan(), VexoGlassTokens::success()},
        {"warning alone", zeros("warning"), VexoGlassTokens::warning(), VexoGlassTokens::success()},
        {"warning with swap", withSwap("warning"), VexoGlassTokens::warning(), VexoSuiteTints::cyan()},
        {"warning with a pool", withPool("warning"), VexoSuiteTints::violet(), VexoSuiteTints::violet()},
        {"critical", withPool("critical"), VexoGlassTokens::danger(), VexoGlassTokens::danger()},
        {"Critical is no match", zeros("Critical"), VexoSuiteTints::cyan(), VexoGlassTokens::success()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pillStatusColor(c.summary), c.pill);
        EXPECT_EQ(cardStatusColor(c.summary), c.card);
    }

    // A summary with nothing in use gets the generic "VM ON" title. Once a pool and swap are in
    // use, the title lists each with decimal gigabytes, 8'000'000'000 bytes as "8.00 GB", and the
    // symbol switches too.
    EXPECT_EQ(pillTitle(zeros(), VexoLanguage::en), "VM ON");
    EXPECT_EQ(pillTitle(zeros(), VexoLanguage::tr), "Sanal Bellek ON");
    EXPECT_EQ(pillSymbol(zeros()), "memorychip");
    auto poolAndSwap = withPool("normal");
    poolAndSwap.swapUsedBytes = 1'200'000'000;
    EXPECT_EQ(pillTitle(poolAndSwap, VexoLanguage::en), "VM: Pool 8.00 GB + Swap 1.20 GB");
    EXPECT_EQ(pillSymbol(poolAndSwap), "externaldrive.badge.timemachine");
}

// A zero total gives 0% and a zero fill width rather than a division failure.
TEST(VirtualMemoryViews, GaugesAndStatPills)
{
    const QColor accent(10, 200, 120);
    const Gauge idle = physicalGauge(zeros(), VexoLanguage::en, accent);
    EXPECT_EQ(idle.value, "0 B / 0 B (0%)");
    EXPECT_DOUBLE_EQ(gaugeFillWidth(idle.fraction, 300), 0);
    EXPECT_EQ(virtualGauge(zeros(), VexoLanguage::en).value, "0 B (Standby)");
    EXPECT_EQ(virtualGauge(zeros(), VexoLanguage::tr).value, "0 B (Boşta)");

    // Used above total, 9 of 8 GB, keeps the real figures in the text but caps the percentage at
    // 100% and the fill at the full 300. A tiny fraction is held up at 4 even though 0.001 × 300
    // is only 0.3.
    auto over = zeros();
    over.physicalTotalBytes = 8'000'000'000;
    over.physicalUsedBytes = 9'000'000'000;
    const Gauge full = physicalGauge(over, VexoLanguage::en, accent);
    EXPECT_EQ(full.value, "9.00 GB / 8.00 GB (100%)");
    EXPECT_DOUBLE_EQ(gaugeFillWidth(full.fraction, 300), 300);
    EXPECT_DOUBLE_EQ(gaugeFillWidth(0.001, 300), 4);
    EXPECT_EQ(physicalGauge(busy(), VexoLanguage::en, accent).value, "6.00 GB / 16.00 GB (38%)");
    EXPECT_EQ(physicalGauge(busy(), VexoLanguage::en, accent).tint, accent);

    // One used byte against a zero total is shown as "1 B / 1 B (100%)". The swap stat pill still
    // has no detail for this summary.
    auto oneByte = zeros();
    oneByte.swapUsedBytes = 1;
    EXPECT_EQ(virtualGauge(oneByte, VexoLanguage::en).value, "1 B / 1 B (100%)");
    EXPECT_FALSE(statPills(oneByte, VexoLanguage::en)[0].detail);

    // There are always four stat pills. Idle, they show zero swap in the secondary text colour,
    // "Off" twice, and "0 frozen" in the muted colour.
    const auto idlePills = statPills(zeros(), VexoLanguage::en);
    ASSERT_EQ(idlePills.size(), 4u);
    EXPECT_EQ(idlePills[0].label, "Linux Swap");
    EXPECT_EQ(idlePills[0].value, "0 B / 0 B");
    EXPECT_FALSE(idlePills[0].detail);
    EXPECT_EQ(idlePills[0].tint, VexoGlassTokens::textSecondary());
    EXPECT_EQ(idlePills[1].value, "Off");
    EXPECT_EQ(idlePills[2].value, "Off");
    EXPECT_EQ(idlePills[3].value, "0 frozen");
    EXPECT_EQ(idlePills[3].tint, VexoGlassTokens::textMuted());

    // In the busy case, the swap label counts the files, "(2)", and the detail joins the 30% use
    // with the encryption. The pool value reads actual over virtual. The last pill shows the RAM
    // disk's 512'000'000 bytes as "512.0 MB", one decimal below a gigabyte.
    const auto busyPills = statPills(busy(), VexoLanguage::tr);
    EXPECT_EQ(busyPills[0].label, "Linux Swap (2)");
    EXPECT_EQ(busyPills[0].detail, "30% • AES-XTS");
    EXPECT_EQ(busyPills[0].tint, VexoSuiteTints::cyan());
    EXPECT_EQ(busyPills[1].label, "Disk Bellek Havuzu");
    EXPECT_EQ(busyPills[1].value, "2.00 GB / 8.00 GB");
    EXPECT_EQ(busyPills[1].detail, "pool-a");
    EXPECT_EQ(busyPills[2].value, "Kapalı");
    EXPECT_EQ(busyPills[3].value, "512.0 MB");
    EXPECT_EQ(busyPills[3].detail, "Scratch");
    EXPECT_EQ(busyPills[3].tint, VexoGlassTokens::warning());

    // The reclaimed figure wins over the RAM-disk names; frozen apps alone turn the pill warning.
    auto reclaimed = busy();
    // The reclaimed bytes are shown as "↓ 700.0 MB", in place of the RAM disk name "Scratch".
    reclaimed.reclaimedFromFrozenBytes = 700'000'000;
    EXPECT_EQ(statPills(reclaimed, VexoLanguage::en)[3].detail, "↓ 700.0 MB");
    auto frozenOnly = zeros();
    frozenOnly.frozenAppCount = 3;
    EXPECT_EQ(statPills(frozenOnly, VexoLanguage::en)[3].value, "3 frozen");
    EXPECT_EQ(statPills(frozenOnly, VexoLanguage::en)[3].tint, VexoGlassTokens::warning());

    // Saturated sums are shown as they come.
    auto huge = zeros();
    // Each input is the int64 maximum, so their sum saturates at that maximum. In decimal
    // terabytes, 9223372036854775807 bytes divided by 10^12 gives "9223372.04 TB".
    huge.swapTotalBytes = std::numeric_limits<std::int64_t>::max();
    huge.diskPoolVirtualBytes = std::numeric_limits<std::int64_t>::max();
    huge.activeDiskPoolCount = 1;
    EXPECT_EQ(virtualGauge(huge, VexoLanguage::en).value, "0 B / 9223372.04 TB (0%)");
}

// Two columns of 260 with 14 between need 534 points, so 533 gives one column. A zero or too-small
// width still gives one column. With 155 and 8, four columns need 644, which fits in 652, while
// five would need 807.
TEST(VirtualMemoryViews, GridColumnsAtTheThreshold)
{
    EXPECT_EQ(vexoAdaptiveColumnCount(533, 260, 14), 1);
    EXPECT_EQ(vexoAdaptiveColumnCount(534, 260, 14), 2);
    EXPECT_EQ(vexoAdaptiveColumnCount(100, 260, 14), 1);
    EXPECT_EQ(vexoAdaptiveColumnCount(0, 155, 8), 1);
    EXPECT_EQ(vexoAdaptiveColumnCount(652, 155, 8), 4);
}

class VirtualMemoryWidgets : public SuiteWidgetTest {};

TEST_F(VirtualMemoryWidgets, PillShowsTheSummaryAndRunsItsAction)
{
    int taps = 0;
    // The tap counter shows the given action runs exactly once per click.
    VexoVirtualMemoryHeaderPill pill(zeros(), VexoLanguage::en, [&] { ++taps; });
    EXPECT_EQ(pill.title(), "VM ON");
    EXPECT_EQ(pill.findChild<VexoSymbolIcon*>("symbol")->color(), VexoSuiteTints::cyan());
    EXPECT_EQ(pill.toolTip(), "Virtual Memory active — click to open VexoAskerel");
    pill.click();
    EXPECT_EQ(taps, 1);
    pill.setSummary(busy());
    // After setSummary the title grows to list pool, RAM disk and swap. With a pool under normal
    // pressure the status turns violet, and the fill is that colour at 0.2 alpha.
    EXPECT_EQ(pill.findChild<VexoTextLine*>("title")->text(), "VM: Pool 8.00 GB + RAMDisk 512.0 MB + Swap 1.20 GB");
    EXPECT_EQ(pill.statusColor(), VexoSuiteTints::violet());
    EXPECT_NEAR(pill.fillColor().alphaF(), 0.2, 0.01);

    // Without an action the press brings up the memory sibling: here it starts its desktop entry.
    installEntry(A::vexoAskerel, dir / "askerel-started");
    VexoVirtualMemoryHeaderPill launcher(zeros(), VexoLanguage::en, nullptr);
    launcher.click();
    // Launching the sibling is not synchronous, so the marker file written by the installed entry
    // is polled for.
    EXPECT_TRUE(eventually([&] { return fileExists(dir / "askerel-started"); }));
}

TEST_F(VirtualMemoryWidgets, ActionRowFollowsTheMemorySibling)
{
    const QColor accent(10, 200, 120);
    auto actionNames = [](VexoVirtualMemoryGaugeCard& card) {
        std::vector<QString> names;
        if (auto* row = card.findChild<QWidget*>("actions")) {
            for (auto* button : row->findChildren<QAbstractButton*>()) {
                names.push_back(button->objectName());
            }
        }
        return names;
    };
    // With no VexoAskerel tool or entry installed, the card omits its "actions" row entirely
    // rather than showing it empty.
    VexoVirtualMemoryGaugeCard unreachable(busy(), VexoLanguage::en, accent, A::vexoTresk, nullptr);
    EXPECT_EQ(unreachable.findChild<QWidget*>("actions"), nullptr);

    installTool(A::vexoAskerel, "true");
    VexoVirtualMemoryGaugeCard toolOnly(busy(), VexoLanguage::en, accent, A::vexoTresk, nullptr);
    // A tool alone gives smart offload and thaw. Thaw is labelled with busy()'s three frozen apps
    // and disappears once setSummary brings the frozen count to zero.
    EXPECT_EQ(actionNames(toolOnly), (std::vector<QString>{"smartOffload", "thaw"}));
    auto* thaw = toolOnly.findChild<QWidget*>("thaw");
    EXPECT_EQ(firstOf<VexoTextLine>(thaw)->text(), "Thaw (3)");
    toolOnly.setSummary(zeros());
    EXPECT_EQ(actionNames(toolOnly), std::vector<QString>{"smartOffload"});

    installEntry(A::vexoAskerel, dir / "started");
    VexoVirtualMemoryGaugeCard installed(busy(), VexoLanguage::tr, accent, A::vexoTresk, nullptr);
    // An installed desktop entry adds the disk lab button after the two tool actions. The thaw
    // label follows the card's language.
    EXPECT_EQ(actionNames(installed), (std::vector<QString>{"smartOffload", "thaw", "diskLab"}));
    EXPECT_EQ(firstOf<VexoTextLine>(installed.findChild<QWidget*>("thaw"))->text(), "Uyandır (3)");

    // Badges: active, live and capacity for a busy summary; standby alone for zeros.
    EXPECT_EQ(firstOf<VexoTextLine>(installed.findChild<QWidget*>("statusBadge"))->text(), "AÇIK");
    EXPECT_NE(installed.findChild<QWidget*>("liveBadge"), nullptr);
    // 28.51 GB equals busy()'s 16 GB physical, 4 GB swap, 8 GB pool virtual and 0.512 GB RAM disk
    // totals added together.
    EXPECT_EQ(firstOf<VexoTextLine>(installed.findChild<QWidget*>("capacityBadge"))->text(), "Efektif: 28.51 GB");
    installed.setSummary(zeros());
    EXPECT_EQ(firstOf<VexoTextLine>(installed.findChild<QWidget*>("statusBadge"))->text(), "HAZIR");
    EXPECT_EQ(installed.findChild<QWidget*>("liveBadge"), nullptr);
    EXPECT_EQ(installed.findChild<QWidget*>("capacityBadge"), nullptr);
}

TEST_F(VirtualMemoryWidgets, HeaderAndGaugeGridAdaptToTheWidth)
{
    installEntry(A::vexoAskerel, dir / "started");
    VexoVirtualMemoryGaugeCard card(busy(), VexoLanguage::en, QColor(10, 200, 120), A::vexoTresk, nullptr);
    // The card is resized to its height for the width and rendered, which forces its layout. Two
    // gauges sharing a y position means they sit side by side in two columns.
    const auto columns = [&](int width) {
        card.resize(width, card.heightForWidth(width));
        renderOver(card, Qt::black);
        const auto* physical = card.findChild<QWidget*>("physicalGauge");
        const auto* virtualArea = card.findChild<QWidget*>("virtualGauge");
        return physical->y() == virtualArea->y() ? 2 : 1;
    };
    // The grid sits inside 14 points of card padding on each side: 534 points of grid at 562.
    EXPECT_EQ(columns(562), 2);
    EXPECT_EQ(columns(561), 1);
    card.resize(900, card.heightForWidth(900));
    renderOver(card, Qt::black);
    EXPECT_TRUE(card.isHeaderWide());
    // At 380 the header is narrow, so the action row drops below the title badges with at least 8
    // points between them.
    card.resize(380, card.heightForWidth(380));
    renderOver(card, Qt::black);
    EXPECT_FALSE(card.isHeaderWide());
    const auto* actions = card.findChild<QWidget*>("actions");
    const auto* badges = card.findChild<QWidget*>("titleBadges");
    EXPECT_GE(actions->y(), badges->y() + badges->height() + 8);
}

TEST_F(VirtualMemoryWidgets, CommandButtonsReportTheirOutcome)
{
    // The tool prints a JSON object whose summary text is expected back as the feedback.
    installTool(A::vexoAskerel, "echo '{\"summary\":\"Freed 2 GB\"}'");
    FeedbackLog real;
    auto card = std::make_unique<VexoVirtualMemoryGaugeCard>(busy(), VexoLanguage::en, QColor(10, 200, 120),
                                                             A::vexoTresk, real.callback());
    card->findChild<QAbstractButton*>("smartOffload")->click();
    // The card is destroyed right after the click. Feedback must still arrive, and on the GUI
    // thread, so the command's result outlives the widget that started it.
    card.reset();
    ASSERT_TRUE(pumpUntil([&] { return !real.texts.empty(); }));
    EXPECT_EQ(real.texts, std::vector<QString>{"Freed 2 GB"});
    EXPECT_TRUE(real.allOnGuiThread);

    const struct {
        const char* button;
        VexoSuiteCommandResult result;
        VexoLanguage language;
        QString expected;
    } cases[] = {
        {"smartOffload", {true, 0, "", "", {}, ""}, VexoLanguage::en, "Completed VexoAskerel Smart RAM Offload"},
        {"thaw", {true, 0, "", "", {}, ""}, VexoLanguage::tr, "VexoAskerel CLI ile donuk uygulamalar uyandırıldı"},
        {"thaw", {false, 127, "", "", {}, ""}, VexoLanguage::en, ""},
        {"smartOffload", {false, 1, "", "", {}, "Offload refused"}, VexoLanguage::en, "Offload refused"},
    };
    // Each case installs an execute override that checks the target is VexoAskerel and records the
    // command kind. Success gives a localized default message, a failure with code 127 and no text
    // gives an empty message, and a failure carrying "Offload refused" passes that text through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        std::vector<K> kinds;
        VexoSuiteWidgetCommands::setExecuteOverride([&kinds, result = c.result](K kind, A, A to) {
            EXPECT_EQ(to, A::vexoAskerel);
            kinds.push_back(kind);
            return result;
        });
        FeedbackLog log;
        VexoVirtualMemoryGaugeCard seamed(busy(), c.language, QColor(10, 200, 120), A::vexoTresk, log.callback());
        seamed.findChild<QAbstractButton*>(c.button)->click();
        ASSERT_TRUE(pumpUntil([&] { return !log.texts.empty(); }));
        EXPECT_EQ(log.texts, std::vector<QString>{c.expected});
        EXPECT_EQ(kinds, std::vector<K>{std::string(c.button) == "thaw" ? K::askerelThawAll : K::askerelSmartOffload});
    }
}

TEST_F(VirtualMemoryWidgets, DiskLabWritesAPrivateMailboxAndWakesOrStartsTheSibling)
{
    // Installed, not running: a 0600 mailbox waits and the entry is started.
    installEntry(A::vexoAskerel, dir / "started");
    VexoVirtualMemoryGaugeCard card(zeros(), VexoLanguage::en, QColor(10, 200, 120), A::vexoBrivel, nullptr);
    card.findChild<QAbstractButton*>("diskLab")->click();
    // The mode is masked with 07777 so only permission bits are compared with 0600.
    struct stat info{};
    ASSERT_EQ(::stat(mailbox(A::vexoAskerel).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The mailbox decodes to the disk lab command with the card's own app, VexoBrivel, as its
    // source, not the one the card targets.
    const auto envelope = VexoSuiteCommandEnvelope::decode(readText(mailbox(A::vexoAskerel)));
    EXPECT_EQ(envelope.kind, K::askerelOpenDiskLab);
    EXPECT_EQ(envelope.sourceApp, A::vexoBrivel);
    EXPECT_TRUE(eventually([&] { return fileExists(dir / "started"); }));
    // The mailbox is removed so the running-peer half can show that nothing new is left behind.
    std::filesystem::remove(mailbox(A::vexoAskerel));

    // Running: the peer is woken and handles the command.
    const std::string out = dir / "peer.txt";
    auto peer = listeningPeer(A::vexoAskerel, out);
    card.findChild<QAbstractButton*>("diskLab")->click();
    EXPECT_EQ(peer->wait(), 0);
    const auto handled = vexo::json::parse(dir.readFile("peer.txt"));
    EXPECT_EQ(handled.at("kind"), "askerelOpenDiskLab");
    EXPECT_EQ(handled.at("source"), "VexoBrivel");
    // With a listening peer the command goes to it directly: the peer writes the handled kind and
    // source, and no mailbox file appears.
    EXPECT_FALSE(fileExists(mailbox(A::vexoAskerel)));
}

TEST_F(VirtualMemoryWidgets, Goldens)
{
    installEntry(A::vexoAskerel, dir / "started");
    const QColor ground = VexoProductPalettes::groundStops(VexoProductPalette::deepViolet).middle;
    std::vector<SheetCell> cells;
    // Every image is both compared with its golden and gathered for the contact sheet written at
    // the end.
    auto check = [&](const QImage& image, const QString& name) {
        EXPECT_TRUE(matchesGolden(image, VEXO_GOLDEN_DIR, name, VEXO_TEST_OUTPUT_DIR));
        cells.push_back({image, name});
    };
    VexoVirtualMemoryHeaderPill idlePill(zeros(), VexoLanguage::en, [] {});
    idlePill.resize(idlePill.sizeHint());
    check(renderOver(idlePill, ground), "vm-pill-idle");
    VexoVirtualMemoryHeaderPill busyPill(busy(), VexoLanguage::en, [] {});
    busyPill.resize(busyPill.sizeHint());
    const QImage busyImage = renderOver(busyPill, ground);
    check(busyImage, "vm-pill-busy");
    // The capsule's fill is the status colour at 0.2 over the ground.
    EXPECT_TRUE(pixelNear(busyImage, {busyPill.width() / 2, 2}, vexo::test::over(ground, VexoSuiteTints::violet(), 0.2), 12));

    // The widths 900 and 400 render the card with its wide and narrow header layouts.
    for (const int width : {900, 400}) {
        VexoVirtualMemoryGaugeCard card(busy(), VexoLanguage::en, QColor(10, 200, 120), A::vexoTresk, nullptr);
        card.resize(width, card.heightForWidth(width));
        check(renderOver(card, ground), QString("vm-card-%1").arg(width));
    }
    // The contact sheet lays out all the checked images in two columns and is saved as a PNG in
    // the test output directory.
    contactSheet(cells, 2, QColor(90, 92, 100), Qt::white, 640, 16)
        .save(QString(VEXO_TEST_OUTPUT_DIR) + "/vm-contact-sheet.png", "PNG");
}

} // namespace
