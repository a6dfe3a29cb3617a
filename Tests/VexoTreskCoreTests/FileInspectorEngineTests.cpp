/*
 * Tests FileInspectorEngine's listExtendedAttributes and inspect on real items in a TestDir.
 * Expected values come from lstat, the passwd and group databases and the MIME helpers wherever
 * they depend on the machine. Tests that need user attributes, or that need to give a file to
 * another owner, skip when the file system or privileges refuse. inspect is checked to report the
 * path itself rather than what a link points to, to normalise the path it is given, and to fill
 * every field with a fallback when the item is missing.
 */
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

#include <pwd.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/MimeTypes.h"

namespace {

using FileInspectorEngine::inspect;
using FileInspectorEngine::listExtendedAttributes;

// The lstat result is not checked, so a missing path yields a zeroed struct.
struct stat lstatOf(const std::string& path)
{
    struct stat info{};
    ::lstat(path.c_str(), &info);
    return info;
}

// Uses the same fallback the report is expected to use: the name if the database has one, else the
// number in decimal.
std::string nameOfUser(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry ? entry->pw_name : std::to_string(uid);
}

std::string nameOfGroup(gid_t gid)
{
    const group* entry = ::getgrgid(gid);
    return entry ? entry->gr_name : std::to_string(gid);
}

// ---- Extended attributes

TEST(FileInspectorAttributes, TextOrHexViewsOfEachValueSortedByName)
{
    vexo::test::TestDir dir;
    dir.makeFile("item");
    // Bytes 0 to 6 repeating, none of them printable, so this value must be shown as hex.
    std::string binary;
    for (int i = 0; i < 300; ++i) {
        binary += static_cast<char>(i % 7);
    }
    const std::string multibyte = std::string(255, 'a') + "\xC3\xA7" + "rest";
    // The rules the cases pin down are as follows. Printable text, tabs and newlines included,
    // shows as text cut to 256 bytes. A carriage return, non-text bytes, or a 256-byte cut that
    // lands inside the multibyte sequence after 255 'a's switch the preview to hex. Hex covers at
    // most the first 32 bytes, as lowercase pairs separated by spaces.
    const struct Case {
        std::string name;
        std::string value;
        std::int64_t byteCount;
        std::string preview;
    } cases[] = {
        {"user.a-text", "tab\there\nnext", 13, "tab\there\nnext"},
        {"user.b-carriage", "line\r", 5, "6c 69 6e 65 0d"},
        {"user.c-long", std::string(1000, 'q'), 1000, std::string(256, 'q')},
        {"user.d-cut", multibyte, static_cast<std::int64_t>(multibyte.size()),
         "61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61"},
        {"user.e-binary", binary, 300,
         "00 01 02 03 04 05 06 00 01 02 03 04 05 06 00 01 02 03 04 05 06 00 01 02 03 04 05 06 00 01 02 03"},
        {"user.f-empty", "", 0, ""},
        {"user.g-plist", std::string("bplist00\xD1\x01\x02", 11), 11, "62 70 6c 69 73 74 30 30 d1 01 02"},
        {"user.h-unicode", "Ünlü ☂", 10, "Ünlü ☂"},
    };
    // Set in reverse so that the listing's order is not simply the creation order.
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
        if (!dir.setXattr("item", it->name, it->value)) {
            GTEST_SKIP() << "no user attributes on this file system";
        }
    }
    // This name is not valid UTF-8 and is left out of the listing, which is why the count below
    // matches the cases alone.
    ASSERT_TRUE(dir.setXattr("item", "user.\xFF\xFE", "x"));

    const auto items = listExtendedAttributes(dir / "item");
    ASSERT_EQ(items.size(), std::size(cases));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The list must come back sorted by name, matching the cases' order a to h even though
        // they were set in reverse.
        EXPECT_EQ(items[i], ExtendedAttributeItem(cases[i].name, cases[i].byteCount, cases[i].preview)) << cases[i].name;
    }
    // 32 bytes give 32 pairs of hex digits plus 31 spaces, 95 characters.
    EXPECT_EQ(items[4].previewText().size(), 95u);
}

