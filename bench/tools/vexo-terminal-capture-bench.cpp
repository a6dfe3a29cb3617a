// Memory of the studio model's one-line shell under a writer without end (see bench/terminal-capture.sh):
// types `yes` into the terminal, lets it run for a number of seconds, then presses Stop, sampling this
// process's resident memory all the while. Prints the figures; exits 1 when the peak rose more than 1 MiB over
// the start or the command did not end by Stop.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <fmt/core.h>

#include "ProcSelf.h"

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

using vexo::viewmodel::StudioRuntime;
using vexo::viewmodel::ThreadedLanes;
using vexo::viewmodel::TreskStudioViewModel;

namespace {

using vexo::bench::bytesRead;
using vexo::bench::residentKiB;

constexpr std::int64_t kAllowedGrowthKiB = 1024;

// Runs `yes` through the terminal for `seconds`, the main thread applying the model's results meanwhile.
void runYes(TreskStudioViewModel& model, VexoManualExecutor& executor, std::chrono::duration<double> seconds)
{
    model.terminalInput = std::string("yes");
    model.runEmbeddedTerminalCommand();
    const auto stopAt = std::chrono::steady_clock::now() + seconds;
    while (std::chrono::steady_clock::now() < stopAt) {
        executor.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    model.stopEmbeddedTerminalCommands();
    while (*model.isRunningTerminalCommand) {
        executor.runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 10;
    if (argc > 1) {
        std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), seconds);
    }
    // The model's state file, tile and listings stay in a folder of their own.
    char folder[] = "/tmp/vexo-terminal-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 2;
    }
    const std::string root = folder;
    for (const char* name : {"data", "config", "cache"}) {
        std::filesystem::create_directories(root + "/" + name);
    }
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);

    auto executor = std::make_shared<VexoManualExecutor>();
    int status = 1;
    {
        TreskStudioViewModel model(StudioRuntime{executor, std::make_shared<ThreadedLanes>(), {}, nullptr});
        // One short run first, so the shell's path, the capture and a Stop are in memory before the start.
        runYes(model, *executor, std::chrono::milliseconds(300));
        const std::size_t linesBefore = model.terminalHistory->size();

        const std::int64_t start = residentKiB();
        const std::int64_t readBefore = bytesRead();
        std::atomic<bool> done{false};
        std::atomic<std::int64_t> peak{start};
        std::thread sampler([&] {
            while (!done) {
                const std::int64_t now = residentKiB();
                if (now > peak) {
                    peak = now;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        const auto began = std::chrono::steady_clock::now();
        runYes(model, *executor, std::chrono::duration<double>(seconds));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
        done = true;
        sampler.join();
        const std::int64_t end = residentKiB();
        if (end > peak) {
            peak = end;
        }
        const double drainedMiB = static_cast<double>(bytesRead() - readBefore) / (1024.0 * 1024.0);
        const bool stopped = model.terminalHistory->size() == linesBefore + 1
            && model.terminalHistory->back().exitCode == 1;

        fmt::print("yes through the terminal for {:.1f} s ({})\n", elapsed.count(),
                   stopped ? "ended by Stop: " + model.terminalHistory->back().output : "NOT ENDED BY STOP");
        fmt::print("  drained   {:.0f} MiB ({:.0f} MiB/s)\n", drainedMiB, drainedMiB / elapsed.count());
        fmt::print("  resident  start {} KiB, peak {} KiB (+{}), end {} KiB (+{})\n", start, peak.load(),
                   peak.load() - start, end, end - start);
        const bool bounded = peak.load() - start <= kAllowedGrowthKiB;
        fmt::print("  {}\n", bounded ? "within 1 MiB of the start" : "GREW BY MORE THAN 1 MiB");
        status = bounded && stopped ? 0 : 1;

        model.tearDown();
        model.waitForPendingWrites();
    }
    std::filesystem::remove_all(root);
    return status;
}
