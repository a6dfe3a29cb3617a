// A studio model on the manual executor and manual lanes, with HOME and every XDG folder inside a test
// folder: its state file, telemetry folder, Trash and user folders are real files there. The test's thread
// is the main thread, except while it runs the lanes' jobs: any file-system work the model does there
// stops a debug build.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "Support/FakeModelPorts.h"
#include "Support/PaneFixture.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"
#include "VexoTreskCore/Models/TreskPersistedState.h"

namespace vexo::viewmodel::test {

// A clone that copies the bytes, standing in for a file system with reflinks.
inline int pretendClone(int sourceFd, int targetFd)
{
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t count = ::pread(sourceFd, buffer, sizeof buffer, offset);
        if (count <= 0) {
            return count < 0 ? errno : 0;
        }
        if (::pwrite(targetFd, buffer, static_cast<size_t>(count), offset) != count) {
            return EIO;
        }
        offset += count;
    }
}

struct StudioFixture {
    // First, so it is the last to go: the model's tear-down runs as on the main thread too.
    vexo::VexoMainThreadMark onMainThread;
    ::vexo::test::TestDir dir;
    std::string home = dir.makeFolder("home");
    ::vexo::test::EnvironmentOverride homeVariable{"HOME", home.c_str()};
    ::vexo::test::EnvironmentOverride dataHome{"XDG_DATA_HOME", dir.makeFolder("home/.local/share").c_str()};
    ::vexo::test::EnvironmentOverride configHome{"XDG_CONFIG_HOME", dir.makeFolder("home/.config").c_str()};
    ::vexo::test::EnvironmentOverride cacheHome{"XDG_CACHE_HOME", dir.makeFolder("home/.cache").c_str()};
    std::shared_ptr<WatchedExecutor> executor = std::make_shared<WatchedExecutor>();
    std::shared_ptr<ManualLanes> lanes = std::make_shared<ManualLanes>();
    FakeModelPorts ports;
    std::unique_ptr<TreskStudioViewModel> model;

    StudioFixture()
    {
        for (const char* folder : {"home/Downloads", "home/Desktop", "home/Documents"}) {
            dir.makeFolder(folder);
        }
    }

    ~StudioFixture()
    {
        if (model) {
            model->tearDown();
            model->waitForPendingWrites();
        }
    }

    static std::string stateFile() { return TreskPersistenceStore().fileURL(); }

    // Settings that start no Git or size work, so only listings run on the lanes.
    static TreskPersistedState quietState()
    {
        TreskPersistedState state = TreskPersistedState::defaultState();
        state.settings.showGitBadges = false;
        state.settings.autoCalculateFolderSizes = false;
        return state;
    }

    void writeState(const TreskPersistedState& state) const
    {
        const std::string file = stateFile();
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << state.toJson().dump(2);
    }

    std::optional<TreskPersistedState> readState() const
    {
        std::ifstream in(stateFile());
        if (!in) {
            return std::nullopt;
        }
        return TreskPersistedState::fromJson(vexo::json::Value::parse(in));
    }

    TreskStudioViewModel& start(const std::optional<TreskPersistedState>& state = quietState())
    {
        if (state) {
            writeState(*state);
        }
        model = std::make_unique<TreskStudioViewModel>(StudioRuntime{executor, lanes, ports.bundle(), nullptr});
        return *model;
    }

    // Runs lanes and the executor until neither has anything left; writes stay queued.
    void settle()
    {
        while (lanes->runAll() + executor->runUntilIdle() > 0) {
        }
    }

    // Runs the file operations asked for, the Trash counts that follow them and what they hand back to the
    // main thread; the listings, inspections and analyses they start stay waiting.
    void runFileOperations()
    {
        while (lanes->runJob(Lane::fileOperations) || lanes->runJob(Lane::utility) || executor->runUntilIdle() > 0) {
        }
    }

    // The names in a folder, sorted; none when it cannot be read.
    static std::vector<std::string> namesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The tiles in the real telemetry folder, read as another suite application would.
    static std::vector<VexoLiveActivityTile> tiles(const TreskStudioViewModel& studio)
    {
        return studio.runtime().telemetry->readLiveTiles(vexo::Date::now(), 3600);
    }

    // The row a listing of the item's folder gives it.
    static FileEntry entryAt(const std::string& path)
    {
        const vexo::VexoMainThreadMark asTheTest(false);
        const std::string folder = std::filesystem::path(path).parent_path().string();
        for (FileEntry& entry : FastDirectoryEngine::listDirectory(folder, true, false)) {
            if (entry.url() == path) {
                return std::move(entry);
            }
        }
        throw std::runtime_error("not listed: " + path);
    }

    // A row listed inside an archive: it has no file of its own.
    static FileEntry archiveEntry(const std::string& archive, const std::string& innerPath)
    {
        return FileEntry(FileEntry::Members{std::nullopt, archive, std::filesystem::path(innerPath).filename().string(),
                                            "txt", false, false, false, std::nullopt, false, 1, std::nullopt,
                                            std::nullopt, std::nullopt, "", 0644, {}, false, GitFileStatus::clean,
                                            true, archive, innerPath, std::nullopt});
    }

    static std::vector<std::string> names(const VisibleEntries& entries)
    {
        std::vector<std::string> result;
        for (const FileEntry& entry : entries) {
            result.push_back(entry.name());
        }
        return result;
    }
};

} // namespace vexo::viewmodel::test
