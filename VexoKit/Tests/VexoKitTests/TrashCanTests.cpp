/*
 * Exercises the Trash helpers against a home Trash under a temporary data home. The tests cover
 * moving items in with their info files, name clashes and length limits, refusals, restoring,
 * recognizing trashed paths, writing and reading info files, emptying and listing. Each test gets
 * a fresh folder whose "data" subfolder is set as the data home, so the home Trash is data/Trash.
 * Mount-namespace tests put items on other file systems to reach per-volume Trash folders, and the
 * last test checks that gio and this code can each list and restore what the other trashed.
 */
#include "VexoKit/Platform/TrashCan.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/MountNamespace.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoBinaryLocator.h"
#include "VexoKit/System/VexoProcessRunner.h"

namespace {

namespace trash = vexo::trash;
using vexo::test::TestDir;

using vexo::test::ScopedDataHome;

// Members are initialized in declaration order, so the folder exists before the data home points
// into it. home is only the expected Trash path; nothing here creates it.
class TrashCan : public ::testing::Test {
protected:
    TestDir dir;
    ScopedDataHome dataHome{dir.makeFolder("data")};
    std::string home = dir / "data/Trash";
};

// Returns the names sorted, or an empty list when the folder cannot be opened or read. A missing
// folder therefore compares equal to an emptied one.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    try {
        const auto fd = vexo::fs::openDirectory(folder);
        for (const auto& entry : vexo::fs::readDirectory(fd.get())) {
            names.push_back(entry.name);
        }
    } catch (const std::system_error&) {
    }
    std::sort(names.begin(), names.end());
    return names;
}

// lstat makes a symlink count by itself, even when its target is gone.
bool exists(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// Gives "" both for a file that cannot be opened and for an empty one.
std::string readAll(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    std::string content;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.append(buffer, count);
    }
    std::fclose(file);
    return content;
}

