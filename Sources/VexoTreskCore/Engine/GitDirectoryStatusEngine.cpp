// Git status through /usr/bin/git. Browsing a folder must never run code from it, and a status would run the
// repository's fsmonitor hook and its clean filters: every call turns those off, takes no optional locks and
// drops inherited GIT_* variables, and submodule work trees are not examined (that would run git inside them
// under their own configuration).
#include "VexoTreskCore/Engine/GitDirectoryStatusEngine.h"

#include <unistd.h>

#include <set>
#include <vector>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoKit/System/VexoProcessRunner.h"

// The process environment, scanned by gitEnvironment for GIT_* names.
extern char** environ;

namespace GitDirectoryStatusEngine {

namespace {

// The most folders findNearestGitRoot climbs, the starting one included.
constexpr int kRootSearchLevels = 24;

// Climbs from the standardized folder toward "/". The first folder holding a ".git" entry wins,
// whether a folder or a file, with links followed. Nothing is found at the top, or after 24
// levels.
std::optional<std::string> findNearestGitRoot(const std::string& directoryPath)
{
    std::string current = vexo::standardpath::standardized(directoryPath);
    for (int level = 0; level < kRootSearchLevels; ++level) {
        const std::string candidate = current == "/" ? "/.git" : current + "/.git";
        if (vexo::fs::stat(candidate, /*followLinks=*/true)) {
            return current;
        }
        const std::string parent = vexo::pathtext::deletingLastPathComponent(current);
        if (parent == current || parent.empty()) {
            return std::nullopt;
        }
        current = parent;
    }
    return std::nullopt;
}

GitFileStatus mapXY(char x, char y)
{
    // Check order sets precedence: conflict forms come first, then renamed, added, deleted and
    // modified. "RM" therefore maps to renamed, because R is tested before M.
    if (x == 'U' || y == 'U' || (x == 'A' && y == 'A') || (x == 'D' && y == 'D')) {
        return GitFileStatus::conflicted;
    }
    if (x == '?' && y == '?') {
        return GitFileStatus::untracked;
    }
    if (x == '!' && y == '!') {
        return GitFileStatus::ignored;
    }
    const auto either = [&](char c) { return x == c || y == c; };
    if (either('R')) {
        return GitFileStatus::renamed;
    }
    if (either('A')) {
        return GitFileStatus::added;
    }
    if (either('D')) {
        return GitFileStatus::deleted;
    }
    if (either('M')) {
        return GitFileStatus::modified;
    }
    return GitFileStatus::clean;
}

// The earlier (more important) status wins.
void mergeStatus(GitFileStatus status, const std::string& path, std::map<std::string, GitFileStatus>& table)
{
    // emplace inserts only when the path is new; otherwise the smaller enum value is kept.
    const auto [it, inserted] = table.emplace(path, status);
    if (!inserted && status < it->second) {
        it->second = status;
    }
}

// Settings that keep git from running anything the repository names, on every call.
std::vector<std::string> safeArguments(const std::string& root)
{
    // "-C root" comes last, so each caller appends its subcommand right after it.
    return {"--no-optional-locks", "-c", "core.fsmonitor=false", "-c", "core.hooksPath=/dev/null",
            "-c",                  "diff.external=", "-C", root};
}

// Inherited GIT_* variables (GIT_DIR, GIT_CONFIG_PARAMETERS, GIT_EXTERNAL_DIFF ...) are removed; `extra`
// is laid over that.
VexoProcessRunner::EnvironmentChanges gitEnvironment(const VexoProcessRunner::EnvironmentChanges& extra = {})
{
    VexoProcessRunner::EnvironmentChanges changes;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        if (entry.starts_with("GIT_")) {
            // The name is the text before the first '=', so "GIT_DIR=/x" clears "GIT_DIR".
            changes[std::string(entry.substr(0, entry.find('=')))] = std::nullopt;
        }
    }
    // Entries from `extra` are written last, so they replace a removal of the same name.
    for (const auto& [name, value] : extra) {
        changes[name] = value;
    }
    return changes;
}

std::optional<VexoProcessResult> runGit(std::vector<std::string> arguments,
                                        const VexoProcessRunner::EnvironmentChanges& environment)
{
    // Any failure to run git becomes nullopt, which callers treat as git giving no answer.
    try {
        return VexoProcessRunner::run(kGitExecutable, arguments, std::nullopt, environment,
                                      /*captureFullStdout=*/true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Every filter driver configured for the repository (any scope), blanked out through the command-line
// configuration of the environment. Keys go through GIT_CONFIG_KEY_n rather than "-c", whose "name=value"
// text would split a driver name that itself holds "=".
VexoProcessRunner::EnvironmentChanges filterOverrides(const std::string& root)
{
    std::vector<std::string> arguments = safeArguments(root);
    // With -z, each record is "key\nvalue" and ends with a NUL.
    for (const char* part : {"config", "-z", "--get-regexp", "^filter\\."}) {
        arguments.emplace_back(part);
    }
    std::set<std::string> drivers;
    if (const auto result = runGit(arguments, gitEnvironment())) {
        std::string_view data = result->stdoutData;
        while (!data.empty()) {
            const std::size_t end = data.find('\0');
            const std::string_view record = data.substr(0, end);
            data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);
            const std::string_view key = record.substr(0, record.find('\n'));
            // The driver name lies between the first and last dot: "filter.lfs.clean" gives "lfs"
            // and "filter.a.b.clean" gives "a.b". The test last > first + 1 rejects an empty name.
            const std::size_t first = key.find('.');
            const std::size_t last = key.rfind('.');
            if (first != std::string_view::npos && last > first + 1) {
                drivers.emplace(key.substr(first + 1, last - first - 1));
            }
        }
    }
    VexoProcessRunner::EnvironmentChanges overrides;
    int count = 0;
    for (const std::string& driver : drivers) {
        // Four keys per driver, numbered consecutively: a single driver "lfs" uses indexes 0 to 3
        // and GIT_CONFIG_COUNT 4.
        for (const char* variable : {"clean", "smudge", "process", "required"}) {
            const std::string index = std::to_string(count++);
            overrides["GIT_CONFIG_KEY_" + index] = "filter." + driver + "." + variable;
            // "required" is set to "false" and the other three keys to empty text.
            overrides["GIT_CONFIG_VALUE_" + index] = std::string(variable) == "required" ? "false" : "";
        }
    }
    // GIT_CONFIG_COUNT is set only when some key was written.
    if (count > 0) {
        overrides["GIT_CONFIG_COUNT"] = std::to_string(count);
    }
    return overrides;
}

} // namespace

std::optional<GitDirectoryReport> inspect(const std::string& directoryPath)
{
    vexo::assertNotOnMainThread("GitDirectoryStatusEngine::inspect");
    // Without an executable git the result is nullopt, the same as for a folder outside any
    // repository.
    if (::access(kGitExecutable, X_OK) != 0) {
        return std::nullopt;
    }
    const std::optional<std::string> root = findNearestGitRoot(directoryPath);
    if (!root) {
        return std::nullopt;
    }
    // The filter overrides sit on top of the cleared GIT_* variables, and both following calls
    // share this environment. The config query inside filterOverrides ran without it.
    const VexoProcessRunner::EnvironmentChanges environment = gitEnvironment(filterOverrides(*root));

    // Stays "HEAD" when rev-parse fails or prints nothing.
    std::string branch = "HEAD";
    std::vector<std::string> branchArguments = safeArguments(*root);
    for (const char* part : {"rev-parse", "--abbrev-ref", "HEAD"}) {
        branchArguments.emplace_back(part);
    }
    if (const auto result = runGit(branchArguments, environment)) {
        const std::string trimmed = vexo::utf8::trimmed(result->stdoutString());
        if (!trimmed.empty()) {
            branch = trimmed;
        }
    }

    std::vector<std::string> statusArguments = safeArguments(*root);
    for (const char* part : {"status", "--porcelain=v1", "-z", "--untracked-files=normal", "--ignore-submodules=dirty"}) {
        statusArguments.emplace_back(part);
    }
    const auto status = runGit(statusArguments, environment);
    // A failed or nonzero status still yields a report with the root and branch, but no entries
    // and a dirty count of 0.
    if (!status || status->exitCode != 0) {
        return GitDirectoryReport{*root, branch, 0, {}};
    }
    return parsePorcelainZ(status->stdoutData, *root, branch);
}

GitDirectoryReport parsePorcelainZ(std::string_view data, const std::string& repoRoot, const std::string& branchName)
{
    std::vector<std::string_view> records;
    while (!data.empty()) {
        const std::size_t end = data.find('\0');
        const std::string_view record = data.substr(0, end);
        // Empty records are dropped while splitting on NUL.
        if (!record.empty()) {
            records.push_back(record);
        }
        data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);
    }

    const std::string rootPath = vexo::standardpath::standardized(repoRoot);
    std::map<std::string, GitFileStatus> statuses;
    std::int64_t dirty = 0;
    std::size_t i = 0;
    while (i < records.size()) {
        const std::string_view record = records[i];
        std::size_t next = i + 1;
        // A record needs more than the "XY " prefix to carry a path; records of invalid UTF-8 are
        // skipped too.
        if (record.size() <= 3 || !vexo::utf8::isValid(record)) {
            i = next;
            continue;
        }
        const char x = record[0];
        const char y = record[1];
        std::string path(record.substr(3));
        if (x == 'R' || x == 'C' || y == 'R' || y == 'C') {
            next = i + 2; // the old path follows as a record of its own
        }
        const GitFileStatus status = mapXY(x, y);
        if (status != GitFileStatus::ignored && status != GitFileStatus::clean) {
            ++dirty;
        }
        // A trailing slash, as on an untracked folder, is removed so the key matches the folder's
        // own path.
        if (!path.empty() && path.back() == '/') {
            path.pop_back();
        }
        const std::string fullPath = rootPath == "/" ? "/" + path : rootPath + "/" + path;
        mergeStatus(status, fullPath, statuses);

        // Each status also flows to every enclosing folder up to the root: with root /r,
        // "a/b/c.txt" merges into /r/a/b, /r/a and /r.
        std::string folder = vexo::pathtext::deletingLastPathComponent(fullPath);
        if (folder.size() >= rootPath.size()) {
            while (folder.starts_with(rootPath)) {
                mergeStatus(status, folder, statuses);
                if (folder == rootPath) {
                    break;
                }
                const std::string up = vexo::pathtext::deletingLastPathComponent(folder);
                // Stops when climbing would leave the root or can go no higher.
                if (up == folder || up.size() < rootPath.size()) {
                    break;
                }
                folder = up;
            }
        }
        i = next;
    }
    return GitDirectoryReport{rootPath, branchName, dirty, std::move(statuses)};
}

} // namespace GitDirectoryStatusEngine
