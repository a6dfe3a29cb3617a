/*
 * Tests the Git status engine in two halves: parsePorcelainZ fed hand-built NUL-separated
 * porcelain records, and inspect run against real repositories made with the git command line. The
 * parser cases pin how a record's two status letters map to a GitFileStatus and how a status
 * spreads to each parent folder and the root by precedence. They also pin which records are
 * skipped and which count as dirty. The repository tests cover finding the root from a subfolder,
 * unborn and detached branches, linked work trees and the depth limit of the root search. They
 * also check that inspect runs no repository-configured code and ignores Git variables set in the
 * environment.
 */
#include "VexoTreskCore/Engine/GitDirectoryStatusEngine.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoProcessRunner.h"

namespace {

using GitDirectoryStatusEngine::inspect;
using GitDirectoryStatusEngine::parsePorcelainZ;
using vexo::test::TestDir;
using S = GitFileStatus;
using namespace std::string_literals;

// Checks the engine's own git path for execute permission; the repository tests skip when it
// fails.
bool gitAvailable()
{
    return ::access(GitDirectoryStatusEngine::kGitExecutable, X_OK) == 0;
}

// Runs git for the fixtures, with an identity and without the caller's Git variables.
VexoProcessResult git(const std::string& repo, std::vector<std::string> arguments)
{
    // Signing is turned off and the default branch fixed to main, so expectations hold whatever
    // the user's global Git config says; -C runs git inside repo.
    std::vector<std::string> full{"-c", "user.name=Test", "-c", "user.email=test@example.com", "-c",
                                  "commit.gpgsign=false", "-c", "init.defaultBranch=main", "-C", repo};
    full.insert(full.end(), arguments.begin(), arguments.end());
    VexoProcessRunner::EnvironmentChanges environment{{"GIT_DIR", std::nullopt}, {"GIT_WORK_TREE", std::nullopt},
                                                      {"GIT_INDEX_FILE", std::nullopt}};
    VexoProcessResult result = VexoProcessRunner::run("/usr/bin/git", full, std::nullopt, environment, true);
    // A failing git call fails the test and shows git's stderr, yet the result is still returned.
    EXPECT_EQ(result.exitCode, 0) << result.stderrString();
    return result;
}

TEST(GitPorcelainParser, Cases)
{
    const std::string root = "/repo";
    // Each case pairs raw porcelain data with its expected dirty count and path-to-status map. A
    // status climbs to every parent and the root, conflicted outranking modified and modified
    // outranking untracked. Rename and copy records consume the following old path. Copies and
    // type changes map to clean and are not dirty. Records too short or holding an invalid byte
    // are dropped, and a final record without its NUL is still parsed.
    struct Case {
        const char* label;
        std::string data;
        std::int64_t dirty;
        std::map<std::string, S> statuses;
    } cases[] = {
        {"empty", "", 0, {}},
        {"untracked folder", "?? build/\0"s, 1, {{"/repo/build", S::untracked}, {"/repo", S::untracked}}},
        {"nested and precedence",
         " M src/a/b.txt\0?? src/c.txt\0"s,
         2,
         {{"/repo/src/a/b.txt", S::modified},
          {"/repo/src/a", S::modified},
          {"/repo/src", S::modified},
          {"/repo", S::modified},
          {"/repo/src/c.txt", S::untracked}}},
        {"rename skips the old path", "R  new.txt\0old.txt\0"s, 1, {{"/repo/new.txt", S::renamed}, {"/repo", S::renamed}}},
        {"copy is clean but skips its old path", "C  copy.txt\0orig.txt\0 M z.txt\0"s, 1,
         {{"/repo/copy.txt", S::clean}, {"/repo/z.txt", S::modified}, {"/repo", S::modified}}},
        {"conflict reaches the root", "UU deep/er/x\0 M deep/y\0"s, 2,
         {{"/repo/deep/er/x", S::conflicted},
          {"/repo/deep/er", S::conflicted},
          {"/repo/deep", S::conflicted},
          {"/repo", S::conflicted},
          {"/repo/deep/y", S::modified}}},
        {"blanks and line breaks in names", " M with space.txt\0?? line\nbreak\0"s, 2,
         {{"/repo/with space.txt", S::modified}, {"/repo/line\nbreak", S::untracked}, {"/repo", S::modified}}},
        {"non-ASCII name", "A  d\xC3\xB6" "c/\xC3\xBC.txt\0"s, 1,
         {{"/repo/d\xC3\xB6" "c/\xC3\xBC.txt", S::added}, {"/repo/d\xC3\xB6" "c", S::added}, {"/repo", S::added}}},
        {"short and invalid records skipped", "?? \0 M\0M  bad\xFF\0!! ign.o\0\0 T t.txt\0"s, 0,
         {{"/repo/ign.o", S::ignored}, {"/repo/t.txt", S::clean}, {"/repo", S::ignored}}},
        {"no trailing NUL", " D gone.txt"s, 1, {{"/repo/gone.txt", S::deleted}, {"/repo", S::deleted}}},
    };
    for (const Case& c : cases) {
        // The root and branch name are passed through unchanged into the report.
        const GitDirectoryReport report = parsePorcelainZ(c.data, root, "main");
        EXPECT_EQ(report.repoRootPath, "/repo") << c.label;
        EXPECT_EQ(report.branchName, "main") << c.label;
        EXPECT_EQ(report.dirtyCount, c.dirty) << c.label;
        EXPECT_EQ(report.fileStatuses, c.statuses) << c.label;
    }
}

TEST(GitPorcelainParser, StatusLetters)
{
    struct Case {
        const char* xy;
        S status;
    } cases[] = {
        {"MM", S::modified}, {" M", S::modified}, {"AM", S::added},   {"AD", S::added},      {"DA", S::added},
        {"MD", S::deleted},  {" D", S::deleted},  {"RM", S::renamed}, {"UU", S::conflicted}, {"AU", S::conflicted},
        {"DU", S::conflicted}, {"AA", S::conflicted}, {"DD", S::conflicted}, {"T ", S::clean}, {" T", S::clean},
        {"??", S::untracked}, {"!!", S::ignored},
    };
    for (const Case& c : cases) {
        // Each status pair becomes a single record for a file named f.
        const std::string record = std::string(c.xy) + " f\0"s;
        const GitDirectoryReport report = parsePorcelainZ(record, "/r", "b");
        ASSERT_EQ(report.fileStatuses.count("/r/f"), 1u) << c.xy;
        EXPECT_EQ(report.fileStatuses.at("/r/f"), c.status) << c.xy;
        // Every status except clean and ignored counts as one dirty entry.
        const bool dirty = c.status != S::clean && c.status != S::ignored;
        EXPECT_EQ(report.dirtyCount, dirty ? 1 : 0) << c.xy;
    }
}

TEST(GitDirectoryStatus, NoRepository)
{
    if (!gitAvailable()) {
        GTEST_SKIP() << "git is not installed";
    }
    TestDir dir;
    dir.makeFolder("plain/sub");
    // With no repository above the folder, inspect returns nothing.
    EXPECT_FALSE(inspect(dir / "plain/sub").has_value());
}

TEST(GitDirectoryStatus, RepositoryReport)
{
    if (!gitAvailable()) {
        GTEST_SKIP() << "git is not installed";
    }
    TestDir dir;
    const std::string repo = dir.makeFolder("repo");
    git(repo, {"init", "-q"});

    // No commits yet: the branch command fails, so the branch is HEAD.
    dir.makeFile("repo/new file.txt", "x");
    auto unborn = inspect(repo);
    ASSERT_TRUE(unborn.has_value());
    // An unborn branch is reported as HEAD.
    EXPECT_EQ(unborn->branchName, "HEAD");
    EXPECT_EQ(unborn->fileStatuses.at(repo + "/new file.txt"), S::untracked);

    dir.makeFile("repo/src/a/b.txt", "one");
    dir.makeFile("repo/old.txt", "rename me");
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "init"});

    // Starting from a nested path ending in "." still resolves to the repository root; a clean
    // tree has no dirty entries and an empty status map, not even for the root.
    const auto clean = inspect(dir / "repo/src/a/.");
    ASSERT_TRUE(clean.has_value());
    EXPECT_EQ(*clean, (GitDirectoryReport{repo, "main", 0, {}}));

    dir.makeFile("repo/src/a/b.txt", "two");
    dir.makeFile("repo/src/c.txt", "new");
    dir.makeFolder("repo/build/out");
    // An untracked folder is reported as one entry for "build", not for its files.
    dir.makeFile("repo/build/out/x.o", "o");
    git(repo, {"mv", "old.txt", "renamed.txt"});
    const auto dirty = inspect(dir / "repo/src");
    ASSERT_TRUE(dirty.has_value());
    EXPECT_EQ(dirty->repoRootPath, repo);
    EXPECT_EQ(dirty->branchName, "main");
    // Four dirty entries: the modified b.txt, the untracked c.txt and build folder, and the staged
    // rename.
    EXPECT_EQ(dirty->dirtyCount, 4);
    // The root and src folders take modified over the untracked entries below them by precedence.
    const std::map<std::string, S> expected{
        {repo, S::modified},
        {repo + "/src", S::modified},
        {repo + "/src/a", S::modified},
        {repo + "/src/a/b.txt", S::modified},
        {repo + "/src/c.txt", S::untracked},
        {repo + "/build", S::untracked},
        {repo + "/renamed.txt", S::renamed},
    };
    EXPECT_EQ(dirty->fileStatuses, expected);

    git(repo, {"checkout", "-q", "--detach"});
    // A detached HEAD is reported as HEAD rather than a branch name.
    EXPECT_EQ(inspect(repo)->branchName, "HEAD");
}

