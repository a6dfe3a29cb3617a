/*
 * Tests the archive layer against real tools and recorded tool output. Pure helpers are checked
 * first: inner-path sanitizing, format and family lookup, executable search, and the zipinfo, tar,
 * 7z technical and lsar listing parsers, all fed from golden files. Round trips then compress a
 * tree of option-like and wildcard names with each format, list it, browse it as virtual folders
 * and extract it. Further cases cover refused climbing entries, files that are missing or not
 * regular, damaged archives, conflict policies with the Trash, and a leftover work folder after a
 * killed extraction. Any test needing an absent tool skips through REQUIRE_TOOL.
 */
#include "VexoTreskCore/Engine/ArchiveVirtualFS.h"

#include <algorithm>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CrashTestSupport.h"
#include "FileOperationsTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoProcessRunner.h"
#include "VexoTreskCore/Engine/ArchiveToolRunner.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace {

using vexo::test::TestDir;
namespace fs = ArchiveVirtualFS;

// Reads a golden listing whole and in binary mode, so escapes and non-ASCII bytes reach the parser
// unchanged. A missing file yields an empty string, which is reported as a non-fatal failure
// naming the file; the test then goes on with empty input.
std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(VEXOTRESK_CORE_TEST_FIXTURES_DIR) + "/archives/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// Keeps the entries in their parsed order, so comparing against a vector also checks the order of
// the listing.
std::vector<std::string> rawNames(const std::vector<ArchiveListedEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.rawName);
    }
    return names;
}

// Runs a tool the way the engine does, from `folder`; true on exit 0.
bool runTool(const std::string& tool, const std::vector<std::string>& arguments, const std::string& folder)
{
    // A tool that cannot be found gives false instead of throwing, so a setup failure shows up as
    // a failed ASSERT_TRUE at the call site.
    const auto path = fs::findExecutable(tool);
    return path && fs::runArchiveTool(*path, arguments, folder).exitCode == 0;
}

// GTEST_SKIP returns from the enclosing function, so this macro only skips the test when it is
// used directly in a test body. It expands to a bare if, so it must not be followed by an else.
#define REQUIRE_TOOL(name)                                                                                    \
    if (!fs::findExecutable(name)) {                                                                          \
        GTEST_SKIP() << (name) << " is not installed";                                                        \
    }

