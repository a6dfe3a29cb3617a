#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using vexo::viewmodel::QtMainExecutor;

namespace {

// A real application object and loop for one test; the guard timer only ends a hang.
struct CoreApp {
    int argc = 1;
    std::array<char*, 2> argv{const_cast<char*>("viewmodel-tests"), nullptr};
    QCoreApplication app{argc, argv.data()};

    bool runUntilQuit()
    {
        bool timedOut = false;
        QTimer::singleShot(30s, &app, [&] {
            timedOut = true;
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
        return !timedOut;
    }
};

} // namespace

TEST(QtMainExecutor, PostsFromManyThreadsKeepEachThreadsOrderOnTheMainThread)
{
    CoreApp core;
    auto executor = std::make_shared<QtMainExecutor>();
    constexpr int threads = 8;
    constexpr int perThread = 2000;
    std::vector<std::vector<int>> seen(threads); // touched on the main thread only
    int total = 0;
    bool offMainThread = false;
    const auto mainThread = std::this_thread::get_id();

    std::vector<std::thread> posters;
    for (int thread = 0; thread < threads; ++thread) {
        posters.emplace_back([&, thread] {
            for (int index = 0; index < perThread; ++index) {
                executor->post([&, thread, index] {
                    offMainThread |= std::this_thread::get_id() != mainThread;
                    seen[static_cast<std::size_t>(thread)].push_back(index);
                    if (++total == threads * perThread) {
                        QCoreApplication::quit();
                    }
                });
            }
        });
    }
    ASSERT_TRUE(core.runUntilQuit());
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_FALSE(offMainThread);
    for (const auto& order : seen) {
        ASSERT_EQ(order.size(), static_cast<std::size_t>(perThread));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
}

TEST(QtMainExecutor, TimersRunInDeadlineOrderAndACancelledOneNever)
{
    CoreApp core;
    auto executor = std::make_shared<QtMainExecutor>();
    std::vector<std::string> fired;
    const auto start = executor->now();

    const auto at = [&](const std::string& name, std::chrono::milliseconds delay) {
        return executor->postAfter(delay, [&, name, delay] {
            fired.push_back(name);
            EXPECT_GE(executor->now() - start, delay) << name << " fired early";
            if (name == "last") {
                QCoreApplication::quit();
            }
        });
    };
    at("last", 120ms);
    at("third", 60ms);
    auto cancelled = at("cancelled", 50ms);
    at("first", 20ms);
    // A worker schedules one in between; the timer belongs to the main thread all the same.
    std::thread([&] { at("second", 40ms); }).join();
    // Cancelled from a worker, well before it is due.
    std::thread([&] { cancelled->cancel(); }).join();
    // A job that schedules a zero delay still runs after the jobs already posted.
    executor->post([&] { executor->postAfter(0ms, [&] { fired.push_back("zero"); }); });

    ASSERT_TRUE(core.runUntilQuit());
    // The zero-delay timer is due when the posted job runs, which on a busy machine may come after the
    // 20 ms one: only its presence is fixed; the others keep their deadline order.
    const auto zero = std::find(fired.begin(), fired.end(), "zero");
    ASSERT_NE(zero, fired.end());
    fired.erase(zero);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "second", "third", "last"}));
}

TEST(QtMainExecutor, JobsStillQueuedWhenItIsDestroyedNeverRun)
{
    CoreApp core;
    bool ran = false;
    {
        QtMainExecutor executor;
        executor.post([&] { ran = true; });
        executor.postAfter(0ms, [&] { ran = true; });
    }
    QTimer::singleShot(50ms, &core.app, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_FALSE(ran);
}
