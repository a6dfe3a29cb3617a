// The reports of find, grep, hash, xattr and duplicates, checked against find, the coreutils sums and
// sha256sum where they answer the same question.
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "CLITestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoBinaryLocator.h"

namespace {

using cli_test::lines;
using cli_test::runCLI;
using vexo::test::TestDir;

// Finds a system program and returns its standard output. A missing program fails the test and
// yields "", so later comparisons fail instead of crashing.
std::string tool(const std::string& name, const std::vector<std::string>& arguments)
{
    const auto path = VexoBinaryLocator::locate(name);
    EXPECT_TRUE(path) << name;
    return path ? VexoProcessRunner::run(*path, arguments, std::nullopt, std::nullopt, true).stdoutData : "";
}

// The first field of a coreutils sum line.
std::string digest(const std::string& sumTool, const std::string& file)
{
    const std::string line = tool(sumTool, {file});
    return line.substr(0, line.find(' '));
}

TEST(CLISearchReports, FindListsMatchesAndTheSummary)
{
    TestDir dir;
    dir.makeFolder("Quokka Photos");
    dir.makeFile("notes/quokka.txt", "x");
    dir.makeFile("notes/QUOKKA-2.md", "x");
    dir.makeFile("notes/other.txt", "x");
    // The hidden folder and node_modules are skipped by default, so only the other three quokka
    // entries should match.
    dir.makeFile(".hidden/quokka-secret", "x");
    dir.makeFile("node_modules/quokka-lib.js", "x");

    auto run = runCLI({"find", "quokka", dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    auto rows = lines(run.out);
    // Three matches plus the summary row.
    ASSERT_EQ(rows.size(), 4u) << run.out;
    // Match order is not fixed, so the rows are compared as a set with the summary left out.
    const std::set<std::string> matches(rows.begin(), rows.end() - 1);
    EXPECT_EQ(matches, (std::set<std::string>{"[DIR] " + dir / "Quokka Photos", "      " + dir / "notes/quokka.txt",
                                               "      " + dir / "notes/QUOKKA-2.md"}));
    // The entry count and timing vary, so only the shape of the summary is matched.
    EXPECT_TRUE(std::regex_match(rows.back(), std::regex("--- 3 match\\(es\\) \u00B7 \\d+ entries scanned in \\d+ms")))
        << rows.back();

    // GNU find agrees once hidden and noise folders are searched too ("--deep" turns hidden files on).
    run = runCLI({"find", "--deep", "quokka", dir.path()});
    rows = lines(run.out);
    std::set<std::string> ours;
    for (auto row = rows.begin(); row + 1 < rows.end(); ++row) {
        // Every row starts with a six-character kind column ("[DIR] " or six spaces), which
        // substr(6) drops to leave the path.
        ours.insert(row->substr(6));
    }
    // -mindepth 1 leaves out the root itself, and -iname with wildcards on both sides gives the
    // same case-insensitive substring match.
    const auto theirs = lines(tool("find", {dir.path(), "-mindepth", "1", "-iname", "*quokka*"}));
    EXPECT_EQ(ours, std::set<std::string>(theirs.begin(), theirs.end()));

    // "--caches" alone enters node_modules but still leaves hidden items out.
    run = runCLI({"find", "quokka", dir.path(), "--caches"});
    EXPECT_NE(run.out.find(dir / "node_modules/quokka-lib.js"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("quokka-secret"), std::string::npos) << run.out;
}

TEST(CLISearchReports, FindWithoutMatchesSaysSoOnOneLine)
{
    TestDir dir;
    dir.makeFile("a.txt", "x");
    const auto run = runCLI({"find", "Zebra", dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(run.out, std::regex("No matches for 'Zebra' in " + dir.path()
                                                     + " \\(\\d+ scanned in \\d+ms\\)\n")))
        << run.out;
}

TEST(CLISearchReports, GrepShowsTheFirstMatchingLine)
{
    TestDir dir;
    dir.makeFile("story.txt", "one\ntwo\nThe Quokka smiles\nquokka again\n");
    dir.makeFile("other.txt", "nothing here\n");
    // The .git folder and the image file also contain the word, but only story.txt may appear.
    dir.makeFile(".git/objects/x", "quokka\n");
    dir.makeFile("image.png", "quokka\n");
    auto run = runCLI({"search", "quokka", dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, dir / "story.txt" + "  |  L3: The Quokka smiles\n");

    run = runCLI({"grep", "zebra", dir.path()});
    EXPECT_EQ(run.out, "No matches for 'zebra' in " + dir.path() + "\n");
}

TEST(CLISearchReports, HashAgreesWithTheCoreutilsSums)
{
    TestDir dir;
    // An empty file must give the standard digests of empty input.
    const std::string empty = dir.makeFile("empty");
    auto run = runCLI({"hash", empty});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "File:    " + empty + "\n"
                       "Size:    0 B (0 bytes)\n"
                       "MD5:     d41d8cd98f00b204e9800998ecf8427e\n"
                       "SHA-1:   da39a3ee5e6b4b0d3255bfef95601890afd80709\n"
                       "SHA-256: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n");

    const std::string file = dir.makeFileOfSize("data.bin", 1'500'000);
    run = runCLI({"hash", file});
    const auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 5u);
    // 1,500,000 bytes shows as 1.5 MB, so sizes use 1000-based units.
    EXPECT_EQ(rows[1], "Size:    1.5 MB (1500000 bytes)");
    EXPECT_EQ(rows[2], "MD5:     " + digest("md5sum", file));
    EXPECT_EQ(rows[3], "SHA-1:   " + digest("sha1sum", file));
    EXPECT_EQ(rows[4], "SHA-256: " + digest("sha256sum", file));
}

TEST(CLISearchReports, XattrListsAndStripsDownloadMarks)
{
    TestDir dir;
    const std::string plain = dir.makeFile("plain.txt", "x");
    dir.makeFile("tree/a", "a");
    dir.makeFile("tree/sub/b", "b");
    // If user attributes cannot be set on this file system, the test is skipped rather than
    // failed.
    if (!dir.setXattr("tree", "user.xdg.origin.url", "https://example.org/x")
        || !dir.setXattr("tree/a", "user.xdg.origin.url", "https://example.org/a")
        || !dir.setXattr("tree/sub/b", "user.xdg.origin.url", "https://example.org/b")
        || !dir.setXattr("tree/a", "user.note", "hello")) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    auto run = runCLI({"xattr", plain});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No extended attributes on " + plain + "\n");

    run = runCLI({"xattr", dir / "tree/a"});
    // Attributes are listed by name with their value length: "hello" is 5 bytes and the origin URL
    // is 21.
    EXPECT_EQ(run.out, "user.note (5 B): hello\nuser.xdg.origin.url (21 B): https://example.org/a\n");

    run = runCLI({"xattr", dir / "tree", "--strip-quarantine"});
    EXPECT_EQ(run.status, 0);
    // The strip walks the folder itself, a and sub/b, giving 3 items; user.note is left on a.
    EXPECT_EQ(run.out, "Stripped user.xdg.origin.url from 3 item(s).\n");
    run = runCLI({"xattr", dir / "tree/a"});
    EXPECT_EQ(run.out, "user.note (5 B): hello\n");
}

TEST(CLISearchReports, DuplicatesGroupIdenticalFiles)
{
    TestDir dir;
    const std::string first = dir.makeFileOfSize("one/copy-a.bin", 1'000'000);
    const std::string second = dir.makeFileOfSize("two/copy-b.bin", 1'000'000);
    dir.makeFile("unique.txt", "only once");
    dir.makeFile("empty-1");
    // The two empty files are identical but form no reported group, so the output is a single
    // header with its two copies.
    dir.makeFile("empty-2");
    auto run = runCLI({"duplicates", dir.path()});
    ASSERT_EQ(run.status, 0);
    const auto rows = lines(run.out);
    ASSERT_EQ(rows.size(), 3u) << run.out;
    // The header shows the first 12 hex digits of the SHA-256 and an ellipsis, then the copy count
    // and size (1,000,000 bytes is 1.0 MB).
    EXPECT_EQ(rows[0], "SHA-256 " + digest("sha256sum", first).substr(0, 12) + "\u2026 | 2x 1.0 MB");
    const std::set<std::string> files(rows.begin() + 1, rows.end());
    EXPECT_EQ(files, (std::set<std::string>{"  - " + first, "  - " + second}));

    run = runCLI({"duplicates", dir / "one"});
    // Inside "one" the file has no twin, so nothing is grouped.
    EXPECT_EQ(run.out, "No duplicates found in " + dir / "one" + "\n");
}

} // namespace