TEST(ArchiveListingTest, SanitizeInnerPath)
{
    // Backslashes become slashes, leading "./" runs and a leading "/" are stripped, doubled and
    // trailing slashes collapse. A "." after that point, any "..", an embedded NUL, or nothing
    // left over all give nullopt. For example "./docs\\readme.txt" becomes "docs/readme.txt",
    // while "/./x" is refused.
    const struct Case {
        std::string input;
        std::optional<std::string> expected;
    } cases[] = {
        {"./docs\\readme.txt", "docs/readme.txt"}, {"/a//b/", "a/b"}, {"a/../b", std::nullopt}, {"./", std::nullopt},
        {"", std::nullopt}, {"/", std::nullopt}, {"a\\b\\c", "a/b/c"}, {"././x", "x"}, {"/./x", std::nullopt},
        {"a/./b", std::nullopt}, {std::string("a\0b", 3), std::nullopt}, {"My File.txt", "My File.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fs::sanitizeInnerPath(c.input), c.expected) << c.input;
    }
}

TEST(ArchiveListingTest, FormatsAndFamilies)
{
    // fromRawValue compares exactly, so the upper-case "TAR.GZ" is unknown.
    EXPECT_TRUE(ArchiveFormats::fromRawValue("tar.gz") == ArchiveFormat::tarGz);
    EXPECT_FALSE(ArchiveFormats::fromRawValue("TAR.GZ").has_value());
    EXPECT_EQ(ArchiveFormats::fileExtension(ArchiveFormat::sevenZip), "7z");
    // Family detection ignores case ("Photos.ZIP", "x.RAR") and knows "tgz" but not "tbz". A bare
    // ".gz" is not an archive family.
    const struct Case {
        const char* name;
        std::optional<ArchiveFamily> family;
    } cases[] = {{"Photos.ZIP", ArchiveFamily::zip}, {"backup.tar.gz", ArchiveFamily::tar}, {"backup.tgz", ArchiveFamily::tar},
                 {"b.tar.xz", ArchiveFamily::tar},  {"x.7z", ArchiveFamily::sevenZip},      {"x.RAR", ArchiveFamily::rar},
                 {"backup.gz", std::nullopt},        {"backup.tbz", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_TRUE(fs::familyForFileName(c.name) == c.family) << c.name;
    }
    TestDir dir;
    // An unsupported file makes listAllEntries throw with this fixed message; FAIL() is reached
    // only if nothing was thrown.
    try {
        fs::listAllEntries(dir.makeFile("backup.gz", "x"));
        FAIL() << "expected an error";
    } catch (const FileOperationError& error) {
        EXPECT_EQ(std::string(error.what()), "Unsupported archive or required tool (7zz/lsar) not installed.");
    }
}

TEST(ArchiveListingTest, FindExecutableUsesOnlyTheGivenFoldersInOrder)
{
    // Only the given folders are searched, in the order given. A file without execute permission
    // is skipped, and a name that climbs with "../" is not followed into another folder.
    TestDir dir;
    dir.makeFile("first/7zz", "#!/bin/sh\n", 0755);
    dir.makeFile("second/7zz", "#!/bin/sh\n", 0755);
    dir.makeFile("second/plain", "x", 0644);
    EXPECT_EQ(fs::findExecutable("7zz", {dir / "first", dir / "second"}), dir / "first/7zz");
    EXPECT_EQ(fs::findExecutable("plain", {dir / "second"}), std::nullopt);
    EXPECT_EQ(fs::findExecutable("../second/7zz", {dir / "first"}), std::nullopt);
}

TEST(ArchiveListingTest, ZipInfoGoldenOutput)
{
    // Names that read as options ("-dX", "--") are kept verbatim in rawName, in archive order.
    // Index 3 is "My File.txt" and index 6 the first folder, whose path loses its slash.
    const auto entries = fs::parseZipInfoListing(fixture("zipinfo-hostile.txt"));
    EXPECT_EQ(rawNames(entries), (std::vector<std::string>{"-dX", "--to-command=touch PWNED", "--", "My File.txt",
                                                            "we[i]rd*?.txt", "link", "sub/", "sub/deep/", "sub/deep/c.txt",
                                                            "docs/", "docs/a.txt"}));
    EXPECT_EQ(entries[3].sizeBytes, 3);
    EXPECT_TRUE(entries[5].isSymlink);
    EXPECT_EQ(entries[6].path, "sub");
    EXPECT_TRUE(entries[6].isDirectory);
    // unzip's summary line for a single entry says "1 file", not "files".
    EXPECT_EQ(rawNames(fs::parseZipInfoListing(fixture("zipinfo-one-entry.txt"))), std::vector<std::string>{"one"});
    // A folder marked by its slash has size 0 whatever the listing shows; names with "files, " stay entries.
    const auto folder = fs::parseZipInfoListing(
        "-rw-r--r--  3.0 unx       12 tx       12 stor 20261213.200128 docs/\n"
        "-rw-r--r--  3.0 unx        7 tx        7 stor 20261213.200128 two files, one name\n");
    ASSERT_EQ(folder.size(), 2u);
    EXPECT_EQ(folder[0], (ArchiveListedEntry{"docs/", "docs", true, false, 0}));
    EXPECT_EQ(folder[1].path, "two files, one name");
}

TEST(ArchiveListingTest, TarGoldenOutputUndoesEscapesAndCutsLinkTargets)
{
    // Tar's escapes are undone in rawName: "./nl\nx" holds a real newline. The "./" root gets no
    // path at all, and other paths drop the leading "./".
    const auto entries = fs::parseTarListing(fixture("tar-escaped-links.txt"));
    EXPECT_EQ(rawNames(entries),
              (std::vector<std::string>{"./", "./nl\nx", "./çalış ü.txt", "./hard", "./a", "./back\\slash"}));
    EXPECT_EQ(entries[0].path, std::nullopt);
    EXPECT_EQ(entries[2].path, "çalış ü.txt");
    const auto hostile = fs::parseTarListing(fixture("tar-hostile.txt"));
    // The link's rawName is exactly "./link", which shows the target text after the name is cut
    // off.
    const auto link = std::find_if(hostile.begin(), hostile.end(), [](const auto& e) { return e.rawName == "./link"; });
    ASSERT_NE(link, hostile.end());
    EXPECT_TRUE(link->isSymlink);
    EXPECT_EQ(link->path, "link");
}

TEST(ArchiveListingTest, SevenZipGoldenOutputs)
{
    // 7z archives mark folders only in their attributes.
    const auto sevenZip = fs::parse7zTechnicalListing(fixture("7z-slt-hostile.txt"));
    ASSERT_FALSE(sevenZip.empty());
    EXPECT_EQ(sevenZip[0], (ArchiveListedEntry{"docs", "docs", true, false, 0}));
    const auto zip = fs::parse7zTechnicalListing(fixture("7z-slt-zip.txt"));
    EXPECT_EQ(zip.size(), 11u);
    // The header up to the dashes is skipped. The final block is parsed even without a closing
    // blank line, and the folder's 4096 becomes 0.
    const auto last = fs::parse7zTechnicalListing("----------\nPath = a\nFolder = +\nSize = 4096\n\nPath = b.txt\nSize = 5");
    EXPECT_EQ(last, (std::vector<ArchiveListedEntry>{{"a", "a", true, false, 0}, {"b.txt", "b.txt", false, false, 5}}));
}

TEST(ArchiveListingTest, LsarGoldenOutput)
{
    const auto entries = fs::parseLsarListing(fixture("lsar-hostile.txt"));
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[0].rawName, "-dX");
    // lsar entries carry no size here: every one of the eleven comes back as 0.
    EXPECT_TRUE(std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.sizeBytes == 0; }));
    EXPECT_TRUE(entries[6].isDirectory);
}

