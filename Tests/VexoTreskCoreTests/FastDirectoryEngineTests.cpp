/*
 * Exercises FastDirectoryEngine::listDirectory against real folders built by TestDir, and checks
 * each row's fields: hidden marks, packages, symbolic links, kinds and extensions, sizes,
 * permissions, dates, and the tags and download marks read from extended attributes. Each test
 * builds its own temporary folder, lists it, and looks rows up by name with find, so the checks do
 * not depend on the listing's order except where order is the subject. Tests that need a refused
 * system call or another user fork a child, make the change there and report through its exit
 * status, so the test process keeps its own privileges and calls. Tests skip when the file system
 * takes no user attributes or when a root-only step is impossible.
 */
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/MimeTypes.h"

namespace {

using FastDirectoryEngine::listDirectory;
using vexo::test::TestDir;

// A linear search by exact name. It returns a pointer into rows, which is valid only while that
// vector lives unchanged, or nullptr when no row has the name.
const FileEntry* find(const std::vector<FileEntry>& rows, const std::string& name)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&](const FileEntry& row) { return row.name() == name; });
    return it == rows.end() ? nullptr : &*it;
}

// Keeps the rows' order, so comparing the result with a vector checks order as well as membership.
std::vector<std::string> names(const std::vector<FileEntry>& rows)
{
    std::vector<std::string> result;
    for (const auto& row : rows) {
        result.push_back(row.name());
    }
    return result;
}

TEST(FastDirectoryListing, EmptyMissingAndNonFolder)
{
    TestDir dir;
    dir.makeFolder("empty");
    dir.makeFile("file.txt", "x");
    // The second argument includes hidden items and the third treats packages as folders, as the
    // later tests show by varying them.
    EXPECT_TRUE(listDirectory(dir / "empty", false, false).empty());

    // The error number is read from the std::system_error's code, so a missing path must throw
    // ENOENT and a regular file ENOTDIR rather than giving an empty list.
    const struct {
        const char* path;
        int errorNumber;
    } cases[] = {{"missing", ENOENT}, {"file.txt", ENOTDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            listDirectory(dir / c.path, true, false);
            // Reached only when listDirectory returns instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), c.errorNumber);
        }
    }
}

TEST(FastDirectoryListing, HiddenItems)
{
    TestDir dir;
    dir.makeFile(".env", "SECRET=1");
    dir.makeFile("listed.txt");
    dir.makeFile("shown.txt");
    // .hidden holds names, one per line, that count as hidden. With hidden items off only
    // shown.txt remains: .env and .hidden start with a dot, and listed.txt is named in .hidden.
    dir.makeFile(".hidden", "listed.txt\n");

    EXPECT_EQ(names(listDirectory(dir.path(), false, false)), std::vector<std::string>{"shown.txt"});

    const auto all = listDirectory(dir.path(), true, false);
    const struct {
        const char* name;
        bool hidden;
    } cases[] = {{".env", true}, {"listed.txt", true}, {".hidden", true}, {"shown.txt", false}};
    // The count shows that nothing beyond the four files appears, and that hidden rows come back
    // flagged rather than dropped.
    EXPECT_EQ(all.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileEntry* row = find(all, c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->isHidden(), c.hidden);
    }
}