TEST(FileInspectorAttributes, LinksShowTheirOwnAttributesAndMissingItemsNone)
{
    vexo::test::TestDir dir;
    dir.makeFile("target");
    dir.makeSymlink("link", "target");
    if (!dir.setXattr("target", "user.k", "v")) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    // The link's own attributes are read, so the target's attribute does not appear. A missing
    // path gives an empty list rather than an error.
    EXPECT_TRUE(listExtendedAttributes(dir / "link").empty());
    EXPECT_TRUE(listExtendedAttributes(dir / "missing").empty());
}

// ---- Reports

TEST(FileInspectorInspect, RegularFileFields)
{
    vexo::test::TestDir dir;
    const std::string path = dir.makeFile("docs/report.txt", "hello\n", 04755);
    ::chmod(path.c_str(), 04755);
    dir.setTimes("docs/report.txt", 1'700'000'000.25);
    const bool attributes = dir.setXattr("docs/report.txt", "user.xdg.tags", "Work, Red")
                            && dir.setXattr("docs/report.txt", "user.xdg.origin.url", "https://example.org/r");

    // sub does not exist, so the "./" and "sub/.." must be removed from the text of the path
    // rather than resolved on disk.
    const auto report = inspect(dir.path() + "/docs/./sub/../report.txt");
    const struct stat info = lstatOf(path);
    EXPECT_EQ(report.url, path);
    EXPECT_EQ(report.name, "report.txt");
    EXPECT_FALSE(report.isDirectory);
    EXPECT_EQ(report.sizeBytes, 6);
    // st_blocks counts 512-byte units, so this is the space the file takes on disk rather than its
    // 6 bytes of content.
    EXPECT_EQ(report.allocatedBytes, static_cast<std::int64_t>(info.st_blocks) * 512);
    EXPECT_EQ(report.kindDescription, vexo::mime::descriptionForFileName("report.txt").value_or("Document"));
    EXPECT_EQ(report.utiIdentifier, vexo::mime::typeForFileName("report.txt").value_or("application/octet-stream"));
    ASSERT_TRUE(report.modifiedAt.has_value());
    EXPECT_DOUBLE_EQ(report.modifiedAt->unixSeconds(), 1'700'000'000.25);
    // The setuid bit stays in the report, unlike the permission strings of FileEntry.
    EXPECT_EQ(report.posixPermissions, 04755);
    EXPECT_EQ(report.ownerName, nameOfUser(info.st_uid));
    EXPECT_EQ(report.groupName, nameOfGroup(info.st_gid));
    EXPECT_FALSE(report.isLocked);
    EXPECT_FALSE(report.isHiddenFlag);
    EXPECT_EQ(report.symlinkTarget, std::nullopt);
    EXPECT_EQ(report.preview, (FilePreviewKind{FilePreviewKind::Text{"hello\n", 2, "UTF-8"}}));
    if (attributes) {
        // The tags attribute is split at commas with surrounding spaces dropped, and the presence
        // of the origin URL attribute marks quarantine.
        EXPECT_EQ(report.finderTags, (std::vector<std::string>{"Work", "Red"}));
        EXPECT_TRUE(report.hasQuarantine);
        ASSERT_EQ(report.extendedAttributes.size(), 2u);
        // Sorting by name puts "origin.url" before "tags".
        EXPECT_EQ(report.extendedAttributes[0].name(), "user.xdg.origin.url");
    }
}

TEST(FileInspectorInspect, QuarantineNeedsTheExactName)
{
    vexo::test::TestDir dir;
    dir.makeFile("a");
    // Neither name is the exact origin URL attribute, so quarantine stays off while both still
    // appear in the list.
    if (!dir.setXattr("a", "user.xdg.origin.url.old", "x") || !dir.setXattr("a", "user.xdg.referrer.url", "y")) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    EXPECT_FALSE(inspect(dir / "a").hasQuarantine);
    EXPECT_EQ(inspect(dir / "a").extendedAttributes.size(), 2u);
}

TEST(FileInspectorInspect, UnknownOwnerAndGroupShowTheirNumbers)
{
    vexo::test::TestDir dir;
    const std::string path = dir.makeFile("orphan");
    uid_t uid = 54321;
    // Steps by two until uid has no user entry and uid + 1 has no group entry, so neither can
    // resolve to a name.
    while (::getpwuid(uid) != nullptr || ::getgrgid(uid + 1) != nullptr) {
        uid += 2;
    }
    if (::lchown(path.c_str(), uid, uid + 1) != 0) {
        GTEST_SKIP() << "cannot give files away here";
    }
    const auto report = inspect(path);
    EXPECT_EQ(report.ownerName, std::to_string(uid));
    EXPECT_EQ(report.groupName, std::to_string(uid + 1));
}

TEST(FileInspectorInspect, FolderReportsItsOwnEntry)
{
    vexo::test::TestDir dir;
    const std::string folder = dir.makeFolder("box");
    dir.makeFile("box/a", std::string(5000, 'x'));
    dir.makeFile("box/.b");
    const auto report = inspect(folder);
    EXPECT_TRUE(report.isDirectory);
    // The size is the folder entry's own st_size, not the 5000 bytes inside it. The preview counts
    // both children, the dot-named one included.
    EXPECT_EQ(report.sizeBytes, static_cast<std::int64_t>(lstatOf(folder).st_size));
    EXPECT_EQ(report.kindDescription, vexo::mime::descriptionForType("inode/directory").value_or("Folder"));
    EXPECT_EQ(report.utiIdentifier, "inode/directory");
    EXPECT_EQ(report.preview, FilePreviewKind{FilePreviewKind::Directory{2}});
}

TEST(FileInspectorInspect, LinkIsExaminedItself)
{
    vexo::test::TestDir dir;
    dir.makeFolder("real");
    const std::string link = dir.makeSymlink("sub/link", "../real");
    // The link is not followed. isDirectory is false though the target is a folder, and the size
    // is the length of "../real", 7 characters.
    const auto report = inspect(link);
    EXPECT_FALSE(report.isDirectory);
    EXPECT_EQ(report.symlinkTarget, "../real");
    EXPECT_EQ(report.sizeBytes, 7);
    EXPECT_EQ(report.posixPermissions, lstatOf(link).st_mode & 07777);
    EXPECT_EQ(report.utiIdentifier, "inode/symlink");
    EXPECT_EQ(report.preview, FilePreviewKind{FilePreviewKind::Unavailable{}});
}

TEST(FileInspectorInspect, VanishedItemGetsEveryFallback)
{
    vexo::test::TestDir dir;
    const auto report = inspect(dir / "gone.txt");
    // Every field takes its fallback: name and url from the path, "-" for owner and group, and
    // 0644 for permissions.
    const FileInspectionReport expected{
        .url = dir / "gone.txt", .name = "gone.txt", .isDirectory = false, .sizeBytes = 0, .allocatedBytes = 0,
        .kindDescription = "Document", .utiIdentifier = "application/octet-stream", .createdAt = std::nullopt,
        .modifiedAt = std::nullopt, .posixPermissions = 0644, .ownerName = "-", .groupName = "-", .isLocked = false,
        .isHiddenFlag = false, .symlinkTarget = std::nullopt, .finderTags = {}, .extendedAttributes = {},
        .hasQuarantine = false, .preview = FilePreviewKind{FilePreviewKind::Unavailable{}}};
    EXPECT_EQ(report, expected);
    // The .mp3 extension alone yields a Media preview with size 0, even though nothing is there to
    // read.
    EXPECT_EQ(inspect(dir / "gone.mp3").preview, (FilePreviewKind{FilePreviewKind::Media{0, "MP3 Media \u00B7 0 B"}}));
}

TEST(FileInspectorInspect, HiddenFlagIsTheFoldersHiddenList)
{
    vexo::test::TestDir dir;
    dir.makeFile("shown");
    dir.makeFile("listed");
    dir.makeFile(".dotted");
    // The folder's .hidden file lists one name per line, and only a listed name sets the flag.
    dir.makeFile(".hidden", "other\nlisted\n");
    EXPECT_TRUE(inspect(dir / "listed").isHiddenFlag);
    EXPECT_FALSE(inspect(dir / "shown").isHiddenFlag);
    // A leading dot hides by name; it is not the flag that can be switched off.
    EXPECT_FALSE(inspect(dir / ".dotted").isHiddenFlag);
}

TEST(FileInspectorInspect, FifoIsReportedWithoutBlocking)
{
    vexo::test::TestDir dir;
    dir.makeFifo("pipe");
    // The FIFO must be reported, with no preview, without opening it for reading, since that could
    // block.
    const auto report = inspect(dir / "pipe");
    EXPECT_EQ(report.utiIdentifier, "inode/fifo");
    EXPECT_EQ(report.preview, FilePreviewKind{FilePreviewKind::Unavailable{}});
}

} // namespace