// A tree of names that read as options or wildcards, packed by each real tool.
struct HostileTree {
    TestDir dir;
    HostileTree()
    {
        dir.makeFile("src/--to-command=touch PWNED", "t");
        dir.makeFile("src/-dX", "d");
        dir.makeFile("src/we[i]rd*?.txt", "w");
        dir.makeFile("src/My File.txt", "hello");
        dir.makeFile("src/docs/a.txt", "a");
        dir.makeFile("src/__MACOSX/._a.txt", "m");
    }
    // Returns top-level items only; "docs" and "__MACOSX" are given as folders, so their contents
    // go in recursively.
    std::vector<std::string> sources() const
    {
        return {dir / "src/--to-command=touch PWNED", dir / "src/-dX", dir / "src/we[i]rd*?.txt", dir / "src/My File.txt",
                dir / "src/docs", dir / "src/__MACOSX"};
    }
};

// tool is the program REQUIRE_TOOL looks for; extension is what compress appends to the archive
// name.
struct FormatCase {
    ArchiveFormat format;
    const char* tool;
    const char* extension;
};

class ArchiveRoundTripTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ArchiveRoundTripTest, CompressListBrowseAndExtractHostileNames)
{
    const FormatCase c = GetParam();
    REQUIRE_TOOL(c.tool);
    // Zip archives also need unzip to list and extract, and tar.gz needs tar; 7z needs only the
    // tool already required.
    if (c.format != ArchiveFormat::sevenZip) {
        REQUIRE_TOOL(c.format == ArchiveFormat::zip ? "unzip" : "tar");
    }
    HostileTree tree;
    // Pre-creating "Report.<ext>" forces a new name. The requested name "  Report " is trimmed to
    // "Report", and the clash turns it into "Report (2).<ext>".
    tree.dir.makeFile(std::string("out/Report.") + c.extension, "taken");
    const std::string archive = fs::compress(tree.sources(), "  Report ", c.format, tree.dir / "out");
    EXPECT_EQ(archive, tree.dir / (std::string("out/Report (2).") + c.extension));

