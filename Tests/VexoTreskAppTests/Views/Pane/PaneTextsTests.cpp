// The pane's texts and rules as tables: the search summary and its colour, the live line, the breadcrumbs
// and location symbols, the footer's texts and lit presets, the empty state's suggestions and where Extract
// All puts an archive.
#include <gtest/gtest.h>

#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/ViewModels/Pane/TreskTabItem.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbs.h"
#include "VexoTreskApp/Views/Pane/PaneEmptyStateView.h"
#include "VexoTreskApp/Views/Pane/PaneLocationRules.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchTexts.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneStatusFooter.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneViewPresetButton.h"

namespace {

using vexo::app::EmptyStateSuggestion;
using vexo::app::FooterCounts;
using vexo::app::FooterTexts;
using vexo::app::PaneBreadcrumb;
using vexo::app::PaneSearchReport;

// Each test pins the locale to en_US and UTC and clears it afterwards, so grouped numbers such as
// "12,345" do not follow the machine's settings.
class PaneTexts : public ::testing::Test {
protected:
    void SetUp() override { vexo::app::LocaleFormat::setLocale("en_US", "UTC"); }
    void TearDown() override { vexo::app::LocaleFormat::setLocale({}); }
};

TEST_F(PaneTexts, SearchSummaryFollowsTheReport)
{
    struct Case {
        const char* name;
        PaneSearchReport report;
        VexoLanguage language;
        const char* expected;
        bool warns;
    };
    // Traced cases: 0.35 s prints as 350 ms. 0.9996 s is still under a second and rounds to 1000
    // ms, while exactly 1.0 s switches to "1.0 s". A missing duration drops that part, and nothing
    // scanned drops the scanned part. The match limit adds "+". Scan cap and stopped put ⚠ first
    // and warn, and when both hold the label says Stopped. A plain filter reads "in current
    // folder" whatever its duration.
    const Case cases[] = {
        {"plain filter", {12, false, 0.35, 900, false, false, false}, VexoLanguage::en, "✓ 12 in current folder", false},
        {"plain filter tr", {12, false, std::nullopt, 0, false, false, false}, VexoLanguage::tr, "✓ 12 bu klasörde", false},
        {"finished", {42, true, 0.35, 12345, false, false, false}, VexoLanguage::en,
         "✓ 42 matches · 12,345 scanned · 350 ms", false},
        {"just under a second", {3, true, 0.9996, 10, false, false, false}, VexoLanguage::en,
         "✓ 3 matches · 10 scanned · 1000 ms", false},
        {"exactly a second", {3, true, 1.0, 10, false, false, false}, VexoLanguage::en,
         "✓ 3 matches · 10 scanned · 1.0 s", false},
        {"no duration", {3, true, std::nullopt, 10, false, false, false}, VexoLanguage::en, "✓ 3 matches · 10 scanned",
         false},
        {"nothing scanned", {0, true, 0.0004, 0, false, false, false}, VexoLanguage::en, "✓ 0 matches · 0 ms", false},
        {"match limit", {500, true, 3.24, 9000, true, false, false}, VexoLanguage::en,
         "✓ 500+ matches · 9,000 scanned · 3.2 s", false},
        {"scan cap", {500, true, 3.2, 200000, true, true, false}, VexoLanguage::en,
         "⚠ Scan cap 500+ matches · 200,000 scanned · 3.2 s", true},
        {"stopped and capped", {7, true, 2.0, 2000000, false, true, true}, VexoLanguage::en,
         "⚠ Stopped 7 matches · 2,000,000 scanned · 2.0 s", true},
        {"stopped tr", {7, true, std::nullopt, 1234, false, false, true}, VexoLanguage::tr,
         "⚠ Durduruldu 7 eşleşme · 1,234 tarandı", true},
        {"scan cap tr", {1, true, std::nullopt, 0, false, true, false}, VexoLanguage::tr, "⚠ Tarama sınırı 1 eşleşme",
         true},
    };
    for (const Case& c : cases) {
        // Each case checks the summary text and the warning flag, which picks the summary colour,
        // so the two cannot drift apart.
        EXPECT_EQ(vexo::app::completedSearchSummaryText(c.report, c.language), c.expected) << c.name;
        EXPECT_EQ(vexo::app::completedSearchSummaryWarns(c.report), c.warns) << c.name;
    }
}

TEST_F(PaneTexts, DurationRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(vexo::app::searchDurationText(std::nullopt), "");
    // 0.0125 s is 12.5 ms, and the half rounds up to 13. 12.34 s keeps one decimal as 12.3 s. A
    // missing duration gives an empty text.
    EXPECT_EQ(vexo::app::searchDurationText(0.0125), "13 ms");
    EXPECT_EQ(vexo::app::searchDurationText(0.0), "0 ms");
    EXPECT_EQ(vexo::app::searchDurationText(12.34), "12.3 s");
}

TEST_F(PaneTexts, LiveLineSaysWhatTheSearchDoes)
{
    // When the contents flag is set, the line names contents whatever the counts are.
    EXPECT_EQ(vexo::app::liveSearchOverlayLabel(true, 4, 100, VexoLanguage::en), "Searching inside file contents…");
    // With nothing scanned yet there are no counts, and the line names the scope instead.
    EXPECT_EQ(vexo::app::liveSearchOverlayLabel(false, 4, 0, VexoLanguage::en), "Searching subfolders & ~/Library…");
    // The match count is printed without grouping (1234), while the scanned count is grouped
    // (56,789).
    EXPECT_EQ(vexo::app::liveSearchOverlayLabel(false, 1234, 56789, VexoLanguage::en),
              "Searching subfolders… 1234 match(es) · 56,789 scanned");
    EXPECT_EQ(vexo::app::liveSearchOverlayLabel(false, 3, 1500, VexoLanguage::tr), "Alt klasörlerde aranıyor… 3 eşleşme · 1,500 öğe");
}

TEST_F(PaneTexts, QueryIsActiveOnlyWithMoreThanWhiteSpace)
{
    // Only spaces, tabs and newlines make no query; a letter with spaces around it is a query.
    EXPECT_FALSE(vexo::app::hasActiveSearchQuery(""));
    EXPECT_FALSE(vexo::app::hasActiveSearchQuery("  \t\n"));
    EXPECT_TRUE(vexo::app::hasActiveSearchQuery(" a "));
}

TEST(PaneBreadcrumbsTable, CrumbsRunFromTheRootDown)
{
    using Crumbs = std::vector<PaneBreadcrumb>;
    struct Case {
        const char* folder;
        Crumbs expected;
    };
    // Each crumb's path is the prefix up to and including that part. A trailing slash adds no
    // crumb. ".." and "." are resolved before splitting, so Documents/../Music/./x gives Music
    // then x. The root crumb takes the given title.
    const Case cases[] = {
        {"/", {{"Root FS", "/"}}},
        {"/home/alice/Documents",
         {{"Root FS", "/"}, {"home", "/home"}, {"alice", "/home/alice"}, {"Documents", "/home/alice/Documents"}}},
        {"/home/alice/", {{"Root FS", "/"}, {"home", "/home"}, {"alice", "/home/alice"}}},
        {"/home/alice/Documents/../Music/./x",
         {{"Root FS", "/"}, {"home", "/home"}, {"alice", "/home/alice"}, {"Music", "/home/alice/Music"},
          {"x", "/home/alice/Music/x"}}},
        {"/media/alice/STICK/Photos",
         {{"Root FS", "/"}, {"media", "/media"}, {"alice", "/media/alice"}, {"STICK", "/media/alice/STICK"},
          {"Photos", "/media/alice/STICK/Photos"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexo::app::buildLocalBreadcrumbs(c.folder, "Root FS"), c.expected) << c.folder;
    }
}

TEST(PaneBreadcrumbsTable, RootTitleIsTheRootVolumesName)
{
    // With no volumes the title is "File System". Otherwise it is the name of the volume mounted
    // at "/", even when that volume is not first in the list.
    EXPECT_EQ(vexo::app::rootCrumbTitle({}), "File System");
    const std::vector<MountedVolumeInfo> volumes{
        MountedVolumeInfo("/media/alice/STICK", "STICK", true, false, false, "vfat", 10, 5),
        MountedVolumeInfo("/", "debian-root", false, true, false, "ext4", 100, 50)};
    EXPECT_EQ(vexo::app::rootCrumbTitle(volumes), "debian-root");
    // The root title flows straight into the crumbs; the root folder alone yields a single crumb.
    EXPECT_EQ(vexo::app::buildLocalBreadcrumbs("/", vexo::app::rootCrumbTitle(volumes)), (std::vector<PaneBreadcrumb>{{"debian-root", "/"}}));
}

TEST(PaneBreadcrumbsTable, LocationSymbols)
{
    const std::string home = "/home/alice";
    struct Case {
        VirtualLocation location;
        const char* symbol;
    };
    // The home test compares spelling, not the folder itself: "/home/alice/" and "/home/./alice"
    // get the plain folder symbol, not the house.
    const Case cases[] = {
        {VirtualLocation::local("/home/alice"), "house.fill"},
        {VirtualLocation::local("/home/alice/Documents"), "folder.fill"},
        // The same folder spelled differently (a trailing slash, a link) is not the home test's match.
        {VirtualLocation::local("/home/alice/"), "folder.fill"},
        {VirtualLocation::local("/home/./alice"), "folder.fill"},
        {VirtualLocation::archive("/home/alice/a.zip", "docs"), "archivebox.fill"},
        {VirtualLocation::smartGroup(SmartGroupKind::recentToday), "clock.arrow.circlepath"},
        {VirtualLocation::smartGroup(SmartGroupKind::largeFiles), "externaldrive.badge.exclamationmark"},
        {VirtualLocation::smartGroup(SmartGroupKind::screenshots), "camera.viewfinder"},
        {VirtualLocation::smartGroup(SmartGroupKind::downloads), "arrow.down.circle"},
        {VirtualLocation::smartGroup(SmartGroupKind::developerRepos), "chevron.left.forwardslash.chevron.right"},
        {VirtualLocation::thisPC(), "desktopcomputer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexo::app::iconForLocation(c.location, home), QString::fromLatin1(c.symbol)) << c.location.displayPath();
    }
    // This PC and local folders have search roots, while archives and smart groups do not; the
    // same split limits the empty state below to Search Home.
    EXPECT_TRUE(vexo::app::hasSearchRoots(VirtualLocation::thisPC()));
    EXPECT_TRUE(vexo::app::hasSearchRoots(VirtualLocation::local("/tmp")));
    EXPECT_FALSE(vexo::app::hasSearchRoots(VirtualLocation::archive("/a.zip", "")));
    EXPECT_FALSE(vexo::app::hasSearchRoots(VirtualLocation::smartGroup(SmartGroupKind::downloads)));
}

TEST(PaneFooterTable, CountsAndSizes)
{
    struct Case {
        const char* name;
        FooterCounts counts;
        VexoLanguage language;
        FooterTexts expected;
    };
    // This PC shows only a drive count and leaves sizes and free space empty, even when free space
    // is given. Without a selection, sizes shows the total (1500 bytes as 1.5 KB, in steps of
    // 1000). With a selection it shows the selected count and bytes (999 B, 2000000 as 2.0 MB) and
    // marks the text as a selection. Missing free space gives an empty text, and present texts get
    // the "|  " prefix.
    const Case cases[] = {
        {"this pc", {true, 3, 99, 4, 10, 20, std::string("1.0 GB free")}, VexoLanguage::en, {"3 drives", "", false, ""}},
        {"this pc tr", {true, 1, 0, 0, 0, 0, std::nullopt}, VexoLanguage::tr, {"1 sürücü", "", false, ""}},
        {"nothing selected", {false, 3, 12, 0, 0, 1500, std::string("2.5 GB free")}, VexoLanguage::en,
         {"12 items", "|  1.5 KB", false, "|  2.5 GB free"}},
        {"selection", {false, 3, 12, 2, 999, 1500, std::nullopt}, VexoLanguage::en,
         {"12 items", "|  2 selected (999 B)", true, ""}},
        {"selection tr", {false, 3, 12, 2, 2000000, 1500, std::string("1.0 GB boş")}, VexoLanguage::tr,
         {"12 öğe", "|  2 seçili (2.0 MB)", true, "|  1.0 GB boş"}},
    };
    for (const Case& c : cases) {
        const FooterTexts texts = vexo::app::footerTexts(c.counts, c.language);
        EXPECT_EQ(texts.counts, c.expected.counts) << c.name;
        EXPECT_EQ(texts.sizes, c.expected.sizes) << c.name;
        EXPECT_EQ(texts.sizesAreSelection, c.expected.sizesAreSelection) << c.name;
        EXPECT_EQ(texts.freeSpace, c.expected.freeSpace) << c.name;
    }
}

// Only the path, the folder flag and the size vary; every other member is fixed, so the footer's
// byte count depends on these three alone.
FileEntry paneTextsEntry(const std::string& path, bool isDirectory, std::int64_t size)
{
    return FileEntry(FileEntry::Members{std::nullopt, path, "entry", "", isDirectory, false, false, std::nullopt, false,
                                       size, std::nullopt, std::nullopt, std::nullopt, "", 0644, {}, false,
                                       GitFileStatus::clean, false, std::nullopt, std::nullopt, std::nullopt});
}

TEST(PaneFooterTable, EntryBytesCountUnmeasuredFoldersAsNothing)
{
    // A folder's own size of 4096 counts as 0. Only a calculated folder size counts, and a
    // negative one such as -1 counts as 0 again. A file counts its plain size.
    FileEntry folder = paneTextsEntry("/x/folder", true, 4096);
    EXPECT_EQ(vexo::app::footerEntryBytes(folder), 0);
    folder.setCalculatedFolderBytes(5000);
    EXPECT_EQ(vexo::app::footerEntryBytes(folder), 5000);
    folder.setCalculatedFolderBytes(-1);
    EXPECT_EQ(vexo::app::footerEntryBytes(folder), 0);
    const FileEntry file = paneTextsEntry("/x/a.txt", false, 700);
    EXPECT_EQ(vexo::app::footerEntryBytes(file), 700);
}

TEST(PaneFooterTable, LitPresets)
{
    struct Case {
        ViewDisplayMode mode;
        double iconSize;
        std::array<bool, 6> lit; // details, compactList, mediumIcons, largeIcons, extraLargeIcons, columns
    };
    // List lights details at any icon size. In the grid, 68 and 83.99 light medium icons, while 84
    // and 132 light large icons, so 84 is where large begins. Columns lights columns.
    const Case cases[] = {
        {ViewDisplayMode::list, 80, {true, false, false, false, false, false}},
        {ViewDisplayMode::grid, 68, {false, false, true, false, false, false}},
        {ViewDisplayMode::grid, 83.99, {false, false, true, false, false, false}},
        {ViewDisplayMode::grid, 84, {false, false, false, true, false, false}},
        {ViewDisplayMode::grid, 132, {false, false, false, true, false, false}},
        {ViewDisplayMode::columns, 132, {false, false, false, false, false, true}},
    };
    const ExplorerViewPreset presets[] = {ExplorerViewPreset::details,     ExplorerViewPreset::compactList,
                                          ExplorerViewPreset::mediumIcons, ExplorerViewPreset::largeIcons,
                                          ExplorerViewPreset::extraLargeIcons, ExplorerViewPreset::columns};
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < 6; ++i) {
            // On failure the message prints the mode, size and preset as raw values to name the
            // failing pair.
            EXPECT_EQ(vexo::app::footerPresetIsLit(presets[i], c.mode, c.iconSize), c.lit[i])
                << rawValue(c.mode) << " " << c.iconSize << " " << rawValue(presets[i]);
        }
    }
}

TEST(PaneFooterTable, ExtractAllGoesToTheOppositeFolderElseBesideTheArchive)
{
    // When an opposite folder is given it is the destination; when it is missing, the archive's
    // own folder is used.
    EXPECT_EQ(vexo::app::extractAllDestination("/home/alice/Downloads/a.zip", std::string("/home/alice/Desktop")),
              "/home/alice/Desktop");
    EXPECT_EQ(vexo::app::extractAllDestination("/home/alice/Downloads/a.zip", std::nullopt), "/home/alice/Downloads");
}

TEST(PaneEmptyStateTable, SuggestionsFollowTheScopeAndThePlace)
{
    using S = EmptyStateSuggestion;
    // One tab is reused for every case; each case overwrites its three scope flags before the
    // call, so no case inherits the last one's scopes.
    auto tab = vexo::viewmodel::TreskTabItem::make(VirtualLocation::local("/x"), ViewDisplayMode::list, true);
    tab.searchSubfolders = false;
    struct Case {
        const char* name;
        bool hasQuery;
        bool roots;
        bool subfolders, hidden, contents;
        bool home;
        std::vector<S> expected;
    };
    // With no query, nothing is offered. Without search roots, only Search Home is offered. Home
    // drops Search Home, and each scope already on drops its own button. So with every scope on
    // away from home only Search Home remains, and at home with just hidden off only that button
    // remains.
    const Case cases[] = {
        {"no query", false, true, false, false, false, false, {}},
        {"local folder, scopes off",
         true, true, false, false, false, false,
         {S::searchSubfolders, S::includeHiddenAndCaches, S::searchHome, S::searchContents}},
        {"home folder", true, true, false, false, false, true,
         {S::searchSubfolders, S::includeHiddenAndCaches, S::searchContents}},
        {"archive or smart group", true, false, false, false, false, false, {S::searchHome}},
        {"scopes on", true, true, true, true, true, false, {S::searchHome}},
        {"only hidden off", true, true, true, false, true, true, {S::includeHiddenAndCaches}},
    };
    for (const Case& c : cases) {
        tab.searchSubfolders = c.subfolders;
        tab.searchIncludeHidden = c.hidden;
        tab.searchContents = c.contents;
        // The arguments run: query present, search roots, tab scopes, then whether the place is
        // home.
        EXPECT_EQ(vexo::app::emptyStateSuggestions(c.hasQuery, c.roots, tab, c.home), c.expected) << c.name;
    }
}

} // namespace
