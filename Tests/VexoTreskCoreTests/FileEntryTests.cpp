/*
 * Tests FileEntry as a value built from a Members aggregate. It covers how id() is derived, which
 * names count as browsable archives, the effective size used for sorting, and the permission
 * strings. It also checks that equality and hashing see every member, and that pooled texts,
 * copies and moves keep value behaviour. Last, it checks that bytes that are not UTF-8 pass
 * through unchanged. fileMembers gives one baseline row, and each case copies it and changes only
 * the members under test, so a different result can be traced to those members.
 */
#include "VexoTreskCore/Models/FileEntry.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A plain file row; each test changes what it is about.
FileEntry::Members fileMembers()
{
    // The dates carry fractions of a second, so the modifiedAt change in the equality test (.125
    // to .126) shows that comparison goes below whole seconds.
    return FileEntry::Members{
        .id = std::nullopt,
        .url = "/home/a/notes.txt",
        .name = "notes.txt",
        .fileExtension = "txt",
        .isDirectory = false,
        .isPackage = false,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = false,
        .sizeBytes = 120,
        .calculatedFolderBytes = std::nullopt,
        .modifiedAt = vexo::Date{756'000'000.125},
        .createdAt = vexo::Date{700'000'000.5},
        .kindDescription = "Plain text document",
        .posixPermissions = 0644,
        .finderTags = {"Red", "Work"},
        .hasQuarantine = false,
        .gitStatus = GitFileStatus::clean,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    };
}

// url falls back to a fixed path when no archiveURL is given. The cases without an archive
// therefore show that an archive item's id is built from archiveURL, not from url.
FileEntry::Members archiveItemMembers(std::optional<std::string> archiveURL, std::optional<std::string> innerPath)
{
    auto m = fileMembers();
    m.url = archiveURL.value_or("/home/a/Backup.zip");
    m.name = "readme.txt";
    m.isVirtualArchiveEntry = true;
    m.archiveURL = std::move(archiveURL);
    m.archiveInnerPath = std::move(innerPath);
    return m;
}

// The rule the cases pin down is as follows. A given id wins, even an empty one. An archive item
// is archiveURL (or nothing) + "::" + the inner path, with name used when the inner path is absent
// but an empty inner path kept empty. Any other row is its url with trailing separators removed,
// except that a url of separators only becomes "/".
TEST(FileEntry, IdentityRule)
{
    const struct {
        const char* what;
        FileEntry::Members members;
        std::string expected;
    } cases[] = {
        {"plain row", fileMembers(), "/home/a/notes.txt"},
        {"archive item", archiveItemMembers("/Users/a/Backup.zip", "docs/readme.txt"),
         "/Users/a/Backup.zip::docs/readme.txt"},
        {"archive item without inner path", archiveItemMembers("/Users/a/Backup.zip", std::nullopt),
         "/Users/a/Backup.zip::readme.txt"},
        {"archive item without archive", archiveItemMembers(std::nullopt, "docs/readme.txt"), "::docs/readme.txt"},
        {"archive item with neither", archiveItemMembers(std::nullopt, std::nullopt), "::readme.txt"},
        {"archive item with empty inner path", archiveItemMembers("/b.tar", ""), "/b.tar::"},
        {"folder URL with trailing separator", [] {
             auto m = fileMembers();
             m.url = "/home/a/Projects/";
             return m;
         }(),
         "/home/a/Projects"},
        {"root", [] {
             auto m = fileMembers();
             m.url = "/";
             return m;
         }(),
         "/"},
        {"URL of separators only", [] {
             auto m = fileMembers();
             m.url = "//";
             return m;
         }(),
         "/"},
        {"given id equal to the URL", [] {
             auto m = fileMembers();
             m.id = m.url;
             return m;
         }(),
         "/home/a/notes.txt"},
        {"given id wins inside an archive", [] {
             auto m = archiveItemMembers("/Users/a/Backup.zip", "docs/readme.txt");
             m.id = "custom";
             return m;
         }(),
         "custom"},
        {"given empty id wins", [] {
             auto m = fileMembers();
             m.id = "";
             return m;
         }(),
         ""},
    };
    for (const auto& c : cases) {
        // The case's label is streamed, so a failure names which rule broke.
        EXPECT_EQ(FileEntry(c.members).id(), c.expected) << c.what;
    }
}

