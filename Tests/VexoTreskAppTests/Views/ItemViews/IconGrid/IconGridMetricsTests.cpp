// The icon grid's rules for sizes and for what one tile shows: widths and columns, display names, tag dots,
// opacities and looks, the detail line in both languages and the short parent paths of search results.
#include <gtest/gtest.h>

#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridMetrics.h"

namespace icon_grid_metrics_tests {

namespace Metrics = vexo::app::IconGridMetrics;

// Only what the metrics read varies, and gridEntry fills the rest. Aggregate order matters:
// {"/w/Q1.reports", true} is a directory and {"/w/link.txt", false, true} a symlink.
struct EntryShape {
    std::string path;
    bool isDirectory = false;
    bool isSymlink = false;
    std::vector<std::string> tags = {};
    std::optional<std::int64_t> folderBytes = std::nullopt;
    std::optional<std::string> snippet = std::nullopt;
};

// Builds a FileEntry with a fixed size of 2'500 bytes, which is why a plain file's detail line
// reads 2.5 KB.
FileEntry gridEntry(const EntryShape& shape)
{
    const std::string name = shape.path.substr(shape.path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // The extension is the text after the last dot. It is empty for directories, for names without
    // a dot and for names starting with one, so the folder "Q1.reports" has none and "notes.txt"
    // has "txt".
    const std::string extension = shape.isDirectory || dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
    return FileEntry(FileEntry::Members{std::nullopt, shape.path, name, extension, shape.isDirectory, false,
                                        shape.isSymlink, std::nullopt, false, 2'500, shape.folderBytes, std::nullopt,
                                        std::nullopt, "", 0644, shape.tags, false, GitFileStatus::clean, false,
                                        std::nullopt, std::nullopt, shape.snippet});
}

TEST(IconGridMetrics, TileWidthsAndColumns)
{
    // From 68 to 132 the width is the icon size plus 34. From 135 up it stays at 168, and 40 gives
    // 94 rather than 74, so small icons have a floor.
    EXPECT_EQ(Metrics::tileWidth(68), 102);
    EXPECT_EQ(Metrics::tileWidth(132), 166);
    EXPECT_EQ(Metrics::tileWidth(135), 168);
    EXPECT_EQ(Metrics::tileWidth(400), 168);
    EXPECT_EQ(Metrics::tileWidth(40), 94);
    // The counts fit n tiles when 28 + n·W + (n−1)·10 ≤ width. Five tiles of 102 need 578 of 600;
    // six would need 690.
    EXPECT_EQ(Metrics::keyboardColumnCount(600, 102), 5);
    // Narrower than the inset and one tile: still one column.
    EXPECT_EQ(Metrics::keyboardColumnCount(60, 102), 1);
    EXPECT_EQ(Metrics::keyboardColumnCount(28 + 102, 102), 1);
    // Exactly 242 fits two tiles, and one pixel less drops to one.
    EXPECT_EQ(Metrics::keyboardColumnCount(28 + 2 * 102 + 10, 102), 2);
    EXPECT_EQ(Metrics::keyboardColumnCount(28 + 2 * 102 + 9, 102), 1);
    // Cells share the width between W and W + 24.
    EXPECT_EQ(Metrics::cellWidth(600, 5, 102), 106);
    // One column in 250 would be wider than W, so it stops at 102 + 24.
    EXPECT_EQ(Metrics::cellWidth(250, 1, 102), 126);
    // A width too narrow for a tile still gets W itself.
    EXPECT_EQ(Metrics::cellWidth(60, 1, 102), 102);
}

TEST(IconGridMetrics, DisplayNames)
{
    const FileEntry notes = gridEntry({"/w/notes.txt"});
    const FileEntry reports = gridEntry({"/w/Q1.reports", true});
    const FileEntry link = gridEntry({"/w/link.txt", false, true});
    // With the second argument false, files drop their extension and folders keep the whole name.
    // With it true, the full name shows and a symlink gets " ↗".
    EXPECT_EQ(Metrics::displayName(notes, false), "notes");
    EXPECT_EQ(Metrics::displayName(reports, false), "Q1.reports");
    EXPECT_EQ(Metrics::displayName(link, false), "link");
    EXPECT_EQ(Metrics::displayName(link, true), "link.txt ↗");
    EXPECT_EQ(Metrics::displayName(notes, true), "notes.txt");
}

TEST(IconGridMetrics, TagDotsLookAtTheFirstTwoTagsOnly)
{
    // "Work" gives no dot and "Blue", the third tag, is never read, so only "Red" shows.
    const std::vector<QColor> dots = Metrics::tagDots({"Work", "Red", "Blue"});
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0], QColor(0xFF, 0x5A, 0x6E));
    const std::vector<QColor> two = Metrics::tagDots({"Green", "Purple"});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], QColor(0x3E, 0xE6, 0xA8));
    EXPECT_EQ(two[1], QColor(0xB8, 0x8B, 0xFF));
}

