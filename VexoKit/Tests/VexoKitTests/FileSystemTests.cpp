/*
 * Checks the platform layer's path-text helpers, file status reads, directory listing, links,
 * extended attributes, hidden lists and name-based MIME lookups against real items made in a
 * temporary folder. Each test builds its own test::TestDir, so items never carry over from one
 * test to the next. Table-driven tests stream the input after each expectation, so a failing row
 * names itself.
 */
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/BirthTime.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/MimeTypes.h"
#include "VexoKit/Platform/PathComponents.h"

using namespace vexo;

TEST(PathComponents, NamesAndExtensions)
{
    // Each row gives the expected last component, parent, extension of the full path, and the stem
    // taken from the last component rather than from the full path.
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
        const char* stem;
    } cases[] = {
        {"/a/b.txt", "b.txt", "/a", "txt", "b"},
        {"/a/archive.tar.gz", "archive.tar.gz", "/a", "gz", "archive.tar"},
        {"/a/.env", ".env", "/a", "", ".env"},
        {"/a/.config.json", ".config.json", "/a", "json", ".config"},
        {"/a/notes.", "notes.", "/a", "", "notes."},
        {"/a/Makefile", "Makefile", "/a", "", "Makefile"},
        {"/a/dir/", "dir", "/a", "", "dir"},
        {"/top", "top", "/", "", "top"},
        {"/", "/", "/", "", "/"},
        {"relative", "relative", "", "", "relative"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathtext::lastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(pathtext::deletingLastPathComponent(c.path), c.parent) << c.path;
        EXPECT_EQ(pathtext::pathExtension(c.path), c.extension) << c.path;
        // The stem is computed from c.last, so "/a/dir/" yields the stem "dir" without its
        // trailing slash. A leading dot counts as part of the name: ".env" keeps its whole name as
        // the stem, while ".config.json" loses only ".json".
        EXPECT_EQ(pathtext::deletingPathExtension(c.last), c.stem) << c.path;
    }
    // Only ASCII letters are lowered: "ARCHIVE.TAR" becomes "archive.tar", while the non-ASCII
    // capital after the space is left byte for byte.
    EXPECT_EQ(pathtext::asciiLowercased("ARCHIVE.TAR İ"), "archive.tar İ");
}

TEST(FileSystem, StatReadsTheItemItselfUnlessAskedToFollow)
{
    test::TestDir dir;
    dir.makeFile("file", "12345", 0640);
    dir.makeSymlink("link", "file");
    // 1700000000.25 splits into 1700000000 whole seconds and 250000000 nanoseconds, which the
    // checks below expect back.
    dir.setTimes("file", 1700000000.25);
    const auto file = fs::stat(dir / "file");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isRegular());
    EXPECT_EQ(file->size, 5u);
    EXPECT_EQ(file->permissionBits(), 0640);
    EXPECT_EQ(file->modified.seconds, 1700000000);
    EXPECT_EQ(file->modified.nanoseconds, 250000000u);
    EXPECT_DOUBLE_EQ(file->modified.toDate().unixSeconds(), 1700000000.25);
    // Without the second argument the link itself is described; passing true reads its target, the
    // regular file.
    EXPECT_TRUE(fs::stat(dir / "link")->isSymlink());
    EXPECT_TRUE(fs::stat(dir / "link", true)->isRegular());
    // A missing item gives an empty optional rather than an exception.
    EXPECT_FALSE(fs::stat(dir / "missing").has_value());
}

