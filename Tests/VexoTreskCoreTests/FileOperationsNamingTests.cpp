/*
 * Tests the naming rules of the file-operations engine: how a typed name is trimmed or refused,
 * how a free name is found beside taken ones, and how folders, files, renames and symlinks are
 * made under those rules. Naming refusals come back as FileOperationError with kind invalidName or
 * nameAlreadyExists, while failures from the system come through as std::system_error with the
 * errno intact. Expected permission bits are derived from the process umask read at check time,
 * and every test works inside its own TestDir.
 */
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "FileOperationsTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

namespace engine = FileOperationsEngine;
using fileops_test::modeOf;
using fileops_test::namesIn;
using vexo::test::TestDir;

// The umask can only be read by setting it, so it is set to 0 and the old value is put straight
// back. Expected modes are the requested bits minus this mask: 0777 with a mask of 022 gives 0755.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

TEST(FileOperationError, DescriptionsInEnglishAndTurkish)
{
    // Each case pairs one factory with its English and Turkish texts. invalidDestination and
    // operationFailed carry their text as given, so both languages show it unchanged.
    struct Case {
        FileOperationError error;
        const char* english;
        const char* turkish;
    } cases[] = {
        {FileOperationError::destinationInsideSource("Photos"), "Cannot copy or move 'Photos' inside itself.",
         "'Photos' kendi içine kopyalanamaz veya taşınamaz."},
        {FileOperationError::nameAlreadyExists("a.txt"), "An item named 'a.txt' already exists.",
         "'a.txt' adında bir öğe zaten var."},
        {FileOperationError::invalidName("   "), "Invalid file name: '   '.", "Geçersiz dosya adı: '   '."},
        {FileOperationError::invalidDestination("Nowhere."), "Nowhere.", "Nowhere."},
        {FileOperationError::operationFailed("Cannot create destination file."), "Cannot create destination file.",
         "Cannot create destination file."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(VexoLanguage::en), c.english);
        EXPECT_EQ(c.error.description(VexoLanguage::tr), c.turkish);
        // In every case what() matches the English text, whatever language the description call
        // was given.
        EXPECT_STREQ(c.error.what(), c.english);
    }

    // errorDescription takes no language and follows the current preference, so it is checked once
    // under each setting.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    EXPECT_EQ(FileOperationError::destinationInsideSource("Photos").errorDescription(),
              "'Photos' kendi içine kopyalanamaz veya taşınamaz.");
    VexoLanguages::setCurrent(VexoLanguage::en);
    EXPECT_EQ(FileOperationError::destinationInsideSource("Photos").errorDescription(),
              "Cannot copy or move 'Photos' inside itself.");
    // Back to following the system, so later tests do not inherit English. EXPECT failures do not
    // abort, so this line is always reached.
    VexoLanguages::setFollowSystem();
}

TEST(FileOperationError, OnlyTheExactMarkerIsCancellation)
{
    // A cancellation is an operationFailed error carrying the exact marker text, so the two
    // compare equal. A trailing blank, or another kind with the same text, is not a cancellation.
    EXPECT_TRUE(FileOperationError::cancelled().isCancellation());
    EXPECT_EQ(FileOperationError::cancelled(), FileOperationError::operationFailed("__cancelled__"));
    EXPECT_FALSE(FileOperationError::operationFailed("__cancelled__ ").isCancellation());
    EXPECT_FALSE(FileOperationError::invalidDestination("__cancelled__").isCancellation());
}

TEST(FileOperationsNaming, ValidateSingleNameTrimsOrRefuses)
{
    // Accepted names come back trimmed of leading and trailing whitespace, including the non-ASCII
    // spaces. Inner characters, leading dots and bytes that are not UTF-8 are kept.
    struct Accepted {
        std::string given;
        std::string expected;
    } accepted[] = {
        {"  notes.txt  ", "notes.txt"},
        {"\tReport\n", "Report"},
        {"\xC2\xA0nbsp\xE3\x80\x80", "nbsp"}, // no-break and ideographic spaces
        {"a:b", "a:b"},
        {".hidden", ".hidden"},
        {"...", "..."},
        {"caf\xE9", "caf\xE9"}, // not UTF-8: kept as bytes
    };
    for (const auto& c : accepted) {
        EXPECT_EQ(engine::validateSingleName(c.given), c.expected) << c.given;
    }

    // Refused names are: empty or all-blank text, the two dot names even after trimming, any
    // slash, and an embedded NUL. The NUL case is built with an explicit length of 3 so the string
    // does not end at it.
    const std::string refused[] = {"", "   ", "\n\t", ".", "..", " .. ", "a/b", "/", std::string("a\0b", 3)};
    for (const auto& name : refused) {
        try {
            engine::validateSingleName(name);
            ADD_FAILURE() << "accepted " << name;
        } catch (const FileOperationError& error) {
            EXPECT_EQ(error.kind(), FileOperationError::Kind::invalidName);
            // The text as typed, blanks and all.
            EXPECT_EQ(error.value(), name);
            // The English text quotes the untrimmed input, so three blanks give "Invalid file
            // name: '   '.".
            EXPECT_EQ(error.description(VexoLanguage::en), "Invalid file name: '" + name + "'.");
        }
    }
}

