// Saving a quick-edited file keeps the file whole, checked on disk with the system's own tools: a chain
// of links, tags and an ACL on a 0640 file, hard links, and, as an unprivileged user, a read-only file and
// another user's file in a folder that user may write, and another user's file the group lets us write.
#include "VexoTreskCore/Engine/QuickTextEditorEngine.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoProcessRunner.h"

namespace {

using vexo::test::TestDir;

// The test binary run again as another user saves one file and exits: its output is the failure's text.
constexpr const char* kChildPathVariable = "VEXO_QUICK_SAVE_AS_CHILD_PATH";
constexpr const char* kChildTextVariable = "VEXO_QUICK_SAVE_AS_CHILD_TEXT";

// Runs during static initialization of every process started from this binary. In a normal run
// both variables are absent and it returns 0. In a child started by saveAsNobody, it saves the
// given text to the given path and writes any exception message to stdout, which the parent reads
// as the failure text.
int saveAsChildIfAsked()
{
    const char* path = std::getenv(kChildPathVariable);
    const char* text = std::getenv(kChildTextVariable);
    if (path == nullptr || text == nullptr) {
        return 0;
    }
    // The status becomes 1 only when save throws. _exit then ends the child with it, skipping
    // static destructors and never reaching GoogleTest's main.
    int status = 0;
    try {
        QuickTextEditorEngine::save(text, path);
    } catch (const std::exception& error) {
        const std::string message = error.what();
        // Writes the bare message with no newline, since the parent compares stdout with the exact
        // text.
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, message.data(), message.size());
        status = 1;
    }
    ::_exit(status);
}

// Holding the result in a namespace-scope constant makes the check run before main.
[[maybe_unused]] const int kQuickSaveChildRan = saveAsChildIfAsked();

// Serves as the child's user and group id and as the user named in the ACL entry.
constexpr unsigned kNobodyId = 65534;
// The only supplementary group given to the child in the group-write case, and the group assigned
// to the shared file.
constexpr unsigned kSharedGroup = 4242;

// Saves `text` to `path` in a child that runs as nobody, with `groups` as its only supplementary groups.
VexoProcessResult saveAsNobody(const std::string& path, const std::string& text, const std::string& groups)
{
    // readlink does not add a terminator, so the path is built from the returned length. A failed
    // call leaves an empty path after the expectation records the failure.
    std::vector<char> self(4096);
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    EXPECT_GT(length, 0);
    const std::string binary(self.data(), static_cast<std::size_t>(length > 0 ? length : 0));
    // setpriv sets the real and effective user and group ids, then clears or replaces the
    // supplementary groups, and finally runs this same binary, whose static initializer performs
    // the save.
    std::vector<std::string> arguments{"--reuid=" + std::to_string(kNobodyId), "--regid=" + std::to_string(kNobodyId)};
    arguments.push_back(groups.empty() ? std::string("--clear-groups") : "--groups=" + groups);
    arguments.push_back(binary);
    // The path and text travel in the environment, where saveAsChildIfAsked looks for them.
    const VexoProcessRunner::EnvironmentChanges environment{{kChildPathVariable, path}, {kChildTextVariable, text}};
    return VexoProcessRunner::run("/usr/bin/setpriv", arguments, std::nullopt, environment, true);
}

std::string toolOutput(const std::string& tool, const std::vector<std::string>& arguments)
{
    // A nonzero exit is recorded as a failure, but stdout is still returned so the caller's own
    // check also reports.
    const VexoProcessResult result = VexoProcessRunner::run(tool, arguments, std::nullopt, {}, true);
    EXPECT_EQ(result.exitCode, 0) << tool << ": " << result.stderrString();
    return result.stdoutString();
}

