// Browsing engines against the tools Linux users know, side by side in one run: a 100,000-entry listing
// against `ls -lU`, folder sizes against `du -sb` (and checked against the sum of `find -xdev -type f`),
// and the name sort of 100,000 rows. Trees are made under $VEXO_BENCH_ROOT (default /tmp/vexo-bench) on
// first use and kept for later runs; $VEXO_BENCH_SIZE_TREES adds more trees to measure (colon-separated,
// e.g. /usr). Caches are warm for every contender alike.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "VexoTreskCore/Engine/DiskSpaceAnalyzer.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

// posix_spawnp takes an explicit environment, so children get this process's environment,
// including PATH.
extern char** environ;

namespace {

// Only an absolute path is accepted. An unset, empty or relative value falls back to
// /tmp/vexo-bench.
std::string benchRoot()
{
    const char* root = std::getenv("VEXO_BENCH_ROOT");
    return root && root[0] == '/' ? root : "/tmp/vexo-bench";
}

// ftruncate sets the file length without writing data, so files are sparse and quick to make. A
// zero size skips the call. Any failure aborts the run, because a half-made tree would skew every
// later measurement.
void makeFile(const std::string& path, std::size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    if (size > 0 && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        std::abort();
    }
    ::close(fd);
}

// Made once: a finished tree carries a marker file.
std::string ensureTree(const std::string& name, void (*build)(const std::string&))
{
    // The marker sits next to the tree, as <name>.done, not inside it. It is created only after
    // build returns. A tree without the marker, for example one left by an interrupted build, is
    // removed and made again.
    const std::string path = benchRoot() + "/" + name;
    if (!std::filesystem::exists(path + ".done")) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        build(path);
        makeFile(path + ".done", 0);
    }
    return path;
}

// The empty last entry means the file gets no extension.
const char* const kExtensions[] = {"jpg", "png", "txt", "pdf", "cpp", "h", "mp4", "zip", "md", ""};

// For example, i = 12 makes "file 12.png" of 12 bytes, and i = 9 makes "file 9" with no dot. Sizes
// run from 0 to 4,999 bytes.
void buildFlat(const std::string& path)
{
    for (int i = 0; i < 100'000; ++i) {
        const char* extension = kExtensions[i % 10];
        makeFile(path + "/file " + std::to_string(i) + (extension[0] ? "." : "") + extension,
                 static_cast<std::size_t>(i % 5000));
    }
}

// 200,000 files in 2,000 folders four levels deep, sizes from 0 to 1 MiB (sparse).
void buildTree(const std::string& path)
{
    // A fixed seed gives the same file sizes every time the tree is rebuilt. There are 10 * 10 *
    // 20 = 2,000 folders of 100 files each, and sizes range from 0 to 2^20 − 1.
    std::mt19937 random(42);
    int file = 0;
    for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
            for (int c = 0; c < 20; ++c) {
                const std::string folder
                    = path + "/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c);
                std::filesystem::create_directories(folder);
                for (int i = 0; i < 100; ++i, ++file) {
                    makeFile(folder + "/f" + std::to_string(file) + "." + kExtensions[file % 10],
                             random() % (1u << 20));
                }
            }
        }
    }
}

std::string flatFolder() { return ensureTree("flat100k", buildFlat); }
std::string largeTree() { return ensureTree("tree200k", buildTree); }