// Keeps the permission, setuid, setgid and sticky bits. If lstat fails the result is 0, since info
// starts zeroed.
unsigned modeOf(const std::string& path)
{
    struct stat info{};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The per-volume Trash folder names ".Trash-<uid>" and ".Trash/<uid>" are built from this number.
std::string uidText() { return std::to_string(::geteuid()); }

// The item's info file: the group, the encoded path and a local date to the second.
void expectInfoFile(const std::string& infoPath, const std::string& encodedPath)
{
    const std::string content = readAll(infoPath);
    // The whole file must match: the group header, then Path, then DeletionDate, each line ending
    // in "\n". The date has no zone and no fraction of a second.
    const std::regex shape("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(content, match, shape)) << content;
    EXPECT_EQ(match[1].str(), encodedPath);
}

using vexo::test::privateMountNamespace;

// A tmpfs on `where`, or with `bindFrom` a bind mount of that folder; undone when the object goes.
class ScopedMount {
public:
    // The mount is tried only after privateMountNamespace() returns true. mounted_ is true only
    // when both steps worked, and tests skip when it is false.
    explicit ScopedMount(std::string where, const std::string& bindFrom = {})
        : where_(std::move(where)),
          mounted_(privateMountNamespace()
                   && (bindFrom.empty() ? ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=8m")
                                        : ::mount(bindFrom.c_str(), where_.c_str(), nullptr, MS_BIND, nullptr))
                       == 0)
    {
    }
    // MNT_DETACH unmounts lazily, so the teardown goes through even if files under the mount are
    // still open.
    ~ScopedMount()
    {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string where_;
    bool mounted_;
};

} // namespace

// The name is kept as it is in files/, but Path in the info file is percent-encoded. Spaces, "&",
// each non-ASCII byte and "%" itself are encoded, so "100%" becomes "100%25". readInfo decodes it
// back to the original path.
TEST_F(TrashCan, MovesItemsToTheHomeTrashWithInfoFiles)
{
    struct Case {
        const char* name;
        const char* encoded;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"with space & ü.txt", "with%20space%20%26%20%C3%BC.txt"},
        {".hidden", ".hidden"},
        {"100%", "100%25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = dir.makeFile(std::string("items/") + c.name, "content");
        const auto trashed = trash::moveToTrash(original);
        EXPECT_EQ(trashed.trashedPath, home + "/files/" + c.name);
        EXPECT_EQ(trashed.infoPath, home + "/info/" + c.name + ".trashinfo");
        EXPECT_FALSE(exists(original));
        EXPECT_EQ(readAll(trashed.trashedPath), "content");
        expectInfoFile(trashed.infoPath, dir.path() + "/items/" + c.encoded);
        const auto info = trash::readInfo(trashed.infoPath, dir / "data");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->originalPath, original);
    }
}

// A folder moves whole with its contents. A symlink moves as a link, so its target and everything
// in the target stay where they are.
TEST_F(TrashCan, FoldersAndLinksAreTrashedThemselves)
{
    dir.makeFile("outside/keep.txt", "keep");
    dir.makeFile("items/Photos/a.jpg", "jpg");
    const std::string link = dir.makeSymlink("items/shortcut", dir / "outside");
    const auto folder = trash::moveToTrash(dir / "items/Photos");
    const auto trashedLink = trash::moveToTrash(link);
    EXPECT_EQ(readAll(folder.trashedPath + "/a.jpg"), "jpg");
    EXPECT_EQ(vexo::fs::readLink(trashedLink.trashedPath), dir / "outside");
    EXPECT_EQ(dir.readFile("outside/keep.txt"), "keep");
    EXPECT_EQ(namesIn(dir / "items"), std::vector<std::string>{});
}

TEST_F(TrashCan, ATakenNameGetsANumberAndKeepsItsExtension)
{
    dir.makeFile("a/notes.txt", "first");
    dir.makeFile("b/notes.txt", "second");
    // An item another program left without its info file holds the third name.
    dir.makeFile("data/Trash/files/notes (2).txt", "orphan");
    dir.makeFolder("data/Trash/info");
    const auto first = trash::moveToTrash(dir / "a/notes.txt");
    const auto second = trash::moveToTrash(dir / "b/notes.txt");
    EXPECT_EQ(first.trashedPath, home + "/files/notes.txt");
    // The plain name is free for the first item. The second tries "notes (2).txt", finds that name
    // taken in files/ even though info/ has no entry for it, and takes "(3)". The number goes
    // before the extension.
    EXPECT_EQ(second.trashedPath, home + "/files/notes (3).txt");
    EXPECT_EQ(readAll(second.trashedPath), "second");
    EXPECT_EQ(readAll(home + "/files/notes (2).txt"), "orphan");
    EXPECT_EQ(namesIn(home + "/info"), (std::vector<std::string>{"notes (3).txt.trashinfo", "notes.txt.trashinfo"}));

    // Listing walks files/, so the orphan is listed too, with no info.
    const auto listed = trash::listHomeTrash();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3u);
    for (const auto& item : *listed) {
        if (item.name == "notes (2).txt") {
            EXPECT_FALSE(item.info);
        } else {
            ASSERT_TRUE(item.info) << item.name;
            EXPECT_EQ(item.info->originalPath, item.name == "notes.txt" ? dir / "a/notes.txt" : dir / "b/notes.txt");
        }
    }
}

TEST_F(TrashCan, ALongNameIsShortenedSoItsInfoFileFits)
{
    std::string name;
    // Each "ü" is 2 bytes in UTF-8: 124 × 2 + 4 = 252 bytes. Adding the 10 bytes of ".trashinfo"
    // gives 262, more than the 255 bytes one name may have.
    for (int i = 0; i < 124; ++i) {
        name += "ü";
    }
    name += ".txt"; // 252 bytes: with ".trashinfo" too long for one name
    const std::string original = dir.makeFile("items/" + name, "long");
    const auto trashed = trash::moveToTrash(original);
    // The extra 7 skips the length of "/files/".
    const std::string trashName = trashed.trashedPath.substr(home.size() + 7);
    // The shortened name must leave room for ".trashinfo", end on a whole character so it stays
    // valid UTF-8, and keep its extension.
    EXPECT_LE(trashName.size() + 10, 255u);
    EXPECT_TRUE(vexo::utf8::isValid(trashName));
    EXPECT_EQ(trashName.substr(trashName.size() - 4), ".txt");
    EXPECT_EQ(readAll(trashed.trashedPath), "long");
    EXPECT_EQ(trash::readInfo(trashed.infoPath, dir / "data")->originalPath, original);
}