TEST(GitDirectoryStatus, RootSearchStopsAfterTwentyFourFolders)
{
    if (!gitAvailable()) {
        GTEST_SKIP() << "git is not installed";
    }
    TestDir dir;
    const std::string repo = dir.makeFolder("repo");
    git(repo, {"init", "-q"});
    std::string deep = "repo";
    // The search covers the start folder and 23 of its parents, 24 folders in all, so the
    // repository is found from 23 levels down but not from 24.
    for (int level = 1; level <= 24; ++level) {
        deep += "/d";
        dir.makeFolder(deep);
        if (level == 23) {
            EXPECT_TRUE(inspect(dir / deep).has_value()) << "23 levels below";
        }
    }
    EXPECT_FALSE(inspect(dir / deep).has_value()) << "24 levels below";
}

TEST(GitDirectoryStatus, GitFileAsInLinkedWorkTrees)
{
    if (!gitAvailable()) {
        GTEST_SKIP() << "git is not installed";
    }
    TestDir dir;
    const std::string repo = dir.makeFolder("repo");
    git(repo, {"init", "-q"});
    dir.makeFile("repo/a.txt", "a");
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "init"});
    // A linked work tree has a .git file rather than a .git folder.
    git(repo, {"worktree", "add", "-q", "-b", "side", dir / "linked"});
    dir.makeFile("linked/extra.txt", "e");
    const auto report = inspect(dir / "linked");
    ASSERT_TRUE(report.has_value());
    // The root reported is the linked work tree itself, with its own branch.
    EXPECT_EQ(report->repoRootPath, dir / "linked");
    EXPECT_EQ(report->branchName, "side");
    EXPECT_EQ(report->fileStatuses.at(dir / "linked/extra.txt"), S::untracked);
}

