// Command-line driver for timing the folder comparison against outside tools (see bench/diff.sh): compares
// two trees, hidden items included, and prints the counts and the duration on one line. With --list, every
// non-identical item comes first on standard output as "<status raw value>\t<relative path>", and the summary
// line goes to standard error so that the list stays clean.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "VexoTreskCore/Engine/DirectoryDiffEngine.h"
#include "VexoTreskCore/Models/DiffModels.h"

namespace {

int usage()
{
    std::fputs("usage: vexo-diff-bench LEFT RIGHT [--hash] [--list] [--max-entries N]\n", stderr);
    return 2;
}

void write(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

std::string fixed3(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return usage();
    }
    const std::string left = argv[1];
    const std::string right = argv[2];
    bool hash = false;
    bool list = false;
    // The application's cap per side; --max-entries lifts it to see what a truncated scan hides.
    std::int64_t maxEntries = 50000;
    for (int i = 3; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--hash") {
            hash = true;
        } else if (option == "--list") {
            list = true;
        } else if (option == "--max-entries" && i + 1 < argc) {
            const std::string_view text = argv[++i];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), maxEntries);
            if (error != std::errc() || end != text.data() + text.size() || maxEntries <= 0) {
                return usage();
            }
        } else {
            return usage();
        }
    }

    const DirectoryDiffReport report = DirectoryDiffEngine::compare(left, right, /*includeHidden*/ true, hash,
                                                                    maxEntries);
    if (list) {
        std::string line;
        for (const auto& item : report.items) {
            if (item.status() == DiffItemStatus::identical) {
                continue;
            }
            line = rawValue(item.status());
            line += '\t';
            line += item.relativePath();
            line += '\n';
            write(stdout, line);
        }
    }
    const std::string summary = "only left " + std::to_string(report.onlyLeftCount()) + ", only right " +
                                std::to_string(report.onlyRightCount()) + ", changed " +
                                std::to_string(report.changedCount()) + ", identical " +
                                std::to_string(report.identicalCount()) + ", items " +
                                std::to_string(report.items.size()) +
                                (hash ? ", by content, " : ", by size and date, ") +
                                fixed3(report.durationSeconds) + " s\n";
    write(list ? stderr : stdout, summary);
    return 0;
}
