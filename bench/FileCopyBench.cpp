// Copies against `cp -a`, side by side in each iteration: one 1 GiB file, a tree of 20,000 small files
// copied as one folder, and the same 20,000 files given as separate items (each streamed through its
// ".part" file and flushed on its own, the cost of that per-file fsync shows here). The data is made in
// $VEXO_COPY_BENCH_ROOT (bench/copy.sh makes a fresh folder under /tmp and removes it afterwards); caches
// are warm for both contenders alike. Counters: cp_s (cp -a), cp_sync_s (cp -a, then sync of what it
// wrote), ratio (ours / cp -a) and ratio_sync (ours / cp -a + sync).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "IncompressibleFile.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

extern char** environ;

namespace {

using vexo::bench::writeIncompressibleFile;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 200;

// "7" → "007"
std::string padded(int value)
{
    std::string text = std::to_string(value);
    return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

std::string root()
{
    const char* value = std::getenv("VEXO_COPY_BENCH_ROOT");
    if (value == nullptr || value[0] != '/') {
        std::fprintf(stderr, "set VEXO_COPY_BENCH_ROOT to an empty folder (bench/copy.sh does)\n");
        std::exit(2);
    }
    return value;
}

struct Data {
    std::string bigFile;
    std::string tree;
    std::vector<std::string> smallFiles;
};

const Data& data()
{
    static const Data made = [] {
        Data d;
        const std::string base = root();
        d.bigFile = base + "/big.bin";
        writeIncompressibleFile(d.bigFile, std::uint64_t{1} << 30, 1);
        d.tree = base + "/tree";
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string path = d.tree + "/d" + padded(folder);
            fs::create_directories(path);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                const std::string name = path + "/d" + padded(folder) + "-f" + padded(file) + ".txt";
                writeIncompressibleFile(name, 100 + (static_cast<std::uint64_t>(folder * 7919 + file * 104729) % 8000),
                                        static_cast<std::uint64_t>(folder * kFilesPerFolder + file + 2));
                d.smallFiles.push_back(name);
            }
        }
        ::sync();
        return d;
    }();
    return made;
}

double run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        std::exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string freshOutput()
{
    const std::string out = root() + "/out";
    fs::remove_all(out);
    fs::create_directories(out);
    ::sync();
    return out;
}

// One scenario: the sources, and cp's arguments (the output folder is appended by -t).
void compare(benchmark::State& state, const std::vector<std::string>& sources)
{
    double cpTotal = 0;
    double cpSyncTotal = 0;
    double oursTotal = 0;
    for (auto _ : state) {
        std::vector<std::string> cp{"cp", "-a", "-t", freshOutput()};
        cp.insert(cp.end(), sources.begin(), sources.end());
        cpTotal += run(cp);

        const std::string syncOut = freshOutput();
        cp[3] = syncOut;
        cpSyncTotal += run(cp) + run({"sync", "-f", syncOut});

        const std::string out = freshOutput();
        const auto start = Clock::now();
        const auto result = FileOperationsEngine::copyItems(sources, out, ConflictPolicy::keepBoth);
        const double ours = std::chrono::duration<double>(Clock::now() - start).count();
        if (!result.errors.empty()) {
            std::fprintf(stderr, "copy failed: %s\n", result.errors.front().c_str());
            std::exit(1);
        }
        oursTotal += ours;
        state.SetIterationTime(ours);
    }
    fs::remove_all(root() + "/out");
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["cp_s"] = cpTotal / iterations;
    state.counters["cp_sync_s"] = cpSyncTotal / iterations;
    state.counters["ratio"] = oursTotal / cpTotal;
    state.counters["ratio_sync"] = oursTotal / cpSyncTotal;
}

void oneGiBFile(benchmark::State& state) { compare(state, {data().bigFile}); }
void treeOf20000Files(benchmark::State& state) { compare(state, {data().tree}); }
void files20000AsItems(benchmark::State& state) { compare(state, data().smallFiles); }

} // namespace

BENCHMARK(oneGiBFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(treeOf20000Files)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(files20000AsItems)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
