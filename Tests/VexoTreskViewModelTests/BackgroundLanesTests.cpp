/*
 * Exercises the two lane runtimes that the view models schedule background work on. ThreadedLanes
 * is checked on real threads: the CPU and I/O priority of each lane as read back from the kernel,
 * the serial file-operations lane, and what becomes of running, waiting and stuck jobs when the
 * lanes are destroyed. It also checks persist and flush, which keep one pending write per key.
 * ManualLanes is checked as the deterministic version, where the test itself picks which queued
 * job runs and when.
 */
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport/TestDir.h"

using namespace vexo::viewmodel;

namespace {

// nice starts at -100, outside the -20..19 range that a real read yields.
struct Priority {
    int nice = -100;
    int ioprio = -1;
};

// Read back the way an administrator would: the thread's stat line and the kernel's I/O priority.
Priority currentThreadPriority()
{
    // The thread id, not the process id, picks the per-thread stat file and the ioprio target,
    // because the test expects lane threads in one process to differ in priority.
    const auto tid = static_cast<int>(::syscall(SYS_gettid));
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    // The search takes the last ')' so that a name holding ')' cannot shift the fields, and +2
    // skips the parenthesis and the space after it.
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    Priority priority;
    priority.nice = std::stoi(fields.at(16)); // field 19 of the whole line
    // The kernel packs the class above bit 13 and the level into the low 13 bits, which is why the
    // checks split the value with >> 13 and & 0x1fff.
    priority.ioprio = static_cast<int>(::syscall(SYS_ioprio_get, 1 /* process */, tid));
    return priority;
}

// A gate a job waits on until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // The predicate wait copes with spurious wakeups and with release being called before wait.
    void wait()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    // The flag is set under the lock, and waiters are notified after the lock is dropped.
    void release()
    {
        {
            std::lock_guard guard(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

} // namespace

// Utility jobs must run at nice 10, in the best-effort class at level 7. UserInitiated and
// fileOperations jobs keep the values the test thread had before any job ran. Each job reports
// through a promise, so the comparison runs on the test thread after the job ends. The
// userInitiated pool is expected to hold between 2 and 8 threads.
TEST(ThreadedLanes, UtilityThreadsRunAtLowerCpuAndIoPriority)
{
    ThreadedLanes lanes;
    // The other lanes keep what the program itself runs at.
    const Priority base = currentThreadPriority();
    struct Case {
        Lane lane;
        int nice;
        int ioClass; // 2: best effort
        int ioLevel;
    };
    for (const Case& expected : {Case{Lane::utility, 10, 2, 7}, Case{Lane::userInitiated, base.nice, base.ioprio >> 13, base.ioprio & 0x1fff},
                                 Case{Lane::fileOperations, base.nice, base.ioprio >> 13, base.ioprio & 0x1fff}}) {
        std::promise<Priority> seen;
        lanes.run(expected.lane, [&](std::stop_token) { seen.set_value(currentThreadPriority()); });
        const Priority priority = seen.get_future().get();
        EXPECT_EQ(priority.nice, expected.nice) << static_cast<int>(expected.lane);
        EXPECT_EQ(priority.ioprio >> 13, expected.ioClass) << static_cast<int>(expected.lane);
        EXPECT_EQ(priority.ioprio & 0x1fff, expected.ioLevel) << static_cast<int>(expected.lane);
    }
    EXPECT_GE(userInitiatedThreadCount(), 2u);
    EXPECT_LE(userInitiatedThreadCount(), 8u);
}

TEST(ThreadedLanes, FileOperationsRunOneAtATimeInRequestOrder)
{
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    {
        ThreadedLanes lanes;
        // running counts the jobs in progress, so any job that starts while another runs sets
        // overlapped. order has no lock of its own; the test relies on the lane running jobs one
        // at a time.
        for (int index = 0; index < 200; ++index) {
            lanes.run(Lane::fileOperations, [&, index](std::stop_token) {
                overlapped = overlapped || running.fetch_add(1) != 0;
                order.push_back(index);
                running.fetch_sub(1);
            });
        }
        // This job runs only after the 200 before it on the same serial lane, so waiting for it
        // waits for all of them. The lanes are then destroyed before the checks.
        std::promise<void> done;
        lanes.run(Lane::fileOperations, [&](std::stop_token) { done.set_value(); });
        done.get_future().wait();
    }
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

// A worker inside a call that never heeds the stop (a stat on a hung mount) does not hold up the lanes' end:
// it is left behind, and finishes safely whenever the call returns.
TEST(ThreadedLanes, AWorkerStuckInACallIsAbandonedNotWaitedFor)
{
    // The promises the worker touches after it is abandoned are reached through shared pointers
    // and a shared_future captured by value, so they stay valid however long the worker outlives
    // the lanes.
    auto state = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = state->get_future().share();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> ended = finished->get_future();
    std::promise<void> started;
    auto lanes = std::make_unique<ThreadedLanes>();
    lanes->run(Lane::userInitiated, [&started, released, finished](std::stop_token) {
        started.set_value();
        released.wait();
        finished->set_value();
    });
    started.get_future().wait();
    // Destruction runs on another thread, so a destructor that joins the stuck worker shows up as
    // a 20-second timeout instead of hanging the test.
    auto destroyed = std::async(std::launch::async, [&lanes] { lanes.reset(); });
    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the lanes waited for a worker stuck in its call";
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the call was still stuck";
    // Releasing the call lets the abandoned worker finish; the test waits for that so no worker
    // runs on past the test.
    state->set_value();
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(ThreadedLanes, DestroyingStopsRunningTasksAndDropsWaitingOnes)
{
    std::promise<void> started;
    std::atomic<bool> sawStop{false};
    std::atomic<bool> waitingRan{false};
    {
        ThreadedLanes lanes;
        // The predicate is never true, so only a stop request through the token ends the wait.
        // sawStop records that destroying the lanes made that request.
        lanes.run(Lane::fileOperations, [&](std::stop_token stop) {
            started.set_value();
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            wake.wait(lock, stop, [] { return false; });
            sawStop = stop.stop_requested();
        });
        // This job is queued behind the blocked one on the serial lane, so it is still waiting
        // when the lanes are destroyed.
        lanes.run(Lane::fileOperations, [&](std::stop_token) { waitingRan = true; });
        started.get_future().wait();
    }
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(waitingRan);
}

TEST(ThreadedLanes, PersistenceKeepsOrderReplacesAPendingWriteAndFlushWaitsForTheNewest)
{
    vexo::test::TestDir dir;
    ThreadedLanes lanes;
    std::mutex mutex;
    std::vector<std::string> written;
    // write builds a persist job that writes content to the file and records "name=content" under
    // the mutex, since the test thread reads the record afterwards.
    const auto write = [&](const std::string& name, const std::string& content) {
        return [&, name, content] {
            std::ofstream(dir / name) << content;
            std::lock_guard guard(mutex);
            written.push_back(name + "=" + content);
        };
    };
    Gate gate;
    std::promise<void> blocking;
    // Holds the lane so the later writes are still pending when they are replaced.
    lanes.persist("hold", [&] {
        blocking.set_value();
        gate.wait();
    });
    blocking.get_future().wait();
    lanes.persist("state.json", write("state.json", "1"));
    lanes.persist("tile.json", write("tile.json", "a"));
    // Replacing the pending state.json write keeps its place ahead of tile.json. Only the newest
    // content, 3, is written, giving state.json=3 and then tile.json=a.
    lanes.persist("state.json", write("state.json", "2"));
    lanes.persist("state.json", write("state.json", "3"));
    gate.release();
    // flush returns only after the queued writes finish, so the files can be read right after it.
    lanes.flush();

    EXPECT_EQ(written, (std::vector<std::string>{"state.json=3", "tile.json=a"}));
    EXPECT_EQ(dir.readFile("state.json"), "3");
    EXPECT_EQ(dir.readFile("tile.json"), "a");

    // A write that already started is not replaced: the newer one follows it.
    lanes.persist("state.json", write("state.json", "4"));
    lanes.flush();
    EXPECT_EQ(dir.readFile("state.json"), "4");
}

TEST(ManualLanes, RunJobsOnlyWhenAndInTheOrderTheTestPicks)
{
    ManualLanes lanes;
    std::vector<std::string> ran;
    lanes.run(Lane::userInitiated, [&](std::stop_token) { ran.push_back("u0"); });
    lanes.run(Lane::utility, [&](std::stop_token) { ran.push_back("t0"); });
    lanes.run(Lane::userInitiated, [&](std::stop_token) {
        ran.push_back("u1");
        lanes.run(Lane::fileOperations, [&](std::stop_token) { ran.push_back("f0"); });
    });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(lanes.pending(Lane::userInitiated), 2u);

    // Index 1 picks u1 ahead of u0, and u1 queues f0 from inside itself. fileOperations then holds
    // only index 0, so the next runJob returns false.
    EXPECT_TRUE(lanes.runJob(Lane::userInitiated, 1));
    EXPECT_FALSE(lanes.runJob(Lane::fileOperations, 1));
    // runAll runs the three jobs still queued, u0, t0 and f0, and returns that count.
    EXPECT_EQ(lanes.runAll(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"u1", "u0", "t0", "f0"}));

    std::vector<int> writes;
    lanes.persist("a", [&] { writes.push_back(1); });
    lanes.persist("b", [&] { writes.push_back(2); });
    // Persisting "a" again replaces its pending write in place. Two writes stay pending, and flush
    // runs 3 before 2.
    lanes.persist("a", [&] { writes.push_back(3); });
    EXPECT_EQ(lanes.pendingWrites(), 2u);
    lanes.flush();
    EXPECT_EQ(writes, (std::vector<int>{3, 2}));
}
