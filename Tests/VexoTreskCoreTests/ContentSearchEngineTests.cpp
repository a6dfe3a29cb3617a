/*
 * Exercises ContentSearchEngine across three areas. The first is pulling a "content:" query out of
 * search text. The second is the first-match snippet: line counting, breaks, case folding,
 * cutting, binary detection, legacy-encoding fallback and file-type limits. The third is the tree
 * search: what it skips, its order and limit, its depth, its result rows, how many threads it uses
 * and how much it reads. hits() and relativePaths() turn searchContents results into sorted paths
 * relative to a TestDir. walkInOrder() gives the expected order for tests that need it. The /proc
 * readers measure threads and bytes read while a search runs.
 */
#include "VexoTreskCore/Engine/ContentSearchEngine.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sched.h>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"

namespace {

using ContentSearchEngine::findFirstMatchSnippet;
using ContentSearchEngine::searchContents;
using vexo::test::TestDir;

// 524'288 bytes (512 KiB) is the default per-file cap for hits() and the boundary the cap cases
// are built around.
constexpr std::int64_t kCap = 524'288;

// Drops the root and its following '/', so every url must start with dir.path() + "/". For a root
// "/t/d" and a url "/t/d/sub/a.txt", the result is "sub/a.txt".
std::vector<std::string> relativePaths(const TestDir& dir, const std::vector<FileEntry>& rows)
{
    std::vector<std::string> paths;
    for (const auto& row : rows) {
        paths.push_back(row.url().substr(dir.path().size() + 1));
    }
    return paths;
}

std::vector<std::string> sorted(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Sorts the hits with a limit of 250, so tests that use it check only which files matched; order
// tests call searchContents directly.
std::vector<std::string> hits(const TestDir& dir, const std::string& query, bool showHidden = false,
                              std::int64_t maxFileBytes = kCap, bool recursive = true)
{
    return sorted(relativePaths(dir, searchContents(dir.path(), query, recursive, showHidden, maxFileBytes, 250)));
}

// The prefix must open the text (after blanks) and is matched without regard to case. What follows
// it is trimmed, and if nothing is left the result is nullopt, as it is for "contents:" or a
// prefix inside the text.
TEST(ContentSearchQuery, ExplicitContentQuery)
{
    const struct Case {
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"content:TODO", "TODO"},
        {"  CONTENT:   fix me \n", "fix me"},
        {"Content:x", "x"},
        {"content:", std::nullopt},
        {"content:   ", std::nullopt},
        {"find content:x", std::nullopt},
        {"contents:x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ContentSearchEngine::extractExplicitContentQuery(c.text), c.expected);
    }
}

// Lines are numbered from 1. CRLF counts as one break, while lone CR, VT, FF, U+2028, U+2029 and
// U+0085 each count as a break. The matched line is trimmed and cut to 96 characters plus an
// ellipsis. Case folding is full (ß to "ss", the Kelvin sign to k), but accents and dotless ı stay
// distinct.
TEST(ContentSearchSnippet, FirstMatchingLine)
{
    // 150 'a', " needle " and 50 'b' make 208 characters. The snippet keeps only the first 96, all
    // 'a', so the match itself may lie past the cut.
    const std::string longLine = std::string(150, 'a') + " needle " + std::string(50, 'b');
    const struct Case {
        const char* label;
        std::string contents;
        std::string query;
        std::optional<std::string> expected;
    } cases[] = {
        {"third line", "one\ntwo\nthree TODO here\n", "todo", "L3: three TODO here"},
        {"first of several", "x\nneedle one\nneedle two", "NEEDLE", "L2: needle one"},
        {"trimmed", "   \t padded Needle   \n", "needle", "L1: padded Needle"},
        {"crlf is one break", "a\r\nb\r\nneedle", "needle", "L3: needle"},
        {"lone cr", "a\rb\nneedle", "needle", "L3: needle"},
        {"empty lines count", "a\n\n\nneedle", "needle", "L4: needle"},
        {"vertical tab and form feed", "a\vb\fneedle", "needle", "L3: needle"},
        {"unicode breaks", "a\u2028b\u2029c\u0085needle", "needle", "L4: needle"},
        {"long line cut", longLine, "needle", "L1: " + longLine.substr(0, 96) + "\u2026"},
        {"exactly 96", std::string(90, 'z') + "needle", "needle", "L1: " + std::string(90, 'z') + "needle"},
        {"no match", "nothing here", "needle", std::nullopt},
        {"break inside query", "needle\nhay", "needle\nhay", std::nullopt},
        {"full case folding", "Die Straße ist lang", "STRASSE", "L1: Die Straße ist lang"},
        {"kelvin sign", "273 \u212A", "k", "L1: 273 \u212A"},
        {"non-ascii query", "line\nÇAĞRI merkezi", "çağ", "L2: ÇAĞRI merkezi"},
        {"dotless i is its own letter", "ÇAĞRI", "çağrı", std::nullopt},
        {"accents matter", "resume", "résumé", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestDir dir;
        const std::string path = dir.makeFile("f.txt", c.contents);
        EXPECT_EQ(findFirstMatchSnippet(path, c.query), c.expected);
    }
}

// Each e plus combining accent counts as one character. "needle " uses 7 of the 96, so 89 of these
// three-byte units remain before the ellipsis.
TEST(ContentSearchSnippet, LongLinesAreCutByCharacters)
{
    std::string line;
    for (int i = 0; i < 120; ++i) {
        line += "e\xCC\x81"; // "e" with a combining acute accent: one character, three bytes
    }
    std::string expected = "L1: needle ";
    for (int i = 0; i < 96 - 7; ++i) {
        expected += "e\xCC\x81";
    }
    expected += "\u2026";
    TestDir dir;
    EXPECT_EQ(findFirstMatchSnippet(dir.makeFile("f.txt", "needle " + line), "needle"), expected);
}

// A zero byte within the first 4096 bytes marks the file as binary; at index 4096 it does not, and
// the needle on the next line is found. With kCap-6 filler the needle ends exactly at the cap and
// is found. With kCap-5 its last byte lies past the cap.
TEST(ContentSearchSnippet, BinaryAndBoundaries)
{
    TestDir dir;
    const struct Case {
        const char* label;
        std::string contents;
        bool found;
    } cases[] = {
        {"utf-16", std::string("n\0e\0e\0d\0l\0e\0", 12), false},
        {"zero byte in the first block", std::string(4095, 'x') + std::string(1, '\0') + "needle", false},
        {"zero byte after the first block", std::string(4096, 'x') + std::string(1, '\0') + "\nneedle", true},
        {"match inside the cap", std::string(kCap - 6, 'x') + "needle", true},
        {"match past the cap", std::string(kCap - 5, 'x') + "needle", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(findFirstMatchSnippet(dir.makeFile("f.bin", c.contents), "needle").has_value(), c.found);
    }
}

// Bytes that are not valid UTF-8 are decoded in the legacy encoding named below, and the
// upper-case query still folds to them.
TEST(ContentSearchSnippet, FallsBackToTurkishThenLatin1)
{
    TestDir dir;
    // Windows-1254: "Merhaba dünya ğüş" with ğ (F0), ü (FC), ş (FE).
    const std::string path = dir.makeFile("tr.txt", "ilk\nMerhaba d\xFCnya \xF0\xFC\xFE\n");
    EXPECT_EQ(findFirstMatchSnippet(path, "ĞÜŞ"), "L2: Merhaba dünya ğüş");

    // The cap falls inside a two-byte character: the text is no longer UTF-8, yet an ASCII query still matches.
    std::string cut = "Needle here!\n"; // odd length, so the two-byte characters after it straddle the cap
    // The text grows from 13 bytes in two-byte steps and stops at kCap+1. The lead byte at kCap-1
    // is then read, but its continuation byte lies past the cap.
    while (cut.size() <= static_cast<std::size_t>(kCap)) {
        cut += "\xC3\xA9";
    }
    EXPECT_EQ(findFirstMatchSnippet(dir.makeFile("cut.txt", cut), "needle"), "L1: Needle here!");
}

// The sharp s is placed from the very start to 70'000 bytes in, with trailing text from none to 70
// bytes, in UTF-8 and as one legacy byte. "strassf" differs only in its last letter, so a partial
// fold must not count as a match.
TEST(ContentSearchSnippet, AsciiQueriesMeetCharactersFoldingToAsciiAnywhere)
{
    // An ASCII query can match a character that folds to ASCII letters (ß to "ss"), in UTF-8 or in a legacy
    // encoding, wherever the text holds it: first, on either side of every step of the byte search, last.
    TestDir dir;
    const struct Encoding {
        const char* label;
        const char* sharpS;
    } encodings[] = {{"utf-8", "\xC3\x9F"}, {"windows-1254", "\xDF"}};
    for (const auto& encoding : encodings) {
        for (const std::size_t before : {0, 1, 15, 16, 17, 47, 63, 64, 65, 127, 130, 4000, 70'000}) {
            for (const std::size_t after : {0, 1, 6, 15, 16, 63, 64, 70}) {
                SCOPED_TRACE(fmt::format("{}, {} bytes before, {} after", encoding.label, before, after));
                const std::string path = dir.makeFile(
                    "f.txt", std::string(before, 'x') + " stra" + encoding.sharpS + "e " + std::string(after, 'y'));
                EXPECT_TRUE(findFirstMatchSnippet(path, "STRASSE").has_value());
                EXPECT_FALSE(findFirstMatchSnippet(path, "strassf").has_value());
            }
        }
    }
}

// A link to a matching file, a fifo, a folder, a missing path and a device all give nullopt; only
// the real file itself is read.
TEST(ContentSearchSnippet, OnlyRegularFilesAreRead)
{
    TestDir dir;
    dir.makeFile("real.txt", "needle");
    const struct Case {
        const char* label;
        std::string path;
    } cases[] = {
        {"fifo", dir.makeFifo("pipe")},
        {"link", dir.makeSymlink("link.txt", "real.txt")},
        {"folder", dir.makeFolder("folder")},
        {"missing", dir / "missing"},
        {"device", "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(findFirstMatchSnippet(c.path, "needle"), std::nullopt);
    }
    EXPECT_EQ(findFirstMatchSnippet(dir / "real.txt", "needle"), "L1: needle");
}

// Each call must return empty: a blank query, a limit of 0 or below, a missing root, and a stop
// already requested before the search starts.
TEST(ContentSearch, NothingToDo)
{
    TestDir dir;
    dir.makeFile("a.txt", "needle");
    EXPECT_TRUE(searchContents(dir.path(), "  \n ", true, true, kCap, 250).empty());
    EXPECT_TRUE(searchContents(dir.path(), "needle", true, true, kCap, 0).empty());
    EXPECT_TRUE(searchContents(dir.path(), "needle", true, true, kCap, -3).empty());
    EXPECT_TRUE(searchContents(dir / "missing", "needle", true, true, kCap, 250).empty());
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_TRUE(searchContents(dir.path(), "needle", true, true, kCap, 250, stopped.get_token()).empty());
}

// With a cap of 200, the 200-byte file is searched and the 201-byte one is not. The empty file has
// nothing to match. .png files are skipped whatever their case, while .TXT is not, and the fifo is
// passed over without halting the walk into sub/.
TEST(ContentSearch, FileRules)
{
    TestDir dir;
    dir.makeFile("empty.txt", "");
    dir.makeFile("exact.txt", std::string(100, 'x') + "needle" + std::string(94, 'x')); // 200 bytes
    dir.makeFile("over.txt", std::string(195, 'x') + "needle");                         // 201 bytes
    dir.makeFile("PHOTO.PNG", "needle");
    dir.makeFile("photo.png", "needle");
    dir.makeFile("notes.TXT", "needle");
    dir.makeFifo("pipe");
    dir.makeFile("sub/after-pipe.md", "needle");
    EXPECT_EQ(hits(dir, "needle", false, 200),
              (std::vector<std::string>{"exact.txt", "notes.TXT", "sub/after-pipe.md"}));
}

// showHidden is on, so .git is left out as a skipped name and not as a hidden one. Caches is
// skipped while caches is searched, and the .app bundle is not entered.
TEST(ContentSearch, FoldersThatAreNeverEntered)
{
    TestDir dir;
    dir.makeFile("proj/src/main.c", "needle");
    dir.makeFile("proj/node_modules/lib/index.js", "needle");
    dir.makeFile("proj/.git/config", "needle");
    dir.makeFile("proj/Caches/x.txt", "needle");
    dir.makeFile("proj/caches/x.txt", "needle"); // the names are compared exactly
    dir.makeFile("Tool.app/Contents/Info.plist", "needle");
    EXPECT_EQ(hits(dir, "needle", true), (std::vector<std::string>{"proj/caches/x.txt", "proj/src/main.c"}));

    // A search started inside such a folder searches it.
    EXPECT_EQ(relativePaths(dir, searchContents(dir / "proj/node_modules", "needle", true, false, kCap, 250)),
              (std::vector<std::string>{"proj/node_modules/lib/index.js"}));
}

TEST(ContentSearch, HiddenItems)
{
    TestDir dir;
    dir.makeFile(".env", "needle");
    dir.makeFile(".config/app.conf", "needle");
    dir.makeFile("listed.txt", "needle");
    dir.makeFile("secret/inside.txt", "needle");
    dir.makeFile(".hidden", "listed.txt\nsecret\n");
    dir.makeFile("shown.txt", "needle");
    EXPECT_EQ(hits(dir, "needle"), (std::vector<std::string>{"shown.txt"}));
    EXPECT_EQ(hits(dir, "needle", true),
              (std::vector<std::string>{".config/app.conf", ".env", "listed.txt", "secret/inside.txt", "shown.txt"}));
    EXPECT_EQ(hits(dir, "needle", false, kCap, false), (std::vector<std::string>{"shown.txt"}));
}

// Neither the link to a matching file nor the link to a folder outside the tree yields a hit,
// whether the search recurses or not.
TEST(ContentSearch, LinksAreNeverFollowed)
{
    TestDir outside;
    outside.makeFile("far.txt", "needle");
    TestDir dir;
    dir.makeSymlink("to-file.txt", outside / "far.txt");
    dir.makeSymlink("to-folder", outside.path());
    dir.makeFile("own.txt", "needle");
    EXPECT_EQ(hits(dir, "needle", true), (std::vector<std::string>{"own.txt"}));
    EXPECT_EQ(hits(dir, "needle", true, kCap, false), (std::vector<std::string>{"own.txt"}));
}

TEST(ContentSearch, OneLevelLeavesSubfoldersOut)
{
    TestDir dir;
    dir.makeFile("top.txt", "needle");
    dir.makeFile("sub/deep.txt", "needle");
    EXPECT_EQ(hits(dir, "needle", false, kCap, false), (std::vector<std::string>{"top.txt"}));
}

// The order a single depth-first walk gives: each folder in listing order, a subfolder's contents right after it.
void walkInOrder(const std::filesystem::path& folder, const std::string& root, std::vector<std::string>& paths)
{
    // directory_iterator gives the file system's listing order. Only .txt files are collected,
    // since those are the files that hold the needle in the trees this is used on.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_directory()) {
            walkInOrder(entry.path(), root, paths);
        } else if (entry.path().extension() == ".txt") {
            paths.push_back(entry.path().string().substr(root.size() + 1));
        }
    }
}

// 30 folders of 12 hits each give 360 hits. Every third folder holds its files one level down in
// inner/, so a walk that changed the order would show up as a different sequence. A limit of 17
// must give exactly the first 17 in walk order.
TEST(ContentSearch, HitsKeepTheWalksOrderAndStopAtTheLimit)
{
    TestDir dir;
    for (int folder = 0; folder < 30; ++folder) {
        for (int file = 0; file < 12; ++file) {
            const std::string prefix = fmt::format("f{}/{}", folder, folder % 3 == 0 ? "inner/" : "");
            dir.makeFile(prefix + fmt::format("hit{}.txt", file), fmt::format("line\nthe Needle {}\n", file));
            dir.makeFile(prefix + fmt::format("miss{}.log", file), "nothing");
        }
    }
    std::vector<std::string> expected;
    walkInOrder(dir.path(), dir.path(), expected);
    ASSERT_EQ(expected.size(), 360u);

    const auto all = searchContents(dir.path(), "needle", true, false, kCap, 1000);
    EXPECT_EQ(relativePaths(dir, all), expected);
    const auto first = searchContents(dir.path(), "needle", true, false, kCap, 17);
    EXPECT_EQ(relativePaths(dir, first), std::vector<std::string>(expected.begin(), expected.begin() + 17));
}

// 300 nested levels, each with one hit, so the expected list runs from the shallowest to the
// deepest note.
TEST(ContentSearch, DeepTreesAreSearchedWhole)
{
    // Deeper than the number of folders the walk keeps open for their files.
    TestDir dir;
    std::string folder;
    for (int level = 0; level < 300; ++level) {
        folder += "d/";
        dir.makeFile(folder + "note.txt", "needle");
    }
    std::vector<std::string> expected;
    walkInOrder(dir.path(), dir.path(), expected);
    ASSERT_EQ(expected.size(), 300u);
    EXPECT_EQ(relativePaths(dir, searchContents(dir.path(), "needle", true, false, kCap, 1000)), expected);
}

// The root is passed as "<dir>/./", yet id and url must equal the plain path, so the root is
// normalized. The size 25 is 6 bytes of "first\n" plus 19 of the second line. Tags are checked
// only where the file system took the xattr.
TEST(ContentSearch, HitRows)
{
    TestDir dir;
    const std::string path = dir.makeFile("Notes.Md", "first\nsecond with NEEDLE\n");
    dir.setTimes("Notes.Md", 1'650'000'000);
    const bool tagged = dir.setXattr("Notes.Md", "user.xdg.tags", "Red");
    const auto rows = searchContents(dir.path() + "/./", "needle", false, false, kCap, 250);
    ASSERT_EQ(rows.size(), 1u);
    const FileEntry& hit = rows.front();
    EXPECT_EQ(hit.id(), path);
    EXPECT_EQ(hit.url(), path);
    EXPECT_EQ(hit.name(), "Notes.Md");
    EXPECT_EQ(hit.fileExtension(), "md");
    EXPECT_FALSE(hit.isDirectory() || hit.isPackage() || hit.isSymlink() || hit.isHidden());
    EXPECT_EQ(hit.sizeBytes(), 25);
    EXPECT_EQ(hit.modifiedAt(), vexo::Date::fromUnixSeconds(1'650'000'000));
    EXPECT_FALSE(hit.createdAt());
    EXPECT_FALSE(hit.kindDescription().empty());
    EXPECT_EQ(hit.posixPermissions(), 0644);
    if (tagged) {
        EXPECT_EQ(hit.finderTags(), std::vector<std::string>{"Red"});
    }
    EXPECT_EQ(hit.contentMatchSnippet(), "L2: second with NEEDLE");
    EXPECT_EQ(hit.gitStatus(), GitFileStatus::clean);
    EXPECT_FALSE(hit.hasQuarantine() || hit.isVirtualArchiveEntry() || hit.archiveURL() || hit.calculatedFolderBytes());

    dir.makeFile(".dot.txt", "needle");
    // With showHidden on, the dot file is returned and flagged hidden, while the other hit is not.
    const auto withDot = searchContents(dir.path(), "needle", false, true, kCap, 250);
    ASSERT_EQ(withDot.size(), 2u);
    for (const auto& row : withDot) {
        EXPECT_EQ(row.isHidden(), row.name() == ".dot.txt");
    }
}

// Extension lookup ignores case ("PNG" and "ds_store"), and an empty extension is never binary.
TEST(ContentSearch, Tables)
{
    EXPECT_EQ(ContentSearchEngine::skippedFolders().size(), 16u);
    EXPECT_EQ(ContentSearchEngine::knownBinaryExtensions().size(), 58u);
    EXPECT_TRUE(ContentSearchEngine::isKnownBinaryExtension("PNG"));
    EXPECT_TRUE(ContentSearchEngine::isKnownBinaryExtension("ds_store"));
    EXPECT_FALSE(ContentSearchEngine::isKnownBinaryExtension("txt"));
    EXPECT_FALSE(ContentSearchEngine::isKnownBinaryExtension(""));
}

// Counts entries in /proc/self/task, one per thread. If the folder cannot be read, the count so
// far is returned, 0 when it fails to open.
int threadsOfThisProcess()
{
    int count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc/self/task", error), end; !error && entry != end;
         entry.increment(error)) {
        ++count;
    }
    return count;
}

// Returns the processors this process may run on, in increasing number. It is empty if
// sched_getaffinity fails, and the affinity test then runs no round.
std::vector<int> processorsOfThisProcess()
{
    std::vector<int> processors;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mask)) {
                processors.push_back(cpu);
            }
        }
    }
    return processors;
}

// 40 folders of 40 files give 1600 files, with file 7 of each holding the needle, so a full search
// finds 40.
TEST(ContentSearch, ThreadsFollowARestrictedAffinityMask)
{
    // Enough folders and files that a search shares them among as many threads as it may start.
    TestDir dir;
    for (int folder = 0; folder < 40; ++folder) {
        for (int file = 0; file < 40; ++file) {
            dir.makeFile(fmt::format("f{}/{}.txt", folder, file), file == 7 ? "the needle\n" : std::string(3000, 'x'));
        }
    }
    const std::vector<int> processors = processorsOfThisProcess();
    for (const std::size_t allowed : {std::size_t{1}, std::size_t{2}}) {
        if (allowed > processors.size()) {
            continue;
        }
        SCOPED_TRACE(allowed);
        // A child process that may run on `allowed` processors searches while a thread of its own counts the
        // threads it has; it reports the most threads the search added and the hits it found.
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child sets the mask, counts threads and searches, and reports through the pipe. Exit
        // code 2 means the mask failed and 3 means the report could not be written; _exit skips
        // the test framework's teardown in the forked copy.
        if (child == 0) {
            ::close(report[0]);
            cpu_set_t mask;
            CPU_ZERO(&mask);
            for (std::size_t i = 0; i < allowed; ++i) {
                CPU_SET(processors[i], &mask);
            }
            if (::sched_setaffinity(0, sizeof mask, &mask) != 0) {
                ::_exit(2);
            }
            std::atomic<bool> searching = true;
            std::atomic<int> most = 0;
            std::thread counter([&] {
                while (searching) {
                    most = std::max(most.load(), threadsOfThisProcess());
                    std::this_thread::yield();
                }
            });
            // Taken after the counter thread starts, so the counter is not counted as one of the
            // search's added threads.
            const int before = threadsOfThisProcess(); // this thread, the counter and any of the runtime's
            int found[2] = {0, 0};
            // Five rounds give the sampling thread more chances to catch the helpers while they
            // are alive; found[1] keeps the last round's hit count.
            for (int round = 0; round < 5; ++round) {
                found[1] = static_cast<int>(searchContents(dir.path(), "needle", true, false, kCap, 1000).size());
            }
            searching = false;
            counter.join();
            found[0] = std::max(0, most.load() - before);
            const bool written = ::write(report[1], found, sizeof found) == static_cast<ssize_t>(sizeof found);
            ::_exit(written ? 0 : 3);
        }
        ::close(report[1]);
        // The parent reads before waiting, so a child blocked on a full pipe cannot deadlock; -1
        // remains if nothing arrives.
        int got[2] = {-1, -1};
        const ssize_t received = ::read(report[0], got, sizeof got);
        ::close(report[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "2: the mask could not be set";
        ASSERT_EQ(received, static_cast<ssize_t>(sizeof got));
        // The calling thread searches too: helpers make up the rest of one thread a processor.
        EXPECT_LE(got[0], static_cast<int>(allowed) - 1);
        EXPECT_EQ(got[1], 40);
    }
}

struct ReadFigure {
    // Comes from the rchar line, or stays -1 if that line is missing.
    std::int64_t bytesRead = 0; // this process's, all threads together, with read(2) and its kin
    std::int64_t ownLength = 0; // what reading the figure read, counted by the next figure
};

// Reading /proc/self/io itself adds to rchar. The size of the text read is kept so the next
// figure's count can be corrected for it.
ReadFigure readFigureOfThisProcess()
{
    std::ifstream io("/proc/self/io");
    const std::string text((std::istreambuf_iterator<char>(io)), std::istreambuf_iterator<char>());
    ReadFigure figure{-1, static_cast<std::int64_t>(text.size())};
    const std::size_t at = text.find("rchar: ");
    if (at != std::string::npos) {
        figure.bytesRead = std::stoll(text.substr(at + 7));
    }
    return figure;
}

// Bytes this process read while `work` ran.
template <typename Work> std::int64_t bytesReadDuring(const Work& work)
{
    const ReadFigure before = readFigureOfThisProcess();
    work();
    // Subtracts the first reading's own read, which appears in the second figure; the second
    // reading's own read is not yet in its own figure.
    return readFigureOfThisProcess().bytesRead - before.bytesRead - before.ownLength;
}

TEST(ContentSearch, PipesDevicesAndGrowingFilesAreNeitherWaitedOnNorReadPastTheCap)
{
    TestDir dir;
    // A pipe nobody writes to: opening it to read would wait for a writer.
    const std::string idle = dir.makeFifo("specials/idle.txt");
    // A pipe that holds the needle: reading it would find it.
    const std::string fed = dir.makeFifo("specials/fed.txt");
    // Opening the fifo read-write gives it a writer without blocking, so "needle\n" sits in the
    // pipe.
    const int writer = ::open(fed.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "needle\n", 7), 7);
    // A device that never ends (/dev/zero's numbers).
    const std::string device = dir / "specials/zero.txt";
    // mknod of a character device usually needs privileges. When it fails, the idle fifo stands in
    // for it in the snippet loop, and the test skips at its end.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0644, ::makedev(1, 5)) == 0;
    // Unmeasured: the first search of a process reads what processors it may use.
    searchContents(dir / "specials", "needle", true, true, kCap, 250);

    EXPECT_LE(bytesReadDuring([&] {
                  EXPECT_TRUE(searchContents(dir / "specials", "needle", true, true, kCap, 250).empty());
              }),
              0)
        << "a pipe or the device was read";
    // Each special path is checked directly as well, and each must give nullopt.
    for (const std::string& path : {idle, fed, haveDevice ? device : idle}) {
        EXPECT_EQ(findFirstMatchSnippet(path, "needle"), std::nullopt) << path;
    }

    // Files that grow while they are searched, the needle only ever past the cap: one whose cap is within the
    // first read and one whose cap is past it.
    struct Growing {
        std::int64_t cap;
        std::string path;
    };
    const std::vector<Growing> growing = {{100, dir.makeFile("small/log.txt", std::string(100, 'x'))},
                                          {200'000, dir.makeFile("large/log.txt", std::string(200'000, 'x'))}};
    std::atomic<bool> writing = true;
    // Only writes, so it adds nothing to the process's read figure. The loop ends only when
    // writing turns false, which must happen before the jthread is destroyed, or its join would
    // wait forever.
    std::jthread appender([&] {
        std::vector<int> fds;
        for (const auto& file : growing) {
            fds.push_back(::open(file.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        }
        while (writing) {
            for (const int fd : fds) {
                [[maybe_unused]] const auto written = ::write(fd, "needle\n", 7);
            }
            std::this_thread::yield();
        }
        for (const int fd : fds) {
            ::close(fd);
        }
    });
    for (const auto& file : growing) {
        SCOPED_TRACE(file.cap);
        const std::string folder = file.path.substr(0, file.path.rfind('/'));
        for (int round = 0; round < 20; ++round) {
            // Twenty rounds against a file that keeps growing. Each may read at most one byte
            // beyond the file's cap, and must never reach the appended needles.
            EXPECT_LE(bytesReadDuring([&] {
                          EXPECT_TRUE(searchContents(folder, "needle", true, true, file.cap, 250).empty());
                      }),
                      file.cap + 1);
        }
    }
    // Without a cap of the caller's, a file is looked at up to the engine's own.
    EXPECT_LE(bytesReadDuring([&] { findFirstMatchSnippet(growing[1].path, "needle"); }),
              static_cast<std::int64_t>(ContentSearchEngine::kMaxBytesRead));
    // Stops the appender before the scope ends so its join can finish; the fifo's descriptor is
    // closed only after every search of it is done.
    writing = false;
    ::close(writer);
    if (!haveDevice) {
        GTEST_SKIP() << "no device node could be made here: only the pipes and growing files were searched";
    }
}

} // namespace