    const auto entries = fs::listAllEntries(archive);
    const auto has = [&](const std::string& path) {
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.path == path; });
    };
    EXPECT_TRUE(has("--to-command=touch PWNED"));
    EXPECT_TRUE(has("-dX"));
    EXPECT_TRUE(has("we[i]rd*?.txt"));
    EXPECT_TRUE(has("My File.txt"));
    EXPECT_TRUE(has("docs/a.txt"));
    // Zip drops the "__MACOSX" entry; tar.gz and 7z keep it.
    EXPECT_EQ(has("__MACOSX/._a.txt"), c.format != ArchiveFormat::zip);

    // "/" and "docs/" both work as folder paths. A virtual row's id is the archive path, "::" and
    // the inner path, e.g. "<archive>::docs".
    const auto root = fs::listVirtualDirectory(archive, "/");
    const auto docs = std::find_if(root.begin(), root.end(), [](const FileEntry& e) { return e.name() == "docs"; });
    ASSERT_NE(docs, root.end());
    EXPECT_TRUE(docs->isDirectory());
    EXPECT_EQ(docs->id(), archive + "::docs");
    const auto inside = fs::listVirtualDirectory(archive, "docs/");
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0].kindDescription(), "TXT (Archive)");
    EXPECT_EQ(inside[0].archiveInnerPath(), "docs/a.txt");

    // One entry at a time, by the name the listing gave (tar stores "./-dX").
    const std::string one = tree.dir / "one";
    // Each name is passed as the listing gives it, and the tar case relies on the engine matching
    // "-dX" to the stored "./-dX". Extracting into the same folder three times keeps earlier
    // results.
    for (const char* name : {"-dX", "--to-command=touch PWNED", "we[i]rd*?.txt"}) {
        EXPECT_EQ(fs::extract(archive, {name}, one).destination, one);
        EXPECT_TRUE(tree.dir.exists(std::string("one/") + name)) << name;
    }
    // Had "we[i]rd*?.txt" acted as a pattern, "My File.txt" would not match it anyway; the check
    // shows that nothing else came out besides the three requested names.
    EXPECT_FALSE(tree.dir.exists("one/My File.txt")); // the wildcard name matched itself only
    EXPECT_FALSE(tree.dir.exists("one/docs"));
    // Naming a folder entry brings out the files beneath it.
    fs::extract(archive, {"docs"}, one);
    EXPECT_EQ(tree.dir.readFile("one/docs/a.txt"), "a");

    const std::string all = tree.dir / "all";
    // An empty entry list extracts the whole archive.
    fs::extract(archive, {}, all);
    EXPECT_EQ(tree.dir.readFile("all/My File.txt"), "hello");
    EXPECT_EQ(tree.dir.readFile("all/--to-command=touch PWNED"), "t");
    // The option-like entry name produced no "PWNED" file, either at the destination or in the
    // source folder.
    EXPECT_FALSE(tree.dir.exists("all/PWNED"));
    EXPECT_FALSE(tree.dir.exists("src/PWNED"));
    // Nothing of the private work folder is left behind.
    for (const std::string& folder : {one, all}) {
        for (const auto& item : std::filesystem::directory_iterator(folder)) {
            EXPECT_EQ(item.path().filename().string().rfind(".vexotresk-extract-", 0), std::string::npos);
        }
    }
}

// Each format runs the whole round trip once, skipping when its tool is absent.
INSTANTIATE_TEST_SUITE_P(Formats, ArchiveRoundTripTest,
                         ::testing::Values(FormatCase{ArchiveFormat::zip, "zip", "zip"},
                                           FormatCase{ArchiveFormat::tarGz, "tar", "tar.gz"},
                                           FormatCase{ArchiveFormat::sevenZip, "7zz", "7z"}));