TEST(FileEntry, BrowsableArchives)
{
    // Only a non-folder counts. The extension member is compared without case against zip, tar,
    // tgz, 7z and rar. gz, bz2 and xz count only when the lower-cased name ends in ".tar." plus
    // that extension. For example, "Backup.TAR.GZ" lowers to "backup.tar.gz" and counts, while
    // "tar.gz" has no dot before tar and does not.
    const struct {
        std::string name;
        std::string extension;
        bool isDirectory;
        bool expected;
    } cases[] = {
        {"Backup.zip", "zip", false, true},
        {"Backup.ZIP", "ZIP", false, true}, // an upper-case extension member still counts
        {"a.tar", "tar", false, true},
        {"a.tgz", "tgz", false, true},
        {"a.7z", "7z", false, true},
        {"a.rar", "rar", false, true},
        {"Backup.TAR.GZ", "gz", false, true}, // by the lower-cased name
        {"a.tar.bz2", "bz2", false, true},
        {"a.tar.xz", "xz", false, true},
        {"Photos.zip", "", true, false}, // a folder never is, whatever its name
        {"Photos.zip", "zip", true, false},
        {"notes.gz", "gz", false, false},
        {"data.tbz2", "tbz2", false, false},
        {"a.bz2", "bz2", false, false},
        {"a.tar.gzip", "gzip", false, false},
        {"tar.gz", "gz", false, false}, // no dot before tar
        {"zip", "", false, false},
        {"a.zipx", "zipx", false, false},
    };
    for (const auto& c : cases) {
        auto m = fileMembers();
        m.name = c.name;
        m.fileExtension = c.extension;
        m.isDirectory = c.isDirectory;
        EXPECT_EQ(FileEntry(m).isBrowsableArchive(), c.expected) << c.name << " / " << c.extension;
    }
}

TEST(FileEntry, EffectiveSizeOrdersUnmeasuredFoldersBelowEveryFile)
{
    // An unmeasured folder gives -1, so in a size sort it falls below every file, the empty ones
    // (0) included. A measured folder gives its measurement, and a file always gives sizeBytes,
    // ignoring any calculatedFolderBytes set on it.
    const struct {
        const char* what;
        bool isDirectory;
        std::int64_t sizeBytes;
        std::optional<std::int64_t> measured;
        std::int64_t expected;
    } cases[] = {
        {"unmeasured folder", true, 0, std::nullopt, -1},
        {"measured folder", true, 96, 4096, 4096},
        {"measured empty folder", true, 96, 0, 0},
        {"file", false, 120, std::nullopt, 120},
        {"empty file", false, 0, std::nullopt, 0},
        {"file with a stray measurement", false, 120, 9, 120},
    };
    for (const auto& c : cases) {
        auto m = fileMembers();
        m.isDirectory = c.isDirectory;
        m.sizeBytes = c.sizeBytes;
        m.calculatedFolderBytes = c.measured;
        EXPECT_EQ(FileEntry(m).effectiveSizeBytes(), c.expected) << c.what;
    }

    // The setter must be seen by effectiveSizeBytes, and clearing the measurement must bring back
    // the -1 of an unmeasured folder.
    auto m = fileMembers();
    m.isDirectory = true;
    FileEntry folder(m);
    folder.setCalculatedFolderBytes(1234);
    EXPECT_EQ(folder.effectiveSizeBytes(), 1234);
    folder.setCalculatedFolderBytes(std::nullopt);
    EXPECT_EQ(folder.effectiveSizeBytes(), -1);
}