TEST(IconGridMetrics, OpacitiesStatesAndCheckbox)
{
    // The first flag alone decides 0.42 whatever the second is. The second alone gives 0.64.
    EXPECT_DOUBLE_EQ(Metrics::tileOpacity(true, true), 0.42);
    EXPECT_DOUBLE_EQ(Metrics::tileOpacity(true, false), 0.42);
    EXPECT_DOUBLE_EQ(Metrics::tileOpacity(false, true), 0.64);
    EXPECT_DOUBLE_EQ(Metrics::tileOpacity(false, false), 1.0);

    using State = Metrics::TileState;
    // Earlier flags win: drop target over selected over hovered.
    EXPECT_EQ(Metrics::tileState(true, true, true), State::dropTarget);
    EXPECT_EQ(Metrics::tileState(false, true, true), State::selected);
    EXPECT_EQ(Metrics::tileState(false, false, true), State::hovered);
    EXPECT_EQ(Metrics::tileState(false, false, false), State::none);
    EXPECT_DOUBLE_EQ(Metrics::tileLook(State::dropTarget).borderWidth, 1.8);
    EXPECT_DOUBLE_EQ(Metrics::tileLook(State::selected).borderWidth, 1.2);
    EXPECT_NEAR(Metrics::tileLook(State::selected).fill.alphaF(), 0.24, 0.01);
    EXPECT_EQ(Metrics::tileLook(State::selected).fill.rgb(), vexo::app::TreskVisualStyle::accent().rgb());
    EXPECT_EQ(Metrics::tileLook(State::none).fill.alpha(), 0);

    // With checkboxes off, only a hovered selected tile shows its checkbox.
    EXPECT_TRUE(Metrics::showsCheckbox(false, true, true));
    EXPECT_FALSE(Metrics::showsCheckbox(false, true, false));
    EXPECT_FALSE(Metrics::showsCheckbox(false, false, true));
    // With the first flag true, the checkbox shows whatever the other two are.
    EXPECT_TRUE(Metrics::showsCheckbox(true, false, false));
}

TEST(IconGridMetrics, DetailLines)
{
    const FileEntry unmeasured = gridEntry({"/w/Docs", true});
    // A folder without a measured size shows its kind word in the chosen language.
    EXPECT_EQ(Metrics::detailLine(unmeasured, false, "/w", "/home/a", VexoLanguage::en).text, "Folder");
    EXPECT_EQ(Metrics::detailLine(unmeasured, false, "/w", "/home/a", VexoLanguage::tr).text, "Klasör");
    const FileEntry measured = gridEntry({"/w/Docs", true, false, {}, 1'500'000});
    // Sizes use decimal units: 1'500'000 bytes read 1.5 MB, and 2'500 read 2.5 KB.
    EXPECT_EQ(Metrics::detailLine(measured, false, "/w", "/home/a", VexoLanguage::en).text, "1.5 MB");
    EXPECT_EQ(Metrics::detailLine(gridEntry({"/w/a.txt"}), false, "/w", "/home/a", VexoLanguage::en).text, "2.5 KB");

    const FileEntry match = gridEntry({"/w/a.txt", false, false, {}, std::nullopt, "…the needle here…"});
    // In search mode a snippet takes the detail line over the parent path and is also its tooltip.
    const Metrics::DetailLine snippet = Metrics::detailLine(match, true, "/w", "/home/a", VexoLanguage::en);
    EXPECT_EQ(snippet.kind, Metrics::DetailKind::snippet);
    EXPECT_EQ(snippet.tooltip, "…the needle here…");

    // Without a snippet, search mode shows the parent relative to "/w", with the full path as
    // tooltip.
    const Metrics::DetailLine parent
        = Metrics::detailLine(gridEntry({"/w/sub/a.txt"}), true, "/w", "/home/a", VexoLanguage::en);
    EXPECT_EQ(parent.kind, Metrics::DetailKind::parentPath);
    EXPECT_EQ(parent.text, "sub");
    EXPECT_EQ(parent.tooltip, "/w/sub/a.txt");
}

TEST(IconGridMetrics, ParentPathsOfSearchResults)
{
    struct Case {
        const char* entry;
        std::optional<std::string> current;
        const char* shown;
    };
    // Inside the current folder the path is relative. Elsewhere under home it starts with ~, and
    // home itself is "~". The current folder itself, or no current folder, gives the absolute
    // path. "./" and a trailing slash do not change the outcome.
    const Case cases[] = {
        {"/home/a/Projects/sub/deep/x.txt", "/home/a/Projects", "sub/deep"},
        {"/home/a/Other/y.txt", "/home/a/Projects", "~/Other"},
        {"/home/a/z.txt", "/home/a/Projects", "~"},
        {"/srv/data/w.txt", "/srv/data", "/srv/data"},
        {"/srv/data/w.txt", std::nullopt, "/srv/data"},
        {"/home/a/Projects/./sub/x.txt", "/home/a/Projects/", "sub"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Metrics::abbreviatedParentPath(c.entry, c.current, "/home/a"), c.shown) << c.entry;
    }
}

TEST(IconGridMetrics, GitBadgeLetters)
{
    EXPECT_EQ(Metrics::gitBadgeLetter(GitFileStatus::conflicted), 'U');
    EXPECT_EQ(Metrics::gitBadgeLetter(GitFileStatus::untracked), '?');
    // Clean and ignored files get no badge.
    EXPECT_FALSE(Metrics::gitBadgeLetter(GitFileStatus::clean).has_value());
    EXPECT_FALSE(Metrics::gitBadgeLetter(GitFileStatus::ignored).has_value());
}

} // namespace icon_grid_metrics_tests
