/*
 * Tests FileInspectorEngine's editing calls: permissions set singly and recursively, the locked
 * flag, the per-folder hidden list, extended attributes and quarantine marks, and colour tags.
 * Each test makes items in a TestDir, calls the engine, and checks the outcome through raw system
 * calls rather than the engine itself. Engine failures arrive as FileOperationError of kind
 * operationFailed, whose value is the message that operationFailure returns for comparison. Tests
 * about privilege chown items to kNobody and run the engine under runAsNobody, which returns 0
 * when its lambda returns true.
 */
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "InspectorTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace {

namespace engine = FileInspectorEngine;
using inspector_test::kNobody;
using inspector_test::runAsNobody;

// Masks with 07777 so only the permission and special bits are compared. The lstat result is
// unchecked, so a missing path reads as 0 from the zeroed struct.
unsigned modeOf(const std::string& path)
{
    struct stat info{};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// With size 0 lgetxattr reports the value's length, so an attribute with an empty value still
// counts as present; links are not followed.
bool hasAttribute(const std::string& path, const char* name) { return ::lgetxattr(path.c_str(), name, nullptr, 0) >= 0; }

// Returns the message of a thrown FileOperationError and also records a failure if its kind is not
// operationFailed. It returns "(no error)" when the body completes, and other exception types
// propagate.
template <typename Body>
std::string operationFailure(Body&& body)
{
    try {
        body();
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.kind(), FileOperationError::Kind::operationFailed);
        return error.value();
    }
    return "(no error)";
}