TEST(FastDirectoryListing, PackagesAndFolders)
{
    TestDir dir;
    // 0750 is not the usual default, so the permission check at the end shows that the folder's
    // own mode is read.
    dir.makeFolder("Tool.app", 0750);
    // The 5000-byte file inside makes sure a package row does not report the size of its contents.
    dir.makeFile("Tool.app/Contents/binary", std::string(5000, 'x'));
    // A dotted name that is not a package. It is a folder with no extension whichever way packages
    // are treated.
    dir.makeFolder("photos.2024");

    // Treating packages as folders turns Tool.app into a folder with no extension and the kind
    // Folder, but isPackage stays true. Without that option the row is a non-folder whose kind is
    // its extension in capitals.
    const struct {
        bool treatPackagesAsFolders;
        const char* name;
        bool isDirectory;
        bool isPackage;
        const char* extension;
        const char* kind;
    } cases[] = {
        {false, "Tool.app", false, true, "app", "APP"},
        {true, "Tool.app", true, true, "", "Folder"},
        {false, "photos.2024", true, false, "", "Folder"},
        {true, "photos.2024", true, false, "", "Folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.treatPackagesAsFolders ? " as folder" : " as package"));
        const auto rows = listDirectory(dir.path(), false, c.treatPackagesAsFolders);
        const FileEntry* row = find(rows, c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->isDirectory(), c.isDirectory);
        EXPECT_EQ(row->isPackage(), c.isPackage);
        EXPECT_EQ(row->fileExtension(), c.extension);
        EXPECT_EQ(row->kindDescription(), c.kind);
        // A folder has no file size of its own, whatever the file system reports for it.
        EXPECT_EQ(row->sizeBytes(), 0);
    }
    const auto rows = listDirectory(dir.path(), false, false);
    // Listed with packages kept as packages. The value holds only the permission bits, with no
    // file-type bits.
    EXPECT_EQ(find(rows, "Tool.app")->posixPermissions(), 0750);
}

TEST(FastDirectoryListing, SymbolicLinks)
{
    TestDir dir;
    dir.makeFolder("real");
    dir.makeFile("real/inside.txt", "0123456789");
    dir.makeFolder("Tool.app");
    dir.makeSymlink("to-folder", "real");
    dir.makeSymlink("to-folder.d", "real");
    dir.makeSymlink("to-package.app", "Tool.app");
    // A relative target that leaves the folder is kept as written. The row reports the link text,
    // not a resolved path.
    dir.makeSymlink("relative", "../elsewhere/file.txt");
    // A dangling link still gets a row, and it keeps the extension of its own name.
    dir.makeSymlink("dangling.txt", "missing.txt");
    dir.makeSymlink("to-file.txt", "real/inside.txt");

    const auto rows = listDirectory(dir.path(), false, false);
    // Only links to plain folders become folder rows. A link to a package stays a non-folder row,
    // yet the check after the loop shows it is still a package, and it keeps its app extension.
    // Every link gets the same fixed kind text.
    const struct {
        const char* name;
        const char* target;
        bool folderRow; // a link to a folder is listed as one, with its link mark; nothing is measured through it
        const char* extension;
    } cases[] = {
        {"to-folder", "real", true, ""},
        {"to-folder.d", "real", true, ""},
        {"to-package.app", "Tool.app", false, "app"},
        {"relative", "../elsewhere/file.txt", false, ""},
        {"dangling.txt", "missing.txt", false, "txt"},
        {"to-file.txt", "real/inside.txt", false, "txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileEntry* row = find(rows, c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isSymlink());
        EXPECT_EQ(row->isDirectory(), c.folderRow);
        EXPECT_EQ(row->symlinkTarget(), c.target);
        EXPECT_EQ(row->kindDescription(), "Alias / Symlink");
        EXPECT_EQ(row->fileExtension(), c.extension);
        if (c.folderRow) {
            EXPECT_EQ(row->sizeBytes(), 0) << "not the length of the link's target text";
        }
    }
    EXPECT_TRUE(find(rows, "to-package.app")->isPackage());
    // The link's target folder is listed as an ordinary row with no link target.
    EXPECT_FALSE(find(rows, "real")->isSymlink());
    EXPECT_EQ(find(rows, "real")->symlinkTarget(), std::nullopt);
}

TEST(FastDirectoryListing, KindAndExtension)
{
    TestDir dir;
    dir.makeFile("Makefile");
    dir.makeFile("archive.TAR");
    dir.makeFile("data.zzqxw");
    dir.makeFile(".profile");
    // A FIFO with an unknown extension gets the same kind as a regular file with that extension,
    // so the kind of a non-folder comes from the name, not the file type.
    dir.makeFifo("pipe.zzqxw");

    // Hidden items are included so that .profile is listed.
    const auto rows = listDirectory(dir.path(), true, false);
    // Extensions come back lower-cased, so archive.TAR gives tar. A name whose only dot is its
    // first character has no extension. A name with no extension is a Document, and an unknown
    // extension's kind is the extension in capitals.
    const struct {
        const char* name;
        const char* extension;
        std::string kind;
    } cases[] = {
        {"Makefile", "", "Document"},
        // The type's description when the MIME database knows the extension, else the extension itself.
        {"archive.TAR", "tar", vexo::mime::descriptionForFileName("archive.TAR").value_or("TAR")},
        {"data.zzqxw", "zzqxw", "ZZQXW"},
        {".profile", "", "Document"},
        {"pipe.zzqxw", "zzqxw", "ZZQXW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileEntry* row = find(rows, c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->fileExtension(), c.extension);
        EXPECT_EQ(row->kindDescription(), c.kind);
        EXPECT_FALSE(row->isDirectory());
    }
}

TEST(FastDirectoryListing, RowFields)
{
    TestDir dir;
    dir.makeFile("notes.txt", std::string(1234, 'n'), 0640);
    // The half second checks that modification times keep sub-second precision.
    dir.setTimes("notes.txt", 1'700'000'000.5);
    dir.makeFolder("sub");

    // The path carries ./ and .. parts, yet the ids and urls checked below are the plain dir /
    // name, so the folder path is normalised before rows are built.
    const auto rows = listDirectory(dir.path() + "/./sub/..", false, false);
    ASSERT_EQ(rows.size(), 2u);
    // Every field the listing does not fill keeps its default: clean git status, no measured
    // folder size, no archive or snippet data, and no marks.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name());
        EXPECT_EQ(row.id(), dir / row.name());
        EXPECT_EQ(row.url(), dir / row.name());
        EXPECT_EQ(row.gitStatus(), GitFileStatus::clean);
        EXPECT_EQ(row.calculatedFolderBytes(), std::nullopt);
        EXPECT_FALSE(row.isVirtualArchiveEntry());
        EXPECT_EQ(row.archiveURL(), std::nullopt);
        EXPECT_EQ(row.archiveInnerPath(), std::nullopt);
        EXPECT_EQ(row.contentMatchSnippet(), std::nullopt);
        EXPECT_FALSE(row.hasQuarantine());
        EXPECT_TRUE(row.finderTags().empty());
    }
    const FileEntry* notes = find(rows, "notes.txt");
    EXPECT_EQ(notes->sizeBytes(), 1234);
    EXPECT_EQ(notes->posixPermissions(), 0640);
    ASSERT_TRUE(notes->modifiedAt());
    EXPECT_DOUBLE_EQ(notes->modifiedAt()->unixSeconds(), 1'700'000'000.5);
    // A creation date only where the file system records one.
    EXPECT_EQ(notes->createdAt().has_value(), vexo::fs::stat(dir / "notes.txt")->created.has_value());
    const FileEntry* sub = find(rows, "sub");
    EXPECT_TRUE(sub->isDirectory());
    // A folder row's size is 0, whatever the file system reports for it.
    EXPECT_EQ(sub->sizeBytes(), 0);
    EXPECT_EQ(sub->fileExtension(), "");
}

TEST(FastDirectoryListing, TagsAndQuarantine)
{
    TestDir dir;
    dir.makeFile("download.zip");
    dir.makeFile("tagged.txt");
    dir.makeFile("plain.txt");
    // setXattr returns false where user attributes are refused, and the test then skips instead of
    // failing.
    if (!dir.setXattr("download.zip", "user.xdg.origin.url", "")
        || !dir.setXattr("tagged.txt", "user.xdg.tags", "Red, Work")) {
        GTEST_SKIP() << "the file system takes no user attributes";
    }
    const auto rows = listDirectory(dir.path(), false, false);
    // An origin attribute of zero length still marks the download.
    EXPECT_TRUE(find(rows, "download.zip")->hasQuarantine());
    EXPECT_FALSE(find(rows, "tagged.txt")->hasQuarantine());
    // Tags are split on commas, and the space after each comma is trimmed.
    EXPECT_EQ(find(rows, "tagged.txt")->finderTags(), (std::vector<std::string>{"Red", "Work"}));
    EXPECT_FALSE(find(rows, "plain.txt")->hasQuarantine());
    EXPECT_TRUE(find(rows, "plain.txt")->finderTags().empty());
}

TEST(FastDirectoryListing, MarksAmongMoreAttributeNamesThanOneReadHolds)
{
    TestDir dir;
    dir.makeFile("crowded.txt");
    // Twenty names of 80 bytes list longer than the first read's buffer.
    for (int i = 0; i < 20; ++i) {
        if (!dir.setXattr("crowded.txt", "user.note-" + std::to_string(i) + "-" + std::string(64, 'n'), "x")) {
            GTEST_SKIP() << "the file system takes no user attributes";
        }
    }
    // The marks are added after the filler names, so finding them needs the whole attribute list
    // and not only what the first read returns.
    ASSERT_TRUE(dir.setXattr("crowded.txt", "user.xdg.tags", "Blue"));
    ASSERT_TRUE(dir.setXattr("crowded.txt", "user.xdg.origin.url", "https://example.com/crowded.txt"));
    const auto rows = listDirectory(dir.path(), false, false);
    EXPECT_TRUE(find(rows, "crowded.txt")->hasQuarantine());
    EXPECT_EQ(find(rows, "crowded.txt")->finderTags(), (std::vector<std::string>{"Blue"}));
}

TEST(FastDirectoryListing, MarksAreReadWhereTheKernelRefusesTheFolderRelativeCall)
{
    TestDir dir;
    dir.makeFile("download.zip");
    dir.makeFile("tagged.txt");
    if (!dir.setXattr("download.zip", "user.xdg.origin.url", "")
        || !dir.setXattr("tagged.txt", "user.xdg.tags", "Red")) {
        GTEST_SKIP() << "the file system takes no user attributes";
    }
    struct Case {
        const char* what;
        int refusal;
    };
    const Case cases[] = {{"a kernel that predates the call", ENOSYS}, {"a sandbox that forbids it", EPERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call is refused in a child only, by a system-call filter as an older kernel or a sandbox would.
        const pid_t child = fork();
        // Only the child installs the filter, so the parent keeps the call and can run the next
        // case with the other refusal.
        if (child == 0) {
            constexpr unsigned kListXattrAt = 465;
            // The program loads the system call number and returns the case's errno when it equals
            // kListXattrAt. Every other call is allowed.
            sock_filter program[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kListXattrAt, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(c.refusal) & SECCOMP_RET_DATA)),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
            // No-new-privs must be set before a process without privileges may install a filter.
            // Exit code 90 tells the parent that installation failed.
            if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
                _exit(90);
            }
            // With the folder-relative attribute call refused, the listing must still report the
            // same marks, so it has to read them by another route.
            const auto rows = listDirectory(dir.path(), false, false);
            const FileEntry* download = find(rows, "download.zip");
            const FileEntry* tagged = find(rows, "tagged.txt");
            const bool marked = download && tagged && download->hasQuarantine() && !tagged->hasQuarantine()
                && tagged->finderTags() == std::vector<std::string>{"Red"} && download->finderTags().empty();
            // _exit leaves the child without running the test framework's teardown or flushing
            // buffers inherited from the parent.
            _exit(marked ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal fails here instead of being read as an exit status.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "90: no filter could be installed; 1: marks missing";
    }
}

// Runs `body` as the unprivileged user "nobody" in a child; its exit status is the result.
int runAsNobody(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        // Groups are dropped and the group id is set before the user id, because once the user id
        // changes the process can no longer change either. 90 reports that the switch failed.
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
            _exit(90);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 99 reports a child that did not exit normally, for example one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST(FastDirectoryListing, ChildrenThatCannotBeExaminedKeepDefaultPermissions)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to switch to another user";
    }
    TestDir dir;
    // Opens the test folder to others so that nobody can reach locked.
    chmod(dir.path().c_str(), 0755);
    // Readable but not searchable for others: names can be read, the children cannot be examined.
    dir.makeFolder("locked", 0744);
    dir.makeFolder("locked/inner", 0700);
    dir.makeFile("locked/secret.txt", "x", 0600);
    const std::string locked = dir / "locked";
    // Inside the child, 1 to 4 tell which check failed: the names, the folder defaults, the file
    // defaults, or a thrown exception.
    const int result = runAsNobody([&] {
        try {
            const auto rows = listDirectory(locked, false, false);
            const FileEntry* inner = find(rows, "inner");
            const FileEntry* secret = find(rows, "secret.txt");
            if (rows.size() != 2 || inner == nullptr || secret == nullptr) {
                return 1;
            }
            // inner cannot be examined, yet it is a folder row with permissions 0755. Its type is
            // known without examining it, and it gets folder defaults.
            if (!inner->isDirectory() || inner->posixPermissions() != 0755) {
                return 2;
            }
            // A file that cannot be examined gets 0644, size 0 and no modification date instead of
            // failing the listing.
            if (secret->isDirectory() || secret->posixPermissions() != 0644 || secret->sizeBytes() != 0
                || secret->modifiedAt()) {
                return 3;
            }
            return 0;
        } catch (...) {
            return 4;
        }
    });
    EXPECT_EQ(result, 0);
}

TEST(FastDirectoryListing, LargeFolderKeepsTheFileSystemOrder)
{
    TestDir dir;
    // 5000 files put the folder on the large-folder path named in the next test's comment.
    for (int i = 0; i < 5000; ++i) {
        dir.makeFile("item-" + std::to_string(i));
    }
    std::vector<std::string> expected;
    {
        // The expected order is read straight from the folder with the platform reader. The braces
        // end the handle's scope before the listing runs.
        const auto fd = vexo::fs::openDirectory(dir.path());
        for (const auto& entry : vexo::fs::readDirectory(fd.get())) {
            expected.push_back(entry.name);
        }
    }
    const auto first = listDirectory(dir.path(), false, false);
    EXPECT_EQ(names(first), expected);
    // A second listing must give equal rows, so the order does not vary between runs.
    EXPECT_EQ(listDirectory(dir.path(), false, false), first);
}

// Large folders examine their children in another order than the folder's and make the rows afterwards:
// each row still carries its own child's values, whatever sort the child is.
TEST(FastDirectoryListing, LargeFolderRowsCarryTheirOwnChildsValues)
{
    TestDir dir;
    constexpr int kChildren = 5000;
    // Made in an order of their own, so neither the folder's order nor the inodes' follows the names.
    for (int step = 0; step < kChildren; ++step) {
        // 7919 shares no factor with 5000, so step * 7919 % 5000 visits every index exactly once,
        // in scattered order.
        const int i = (step * 7919) % kChildren;
        const std::string name = "child-" + std::to_string(i);
        // One child in 500 is a folder and another one in 500 is a link to the next child. The
        // rest are files of i % 97 bytes.
        if (i % 500 == 3) {
            dir.makeFolder(name);
        } else if (i % 500 == 7) {
            dir.makeSymlink(name, "child-" + std::to_string(i + 1));
        } else {
            dir.makeFile(name, std::string(static_cast<std::size_t>(i % 97), 'x'));
        }
    }
    // marked stays true only if every setXattr succeeds. Once one fails, && skips the remaining
    // calls.
    bool marked = true;
    // Tags go on i = 11, 261, 511 and so on, which is every i with i % 250 == 11.
    for (int i = 11; i < kChildren; i += 250) {
        marked = marked && dir.setXattr("child-" + std::to_string(i), "user.xdg.tags", "Tag " + std::to_string(i));
    }
    // Download marks go on every i with i % 350 == 13.
    for (int i = 13; i < kChildren; i += 350) {
        marked = marked && dir.setXattr("child-" + std::to_string(i), "user.xdg.origin.url", "");
    }

    const auto rows = listDirectory(dir.path(), false, false);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kChildren));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name());
        // Recovers the index from the name, so each row's expectations follow from its own name
        // and not from its position.
        const int i = std::stoi(row.name().substr(std::string_view("child-").size()));
        const bool folder = i % 500 == 3;
        const bool link = i % 500 == 7;
        EXPECT_EQ(row.url(), dir.path() + "/" + row.name());
        EXPECT_EQ(row.isDirectory(), folder);
        EXPECT_EQ(row.isSymlink(), link);
        EXPECT_EQ(row.symlinkTarget(), link ? std::optional<std::string>("child-" + std::to_string(i + 1))
                                            : std::nullopt);
        // A link's size is the length of its target text. For example, child-7 points at child-8,
        // so its size is 7.
        EXPECT_EQ(row.sizeBytes(), folder ? 0 : link ? static_cast<std::int64_t>(row.symlinkTarget()->size()) : i % 97);
        // Marks are checked only if every attribute was set, while all the other fields are still
        // checked; the skip at the end reports that the marks went unchecked.
        if (marked) {
            EXPECT_EQ(row.finderTags(), (i % 250 == 11 ? std::vector<std::string>{"Tag " + std::to_string(i)}
                                                       : std::vector<std::string>{}));
            EXPECT_EQ(row.hasQuarantine(), i % 350 == 13);
        }
    }
    if (!marked) {
        GTEST_SKIP() << "the file system takes no user attributes: marks left unchecked";
    }
}

} // namespace
