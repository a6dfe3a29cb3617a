// The argument list, the usage and version texts, and the exit-code table, through the built tool.
#include <gtest/gtest.h>

#include "CLITestSupport.h"
#include "TestSupport/TestDir.h"

namespace {

using cli_test::lines;
using cli_test::runCLI;

// Expected usage text, byte for byte. It goes to stdout both for help and, together with an error
// on stderr, for unknown words.
const std::string kUsage = "vexotresk \u2014 Vexora Native Pro Tresk CLI\n"
                           "\n"
                           "USAGE:\n"
                           "  vexotresk open [path]                    Open path in VexoTresk\n"
                           "  vexotresk dual <left> <right>            Open Dual-Pane view with left & right folders\n"
                           "  vexotresk diff <left> <right> [--hash]   Compare two directories (size+mtime or SHA-256)\n"
                           "  vexotresk sizes [path] [-a]              Recursive getdents64/statx folder sizes\n"
                           "  vexotresk space [path] [-a]              Ranked disk-usage breakdown with percentage shares\n"
                           "  vexotresk props [path]                   Explorer Properties (size, folder counts, chflags, POSIX)\n"
                           "  vexotresk find <query> [path] [--hidden] [--deep]  Parallel BFS file/folder search (includes ~/Library)\n"
                           "  vexotresk grep <query> [path]            Search text inside files (skips binaries & .git/node_modules)\n"
                           "  vexotresk hash <file>                    Compute MD5, SHA-1, and SHA-256 checksums\n"
                           "  vexotresk xattr <path> [--strip-quarantine]  Inspect xattrs or strip user.xdg.origin.url\n"
                           "  vexotresk clean-dsstore [path] [--dry-run]   Clean .DS_Store & ._* AppleDouble clutter\n"
                           "  vexotresk duplicates [path]              Find byte-identical SHA-256 duplicate files\n"
                           "  vexotresk ls-archive <archive>           List sanitized entries inside zip/tar/7z/rar\n"
                           "  vexotresk volumes                        List mounted volumes and capacity\n"
                           "  vexotresk version                        Print version\n";

TEST(CLIDispatch, UsageTextIsExact)
{
    const auto run = runCLI({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kUsage);
    EXPECT_EQ(run.err, "");

    // Descriptions start in column 44, except find (54), xattr and clean-dsstore (48).
    const auto usageLines = lines(run.out);
    // 18 lines: the title, a blank line, "USAGE:" and 15 command lines. The loop starts at index
    // 3, the first command line.
    ASSERT_EQ(usageLines.size(), 18u);
    for (std::size_t i = 3; i < usageLines.size(); ++i) {
        const std::string& line = usageLines[i];
        // Skips the two leading spaces, finds the first double space after the command syntax,
        // then the first non-space after it. The +1 makes the column 1-based.
        const std::size_t column = line.find_first_not_of(' ', line.find("  ", 2)) + 1;
        // Example: for the open line the gap ends at index 43, so the column is 44.
        const std::size_t expected = line.find(" find ") != std::string::npos                                   ? 54
                                     : (line.find(" xattr ") != std::string::npos || line.find("clean-") != std::string::npos) ? 48
                                                                                                                       : 44;
        EXPECT_EQ(column, expected) << line;
    }
}

// Command words are matched without regard to case. An unknown word is echoed lower-cased on
// stderr with status 2, and the usage still goes to stdout.
TEST(CLIDispatch, HelpVersionAndUnknownWords)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"help"}, 0, kUsage, ""},
        {{"HELP"}, 0, kUsage, ""},
        {{"-h"}, 0, kUsage, ""},
        {{"--help", "find"}, 0, kUsage, ""},
        {{"version"}, 0, "vexotresk 1.0.7 (Vexora Suite)\n", ""},
        {{"VERSION"}, 0, "vexotresk 1.0.7 (Vexora Suite)\n", ""},
        {{"-v"}, 0, "vexotresk 1.0.7 (Vexora Suite)\n", ""},
        {{"--version"}, 0, "vexotresk 1.0.7 (Vexora Suite)\n", ""},
        {{"Foo"}, 2, kUsage, "Unknown subcommand: foo\n"},
        {{"\xC3\x87IZ"}, 2, kUsage, "Unknown subcommand: \xC3\xA7iz\n"}, // "ÇIZ" lower-cased in the root locale
        {{"-a"}, 2, kUsage, "Unknown subcommand: -a\n"},
    };
    // Every case has at least one argument, so arguments[0] is always a valid label.
    for (const Case& c : cases) {
        const auto run = runCLI(c.arguments);
        const std::string label = c.arguments[0];
        EXPECT_EQ(run.status, c.status) << label;
        EXPECT_EQ(run.out, c.out) << label;
        EXPECT_EQ(run.err, c.err) << label;
    }
}