// Clears the immutable attribute when a test is done, whatever it asserted, so the folder can be removed.
struct Unlock {
    std::string path;
    ~Unlock()
    {
        // O_NOFOLLOW keeps a link from being opened in place of the item; a read-only descriptor
        // suffices for the flag ioctls.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Only the immutable bit is cleared; any other flags are written back unchanged, and
            // errors are ignored since this runs in a destructor.
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// ---- Permissions

TEST(FileInspectorEdits, PermissionBitsAreMaskedAndSpecialBitsKept)
{
    vexo::test::TestDir dir;
    const std::string file = dir.makeFile("tool");
    // Special bits such as setuid (04000) are kept.
    engine::setPosixPermissions(04755, file);
    EXPECT_EQ(modeOf(file), 04755u);
    // 0170640 carries file-type bits above 07777; they are dropped, leaving 0640. The "/./"
    // spelling of the path is accepted.
    engine::setPosixPermissions(0170640, dir.path() + "/./tool");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(operationFailure([&] { engine::setPosixPermissions(0644, dir / "missing"); }),
              "chmod failed: No such file or directory");
}

TEST(FileInspectorEdits, RecursivePermissionsReachHiddenItemsAndPackagesButNoLinks)
{
    vexo::test::TestDir dir;
    const std::string outside = dir.makeFile("keys/id_ed25519", "private", 0600);
    dir.makeFile("tree/a.txt");
    dir.makeFile("tree/.hidden-file");
    dir.makeFile("tree/Tool.app/Contents/Info.plist");
    dir.makeFolder("tree/.cache/deep");
    dir.makeSymlink("tree/key-link", outside);
    dir.makeSymlink("tree/folder-link", dir / "keys");

    // The folder, a.txt, .hidden-file, Tool.app, Contents, Info.plist, .cache, deep.
    EXPECT_EQ(engine::setPosixPermissionsRecursive(0750, dir / "tree"), 8);
    for (const char* item : {"tree", "tree/a.txt", "tree/.hidden-file", "tree/Tool.app/Contents/Info.plist", "tree/.cache/deep"}) {
        EXPECT_EQ(modeOf(dir / item), 0750u) << item;
    }
    EXPECT_EQ(modeOf(outside), 0600u);
    // The linked folder keeps its mode, which shows the folder link was not followed.
    EXPECT_EQ(modeOf(dir / "keys"), 0755u);
}

TEST(FileInspectorEdits, RecursivePermissionsSkipWhatCannotBeChanged)
{
    vexo::test::TestDir dir;
    const std::string tree = dir.makeFolder("tree");
    for (const char* name : {"tree/one", "tree/two", "tree/roots"}) {
        dir.makeFile(name);
    }
    for (const char* name : {"tree", "tree/one", "tree/two"}) {
        ASSERT_EQ(::chown((dir / name).c_str(), kNobody, kNobody), 0);
    }
    // Of the three files only tree, one and two belong to nobody, so 3 changes succeed and "roots"
    // is skipped without an error.
    EXPECT_EQ(runAsNobody(dir.path(), [&] { return engine::setPosixPermissionsRecursive(0700, tree) == 3; }), 0);
    EXPECT_EQ(modeOf(dir / "tree/two"), 0700u);
    EXPECT_EQ(modeOf(dir / "tree/roots"), 0644u);

    // When the folder itself cannot be changed, nothing below it is touched.
    ASSERT_EQ(::chown(tree.c_str(), 0, 0), 0);
    EXPECT_EQ(runAsNobody(dir.path(), [&] {
        return operationFailure([&] { engine::setPosixPermissionsRecursive(0777, tree); })
               == "chmod failed: Operation not permitted";
    }), 0);
    // tree/one still has its mode from the first run, which shows nothing below the refused folder
    // was changed.
    EXPECT_EQ(modeOf(dir / "tree/one"), 0700u);
}

// ---- Locked and hidden flags

TEST(FileInspectorEdits, LockedFlagIsTheImmutableAttribute)
{
    vexo::test::TestDir dir;
    const std::string file = dir.makeFile("locked.txt", "keep");
    // Declared before locking so the flag is cleared even when the test skips or fails, letting
    // TestDir remove the file.
    Unlock unlock{file};
    try {
        engine::setLocked(true, file);
    } catch (const FileOperationError& error) {
        GTEST_SKIP() << "this file system or process cannot lock files: " << error.value();
    }
    EXPECT_TRUE(engine::inspect(file).isLocked);
    // An immutable file cannot be opened for writing, even by root, and open fails with EPERM.
    EXPECT_LT(::open(file.c_str(), O_WRONLY | O_CLOEXEC), 0);
    EXPECT_EQ(errno, EPERM);
    engine::setLocked(true, file); // already locked: written again all the same
    engine::setLocked(false, file);
    EXPECT_FALSE(engine::inspect(file).isLocked);
}

TEST(FileInspectorEdits, LockingNeedsThePrivilege)
{
    vexo::test::TestDir dir;
    const std::string file = dir.makeFile("mine.txt");
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    Unlock unlock{file};
    EXPECT_EQ(runAsNobody(dir.path(), [&] {
        // Either message is accepted, depending on whether the file system supports the attribute
        // at all.
        const std::string message = operationFailure([&] { engine::setLocked(true, file); });
        // Without CAP_LINUX_IMMUTABLE; a file system without the attribute refuses the call instead.
        return message == "chflags failed: Operation not permitted"
               || message == "chflags failed: Inappropriate ioctl for device";
    }), 0);
    EXPECT_FALSE(engine::inspect(file).isLocked);
}

TEST(FileInspectorEdits, FlagErrors)
{
    vexo::test::TestDir dir;
    dir.makeSymlink("link", "target");
    dir.makeFifo("pipe");
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { engine::setLocked(true, dir / "missing"); }, "lstat failed: No such file or directory"},
        {[&] { engine::setHiddenFlag(true, dir / "missing"); }, "lstat failed: No such file or directory"},
        {[&] { engine::setLocked(true, dir / "link"); }, "chflags failed: Operation not supported"},
        {[&] { engine::setLocked(true, dir / "pipe"); }, "chflags failed: Operation not supported"},
    };
    // A missing item fails at the lstat step; links and pipes are refused with "Operation not
    // supported".
    for (const auto& c : cases) {
        EXPECT_EQ(operationFailure(c.call), c.message);
    }
}