struct stat statOf(const std::string& path)
{
    struct stat info {};
    // Uses lstat, so a symbolic link is described itself rather than its target.
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Switching to another user needs root, so tests that start a child as nobody are skipped
// otherwise.
bool needsRootToSwitchUser() { return ::geteuid() != 0; }

TEST(QuickTextSaveGuards, WritesTheEndOfAChainOfLinksAndLeavesTheLinks)
{
    TestDir dir;
    const std::string real = dir.makeFile("real/notes.txt", "old", 0600);
    // The outer link points to the middle one by absolute path, and the middle one points to the
    // file by relative path. The save has to follow both kinds of hop.
    dir.makeSymlink("middle", "real/notes.txt");
    dir.makeSymlink("first", dir / "middle");
    QuickTextEditorEngine::save("new", dir / "first");
    EXPECT_TRUE(S_ISLNK(statOf(dir / "first").st_mode));
    EXPECT_TRUE(S_ISLNK(statOf(dir / "middle").st_mode));
    EXPECT_EQ(dir.readFile("real/notes.txt"), "new");
    // Only the real file changes, and it keeps its 0600 mode.
    EXPECT_EQ(statOf(real).st_mode & 07777, 0600u);
}

TEST(QuickTextSaveGuards, TheNewFileCarriesTheTagsOriginAndAclOfTheOldOne)
{
    TestDir dir;
    const std::string file = dir.makeFile("report.txt", "old", 0640);
    ASSERT_TRUE(dir.setXattr("report.txt", "user.xdg.tags", "Red,Work"));
    ASSERT_TRUE(dir.setXattr("report.txt", "user.xdg.origin.url", "https://example.org/report.txt"));
    // An extended ACL entry gives nobody read access, so the file's ACL holds more than the mode
    // bits can express.
    toolOutput("/usr/bin/setfacl", {"-m", "u:" + std::to_string(kNobodyId) + ":r", file});
    const std::string aclBefore = toolOutput("/usr/bin/getfacl", {"--omit-header", "--numeric", file});
    ASSERT_NE(aclBefore.find("user:65534:r--"), std::string::npos) << aclBefore;
    // The inode recorded before the save tells a replace, which brings a new inode, apart from a
    // write in place.
    const ino_t inodeBefore = statOf(file).st_ino;

    QuickTextEditorEngine::save("new text", file);

    EXPECT_EQ(dir.readFile("report.txt"), "new text");
    EXPECT_NE(statOf(file).st_ino, inodeBefore) << "an owner who may keep everything gets an atomic replace";
    EXPECT_EQ(statOf(file).st_mode & 07777, 0640u);
    // The replacement must carry the same ACL and user extended attributes, and keep mode 0640.
    EXPECT_EQ(toolOutput("/usr/bin/getfacl", {"--omit-header", "--numeric", file}), aclBefore);
    const std::string attributes = toolOutput("/usr/bin/getfattr", {"--dump", "--match=^user\\.", file});
    EXPECT_NE(attributes.find("user.xdg.tags=\"Red,Work\""), std::string::npos) << attributes;
    EXPECT_NE(attributes.find("user.xdg.origin.url=\"https://example.org/report.txt\""), std::string::npos)
        << attributes;
    // The pattern matches dot-prefixed names built from the file name, so any temporary left
    // behind would show up in the output.
    EXPECT_EQ(toolOutput("/usr/bin/find", {dir.path(), "-name", ".report.txt.*"}), "") << "no temporary left";
}

TEST(QuickTextSaveGuards, BothNamesOfAHardLinkedFileShowTheNewText)
{
    TestDir dir;
    const std::string first = dir.makeFile("first.txt", "old", 0644);
    // A second name on the same inode would be split off by a replace, so the save must write in
    // place. The inode stays the same, the link count stays 2, and both names show the new text.
    ASSERT_EQ(::link(first.c_str(), (dir / "second.txt").c_str()), 0);
    const ino_t inode = statOf(first).st_ino;
    QuickTextEditorEngine::save("shared new text", first);
    EXPECT_EQ(dir.readFile("first.txt"), "shared new text");
    EXPECT_EQ(dir.readFile("second.txt"), "shared new text");
    EXPECT_EQ(statOf(first).st_ino, inode);
    EXPECT_EQ(statOf(first).st_nlink, 2u);
    // A shorter text leaves nothing of the longer one behind.
    QuickTextEditorEngine::save("s", dir / "second.txt");
    EXPECT_EQ(dir.readFile("first.txt"), "s");
}

TEST(QuickTextSaveGuards, AFileTheUserMayNotWriteIsRefusedAlsoInAWritableFolder)
{
    if (needsRootToSwitchUser()) {
        GTEST_SKIP() << "needs root to run a child as another user";
    }
    struct Case {
        const char* what;
        unsigned owner;
        unsigned mode;
    };
    const Case cases[] = {
        {"the user's own read-only file", kNobodyId, 0444},
        {"another user's file", 0, 0644},
    };
    for (const Case& check : cases) {
        TestDir dir;
        // The test folder becomes 0755 so nobody can reach the shared subfolder. The subfolder is
        // 0777, so nobody could create a replacement in it, and the save must still refuse.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::string folder = dir.makeFolder("shared", 0777);
        const std::string file = dir.makeFile("shared/notes.txt", "old", check.mode);
        // The mode is set again after the ownership change, so the file ends with exactly the
        // case's owner and mode.
        ASSERT_EQ(::chown(file.c_str(), check.owner, check.owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), check.mode), 0);
        const struct stat before = statOf(file);

        const VexoProcessResult result = saveAsNobody(file, "replaced", "");

        // The child exits 1 with the exact message. The file keeps its content, inode, owner and
        // mode, and no other entry is left in the folder.
        EXPECT_EQ(result.exitCode, 1) << check.what << ": " << result.stderrString();
        EXPECT_EQ(result.stdoutString(), "write failed: Permission denied") << check.what;
        const struct stat after = statOf(file);
        EXPECT_EQ(dir.readFile("shared/notes.txt"), "old") << check.what;
        EXPECT_EQ(after.st_ino, before.st_ino) << check.what;
        EXPECT_EQ(after.st_uid, check.owner) << check.what;
        EXPECT_EQ(after.st_mode & 07777, check.mode) << check.what;
        EXPECT_EQ(toolOutput("/usr/bin/find", {folder, "-mindepth", "1", "-not", "-name", "notes.txt"}), "")
            << check.what << ": no temporary left";
    }
}

