// A pane over a 100,000-entry folder (the names, sizes and dates of the browsing bench's synthetic rows),
// timed on its main thread: the first rebuild after a listing, a keystroke in the filter box with a small
// and a full selection, a change of sort field and selecting everything; beside the engine's one-off
// filter-and-sort of the same rows. A header click over a folder of 1,000,000 entries: the main thread's
// part when it lands and when the new order is shown. And a name search through a pane on real threads over
// a tree of 1,000,000 entries beside the engine called alone. And the studio model's main-thread part of focusing a
// pane, navigating (without the listing) and saving, on real lanes: the state and tile writes sync the disk
// on the persistence lane, never on the main thread (the bench prints the main thread's id for strace).
// And the batch-rename preview over 1,000 and 5,000 files, recomputed at each edit.
// And copies through the model's transfer jobs beside the engine's copy alone: wall time, progress
// applications per second and the main thread's share (bench/transfer.sh runs only those).
// Folders are made under $VEXO_BENCH_ROOT (default /tmp/vexo-bench) and kept; the copies' data is not.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "IncompressibleFile.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"

using namespace vexo::viewmodel;

namespace {

using vexo::bench::writeIncompressibleFile;

constexpr int kRows = 100'000;

std::string benchRoot()
{
    const char* root = std::getenv("VEXO_BENCH_ROOT");
    return root && *root ? root : "/tmp/vexo-bench";
}

// Made once and kept between runs: entries named and sized like the synthetic rows.
std::string paneFolder(int rows = kRows, const std::string& folderName = "pane-100k")
{
    const std::string folder = benchRoot() + "/" + folderName;
    if (std::filesystem::exists(folder + "/.complete")) {
        return folder;
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::mt19937 random(7);
    const char* const words[] = {"Report", "IMG_", "holiday", "Folder", "draft", "Ünlü", "invoice", "notes"};
    const char* const extensions[] = {"jpg", "png", "txt", "pdf", "cpp", "h", "mp4", "zip", "md", ""};
    std::set<std::string> made;
    const auto spread = static_cast<unsigned>(std::max(rows, kRows));
    for (int i = 0; static_cast<int>(made.size()) < rows; ++i) {
        const bool isFolder = i % 9 == 0;
        const char* extension = isFolder ? "" : extensions[random() % 10];
        std::string name = std::string(words[random() % 8]) + " " + std::to_string(random() % spread);
        if (extension[0]) {
            name += std::string(".") + extension;
        }
        const auto size = static_cast<off_t>(random() % 10'000'000);
        const auto modified = static_cast<time_t>(1'400'000'000 + random() % 300'000'000);
        if (!made.insert(name).second) {
            continue;
        }
        const std::string path = folder + "/" + name;
        if (isFolder) {
            mkdir(path.c_str(), 0755);
        } else {
            const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)ftruncate(fd, size); // sparse: the size without the bytes
                close(fd);
            }
        }
        const timespec times[2] = {{modified, 0}, {modified, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    close(open((folder + "/.complete").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return folder;
}

const TreskSettings& quietSettings()
{
    static const TreskSettings quiet = [] {
        TreskSettings settings;
        settings.showGitBadges = false;
        settings.autoCalculateFolderSizes = false;
        return settings;
    }();
    return quiet;
}

// A pane on the manual executor: listings run (untimed) when the bench says, the main thread's part is timed.
struct BenchPane {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<ManualLanes> lanes = std::make_shared<ManualLanes>();
    std::string folder = paneFolder();
    TreskPaneState pane{0, folder, ViewDisplayMode::list, true, PaneRuntime{executor, lanes, quietSettings}};

    // Lists the folder; returns the main thread's seconds for applying the rows.
    double reload()
    {
        pane.reload();
        lanes->runAll();
        const auto start = std::chrono::steady_clock::now();
        executor->runUntilIdle();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

BenchPane& listedPane()
{
    static BenchPane bench;
    static const bool listed = (bench.reload(), true);
    (void)listed;
    return bench;
}

template <typename Call>
double timed(Call call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const std::vector<std::string> kTyping = {"r", "re", "rep", "repo", "repor", "report", "report ", "report 1",
                                          "report 12", "report 1", "report", "rep"};

void BM_PaneFirstRebuildAfterListing(benchmark::State& state)
{
    BenchPane& bench = listedPane();
    for (auto _ : state) {
        state.SetIterationTime(bench.reload());
    }
    state.counters["rows"] = static_cast<double>(bench.pane.rawEntries().size());
}
// Each iteration lists 100,000 entries untimed: a fixed count keeps a fast main thread from making it long.
BENCHMARK(BM_PaneFirstRebuildAfterListing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// state.range(0): 0 a selection of 10 rows, 1 every row selected before each keystroke. state.range(1): 1
// with the tab's subfolder switch on (the name search's first answer; its delayed search never starts here,
// the virtual clock stands still), 0 the plain filter.
void BM_PaneKeystroke(benchmark::State& state)
{
    BenchPane& bench = listedPane();
    const bool everything = state.range(0) == 1;
    const bool subfolders = state.range(1) == 1;
    bench.pane.modifyTabs([&](std::vector<TreskTabItem>& tabs) { tabs[0].searchSubfolders = subfolders; });
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.pane.updateFilter("");
        if (everything) {
            bench.pane.selectAll();
        } else {
            bench.pane.selectMatchingPattern("Report 1234*");
        }
        const std::string& text = kTyping[next++ % kTyping.size()];
        state.ResumeTiming();
        state.SetIterationTime(timed([&] { bench.pane.updateFilter(text); }));
    }
    state.SetLabel(std::string(everything ? "every row selected" : "small selection")
                   + (subfolders ? ", subfolder switch on" : ", plain filter"));
    state.counters["visibleBytesPerRow"] = static_cast<double>(bench.pane.visibleEntries().memoryBytes())
                                           / static_cast<double>(std::max<std::size_t>(1, bench.pane.visibleEntries().size()));
}
BENCHMARK(BM_PaneKeystroke)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseManualTime();

// The same typing through the engine's one-off filter-and-sort of the listing.
void BM_EngineFilterAndSortPerKeystroke(benchmark::State& state)
{
    const EntryRows rows = listedPane().pane.rawEntries();
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EntryRows copy = rows;
        const std::string& text = kTyping[next++ % kTyping.size()];
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        auto result = FastDirectoryEngine::filterAndSort(std::move(copy), text, std::nullopt,
                                                         SortSpec(SortField::name, true, true));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_EngineFilterAndSortPerKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_PaneSortFieldChange(benchmark::State& state)
{
    BenchPane& bench = listedPane();
    bench.pane.updateFilter("");
    const SortField fields[] = {SortField::size, SortField::name, SortField::modifiedDate, SortField::kind};
    std::size_t next = 0;
    for (auto _ : state) {
        const SortField field = fields[next++ % 4];
        state.SetIterationTime(timed([&] { bench.pane.updateSort(field, false); }));
    }
    bench.pane.updateSort(SortField::name, false);
}
BENCHMARK(BM_PaneSortFieldChange)->Unit(benchmark::kMillisecond)->UseManualTime();

// A header click on a folder of a million entries, per field: the main thread's part when the click lands
// and when the new order is shown; the order itself is made untimed in between (on a lane in the program).
void BM_PaneHeaderClickOnAMillion(benchmark::State& state)
{
    static BenchPane& bench = []() -> BenchPane& {
        static BenchPane made{.folder = paneFolder(1'000'000, "pane-1m")};
        made.reload();
        return made;
    }();
    bench.pane.updateFilter("");
    const SortField fields[] = {SortField::name, SortField::modifiedDate, SortField::kind, SortField::size};
    const SortField field = fields[state.range(0)];
    double clicks = 0;
    double shows = 0;
    for (auto _ : state) {
        const double click = timed([&] { bench.pane.updateSort(field, true); });
        bench.lanes->runAll();
        const double shown = timed([&] { bench.executor->runUntilIdle(); });
        clicks += click;
        shows += shown;
        state.SetIterationTime(std::max(click, shown));
    }
    state.counters["rows"] = static_cast<double>(bench.pane.rawEntries().size());
    state.counters["click_ms"] = benchmark::Counter(clicks * 1000, benchmark::Counter::kAvgIterations);
    state.counters["shown_ms"] = benchmark::Counter(shows * 1000, benchmark::Counter::kAvgIterations);
    bench.pane.updateSort(SortField::name, false);
    bench.lanes->runAll();
    bench.executor->runUntilIdle();
}
BENCHMARK(BM_PaneHeaderClickOnAMillion)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

void BM_PaneSelectAll(benchmark::State& state)
{
    BenchPane& bench = listedPane();
    bench.pane.updateFilter("");
    for (auto _ : state) {
        state.PauseTiming();
        bench.pane.clearSelection();
        state.ResumeTiming();
        state.SetIterationTime(timed([&] { bench.pane.selectAll(); }));
    }
}
BENCHMARK(BM_PaneSelectAll)->Unit(benchmark::kMillisecond)->UseManualTime();

// One file of the 100,000 changes size and the folder is listed again, as the watcher's refresh does: the
// main thread's part of applying the new rows (and telling what changed in them).
void BM_PaneWatchedFileChanged(benchmark::State& state)
{
    BenchPane& bench = listedPane();
    bench.pane.updateFilter("");
    std::string file;
    for (const FileEntry& row : bench.pane.rawEntries()) {
        if (!row.isDirectory()) {
            file = row.url();
            break;
        }
    }
    off_t size = 1;
    for (auto _ : state) {
        state.PauseTiming();
        (void)truncate(file.c_str(), size++);
        state.ResumeTiming();
        state.SetIterationTime(bench.reload());
    }
    state.counters["changedRows"] = static_cast<double>(bench.pane.lastRowChange().changed.size());
}
BENCHMARK(BM_PaneWatchedFileChanged)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The measured sizes of the folder rows (about 11,000) arriving at once.
void BM_PaneFolderSizeArrives(benchmark::State& state)
{
    BenchPane& bench = listedPane();
    bench.pane.updateFilter("");
    for (auto _ : state) {
        state.PauseTiming();
        bench.pane.calculateFolderSizesNow();
        bench.lanes->runAll();
        state.ResumeTiming();
        state.SetIterationTime(timed([&] { bench.executor->runUntilIdle(); }));
    }
}
BENCHMARK(BM_PaneFolderSizeArrives)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_PreparedKeysMemory(benchmark::State& state)
{
    const EntryRows& rows = listedPane().pane.rawEntries();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto prepared = FastDirectoryEngine::prepareRows(rows);
        bytes = prepared.memoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["preparedBytesPerRow"] = static_cast<double>(bytes) / static_cast<double>(rows.size());
}
BENCHMARK(BM_PreparedKeysMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- A name search through the pane

// 1,000 folders of 999 files each under one root: 1,000,000 entries; every 500th file is a "needle", and
// a few dozen of those match the query, below the 500-result limit, so the whole tree is walked.
constexpr const char* kSearchQuery = "needle 99";

std::string searchTree()
{
    const std::string root = benchRoot() + "/pane-search-1m";
    if (std::filesystem::exists(root + "/.complete")) {
        return root;
    }
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    int made = 0;
    for (int folder = 0; folder < 1000; ++folder) {
        const std::string path = root + "/folder " + std::to_string(folder);
        mkdir(path.c_str(), 0755);
        const int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int file = 0; file < 999; ++file, ++made) {
            const std::string name = (made % 500 == 0 ? "needle " : "entry ") + std::to_string(file) + ".txt";
            close(openat(dirFd, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        }
        close(dirFd);
    }
    close(open((root + "/.complete").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return root;
}

// The thread executor with the time its jobs take counted: the pane's main-thread cost.
class TimedExecutor : public VexoMainExecutor {
public:
    void post(Job job) override { inner_.post(timed(std::move(job))); }
    std::shared_ptr<VexoScheduledJob> postAfter(std::chrono::nanoseconds delay, Job job) override
    {
        return inner_.postAfter(delay, timed(std::move(job)));
    }
    Clock::time_point now() const override { return inner_.now(); }
    vexo::Date currentDate() const override { return inner_.currentDate(); }
    std::chrono::nanoseconds busy() const { return std::chrono::nanoseconds(busy_.load()); }
    void resetBusy() { busy_ = 0; }

private:
    Job timed(Job job)
    {
        return [this, job = std::move(job)] {
            const auto start = std::chrono::steady_clock::now();
            job();
            busy_ += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        };
    }
    VexoThreadExecutor inner_;
    std::atomic<std::int64_t> busy_{0};
};

RecursiveSearchOptions benchSearchOptions()
{
    return RecursiveSearchOptions(false, true, false, false, true, TreskPaneState::kNameSearchMaxResults,
                                  TreskPaneState::kNameSearchMaxScannedEntries, TreskPaneState::kNameSearchMaxDepth,
                                  "/nonexistent-home");
}

void BM_EngineNameSearchAlone(benchmark::State& state)
{
    const std::string root = searchTree();
    for (auto _ : state) {
        const auto outcome = RecursiveSearchEngine::search({root}, kSearchQuery, benchSearchOptions());
        state.counters["matches"] = static_cast<double>(outcome.matches.size());
        state.counters["scanned"] = static_cast<double>(outcome.scannedEntries);
    }
}
BENCHMARK(BM_EngineNameSearchAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Wall time from the delay's end to the results shown; counters: the main thread's share of it and the
// progress applications per second.
void BM_PaneNameSearch(benchmark::State& state)
{
    const std::string root = searchTree();
    auto executor = std::make_shared<TimedExecutor>();
    auto lanes = std::make_shared<ThreadedLanes>();
    auto onMain = [&](auto call) {
        std::promise<void> done;
        executor->post([&] {
            call();
            done.set_value();
        });
        done.get_future().wait();
    };
    std::unique_ptr<TreskPaneState> pane;
    ObserverToken searchObserver;
    std::atomic<int> progressApplications{0};
    std::promise<void>* finished = nullptr;
    onMain([&] {
        pane = std::make_unique<TreskPaneState>(0, root, ViewDisplayMode::list, true, PaneRuntime{executor, lanes, quietSettings});
        searchObserver = pane->addObserver([&](PaneProperty property) {
            if (property == PaneProperty::searchScannedEntries && pane->isSearchingSubfolders()) {
                ++progressApplications;
            }
            if (property == PaneProperty::isSearchingSubfolders && !pane->isSearchingSubfolders() && finished) {
                finished->set_value();
                finished = nullptr;
            }
        });
        pane->reload();
    });
    double wall = 0;
    double busy = 0;
    double applications = 0;
    for (auto _ : state) {
        std::promise<void> done;
        onMain([&] {
            pane->updateFilter("");
            finished = &done;
            progressApplications = 0;
            executor->resetBusy();
            pane->updateFilter(kSearchQuery);
        });
        const auto start = std::chrono::steady_clock::now();
        done.get_future().wait();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                               - std::chrono::duration<double>(TreskPaneState::kNameSearchDelay).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        busy += std::chrono::duration<double>(executor->busy()).count();
        applications += progressApplications.load();
    }
    state.counters["mainThreadPercent"] = 100.0 * busy / wall;
    state.counters["progressPerSecond"] = applications / wall;
    onMain([&] {
        searchObserver.reset();
        pane.reset();
    });
}
BENCHMARK(BM_PaneNameSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- The studio model

// The calling thread's CPU time: under a loaded machine, wall time also counts waiting for a core.
double threadCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// HOME and the XDG folders under the bench root, so that no model here touches the real home.
void useBenchHome()
{
    const std::string home = benchRoot() + "/studio-home";
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""}, {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_CACHE_HOME", "/.cache"}, {"XDG_STATE_HOME", "/.local/state"}};
    for (const auto& [variable, below] : folders) {
        std::filesystem::create_directories(home + below);
        setenv(variable, (home + below).c_str(), 1);
    }
}

// A model whose home and XDG folders lie under the bench root, on real lanes and the manual executor: the
// bench's thread is the main thread and runs the completions itself, untimed.
struct BenchStudio {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<ThreadedLanes> lanes = std::make_shared<ThreadedLanes>();
    std::unique_ptr<TreskStudioViewModel> model;

    BenchStudio()
    {
        useBenchHome();
        static const bool told = (std::cerr << "main thread: " << gettid() << "\n", true);
        (void)told;
        model = std::make_unique<TreskStudioViewModel>(StudioRuntime{executor, lanes, {}, nullptr});
        waitUntilListed(model->pane(0));
    }
    ~BenchStudio()
    {
        model->tearDown();
        model->waitForPendingWrites();
        executor->runUntilIdle();
    }

    void waitUntilListed(TreskPaneState& pane)
    {
        while (pane.isLoading()) {
            executor->waitAndRun(std::chrono::milliseconds(50));
        }
        executor->runUntilIdle();
    }
};

// Focusing the active pane over 100,000 shown rows with one selected: inspection started, tile built and
// queued.
void BM_StudioFocusPane(benchmark::State& state)
{
    BenchStudio bench;
    TreskStudioViewModel& model = *bench.model;
    model.pane(0).navigate(VirtualLocation::local(paneFolder()), true);
    bench.waitUntilListed(model.pane(0));
    model.pane(0).selectMatchingPattern("Report 1*.pdf");
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = threadCPUSeconds();
        state.SetIterationTime(timed([&] { model.focusPane(0); }));
        cpu += threadCPUSeconds() - cpuBefore;
        bench.executor->runUntilIdle();
    }
    state.counters["mainThreadCPUus"] = 1e6 * cpu / static_cast<double>(state.iterations());
    state.counters["shownRows"] = static_cast<double>(model.pane(0).visibleEntries().size());
}
BENCHMARK(BM_StudioFocusPane)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

// Navigating between the 100,000-entry folder and a small one; each navigation leaves the other folder's
// rows shown (its listing is applied between iterations, untimed).
void BM_StudioNavigation(benchmark::State& state)
{
    BenchStudio bench;
    TreskStudioViewModel& model = *bench.model;
    const VirtualLocation places[] = {VirtualLocation::local(paneFolder()),
                                      VirtualLocation::local(benchRoot() + "/studio-home")};
    std::size_t next = 0;
    double cpu = 0;
    for (auto _ : state) {
        const VirtualLocation& target = places[next++ % 2];
        const double cpuBefore = threadCPUSeconds();
        state.SetIterationTime(timed([&] { model.pane(0).navigate(target, true); }));
        cpu += threadCPUSeconds() - cpuBefore;
        bench.waitUntilListed(model.pane(0));
    }
    state.counters["mainThreadCPUus"] = 1e6 * cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StudioNavigation)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);

// Saving the state: built on the main thread, written on the persistence lane.
void BM_StudioPersistState(benchmark::State& state)
{
    BenchStudio bench;
    TreskStudioViewModel& model = *bench.model;
    for (auto _ : state) {
        state.SetIterationTime(timed([&] { model.persistState(); }));
    }
    model.waitForPendingWrites();
}
BENCHMARK(BM_StudioPersistState)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

// A folder of `count` files, made once and kept.
std::string renameFolder(int count)
{
    const std::string folder = benchRoot() + "/rename-" + std::to_string(count);
    if (std::filesystem::exists(folder + "/.complete")) {
        return folder;
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/IMG_" + std::to_string(10'000 + i) + ".jpg";
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
    close(open((folder + "/.complete").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return folder;
}

// The batch-rename preview, recomputed at each edit of the rule over a folder of 1,000 or 5,000 files:
// every row gets a new name, and each new name is looked up on disk. Timed: the main thread's part (it
// hands the work to a lane); the counter previewReadyMs is the time until the rows arrive. Rules: 0 a
// prefix and a replacement, 1 the default template "{name}_{n}", 2 a template with the date and lower case.
void BM_StudioBatchRenamePreview(benchmark::State& state)
{
    BenchStudio bench;
    TreskStudioViewModel& model = *bench.model;
    model.pane(0).navigate(VirtualLocation::local(renameFolder(static_cast<int>(state.range(0)))), true);
    bench.waitUntilListed(model.pane(0));
    const std::int64_t variant = state.range(1);
    model.batchRenameRule.modify([variant](BatchRenameRule& rule) {
        if (variant == 0) {
            rule.prefix = "2024_";
            rule.findText = "IMG";
            rule.replaceText = "Photo";
        } else if (variant == 1) {
            rule.useTemplate = true;
        } else {
            rule.useTemplate = true;
            rule.templatePattern = "Holiday_{date}_{n}";
            rule.caseMode = BatchRenameCaseMode::lowercase;
        }
    });
    bool arrived = false;
    const ObserverToken observing = model.addObserver([&arrived](StudioProperty property) {
        if (property == StudioProperty::batchRenamePreview) {
            arrived = true;
        }
    });
    const auto waitForRows = [&] {
        while (!arrived) {
            bench.executor->waitAndRun(std::chrono::milliseconds(50));
        }
    };
    model.openBatchRenameSheet();
    while (!*model.showBatchRenameSheet) {
        bench.executor->waitAndRun(std::chrono::milliseconds(50));
    }
    double ready = 0;
    for (auto _ : state) {
        arrived = false;
        const auto start = std::chrono::steady_clock::now();
        state.SetIterationTime(timed([&] { model.recomputeBatchRenamePreview(); }));
        waitForRows();
        ready += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["targets"] = static_cast<double>(model.batchRenameTargets->size());
    state.counters["previewReadyMs"] = ready / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StudioBatchRenamePreview)
    ->ArgsProduct({{1000, 5000}, {0, 1, 2}})
    ->ArgNames({"targets", "rule"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// ---- Transfers through the model

// A 1 GiB file and a tree of 20,000 small files (100 folders of 200, 100 to 8,099 bytes, incompressible),
// made once per process in $VEXO_TRANSFER_BENCH_ROOT (bench/transfer.sh makes a fresh folder under /tmp)
// or else in a folder of our own under /tmp, removed at exit. Caches are warm for both contenders alike.
class TransferData {
public:
    static const TransferData& get()
    {
        static const TransferData data;
        return data;
    }
    TransferData(const TransferData&) = delete;
    TransferData& operator=(const TransferData&) = delete;
    ~TransferData()
    {
        if (owned_) {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }

    std::string root;
    std::string bigFile;
    std::string tree;
    std::vector<std::string> smallFiles;

private:
    TransferData()
    {
        const char* given = std::getenv("VEXO_TRANSFER_BENCH_ROOT");
        if (given && given[0] == '/') {
            root = given;
        } else {
            char made[] = "/tmp/vexo-transfer-bench-XXXXXX";
            if (!mkdtemp(made)) {
                std::perror("mkdtemp");
                std::exit(1);
            }
            root = made;
            owned_ = true;
        }
        bigFile = root + "/big.bin";
        writeIncompressibleFile(bigFile, std::uint64_t{1} << 30, 1);
        tree = root + "/tree";
        for (int folder = 0; folder < 100; ++folder) {
            const std::string path = tree + "/d" + std::to_string(1000 + folder);
            std::filesystem::create_directories(path);
            for (int file = 0; file < 200; ++file) {
                const std::string name = path + "/f" + std::to_string(1000 + file) + ".txt";
                writeIncompressibleFile(name, 100 + static_cast<std::uint64_t>(folder * 7919 + file * 104729) % 8000,
                                        static_cast<std::uint64_t>(folder * 200 + file + 2));
                smallFiles.push_back(name);
            }
        }
        ::sync();
    }

    bool owned_ = false;
};

double loadAverage()
{
    double oneMinute = 0;
    std::ifstream("/proc/loadavg") >> oneMinute;
    return oneMinute;
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Emptied before each copy, with the previous run's writes given to the disk first, so that one
// contender's write-back does not fall into the other's time.
std::string freshOutput(const std::string& name)
{
    const std::string out = TransferData::get().root + "/" + name;
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    ::sync();
    return out;
}

double seconds(std::chrono::nanoseconds span) { return std::chrono::duration<double>(span).count(); }

// The studio model on a real main thread (the thread executor, every job it runs timed) and real lanes,
// as in the application: the copy runs on a lane, progress and the end are applied on the main thread.
class ThreadedStudio {
public:
    struct Run {
        double wall = 0;
        double mainBusy = 0;
        // The main thread's CPU time over the same span: on a loaded machine a job's wall time also
        // counts the waits for a core.
        double mainCPU = 0;
        int progressApplications = 0;
    };

    ThreadedStudio()
    {
        useBenchHome();
        onMain([&] {
            model_ = std::make_unique<TreskStudioViewModel>(StudioRuntime{executor_, lanes_, {}, nullptr});
            observing_ = model_->addObserver([this](StudioProperty property) { observe(property); });
        });
        waitUntilPanesListed();
    }
    ~ThreadedStudio()
    {
        onMain([&] {
            observing_.reset();
            model_->tearDown();
            model_->waitForPendingWrites();
            model_.reset();
        });
    }
    ThreadedStudio(const ThreadedStudio&) = delete;
    ThreadedStudio& operator=(const ThreadedStudio&) = delete;

    // From the call of executeTransfer to the end of the main-thread job that applied the job's end. The
    // main thread's time counts everything it ran meanwhile, and the panes' reload after the end.
    Run transfer(const std::vector<std::string>& sources, const std::string& destination)
    {
        std::promise<void> ended;
        double cpuAtStart = 0;
        onMain([&] {
            ended_ = &ended;
            writes_ = 0;
            executor_->resetBusy();
            cpuAtStart = threadCPUSeconds();
            start_ = std::chrono::steady_clock::now();
            model_->executeTransfer(TransferJobKind::copy, "Bench", sources, destination, ConflictPolicy::keepBoth);
        });
        ended.get_future().wait();
        waitUntilPanesListed();
        Run run;
        bool completed = false;
        std::string toast;
        onMain([&] {
            run.mainBusy = seconds(executor_->busy());
            run.mainCPU = threadCPUSeconds() - cpuAtStart;
            completed = model_->transferJobs->front().status() == TransferJobStatus::completed();
            toast = model_->toastMessage->value_or("");
        });
        if (!completed) {
            std::cerr << "the model's copy did not complete: " << toast << "\n";
            std::exit(1);
        }
        run.wall = seconds(end_ - start_);
        run.progressApplications = writes_ - 2; // the listing and the end are not progress
        return run;
    }

private:
    template <typename Call>
    void onMain(Call call)
    {
        std::promise<void> done;
        executor_->post([&] {
            call();
            done.set_value();
        });
        done.get_future().wait();
    }

    void waitUntilPanesListed()
    {
        for (;;) {
            bool loading = false;
            onMain([&] {
                for (const TreskPaneState* pane : model_->visiblePanes()) {
                    loading = loading || pane->isLoading();
                }
            });
            if (!loading) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // On the main thread. The end is taken once the job that applied it has run to its end (undo record,
    // reload started, Trash count, toast): the next job of the serial executor.
    void observe(StudioProperty property)
    {
        if (property != StudioProperty::transferJobs || ended_ == nullptr) {
            return;
        }
        ++writes_;
        if (model_->transferJobs->front().status() != TransferJobStatus::running()) {
            std::promise<void>* ended = std::exchange(ended_, nullptr);
            executor_->post([this, ended] {
                end_ = std::chrono::steady_clock::now();
                ended->set_value();
            });
        }
    }

    std::shared_ptr<TimedExecutor> executor_ = std::make_shared<TimedExecutor>();
    std::shared_ptr<ThreadedLanes> lanes_ = std::make_shared<ThreadedLanes>();
    std::unique_ptr<TreskStudioViewModel> model_;
    ObserverToken observing_;
    std::promise<void>* ended_ = nullptr;
    int writes_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point end_;
};

double engineAlone(const std::vector<std::string>& sources, const std::string& destination)
{
    const auto start = std::chrono::steady_clock::now();
    const auto result = FileOperationsEngine::copyItems(sources, destination, ConflictPolicy::keepBoth);
    const double wall = seconds(std::chrono::steady_clock::now() - start);
    if (!result.errors.empty() || result.createdOrMovedPairs.size() != sources.size()) {
        std::cerr << "the engine's copy failed: " << (result.errors.empty() ? "" : result.errors.front()) << "\n";
        std::exit(1);
    }
    return wall;
}

// Each iteration copies once through the engine alone and once through the model, in turns first, into
// fresh folders. Counters are medians over the iterations: the two wall times, the model's extra wall
// time (from the medians, and the median of each pair's), progress applications per second of the
// model's copy, the main thread's busy time (and CPU time) as a share of it, and the 1-minute load average.
void compareTransfers(benchmark::State& state, const char* what, const std::vector<std::string>& sources)
{
    ThreadedStudio studio;
    std::vector<double> engine;
    std::vector<double> model;
    std::vector<double> pairOverhead;
    std::vector<double> applicationsPerSecond;
    std::vector<double> mainShare;
    std::vector<double> mainCPUShare;
    std::vector<double> load;
    for (auto _ : state) {
        load.push_back(loadAverage());
        double engineWall = 0;
        ThreadedStudio::Run run;
        const auto throughEngine = [&] { engineWall = engineAlone(sources, freshOutput("out-engine")); };
        const auto throughModel = [&] { run = studio.transfer(sources, freshOutput("out-model")); };
        if (engine.size() % 2 == 0) {
            throughEngine();
            throughModel();
        } else {
            throughModel();
            throughEngine();
        }
        engine.push_back(engineWall);
        model.push_back(run.wall);
        pairOverhead.push_back(100.0 * (run.wall / engineWall - 1.0));
        applicationsPerSecond.push_back(run.progressApplications / run.wall);
        mainShare.push_back(100.0 * run.mainBusy / run.wall);
        mainCPUShare.push_back(100.0 * run.mainCPU / run.wall);
        state.SetIterationTime(run.wall);
        std::cerr << what << ", run " << engine.size() << ": engine " << engineWall << " s, model " << run.wall
                  << " s, " << run.progressApplications << " progress applications, main thread "
                  << 1e3 * run.mainBusy << " ms (CPU " << 1e3 * run.mainCPU << " ms), load " << load.back() << "\n";
    }
    std::filesystem::remove_all(TransferData::get().root + "/out-engine");
    std::filesystem::remove_all(TransferData::get().root + "/out-model");
    state.counters["engine_s"] = median(engine);
    state.counters["model_s"] = median(model);
    state.counters["overhead%"] = 100.0 * (median(model) / median(engine) - 1.0);
    state.counters["pairOverhead%"] = median(pairOverhead);
    state.counters["progress/s"] = median(applicationsPerSecond);
    state.counters["mainThread%"] = median(mainShare);
    state.counters["mainCPU%"] = median(mainCPUShare);
    state.counters["load1"] = median(load);
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}

// $VEXO_TRANSFER_BENCH_RUNS iterations of each when set, else `fallback`.
int transferRuns(int fallback)
{
    const char* given = std::getenv("VEXO_TRANSFER_BENCH_RUNS");
    const int runs = given ? std::atoi(given) : 0;
    return runs > 0 ? runs : fallback;
}

void BM_TransferOneGiBFile(benchmark::State& state)
{
    compareTransfers(state, "1 GiB file", {TransferData::get().bigFile});
}
BENCHMARK(BM_TransferOneGiBFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(transferRuns(7));

void BM_TransferTreeOf20000Files(benchmark::State& state)
{
    compareTransfers(state, "tree", {TransferData::get().tree});
}
BENCHMARK(BM_TransferTreeOf20000Files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(transferRuns(7));

// The same files given as 20,000 items: two reports each, the most the model has to fold. Each item is
// flushed on its own, so a run takes minutes on a busy disk: fewer runs.
void BM_Transfer20000FilesAsItems(benchmark::State& state)
{
    compareTransfers(state, "items", TransferData::get().smallFiles);
}
BENCHMARK(BM_Transfer20000FilesAsItems)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(transferRuns(3));

} // namespace
