// Metadata engines against the tools Linux users know, side by side in one run: the three digests of a
// 512 MiB file against md5sum, sha1sum and sha256sum run one after another, and the duplicate search on a
// generated tree (and the trees named in $VEXO_BENCH_DUPLICATE_TREES, e.g. /usr) against
// `rdfind -dryrun true` and `jdupes -r`. Before timing, the digests are checked against the tools' and the
// groups against those of jdupes and rdfind (told to keep hard links, with hidden items and package contents
// left out as the engine leaves them out). Trees are made under $VEXO_BENCH_ROOT (default /tmp/vexo-bench)
// on first use; caches are warm for every contender alike.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

extern char** environ;

namespace {

using Groups = std::set<std::vector<std::string>>;

std::string benchRoot()
{
    const char* root = std::getenv("VEXO_BENCH_ROOT");
    return root && root[0] == '/' ? root : "/tmp/vexo-bench";
}

// Content that differs from id to id and is the same for one id.
void writeContent(const std::string& path, std::uint64_t id, std::size_t size, std::size_t flipAt = SIZE_MAX)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    std::mt19937_64 random(id * 0x9E3779B97F4A7C15ull + 1);
    std::vector<std::uint64_t> block(65536 / 8);
    std::size_t written = 0;
    while (written < size) {
        for (auto& word : block) {
            word = random();
        }
        auto* bytes = reinterpret_cast<char*>(block.data());
        const std::size_t count = std::min(size - written, block.size() * 8);
        if (flipAt >= written && flipAt < written + count) {
            bytes[flipAt - written] ^= 0x5A;
        }
        if (::write(fd, bytes, count) != static_cast<ssize_t>(count)) {
            std::abort();
        }
        written += count;
    }
    ::close(fd);
}

std::string ensure(const std::string& name, void (*build)(const std::string&))
{
    const std::string path = benchRoot() + "/" + name;
    if (!std::filesystem::exists(path + ".done")) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(benchRoot());
        build(path);
        writeContent(path + ".done", 0, 0);
    }
    return path;
}

void buildLargeFile(const std::string& path) { writeContent(path, 512, 512u << 20); }

// 12,000 files in 300 folders, about 1.3 GB: a quarter are copies of another file, some share a size and a
// quick hash with a file they differ from in the middle, sizes from 100 bytes to 8 MiB.
void buildDuplicateTree(const std::string& path)
{
    std::mt19937 random(2024);
    struct Made {
        std::uint64_t id;
        std::size_t size;
    };
    std::vector<Made> made;
    for (int i = 0; i < 12'000; ++i) {
        const std::string file = path + "/d" + std::to_string(i % 30) + "/e" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".bin";
        const unsigned roll = random() % 100;
        if (!made.empty() && roll < 25) {
            const Made& original = made[random() % made.size()];
            writeContent(file, original.id, original.size);
        } else if (!made.empty() && roll < 30) {
            const Made& original = made[random() % made.size()];
            writeContent(file, original.id, original.size, original.size / 2);
        } else {
            const unsigned kind = random() % 100;
            const std::size_t size = kind < 70   ? 100 + random() % 16'000
                                   : kind < 98 ? 16'384 + random() % 240'000
                                               : (1u << 20) + random() % (7u << 20);
            made.push_back({static_cast<std::uint64_t>(i), size});
            writeContent(file, made.back().id, size);
        }
    }
}

std::string largeFile() { return ensure("random512m.bin", buildLargeFile); }
std::string duplicateTree() { return ensure("duplicates", buildDuplicateTree); }

