/*
 * Checks three small view helpers: the compact progress bar's fill width and drawing, the
 * language-aware UI state that counts language changes through an executor, and the store observer
 * that folds change announcements into one deferred sync. The language tests use a manual
 * executor, so the test decides when posted jobs run. The observer test drives the Qt event loop
 * with processEvents.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <limits>
#include <memory>
#include <thread>

#include "CreditsViewTestSupport.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/UI/Internal/VexoCompactProgressBar.h"
#include "VexoKitUI/UI/Internal/VexoLanguageAwareUIState.h"
#include "VexoKitUI/UI/VexoStoreObserver.h"

namespace {

using vexo::test::over;
using vexo::test::pixelNear;
using vexo::test::renderOver;

constexpr double kHelpersNaN = std::numeric_limits<double>::quiet_NaN();

TEST(VexoCompactProgressBar, FillClampsAndKeepsAStubForAnyPositiveShare)
{
    // fillWidth clamps the ratio to 0..1, treats NaN as 0 and scales by the width, so 0.25 of 200
    // gives 50. Any positive share is raised to a 4-point stub, so 0.001 of 200 gives 4 rather
    // than 0.2.
    const struct {
        double ratio;
        double fill;
    } cases[] = {
        {-0.3, 0}, {0, 0}, {0.001, 4}, {0.25, 50}, {1, 200}, {1.7, 200}, {kHelpersNaN, 0},
        {std::numeric_limits<double>::infinity(), 200}, {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_DOUBLE_EQ(VexoCompactProgressBar::fillWidth(c.ratio, 200), c.fill);
    }
}

TEST(VexoCompactProgressBar, DrawsTheTrackAndTheTintedFill)
{
    const QColor ground(18, 21, 40);
    const QColor tint = VexoGlassTokens::warning();
    // Unfilled parts should show the surface2 token composited over the ground; filled parts show
    // the tint.
    const QColor track = over(ground, VexoGlassTokens::surface2());
    const struct {
        double ratio;
        bool stubFilled;   // x = 2
        bool middleFilled; // x = 100
        bool endFilled;    // x = 197
    } cases[] = {
        {-0.3, false, false, false}, {0.001, true, false, false}, {0.6, true, true, false},
        {1.7, true, true, true},     {kHelpersNaN, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        VexoCompactProgressBar bar(c.ratio, tint);
        bar.resize(200, 20);
        // The bar is expected to keep a height of 5 even after a resize to 20, so the probes at y
        // = 2 sit inside it.
        EXPECT_EQ(bar.height(), 5);
        const QImage image = renderOver(bar, ground);
        EXPECT_TRUE(pixelNear(image, {2, 2}, c.stubFilled ? tint : track, 4));
        EXPECT_TRUE(pixelNear(image, {100, 2}, c.middleFilled ? tint : track, 4));
        EXPECT_TRUE(pixelNear(image, {197, 2}, c.endFilled ? tint : track, 4));
        // A 4-point stub ends at x = 4.
        if (c.ratio == 0.001) {
            EXPECT_TRUE(pixelNear(image, {6, 2}, track, 4));
        }
    }
}

// Each language change of the kit, through its real calls, raises the revision by exactly one.
struct LanguageBench {
    vexo::test::TestDir dir;
    // Declared after dir so that dir exists when this override's path is built from it. For the
    // bench, XDG_CONFIG_HOME then points inside the test directory.
    vexo::test::EnvironmentOverride configHome{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
};

TEST(VexoLanguageAwareUIState, EachNoticeCountsOnceOnTheViewsThread)
{
    LanguageBench bench;
    // Each language notice is posted to the executor, so the revision only moves when runUntilIdle
    // runs the jobs. Two identical setCurrent calls still count twice.
    VexoLanguageAwareUIState state(bench.executor);
    QSignalSpy changes(&state, &VexoLanguageAwareUIState::languageRevisionChanged);
    EXPECT_EQ(state.languageRevision(), 0);

    VexoLanguages::setCurrent(VexoLanguage::tr);
    VexoLanguages::setCurrent(VexoLanguage::tr);
    // Nothing happens on the posting side: the counting waits for the views' thread.
    EXPECT_EQ(state.languageRevision(), 0);
    bench.executor->runUntilIdle();
    EXPECT_EQ(state.languageRevision(), 2);
    EXPECT_EQ(changes.count(), 2);

    // Switching to follow the system counts as a change too and adds one more.
    VexoLanguages::setFollowSystem();
    bench.executor->runUntilIdle();
    EXPECT_EQ(state.languageRevision(), 3);
}

TEST(VexoLanguageAwareUIState, NoticesFromAnotherThreadCountOnce)
{
    LanguageBench bench;
    VexoLanguageAwareUIState state(bench.executor);
    // Changes made on another thread go through the same executor and are counted, once each, only
    // when it runs.
    std::thread other([] {
        VexoLanguages::setCurrent(VexoLanguage::en);
        VexoLanguages::setFollowSystem();
    });
    other.join();
    bench.executor->runUntilIdle();
    EXPECT_EQ(state.languageRevision(), 2);
}

TEST(VexoLanguageAwareUIState, ANoticeAfterTheStateIsGoneTouchesNothing)
{
    LanguageBench bench;
    auto state = std::make_unique<VexoLanguageAwareUIState>(bench.executor);
    VexoLanguages::setCurrent(VexoLanguage::tr);
    // The job is on its way when the state goes.
    state.reset();
    // runUntilIdle returns how many jobs it ran. The job posted before reset still runs once, and
    // after reset no job is posted at all.
    EXPECT_EQ(bench.executor->runUntilIdle(), 1);
    // Once gone, the state hears nothing more.
    VexoLanguages::setCurrent(VexoLanguage::en);
    EXPECT_EQ(bench.executor->runUntilIdle(), 0);
}

TEST(VexoStoreObserver, ManyAnnouncementsInOneTurnGiveOneSyncThatReadsTheNewValues)
{
    // The observer subscribes to willChange, which the property announces on each assignment. The
    // sync runs on a later event-loop turn, so several assignments in one turn give a single sync
    // that reads the latest value.
    auto willChange = std::make_shared<VexoObjectWillChange>();
    VexoObservableProperty<int> value(*willChange, 0);
    std::vector<int> seen;
    {
        VexoStoreObserver observer([&] { seen.push_back(*value); });
        observer.observe(willChange, *willChange);
        value = 1;
        value = 2;
        // Calling markDirty while a sync is already pending adds no second sync.
        observer.markDirty();
        EXPECT_TRUE(seen.empty());
        QApplication::processEvents();
        EXPECT_EQ(seen, std::vector<int>{2});
        value = 3;
        QApplication::processEvents();
        EXPECT_EQ(seen, (std::vector<int>{2, 3}));
        value = 4;
        // Gone before its sync ran: no sync, and no subscription left behind.
    }
    // Once the observer is destroyed, neither the pending sync for 4 nor the later assignment of 5
    // reaches seen.
    QApplication::processEvents();
    value = 5;
    QApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

} // namespace