TEST(FileInspectorEdits, HiddenFlagEditsOnlyTheItemsLine)
{
    vexo::test::TestDir dir;
    dir.makeFile("notes.txt");
    // The list holds one name per line. A CRLF line and "notes.txt.bak", which only starts with
    // the name, must survive every edit.
    dir.makeFile(".hidden", "other\r\nnotes.txt.bak\n");
    engine::setHiddenFlag(true, dir / "notes.txt");
    EXPECT_EQ(dir.readFile(".hidden"), "other\r\nnotes.txt.bak\nnotes.txt\n");
    EXPECT_TRUE(engine::inspect(dir / "notes.txt").isHiddenFlag);
    // Hiding an already hidden item adds no second line.
    engine::setHiddenFlag(true, dir / "notes.txt");
    EXPECT_EQ(dir.readFile(".hidden"), "other\r\nnotes.txt.bak\nnotes.txt\n");
    engine::setHiddenFlag(false, dir / "notes.txt");
    EXPECT_EQ(dir.readFile(".hidden"), "other\r\nnotes.txt.bak\n");
    EXPECT_FALSE(engine::inspect(dir / "notes.txt").isHiddenFlag);

    // Without a list, showing an item writes nothing; hiding one starts the list.
    dir.makeFile("sub/item");
    engine::setHiddenFlag(false, dir / "sub/item");
    EXPECT_FALSE(dir.exists("sub/.hidden"));
    engine::setHiddenFlag(true, dir / "sub/item");
    EXPECT_EQ(dir.readFile("sub/.hidden"), "item\n");
}

// The hidden list lives in the folder's .hidden file, not in the item, so it can still be edited
// while the item is immutable.
TEST(FileInspectorEdits, HiddenAndLockedFlagsAreIndependent)
{
    vexo::test::TestDir dir;
    const std::string file = dir.makeFile("both");
    Unlock unlock{file};
    try {
        engine::setLocked(true, file);
    } catch (const FileOperationError& error) {
        GTEST_SKIP() << "this file system or process cannot lock files: " << error.value();
    }
    engine::setHiddenFlag(true, file);
    engine::setHiddenFlag(false, file);
    const auto report = engine::inspect(file);
    EXPECT_TRUE(report.isLocked);
    EXPECT_FALSE(report.isHiddenFlag);
}

TEST(FileInspectorEdits, HiddenListThatCannotBeReadWholeIsNotRewritten)
{
    vexo::test::TestDir dir;
    dir.makeFile("item");
    dir.makeFolder(".hidden");
    // A .hidden that is a folder cannot be read as a list, so the call fails with EINVAL instead
    // of overwriting it.
    EXPECT_EQ(operationFailure([&] { engine::setHiddenFlag(true, dir / "item"); }), "chflags failed: Invalid argument");
}

// ---- Attributes and quarantine

TEST(FileInspectorEdits, RemoveAttribute)
{
    vexo::test::TestDir dir;
    const std::string file = dir.makeFile("item");
    if (!dir.setXattr("item", "user.note", "x")) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    engine::removeExtendedAttribute("user.note", file);
    EXPECT_FALSE(hasAttribute(file, "user.note"));
    // Removing an attribute that is no longer there fails with ENODATA, and the message names the
    // attribute.
    EXPECT_EQ(operationFailure([&] { engine::removeExtendedAttribute("user.note", file); }),
              "removexattr('user.note') failed: No data available");
}

TEST(FileInspectorEdits, StripQuarantineOfOneItem)
{
    vexo::test::TestDir dir;
    const std::string clean = dir.makeFile("clean");
    const std::string marked = dir.makeFile("marked");
    if (!dir.setXattr("marked", "user.xdg.origin.url", "") || !dir.setXattr("marked", "user.xdg.referrer.url", "r")) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    // The result counts items changed, not attributes, so removing two marks from one item returns
    // 1. An origin mark with an empty value still counts.
    EXPECT_EQ(engine::stripQuarantine(clean, false), 0);
    EXPECT_EQ(engine::stripQuarantine(marked, true), 1);
    EXPECT_FALSE(hasAttribute(marked, "user.xdg.origin.url"));
    EXPECT_FALSE(hasAttribute(marked, "user.xdg.referrer.url"));
}