std::vector<std::string> duplicateTrees()
{
    std::vector<std::string> trees{""};
    if (const char* extra = std::getenv("VEXO_BENCH_DUPLICATE_TREES")) {
        std::string list = extra;
        std::size_t start = 0;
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

std::string tree(std::int64_t index)
{
    return index == 0 ? duplicateTree() : duplicateTrees().at(static_cast<std::size_t>(index));
}

// Runs a tool with its output thrown away (or captured) and waits for it, as a shell would.
std::string runTool(std::vector<std::string> argv, bool capture, const char* workingFolder = nullptr)
{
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
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (workingFolder) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder);
    }
    std::vector<char*> args;
    for (auto& arg : argv) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot run %s\n", args[0]);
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

// ---- Digests of a 512 MiB file

void BM_ComputeChecksums512MiB(benchmark::State& state)
{
    const std::string file = largeFile();
    FileChecksumReport report{};
    for (auto _ : state) {
        report = FileInspectorEngine::computeChecksums(file);
    }
    const auto first = [](const std::string& output) { return output.substr(0, output.find(' ')); };
    if (report.md5 != first(runTool({"md5sum", file}, true)) || report.sha1 != first(runTool({"sha1sum", file}, true))
        || report.sha256 != first(runTool({"sha256sum", file}, true))) {
        state.SkipWithError("digests differ from the tools'");
    }
    state.SetBytesProcessed(state.iterations() * report.byteCount);
}
BENCHMARK(BM_ComputeChecksums512MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_Md5Sha1Sha256SumOneAfterAnother(benchmark::State& state)
{
    const std::string file = largeFile();
    for (auto _ : state) {
        runTool({"md5sum", file}, false);
        runTool({"sha1sum", file}, false);
        runTool({"sha256sum", file}, false);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(512u << 20));
}
BENCHMARK(BM_Md5Sha1Sha256SumOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// ---- Duplicate groups

// Whether the engine takes part in a path below `root`: no hidden component (a leading "." or a line in
// its folder's ".hidden") and no package folder on the way.
bool engineSees(const std::string& root, const std::string& path)
{
    std::string folder = root;
    std::stringstream parts(path.substr(root.size() + 1));
    std::string part;
    std::vector<std::string> components;
    while (std::getline(parts, part, '/')) {
        components.push_back(part);
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& name = components[i];
        if (name.front() == '.' || vexo::fs::hiddenNames(folder).contains(name)) {
            return false;
        }
        if (i + 1 < components.size() && vexo::fs::isPackageExtension(vexo::pathtext::pathExtension(name))) {
            return false;
        }
        folder += "/" + name;
    }
    return true;
}

Groups filtered(const std::string& root, const std::vector<std::vector<std::string>>& raw)
{
    Groups groups;
    for (const auto& group : raw) {
        std::vector<std::string> kept;
        for (const auto& path : group) {
            if (engineSees(root, path)) {
                kept.push_back(path);
            }
        }
        std::sort(kept.begin(), kept.end());
        if (kept.size() >= 2) {
            groups.insert(kept);
        }
    }
    return groups;
}

Groups jdupesGroups(const std::string& root)
{
    // -H: hard links count as duplicates, as they do for the engine.
    const std::string output = runTool({"jdupes", "-r", "-H", "-q", root}, true);
    std::vector<std::vector<std::string>> raw(1);
    std::stringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) {
            if (!raw.back().empty()) {
                raw.emplace_back();
            }
        } else {
            raw.back().push_back(line);
        }
    }
    return filtered(root, raw);
}

Groups rdfindGroups(const std::string& root)
{
    const std::string results = benchRoot() + "/rdfind-results.txt";
    runTool({"rdfind", "-dryrun", "true", "-removeidentinode", "false", "-outputname", results, root}, false);
    // "duptype id depth size device inode priority name"; the copies of a first occurrence carry its id negated.
    std::map<long long, std::vector<std::string>> byId;
    std::ifstream file(results);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::stringstream fields(line);
        std::string duptype;
        long long id = 0;
        std::string skip;
        fields >> duptype >> id;
        for (int i = 0; i < 5; ++i) {
            fields >> skip;
        }
        std::string name;
        std::getline(fields >> std::ws, name);
        byId[std::llabs(id)].push_back(name);
    }
    std::vector<std::vector<std::string>> raw;
    for (auto& [id, names] : byId) {
        raw.push_back(std::move(names));
    }
    return filtered(root, raw);
}

void BM_FindDuplicates(benchmark::State& state)
{
    const std::string root = tree(state.range(0));
    std::vector<DuplicateGroup> groups;
    for (auto _ : state) {
        groups = FileInspectorEngine::findDuplicates(root, true, 1);
    }
    Groups mine;
    std::int64_t reclaimable = 0;
    for (const auto& group : groups) {
        mine.insert(group.files());
        reclaimable += group.reclaimableBytes();
    }
    const Groups jdupes = jdupesGroups(root);
    const Groups rdfind = rdfindGroups(root);
    state.SetLabel(root);
    state.counters["groups"] = static_cast<double>(mine.size());
    state.counters["reclaimableMB"] = static_cast<double>(reclaimable) / 1e6;
    if (mine != jdupes || mine != rdfind) {
        state.SkipWithError(("groups differ: engine " + std::to_string(mine.size()) + ", jdupes " + std::to_string(jdupes.size())
                             + ", rdfind " + std::to_string(rdfind.size())).c_str());
    }
}

void BM_Rdfind(benchmark::State& state)
{
    const std::string root = tree(state.range(0));
    const std::string results = benchRoot() + "/rdfind-timed.txt";
    for (auto _ : state) {
        runTool({"rdfind", "-dryrun", "true", "-outputname", results, root}, false);
    }
    state.SetLabel(root);
}

void BM_Jdupes(benchmark::State& state)
{
    const std::string root = tree(state.range(0));
    for (auto _ : state) {
        runTool({"jdupes", "-r", "-q", root}, false);
    }
    state.SetLabel(root);
}

void registerDuplicateBenchmarks()
{
    const std::size_t count = duplicateTrees().size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int64_t>(i);
        benchmark::RegisterBenchmark("BM_FindDuplicates", BM_FindDuplicates)
            ->Arg(index)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        benchmark::RegisterBenchmark("BM_RdfindDryRun", BM_Rdfind)
            ->Arg(index)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
        benchmark::RegisterBenchmark("BM_JdupesRecursive", BM_Jdupes)
            ->Arg(index)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    }
}

const bool kRegistered = (registerDuplicateBenchmarks(), true);

} // namespace