TEST(FileEntry, PermissionStrings)
{
    // Both strings use only the low nine permission bits. 0xF1ED masked with 0777 leaves 0755, so
    // it prints "755". The type letter is l for a link before d for a folder, else -.
    const struct {
        std::uint16_t mode;
        bool isDirectory;
        bool isSymlink;
        std::string octal;
        std::string symbolic;
    } cases[] = {
        {0, false, false, "000", "----------"},
        {0644, false, false, "644", "-rw-r--r--"},
        {0755, true, false, "755", "drwxr-xr-x"},
        {04755, false, false, "755", "-rwxr-xr-x"}, // set-user-ID is not shown
        {01777, true, false, "777", "drwxrwxrwx"},  // nor is the sticky bit
        {07777, false, false, "777", "-rwxrwxrwx"},
        {07, false, false, "007", "-------rwx"},
        {0421, false, false, "421", "-r---w---x"},
        {0640, false, false, "640", "-rw-r-----"},
        {0644, false, true, "644", "lrw-r--r--"},
        {0755, true, true, "755", "lrwxr-xr-x"}, // a link to a folder is a link first
        {0xF1ED, false, false, "755", "-rwxr-xr-x"}, // stray high bits are ignored
    };
    for (const auto& c : cases) {
        auto m = fileMembers();
        m.posixPermissions = c.mode;
        m.isDirectory = c.isDirectory;
        m.isSymlink = c.isSymlink;
        const FileEntry entry(m);
        EXPECT_EQ(entry.permissionOctalString(), c.octal) << std::oct << c.mode;
        EXPECT_EQ(entry.permissionSymbolicString(), c.symbolic) << std::oct << c.mode;
    }
}

TEST(FileEntry, EqualityAndHashCoverEveryMember)
{
    // Two rows built from the same members must be equal and hash alike, or the unordered_set
    // below would keep duplicates.
    const FileEntry base(fileMembers());
    EXPECT_EQ(FileEntry(fileMembers()), base);
    EXPECT_EQ(std::hash<FileEntry>{}(FileEntry(fileMembers())), std::hash<FileEntry>{}(base));
    // A given id equal to the derived one makes the same row.
    auto withId = fileMembers();
    withId.id = "/home/a/notes.txt";
    EXPECT_EQ(FileEntry(withId), base);

    // Each change touches one member. The url case keeps the derived id the same after trimming,
    // so the inequality must come from url itself. The isVirtualArchiveEntry case pins id to its
    // old value, so only the flag differs. An empty symlinkTarget or snippet must differ from an
    // absent one, and reordered tags must differ too.
    const std::vector<std::pair<const char*, std::function<void(FileEntry::Members&)>>> changes = {
        {"id", [](auto& m) { m.id = "other"; }},
        {"url with trailing separator", [](auto& m) { m.url += "/"; }},
        {"name", [](auto& m) { m.name = "Notes.txt"; }},
        {"extension", [](auto& m) { m.fileExtension = "md"; }},
        {"isDirectory", [](auto& m) { m.isDirectory = true; }},
        {"isPackage", [](auto& m) { m.isPackage = true; }},
        {"isSymlink", [](auto& m) { m.isSymlink = true; }},
        {"symlinkTarget", [](auto& m) { m.symlinkTarget = ""; }},
        {"isHidden", [](auto& m) { m.isHidden = true; }},
        {"sizeBytes", [](auto& m) { m.sizeBytes = 121; }},
        {"calculatedFolderBytes", [](auto& m) { m.calculatedFolderBytes = 0; }},
        {"modifiedAt", [](auto& m) { m.modifiedAt = vexo::Date{756'000'000.126}; }},
        {"modifiedAt absent", [](auto& m) { m.modifiedAt = std::nullopt; }},
        {"createdAt", [](auto& m) { m.createdAt = std::nullopt; }},
        {"kindDescription", [](auto& m) { m.kindDescription = "Text"; }},
        {"posixPermissions", [](auto& m) { m.posixPermissions = 04644; }},
        {"tag order", [](auto& m) { m.finderTags = {"Work", "Red"}; }},
        {"hasQuarantine", [](auto& m) { m.hasQuarantine = true; }},
        {"gitStatus", [](auto& m) { m.gitStatus = GitFileStatus::modified; }},
        {"isVirtualArchiveEntry", [](auto& m) { m.isVirtualArchiveEntry = true; m.id = "/home/a/notes.txt"; }},
        {"archiveURL", [](auto& m) { m.archiveURL = "/home/a/notes.txt"; }},
        {"archiveInnerPath", [](auto& m) { m.archiveInnerPath = "notes.txt"; }},
        {"contentMatchSnippet", [](auto& m) { m.contentMatchSnippet = ""; }},
    };
    std::unordered_set<FileEntry> rows = {base};
    for (const auto& [what, change] : changes) {
        auto m = fileMembers();
        change(m);
        const FileEntry changed(m);
        EXPECT_NE(changed, base) << what;
        rows.insert(changed);
    }
    // The set deduplicates by equality, so this size shows that every changed row differs from
    // every other one as well as from base.
    EXPECT_EQ(rows.size(), changes.size() + 1);

    // setGitStatus changes what equality sees, and setting the old status back restores equality.
    FileEntry measured = base;
    measured.setGitStatus(GitFileStatus::untracked);
    EXPECT_NE(measured, base);
    measured.setGitStatus(GitFileStatus::clean);
    EXPECT_EQ(measured, base);
}

