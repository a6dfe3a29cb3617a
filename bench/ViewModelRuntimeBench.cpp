// What the view model's runtime costs the main thread: one post from a worker to the Qt event loop, and a
// progress coalescer fed a million reports a second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <thread>

#include <time.h>
#include <unistd.h>

#include "VexoTreskApp/ViewModels/Runtime/ProgressCoalescer.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"

using namespace std::chrono_literals;
using vexo::viewmodel::ProgressCoalescer;
using vexo::viewmodel::QtMainExecutor;

namespace {

// Function-local statics build the one QCoreApplication on first call and hand the same object to
// every benchmark after that. argc and argv are static because Qt requires them to stay valid for
// the application's lifetime.
QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "ViewModelRuntimeBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Measures CPU time spent by the calling thread alone, so the main thread's share is kept apart
// from the worker's and from time spent blocked. For example, 1 s and 250,000,000 ns gives 1.25.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// /proc/self/statm begins with the total size and the resident size, both counted in pages. Only
// the resident figure is converted: 3,000 pages of 4,096 bytes give 12,000 KiB. If the file cannot
// be read, both stay 0 and the result is 0.
std::int64_t residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

// A worker posts a batch of jobs; the event loop runs them and stops after the last one.
void BM_PostFromWorkerToQtLoop(benchmark::State& state)
{
    application();
    auto executor = std::make_shared<QtMainExecutor>();
    const auto batch = static_cast<int>(state.range(0));
    double mainCpu = 0;
    for (auto _ : state) {
        // The jobs capture ran by reference, and nothing outside them touches it.
        int ran = 0;
        std::thread worker([&] {
            for (int i = 0; i < batch; ++i) {
                executor->post([&ran, batch] {
                    // The job that brings the count to batch ends the loop; with Arg(10'000), the
                    // 10,000th job calls quit.
                    if (++ran == batch) {
                        QCoreApplication::quit();
                    }
                });
            }
        });
        const double before = threadCpuSeconds();
        // exec blocks until that last job quits. Timing only this span charges the main thread for
        // running the jobs, not for starting the worker.
        QCoreApplication::exec();
        mainCpu += threadCpuSeconds() - before;
        // The last job is posted last, so by now the worker has finished posting; join only waits
        // for the thread to exit.
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    // Total main-thread CPU is spread over every job of every iteration. For example, 0.005 s over
    // one iteration of 10,000 jobs gives 500 ns per job.
    state.counters["main_ns_per_job"]
        = benchmark::Counter(mainCpu * 1e9 / static_cast<double>(state.iterations() * batch));
}
BENCHMARK(BM_PostFromWorkerToQtLoop)->Arg(10'000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One worker reports a million times a second for five seconds, paced per millisecond; the main thread
// applies what the coalescer lets through.
void BM_CoalescerUnderAMillionReportsPerSecond(benchmark::State& state)
{
    application();
    auto executor = std::make_shared<QtMainExecutor>();
    constexpr auto kDuration = 5s;
    // 1,000 reports in each of 5,000 milliseconds makes 5,000,000 reports per iteration.
    constexpr int kPerMillisecond = 1000;
    for (auto _ : state) {
        std::int64_t applies = 0;
        std::int64_t lastValue = 0;
        ProgressCoalescer<std::int64_t> coalescer(executor, [&](const std::int64_t& value) {
            ++applies;
            lastValue = value;
        });
        const auto rssBefore = residentKiB();
        std::atomic<std::int64_t> sent{0};
        // The init-capture gives the worker its own reporter object, taken from the coalescer
        // before the thread starts.
        std::thread worker([&, reporter = coalescer.reporter()] {
            const auto start = std::chrono::steady_clock::now();
            std::int64_t value = 0;
            // The loop counts 5,000 ticks rather than watching the clock, so value always ends at
            // 5,000,000. sleep_until aims at absolute tick boundaries; if a burst overruns its
            // millisecond, the next one starts at once.
            for (auto tick = start; tick < start + kDuration; tick += 1ms) {
                for (int i = 0; i < kPerMillisecond; ++i) {
                    reporter.report(++value);
                }
                std::this_thread::sleep_until(tick + 1ms);
            }
            sent = value;
            // The quit is queued on the application object, so the main thread's loop delivers it
            // instead of the worker calling it directly.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                                      Qt::QueuedConnection);
        });
        const double before = threadCpuSeconds();
        QCoreApplication::exec();
        const double mainCpu = threadCpuSeconds() - before;
        worker.join();
        // finish runs only after join, so the worker can no longer report.
        coalescer.finish();
        // The rates divide by the nominal five seconds, not by the measured wall time.
        const double seconds = std::chrono::duration<double>(kDuration).count();
        state.counters["reports_per_s"] = benchmark::Counter(static_cast<double>(sent.load()) / seconds);
        state.counters["applies_per_s"] = benchmark::Counter(static_cast<double>(applies) / seconds);
        // For example, 0.5 s of main-thread CPU over 5 s gives 100 ms per second.
        state.counters["main_ms_per_s"] = benchmark::Counter(mainCpu * 1000 / seconds);
        state.counters["rss_growth_KiB"] = benchmark::Counter(static_cast<double>(residentKiB() - rssBefore));
        // This is 1 when the value last applied equals the final report, 5,000,000.
        state.counters["last_is_final"] = benchmark::Counter(lastValue == sent.load() ? 1 : 0);
    }
}
// One iteration already takes at least five seconds, so it is run once.
BENCHMARK(BM_CoalescerUnderAMillionReportsPerSecond)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
