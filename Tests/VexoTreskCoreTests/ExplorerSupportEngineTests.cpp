/*
 * Tests the explorer's helper functions: listing subfolders, completing typed paths, choosing the
 * part of a name to select on rename, glob matching, arrow-key moves in a grid, and searching by
 * name below a folder. Folder tests build trees in a TestDir. Path completion also creates folders
 * in the real home directory, since ~ expands there. Most tests are tables of inputs and expected
 * outputs.
 */
#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoTreskCore/Engine/StandardCollation.h"

namespace {

using namespace ExplorerSupportEngine;
using vexo::test::TestDir;

// Keeps what follows the last slash. With no slash, rfind gives npos, and npos + 1 wraps to 0, so
// the whole string is kept.
std::vector<std::string> names(const std::vector<std::string>& paths)
{
    std::vector<std::string> result;
    for (const std::string& path : paths) {
        result.push_back(path.substr(path.rfind('/') + 1));
    }
    return result;
}

TEST(ExplorerSubfolders, ListsFoldersInFileNameOrder)
{
    TestDir dir;
    for (const char* folder : {"Folder 10", "Folder 9", "alpha", "Beta", ".git", "listed-hidden", "Tool.app"}) {
        dir.makeFolder(std::string("root/") + folder);
    }
    dir.makeFile("root/.hidden", "listed-hidden\n");
    dir.makeFile("root/file.txt", "x");
    dir.makeSymlink("root/link-to-alpha", "alpha");

    // Names sort by value for numbers and without case for letters: alpha before Beta, Folder 9
    // before Folder 10. Hidden names, the package Tool.app, the symlink and the plain file are
    // left out.
    EXPECT_EQ(names(listSubfolders(dir / "root", false, 140)),
              (std::vector<std::string>{"alpha", "Beta", "Folder 9", "Folder 10"}));
    const auto withHidden = names(listSubfolders(dir / "root", true, 140));
    // Showing hidden adds .git and the name listed in .hidden, six in all, but the package still
    // stays out.
    EXPECT_EQ(withHidden.size(), 6u);
    EXPECT_NE(std::find(withHidden.begin(), withHidden.end(), ".git"), withHidden.end());
    EXPECT_NE(std::find(withHidden.begin(), withHidden.end(), "listed-hidden"), withHidden.end());
    EXPECT_EQ(std::find(withHidden.begin(), withHidden.end(), "Tool.app"), withHidden.end());

    // The limit keeps the first names in sorted order, and the results are full paths.
    EXPECT_EQ(listSubfolders(dir / "root", false, 2), (std::vector<std::string>{dir / "root/alpha", dir / "root/Beta"}));
    EXPECT_TRUE(listSubfolders(dir / "root", false, 0).empty());
    // A file or a missing path gives an empty list.
    EXPECT_TRUE(listSubfolders(dir / "root/file.txt", true, 10).empty());
    EXPECT_TRUE(listSubfolders(dir / "missing", true, 10).empty());
}

TEST(ExplorerPathCompletion, Cases)
{
    const std::string home = vexo::paths::homeDirectory();
    TestDir fixtures;
    const std::string homeFolders[] = {"Documents", "docs-old", "Downloads", ".config", ".cache"};
    for (const std::string& folder : homeFolders) {
        vexo::paths::createDirectories(home + "/" + folder);
    }

    // Whitespace-only text gives no suggestions.
    EXPECT_TRUE(pathAutocompleteSuggestions("  \n", false, 8).empty());
    // Prefix matching ignores case, so Doc matches docs-old and Documents but not Downloads.
    // docs-old sorts first because s comes before u.
    EXPECT_EQ(names(pathAutocompleteSuggestions("~/Doc", false, 8)), (std::vector<std::string>{"docs-old", "Documents"}));
    // Surrounding spaces are trimmed before matching.
    EXPECT_EQ(pathAutocompleteSuggestions(" ~/Doc ", false, 1).size(), 1u);
    // "~/" lists the home folder's own subfolders, not the home folder as a completion of its parent.
    EXPECT_EQ(names(pathAutocompleteSuggestions("~/", false, 8)),
              (std::vector<std::string>{"docs-old", "Documents", "Downloads"}));
    // A leading dot after the slash asks for hidden folders even with hidden off, and then only
    // dot names are offered.
    const auto dotFolders = names(pathAutocompleteSuggestions("~/.", false, 8));
    EXPECT_NE(std::find(dotFolders.begin(), dotFolders.end(), ".cache"), dotFolders.end());
    EXPECT_NE(std::find(dotFolders.begin(), dotFolders.end(), ".config"), dotFolders.end());
    EXPECT_TRUE(std::all_of(dotFolders.begin(), dotFolders.end(), [](const std::string& n) { return n[0] == '.'; }));

    fixtures.makeFolder("apps/One");
    fixtures.makeFolder("apps/Two");
    fixtures.makeFolder("apps/.Three");
    // A trailing slash lists the folder's visible subfolders, so .Three stays out.
    EXPECT_EQ(names(pathAutocompleteSuggestions(fixtures / "apps/", false, 8)), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(pathAutocompleteSuggestions(fixtures / "apps/", false, 8).front(), fixtures / "apps/One");
    EXPECT_TRUE(pathAutocompleteSuggestions(fixtures / "apps/", false, 0).empty());

    // Only the first 120 subfolders in sorted order are looked at.
    for (int i = 0; i < 130; ++i) {
        fixtures.makeFolder(fmt::format("many/d{:03}", i));
    }
    // d000 to d129 exist, but only d000 to d119 are considered. So d11 matches ten names, while
    // d12, whose matches all sort past the cap, matches none.
    EXPECT_EQ(pathAutocompleteSuggestions(fixtures / "many/d11", false, 20).size(), 10u);
    EXPECT_TRUE(pathAutocompleteSuggestions(fixtures / "many/d12", false, 20).empty());
}

TEST(ExplorerPathCompletion, TextWithoutSlashLooksInTheRootFolder)
{
    // Text with no slash is completed against the root folder, so the name of its first subfolder
    // must come back as /name.
    const auto rootFolders = listSubfolders("/", false, 120);
    ASSERT_FALSE(rootFolders.empty());
    const std::string first = names(rootFolders).front();
    const auto suggestions = pathAutocompleteSuggestions(first, false, 10);
    ASSERT_FALSE(suggestions.empty());
    EXPECT_EQ(suggestions.front(), "/" + first);
}

TEST(ExplorerRenameSelection, Cases)
{
    struct Case {
        const char* name;
        bool folder;
        std::int64_t length;
    } cases[] = {
        {"photo.jpeg", false, 5},
        {"archive.tar.gz", false, 11},
        {".bashrc", false, 7},
        {".config.json", false, 7},
        {"README", false, 6},
        {"Backup.old", true, 10},
        {"report.final.pdf", false, 12},
        {"notes.", false, 6},
        {"r\xC3\xA9sum\xC3\xA9.txt", false, 6},              // é is one UTF-16 unit
        {"\xF0\x9F\x93\xB7 shot.png", false, 7},             // the emoji is two
        {"\xE6\x97\xA5\xE8\xA8\x98.\xE6\x97\xA5", false, 2}, // non-ASCII extension
    };
    for (const Case& c : cases) {
        // The selection covers the stem, counted in UTF-16 units: the text before the last dot, as
        // in archive.tar. A leading dot is not an extension separator, so .bashrc is selected
        // whole and .config.json keeps .config. Folders, names with no dot and names ending in a
        // dot are selected whole.
        EXPECT_EQ(stemSelectionRange(c.name, c.folder), (TextRange{0, c.length})) << c.name;
    }
}

TEST(ExplorerGlob, Cases)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"IMG_1234.JPG", "img_?234.jpg", true},
        {"IMG_1234.JPG", "img_1234.jpg", true},
        {"a.txt", "?.txt?", false},
        {"ab.txt", "?.txt", false},
        {"a.txt", "?.txt", true},
        {"x.JPG", "*.png, *.jpg", true},
        {"x.JPG", "*.png;*.jpg", true},
        {"x.gif", "*.png;*.jpg", false},
        {"x.png", " , ;;  ", false},
        {"", "", false},
        {"[ab].txt", "[ab].txt", true},
        {"a.txt", "[ab].txt", false},
        {"anything at all.tar.gz", "*", true},
        {"", "*", true},
        {"a+b(1).txt", "a+b(1).*", true},
        {"back\\slash", "back\\slash", true},
        {"back\\slash", "back\\*", true},
        {"{x}.txt", "{x}.*", true},
        {"^$.txt", "^$.txt", true},
        {"\xC3\x9C" "ber.txt", "\xC3\xBC*", true}, // Über matches ü*
        {"a.txt\n", "*.txt", false},
        {"report.txt", "report", false},
    };
    // Matching covers the whole name and ignores case, and ? stands for exactly one character. The
    // pattern is split on commas and semicolons with blanks trimmed, and a blank list matches
    // nothing. Brackets, braces, regex symbols and backslashes are literal, * matches even the
    // empty name, and a trailing newline in the name defeats *.txt.
    for (const Case& c : cases) {
        EXPECT_EQ(matchesGlobPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST(ExplorerGlob, OneCompiledPatternAnswersEveryNameAlone)
{
    // The space after the semicolon is trimmed, so a?.TXT is a pattern of its own.
    GlobPatternMatcher matcher("*.png; a?.TXT");
    const std::pair<const char*, bool> names[] = {
        {"x.PNG", true}, {"ab.txt", true}, {"abc.txt", false}, {"x.png\n", false}, {"", false}, {"ab.txt", true},
    };
    // The repeated ab.txt shows that no state carries over from one call to the next.
    for (const auto& [name, expected] : names) {
        EXPECT_EQ(matcher.matches(name), expected) << name;
    }
    GlobPatternMatcher blank(" ;, ");
    EXPECT_FALSE(blank.matches("anything"));
}

TEST(ExplorerGridMoves, Cases)
{
    using D = GridMoveDirection;
    struct Case {
        std::optional<std::int64_t> current;
        std::int64_t count;
        std::int64_t columns;
        D direction;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {std::nullopt, 0, 4, D::down, std::nullopt},
        {3, 0, 4, D::right, std::nullopt},
        {std::nullopt, 10, 4, D::down, 0},
        {std::nullopt, 10, 4, D::end, 9},
        {-1, 10, 4, D::left, 0},
        {10, 10, 4, D::end, 9},
        {9, 10, 4, D::down, 9},
        {2, 10, 4, D::up, 0},
        {6, 10, 4, D::down, 9},
        {5, 10, 4, D::down, 9},
        {1, 10, 4, D::down, 5},
        {5, 10, 4, D::up, 1},
        {0, 10, 4, D::left, 0},
        {9, 10, 4, D::right, 9},
        {4, 10, 4, D::right, 5},
        {4, 10, 4, D::left, 3},
        {4, 10, 4, D::home, 0},
        {4, 10, 4, D::end, 9},
        {3, 10, 0, D::down, 4},
        {3, 10, -2, D::up, 2},
    };
    // Worked moves on ten items in four columns: down adds 4 and up subtracts 4, clamped to 0..9,
    // so 6 down gives 9 and 2 up gives 0. Left and right step by one and stop at the ends. With no
    // current index, down starts at 0 and end goes to 9. No items gives no index, and a column
    // count of zero or less acts as one.
    for (const Case& c : cases) {
        EXPECT_EQ(nextGridIndex(c.current, c.count, c.columns, c.direction), c.expected)
            << (c.current ? std::to_string(*c.current) : "none") << " count " << c.count << " columns " << c.columns
            << " direction " << static_cast<int>(c.direction);
    }
}

TEST(ExplorerSubfolderSearch, FindsByNameBelowTheRoot)
{
    TestDir dir;
    dir.makeFolder("tree/alpha/target-one");
    dir.makeFile("tree/beta/target-two.txt", "x");
    dir.makeFile("tree/.hidden-folder/target-three.txt", "x");
    // After the query come include-hidden, two further flags set to false, and the result limit.
    const auto found = searchSubfolders(dir / "tree", "target", false, false, false, 10);
    std::vector<std::string> foundNames;
    for (const FileEntry& row : found) {
        foundNames.push_back(row.name());
    }
    // Sorted because the order of search results is not part of what is checked.
    std::sort(foundNames.begin(), foundNames.end());
    EXPECT_EQ(foundNames, (std::vector<std::string>{"target-one", "target-two.txt"}));
    // With hidden on, the file inside .hidden-folder is found too.
    EXPECT_EQ(searchSubfolders(dir / "tree", "target", true, false, false, 10).size(), 3u);
    // A limit of 0 still returns one row.
    EXPECT_EQ(searchSubfolders(dir / "tree", "target", true, false, false, 0).size(), 1u);
}

} // namespace