TEST(FileEntry, RowsOfOnePoolShareTheirTextsAndStayValues)
{
    FileEntry::TextPool pool;
    auto other = fileMembers();
    other.url = "/home/a/todo.txt";
    other.name = "todo.txt";
    other.finderTags = {};
    // Rows built with a pool must equal rows built without one, so pooling cannot change their
    // values.
    const FileEntry first(fileMembers(), pool);
    const FileEntry second(other, pool);
    EXPECT_EQ(first, FileEntry(fileMembers()));
    EXPECT_EQ(second, FileEntry(other));
    // The same extension and kind text in two rows of one pool is stored once, so both accessors
    // return the same address.
    EXPECT_EQ(&first.fileExtension(), &second.fileExtension());
    EXPECT_EQ(&first.kindDescription(), &second.kindDescription());

    // A copy is a value of its own, the rarely used members included.
    auto archived = archiveItemMembers("/home/a/Backup.zip", "docs/readme.txt");
    archived.symlinkTarget = "target";
    archived.contentMatchSnippet = "L1: text";
    const FileEntry original(archived, pool);
    // The archive row also sets symlinkTarget and contentMatchSnippet, so the copy must carry
    // these rarely set members, and the id derived from them.
    FileEntry copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.id(), "/home/a/Backup.zip::docs/readme.txt");
    copy.setGitStatus(GitFileStatus::modified);
    EXPECT_NE(copy, original);
    // Assigning the original back undoes the status change made on the copy.
    copy = original;
    EXPECT_EQ(copy, original);
    copy = copy; // NOLINT: assigning a row to itself keeps it
    EXPECT_EQ(copy, original);

    // What is left behind by a move reads as an empty row rather than failing.
    FileEntry moved = std::move(copy);
    EXPECT_EQ(moved, original);
    EXPECT_EQ(copy.kindDescription(), ""); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(copy.finderTags().empty()); // NOLINT(bugprone-use-after-move)
}

TEST(FileEntry, NamesThatAreNotUtf8SurviveUnchanged)
{
    const std::string name = "caf\xE9 \xFF\xFE.txt"; // Latin-1 é and two stray bytes
    auto m = fileMembers();
    m.url = "/home/a/" + name;
    m.name = name;
    m.symlinkTarget = "../" + name;
    m.isSymlink = true;
    m.finderTags = {"\xC0tag"};
    m.contentMatchSnippet = "line with \xE9";
    const FileEntry entry(m);
    EXPECT_EQ(entry.name(), name);
    EXPECT_EQ(entry.url(), "/home/a/" + name);
    EXPECT_EQ(entry.id(), "/home/a/" + name);
    EXPECT_EQ(entry.symlinkTarget(), "../" + name);
    EXPECT_EQ(entry.finderTags(), std::vector<std::string>{"\xC0tag"});
    EXPECT_EQ(entry.contentMatchSnippet(), "line with \xE9");

    // The archive id joins the stored bytes as they are, with no conversion of either part.
    const FileEntry inArchive(archiveItemMembers("/home/a/\xFF.zip", "dir/\xFE"));
    EXPECT_EQ(inArchive.id(), "/home/a/\xFF.zip::dir/\xFE");
}

} // namespace