TEST(FileOperationsNaming, UniqueAvailableURLNumbersFromTwo)
{
    TestDir dir;
    dir.makeFile("Report.pdf");
    dir.makeFile("Report (2).pdf");
    dir.makeFolder("Photos");
    dir.makeFile("archive.tar.gz");
    dir.makeSymlink("dangling", "missing-target");
    dir.makeFile(".env");

    // Numbers start at 2 and climb past taken ones. Report.pdf and Report (2).pdf both exist, so
    // the answer is Report (3).pdf. The number goes before the last extension only, a leading dot
    // is no extension, and a free name comes back unchanged.
    struct Case {
        const char* wanted;
        const char* expected;
    } cases[] = {
        {"Report.pdf", "Report (3).pdf"},
        {"Photos", "Photos (2)"},
        {"Free.txt", "Free.txt"},
        {"archive.tar.gz", "archive.tar (2).gz"},
        {"dangling", "dangling (2)"}, // a dangling link still takes its name
        {".env", ".env (2)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::uniqueAvailableURL(dir / c.wanted), dir / c.expected) << c.wanted;
    }
}

TEST(FileOperationsNaming, UniqueAvailableURLFallsBackToRandomSuffix)
{
    TestDir dir;
    dir.makeFile("Report.pdf");
    // Fills every numbered name from 2 to 9999, which is 9998 files beside the original, so the
    // numbered search runs out.
    for (int n = 2; n <= 9999; ++n) {
        dir.makeFile("Report (" + std::to_string(n) + ").pdf");
    }
    const std::string name = vexo::pathtext::lastPathComponent(engine::uniqueAvailableURL(dir / "Report.pdf"));
    // The fallback joins the stem and the extension with a dash and six uppercase hex digits. That
    // is 17 characters for Report.pdf, with the suffix at positions 7 to 12.
    ASSERT_EQ(name.size(), std::string("Report-XXXXXX.pdf").size()) << name;
    EXPECT_EQ(name.substr(0, 7), "Report-");
    EXPECT_EQ(name.substr(13), ".pdf");
    EXPECT_EQ(name.substr(7, 6).find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
}

TEST(FileOperationsNaming, CreateFolder)
{
    TestDir dir;
    // The name is trimmed and the trailing "/." of the parent is resolved, so the result is the
    // plain dir / "New Folder".
    EXPECT_EQ(engine::createFolder("  New Folder ", dir / "."), dir / "New Folder");
    struct stat info = fileops_test::lstatOf(dir / "New Folder");
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0777 & ~currentUmask());

    try {
        // Trimming happens before the existence check. " New Folder" therefore clashes with the
        // folder just made, and the error names the trimmed form.
        engine::createFolder(" New Folder", dir.path());
        ADD_FAILURE() << "created twice";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error, FileOperationError::nameAlreadyExists("New Folder"));
    }
    // A dangling link takes the name too.
    dir.makeSymlink("link", "nowhere");
    EXPECT_THROW(engine::createFolder("link", dir.path()), FileOperationError);

    try {
        // A missing parent surfaces as the system's ENOENT, and the parent is not created along
        // the way.
        engine::createFolder("child", dir / "missing");
        ADD_FAILURE() << "created in a missing parent";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
    EXPECT_FALSE(dir.exists("missing"));
    EXPECT_THROW(engine::createFolder("..", dir.path()), FileOperationError);
}

TEST(FileOperationsNaming, CreateFileWritesContentAndExecutableBits)
{
    TestDir dir;
    // A file is made executable when the flag is set and either the name ends in .sh in any letter
    // case or the content starts with "#!". A "#!" later in the text does not count, and without
    // the flag nothing is made executable.
    struct Case {
        const char* name;
        const char* content;
        bool makeExecutableIfShell;
        bool executable;
    } cases[] = {
        {"build.SH", "echo hi\n", true, true},
        {"run.sh", "", true, true},
        {"tool", "#!/bin/sh\necho hi\n", true, true},
        {"notes.txt", "just text\n#!", true, false},
        {"flagless.sh", "#!/bin/sh\n", false, false},
    };
    // Plain files get 0666 minus the umask, while executable ones are expected at exactly 0755.
    const unsigned plain = 0666 & ~currentUmask();
    for (const auto& c : cases) {
        const std::string url = engine::createFile(c.name, c.content, dir.path(), c.makeExecutableIfShell);
        EXPECT_EQ(url, dir / c.name);
        EXPECT_EQ(dir.readFile(c.name), c.content);
        EXPECT_EQ(modeOf(url), c.executable ? 0755u : plain) << c.name;
    }
    // No hidden temporary items remain after the five creations.
    EXPECT_TRUE(fileops_test::temporaryItemsIn(dir.path()).empty());
}

TEST(FileOperationsNaming, CreateFileRefusals)
{
    TestDir dir;
    dir.makeFile("taken.txt", "old");
    try {
        // The clash is found on the trimmed name, and the existing file keeps its content.
        engine::createFile(" taken.txt ", "new", dir.path(), false);
        ADD_FAILURE();
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error, FileOperationError::nameAlreadyExists("taken.txt"));
    }
    EXPECT_EQ(dir.readFile("taken.txt"), "old");

    try {
        // Content holding a byte that is not valid UTF-8 is refused with this exact
        // operationFailed text, and no file appears.
        engine::createFile("bad.txt", "caf\xE9", dir.path(), false);
        ADD_FAILURE();
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error, FileOperationError::operationFailed("UTF-8 encoding failed."));
    }
    EXPECT_FALSE(dir.exists("bad.txt"));

    // A missing folder fails with std::system_error. Afterwards the folder still lists only
    // taken.txt.
    EXPECT_THROW(engine::createFile("x.txt", "", dir / "missing", false), std::system_error);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken.txt"});
}