// A birth time of exactly the epoch is what a file system without birth times hands out: shown as unknown,
// never as January 1, 1970.
TEST(FileSystem, AnEpochBirthTimeIsUnknown)
{
    struct Case {
        const char* label;
        bool reported;
        vexo::fs::Timestamp raw;
        bool known;
    };
    // Only an unreported time or exactly {0, 0} is unknown; one nanosecond after the epoch, or a
    // day before it, is kept as given.
    const Case cases[] = {
        {"not reported", false, {1'700'000'000, 5}, false},
        {"the epoch itself", true, {0, 0}, false},
        {"a real time", true, {1'700'000'000, 5}, true},
        {"just after the epoch", true, {0, 1}, true},
        {"before the epoch", true, {-86'400, 0}, true},
    };
    for (const Case& c : cases) {
        // The reported flag is passed separately from the raw value, so the same raw {1700000000,
        // 5} yields a time in one row and nothing in another.
        const std::optional<vexo::fs::Timestamp> born = vexo::fs::birthTime(c.reported, c.raw);
        ASSERT_EQ(born.has_value(), c.known) << c.label;
        if (born) {
            EXPECT_EQ(born->seconds, c.raw.seconds) << c.label;
            EXPECT_EQ(born->nanoseconds, c.raw.nanoseconds) << c.label;
        }
    }
}

TEST(FileSystem, DirectoryReaderListsEveryEntryWithTypes)
{
    test::TestDir dir;
    for (int i = 0; i < 3000; ++i) { // several getdents batches with a small buffer
        dir.makeFile("many/file-" + std::to_string(i) + "-with-a-longer-name-to-fill-the-buffer");
    }
    dir.makeFolder("many/sub");
    dir.makeSymlink("many/link", "nowhere");
    auto folder = fs::openDirectory(dir / "many");
    // A 4096-byte buffer cannot hold 3000 entries with names this long, so next() must refill it
    // many times; the exact counts below show that no entry is lost or repeated across refills.
    fs::DirectoryReader reader(folder.get(), 4096);
    fs::DirectoryEntry entry;
    int files = 0, folders = 0, links = 0;
    while (reader.next(entry)) {
        // The reader leaves out "." and "..", so the counts cover only the items made above.
        ASSERT_NE(entry.name, ".");
        ASSERT_NE(entry.name, "..");
        files += entry.type == fs::EntryType::file;
        folders += entry.type == fs::EntryType::directory;
        links += entry.type == fs::EntryType::symlink;
    }
    EXPECT_EQ(files, 3000);
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(links, 1);
    // openDirectory throws std::system_error for a missing path, for a regular file, and for the
    // dangling link when called with true.
    EXPECT_THROW(fs::openDirectory(dir / "missing"), std::system_error);
    EXPECT_THROW(fs::openDirectory(dir / "many/file-1-with-a-longer-name-to-fill-the-buffer"), std::system_error);
    EXPECT_THROW(fs::openDirectory(dir / "many/link", true), std::system_error);
}

TEST(FileSystem, LinksAndAttributesOfTheItemItself)
{
    test::TestDir dir;
    const std::string file = dir.makeFile("file");
    dir.makeSymlink("relative-link", "../elsewhere/file");
    // The stored target text comes back unchanged, without resolving the relative path; a non-link
    // gives an empty optional.
    EXPECT_EQ(fs::readLink(dir / "relative-link"), "../elsewhere/file");
    EXPECT_FALSE(fs::readLink(file).has_value());

    // A nonzero result means the file system refuses user attributes, so the remaining checks are
    // skipped instead of failing.
    if (fs::setXattr(file, "user.test", "") != 0) {
        GTEST_SKIP() << "the temporary folder's file system has no user attributes";
    }
    EXPECT_TRUE(fs::hasXattr(file, "user.test")); // a zero-length value still exists
    EXPECT_EQ(fs::getXattr(file, "user.test"), "");
    const std::string big(1500, 'v'); // larger than the 256 bytes a caller may show
    EXPECT_EQ(fs::setXattr(file, "user.big", big), 0);
    EXPECT_EQ(fs::getXattr(file, "user.big"), big);
    // The listing order is not fixed, so the names are sorted before they are compared.
    auto names = fs::listXattrs(file);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"user.big", "user.test"}));
    EXPECT_EQ(fs::removeXattr(file, "user.test"), 0);
    EXPECT_FALSE(fs::getXattr(file, "user.test").has_value());
    // Removing a name that is already gone reports a nonzero result.
    EXPECT_NE(fs::removeXattr(file, "user.test"), 0);

    // hasQuarantine becomes true as soon as the origin-address attribute exists, even with an
    // empty value.
    EXPECT_FALSE(fs::hasQuarantine(file));
    fs::setXattr(file, fs::kOriginUrlAttribute, "");
    EXPECT_TRUE(fs::hasQuarantine(file));
    // readTags splits on commas, trims blanks around each tag and drops empty pieces, so "Red,
    // Work ,,Çok Önemli" gives three tags; formatTagList joins tags with a bare comma.
    fs::setXattr(file, fs::kTagsAttribute, "Red, Work ,,Çok Önemli");
    EXPECT_EQ(fs::readTags(file), (std::vector<std::string>{"Red", "Work", "Çok Önemli"}));
    EXPECT_EQ(fs::formatTagList({"Red", "Work"}), "Red,Work");
}

TEST(FileSystem, HiddenListAndPackages)
{
    test::TestDir dir;
    // The .hidden file mixes CRLF and LF endings and ends with a blank line; only the two names
    // come back, with no carriage returns and no empty entry.
    dir.makeFile("folder/.hidden", "secret.txt\r\nbuild\n\n");
    const auto names = fs::hiddenNames(dir / "folder");
    EXPECT_EQ(names, (std::unordered_set<std::string>{"secret.txt", "build"}));
    dir.makeFifo("fifo-folder/.hidden");
    EXPECT_TRUE(fs::hiddenNames(dir / "fifo-folder").empty()); // never blocks on a FIFO
    EXPECT_TRUE(fs::hiddenNames(dir / "missing").empty());
    // isPackageExtension ignores case, as "XcodeProj" shows, and rejects an empty extension.
    EXPECT_TRUE(fs::isPackageExtension("app"));
    EXPECT_TRUE(fs::isPackageExtension("XcodeProj"));
    EXPECT_FALSE(fs::isPackageExtension("zip"));
    EXPECT_FALSE(fs::isPackageExtension(""));
}

TEST(MimeTypes, TypeByNameOnly)
{
    // The type comes from the extension alone, in any case; a name with no extension, or an
    // unknown one, gives neither a type nor a description.
    EXPECT_EQ(mime::typeForFileName("photo.PNG"), "image/png");
    EXPECT_TRUE(mime::descriptionForFileName("photo.png").has_value());
    EXPECT_FALSE(mime::typeForFileName("README").has_value());
    EXPECT_FALSE(mime::typeForFileName("data.zzqqxx").has_value());
    EXPECT_FALSE(mime::descriptionForFileName("data.zzqqxx").has_value());
}