TEST(FileInspectorEdits, StripQuarantineFailureNamesTheAttribute)
{
    vexo::test::TestDir dir;
    // The file is root's, so nobody may not remove its user attribute and gets EACCES.
    const std::string file = dir.makeFile("roots", "", 0644);
    if (!dir.setXattr("roots", "user.xdg.origin.url", "https://example.org")) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    EXPECT_EQ(runAsNobody(dir.path(), [&] {
        return operationFailure([&] { engine::stripQuarantine(file, false); })
               == "removexattr('user.xdg.origin.url') failed: Permission denied";
    }), 0);
    EXPECT_TRUE(hasAttribute(file, "user.xdg.origin.url"));
}

TEST(FileInspectorEdits, StripQuarantineOfAMissingItemFails)
{
    vexo::test::TestDir dir;
    for (const bool recursive : {false, true}) {
        // Both modes report the same lstat failure, with the path quoted.
        EXPECT_EQ(operationFailure([&] { engine::stripQuarantine(dir / "missing", recursive); }),
                  "lstat('" + dir / "missing" + "') failed: No such file or directory");
    }
}

TEST(FileInspectorEdits, StripQuarantineBelowAFolderStaysInsideIt)
{
    vexo::test::TestDir dir;
    const std::string outside = dir.makeFile("elsewhere/download");
    const char* inside[] = {"tree/a", "tree/.b", "tree/sub/c", "tree/.cache/d", "tree/App.app/Contents/e"};
    for (const char* item : inside) {
        dir.makeFile(item);
    }
    dir.makeSymlink("tree/link", outside);
    dir.makeSymlink("tree/folder-link", dir / "elsewhere");
    bool supported = dir.setXattr("elsewhere/download", "user.xdg.origin.url", "u");
    for (const char* item : inside) {
        supported = supported && dir.setXattr(item, "user.xdg.origin.url", "u");
    }
    if (!supported) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    // Five items inside are counted; neither link is followed, so the outside file keeps its mark.
    EXPECT_EQ(engine::stripQuarantine(dir / "tree", true), 5);
    for (const char* item : inside) {
        EXPECT_FALSE(hasAttribute(dir / item, "user.xdg.origin.url")) << item;
    }
    EXPECT_TRUE(hasAttribute(outside, "user.xdg.origin.url"));
    // A second pass finds no marks left and returns 0.
    EXPECT_EQ(engine::stripQuarantine(dir / "tree", true), 0);
}

// ---- Tags

TEST(FileInspectorEdits, ToggleTagByColour)
{
    vexo::test::TestDir dir;
    const std::string file = dir.makeFile("item");
    struct Case {
        std::vector<std::string> before;
        FinderTagColor color;
        std::vector<std::string> after;
    } cases[] = {
        {{"Work", "Red"}, FinderTagColor::red, {"Work"}},
        {{"Work"}, FinderTagColor::red, {"Work", "Red"}},
        {{}, FinderTagColor::gray, {"Gray"}},
        {{"kırmızı"}, FinderTagColor::red, {}},
        {{"Red", "Kırmızı", "Blue"}, FinderTagColor::red, {"Kırmızı", "Blue"}},
        {{"Mavi", "Green"}, FinderTagColor::blue, {"Green"}},
    };
    for (const auto& c : cases) {
        try {
            // std::system_error here means the file system keeps no user attributes, so the test
            // is skipped.
            engine::setFinderTags(c.before, file);
        } catch (const std::system_error&) {
            GTEST_SKIP() << "no user attributes on this file system";
        }
        EXPECT_EQ(engine::toggleFinderTag(c.color, file), c.after);
        EXPECT_EQ(engine::inspect(file).finderTags, c.after);
        // An empty list leaves no attribute behind.
        EXPECT_EQ(hasAttribute(file, "user.xdg.tags"), !c.after.empty());
    }
}

TEST(FileInspectorEdits, TagWritesOnVanishedItemsThrow)
{
    vexo::test::TestDir dir;
    // Tag writes on a missing item throw std::system_error, not FileOperationError.
    EXPECT_THROW(engine::toggleFinderTag(FinderTagColor::red, dir / "gone"), std::system_error);
    EXPECT_THROW(engine::setFinderTags({}, dir / "gone"), std::system_error);
}

} // namespace