TEST(QuickTextSaveGuards, AnotherUsersFileTheGroupMayWriteKeepsItsOwner)
{
    if (needsRootToSwitchUser()) {
        GTEST_SKIP() << "needs root to run a child as another user";
    }
    TestDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    dir.makeFolder("team", 0777);
    const std::string file = dir.makeFile("team/plan.txt", "old plan", 0664);
    ASSERT_EQ(::chown(file.c_str(), 0, kSharedGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    ASSERT_TRUE(dir.setXattr("team/plan.txt", "user.xdg.tags", "Team"));
    const struct stat before = statOf(file);

    // nobody gets the file's group as its only supplementary group, so it may write through the
    // 0664 group bits without owning the file.
    const VexoProcessResult result = saveAsNobody(file, "new plan", std::to_string(kSharedGroup));

    EXPECT_EQ(result.exitCode, 0) << result.stdoutString() << result.stderrString();
    const struct stat after = statOf(file);
    EXPECT_EQ(dir.readFile("team/plan.txt"), "new plan");
    EXPECT_EQ(after.st_ino, before.st_ino) << "written into the same inode";
    // Writing in place keeps root as owner, the shared group, mode 0664 and the tag attribute. A
    // new file created by nobody would be owned by nobody.
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, kSharedGroup);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_NE(toolOutput("/usr/bin/getfattr", {"--dump", "--match=^user\\.", file}).find("user.xdg.tags=\"Team\""),
              std::string::npos);
}

TEST(QuickTextSaveGuards, AFourMegabyteTextIsReplacedWhole)
{
    TestDir dir;
    const std::string file = dir.makeFile("big.txt", "old", 0644);
    std::string text;
    text.reserve(static_cast<std::size_t>(QuickTextEditorEngine::maxEditableBytes));
    // Appends whole lines only while another 64 bytes still fit, so the text stays at or under
    // maxEditableBytes.
    while (text.size() + 64 <= static_cast<std::size_t>(QuickTextEditorEngine::maxEditableBytes)) {
        text += "The quick brown fox jumps over the lazy dog, line after line. \n";
    }
    QuickTextEditorEngine::save(text, file);
    EXPECT_EQ(dir.readFile("big.txt"), text);
    // Loading the saved file back shows that a text of this size also passes the load limit.
    EXPECT_EQ(QuickTextEditorEngine::load(file).text.size(), text.size());
}

} // namespace