// A repository that would run its own code on a plain `git status`: an fsmonitor hook and a clean filter,
// each leaving a marker file. Browsing it must run neither, and must not rewrite the index.
TEST(GitDirectoryStatus, RunsNoCodeFromTheRepository)
{
    if (!gitAvailable()) {
        GTEST_SKIP() << "git is not installed";
    }
    TestDir dir;
    const std::string repo = dir.makeFolder("repo");
    git(repo, {"init", "-q"});
    // Every .txt file goes through the "evil" clean filter.
    dir.makeFile("repo/.gitattributes", "*.txt filter=evil\n");
    dir.makeFile("repo/a.txt", "same content\n");
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "init"});

    const std::string filterMarker = dir / "filter-ran";
    const std::string monitorMarker = dir / "fsmonitor-ran";
    // The hook leaves a marker and exits 1.
    dir.makeFile("hook.sh", "#!/bin/sh\ntouch '" + monitorMarker + "'\nexit 1\n", 0755);
    git(repo, {"config", "core.fsmonitor", dir / "hook.sh"});
    // The clean filter leaves a marker and passes the content through with cat.
    git(repo, {"config", "filter.evil.clean", "sh -c \"touch '" + filterMarker + "'; cat\""});
    // Same content, new time: git must hash the file again, through the clean filter.
    const auto touchFile = [&](double seconds) { dir.setTimes("repo/a.txt", seconds); };

    // The fixture is hostile indeed: a plain status runs both.
    touchFile(1'800'000'000);
    // A plain status proves the fixture does run both pieces of code.
    git(repo, {"status", "--porcelain"});
    ASSERT_TRUE(dir.exists("filter-ran"));
    ASSERT_TRUE(dir.exists("fsmonitor-ran"));
    ::unlink(filterMarker.c_str());
    ::unlink(monitorMarker.c_str());

    // A fresh time again, so any rescan would have to hash the file through the filter.
    touchFile(1'900'000'000);
    // Index inode and mtime are recorded to prove later that inspect leaves the index alone.
    struct stat before {};
    ASSERT_EQ(::stat((dir / "repo/.git/index").c_str(), &before), 0);
    const auto report = inspect(repo);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->branchName, "main");
    EXPECT_FALSE(dir.exists("filter-ran"));
    EXPECT_FALSE(dir.exists("fsmonitor-ran"));
    EXPECT_FALSE(dir.exists("repo/.git/index.lock"));
    struct stat after {};
    ASSERT_EQ(::stat((dir / "repo/.git/index").c_str(), &after), 0);
    // An unchanged inode and modification time mean the index was neither replaced nor rewritten
    // in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the index was rewritten";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(GitDirectoryStatus, IgnoresInheritedGitVariables)
{
    if (!gitAvailable()) {
        GTEST_SKIP() << "git is not installed";
    }
    TestDir dir;
    const std::string repo = dir.makeFolder("repo");
    git(repo, {"init", "-q"});
    dir.makeFile("repo/u.txt", "u");
    const std::string elsewhere = dir.makeFolder("elsewhere");
    ::setenv("GIT_DIR", (elsewhere + "/.git").c_str(), 1);
    ::setenv("GIT_WORK_TREE", elsewhere.c_str(), 1);
    const auto report = inspect(repo);
    ::unsetenv("GIT_DIR");
    ::unsetenv("GIT_WORK_TREE");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->fileStatuses.count(repo + "/u.txt"), 1u);
}

} // namespace
