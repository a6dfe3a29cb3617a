// A command that could not do its job must not look as if it did: wrong paths, refused removals,
// damaged archives, unwritable output and unreadable folders end with status 1 and say why on standard
// error, and names never reach the terminal raw.
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "CLITestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/FileSystem.h"

namespace {

using cli_test::CLIRun;
using cli_test::lines;
using cli_test::runCLI;
using vexo::test::TestDir;

// The uid and gid 65534, the same numbers passed to setpriv below.
constexpr unsigned kNobody = 65534;

// The tool run as the unprivileged "nobody", where root would see no permission failure at all.
CLIRun runCLIAsNobody(const std::vector<std::string>& arguments, const std::string& workingDirectory)
{
    // setpriv drops to uid and gid 65534 and clears supplementary groups before starting the CLI;
    // the tests that call this skip unless they run as root.
    std::vector<std::string> all{"--reuid=65534", "--regid=65534", "--clear-groups", VEXOTRESK_CLI_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const VexoProcessResult result = VexoProcessRunner::run("/usr/bin/setpriv", all, workingDirectory, std::nullopt, true);
    // Maps the process result onto the CLIRun fields status, out and err.
    return {result.exitCode, result.stdoutData, result.stderrData};
}

TEST(CLITruthfulOutcomes, AMissingPathOrAFileWhereAFolderIsNeededIsAnError)
{
    TestDir dir;
    dir.makeFolder("folder");
    const std::string file = dir.makeFile("plain.txt", "text");
    const std::string missing = dir / "missing";
    struct Case {
        std::vector<std::string> arguments;
        std::string wrongPath;
        std::string reason;
    } cases[] = {
        {{"find", "x", missing}, missing, "No such file or directory"},
        {{"grep", "x", missing}, missing, "No such file or directory"},
        {{"duplicates", missing}, missing, "No such file or directory"},
        {{"space", missing}, missing, "No such file or directory"},
        {{"du", missing}, missing, "No such file or directory"},
        {{"clean-dsstore", missing}, missing, "No such file or directory"},
        {{"xattr", missing}, missing, "No such file or directory"},
        {{"props", missing}, missing, "No such file or directory"},
        {{"info", missing}, missing, "No such file or directory"},
        {{"diff", missing, dir / "folder"}, missing, "No such file or directory"},
        {{"diff", dir / "folder", missing}, missing, "No such file or directory"},
        {{"find", "x", file}, file, "Not a directory"},
        {{"duplicates", file}, file, "Not a directory"},
        {{"space", file}, file, "Not a directory"},
        {{"clean-dsstore", file}, file, "Not a directory"},
        {{"diff", file, dir / "folder"}, file, "Not a directory"},
    };
    for (const auto& c : cases) {
        const CLIRun run = runCLI(c.arguments, dir.path());
        EXPECT_EQ(run.status, 1) << c.arguments[0] << " " << c.wrongPath;
        // Every wrong path gives the same form, "Error: <path>: <reason>", on standard error and
        // nothing on standard output.
        EXPECT_EQ(run.err, "Error: " + c.wrongPath + ": " + c.reason + "\n") << c.arguments[0];
        EXPECT_EQ(run.out, "") << c.arguments[0];
    }
}

// Unlike find, which rejects a file with "Not a directory", grep searches a file it is given.
TEST(CLITruthfulOutcomes, GrepGivenAFileSearchesThatFile)
{
    TestDir dir;
    const std::string file = dir.makeFile("notes.txt", "first line\nthe needle is here\n");
    CLIRun run = runCLI({"grep", "needle", file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, file + "  |  L2: the needle is here\n");
    run = runCLI({"grep", "absent", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No matches for 'absent' in " + file + "\n");
}

TEST(CLITruthfulOutcomes, RefusedRemovalsAndMarksAreErrors)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the fixture to another user";
    }
    TestDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // The fixture belongs to root and is opened up for listing, so nobody can see .DS_Store but
    // not remove it.
    dir.makeFile("junk/.DS_Store", "junk");
    // Mode 0644 on a root-owned file lets nobody read it but not remove its attribute.
    dir.makeFile("marked/file.txt", "x", 0644);
    ASSERT_TRUE(dir.setXattr("marked/file.txt", vexo::fs::kOriginUrlAttribute, "https://example.org/f"));

    CLIRun run = runCLIAsNobody({"clean-dsstore", dir / "junk"}, dir.path());
    EXPECT_EQ(run.status, 1);
    // The summary still prints with a count of 0, while the refusal goes to standard error and
    // sets status 1.
    EXPECT_EQ(run.out, "Found/cleaned 0 .DS_Store / ._* file(s) (0 B)\n");
    EXPECT_EQ(run.err, "Error: " + dir.path() + "/junk/.DS_Store: Permission denied\n");
    EXPECT_TRUE(dir.exists("junk/.DS_Store"));

    run = runCLIAsNobody({"xattr", dir / "marked", "--strip-quarantine"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Stripped user.xdg.origin.url from 0 item(s).\n");
    // rfind at position 0 checks only the prefix; the system's reason text after it is not fixed.
    EXPECT_EQ(run.err.rfind("Error: " + dir.path() + "/marked/file.txt: removexattr('user.xdg.origin.url') failed: ", 0),
              0u)
        << run.err;
}

TEST(CLITruthfulOutcomes, StripCountsEveryItemThatLostAMark)
{
    TestDir dir;
    dir.makeFile("tree/origin.txt", "o");
    dir.makeFile("tree/referrer.txt", "r");
    dir.makeFile("tree/both.txt", "b");
    dir.makeFile("tree/none.txt", "n");
    ASSERT_TRUE(dir.setXattr("tree/origin.txt", vexo::fs::kOriginUrlAttribute, "https://example.org/o"));
    ASSERT_TRUE(dir.setXattr("tree/referrer.txt", vexo::fs::kReferrerUrlAttribute, "https://example.org/"));
    ASSERT_TRUE(dir.setXattr("tree/both.txt", vexo::fs::kOriginUrlAttribute, "https://example.org/b"));
    ASSERT_TRUE(dir.setXattr("tree/both.txt", vexo::fs::kReferrerUrlAttribute, "https://example.org/"));
    const CLIRun run = runCLI({"xattr", dir / "tree", "--strip-quarantine"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each item that lost any mark counts once: origin-only, referrer-only and both.txt make 3,
    // and none.txt is not counted.
    EXPECT_EQ(run.out, "Stripped user.xdg.origin.url from 3 item(s).\n");
    for (const char* name : {"tree/origin.txt", "tree/referrer.txt", "tree/both.txt"}) {
        // Both the origin and referrer attributes must be gone from all three files.
        EXPECT_TRUE(vexo::fs::listXattrs(dir / name).empty()) << name;
    }
}

TEST(CLITruthfulOutcomes, ADamagedArchiveIsAnError)
{
    TestDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"random.zip", std::string(3000, '\x5a')}, {"empty.zip", ""}, {"random.7z", std::string(3000, '\x37')}};
    for (const auto& c : cases) {
        const CLIRun run = runCLI({"ls-archive", dir.makeFile(c.name, c.bytes)});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err.rfind("Error: ", 0), 0u) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
    }
}

TEST(CLITruthfulOutcomes, AReportThatCannotBeWrittenIsAFailure)
{
    TestDir dir;
    const std::string file = dir.makeFile("f.txt", "content");
    // /dev/full accepts the redirect but fails every write with "No space left on device"; $0 is
    // the CLI path and $1 is the file.
    const VexoProcessResult result = VexoProcessRunner::run(
        "/bin/sh", {"-c", "\"$0\" hash \"$1\" > /dev/full", VEXOTRESK_CLI_PATH, file}, std::nullopt, std::nullopt, true);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stderrData, "Error: write error: No space left on device\n");
}

// Control characters in names, link targets and file content are shown as escapes: a name cannot set the
// terminal's title or split one entry over two lines.
TEST(CLITruthfulOutcomes, ControlCharactersAreShownAsEscapes)
{
    TestDir dir;
    // An escape sequence that sets the terminal title, ended by a BEL byte.
    const std::string title = "\x1b]0;owned\x07";
    dir.makeFile("tree/needle" + title + ".txt", "a needle and \x1b[31mred\x1b[0m\n");
    dir.makeFile("tree/needle\nsecond line.txt", "needle\n");
    dir.makeFile("tree/needle\xc2\x9b" "c1.txt", "needle\n");
    const std::string shownTitle = "\\x1b]0;owned\\x07";
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> expectedPieces;
    } cases[] = {
        {{"find", "needle", dir / "tree"},
         {"needle" + shownTitle + ".txt", "needle\\nsecond line.txt", "needle\\u009bc1.txt"}},
        {{"grep", "needle", dir / "tree"}, {"needle" + shownTitle + ".txt  |  L1: a needle and \\x1b[31mred\\x1b[0m"}},
        {{"space", dir / "tree"}, {"needle" + shownTitle + ".txt", "needle\\nsecond line.txt"}},
        {{"sizes", dir / "tree"}, {"needle" + shownTitle + ".txt"}},
        {{"duplicates", dir / "tree"}, {"needle\\nsecond line.txt"}},
    };
    for (const auto& c : cases) {
        const CLIRun run = runCLI(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments[0] << ": " << run.err;
        // Neither raw ESC, BEL nor carriage return may reach the output.
        for (const char raw : {'\x1b', '\x07', '\r'}) {
            EXPECT_EQ(run.out.find(raw), std::string::npos) << c.arguments[0];
        }
        EXPECT_EQ(run.out.find("\xc2\x9b"), std::string::npos) << c.arguments[0];
        for (const auto& piece : c.expectedPieces) {
            EXPECT_NE(run.out.find(piece), std::string::npos) << c.arguments[0] << " lacks " << piece;
        }
        for (const auto& line : lines(run.out)) {
            // A line starting with "second line" would mean the newline in a name went out raw.
            EXPECT_NE(line.rfind("second line", 0), 0u) << c.arguments[0] << ": an entry broke over two lines";
        }
    }
}

TEST(CLITruthfulOutcomes, DiffSaysWhatItCouldNotRead)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the fixture to another user";
    }
    TestDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.makeFile("L/open.txt", "o");
    dir.makeFile("L/private/secret.txt", "s");
    dir.makeFile("R/open.txt", "o");
    dir.makeFile("R/private/secret.txt", "s");
    ::chmod((dir / "L/private").c_str(), 0700);
    const CLIRun run = runCLIAsNobody({"diff", dir / "L", dir / "R"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Could not read 1 folder(s), the first: " + dir.path() + "/L/private\n");
    // The unreadable left side makes secret.txt look like it exists only on the right, so status 1
    // and the stderr line tell the user the comparison is incomplete.
    EXPECT_NE(run.out.find("[onlyRight] private/secret.txt"), std::string::npos) << run.out;
}

TEST(CLITruthfulOutcomes, FoldersThatCouldNotBeReadAreSaid)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the fixture to another user";
    }
    TestDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.makeFile("tree/open/a.txt", "same words");
    dir.makeFile("tree/open/b.txt", "same words");
    dir.makeFile("tree/private/c.txt", "same words");
    ::chmod((dir / "tree/private").c_str(), 0700);
    // Each command must end with this one line on standard error and status 1, while its normal
    // report still prints from what could be read.
    const std::string expected = "Could not read 1 folder(s), the first: " + dir.path() + "/tree/private\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string expectedOutStart;
    } cases[] = {
        {{"props", dir / "tree"}, "Name:       tree\n"},
        {{"grep", "words", dir / "tree"}, dir.path() + "/tree/open/"},
        {{"duplicates", dir / "tree"}, "SHA-256 "},
        {{"clean-dsstore", dir / "tree"}, "Found/cleaned 0 "},
        {{"find", "txt", dir / "tree"}, "      " + dir.path() + "/tree/open/"},
        {{"space", dir / "tree"}, "Disk Usage: " + dir.path() + "/tree \u2014 Total 20 B ("},
        {{"sizes", dir / "tree"}, "20 B       [DIR] open\n"},
    };
    for (const auto& c : cases) {
        const CLIRun run = runCLIAsNobody(c.arguments, dir.path());
        EXPECT_EQ(run.status, 1) << c.arguments[0];
        EXPECT_EQ(run.err, expected) << c.arguments[0];
        EXPECT_EQ(run.out.rfind(c.expectedOutStart, 0), 0u) << c.arguments[0] << ": " << run.out;
    }
}