// A missing argument gives status 2, nothing on stdout, and only the command's own usage line on
// stderr.
TEST(CLIDispatch, MissingRequiredArgumentsPrintTheUsageLine)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"dual"}, "Usage: vexotresk dual <left-dir> <right-dir>\n"},
        {{"dual", "/tmp"}, "Usage: vexotresk dual <left-dir> <right-dir>\n"},
        {{"diff", "/tmp"}, "Usage: vexotresk diff <left-dir> <right-dir> [--hash]\n"},
        {{"ls-archive"}, "Usage: vexotresk ls-archive <archive.zip|.tar.gz|.7z|.rar>\n"},
        {{"find"}, "Usage: vexotresk find <query> [dir] [--hidden] [--deep]\n"},
        {{"find", "--deep"}, "Usage: vexotresk find <query> [dir] [--hidden] [--deep]\n"},
        {{"find", "", "/tmp"}, "Usage: vexotresk find <query> [dir] [--hidden] [--deep]\n"},
        {{"find", "-", "-a"}, "Usage: vexotresk find <query> [dir] [--hidden] [--deep]\n"},
        {{"grep"}, "Usage: vexotresk grep <query> [dir]\n"},
        {{"SEARCH"}, "Usage: vexotresk grep <query> [dir]\n"},
        {{"hash"}, "Usage: vexotresk hash <file>\n"},
        {{"xattr", "--strip-quarantine"}, ""}, // a positional argument is whatever stands there
        {{"xattr"}, "Usage: vexotresk xattr <path> [--strip-quarantine]\n"},
    };
    // An empty expected error only requires that the run does not fail with the usage status 2.
    for (const Case& c : cases) {
        const auto run = runCLI(c.arguments);
        if (c.err.empty()) {
            EXPECT_NE(run.status, 2) << c.arguments[0];
            continue;
        }
        EXPECT_EQ(run.status, 2) << c.arguments[0] << " " << c.arguments.size();
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CLIDispatch, PositionsAreFixedExceptForFind)
{
    // Fixture: one visible file and one hidden file containing or named after "needle", plus a
    // nested file named after it.
    vexo::test::TestDir dir;
    dir.makeFile("visible.txt", "needle here\n");
    dir.makeFile(".hidden-needle", "x");
    dir.makeFolder("sub");
    dir.makeFile("sub/needle-file", "x");

    // "sizes -a": "-a" is the path (a missing child of the current folder) and the option at once.
    auto run = runCLI({"sizes", "-a"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("Error: ")) << run.err;
    EXPECT_NE(run.err.find(dir.path() + "/-a"), std::string::npos) << run.err;

    // With an explicit "." first, the "-a" takes effect and the hidden file is listed.
    run = runCLI({"sizes", ".", "-a"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(".hidden-needle"), std::string::npos) << run.out;

    // "find -a needle": hidden files on, the current folder searched.
    run = runCLI({"find", "-a", "needle"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(dir.path() + "/.hidden-needle"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(dir.path() + "/sub/needle-file"), std::string::npos) << run.out;

    // "find needle sub --deep": the second non-option is the folder.
    run = runCLI({"find", "needle", "sub", "--deep"}, dir.path());
    EXPECT_EQ(run.status, 0);
    // A find result line is the full path indented by six spaces.
    EXPECT_EQ(lines(run.out).front(), "      " + dir.path() + "/sub/needle-file");

    // "grep -a needle": "-a" is the query and "needle" the folder, which does not exist.
    run = runCLI({"grep", "-a", "needle"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: " + dir.path() + "/needle: No such file or directory\n");
    EXPECT_EQ(run.out, "");
}

TEST(CLIDispatch, PathsResolveAgainstTheCurrentFolderAndHome)
{
    vexo::test::TestDir dir;
    dir.makeFolder("a/b");
    dir.makeFile("a/x.txt", "1");
    dir.makeFile("home/y.txt", "22");
    // "b/../x.txt" run from dir/a goes through the existing a/b and resolves to a/x.txt. The
    // report prints the resolved path.
    auto run = runCLI({"hash", "b/../x.txt"}, dir / "a");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out).front(), "File:    " + dir.path() + "/a/x.txt");

    // A leading "~" expands to HOME, which is set here to the fixture's home folder.
    run = runCLI({"hash", "~/y.txt"}, dir.path(), VexoProcessRunner::EnvironmentChanges{{"HOME", dir / "home"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lines(run.out).front(), "File:    " + dir.path() + "/home/y.txt");

    // HOME is given with a trailing slash, yet the printed path has none. Path is the second props
    // line, after Name.
    run = runCLI({"props", "~"}, dir.path(), VexoProcessRunner::EnvironmentChanges{{"HOME", dir / "home/"}});
    EXPECT_EQ(lines(run.out).at(1), "Path:       " + dir.path() + "/home");
}

// Each failure here gives status 1, nothing on stdout, and exactly one newline-terminated line on
// stderr that starts with "Error: ".
TEST(CLIDispatch, FailingOperationsEndWithTheirDescription)
{
    vexo::test::TestDir dir;
    dir.makeFile("notes.txt", "x");
    dir.makeFolder("folder");
    struct Case {
        std::vector<std::string> arguments;
    } cases[] = {
        {{"sizes", dir / "missing"}},
        {{"sizes", dir / "notes.txt"}},
        {{"hash", dir / "missing"}},
        {{"hash", dir / "folder"}},
        {{"ls-archive", dir / "notes.txt"}},
        {{"ls-archive", dir / "missing.zip"}},
        {{"xattr", dir / "missing", "--strip-quarantine"}},
    };
    // Every case has two arguments, so arguments[1] is always valid in the label.
    for (const Case& c : cases) {
        const auto run = runCLI(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments[0] << " " << c.arguments[1];
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("Error: ") && run.err.ends_with("\n") && lines(run.err).size() == 1)
            << run.err;
    }
}

} // namespace
