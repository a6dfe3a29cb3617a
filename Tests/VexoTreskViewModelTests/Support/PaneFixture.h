// A pane on the manual executor and manual lanes over a real temporary folder, with helpers to let its
// background work finish and to wait for the real directory watcher.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"

namespace vexo::viewmodel::test {

// The manual executor that also lets a test wait for a post from another thread without running it.
class WatchedExecutor : public VexoManualExecutor {
public:
    void post(Job job) override
    {
        VexoManualExecutor::post(std::move(job));
        std::lock_guard guard(mutex_);
        ++posts_;
        arrived_.notify_all();
    }
    int posts() const
    {
        std::lock_guard guard(mutex_);
        return posts_;
    }
    // True once more than `seen` posts have arrived, within `patience` of real time.
    bool waitForPostAfter(int seen, std::chrono::milliseconds patience = std::chrono::seconds(5))
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, patience, [&] { return posts_ > seen; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    int posts_ = 0;
};

struct PaneFixture {
    // The test's thread is the pane's main thread: the pane's disk work must run on its lanes.
    vexo::VexoMainThreadMark onMainThread;
    ::vexo::test::TestDir dir;
    std::shared_ptr<WatchedExecutor> executor = std::make_shared<WatchedExecutor>();
    std::shared_ptr<ManualLanes> lanes = std::make_shared<ManualLanes>();
    TreskSettings settings = quietSettings();
    std::unique_ptr<TreskPaneState> pane;

    static TreskSettings quietSettings()
    {
        TreskSettings quiet;
        quiet.showGitBadges = false;
        quiet.autoCalculateFolderSizes = false;
        return quiet;
    }

    TreskPaneState& open(const std::string& folder)
    {
        pane = std::make_unique<TreskPaneState>(0, folder, ViewDisplayMode::list, true, PaneRuntime{executor, lanes, [this]() -> const TreskSettings& { return settings; }});
        return *pane;
    }

    // Runs lanes and the executor until neither has anything left.
    void settle()
    {
        while (lanes->runAll() + executor->runUntilIdle() > 0) {
        }
    }

    std::vector<std::string> visibleNames() const
    {
        std::vector<std::string> names;
        for (const FileEntry& entry : pane->visibleEntries()) {
            names.push_back(entry.name());
        }
        return names;
    }

    std::vector<std::string> rawNames() const
    {
        std::vector<std::string> names;
        for (const FileEntry& entry : pane->rawEntries()) {
            names.push_back(entry.name());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace vexo::viewmodel::test