// Below 4,096 bytes of path nothing is lost: walks go folder by folder and results are read by paths of
// any length.
TEST(CLITruthfulOutcomes, TreesDeeperThanTheLongestPathAreReadWhole)
{
    TestDir dir;
    // The nesting is built with mkdirat and openat relative to an open descriptor, because the
    // full path grows past the 4,096-byte limit that path-based calls accept.
    std::string deep = dir.makeFolder("tree");
    {
        int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string name(100, 'd');
        // If any level fails, fd becomes negative, the loop stops, and the ASSERT below reports
        // it.
        for (int level = 0; level < 60 && fd >= 0; ++level) {
            ::mkdirat(fd, name.c_str(), 0755);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            deep += "/" + name;
        }
        ASSERT_GE(fd, 0);
        for (const char* file : {"a.txt", "b.txt"}) {
            const int out = ::openat(fd, file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_EQ(::write(out, "a deep needle\n", 14), 14);
            ::close(out);
        }
        ::close(fd);
    }
    // 60 levels of "/" plus 100 characters add 6060 bytes, so the deepest path is over 6000.
    ASSERT_GT(deep.size(), 6000u);

    CLIRun run = runCLI({"grep", "needle", dir / "tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each of the two files has one matching line.
    EXPECT_EQ(lines(run.out).size(), 2u);
    EXPECT_NE(run.out.find(deep + "/a.txt  |  L1: a deep needle"), std::string::npos);

    run = runCLI({"duplicates", dir / "tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    // a.txt and b.txt have equal content, so they form a duplicate group.
    EXPECT_NE(run.out.find("  - " + deep + "/b.txt"), std::string::npos) << run.out.substr(0, 200);

    run = runCLI({"props", dir / "tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Below tree there are 60 nested folders and the 2 files.
    EXPECT_NE(run.out.find("Contains:   2 Files, 60 Folders"), std::string::npos) << run.out;

    run = runCLI({"diff", dir / "tree", dir / "tree", "--hash"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out).size(), 2u) << run.out.substr(0, 300);
    // Comparing the tree with itself by hash finds the 60 folders and 2 files identical (62), and
    // the report has two lines.
    EXPECT_NE(run.out.find("Identical: 62"), std::string::npos) << run.out.substr(0, 300);
}

// Size terms weigh a link by its own length, whichever reader read the folder.
TEST(CLITruthfulOutcomes, SizeTermsWeighLinksByTheirOwnLength)
{
    TestDir dir;
    dir.makeFile("tree/five.txt", "12345");
    // The link's target "abcde" is 5 bytes long, so its own size falls inside ">4 <6", the same as
    // five.txt.
    dir.makeSymlink("tree/link", "abcde");
    dir.makeFile("tree/empty.txt", "");
    CLIRun run = runCLI({"find", ">4 <6", dir / "tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(dir / "tree/five.txt"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(dir / "tree/link"), std::string::npos) << run.out;
    run = runCLI({"find", "<1", dir / "tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(dir / "tree/empty.txt"), std::string::npos) << run.out;
    // "<1" finds the empty file but not the link, whose own size is 5.
    EXPECT_EQ(run.out.find(dir / "tree/link"), std::string::npos) << run.out;
}

TEST(CLITruthfulOutcomes, FindSaysWhichCapStoppedIt)
{
    TestDir dir;
    std::string deep = "deep";
    // 26 levels of "d" put target.txt beyond the 24-level cap, while target-near.txt sits at the
    // top and is still found.
    for (int level = 0; level < 26; ++level) {
        deep += "/d";
    }
    dir.makeFile(deep + "/target.txt", "t");
    dir.makeFile("deep/target-near.txt", "t");
    CLIRun run = runCLI({"find", "target", dir / "deep"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Folders deeper than 24 levels were not searched; the result is incomplete.\n");
    EXPECT_NE(run.out.find("target-near.txt"), std::string::npos) << run.out;

    // 501 matching files, one more than the 500-match cap.
    for (int i = 0; i < 501; ++i) {
        dir.makeFile("many/match-" + std::to_string(i), "");
    }
    run = runCLI({"find", "match", dir / "many"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Stopped after 500 matches; the result is incomplete.\n");
    EXPECT_EQ(lines(run.out).size(), 501u) << "500 rows and the summary";
}

} // namespace
