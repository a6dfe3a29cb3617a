// Memory of the process runner's head capture under a writer without end (see bench/runner-capture.sh): runs
// `yes` through the capture for a number of seconds, then cancels it, sampling this process's resident
// memory all the while. Prints the figures; exits 1 when the peak rose more than 1 MiB over the start.
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <fmt/core.h>

#include "ProcSelf.h"

#include "VexoKit/System/VexoProcessRunner.h"

namespace {

using vexo::bench::bytesRead;
using vexo::bench::residentKiB;

constexpr std::int64_t kAllowedGrowthKiB = 1024;

} // namespace

int main(int argc, char** argv)
{
    double seconds = 10;
    if (argc > 1) {
        std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), seconds);
    }
    // One short cancelled run first, so that the runner's code, its buffers and the path of a cancellation
    // are in memory before the start figure.
    {
        auto warmUp = std::make_shared<VexoProcessCancellation>();
        std::thread stop([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            warmUp->cancel();
        });
        try {
            VexoProcessRunner::runCapturingHead("/usr/bin/yes", {}, std::nullopt, std::nullopt, warmUp);
        } catch (const VexoProcessError&) {
        }
        stop.join();
    }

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
    auto token = std::make_shared<VexoProcessCancellation>();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        token->cancel();
    });
    const auto began = std::chrono::steady_clock::now();
    bool cancelled = false;
    try {
        VexoProcessRunner::runCapturingHead("/usr/bin/yes", {}, std::nullopt, std::nullopt, token);
    } catch (const VexoProcessError& error) {
        cancelled = error.kind() == VexoProcessError::Kind::cancelled;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
    canceller.join();
    done = true;
    sampler.join();
    const std::int64_t end = residentKiB();
    if (end > peak) {
        peak = end;
    }
    const double drainedMiB = static_cast<double>(bytesRead() - readBefore) / (1024.0 * 1024.0);

    fmt::print("yes through the head capture for {:.1f} s ({})\n", elapsed.count(),
               cancelled ? "ended by cancellation" : "ended by itself");
    fmt::print("  drained   {:.0f} MiB ({:.0f} MiB/s)\n", drainedMiB, drainedMiB / elapsed.count());
    fmt::print("  resident  start {} KiB, peak {} KiB (+{}), end {} KiB (+{})\n", start, peak.load(),
               peak.load() - start, end, end - start);
    const bool bounded = peak.load() - start <= kAllowedGrowthKiB;
    fmt::print("  {}\n", bounded ? "within 1 MiB of the start" : "GREW BY MORE THAN 1 MiB");
    return bounded && cancelled ? 0 : 1;
}