TEST_F(TrashCan, RefusalsLeaveNothingBehind)
{
    // A missing item throws system_error, not TrashError.
    EXPECT_THROW(trash::moveToTrash(dir / "missing.txt"), std::system_error);
    // The folder that holds the Trash cannot go into it.
    dir.makeFile("data/keep.txt", "keep");
    // Both refusals must come before anything is moved or any info file is written; the checks
    // below find files/ and info/ empty.
    EXPECT_THROW(trash::moveToTrash(dir / "data"), trash::TrashError);
    EXPECT_THROW(trash::moveToTrash(home), trash::TrashError);
    EXPECT_EQ(dir.readFile("data/keep.txt"), "keep");
    EXPECT_EQ(namesIn(home + "/files"), std::vector<std::string>{});
    EXPECT_EQ(namesIn(home + "/info"), std::vector<std::string>{});

    // An item already in the Trash stays with its info file.
    const auto trashed = trash::moveToTrash(dir.makeFile("items/a.txt", "a"));
    EXPECT_THROW(trash::moveToTrash(trashed.trashedPath), trash::TrashError);
    EXPECT_EQ(namesIn(home + "/files"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(namesIn(home + "/info"), std::vector<std::string>{"a.txt.trashinfo"});
}

TEST_F(TrashCan, RestorePutsTheItemBackWithoutReplacingAnything)
{
    const std::string original = dir.makeFile("items/a.txt", "a");
    const auto trashed = trash::moveToTrash(original);

    // A new file in the original place makes restore throw system_error. The newcomer, the trashed
    // item and its info file must all be left untouched.
    dir.makeFile("items/a.txt", "newcomer");
    const auto attempt = [&] { trash::restore(trashed.trashedPath, original); };
    EXPECT_THROW(attempt(), std::system_error);
    EXPECT_EQ(dir.readFile("items/a.txt"), "newcomer");
    EXPECT_TRUE(exists(trashed.trashedPath));
    EXPECT_TRUE(exists(trashed.infoPath));

    ::unlink(original.c_str());
    // Once the name is free, restore moves the item back and deletes its info file.
    trash::restore(trashed.trashedPath, original);
    EXPECT_EQ(dir.readFile("items/a.txt"), "a");
    EXPECT_FALSE(exists(trashed.infoPath));
    EXPECT_EQ(namesIn(home + "/files"), std::vector<std::string>{});

    // A path that lies in no Trash is refused with TrashError.
    EXPECT_THROW(trash::restore(original, dir / "items/b.txt"), trash::TrashError);
}

// A path is a slot only when it lies directly in files/ of the home Trash, of ".Trash-<uid>", or
// of ".Trash/<uid>", and an info folder sits beside that files/. baseDirectory is the folder
// holding the Trash: data for the home Trash, and the mount folder for the others.
TEST_F(TrashCan, SlotsAreRecognisedOnlyInsideTrashFolders)
{
    const std::string uid = uidText();
    dir.makeFolder("data/Trash/info");
    dir.makeFolder("mnt/.Trash-" + uid + "/info");
    dir.makeFolder("mnt/.Trash/" + uid + "/info");
    dir.makeFolder("other/.Trash-" + uid + "/files");
    struct Case {
        std::string path;
        bool found;
        std::string base;
        bool isHome;
    } cases[] = {
        {home + "/files/a.txt", true, dir / "data", true},
        {dir / "mnt/.Trash-" + uid + "/files/a.txt", true, dir / "mnt", false},
        {dir / "mnt/.Trash/" + uid + "/files/a.txt", true, dir / "mnt", false},
        // No info folder beside "files".
        {dir / "other/.Trash-" + uid + "/files/a.txt", false, "", false},
        // Another user's Trash, and folders merely named "files".
        {dir / "mnt/.Trash-99999/files/a.txt", false, "", false},
        {dir / "mnt/files/a.txt", false, "", false},
        {home + "/files", false, "", false},
        {home + "/info/a.txt", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto slot = trash::slotOf(c.path);
        ASSERT_EQ(slot.has_value(), c.found);
        if (slot) {
            EXPECT_EQ(slot->name, "a.txt");
            EXPECT_EQ(slot->trashedPath, c.path);
            EXPECT_EQ(slot->infoPath, slot->trashDirectory + "/info/a.txt.trashinfo");
            EXPECT_EQ(slot->baseDirectory, c.base);
            EXPECT_EQ(slot->isHomeTrash, c.isHome);
        }
    }
}

// writeInfo must not replace an existing info file. The second write throws and the first content
// stays, which is how a name is reserved. readInfo joins a relative path back onto the base it is
// given.
TEST_F(TrashCan, WriteInfoReservesAndRemoveInfoReleases)
{
    dir.makeFolder("data/Trash/info");
    dir.makeFolder("mnt/.Trash-" + uidText() + "/info");
    dir.makeFolder("mnt/sub");
    const auto homeSlot = trash::slotOf(home + "/files/a.txt");
    const auto topSlot = trash::slotOf(dir / "mnt/.Trash-" + uidText() + "/files/b.txt");
    ASSERT_TRUE(homeSlot && topSlot);

    trash::writeInfo(*homeSlot, dir / "items/a.txt");
    expectInfoFile(homeSlot->infoPath, dir / "items/a.txt");
    EXPECT_THROW(trash::writeInfo(*homeSlot, dir / "items/other.txt"), std::system_error);
    expectInfoFile(homeSlot->infoPath, dir / "items/a.txt");
    // On another file system's Trash the path is written relative to its top folder.
    trash::writeInfo(*topSlot, dir / "mnt/sub/b.txt");
    expectInfoFile(topSlot->infoPath, "sub/b.txt");
    EXPECT_EQ(trash::readInfo(topSlot->infoPath, dir / "mnt")->originalPath, dir / "mnt/sub/b.txt");

    // removeInfo returns true again when the file is already gone, so releasing twice is not an
    // error.
    EXPECT_TRUE(trash::removeInfo(*homeSlot));
    EXPECT_FALSE(exists(homeSlot->infoPath));
    EXPECT_TRUE(trash::removeInfo(*homeSlot));
}

// A correct file gives the decoded path, and CRLF line endings are accepted. A relative Path is
// joined to the base, so "rel/x" with "/base" gives "/base/rel/x". A wrong group, a Path that does
// not decode, a missing Path, an empty file and a missing file all give nullopt.
TEST_F(TrashCan, ReadInfoRefusesWhatIsNoInfoFile)
{
    struct Case {
        const char* content;
        std::optional<std::string> original;
    } cases[] = {
        {"[Trash Info]\nPath=/a/b%20c\nDeletionDate=2024-01-02T03:04:05\n", "/a/b c"},
        {"[Trash Info]\r\nPath=rel/x\r\nDeletionDate=2024-01-02T03:04:05\r\n", "/base/rel/x"},
        {"[Other]\nPath=/a\n", std::nullopt},
        {"[Trash Info]\nPath=/a%zz\n", std::nullopt},
        {"[Trash Info]\nDeletionDate=2024-01-02T03:04:05\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = dir.makeFile("x.trashinfo", c.content);
        const auto info = trash::readInfo(path, "/base");
        ASSERT_EQ(info.has_value(), c.original.has_value());
        if (info) {
            EXPECT_EQ(info->originalPath, *c.original);
            // The date comes back as the stored text.
            EXPECT_EQ(info->deletionDate, "2024-01-02T03:04:05");
        }
    }
    EXPECT_FALSE(trash::readInfo(dir / "missing.trashinfo", "/base"));
}

// removedCount is 3: the trashed folder, a.txt and the stray .DS_Store in files/. The link inside
// the folder is removed without being followed, so outside/keep.txt survives. The info file that
// has no item, and the directorysizes cache, go as well.
TEST_F(TrashCan, EmptyingRemovesItemsInfoFilesAndTheSizeCache)
{
    dir.makeFile("outside/keep.txt", "keep");
    dir.makeFile("items/Folder/deep/x.txt", "x");
    dir.makeSymlink("items/Folder/link", dir / "outside");
    dir.makeFile("items/a.txt", "a");
    trash::moveToTrash(dir / "items/Folder");
    trash::moveToTrash(dir / "items/a.txt");
    dir.makeFile("data/Trash/files/.DS_Store", "ds");
    dir.makeFile("data/Trash/info/gone.txt.trashinfo", "[Trash Info]\nPath=/gone.txt\n");
    dir.makeFile("data/Trash/directorysizes", "");

    const auto outcome = trash::emptyHomeTrash();
    EXPECT_EQ(outcome.removedCount, 3);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(namesIn(home + "/files"), std::vector<std::string>{});
    EXPECT_EQ(namesIn(home + "/info"), std::vector<std::string>{});
    EXPECT_FALSE(exists(home + "/directorysizes"));
    EXPECT_EQ(dir.readFile("outside/keep.txt"), "keep");
    // Once the Trash exists, the list is engaged but empty.
    EXPECT_EQ(trash::homeTrashNames(), std::vector<std::string>{});
}

TEST_F(TrashCan, AMissingTrashListsAndEmptiesAsNothing)
{
    // With no Trash folder at all, both list functions return nullopt, and emptying reports
    // nothing removed and no failures.
    EXPECT_FALSE(trash::homeTrashNames());
    EXPECT_FALSE(trash::listHomeTrash());
    const auto outcome = trash::emptyHomeTrash();
    EXPECT_EQ(outcome.removedCount, 0);
    EXPECT_TRUE(outcome.failures.empty());
}

// Items on another file system go to that file system's own Trash, never copied to the home one.
TEST_F(TrashCan, ItemsOnAnotherFileSystemGoToItsTopFolderTrash)
{
    const std::string uid = uidText();
    // Each setup prepares the mount's top folder before trashing. Only a real, sticky, shared
    // ".Trash" leads to ".Trash/<uid>" being used. The other setups fall back to ".Trash-<uid>",
    // except that a symlink named ".Trash-<uid>" leaves no Trash, and the move is refused.
    enum class Setup { nothing, stickyShared, sharedWithoutSticky, sharedAsLink, privateAsLink };
    struct Case {
        Setup setup;
        // Relative to the mount; empty when no Trash can take the item.
        std::string trashDirectory;
    } cases[] = {
        {Setup::nothing, ".Trash-" + uid},
        {Setup::stickyShared, ".Trash/" + uid},
        {Setup::sharedWithoutSticky, ".Trash-" + uid},
        {Setup::sharedAsLink, ".Trash-" + uid},
        {Setup::privateAsLink, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setup));
        TestDir volume;
        // A tmpfs over the fresh folder gives it a file system of its own, so the item cannot
        // simply be renamed into the home Trash.
        ScopedMount mount(volume.path());
        if (!mount.mounted()) {
            GTEST_SKIP() << "no private mounts here";
        }
        const std::string top = volume.path();
        switch (c.setup) {
        case Setup::nothing:
            break;
        case Setup::stickyShared:
            volume.makeFolder(".Trash", 01777);
            ::chmod((top + "/.Trash").c_str(), 01777);
            break;
        case Setup::sharedWithoutSticky:
            volume.makeFolder(".Trash", 0777);
            break;
        case Setup::sharedAsLink:
            volume.makeFolder("elsewhere", 01777);
            ::chmod((top + "/elsewhere").c_str(), 01777);
            volume.makeSymlink(".Trash", top + "/elsewhere");
            break;
        case Setup::privateAsLink:
            volume.makeFolder("elsewhere");
            volume.makeSymlink(".Trash-" + uid, top + "/elsewhere");
            break;
        }
        const std::string original = volume.makeFile("sub/file name.txt", "on tmpfs");
        if (c.trashDirectory.empty()) {
            EXPECT_THROW(trash::moveToTrash(original), trash::TrashError);
            EXPECT_EQ(volume.readFile("sub/file name.txt"), "on tmpfs");
            // Nothing may be created through the link either.
            EXPECT_EQ(namesIn(top + "/elsewhere"), std::vector<std::string>{});
        } else {
            const std::string trashDirectory = top + "/" + c.trashDirectory;
            const auto trashed = trash::moveToTrash(original);
            EXPECT_EQ(trashed.trashedPath, trashDirectory + "/files/file name.txt");
            EXPECT_EQ(trashed.infoPath, trashDirectory + "/info/file name.txt.trashinfo");
            EXPECT_EQ(readAll(trashed.trashedPath), "on tmpfs");
            expectInfoFile(trashed.infoPath, "sub/file%20name.txt");
            // The Trash folder that gets used must be private to the user (0700), even
            // ".Trash/<uid>" under a world-writable ".Trash".
            EXPECT_EQ(modeOf(trashDirectory), 0700u);

            const auto slot = trash::slotOf(trashed.trashedPath);
            ASSERT_TRUE(slot);
            EXPECT_EQ(slot->baseDirectory, top);
            EXPECT_EQ(trash::readInfo(trashed.infoPath, slot->baseDirectory)->originalPath, original);
            trash::restore(trashed.trashedPath, original);
            EXPECT_EQ(volume.readFile("sub/file name.txt"), "on tmpfs");
            EXPECT_EQ(namesIn(trashDirectory + "/info"), std::vector<std::string>{});
            // With ".Trash" linked, the item went to ".Trash-<uid>", and nothing may have passed
            // through the link into elsewhere.
            if (c.setup == Setup::sharedAsLink) {
                EXPECT_EQ(namesIn(top + "/elsewhere"), std::vector<std::string>{});
            }
        }
        EXPECT_EQ(namesIn(home + "/files"), std::vector<std::string>{});
    }
}

// A bind mount shares the home file system's device number, yet nothing can be renamed across it.
TEST_F(TrashCan, ABindMountOfTheHomeFileSystemUsesItsOwnTrash)
{
    // real is bind-mounted onto view, so view is the top of the mount holding a.txt. The item goes
    // to view's own Trash with Path relative to view, and the home info folder stays empty.
    const std::string view = dir.makeFolder("view");
    ScopedMount mount(view, dir.makeFolder("real"));
    if (!mount.mounted()) {
        GTEST_SKIP() << "no private mounts here";
    }
    const std::string original = dir.makeFile("view/a.txt", "a");
    const auto trashed = trash::moveToTrash(original);
    EXPECT_EQ(trashed.trashedPath, view + "/.Trash-" + uidText() + "/files/a.txt");
    expectInfoFile(trashed.infoPath, "a.txt");
    EXPECT_EQ(namesIn(home + "/info"), std::vector<std::string>{});
}

// What we trash, another program can list and restore, and the other way round. gio runs on a session bus
// of its own (when dbus-run-session is there), so that a Trash daemon it starts sees this test's Trash and
// no user session is touched.
TEST_F(TrashCan, OtherProgramsShareTheHomeTrash)
{
    // Skips when gio is missing. Without dbus-run-session, the first half still runs with gio
    // started directly.
    const auto gio = VexoBinaryLocator::locate("gio");
    if (!gio) {
        GTEST_SKIP() << "gio is not installed";
    }
    const auto busRunner = VexoBinaryLocator::locate("dbus-run-session");
    // XDG_DATA_HOME points gio at this test's data folder. Removing DBUS_SESSION_BUS_ADDRESS keeps
    // it off any bus already running.
    const VexoProcessRunner::EnvironmentChanges environment{{"XDG_DATA_HOME", dir / "data"},
                                                            {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};
    const auto runGio = [&](std::vector<std::string> arguments) {
        if (!busRunner) {
            return VexoProcessRunner::run(*gio, arguments, std::nullopt, environment);
        }
        // dbus-run-session runs everything after "--" as its child on a bus of its own.
        arguments.insert(arguments.begin(), {"--", *gio});
        return VexoProcessRunner::run(*busRunner, arguments, std::nullopt, environment);
    };

    // Trashed by gio, listed and restored by us.
    const std::string theirs = dir.makeFile("items/theirs.txt", "theirs");
    ASSERT_EQ(runGio({"trash", theirs}).exitCode, 0);
    const auto listed = trash::listHomeTrash();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    ASSERT_TRUE(listed->front().info);
    EXPECT_EQ(listed->front().info->originalPath, theirs);
    // restore uses the listed trashedPath, so the name gio chose need not be known.
    trash::restore(listed->front().trashedPath, theirs);
    EXPECT_EQ(dir.readFile("items/theirs.txt"), "theirs");
    EXPECT_EQ(namesIn(home + "/info"), std::vector<std::string>{});

    // Trashed by us, listed and restored by gio (its trash:// backend needs GVfs).
    const std::string ours = dir.makeFile("items/our file.txt", "ours");
    trash::moveToTrash(ours);
    // The skip comes after moveToTrash, so trashing by this code is still exercised when no
    // private bus is available.
    if (!busRunner) {
        GTEST_SKIP() << "no private session bus for gio";
    }
    const auto list = runGio({"trash", "--list"});
    if (list.exitCode != 0) {
        GTEST_SKIP() << "gio cannot list the Trash here: " << list.stderrString();
    }
    // gio lists each item as its trash URI with the name percent-encoded, then a tab, then the
    // original path.
    EXPECT_NE(list.stdoutString().find("trash:///our%20file.txt\t" + ours), std::string::npos) << list.stdoutString();
    const auto restored = runGio({"trash", "--restore", "trash:///our%20file.txt"});
    EXPECT_EQ(restored.exitCode, 0) << restored.stderrString();
    EXPECT_EQ(dir.readFile("items/our file.txt"), "ours");
    // When gio restores our item it must also remove our info file, leaving both folders empty.
    EXPECT_EQ(namesIn(home + "/files"), std::vector<std::string>{});
    EXPECT_EQ(namesIn(home + "/info"), std::vector<std::string>{});
}