// Runs a tool with its output thrown away (or captured) and waits for it, as a shell would.
std::string runTool(std::vector<std::string> argv, bool capture)
{
    // When capturing, the child's stdout is duplicated onto the pipe's write end. Otherwise stdout
    // is opened on /dev/null, so the output is never printed and printing is not part of the time.
    // The tool's exit status does not change what is returned.
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            std::abort();
        }
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    // The char pointers point into argv, which is held by value for the whole call, so they stay
    // valid until the spawn.
    std::vector<char*> args;
    for (auto& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    pid_t child = -1;
    // posix_spawnp searches PATH for the tool. If the tool cannot be spawned, the run aborts.
    if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    std::string output;
    if (capture) {
        ::close(pipeFds[1]);
        char buffer[65536];
        ssize_t got;
        while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return output;
}

// The reference figure: the regular files that find sees on the tree's own file system, each link counted.
std::int64_t findSum(const std::string& path)
{
    // find prints one size per line.
    const std::string output = runTool({"find", path, "-xdev", "-type", "f", "-printf", "%s\n"}, true);
    std::int64_t sum = 0;
    std::size_t start = 0;
    // Each line is parsed in turn. For "12\n34\n" the sum is 46. The trailing newline moves start
    // to the end, so the loop stops. Empty output gives 0.
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        sum += std::stoll(output.substr(start, end - start));
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return sum;
}

// The generated tree first (made on first use), then the extra trees named in the environment.
std::vector<std::string> sizeTrees()
{
    // The empty first entry is index 0, which sizeTree maps to the generated tree.
    std::vector<std::string> trees{""};
    if (const char* extra = std::getenv("VEXO_BENCH_SIZE_TREES")) {
        std::string list = extra;
        std::size_t start = 0;
        // Splits on ':'. Using <= and the std::min clamp of npos keeps the last piece. Empty
        // pieces are skipped. For example, "/usr::/opt:" gives {"", "/usr", "/opt"}.
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            if (end > start) {
                trees.push_back(list.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    return trees;
}

std::string sizeTree(std::int64_t index)
{
    // Any index other than 0 re-reads the environment, and at() throws if the index is out of
    // range.
    return index == 0 ? largeTree() : sizeTrees().at(static_cast<std::size_t>(index));
}

// ---- Listing a 100,000-entry folder

void BM_ListDirectory(benchmark::State& state)
{
    // The tree is made before the loop, so the first run's build is not timed.
    const std::string folder = flatFolder();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto listing = FastDirectoryEngine::listDirectory(folder, false, false);
        rows = listing.size();
        benchmark::DoNotOptimize(listing);
    }
    // The entry count of the last listing is reported, so a short listing shows up in the results.
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ListDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LsLongUnsorted(benchmark::State& state)
{
    const std::string folder = flatFolder();
    for (auto _ : state) {
        // Spawning ls and waiting for it is part of each iteration's time, as it would be from a
        // shell.
        runTool({"ls", "-lU", folder}, false);
    }
}
BENCHMARK(BM_LsLongUnsorted)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Sorting and filtering 100,000 rows

std::vector<FileEntry> syntheticRows()
{
    // Built once with seed 7 and shared by all sort and filter benchmarks. Every ninth row is a
    // folder with no extension. Names can repeat, because the numbers are drawn at random.
    static const std::vector<FileEntry> rows = [] {
        std::mt19937 random(7);
        const char* const words[] = {"Report", "IMG_", "holiday", "Folder", "draft", "Ünlü", "invoice", "notes"};
        std::vector<FileEntry> made;
        made.reserve(100'000);
        for (int i = 0; i < 100'000; ++i) {
            const bool folder = i % 9 == 0;
            const char* extension = folder ? "" : kExtensions[random() % 10];
            std::string name = std::string(words[random() % 8]) + " " + std::to_string(random() % 100'000);
            if (extension[0]) {
                name += std::string(".") + extension;
            }
            made.emplace_back(FileEntry::Members{
                .id = std::nullopt, .url = "/bench/" + name, .name = name, .fileExtension = extension,
                .isDirectory = folder, .isPackage = false, .isSymlink = false, .symlinkTarget = std::nullopt,
                .isHidden = false, .sizeBytes = static_cast<std::int64_t>(random() % 10'000'000),
                .calculatedFolderBytes = std::nullopt, .modifiedAt = vexo::Date{static_cast<double>(random())},
                .createdAt = std::nullopt, .kindDescription = folder ? "Folder" : "Document",
                .posixPermissions = 0644, .finderTags = {}, .hasQuarantine = false,
                .gitStatus = GitFileStatus::clean, .isVirtualArchiveEntry = false, .archiveURL = std::nullopt,
                .archiveInnerPath = std::nullopt, .contentMatchSnippet = std::nullopt});
        }
        return made;
    }();
    return rows;
}

// Only the call is timed: copying the input before and freeing the result after are the caller's.
template <typename Call>
void timeCall(benchmark::State& state, Call call)
{
    // The per-iteration copy is made before the clock starts. result is freed when the iteration
    // ends, after the time has been recorded. With UseManualTime, only the interval passed to
    // SetIterationTime counts.
    const auto rows = syntheticRows();
    for (auto _ : state) {
        auto copy = rows;
        const auto start = std::chrono::steady_clock::now();
        auto result = call(std::move(copy));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(result);
    }
}

void BM_Sort(benchmark::State& state)
{
    // state.range(0) holds one of the three SortField values registered below.
    const SortSpec sort(static_cast<SortField>(state.range(0)), true, true);
    timeCall(state, [&](std::vector<FileEntry> rows) {
        return FastDirectoryEngine::filterAndSort(std::move(rows), "", std::nullopt, sort);
    });
    // The label shows the sort field's raw value, which tells the three registered arguments
    // apart.
    state.SetLabel(rawValue(sort.field));
}
BENCHMARK(BM_Sort)
    ->Arg(static_cast<int>(SortField::name))
    ->Arg(static_cast<int>(SortField::size))
    ->Arg(static_cast<int>(SortField::kind))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_FilterTokens(benchmark::State& state)
{
    timeCall(state, [](std::vector<FileEntry> rows) {
        return FastDirectoryEngine::filterAndSort(std::move(rows), "report ext:pdf >1mb", std::nullopt,
                                                  SortSpec(SortField::name, true, true));
    });
}
BENCHMARK(BM_FilterTokens)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- Folder sizes

// Every contender meets a warm cache: one untimed pass of find over the tree first.
void warm(const std::string& tree)
{
    // The set is static, so each tree gets its untimed find pass only once per process. It is
    // shared by all three size benchmarks.
    static std::set<std::string> warmed;
    if (warmed.insert(tree).second) {
        findSum(tree);
    }
}

void BM_FolderSize(benchmark::State& state)
{
    const std::string tree = sizeTree(state.range(0));
    warm(tree);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // If the call returns no value, bytes becomes −1. That can never equal find's sum, so such
        // a run is reported as an error.
        bytes = FastDirectoryEngine::calculateFolderSize(tree, std::numeric_limits<std::int64_t>::max()).value_or(-1);
    }
    // The reference is computed after the timed loop, so find's own cost stays out of the measured
    // time.
    const std::int64_t reference = findSum(tree);
    if (bytes != reference) {
        const std::string message
            = "sum " + std::to_string(bytes) + " differs from find's " + std::to_string(reference);
        state.SkipWithError(message.c_str());
    }
    state.SetLabel(tree);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_DuSummary(benchmark::State& state)
{
    const std::string tree = sizeTree(state.range(0));
    warm(tree);
    for (auto _ : state) {
        // du's output is discarded. Only the spawn and the walk are timed.
        runTool({"du", "-sb", tree}, false);
    }
    state.SetLabel(tree);
}

// The command-line "sizes" way: each child folder measured, four at a time.
void BM_FolderSizesOfChildren(benchmark::State& state)
{
    const std::string tree = sizeTree(state.range(0));
    warm(tree);
    for (auto _ : state) {
        // Both the true argument and the limit of 4 are passed as given.
        auto report = DiskSpaceAnalyzer::analyze(tree, true, 4);
        benchmark::DoNotOptimize(report);
    }
    state.SetLabel(tree);
}

// The number of trees comes from the environment at run time, which the fixed BENCHMARK macro
// cannot loop over. Each tree index gets the three size benchmarks, each with at least 2 s of
// measuring.
void registerSizeBenchmarks()
{
    const std::size_t count = sizeTrees().size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int64_t>(i);
        benchmark::RegisterBenchmark("BM_FolderSize", BM_FolderSize)
            ->Arg(index)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        benchmark::RegisterBenchmark("BM_DuSummary", BM_DuSummary)
            ->Arg(index)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
        benchmark::RegisterBenchmark("BM_DiskUsageMaxConcurrent4", BM_FolderSizesOfChildren)
            ->Arg(index)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    }
}

// The comma expression runs the registration while this namespace-scope constant is initialised,
// before main starts.
const bool kRegistered = (registerSizeBenchmarks(), true);

} // namespace
