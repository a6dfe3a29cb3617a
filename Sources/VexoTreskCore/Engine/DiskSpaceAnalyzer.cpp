#include "VexoTreskCore/Engine/DiskSpaceAnalyzer.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <system_error>

#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/StandardCollation.h"

DiskUsageBreakdownItem::DiskUsageBreakdownItem(const std::string& url, std::string name, bool isDirectory,
                                               std::int64_t bytes, double shareFraction)
    : id(vexo::standardpath::standardized(url)),
      url(id),
      name(std::move(name)),
      isDirectory(isDirectory),
      bytes(bytes),
      shareFraction(shareFraction)
{
}

namespace DiskSpaceAnalyzer {

namespace {

struct Child {
    std::size_t index; // listing order: the last tie-break
    std::string name;
    std::int64_t bytes;
    bool isDirectory;
    std::optional<std::string> nameKey; // made only when the child ties with another on bytes
};

const std::string& nameKey(Child& child)
{
    if (!child.nameKey) {
        child.nameKey = StandardCollation::sortKey(child.name);
    }
    return *child.nameKey;
}

// The report's order: more bytes first, then names in the browser's order, then listing order. Name keys are
// made only inside runs of equal bytes, which are rare among children that are not empty.
void rank(std::vector<Child>& children)
{
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.index < b.index;
    });
    for (auto run = children.begin(); run != children.end();) {
        const auto end = std::find_if(run, children.end(), [&](const Child& c) { return c.bytes != run->bytes; });
        if (end - run > 1) {
            for (auto it = run; it != end; ++it) {
                nameKey(*it);
            }
            std::stable_sort(run, end, [](const Child& a, const Child& b) { return *a.nameKey < *b.nameKey; });
        }
        run = end;
    }
}

// Keeps the best `limit` children of all it is offered, in at most twice that much memory.
class Ranking {
public:
    explicit Ranking(std::size_t limit) : limit_(limit) {}

    void offer(Child child)
    {
        if (bounded() && kept_.size() >= limit_ && !beatsWorst(child)) {
            return;
        }
        kept_.push_back(std::move(child));
        if (bounded() && kept_.size() >= 2 * limit_ + 64) {
            trim();
        }
    }

    std::vector<Child> take()
    {
        trim();
        return std::move(kept_);
    }

private:
    bool bounded() const { return limit_ < std::numeric_limits<std::size_t>::max() / 4; }

    // Whether `child` goes before the last child kept after the latest trim.
    bool beatsWorst(const Child& child) const
    {
        if (!worst_) {
            return true;
        }
        if (child.bytes != worst_->bytes) {
            return child.bytes > worst_->bytes;
        }
        const int order = StandardCollation::compare(child.name, worst_->name);
        if (order != 0) {
            return order < 0;
        }
        return child.index < worst_->index;
    }

    void trim()
    {
        rank(kept_);
        if (kept_.size() > limit_) {
            kept_.resize(limit_);
        }
        if (bounded() && !kept_.empty() && kept_.size() == limit_) {
            worst_ = kept_.back();
        }
    }

    std::size_t limit_;
    std::vector<Child> kept_;
    std::optional<Child> worst_;
};

std::string childPath(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

} // namespace

DiskUsageReport analyze(const std::string& directoryPath, bool showHidden, int maxConcurrent,
                        const FastDirectoryEngine::FolderMeasuredCallback& onFolderMeasured, std::stop_token stop,
                        std::size_t maxItems)
{
    vexo::assertNotOnMainThread("DiskSpaceAnalyzer::analyze");
    const auto start = std::chrono::steady_clock::now();
    DiskUsageReport report;
    report.rootURL = vexo::standardpath::standardized(directoryPath);

    // Files are ranked as they are listed; folders wait for their measurement. No row is built per child.
    Ranking ranking(maxItems);
    std::vector<Child> folders;
    try {
        FastDirectoryEngine::forEachChildSize(
            report.rootURL, showHidden, false, [&](const FastDirectoryEngine::ChildSize& child) {
                Child entry{child.index, std::string(child.name), 0, child.isDirectory, std::nullopt};
                if (child.isDirectory) {
                    if (!child.isSymlink) {
                        folders.push_back(std::move(entry));
                        return;
                    }
                } else {
                    entry.bytes = std::max<std::int64_t>(child.sizeBytes, 0);
                }
                report.totalBytes += entry.bytes;
                ranking.offer(std::move(entry));
            });
    } catch (const std::exception& error) {
        // A folder that cannot be listed, even part way, gives the empty report; unless it is simply not
        // there, that is a folder that could not be read.
        const auto* systemError = dynamic_cast<const std::system_error*>(&error);
        if (!systemError
            || (systemError->code() != std::errc::no_such_file_or_directory
                && systemError->code() != std::errc::not_a_directory)) {
            report.gaps.noteUnreadable(report.rootURL);
        }
        ranking = Ranking(maxItems);
        folders.clear();
        report.totalBytes = 0;
    }

    std::vector<std::string> folderPaths;
    folderPaths.reserve(folders.size());
    for (const Child& folder : folders) {
        folderPaths.push_back(childPath(report.rootURL, folder.name));
    }
    const auto measured
        = FastDirectoryEngine::calculateFolderSizes(folderPaths, maxConcurrent, onFolderMeasured, stop, &report.gaps);
    // A listing names each folder once, so a missing size means a walk the stop cut short or never began.
    report.cancelled = stop.stop_requested() && measured.size() < folderPaths.size();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const auto found = measured.find(folderPaths[i]);
        folders[i].bytes = found != measured.end() ? found->second : 0;
        report.totalBytes += folders[i].bytes;
        ranking.offer(std::move(folders[i]));
    }

    const std::vector<Child> ranked = ranking.take();
    const double divisor = static_cast<double>(std::max<std::int64_t>(report.totalBytes, 1));
    report.items.reserve(ranked.size());
    for (const Child& child : ranked) {
        report.items.emplace_back(childPath(report.rootURL, child.name), child.name, child.isDirectory, child.bytes,
                                  static_cast<double>(child.bytes) / divisor);
    }
    report.durationSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

} // namespace DiskSpaceAnalyzer
