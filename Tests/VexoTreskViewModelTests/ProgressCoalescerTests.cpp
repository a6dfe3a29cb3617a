/*
 * Exercises ProgressCoalescer, which gathers values passed to report and hands them to an apply
 * callback on the executor, at most about once per interval and with only the value still waiting.
 * A manual executor drives virtual time; finish applies any waiting value at once and ignores
 * later reports. An optional rule decides whether an incoming value replaces the waiting one.
 * Reporter handles taken from the coalescer may be used from worker threads and keep working after
 * the coalescer is destroyed, though their reports are then dropped.
 */
#include "VexoTreskApp/ViewModels/Runtime/ProgressCoalescer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using vexo::viewmodel::ProgressCoalescer;

TEST(ProgressCoalescer, AppliesAtMostOncePerIntervalAndOnlyTheNewest)
{
    auto executor = std::make_shared<VexoManualExecutor>();
    std::vector<int> applied;
    ProgressCoalescer<int> progress(executor, [&](const int& value) { applied.push_back(value); });

    // One second of virtual time, a report every millisecond.
    for (int ms = 1; ms <= 1000; ++ms) {
        progress.report(ms);
        executor->advance(1ms);
    }
    // One report per millisecond for 1000 ms gives 29 to 31 applies, about one every 33 ms.
    EXPECT_LE(applied.size(), 31u);
    EXPECT_GE(applied.size(), 29u);
    // Each apply takes only the newest waiting value, so applied values never go backwards.
    EXPECT_TRUE(std::is_sorted(applied.begin(), applied.end()));
    const int lastApplied = applied.back();

    progress.report(5000);
    progress.finish(); // the waiting report reaches the model before the job's end
    EXPECT_EQ(applied.back(), 5000);
    progress.report(6000);
    // A report after finish is never applied, even a full second later.
    executor->advance(1s);
    EXPECT_EQ(applied.back(), 5000);
    EXPECT_GT(5000, lastApplied);
}

TEST(ProgressCoalescer, APreferenceRuleKeepsTheBetterReportFromRacingWorkers)
{
    auto executor = std::make_shared<VexoManualExecutor>();
    std::vector<int> applied;
    ProgressCoalescer<int> progress(executor, [&](const int& value) { applied.push_back(value); },
                                    [](const int& incoming, const int& waiting) { return incoming > waiting; });
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([reporter = progress.reporter(), worker] {
            for (int count = 0; count < 10000; ++count) {
                reporter.report(count * 4 + worker);
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    progress.finish();
    ASSERT_FALSE(applied.empty());
    EXPECT_EQ(applied.back(), 39999);
    EXPECT_LE(applied.size(), 2u); // nothing ran the main thread's queue but finish
}

TEST(ProgressCoalescer, ReportsAfterTheCoalescerIsGoneAreDropped)
{
    auto executor = std::make_shared<VexoManualExecutor>();
    int applied = 0;
    auto progress = std::make_unique<ProgressCoalescer<int>>(executor, [&](const int&) { ++applied; });
    // The reporter is a separate handle that outlives the coalescer.
    const auto reporter = progress->reporter();
    reporter.report(1); // schedules an apply
    progress.reset();
    reporter.report(2);
    // Neither the apply scheduled before the reset nor the report made after it reaches the
    // callback.
    executor->advance(1s);
    EXPECT_EQ(applied, 0);
}
