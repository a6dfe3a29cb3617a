// Lanes for tests: nothing runs until the test runs it, in the order the test picks, on the test's thread.
#pragma once

#include <deque>
#include <mutex>
#include <memory>
#include <utility>
#include <vector>

#include "VexoTreskApp/ViewModels/Runtime/BackgroundLanes.h"

namespace vexo::viewmodel {

class ManualLanes : public BackgroundLanes {
public:
    // Requests stop on every job still held, like the real lanes.
    ~ManualLanes() override;

    using BackgroundLanes::run;
    void run(Lane lane, Job job, std::stop_source stop) override;
    void persist(const std::string& file, Write write) override;
    // Runs every pending write, in order.
    void flush() override;

    std::size_t pending(Lane lane) const;
    std::size_t pendingWrites() const;
    // Runs the job at `index` (0: the oldest) of `lane`; false when there is none.
    bool runJob(Lane lane, std::size_t index = 0);
    // Runs every held job of every lane, oldest first, including jobs they add; the number run. Frees what
    // was released meanwhile (not counted as jobs).
    std::size_t runAll();
    // Kept until runAll(), so the test's main thread pays for the freeing only when it runs the lanes.
    void release(std::shared_ptr<const void> held) override;

private:
    struct Held {
        Lane lane = Lane::userInitiated;
        Job job;
        std::stop_source stop;
    };
    mutable std::mutex mutex_;
    std::deque<Held> jobs_;
    std::deque<std::pair<std::string, Write>> writes_;
    std::vector<std::shared_ptr<const void>> released_;
};

} // namespace vexo::viewmodel
