/*
 * Tests the offload progress banner in two ways. First, the static helpers that turn a live
 * progress record into percentage text, fill width, accent colour, step pill states, badge and
 * byte figures. Second, the widget built from such a record in its full and compact layouts. The
 * progress() builder fills a record with fixed English and Turkish titles and details and four
 * steps, and sets the fraction directly so that out-of-range and non-finite values reach the
 * banner. Widget cases find parts by object name and check which parts are built for running,
 * stopped and finished records. They also check that the callbacks fire, that setProgress rebuilds
 * from a new record even from inside a button press, and compare renders against golden images.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <cmath>
#include <memory>
#include <limits>

#include "DesignTestSupport.h"
#include "SuiteWidgetTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoOffloadProgressBanner.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"

namespace {

using State = VexoOffloadBanner::StepState;
using vexo::test::renderOver;

// By default pressure is "normal" and target is 0, which gives no byte figures.
VexoAskerelOffloadLiveProgress progress(bool running, bool done, std::int64_t step, double fraction,
                                        std::string pressure = "normal", std::int64_t allocated = 0,
                                        std::int64_t target = 0)
{
    VexoAskerelOffloadLiveProgress p;
    p.isRunning = running;
    p.isCompletedSummary = done;
    p.stepIndex = step;
    // Four steps: the pill states and the "2/4" badge rely on this count.
    p.totalSteps = 4;
    // Set directly: the record's constructor would hold the fraction within 0 ... 1, a decoded file does not.
    p.fractionCompleted = fraction;
    p.phaseTitleEN = "Swap wave";
    p.phaseTitleTR = "Swap dalgası";
    p.detailEN = "Moving idle pages to the swap area";
    p.detailTR = "Boştaki sayfalar swap alanına taşınıyor";
    p.allocatedBytes = allocated;
    p.targetBytes = target;
    p.livePressure = std::move(pressure);
    return p;
}

// findChild searches all descendants and gives nullptr when nothing matches. The tests use nullptr
// to tell a part that was never built from one that is only hidden.
template <typename T>
T* child(QWidget& widget, const char* name)
{
    return widget.findChild<T*>(name);
}

TEST(OffloadBanner, AtTheMinimumWidthTheFiguresGiveWayToThePhaseTitle)
{
    const struct {
        VexoLanguage language;
        int width;
        const char* title;
    } cases[] = {{VexoLanguage::en, 323, "Swap wave"}, {VexoLanguage::tr, 339, "Swap dalgası"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The byte figures would show here (2.00 GB of 3.00 GB, running), so hiding them is a
        // width decision only.
        VexoOffloadProgressBanner banner(progress(true, false, 3, 0.68, "warning", 2'000'000'000, 3'000'000'000),
                                         c.language, true, [] {}, [] {});
        banner.resize(c.width, banner.sizeHint().height());
        renderOver(banner, Qt::black);
        auto* title = child<VexoTextLine>(banner, "phaseTitle");
        ASSERT_NE(title, nullptr);
        const QString shown = title->shownLines().value(0);
        // Whole, or cut with an ellipsis: never squeezed to nothing.
        EXPECT_TRUE(shown == c.title || (shown.endsWith(QChar(0x2026)) && shown.size() > 1)) << shown.toStdString();
        // The figures give up their room so the phase title can be shown.
        EXPECT_TRUE(child<VexoTextLine>(banner, "bytes")->isHidden());

        // With room again the figures come back.
        banner.resize(600, banner.sizeHint().height());
        renderOver(banner, Qt::black);
        EXPECT_FALSE(child<VexoTextLine>(banner, "bytes")->isHidden());
    }
}

TEST(OffloadBanner, PercentageAndFillFollowTheFraction)
{
    const struct {
        double fraction;
        const char* percent;
        double fillOn300;
    } cases[] = {
        {0, "0%", 0},
        {0.001, "0%", 6},
        {0.5, "50%", 150},
        {0.125, "13%", 37.5},
        {0.994, "99%", 298.2},
        {0.995, "100%", 298.5},
        {1.5, "150%", 450},
        {std::nan(""), "0%", 0},
        {std::numeric_limits<double>::infinity(), "0%", 0},
        {-0.2, "-20%", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(VexoOffloadBanner::percentText(c.fraction), c.percent);
        EXPECT_DOUBLE_EQ(VexoOffloadBanner::fillWidth(c.fraction, 300), c.fillOn300);
    }
    // Huge values saturate at the int64 limits instead of overflowing.
    EXPECT_EQ(VexoOffloadBanner::percent(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(VexoOffloadBanner::percent(-1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(OffloadBanner, AccentPillStatesAndBadge)
{
    // A completed summary is success whatever the pressure. While running, "critical" gives danger
    // and "warning" gives warning. The match is case-sensitive, so "Critical" falls back to
    // violet.
    EXPECT_EQ(VexoOffloadBanner::accentColor(progress(false, true, 4, 1, "critical")), VexoGlassTokens::success());
    EXPECT_EQ(VexoOffloadBanner::accentColor(progress(true, false, 2, 0.4, "critical")), VexoGlassTokens::danger());
    EXPECT_EQ(VexoOffloadBanner::accentColor(progress(true, false, 2, 0.4, "warning")), VexoGlassTokens::warning());
    EXPECT_EQ(VexoOffloadBanner::accentColor(progress(true, false, 2, 0.4, "Critical")), VexoSuiteTints::violet());

    // Running at step n: earlier pills are done, pill n is current, later pills are pending. Step
    // 0 leaves all pending; step 5 is past the four steps and marks all done. Stopped without a
    // summary: pills before the step are done, and the rest are pending with none current. Done
    // while running at 2: pill 2 is doneCurrent, the others done.
    const struct {
        const char* name;
        VexoAskerelOffloadLiveProgress record;
        State states[4];
    } cases[] = {
        {"running at 2", progress(true, false, 2, 0.3), {State::done, State::current, State::pending, State::pending}},
        {"running at 0", progress(true, false, 0, 0), {State::pending, State::pending, State::pending, State::pending}},
        {"running at 5", progress(true, false, 5, 1), {State::done, State::done, State::done, State::done}},
        {"stopped at 3", progress(false, false, 3, 0.6), {State::done, State::done, State::pending, State::pending}},
        {"done", progress(false, true, 4, 1, "critical"), {State::done, State::done, State::done, State::done}},
        {"done, running at 2", progress(true, true, 2, 1), {State::done, State::doneCurrent, State::done, State::done}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(VexoOffloadBanner::stepState(c.record, i), c.states[i - 1]) << "pill " << i;
        }
    }

    EXPECT_EQ(VexoOffloadBanner::badgeText(progress(true, false, 2, 0.3), VexoLanguage::en), "STEP 2/4");
    EXPECT_EQ(VexoOffloadBanner::badgeText(progress(true, false, 2, 0.3), VexoLanguage::tr), "ADIM 2/4");
    EXPECT_EQ(VexoOffloadBanner::badgeText(progress(false, true, 4, 1), VexoLanguage::en), "DONE");
    EXPECT_EQ(VexoOffloadBanner::badgeText(progress(false, true, 4, 1), VexoLanguage::tr), "TAMAMLANDI");
    EXPECT_EQ(VexoOffloadBanner::stepTitle(4, VexoLanguage::tr), "4. İade & Sonuç");

    // Byte figures only while running towards a target.
    EXPECT_EQ(VexoOffloadBanner::byteFigures(progress(true, false, 3, 0.5, "normal", 1'500'000'000, 4'000'000'000)),
              "1.50 GB / 4.00 GB");
    // No target, or not running: no figures.
    EXPECT_FALSE(VexoOffloadBanner::byteFigures(progress(true, false, 3, 0.5, "normal", 1'500'000'000, 0)));
    EXPECT_FALSE(VexoOffloadBanner::byteFigures(progress(false, false, 3, 0.5, "normal", 1'500'000'000, 4'000'000'000)));
}

TEST(OffloadBanner, RunningAndFinishedHeaders)
{
    int cancels = 0;
    int dismissals = 0;
    VexoOffloadProgressBanner running(progress(true, false, 2, 0.5, "normal", 1'000'000'000, 2'000'000'000),
                                      VexoLanguage::en, false, [&] { ++cancels; }, [&] { ++dismissals; });
    // heightForWidth gives -1 when the banner has no height-for-width, so sizeHint supplies the
    // height instead.
    running.resize(420, running.heightForWidth(420) > 0 ? running.heightForWidth(420) : running.sizeHint().height());
    running.show();
    EXPECT_TRUE(child<VexoActivitySpinner>(running, "spinner")->isSpinning());
    EXPECT_EQ(child<QWidget>(running, "seal"), nullptr);
    EXPECT_EQ(child<VexoTextLine>(running, "bytes")->text(), "1.00 GB / 2.00 GB");
    EXPECT_EQ(child<VexoTextLine>(running, "percent")->text(), "50%");
    EXPECT_EQ(child<QWidget>(running, "dismiss"), nullptr);
    auto* cancel = child<QAbstractButton>(running, "cancel");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_NE(child<QWidget>(running, "steps"), nullptr);
    // The bolt marks the current step in the accent colour.
    auto* current = child<QWidget>(running, "step2");
    ASSERT_NE(current, nullptr);
    const auto* bolt = vexo::test::firstOf<VexoSymbolIcon>(current);
    EXPECT_EQ(bolt->symbolName(), "bolt.circle.fill");
    EXPECT_EQ(bolt->color(), VexoSuiteTints::violet());
    running.hide();
    // Hiding stops the spinner.
    EXPECT_FALSE(child<VexoActivitySpinner>(running, "spinner")->isSpinning());

    // No cancel action: no button at all while running (dismiss never shows then).
    VexoOffloadProgressBanner noCancel(progress(true, false, 1, 0.1), VexoLanguage::en, false, nullptr, [] {});
    EXPECT_EQ(child<QWidget>(noCancel, "cancel"), nullptr);
    EXPECT_EQ(child<QWidget>(noCancel, "dismiss"), nullptr);

    // Stopped at step 3 without a summary: the seal, the dismiss button, no byte figures.
    VexoOffloadProgressBanner stopped(progress(false, false, 3, 0.6, "normal", 1, 2), VexoLanguage::tr, false,
                                      [&] { ++cancels; }, [&] { ++dismissals; });
    EXPECT_NE(child<QWidget>(stopped, "seal"), nullptr);
    EXPECT_EQ(child<QWidget>(stopped, "spinner"), nullptr);
    EXPECT_EQ(child<QWidget>(stopped, "bytes"), nullptr);
    EXPECT_EQ(child<QWidget>(stopped, "cancel"), nullptr);
    child<QAbstractButton>(stopped, "dismiss")->click();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(child<VexoTextLine>(stopped, "phaseTitle")->text(), "Swap dalgası");

    // A new record redraws everything from it.
    stopped.setProgress(progress(false, true, 4, 1, "critical"));
    EXPECT_EQ(stopped.accentColor(), VexoGlassTokens::success());
    // The new accent also reaches the percentage text.
    EXPECT_EQ(child<VexoTextLine>(stopped, "percent")->color(), VexoGlassTokens::success());
}

TEST(OffloadBanner, AHostMayReplaceTheRecordFromInsideAPress)
{
    std::unique_ptr<VexoOffloadProgressBanner> banner;
    int dismissals = 0;
    // Each callback replaces the record on the same banner while its button's click is still being
    // handled.
    banner = std::make_unique<VexoOffloadProgressBanner>(
        progress(true, false, 2, 0.5), VexoLanguage::en, false,
        [&] { banner->setProgress(progress(false, false, 2, 0.5)); },
        [&] {
            ++dismissals;
            banner->setProgress(progress(false, true, 4, 1));
        });
    child<QAbstractButton>(*banner, "cancel")->click();
    // The cancel handler switched to a stopped record, so the cancel button is gone and dismiss is
    // built.
    EXPECT_EQ(child<QWidget>(*banner, "cancel"), nullptr);
    child<QAbstractButton>(*banner, "dismiss")->click();
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(child<VexoTextLine>(*banner, "percent")->text(), "100%");
    // Runs any deferred deletions queued while the banner rebuilt its parts, before the banner
    // itself is destroyed at the end of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(OffloadBanner, CompactLayoutHasNoPillsAndTwoDetailLines)
{
    auto record = progress(true, false, 2, 0.5);
    record.detailEN = "A long detail line that needs more than one line in a narrow compact banner to be read whole, "
                      "and more than two lines to be read at all";
    VexoOffloadProgressBanner compact(record, VexoLanguage::en, true, nullptr, nullptr);
    compact.resize(260, 120);
    renderOver(compact, Qt::black);
    EXPECT_EQ(child<QWidget>(compact, "steps"), nullptr);
    const QStringList lines = child<VexoTextLine>(compact, "detail")->shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    // Compact: no step pills, the detail is cut to two lines ending in an ellipsis, the percentage
    // is 10.5-point monospaced, and the track is 5 high. The full layout below shows one detail
    // line and a track 7 high.
    EXPECT_EQ(child<VexoTextLine>(compact, "percent")->font().pointSizeF(), vexoMonospacedFont(10.5).pointSizeF());
    EXPECT_EQ(child<VexoProgressTrack>(compact, "track")->height(), 5);

    VexoOffloadProgressBanner full(record, VexoLanguage::en, false, nullptr, nullptr);
    full.resize(260, 200);
    renderOver(full, Qt::black);
    EXPECT_EQ(child<VexoTextLine>(full, "detail")->shownLines().size(), 1);
    EXPECT_EQ(child<VexoProgressTrack>(full, "track")->height(), 7);
}

TEST(OffloadBanner, TrackDrawsTheFillAndClipsOverflow)
{
    const QColor ground(20, 20, 30);
    const struct {
        double fraction;
        double fill;
    } cases[] = {{0, 0}, {0.001, 6}, {0.5, 150}, {2.0, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        VexoOffloadProgressBanner banner(progress(true, false, 2, c.fraction), VexoLanguage::en, true, nullptr, nullptr);
        // The compact banner's track is the width minus 2 × 10 points of padding.
        banner.resize(320, 80);
        const QImage image = renderOver(banner, ground);
        auto* track = child<VexoProgressTrack>(banner, "track");
        // 320 − 2 × 10 = 300, so the fills are 0, 6 (the minimum), 150 and 600. The 600 is wider
        // than the track and is clipped to it.
        ASSERT_EQ(track->width(), 300);
        EXPECT_DOUBLE_EQ(track->fillWidth(), c.fill);
        const QPoint origin = track->mapTo(&banner, QPoint(0, track->height() / 2));
        const QColor rail = vexo::test::pixelAt(image, origin + QPoint(200, 0));
        const QColor early = vexo::test::pixelAt(image, origin + QPoint(3, 0));
        if (c.fill >= 6) {
            // The fill is violet-ish over the rail; past the fill the rail alone.
            EXPECT_GT(early.blue(), early.green() + 40);
        } else {
            EXPECT_LT(std::abs(early.blue() - early.green()), 30);
        }
        // x=200 lies inside the fill only when the fill exceeds 200. Only the clipped 2.0 case
        // reaches it; 0.5 stops at 150.
        EXPECT_EQ(rail.blue() > rail.green() + 40, c.fill > 200);
    }
}

TEST(OffloadBanner, Goldens)
{
    const QColor ground = VexoProductPalettes::groundStops(VexoProductPalette::deepViolet).middle;
    std::vector<vexo::test::SheetCell> cells;
    const struct {
        const char* name;
        VexoAskerelOffloadLiveProgress record;
        bool compact;
    } cases[] = {
        {"banner-full-running", progress(true, false, 2, 0.42, "normal", 1'200'000'000, 3'000'000'000), false},
        {"banner-full-done", progress(false, true, 4, 1, "critical"), false},
        {"banner-compact-running", progress(true, false, 3, 0.68, "warning", 2'000'000'000, 3'000'000'000), true},
        {"banner-compact-done", progress(false, true, 4, 1), true},
    };
    for (const auto& c : cases) {
        VexoOffloadProgressBanner banner(c.record, VexoLanguage::en, c.compact, [] {}, [] {});
        // Same fallback as in the running header case.
        banner.resize(440, banner.heightForWidth(440) > 0 ? banner.heightForWidth(440) : banner.sizeHint().height());
        const QImage image = renderOver(banner, ground);
        EXPECT_TRUE(vexo::test::matchesGolden(image, VEXO_GOLDEN_DIR, c.name, VEXO_TEST_OUTPUT_DIR));
        cells.push_back({image, c.name});
    }
    // The narrowest a compact banner is placed at, in English and Turkish.
    const struct {
        const char* name;
        VexoLanguage language;
        int width;
    } narrow[] = {{"banner-compact-minimum", VexoLanguage::en, 323},
                  {"banner-compact-minimum-tr", VexoLanguage::tr, 339}};
    for (const auto& c : narrow) {
        VexoOffloadProgressBanner banner(progress(true, false, 3, 0.68, "warning", 2'000'000'000, 3'000'000'000),
                                         c.language, true, [] {}, [] {});
        banner.resize(c.width, banner.sizeHint().height());
        const QImage image = renderOver(banner, ground);
        EXPECT_TRUE(vexo::test::matchesGolden(image, VEXO_GOLDEN_DIR, c.name, VEXO_TEST_OUTPUT_DIR));
        cells.push_back({image, c.name});
    }
    // All six renders, two per row, saved for a person to look at. Nothing is asserted on this
    // sheet.
    vexo::test::contactSheet(cells, 2, QColor(90, 92, 100), Qt::white, 460, 16)
        .save(QString(VEXO_TEST_OUTPUT_DIR) + "/banner-contact-sheet.png", "PNG");
}

} // namespace
