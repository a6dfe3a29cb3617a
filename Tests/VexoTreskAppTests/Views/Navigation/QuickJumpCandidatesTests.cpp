// The quick jump palette's list as a pure function of the model's values and the query: the fixed order,
// the cut for a blank query, recent folders listed once, path completions alone, and the filter on titles
// and home-shortened subtitles only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskApp/Views/Navigation/QuickJumpCandidates.h"

namespace {

using vexo::app::QuickJumpSources;
using vexo::app::QuickJumpTarget;
using vexo::app::quickJumpCandidates;

// One decimal gigabyte in bytes, held in 64 bits so that 500 of them fit.
constexpr std::int64_t kJumpListGB = 1'000'000'000;

// Every favourite uses the same folder.fill symbol, which the expected rows repeat.
FavoritePlace jumpListFavorite(const char* uuid, const std::string& name, const std::string& path)
{
    return FavoritePlace(uuid, name, path, "folder.fill");
}

// Home /home/alice; 3 favourites, 2 volumes and 20 recent folders, the first recent one being a favourite.
QuickJumpSources jumpListSources()
{
    QuickJumpSources sources;
    sources.homePath = "/home/alice";
    sources.trashPath = "/home/alice/.local/share/Trash/files";
    // Four items in the Trash appear as the Trash row's badge "4".
    sources.trashItemCount = 4;
    // The third favourite lies outside the home folder, so its subtitle keeps the full path.
    sources.favorites = {
        jumpListFavorite("11111111-1111-1111-1111-111111111111", "Home", "/home/alice"),
        jumpListFavorite("22222222-2222-2222-2222-222222222222", "Documents", "/home/alice/Documents"),
        jumpListFavorite("33333333-3333-3333-3333-333333333333", "Projects", "/srv/projects"),
    };
    sources.volumes = {
        MountedVolumeInfo("/", "File System", false, true, false, "ext4", 500 * kJumpListGB, 120 * kJumpListGB),
        MountedVolumeInfo("/media/alice/STICK", "STICK", true, false, false, "vfat", 64 * kJumpListGB, 5 * kJumpListGB),
    };
    // The first recent folder equals the Documents favourite and must be dropped as a duplicate.
    sources.recentFolderPaths.push_back("/home/alice/Documents");
    sources.recentFolderPaths.push_back("/home/alice/Documents/Reports");
    // Eighteen more give 20 recent folders. With the 7 fixed, favourite and volume rows, that is
    // 27 candidates before the blank query's cut.
    for (int i = 0; i < 18; ++i) {
        sources.recentFolderPaths.push_back("/data/r" + std::to_string(i));
    }
    return sources;
}

// Reduces a list to its ids, so whole lists and their order compare in one assertion.
std::vector<std::string> jumpListIDs(const std::vector<QuickJumpTarget>& targets)
{
    std::vector<std::string> ids;
    for (const QuickJumpTarget& target : targets) {
        ids.push_back(target.id);
    }
    return ids;
}

TEST(QuickJumpCandidates, BuildsEachKindOfRowAsThePaletteShowsIt)
{
    // A blank query with no completions yields the default list.
    const std::vector<QuickJumpTarget> list = quickJumpCandidates(jumpListSources(), "", {});
    ASSERT_GE(list.size(), 8U);
    // The extra parentheses keep the braced initializer's commas from splitting the macro's
    // arguments.
    EXPECT_EQ(list[0], (QuickJumpTarget{"thispc", "This PC", "Drives & Quick Access Overview", "desktopcomputer", "HOME",
                                        VirtualLocation::thisPC()}));
    // The Trash's path is shown whole, never shortened.
    EXPECT_EQ(list[1], (QuickJumpTarget{"trash", "Trash / Recycle Bin", "/home/alice/.local/share/Trash/files",
                                        "trash.fill", "4", VirtualLocation::local("/home/alice/.local/share/Trash/files")}));
    // The favourite's path equals the home folder, so its subtitle shortens to "~" alone.
    EXPECT_EQ(list[2], (QuickJumpTarget{"fav:/home/alice", "Home", "~", "folder.fill", "FAV",
                                        VirtualLocation::local("/home/alice")}));
    EXPECT_EQ(list[3].subtitle, "~/Documents");
    // Index 5 follows the 2 fixed rows and 3 favourites. A volume's subtitle is the formatted free
    // bytes, " free · " and the mount path, and its badge is the file system type.
    EXPECT_EQ(list[5], (QuickJumpTarget{"vol:/", "File System", VexoByteFormatter::format(120 * kJumpListGB) + " free · /",
                                        "internaldrive.fill", "ext4", VirtualLocation::local("/")}));
    // The removable, non-internal stick gets the external drive symbol.
    EXPECT_EQ(list[6].symbol, "externaldrive.fill");
    // Index 7 is Reports, not Documents, because the duplicate of the Documents favourite was
    // dropped and Reports is the first recent row left.
    EXPECT_EQ(list[7], (QuickJumpTarget{"recent:/home/alice/Documents/Reports", "Reports", "~/Documents/Reports",
                                        "clock.arrow.circlepath", "RECENT",
                                        VirtualLocation::local("/home/alice/Documents/Reports")}));

    // Only the language changes; ids and order stay the same, so the same indexes address the
    // translated rows.
    QuickJumpSources turkish = jumpListSources();
    turkish.language = VexoLanguage::tr;
    const std::vector<QuickJumpTarget> tr = quickJumpCandidates(turkish, "", {});
    EXPECT_EQ(tr[0].title, "Bu Bilgisayar");
    EXPECT_EQ(tr[0].subtitle, "Diskler & Hızlı Erişim Özeti");
    EXPECT_EQ(tr[1].title, "Çöp Kutusu");
    EXPECT_EQ(tr[5].subtitle, VexoByteFormatter::format(120 * kJumpListGB) + " boş · /");
    EXPECT_EQ(tr[7].badge, "SON");
    EXPECT_EQ(tr[2].badge, "FAV");
}

TEST(QuickJumpCandidates, QueriesPickTheRowsInListOrder)
{
    // Twelve completions, two more than the ten a path query keeps.
    std::vector<std::string> twelveFolders;
    for (int i = 0; i < 12; ++i) {
        twelveFolders.push_back("/home/alice/f" + std::to_string(i));
    }
    // The expected blank-query list has 14 rows: 7 fixed, favourite and volume rows, Reports, then
    // recent r0 through r5. The rows r6 to r17 fall past the cut.
    std::vector<std::string> fourteen = {"thispc", "trash", "fav:/home/alice", "fav:/home/alice/Documents",
                                         "fav:/srv/projects", "vol:/", "vol:/media/alice/STICK",
                                         "recent:/home/alice/Documents/Reports"};
    for (int i = 0; i < 6; ++i) {
        fourteen.push_back("recent:/data/r" + std::to_string(i));
    }
    struct Case {
        const char* name;
        std::string query;
        std::vector<std::string> completions;
        std::vector<std::string> expected;
    };
    // Badges are never searched, which is why the two badge queries find nothing although every
    // favourite and recent row carries those words.
    const std::vector<Case> cases = {
        // The recent folder that is a favourite is listed once, as the favourite; 14 rows at most.
        {"empty", "", {}, fourteen},
        {"blanks", " \t \n", {}, fourteen},
        // Title or home-shortened subtitle, in any letter case.
        {"doc", "doc", {}, {"fav:/home/alice/Documents", "recent:/home/alice/Documents/Reports"}},
        {"DOC", "  DOC ", {}, {"fav:/home/alice/Documents", "recent:/home/alice/Documents/Reports"}},
        // The Trash's subtitle is not shortened, so the home folder's path finds it; "~" finds the shortened.
        {"home path", "/home/alice/.local", {}, {"trash"}},
        {"badge", "FAV", {}, {}},
        {"another badge", "RECENT", {}, {}},
        // Root-locale lower case: "I" never becomes a dotless "ı".
        {"capital I", "FILE SYSTEM", {}, {"vol:/"}},
        {"path completions alone", "~/", {"/home/alice/Desktop", "/home/alice/Documents"},
         {"path:/home/alice/Desktop", "path:/home/alice/Documents"}},
        {"at most ten completions", "/home/alice/f", twelveFolders,
         {"path:/home/alice/f0", "path:/home/alice/f1", "path:/home/alice/f2", "path:/home/alice/f3",
          "path:/home/alice/f4", "path:/home/alice/f5", "path:/home/alice/f6", "path:/home/alice/f7",
          "path:/home/alice/f8", "path:/home/alice/f9"}},
        // Without completions a path query filters like any other text.
        {"no completion", "/media", {}, {"vol:/media/alice/STICK"}},
        {"tilde without completion", "~/Doc", {}, {"fav:/home/alice/Documents", "recent:/home/alice/Documents/Reports"}},
        // Completions only answer a path query.
        {"completions ignored for words", "stick", {"/home/alice/x"}, {"vol:/media/alice/STICK"}},
        {"nothing", "/no/such/place", {}, {}},
    };
    // Each case builds fresh sources, and the case name is printed when it fails.
    for (const Case& c : cases) {
        EXPECT_EQ(jumpListIDs(quickJumpCandidates(jumpListSources(), c.query, c.completions)), c.expected) << c.name;
    }
}

TEST(QuickJumpCandidates, ShortListsAreNotCutAndRecentFoldersAreListedOnce)
{
    QuickJumpSources sources = jumpListSources();
    // "/data/a" appears twice and "/" is already a volume row. The result keeps "/data/a" once and
    // lists "/" only as "vol:/", giving 9 rows, fewer than 14, so nothing is cut.
    sources.recentFolderPaths = {"/data/a", "/data/a", "/", "/data/b"};
    EXPECT_EQ(jumpListIDs(quickJumpCandidates(sources, "", {})),
              (std::vector<std::string>{"thispc", "trash", "fav:/home/alice", "fav:/home/alice/Documents",
                                        "fav:/srv/projects", "vol:/", "vol:/media/alice/STICK", "recent:/data/a",
                                        "recent:/data/b"}));
    // Every match is kept, past the blank query's 14.
    EXPECT_EQ(quickJumpCandidates(jumpListSources(), "/data/r", {}).size(), 18U);
}

TEST(QuickJumpCandidates, HomeShorteningTakesOnlyALeadingHomeFolder)
{
    struct Case {
        std::string path;
        std::string expected;
    };
    // The home folder is replaced only at the start of the path and only when it ends at a
    // separator. "/home/alicex" stays whole, and a repeat deeper in the path is left alone.
    const std::vector<Case> cases = {
        {"/home/alice", "~"},
        {"/home/alice/Documents", "~/Documents"},
        {"/backup/home/alice/old", "/backup/home/alice/old"},
        {"/home/alice/home/alice", "~/home/alice"},
        {"/home/alicex", "/home/alicex"},
        {"/srv", "/srv"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vexo::app::quickJumpHomeShortened(c.path, "/home/alice"), c.expected) << c.path;
    }
}

} // namespace