TEST(FileOperationsNaming, CreateFileInReadOnlyFolderFailsWithTheSystemError)
{
    TestDir dir;
    const std::string folder = dir.makeFolder("locked", 0555);
    // The lambda returns true only when createFile throws a std::system_error carrying EACCES.
    // Success or any other error returns false, and the folder must stay empty.
    const int status = fileops_test::runAsNobody(dir.path(), [&] {
        try {
            engine::createFile("x.txt", "text", folder, false);
        } catch (const std::system_error& error) {
            return error.code().value() == EACCES;
        }
        return false;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST(FileOperationsNaming, RenameItem)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    dir.makeFile("b.txt", "B");

    // Renaming to the same name after trimming returns the item's own path and leaves its content
    // alone.
    EXPECT_EQ(engine::renameItem(dir / "a.txt", " a.txt "), dir / "a.txt");
    EXPECT_EQ(dir.readFile("a.txt"), "A");

    try {
        engine::renameItem(dir / "a.txt", "b.txt");
        ADD_FAILURE();
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error, FileOperationError::nameAlreadyExists("b.txt"));
    }
    EXPECT_EQ(dir.readFile("b.txt"), "B");

    EXPECT_EQ(engine::renameItem(dir / "a.txt", "c.txt"), dir / "c.txt");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"b.txt", "c.txt"}));
    // A slash is an invalid name and throws FileOperationError, while a missing source surfaces as
    // std::system_error.
    EXPECT_THROW(engine::renameItem(dir / "c.txt", "x/y"), FileOperationError);
    EXPECT_THROW(engine::renameItem(dir / "missing", "d.txt"), std::system_error);
}

TEST(FileOperationsNaming, CreateSymlinkNamesAndTargets)
{
    TestDir dir;
    const std::string item = dir.makeFile("docs/Report.pdf");
    dir.makeFolder("other");
    dir.makeFile("taken/Report.pdf");

    // The cases run in order and build on each other. In the item's own folder the link takes the
    // whole name plus " symlink". "docs/." is that same folder; with the first link already there,
    // the number goes before the extension: Report (2).pdf symlink. In any other folder the plain
    // name is used, numbered when taken.
    struct Case {
        const char* folder;
        const char* expectedName;
    } cases[] = {
        {"docs", "docs/Report.pdf symlink"},
        {"docs/.", "docs/Report (2).pdf symlink"},
        {"other", "other/Report.pdf"},
        {"taken", "taken/Report (2).pdf"},
    };
    for (const auto& c : cases) {
        const std::string link = engine::createSymlink(dir / "docs/../docs/Report.pdf", dir / c.folder);
        EXPECT_EQ(link, dir / c.expectedName);
        // The link's target is the item's normalized path, with "docs/../docs" resolved.
        EXPECT_EQ(vexo::fs::readLink(link), item);
    }
}