TEST(ArchiveVirtualFSTest, ListsTarXzAndSynthesisesFolders)
{
    REQUIRE_TOOL("tar");
    TestDir dir;
    dir.makeFile("src/a/b/c.txt", "abc");
    dir.makeFile("src/.env", "x");
    dir.makeFile("src/README", "r");
    // The tar archive stores relative names because the tool runs from "src"; "a/b" exists only as
    // part of a file's path.
    ASSERT_TRUE(runTool("tar", {"-cJf", dir / "t.tar.xz", "a/b/c.txt", ".env", "README"}, dir / "src"));
    const std::string archive = dir / "t.tar.xz";
    // An empty path lists the root. Folder "a" is synthesised from "a/b/c.txt" as "Archive
    // Folder". The test expects the order "a", ".env" (hidden), then "README", which has no
    // extension and so gets "Archive Item".
    const auto root = fs::listVirtualDirectory(archive, "");
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(root[0].name(), "a");
    EXPECT_EQ(root[0].kindDescription(), "Archive Folder");
    EXPECT_TRUE(root[1].isHidden());
    EXPECT_EQ(root[2].kindDescription(), "Archive Item");
    EXPECT_EQ(root[2].fileExtension(), "");
    // Leading and trailing slashes are accepted. A virtual row's url is the archive itself, while
    // its id carries the inner path.
    const auto ab = fs::listVirtualDirectory(archive, "/a/b/");
    ASSERT_EQ(ab.size(), 1u);
    EXPECT_EQ(ab[0].id(), archive + "::a/b/c.txt");
    EXPECT_EQ(ab[0].sizeBytes(), 3);
    EXPECT_EQ(ab[0].url(), archive);
    // A path without slashes works too, and a synthesised folder's inner path is "a/b".
    EXPECT_EQ(fs::listVirtualDirectory(archive, "a").at(0).archiveInnerPath(), "a/b");
}

TEST(ArchiveVirtualFSTest, RefusesNamesThatClimbOutOrRunThroughLinks)
{
    REQUIRE_TOOL("tar");
    TestDir dir;
    dir.makeFile("outside.txt", "secret");
    dir.makeFile("work/inner/ok.txt", "ok");
    // "../outside.txt" and an absolute name, stored as written.
    ASSERT_TRUE(runTool("tar", {"-cPf", dir / "climb.tar", "inner/ok.txt", "../outside.txt"}, dir / "work"));
    ASSERT_TRUE(runTool("tar", {"-cPf", dir / "absolute.tar", dir / "outside.txt"}, dir / "work"));
    // A link to a folder outside, then a file stored below the link's name.
    dir.makeFolder("victim");
    dir.makeSymlink("evil/link", dir / "victim");
    dir.makeFile("payload/link/planted.txt", "p");
    // through.tar holds a link named "link" pointing at "victim", then "link/planted.txt";
    // extracting both would write through the link.
    ASSERT_TRUE(runTool("tar", {"-cf", dir / "through.tar", "-C", dir / "evil", "link", "-C", dir / "payload", "link/planted.txt"},
                        dir.path()));

    const struct Case {
        const char* archive;
        std::vector<std::string> inner;
    } cases[] = {{"climb.tar", {}}, {"absolute.tar", {}}, {"absolute.tar", {dir.path().substr(1) + "/outside.txt"}},
                 {"through.tar", {}}};
    for (const Case& c : cases) {
        EXPECT_THROW(fs::extract(dir / c.archive, c.inner, dir / "dest"), FileOperationError) << c.archive;
    }
    // After the refusals nothing reached "victim" and "outside.txt" is unchanged.
    EXPECT_FALSE(dir.exists("victim/planted.txt"));
    EXPECT_EQ(dir.readFile("outside.txt"), "secret");
    // A safe entry of the climbing archive can still be taken out; unsafe requests alone are refused.
    fs::extract(dir / "climb.tar", {"inner/ok.txt", "../outside.txt"}, dir / "dest");
    EXPECT_EQ(dir.readFile("dest/inner/ok.txt"), "ok");
    EXPECT_THROW(fs::extract(dir / "climb.tar", {"../outside.txt"}, dir / "dest"), FileOperationError);
}

TEST(ArchiveVirtualFSTest, OnlyExistingRegularFilesAreListed)
{
    TestDir dir;
    dir.makeFolder("folder.zip");
    dir.makeFifo("pipe.tar");
    struct Case {
        std::string name;
        std::string message;
    } cases[] = {
        {"missing.zip", ": No such file or directory"},
        {"missing.7z", ": No such file or directory"},
        {"folder.zip", ": Is a directory"},
        {"pipe.tar", ": Not a regular file"}, // a tool reading it would wait forever
    };
    // error.value() is the archive path followed by ": " and the reason. The fifo is refused by
    // type before any tool opens it.
    for (const Case& c : cases) {
        try {
            fs::listAllEntries(dir / c.name);
            ADD_FAILURE() << c.name;
        } catch (const FileOperationError& error) {
            EXPECT_EQ(error.value(), dir / c.name + c.message);
        }
    }
}

