/*
 * Exercises the three executor kinds. A manual executor runs queued jobs and timers only when the
 * test drives it, through runUntilIdle, advance or waitAndRun, and its clock and date move only
 * with advance. A thread executor runs posted and delayed jobs on a thread of its own. Finally it
 * checks that install() sets the executor shared() hands out, and that shared() makes one and then
 * keeps it when none is installed.
 */
#include "VexoKit/System/VexoMainExecutor.h"

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ManualExecutor, RunsJobsInOrderAndTimersOnlyWhenTheClockReachesThem)
{
    VexoManualExecutor executor;
    std::vector<std::string> log;
    const auto start = executor.now();
    const vexo::Date startDate = executor.currentDate();

    // The timers are posted out of delay order, and the 200 ms one is kept so it can be cancelled
    // before the clock reaches it.
    executor.postAfter(300ms, [&] { log.push_back("t300"); });
    executor.postAfter(100ms, [&] { log.push_back("t100"); });
    auto cancelled = executor.postAfter(200ms, [&] { log.push_back("t200"); });
    executor.post([&] {
        log.push_back("a");
        executor.post([&] { log.push_back("a2"); }); // posted while running: runs in the same pass
    });
    executor.post([&] { log.push_back("b"); });
    // The count is 3 (a, b, a2) because no timer is due while the clock stands still. The job a2
    // is queued behind b, so it runs after b in the same pass.
    EXPECT_EQ(executor.runUntilIdle(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a2"}));

    cancelled->cancel();
    // Advancing 99 ms stops short of the 100 ms timer, and the next 1 ms lands exactly on its due
    // time, so a timer fires once the clock equals it.
    executor.advance(99ms);
    EXPECT_EQ(log.size(), 3u);
    executor.advance(1ms);
    EXPECT_EQ(log.back(), "t100");
    // A timer set by a timer fires within the same advance when it falls inside it.
    executor.postAfter(50ms, [&] {
        log.push_back("t150");
        executor.postAfter(100ms, [&] { log.push_back("t250"); });
    });
    // Trace: t150 is due at 150 ms and schedules t250 for 250 ms, both inside the advance to 1100
    // ms. The cancelled t200 never runs, and t300 comes after t250.
    executor.advance(1s);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a2", "t100", "t150", "t250", "t300"}));
    // The total is 99 + 1 + 1000 = 1100 ms, and currentDate moves with the same clock, by 1.1 s.
    EXPECT_EQ(executor.now() - start, 1100ms);
    EXPECT_NEAR(executor.currentDate().timeIntervalSince(startDate), 1.1, 1e-6);
}

TEST(ManualExecutor, WaitsForJobsPostedByOtherThreads)
{
    VexoManualExecutor executor;
    // With nothing queued, waitAndRun gives up after its timeout and returns false.
    EXPECT_FALSE(executor.waitAndRun(10ms));
    bool ran = false;
    std::thread poster([&] { executor.post([&] { ran = true; }); });
    // This blocks until the other thread's job arrives, runs it, and returns true.
    EXPECT_TRUE(executor.waitAndRun(10s));
    poster.join();
    EXPECT_TRUE(ran);
}

TEST(ThreadExecutor, RunsPostedAndDelayedJobsOnItsOwnThread)
{
    auto executor = std::make_shared<VexoThreadExecutor>();
    std::promise<bool> onThread;
    // The promise carries the answer out of the executor's thread. The second check shows the test
    // thread is not that thread.
    executor->post([&] { onThread.set_value(executor->isCurrentThread()); });
    EXPECT_TRUE(onThread.get_future().get());
    EXPECT_FALSE(executor->isCurrentThread());

    std::promise<std::string> order;
    std::string seen;
    // The longer delay is posted first. The 5 ms job still runs first, so the string reads "early
    // late".
    executor->postAfter(20ms, [&] { order.set_value(seen + "late"); });
    executor->postAfter(5ms, [&] { seen += "early "; });
    EXPECT_EQ(order.get_future().get(), "early late");
}

TEST(ThreadExecutor, TheInstalledExecutorIsShared)
{
    auto manual = std::make_shared<VexoManualExecutor>();
    VexoMainExecutor::install(manual);
    EXPECT_EQ(VexoMainExecutor::shared(), manual);
    // Installing null clears the slot. The next shared() builds a new executor and returns that
    // same one afterwards.
    VexoMainExecutor::install(nullptr);
    const auto made = VexoMainExecutor::shared();
    EXPECT_NE(made, manual);
    EXPECT_EQ(VexoMainExecutor::shared(), made);
}
