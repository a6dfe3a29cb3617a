// The program's lanes on real threads; the utility threads run at nice +10 and best-effort I/O priority 7.
#pragma once

#include <chrono>
#include <memory>

#include "VexoTreskApp/ViewModels/Runtime/BackgroundLanes.h"

namespace vexo::viewmodel {

class ThreadedLanes : public BackgroundLanes {
public:
    ThreadedLanes();
    // Requests stop on every task, drops those not started and joins every thread that ends within the grace;
    // a thread still stuck in a system call then (a hung mount) is abandoned, never waited for.
    ~ThreadedLanes() override;

    static constexpr std::chrono::milliseconds kStopGrace{300};
    ThreadedLanes(const ThreadedLanes&) = delete;
    ThreadedLanes& operator=(const ThreadedLanes&) = delete;

    using BackgroundLanes::run;
    void run(Lane lane, Job job, std::stop_source stop) override;
    void persist(const std::string& file, Write write) override;
    void flush() override;
    // Freed on the utility lane.
    void release(std::shared_ptr<const void> held) override;

private:
    struct Pool;
    struct Persistence;
    std::unique_ptr<Pool> userInitiated_;
    std::unique_ptr<Pool> utility_;
    std::unique_ptr<Pool> fileOperations_;
    std::unique_ptr<Persistence> persistence_;
};

} // namespace vexo::viewmodel
