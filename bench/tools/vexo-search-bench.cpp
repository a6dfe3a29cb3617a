// Command-line driver for timing the name and content searches against outside tools (see bench/search.sh):
// runs one search and prints each result's path, one per line.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/Paths.h"
#include "VexoTreskCore/Engine/ContentSearchEngine.h"
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"

namespace {

// Prints to standard error and returns 2, the exit code for any malformed command line.
int usage()
{
    std::fputs("usage: vexo-search-bench name ROOT QUERY [--hidden] [--noise] [--packages] [--max-depth N]\n"
               "                         [--max-results N] [--max-scanned N] [--stats]\n"
               "       vexo-search-bench content ROOT QUERY [--hidden] [--one-level] [--max-bytes N]\n"
               "                         [--max-results N] [--stats]\n",
               stderr);
    return 2;
}

// The whole text must parse, so "10k" or an empty string fails. On failure from_chars leaves value
// untouched, so the default stays. A leading minus sign is accepted.
bool readNumber(const char* text, std::int64_t& value)
{
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size();
}

// Writes the bytes as they are, so a '%' or other special character in a path is not interpreted.
void printPath(const std::string& path)
{
    std::fwrite(path.data(), 1, path.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        return usage();
    }
    const std::string mode = argv[1];
    const std::string root = argv[2];
    const std::string query = argv[3];
    bool hidden = false, noise = false, packages = false, stats = false, oneLevel = false;
    // The high defaults act as no limit; maxBytes defaults to 524288, that is 512 KiB.
    std::int64_t maxDepth = 1'000'000, maxResults = 1'000'000'000, maxScanned = 1'000'000'000, maxBytes = 524'288;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        // Options that take a number map to the variable they set. Any other option leaves number
        // null and is checked against the flags below.
        std::int64_t* number = option == "--max-depth" ? &maxDepth
            : option == "--max-results"                ? &maxResults
            : option == "--max-scanned"                ? &maxScanned
            : option == "--max-bytes"                  ? &maxBytes
                                                       : nullptr;
        if (number != nullptr) {
            // ++i consumes the value so the loop skips it. A missing or unparsable value gives
            // usage.
            if (i + 1 >= argc || !readNumber(argv[++i], *number)) {
                return usage();
            }
        } else if (option == "--hidden") {
            hidden = true;
        } else if (option == "--noise") {
            noise = true;
        } else if (option == "--packages") {
            packages = true;
        } else if (option == "--stats") {
            stats = true;
        } else if (option == "--one-level") {
            oneLevel = true;
        } else {
            return usage();
        }
    }

    if (mode == "name") {
        const RecursiveSearchOptions options(hidden, true, noise, packages, true, maxResults, maxScanned, maxDepth,
                                             vexo::paths::homeDirectory());
        // Only the single root from the command line is searched.
        const auto outcome = RecursiveSearchEngine::search({root}, query, options);
        for (const auto& match : outcome.matches) {
            printPath(match.url());
        }
        // Statistics go to standard error so that standard output holds only paths, ready to
        // compare with outside tools' output.
        if (stats) {
            std::fprintf(stderr, "matches %zu, entries %lld, folders %lld, %.3f s, match limit %d, scan limit %d\n",
                         outcome.matches.size(), static_cast<long long>(outcome.scannedEntries),
                         static_cast<long long>(outcome.scannedDirectories), outcome.durationSeconds,
                         outcome.reachedMatchLimit, outcome.reachedScanLimit);
        }
        return 0;
    }
    if (mode == "content") {
        // Timed from just before the call to just after, so printing the hits is not counted.
        const auto start = std::chrono::steady_clock::now();
        // --one-level turns the recursive search off.
        const auto hits = ContentSearchEngine::searchContents(root, query, !oneLevel, hidden, maxBytes, maxResults);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& hit : hits) {
            printPath(hit.url());
        }
        if (stats) {
            std::fprintf(stderr, "hits %zu, %.3f s\n", hits.size(), seconds);
        }
        return 0;
    }
    return usage();
}
