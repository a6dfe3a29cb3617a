/*
 * Checks the recursive search engine's directory readers against real folders built on disk. The
 * bulk reader reads through a DirectoryBatchReader buffer and can take a root device. The fallback
 * reader takes only a path. Both must describe each kind of entry with the same RawDirEntry
 * fields. Further cases check that size and time are read only on request, that the other-device
 * flag needs a known root device, that unreadable paths give no entries, and that a large folder
 * streams in bounded chunks with its .hidden list applied. The pruning rules of
 * shouldDescendIntoDirectory and the sizes of the built-in name tables are also tested.
 */
#include "VexoTreskCore/Engine/SearchDirectoryReaders.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"

namespace {

using RecursiveSearchEngine::RawDirEntry;
using vexo::test::TestDir;

// Linear search by name that returns a pointer into the vector, or null when no entry has that
// name. The pointer stays valid only while the vector is alive and unchanged.
const RawDirEntry* find(const std::vector<RawDirEntry>& entries, const std::string& name)
{
    auto it
        = std::find_if(entries.begin(), entries.end(), [&](const RawDirEntry& entry) { return entry.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

// Uses a fresh buffer of kBulkReadBufferBytes for each call. A failed read is recorded as a test
// failure naming the path and then gives an empty vector, so the calling test goes on with no
// entries instead of aborting on value().
std::vector<RawDirEntry> bulk(const std::string& path, std::optional<std::uint64_t> device = std::nullopt,
                              bool readFileAttributes = true)
{
    vexo::fs::DirectoryBatchReader buffer(RecursiveSearchEngine::kBulkReadBufferBytes);
    auto entries = RecursiveSearchEngine::readDirectoryBulk(path, buffer, device, readFileAttributes);
    EXPECT_TRUE(entries.has_value()) << path;
    return entries.value_or(std::vector<RawDirEntry>{});
}

RecursiveSearchOptions defaultOptions()
{
    // The pruning test overwrites by member name each switch it varies. The last argument is the
    // same /home/u prefix that the pruning cases use.
    return RecursiveSearchOptions(false, false, false, false, true, 100, 100'000, 10, "/home/u");
}

// A folder with one of each kind of entry.
struct SampleFolder {
    TestDir dir;
    // Makes seven entries, the count the first test asserts. .env has a dot name but is not
    // flagged. .hidden lists listed.txt, so listed.txt gets isHiddenFlag while .hidden itself does
    // not. The FIFO is neither file, folder nor link. plain.txt holds five bytes and gets a
    // fractional time, so size and sub-second time can both be checked.
    SampleFolder()
    {
        dir.makeFile("plain.txt", "12345");
        dir.makeFile(".env", "x");
        dir.makeFile("listed.txt", "x");
        dir.makeFile(".hidden", "listed.txt\n");
        dir.makeFolder("sub");
        dir.makeSymlink("link", "sub");
        dir.makeFifo("pipe");
        dir.setTimes("plain.txt", 1'700'000'000.5);
    }
};

TEST(SearchDirectoryReaders, BothReadersDescribeEntriesAlike)
{
    SampleFolder sample;
    const TestDir& dir = sample.dir;
    // The bulk reader is given the folder's own device, so no entry may come out as being on a
    // different device.
    const auto ownDevice = vexo::fs::stat(dir.path())->device;
    const std::vector<std::vector<RawDirEntry>> readings
        = {bulk(dir.path(), ownDevice), RecursiveSearchEngine::readDirectoryFallback(dir.path())};
    for (const auto& entries : readings) {
        // Seven entries were made, so neither reader may list . or .. as entries.
        ASSERT_EQ(entries.size(), 7u);
        const struct Case {
            const char* name;
            bool directory, regular, symlink, hiddenFlag;
        } cases[] = {
            {"plain.txt", false, true, false, false}, {".env", false, true, false, false},
            {"listed.txt", false, true, false, true}, {".hidden", false, true, false, false},
            {"sub", true, false, false, false},       {"link", false, false, true, false},
            {"pipe", false, false, false, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const RawDirEntry* entry = find(entries, c.name);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->path, dir / c.name);
            EXPECT_EQ(entry->isDirectory, c.directory);
            EXPECT_EQ(entry->isRegularFile, c.regular);
            EXPECT_EQ(entry->isSymbolicLink, c.symlink);
            EXPECT_EQ(entry->isHiddenFlag, c.hiddenFlag);
            EXPECT_FALSE(entry->isMountPoint);
            EXPECT_FALSE(entry->isDifferentDevice);
        }
        const RawDirEntry* plain = find(entries, "plain.txt");
        EXPECT_EQ(plain->logicalSize, 5);
        // DOUBLE_EQ on the .5 set by setTimes shows that both readers keep the sub-second part of
        // the time.
        EXPECT_DOUBLE_EQ(plain->modifiedTimestamp, 1'700'000'000.5);
    }
}

TEST(SearchDirectoryReaders, BulkReaderReadsFileAttributesOnlyWhenAsked)
{
    SampleFolder sample;
    // With readFileAttributes false, size and time must stay zero. The type flags must still be
    // filled, as isRegularFile shows.
    const auto entries = bulk(sample.dir.path(), std::nullopt, false);
    const RawDirEntry* plain = find(entries, "plain.txt");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->logicalSize, 0);
    EXPECT_EQ(plain->modifiedTimestamp, 0);
    EXPECT_TRUE(plain->isRegularFile);
}

TEST(SearchDirectoryReaders, OtherDeviceIsReportedOnlyAgainstAKnownRootDevice)
{
    SampleFolder sample;
    const auto ownDevice = vexo::fs::stat(sample.dir.path())->device;
    // Device own+1 differs from the folder's real device, so each folder read here is compared
    // against it and sub reports isDifferentDevice.
    const auto elsewhere = bulk(sample.dir.path(), ownDevice + 1);
    EXPECT_TRUE(find(elsewhere, "sub")->isDifferentDevice);
    EXPECT_FALSE(find(elsewhere, "plain.txt")->isDifferentDevice); // only folders are examined for it
    // Without a root device there is nothing to compare against, so nothing is flagged.
    EXPECT_FALSE(find(bulk(sample.dir.path(), std::nullopt), "sub")->isDifferentDevice);
}

TEST(SearchDirectoryReaders, UnreadableFoldersYieldNoEntriesAndNoFallback)
{
    TestDir dir;
    dir.makeFolder("real");
    dir.makeFile("real/inside.txt");
    dir.makeFile("file.txt");
    dir.makeSymlink("link", "real");
    // A missing path, a regular file and a symlink to a real folder each give a value, not
    // nullopt, and that value holds no entries. The link is therefore not followed into real/.
    for (const char* name : {"missing", "file.txt", "link"}) {
        SCOPED_TRACE(name);
        vexo::fs::DirectoryBatchReader buffer(RecursiveSearchEngine::kBulkReadBufferBytes);
        const auto entries = RecursiveSearchEngine::readDirectoryBulk(dir / name, buffer, std::nullopt);
        ASSERT_TRUE(entries.has_value());
        EXPECT_TRUE(entries->empty());
    }
    // The fallback returns a plain vector and is checked here only for the missing path and the
    // file.
    EXPECT_TRUE(RecursiveSearchEngine::readDirectoryFallback(dir / "missing").empty());
    EXPECT_TRUE(RecursiveSearchEngine::readDirectoryFallback(dir / "file.txt").empty());
}

TEST(SearchDirectoryReaders, RootFolderPathsHaveOneSeparator)
{
    // Reads the real filesystem root. Children must be joined with a single separator, for example
    // "/" plus "usr" gives "/usr" and not "//usr".
    for (const auto& entry : bulk("/")) {
        EXPECT_EQ(entry.path, "/" + entry.name);
    }
}

TEST(SearchDirectoryReaders, Tables)
{
    // Fixing the exact table sizes makes any added or removed entry show up here. The loop checks
    // that each stored noise name already equals its own ASCII-lowercased form.
    EXPECT_EQ(RecursiveSearchEngine::defaultNoiseFolderNamesLowercased().size(), 32u);
    EXPECT_EQ(RecursiveSearchEngine::opaquePackageExtensions().size(), 19u);
    EXPECT_EQ(RecursiveSearchEngine::libraryTCCTrapSubpaths().size(), 21u);
    EXPECT_EQ(RecursiveSearchEngine::deferredHeavyHomeSubpaths().size(), 7u);
    for (const auto& name : RecursiveSearchEngine::defaultNoiseFolderNamesLowercased()) {
        EXPECT_EQ(name, vexo::pathtext::asciiLowercased(name));
    }
}

TEST(SearchDirectoryPruning, ShouldDescendIntoDirectory)
{
    const std::unordered_set<std::string> traps = {"/home/u/Library/Mail"};
    const std::string library = "/home/u/Library";
    // The defaults describe a plain visible folder under /home/u with full disk access and every
    // include switch off, which is expected to be descended. Each case overrides only what it
    // tests.
    struct Case {
        const char* label;
        std::string path;
        bool hiddenFlag = false;
        bool packageExtension = false;
        std::string root = "/home/u";
        bool fullDiskAccess = true;
        bool includeHidden = false;
        bool includeUserLibrary = false;
        bool descendIntoPackages = false;
        bool includeNoise = false;
        bool expected = true;
    };
    // The table shows these rules. The root and its ancestors are always descended, even when
    // flagged. /proc, /sys, /dev and /run are pruned only as children of /, not under another
    // root. Library needs includeUserLibrary or hidden files. .git needs both hidden and noise
    // switches. Noise names match in any case. A photos library is pruned without full disk access
    // even when packages are allowed, and is otherwise treated like any package.
    const Case cases[] = {
        {.label = "plain", .path = "/home/u/docs"},
        {.label = "root itself", .path = "/proc", .root = "/proc"},
        {.label = "ancestor of root", .path = "/home", .hiddenFlag = true, .root = "/home/u/x"},
        {.label = "slash above root", .path = "/", .root = "/home"},
        {.label = "proc", .path = "/proc", .root = "/", .expected = false},
        {.label = "sys", .path = "/sys", .root = "/", .expected = false},
        {.label = "dev", .path = "/dev", .root = "/", .expected = false},
        {.label = "run", .path = "/run", .root = "/", .expected = false},
        {.label = "home stays searchable", .path = "/home", .root = "/"},
        {.label = "proc below root", .path = "/x/proc", .root = "/x"},
        {.label = "trap without access", .path = "/home/u/Library/Mail", .fullDiskAccess = false, .expected = false},
        {.label = "trap with access", .path = "/home/u/Library/Mail"},
        {.label = "media library without access",
         .path = "/home/u/Pics.PhotosLibrary",
         .fullDiskAccess = false,
         .descendIntoPackages = true,
         .expected = false},
        {.label = "media library with access is still a package",
         .path = "/home/u/Pics.photoslibrary",
         .packageExtension = true,
         .expected = false},
        {.label = "media library with access and packages",
         .path = "/home/u/Pics.photoslibrary",
         .packageExtension = true,
         .descendIntoPackages = true},
        {.label = "dot folder", .path = "/home/u/.config", .expected = false},
        {.label = "dot folder shown", .path = "/home/u/.config", .includeHidden = true},
        {.label = "flagged", .path = "/home/u/secret", .hiddenFlag = true, .expected = false},
        {.label = "library without switch", .path = library, .hiddenFlag = true, .expected = false},
        {.label = "library with switch", .path = library, .hiddenFlag = true, .includeUserLibrary = true},
        {.label = "library when hidden shown", .path = library, .hiddenFlag = true, .includeHidden = true},
        {.label = "package", .path = "/home/u/Tool.app", .packageExtension = true, .expected = false},
        {.label = "package descended",
         .path = "/home/u/Tool.app",
         .packageExtension = true,
         .descendIntoPackages = true},
        {.label = "noise any case", .path = "/home/u/p/Node_Modules", .expected = false},
        {.label = "noise included", .path = "/home/u/p/node_modules", .includeNoise = true},
        {.label = ".git hidden off", .path = "/home/u/p/.git", .includeNoise = true, .expected = false},
        {.label = ".git hidden on", .path = "/home/u/p/.git", .includeHidden = true, .expected = false},
        {.label = ".git hidden on noise on", .path = "/home/u/p/.git", .includeHidden = true, .includeNoise = true},
        {.label = "code cache", .path = "/home/u/p/Code Cache", .expected = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RecursiveSearchOptions options = defaultOptions();
        options.hasFullDiskAccess = c.fullDiskAccess;
        options.includeHiddenFiles = c.includeHidden;
        options.includeUserLibrary = c.includeUserLibrary;
        options.descendIntoPackages = c.descendIntoPackages;
        options.includeCachesAndNoise = c.includeNoise;
        // The name is the text after the last slash. For "/" that is empty, so "/" itself is
        // passed as the name.
        const std::string name = c.path.substr(c.path.rfind('/') + 1);
        // c.includeHidden reaches the function twice: once inside options and once as its own
        // argument.
        EXPECT_EQ(RecursiveSearchEngine::shouldDescendIntoDirectory(c.path, name.empty() ? "/" : name, c.hiddenFlag,
                                                                    c.packageExtension, c.root, options,
                                                                    c.includeHidden, library, traps),
                  c.expected);
    }
}

TEST(SearchDirectoryReaders, LargeFolderComesInChunksWithItsHiddenList)
{
    TestDir dir;
    std::string hiddenList;
    // 9000 files plus .hidden make 9001 entries. i % 1000 == 7 puts item-7, item-1007 up to
    // item-8007 in the list, nine names in all.
    for (int i = 0; i < 9000; ++i) {
        const std::string name = "item-" + std::to_string(i);
        dir.makeFile(name);
        if (i % 1000 == 7) {
            hiddenList += name + "\n";
        }
    }
    dir.makeFile(".hidden", hiddenList);

    vexo::fs::DirectoryBatchReader buffer(RecursiveSearchEngine::kBulkReadBufferBytes);
    std::vector<RawDirEntry> streamed;
    std::size_t chunks = 0;
    // The callback receives each chunk as a span no longer than kBulkReadChunkEntries. The test
    // copies every chunk out into streamed.
    ASSERT_TRUE(RecursiveSearchEngine::readDirectoryBulkInChunks(
        dir.path(), buffer, std::nullopt, false, [&](std::span<const RawDirEntry> chunk) {
            EXPECT_LE(chunk.size(), RecursiveSearchEngine::kBulkReadChunkEntries);
            ++chunks;
            streamed.insert(streamed.end(), chunk.begin(), chunk.end());
        }));
    // Three chunks are expected, and the flagged names span the whole folder, so the .hidden list
    // must apply in every chunk, not only the first.
    EXPECT_EQ(chunks, 3u);
    ASSERT_EQ(streamed.size(), 9001u);
    std::vector<std::string> flagged;
    for (const RawDirEntry& entry : streamed) {
        EXPECT_EQ(entry.path, dir / entry.name);
        if (entry.isHiddenFlag) {
            flagged.push_back(entry.name);
        }
    }
    // Sorted as strings, so item-7 falls between item-6007 and item-7007.
    std::sort(flagged.begin(), flagged.end());
    EXPECT_EQ(flagged, (std::vector<std::string>{"item-1007", "item-2007", "item-3007", "item-4007", "item-5007",
                                                 "item-6007", "item-7", "item-7007", "item-8007"}));
    // Streaming in chunks must yield the same entries in the same order as one bulk read with
    // attributes off.
    EXPECT_EQ(streamed, bulk(dir.path(), std::nullopt, false));
}

} // namespace

