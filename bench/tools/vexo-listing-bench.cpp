// Command-line driver for the cost of one listing as a pane holds it (see bench/huge.sh): lists a folder,
// filters and sorts the rows with a pane's starting sort (name, ascending, folders first), and prints one line
// with the row count, the time of each step, the resident memory the rows hold (after minus before) and the
// peak, in bytes per row. The rows stay alive until the figures are taken.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

namespace {

// "VmRSS" or "VmHWM" of this process in bytes, from /proc/self/status.
std::int64_t statusBytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            std::int64_t kilobytes = 0;
            for (const char c : std::string_view(line).substr(field.size() + 1)) {
                if (c >= '0' && c <= '9') {
                    kilobytes = kilobytes * 10 + (c - '0');
                }
            }
            return kilobytes * 1024;
        }
    }
    return 0;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: vexo-listing-bench FOLDER [--hidden]\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const bool showHidden = argc > 2 && std::string_view(argv[2]) == "--hidden";

    const std::int64_t before = statusBytes("VmRSS");
    const auto listStart = std::chrono::steady_clock::now();
    std::vector<FileEntry> rows = FastDirectoryEngine::listDirectory(folder, showHidden, false);
    const double listSeconds = secondsSince(listStart);
    const std::size_t listed = rows.size();

    const auto sortStart = std::chrono::steady_clock::now();
    rows = FastDirectoryEngine::filterAndSort(std::move(rows), "", std::nullopt, SortSpec(SortField::name, true, true));
    const double sortSeconds = secondsSince(sortStart);

    const std::int64_t after = statusBytes("VmRSS");
    const std::int64_t peak = statusBytes("VmHWM");
    const double perRow = listed ? static_cast<double>(after - before) / static_cast<double>(listed) : 0.0;
    const double peakPerRow = listed ? static_cast<double>(peak - before) / static_cast<double>(listed) : 0.0;
    fmt::print("rows {} list {:.3f}s sort {:.3f}s held {:.1f} MB ({:.0f} B/row) peak {:.1f} MB ({:.0f} B/row) first {}\n",
               listed, listSeconds, sortSeconds, static_cast<double>(after - before) / 1e6, perRow,
               static_cast<double>(peak - before) / 1e6, peakPerRow, rows.empty() ? "-" : rows.front().name());
    return 0;
}