TEST(ArchiveVirtualFSTest, ExtractionFailuresAndEmptyArchives)
{
    REQUIRE_TOOL("unzip");
    TestDir dir;
    const std::string broken = dir.makeFile("broken.zip", "not a zip at all");
    // unzip tells a damaged archive on its standard output: that is the error, not an empty listing.
    for (const auto& call : std::vector<std::function<void()>>{[&] { fs::listAllEntries(broken); },
                                                               [&] { fs::extract(broken, {}, dir / "dest"); }}) {
        try {
            call();
            FAIL();
        } catch (const FileOperationError& error) {
            EXPECT_NE(error.value().find("End-of-central-directory signature not found"), std::string::npos)
                << error.value();
        }
    }
    REQUIRE_TOOL("zip");
    dir.makeFile("src/a.txt", "a");
    const std::string archive = fs::compress({dir / "src/a.txt"}, "A", ArchiveFormat::zip, dir.path());
    // Asking for an entry the archive does not have is an error, not an empty extraction.
    EXPECT_THROW(fs::extract(archive, {"missing.txt"}, dir / "dest"), FileOperationError);
}

// A damaged or cut archive is an error with the tool's words, never an empty or partial listing, also
// when the tool printed entries before it gave up.
TEST(ArchiveVirtualFSTest, DamagedArchivesFailInsteadOfListingEmptyOrPart)
{
    REQUIRE_TOOL("zip");
    REQUIRE_TOOL("tar");
    TestDir dir;
    std::string noise;
    // The byte pattern is fixed, so every run builds the same six files; file i starts at byte
    // i*1000 of it, so each file differs.
    for (int i = 0; i < 40000; ++i) {
        noise.push_back(static_cast<char>((i * 7919 + i / 13) & 0xFF));
    }
    for (int i = 0; i < 6; ++i) {
        dir.makeFile("src/f" + std::to_string(i) + ".bin", noise.substr(static_cast<std::size_t>(i) * 1000));
    }
    // Keeps the first half of the archive's bytes, cutting it mid-data.
    const auto truncated = [&](const std::string& archive, const std::string& name) {
        std::ifstream in(archive, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return dir.makeFile(name, bytes.substr(0, bytes.size() / 2));
    };
    const std::string zip = fs::compress({dir / "src"}, "good", ArchiveFormat::zip, dir.path());
    const std::string tarGz = fs::compress({dir / "src"}, "good", ArchiveFormat::tarGz, dir.path());
    // The good zip lists the "src" folder and its six files, 1 + 6 = 7 entries.
    ASSERT_EQ(fs::listAllEntries(zip).size(), 7u);
    std::vector<std::string> damaged{dir.makeFile("random.zip", noise.substr(0, 3000)), dir.makeFile("empty.zip", ""),
                                     truncated(zip, "cut.zip"), truncated(tarGz, "cut.tar.gz")};
    // The 7z damage cases are added only when 7zz or 7z is installed.
    if (fs::findExecutable("7zz") || fs::findExecutable("7z")) {
        const std::string sevenZip = fs::compress({dir / "src"}, "good", ArchiveFormat::sevenZip, dir.path());
        damaged.push_back(dir.makeFile("random.7z", noise.substr(0, 3000)));
        damaged.push_back(truncated(sevenZip, "cut.7z"));
    }
    for (const auto& archive : damaged) {
        try {
            const auto entries = fs::listAllEntries(archive);
            ADD_FAILURE() << archive << " listed " << entries.size() << " entries";
        } catch (const FileOperationError& error) {
            EXPECT_FALSE(error.value().empty()) << archive;
        }
    }
    // An archive with no entries at all is fine: unzip only warns about it.
    const std::string emptyZip = dir.makeFile("nothing.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    // The listing of this archive is empty, and that is not an error.
    EXPECT_TRUE(fs::listAllEntries(emptyZip).empty());
}

TEST(ArchiveVirtualFSTest, CompressionErrorsAndCleanup)
{
    TestDir dir;
    dir.makeFile("src/a.txt", "a");
    try {
        // An empty source list is refused with a fixed message before any tool is involved; a
        // blank name is refused next.
        fs::compress({}, "", ArchiveFormat::zip, dir.path());
        FAIL();
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.value(), "No files selected to compress.");
    }
    EXPECT_THROW(fs::compress({dir / "src/a.txt"}, "  ", ArchiveFormat::zip, dir.path()), FileOperationError);
    // The checks above need no tool, so only the tar part skips when tar is absent.
    REQUIRE_TOOL("tar");
    // A missing source makes tar fail after it has begun the archive: no partial file may stay.
    EXPECT_THROW(fs::compress({dir / "src/a.txt", dir / "src/missing"}, "Notes", ArchiveFormat::tarGz, dir.path()),
                 FileOperationError);
    EXPECT_FALSE(dir.exists("Notes.tar.gz"));
}

TEST(ArchiveVirtualFSTest, ExtractionMergesFoldersAndReplacesAnItemOnlyUnderAPolicyThatSaysSo)
{
    REQUIRE_TOOL("zip");
    REQUIRE_TOOL("unzip");
    TestDir dir;
    // XDG_DATA_HOME points into the test folder, so the home Trash, which lives under it, receives
    // the replaced file there.
    const vexo::test::EnvironmentOverride dataHome("XDG_DATA_HOME", dir.makeFolder("data").c_str());
    dir.makeFile("src/a.txt", "from the archive");
    dir.makeFile("src/docs/readme.txt", "read me");
    ASSERT_TRUE(runTool("zip", {"-r", dir / "pack.zip", "a.txt", "docs"}, dir / "src"));
    const std::string archive = dir / "pack.zip";

    // A folder over a folder merges; a file over a file, or a file where the archive has a folder, clashes.
    dir.makeFile("probe/a.txt", "mine");
    dir.makeFile("probe/docs/own.txt", "own");
    std::vector<std::string> clashes;
    // With an empty entry list the whole archive is checked. probe/docs is a folder over a folder
    // and merges, so only a.txt clashes.
    for (const TransferConflictItem& item : fs::detectExtractionConflicts(archive, {}, dir / "probe")) {
        clashes.push_back(item.destinationURL());
    }
    EXPECT_EQ(clashes, std::vector<std::string>{dir / "probe/a.txt"});
    dir.makeFile("flat/docs", "a file named like the archive's folder");
    // A file named "docs" clashes even when only a file inside the archive's "docs" is requested.
    EXPECT_EQ(fs::detectExtractionConflicts(archive, {"docs/readme.txt"}, dir / "flat").at(0).destinationURL(),
              dir / "flat/docs");
    // Requesting "docs" into probe reports nothing, because probe/docs is already a folder.
    EXPECT_TRUE(fs::detectExtractionConflicts(archive, {"docs"}, dir / "probe").empty());

    const struct Case {
        const char* folder;
        std::optional<ConflictPolicy> policy;
        const char* mine;    // what a.txt holds afterwards
        const char* second;  // what "a (2).txt" holds afterwards; empty: it does not exist
        std::int64_t skipped;
        bool clashIsError;
        bool replaced;
    } cases[] = {
        {"none", std::nullopt, "mine", "", 0, true, false},
        {"skip", ConflictPolicy::skip, "mine", "", 1, false, false},
        {"older", ConflictPolicy::overwriteIfNewer, "mine", "", 1, false, false},
        {"both", ConflictPolicy::keepBoth, "mine", "from the archive", 0, false, false},
        {"replace", ConflictPolicy::overwrite, "from the archive", "", 0, false, true},
    };
    for (const Case& c : cases) {
        const std::string folder = dir / c.folder;
        dir.makeFile(std::string(c.folder) + "/a.txt", "mine");
        dir.makeFile(std::string(c.folder) + "/docs/own.txt", "own");
        const ExtractionResult result = fs::extract(archive, {}, folder, c.policy);
        EXPECT_EQ(dir.readFile(std::string(c.folder) + "/a.txt"), c.mine) << c.folder;
        // A non-empty second string means "a (2).txt" must exist.
        EXPECT_EQ(dir.exists(std::string(c.folder) + "/a (2).txt"), *c.second != '\0') << c.folder;
        EXPECT_EQ(dir.readFile(std::string(c.folder) + "/docs/readme.txt"), "read me") << c.folder;
        EXPECT_EQ(dir.readFile(std::string(c.folder) + "/docs/own.txt"), "own") << c.folder;
        EXPECT_EQ(result.skippedCount, c.skipped) << c.folder;
        EXPECT_EQ(result.errors, c.clashIsError ? std::vector<std::string>{"a.txt: File exists"} : std::vector<std::string>{})
            << c.folder;
        // docs/readme.txt is always added and own.txt is never touched. The lists are sorted
        // before comparing, so the order of result.added does not matter.
        std::vector<std::string> added{folder + "/docs/readme.txt"};
        if (*c.second != '\0') {
            added.insert(added.begin(), folder + "/a (2).txt");
        }
        if (c.replaced) {
            added.insert(added.begin(), folder + "/a.txt");
            ASSERT_EQ(result.replaced.size(), 1u);
            EXPECT_EQ(result.replaced[0].from, folder + "/a.txt");
            std::ifstream trashed(result.replaced[0].to);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(trashed), {}), "mine") << "kept in the Trash";
        } else {
            EXPECT_TRUE(result.replaced.empty()) << c.folder;
        }
        std::sort(added.begin(), added.end());
        std::vector<std::string> got = result.added;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, added) << c.folder;
        // An undo action exists in every case, including the one with an error, and it carries
        // exactly the replaced pairs.
        ASSERT_TRUE(result.undoAction()) << c.folder;
        EXPECT_EQ(result.undoAction()->replacedItems(), result.replaced);
    }
}

TEST(ArchiveVirtualFSTest, ZipArchiveWhosePathHoldsWildcards)
{
    REQUIRE_TOOL("zip");
    REQUIRE_TOOL("unzip");
    TestDir dir;
    dir.makeFile("src/a.txt", "a");
    // The archive's own name holds "[", "]" and "*". The decoy "a1x.zip" matches that name read as
    // a pattern, so correct results show the path is used literally.
    const std::string archive = fs::compress({dir / "src/a.txt"}, "a[1]*", ArchiveFormat::zip, dir.path());
    dir.makeFile("a1x.zip", "decoy"); // what the unescaped pattern would match
    EXPECT_EQ(fs::listAllEntries(archive), (std::vector<ArchiveEntryMetadata>{{"a.txt", false, 1}}));
    fs::extract(archive, {"a.txt"}, dir / "dest");
    EXPECT_EQ(dir.readFile("dest/a.txt"), "a");
}

} // namespace

// An extraction killed after the tool unpacked into its private hidden folder leaves that folder; the next
// extraction into the same place removes it.
TEST(ArchiveVirtualFSTest, AKilledExtractionsFolderGoesWithTheNextOne)
{
    REQUIRE_TOOL("zip");
    REQUIRE_TOOL("unzip");
    TestDir dir;
    dir.makeFile("src/a.txt", "from the archive");
    ASSERT_TRUE(runTool("zip", {"-r", dir / "pack.zip", "a.txt"}, dir / "src"));
    const std::string target = dir.makeFolder("out");
    // The extraction runs in a child that is expected to end killed at the named point on its
    // first arrival, after the tool unpacked.
    ASSERT_EQ(crash_test::runKilledAt("ArchiveVirtualFS.unpacked", 1,
                                      [&] { fs::extract(dir / "pack.zip", {}, target, std::nullopt); }),
              crash_test::ChildEnd::killed);
    // The kill leaves exactly one item, the hidden work folder with the ".vexotresk-extract-"
    // prefix.
    const auto left = fileops_test::namesIn(target);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".vexotresk-extract-", 0), 0u) << left[0];

    // The next extraction into the same folder removes that leftover: no errors, and only "a.txt"
    // remains, with the archive's content.
    const ExtractionResult result = fs::extract(dir / "pack.zip", {}, target, std::nullopt);

    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(fileops_test::namesIn(target), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(dir.readFile("out/a.txt"), "from the archive");
}
