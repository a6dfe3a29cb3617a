// The sidebar over a real model on manual lanes: the places and their highlight, what a click opens, the
// Trash's count, iCloud Drive, drops onto every target with real files, the volume cards and eject, the tag
// filter, the workspaces and the context menus.
#include "VexoTreskApp/Views/Navigation/TreskSidebarView.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Support/NavigationTestModel.h"
#include "TestSupport/MountNamespace.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/ExplorerFolderTreeView.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarPlaceRow.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarSymbolButton.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarTagChip.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarVolumeCard.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

using vexo::app::TreskSidebarPlaceRow;
using vexo::app::TreskSidebarTagChip;
using vexo::app::TreskSidebarView;
using vexo::app::TreskSidebarVolumeCard;
using vexo::app::test::NavigationTestModel;
using Block = TreskSidebarView::Block;
namespace Style = vexo::app::TreskVisualStyle;

// Keeps the rows' order, so a comparison against an expected list checks the block's order as well
// as its titles; no rows give an empty list.
std::vector<QString> sidebarTestTitles(const std::vector<TreskSidebarPlaceRow*>& rows)
{
    std::vector<QString> titles;
    for (const TreskSidebarPlaceRow* row : rows) {
        titles.push_back(row->title());
    }
    return titles;
}

// Only the menu's top-level actions are read; each separator becomes an em dash, so an expected
// list also shows where the separators fall.
std::vector<QString> sidebarTestMenuTexts(QMenu& menu)
{
    std::vector<QString> texts;
    for (QAction* action : menu.actions()) {
        texts.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    return texts;
}

// Matches the whole text exactly. On duplicate texts the first action in menu order wins, and
// nullptr comes back when none matches.
QAction* sidebarTestAction(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Every volume built here reports "ext4", so the tests vary only the location, name, the
// removable, internal and read-only flags, and the total and available byte counts.
MountedVolumeInfo sidebarTestVolume(const std::string& url, const std::string& name, bool removable, bool internal,
                                    bool readOnly, std::int64_t total, std::int64_t available)
{
    return MountedVolumeInfo(url, name, removable, internal, readOnly, "ext4", total, available);
}

// Each language gets its own fixture and sidebar, so nothing from the English pass carries into
// the Turkish one.
TEST(TreskSidebarView, ShowsTheSevenBlocksWithTheirTextsInBothLanguages)
{
    for (const char* language : {"en", "tr"}) {
        NavigationTestModel fixture(language);
        TreskSidebarView sidebar(*fixture.modelSignals);
        const bool tr = std::string(language) == "tr";
        // The sidebar keeps the same fixed width of 224 in both languages.
        EXPECT_EQ(sidebar.width(), 224);
        EXPECT_EQ(sidebarTestTitles(sidebar.placeRows(Block::thisPC)),
                  (std::vector<QString>{tr ? "Bu Bilgisayar" : "This PC", tr ? "Çöp Kutusu" : "Trash"}));
        const std::vector<QString> smartTitles
            = tr ? std::vector<QString>{"Bugün Değiştirilenler", "Büyük Dosyalar (>100 MB)", "Ekran Görüntüleri",
                                        "İndirilenler", "Git Projeleri"}
                 : std::vector<QString>{"Modified Today", "Large Files (>100 MB)", "Screenshots", "Downloads",
                                        "Git Projects"};
        EXPECT_EQ(sidebarTestTitles(sidebar.placeRows(Block::smartGroups)), smartTitles);
        // There is one favourites row for each favourite in the model.
        EXPECT_EQ(sidebar.placeRows(Block::favorites).size(), fixture.model->favorites->size());
        EXPECT_EQ(sidebar.pinButton()->toolTip(), tr ? "Mevcut klasörü sabitle" : "Pin current folder");
        EXPECT_EQ(sidebar.connectButton()->toolTip(),
                  tr ? "Ağ Sunucusuna Bağlan (Ctrl+Shift+K)" : "Connect to Network Server (Ctrl+Shift+K)");
        EXPECT_EQ(sidebar.saveWorkspaceButton()->toolTip(), tr ? "Mevcut panelleri Çalışma Alanı olarak kaydet"
                                                               : "Save current panes & tabs as Workspace");
        ASSERT_NE(sidebar.emptyWorkspacesNote(), nullptr);
        EXPECT_EQ(sidebar.emptyWorkspacesNote()->text(),
                  tr ? "Çoklu panel düzenlerini kaydet" : "Save multi-pane layouts here");
        // Seven tag chips in both languages, and the tooltip of the first one names red.
        EXPECT_EQ(sidebar.tagChips().size(), 7U);
        EXPECT_EQ(sidebar.tagChips().front()->toolTip(), tr ? "Kırmızı" : "Red");
        EXPECT_EQ(sidebar.folderTree()->caption()->text(), tr ? "KLASÖR AĞACI" : "FOLDER TREE");
        // findChildren finds labels at any depth, including those inside nested blocks.
        const auto captions = sidebar.findChildren<QLabel*>();
        std::vector<QString> texts;
        for (const QLabel* label : captions) {
            // The sidebar is never shown, so a label counts if it is visible relative to the
            // sidebar or simply not hidden explicitly. A caption inside an explicitly hidden label
            // is not counted.
            if (label->isVisibleTo(&sidebar) || !label->isHidden()) {
                texts.push_back(label->text());
            }
        }
        for (const char* caption : tr ? std::vector<const char*>{"HIZLI ERİŞİM", "AKILLI GRUPLAR", "DİSKLER & BİRİMLER",
                                                                 "ETİKET FİLTRESİ", "ÇALIŞMA ALANLARI"}
                                      : std::vector<const char*>{"QUICK ACCESS", "SMART VIEWS", "DRIVES & VOLUMES",
                                                                 "TAG FILTER", "WORKSPACES"}) {
            // Each caption only has to appear somewhere among the texts. The streamed caption
            // names the one that is missing.
            EXPECT_NE(std::find(texts.begin(), texts.end(), QString::fromUtf8(caption)), texts.end()) << caption;
        }
    }
}

TEST(TreskSidebarView, TheTrashRowFollowsTheCountAndRecountsOnlyWhenClicked)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    struct Case {
        std::int64_t count;
        QString title;
        QString symbol;
        QColor tint;
    };
    // A count of 0 gives the plain title, the outline symbol and the secondary tint. Any positive
    // count puts the number in parentheses and uses the filled symbol with the warning tint. Going
    // from 3 down to 1 checks that a lower count still redraws the row.
    const Case cases[] = {
        {0, "Trash", "trash", VexoGlassTokens::textSecondary()},
        {3, "Trash (3)", "trash.fill", Style::warning()},
        {1, "Trash (1)", "trash.fill", Style::warning()},
    };
    for (const Case& testCase : cases) {
        // Setting the model property alone updates the row; no settle is needed before the checks.
        fixture.model->trashItemCount = testCase.count;
        EXPECT_EQ(sidebar.trashRow()->title(), testCase.title);
        EXPECT_EQ(sidebar.trashRow()->symbol(), testCase.symbol);
        EXPECT_EQ(sidebar.trashRow()->tint(), testCase.tint);
    }

    // The count is reset to 0 and two files are written straight into the trash folder, without
    // the model knowing.
    fixture.model->trashItemCount = 0;
    const std::string trash = FileOperationsEngine::userTrashURL();
    std::filesystem::create_directories(trash);
    std::ofstream(trash + "/a.txt") << "a";
    std::ofstream(trash + "/b.txt") << "b";
    fixture.settle();
    // Even after the pending lane work runs, the title still shows no count.
    EXPECT_EQ(sidebar.trashRow()->title(), "Trash") << "nothing recounts on its own";

    // A click both recounts and navigates. After settling, the title shows 2, the active pane is
    // in the trash folder, and that folder heads the recent list.
    sidebar.trashRow()->click();
    fixture.settle();
    EXPECT_EQ(sidebar.trashRow()->title(), "Trash (2)");
    EXPECT_EQ(fixture.activePane().currentLocalDirectory(), trash);
    EXPECT_EQ(fixture.model->recentFolderPaths->front(), trash);
    EXPECT_TRUE(sidebar.trashRow()->isActive());
    // Only the Trash row of the This PC block is highlighted, not the This PC row.
    EXPECT_FALSE(sidebar.placeRows(Block::thisPC).front()->isActive());
}

TEST(TreskSidebarView, ClickingAPlaceOpensItInTheActivePaneAndHighlightsItByExactPath)
{
    NavigationTestModel fixture;
    // With two panes and pane 1 focused, the click has to reach the focused pane and leave pane 0
    // alone.
    fixture.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    fixture.model->focusPane(1);
    TreskSidebarView sidebar(*fixture.modelSignals);
    const FavoritePlace documents = fixture.model->favorites->at(3);
    // The test relies on the fixture's fourth favourite being Documents; the ASSERT stops the test
    // if that order changes.
    ASSERT_EQ(documents.name(), "Documents");

    sidebar.placeRows(Block::favorites).at(3)->click();
    fixture.settle();
    EXPECT_EQ(fixture.model->pane(1).currentLocalDirectory(), documents.path());
    EXPECT_NE(fixture.model->pane(0).currentLocalDirectory(), documents.path());
    EXPECT_EQ(fixture.model->recentFolderPaths->front(), documents.path());
    EXPECT_TRUE(sidebar.placeRows(Block::favorites).at(3)->isActive());
    // The home favourite is an ancestor of Documents, yet a highlight needs the exact path to
    // match.
    EXPECT_FALSE(sidebar.placeRows(Block::favorites).at(0)->isActive()) << "the home folder is not an exact match";

    // A subfolder of the favourite is another place.
    const std::string inside = fixture.dir.makeFolder("alice/Documents/Inside");
    fixture.activePane().navigate(VirtualLocation::local(inside), true);
    EXPECT_FALSE(sidebar.placeRows(Block::favorites).at(3)->isActive());

    // A smart view is no local folder: no recent entry.
    const std::vector<std::string> recent = *fixture.model->recentFolderPaths;
    sidebar.placeRows(Block::smartGroups).at(1)->click();
    EXPECT_EQ(*fixture.model->recentFolderPaths, recent);
    EXPECT_TRUE(sidebar.placeRows(Block::smartGroups).at(1)->isActive());
    EXPECT_FALSE(sidebar.placeRows(Block::smartGroups).at(0)->isActive());

    sidebar.placeRows(Block::thisPC).front()->click();
    // The pane's location now holds the This PC alternative of the location variant.
    EXPECT_TRUE(fixture.activePane().currentLocation().getIf<VirtualLocation::ThisPC>() != nullptr);
    EXPECT_TRUE(sidebar.placeRows(Block::thisPC).front()->isActive());
    // Opening This PC adds no recent entry either.
    EXPECT_EQ(*fixture.model->recentFolderPaths, recent);

    // The favourite opened in a new tab is highlighted, since that tab becomes the active one.
    std::unique_ptr<QMenu> menu(sidebar.makeFavoriteMenu(documents));
    sidebarTestAction(*menu, "Open in New Tab")->trigger();
    // The new tab is added to the focused pane, which had one tab before.
    EXPECT_EQ(fixture.activePane().tabs().size(), 2U);
    EXPECT_TRUE(sidebar.placeRows(Block::favorites).at(3)->isActive());
}

TEST(TreskSidebarView, TheICloudRowShowsOnceItsFolderExistsAndAlwaysCopiesDrops)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    fixture.settle();
    // The folder does not exist yet, so there is no iCloud row at all.
    EXPECT_EQ(sidebar.iCloudRow(), nullptr);

    const std::string iCloud = fixture.dir.makeFolder("alice/Library/Mobile Documents/com~apple~CloudDocs");
    // The path comes from the fixture's home folder, so creating the folder makes the path
    // resolve.
    EXPECT_EQ(TreskSidebarView::iCloudDrivePath(), iCloud);
    // The next redraw looks again.
    fixture.model->trashItemCount = 1;
    fixture.settle();
    ASSERT_NE(sidebar.iCloudRow(), nullptr);
    EXPECT_EQ(sidebar.iCloudRow()->title(), "iCloud Drive");
    // The This PC block grows from two rows to three.
    EXPECT_EQ(sidebar.placeRows(Block::thisPC).size(), 3U);

    const std::string file = fixture.dir.makeFile("alice/report.txt", "r");
    // The drop is made with no modifier held, and it still copies: the source file stays.
    EXPECT_TRUE(NavigationTestModel::dropURIList(*sidebar.iCloudRow(), NavigationTestModel::fileURL(file)));
    fixture.settle();
    EXPECT_TRUE(NavigationTestModel::exists(iCloud + "/report.txt"));
    EXPECT_TRUE(NavigationTestModel::exists(file)) << "copied, not moved";

    sidebar.iCloudRow()->click();
    EXPECT_EQ(fixture.activePane().currentLocalDirectory(), iCloud);
    EXPECT_TRUE(sidebar.iCloudRow()->isActive());
}

TEST(TreskSidebarView, DropsOnFavouritesAndVolumesMoveOrCopyAndNonFileDropsAreRefused)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    const std::string internalVolume = fixture.dir.makeFolder("volumes/internal");
    const std::string externalVolume = fixture.dir.makeFolder("volumes/external");
    // Two volumes point at real folders, so their drops move or copy real files. One is internal
    // and fixed; the other is removable.
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        sidebarTestVolume(internalVolume, "Data", false, true, false, 1000, 500),
        sidebarTestVolume(externalVolume, "Stick", true, false, false, 1000, 500)};
    const std::string documents = fixture.model->favorites->at(3).path();
    ASSERT_EQ(sidebar.volumeCards().size(), 2U);

    struct Case {
        const char* name;
        // The target is fetched when each case runs, rather than held, so each drop goes to
        // whatever widget the sidebar holds at that index at that moment.
        std::function<QWidget*()> target;
        std::string folder;
        bool ctrl;
        bool copies;
    };
    // In these cases, copies means the source survives. A plain drop on a favourite or an internal
    // volume moves the file, Ctrl turns that into a copy, and a plain drop on the removable volume
    // already copies.
    const Case cases[] = {
        {"favourite", [&] { return sidebar.placeRows(Block::favorites).at(3); }, documents, false, false},
        {"favourite with Ctrl", [&] { return sidebar.placeRows(Block::favorites).at(3); }, documents, true, true},
        {"internal volume", [&] { return sidebar.volumeCards().at(0); }, internalVolume, false, false},
        {"internal volume with Ctrl", [&] { return sidebar.volumeCards().at(0); }, internalVolume, true, true},
        {"external volume", [&] { return sidebar.volumeCards().at(1); }, externalVolume, false, true},
    };
    // Each case drops a differently named file, so a file left by an earlier case cannot satisfy a
    // later check.
    int serial = 0;
    for (const Case& testCase : cases) {
        const std::string name = "item" + std::to_string(++serial) + ".txt";
        const std::string file = fixture.dir.makeFile("alice/Desktop/" + name, "x");
        // copyDown stands for Ctrl being held. It is cleared after the loop so the later checks
        // see no modifier.
        fixture.modifiers->copyDown = testCase.ctrl;
        EXPECT_TRUE(NavigationTestModel::dropURIList(*testCase.target(), NavigationTestModel::fileURL(file)))
            << testCase.name;
        fixture.settle();
        EXPECT_TRUE(NavigationTestModel::exists(testCase.folder + "/" + name)) << testCase.name;
        EXPECT_EQ(NavigationTestModel::exists(file), testCase.copies) << testCase.name;
    }
    fixture.modifiers->copyDown = false;

    // Text, a web link or an image from a web page: refused everywhere, the Trash and the tree included.
    const std::string kept = fixture.dir.makeFile("alice/kept.txt", "k");
    // The file URL is given only as plain text, not as a URI list, so it does not count as a file
    // drop.
    QMimeData text;
    text.setText(QString::fromStdString("file://" + kept));
    QMimeData web;
    // This one is a URI list, but with a web URL, and it also carries image data.
    web.setData(QStringLiteral("text/uri-list"), "https://example.org/picture.png\r\n");
    web.setImageData(QImage(4, 4, QImage::Format_ARGB32));
    // The folder tree is tested through its list's viewport, where drops arrive.
    const std::vector<QWidget*> targets = {sidebar.trashRow(), sidebar.placeRows(Block::favorites).at(0),
                                           sidebar.volumeCards().at(0), sidebar.volumeCards().at(1),
                                           sidebar.folderTree()->list()->viewport()};
    // Each target has to refuse both entering and dropping, for both payloads.
    for (QWidget* target : targets) {
        EXPECT_FALSE(NavigationTestModel::dragEnters(*target, text));
        EXPECT_FALSE(NavigationTestModel::dragEnters(*target, web));
        EXPECT_FALSE(NavigationTestModel::dropMimeData(*target, text));
        EXPECT_FALSE(NavigationTestModel::dropMimeData(*target, web));
    }
    // The smart views, This PC, the tag chips and the workspace rows take no drops at all.
    EXPECT_FALSE(sidebar.placeRows(Block::thisPC).front()->acceptDrops());
    EXPECT_FALSE(sidebar.placeRows(Block::smartGroups).front()->acceptDrops());
    EXPECT_FALSE(sidebar.tagChips().front()->acceptDrops());
    fixture.settle();
    // After settling, the kept file is still there, so no operation ran from the text drop.
    EXPECT_TRUE(NavigationTestModel::exists(kept));
}

TEST(TreskSidebarView, ADropOnTheTrashRowTrashesTheFiles)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    const std::string file = fixture.dir.makeFile("alice/old.txt", "o");
    // The drop moves the file into the trash folder under its own name.
    EXPECT_TRUE(NavigationTestModel::dropURIList(*sidebar.trashRow(), NavigationTestModel::fileURL(file)));
    fixture.settle();
    EXPECT_FALSE(NavigationTestModel::exists(file));
    EXPECT_TRUE(NavigationTestModel::exists(FileOperationsEngine::userTrashURL() + "/old.txt"));
    // No click is needed here, unlike the file written by hand in the trash test above.
    EXPECT_EQ(sidebar.trashRow()->title(), "Trash (1)") << "the model recounts after its operation";
}

TEST(TreskSidebarView, VolumeCardsShowCapacityBadgesAndEjectByTheRules)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    constexpr std::int64_t GB = 1'000'000'000;
    // Root is 60 % used. Full is 90 % used. The disc is read-only with one byte used. Share
    // reports no capacity at all.
    fixture.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        sidebarTestVolume("/", "File System", false, true, false, 100 * GB, 40 * GB),
        sidebarTestVolume("/media/full", "Full", true, false, false, 100 * GB, 10 * GB),
        sidebarTestVolume("/media/cd", "Disc", true, true, true, 100 * GB, 100 * GB - 1),
        sidebarTestVolume("/mnt/share", "Share", false, false, false, 0, 0)};
    const auto& cards = sidebar.volumeCards();
    ASSERT_EQ(cards.size(), 4U);
    struct Expectation {
        bool eject;
        bool readOnly;
        bool capacity;
        QColor bar;
    };
    // Of the four, only the root, which is internal and not removable, has no eject button. The
    // disc, which is both removable and internal, and the share, which is neither, do have one.
    const Expectation expected[] = {
        {false, false, true, Style::accent()},
        {true, false, true, Style::danger()},
        {true, true, true, Style::accent()},
        {true, false, false, Style::accent()},
    };
    for (std::size_t index = 0; index < cards.size(); ++index) {
        EXPECT_EQ(cards[index]->ejectButton() != nullptr, expected[index].eject) << index;
        EXPECT_EQ(cards[index]->showsReadOnlyBadge(), expected[index].readOnly) << index;
        EXPECT_EQ(cards[index]->showsCapacity(), expected[index].capacity) << index;
        // Bar colour is only meaningful on cards that show capacity, so the share is skipped.
        if (expected[index].capacity) {
            EXPECT_EQ(TreskSidebarVolumeCard::barColor(cards[index]->volume()), expected[index].bar) << index;
        }
    }
    // 40 GB available is shown with two decimals, then the file system type.
    EXPECT_EQ(cards[0]->freeText(), "40.00 GB free · ext4");
    // A card without a capacity bar is shorter than one with a bar.
    EXPECT_LT(cards[3]->sizeHint().height(), cards[0]->sizeHint().height());
    // Root uses 60 of 100 GB, so 0.6 × 180 = 108.
    EXPECT_DOUBLE_EQ(TreskSidebarVolumeCard::usedWidth(cards[0]->volume(), 180), 108);
    // One byte of 100 GB is about 0 pixels in proportion, yet the width is held at 4, so a nearly
    // empty bar is still visible.
    EXPECT_DOUBLE_EQ(TreskSidebarVolumeCard::usedWidth(cards[2]->volume(), 180), 4) << "nearly empty still shows";
    EXPECT_EQ(cards[1]->ejectButton()->toolTip(), "Safe Eject");

    // Emitting the signal directly stands in for clicking the card. The pane navigates, and the
    // highlight moves from the root card to this one.
    emit cards[1]->openRequested();
    EXPECT_EQ(fixture.activePane().currentLocalDirectory(), "/media/full");
    EXPECT_TRUE(sidebar.volumeCards()[1]->isActive());
    EXPECT_FALSE(sidebar.volumeCards()[0]->isActive());
}

// Records each mount path instead of unmounting anything; the mutex serialises appends from
// whatever thread calls.
struct SidebarTestEjector : VolumeEjector {
    std::mutex mutex;
    std::vector<std::string> ejected;
    void unmountAndEject(const std::string& mountPath) override
    {
        const std::lock_guard lock(mutex);
        ejected.push_back(mountPath);
    }
};

TEST(TreskSidebarView, ATmpfsMountShowsAsCardAndTreeRootAfterTheRefreshAndEjectsThroughTheModel)
{
    // Mounting needs root and a private mount namespace, so the mount stays inside the test.
    if (::geteuid() != 0 || !vexo::test::privateMountNamespace()) {
        GTEST_SKIP() << "needs a private mount namespace";
    }
    NavigationTestModel fixture;
    auto ejector = std::make_shared<SidebarTestEjector>();
    // With the ejector injected into the model, the card's eject goes through the model to this
    // recorder.
    fixture.model->setVolumeEjector(ejector);
    TreskSidebarView sidebar(*fixture.modelSignals);
    const std::string where = fixture.dir.makeFolder("alice/Backup");
    // A 4 MiB tmpfs is mounted over a folder inside the fixture's directory.
    ASSERT_EQ(::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=4m"), 0);
    // Finds a card by exact mount path, or returns nullptr.
    const auto cardFor = [&]() -> TreskSidebarVolumeCard* {
        for (TreskSidebarVolumeCard* card : sidebar.volumeCards()) {
            if (card->volume().url() == where) {
                return card;
            }
        }
        return nullptr;
    };
    // Before the refresh button is pressed, the new mount is not noticed.
    EXPECT_EQ(cardFor(), nullptr);
    sidebar.refreshVolumesButton()->click();
    fixture.settle();
    TreskSidebarVolumeCard* card = cardFor();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->showsCapacity());
    ASSERT_NE(card->ejectButton(), nullptr) << "a tmpfs is not an internal disk";
    bool rooted = false;
    // The mount must also appear among the folder tree's roots after the same refresh.
    for (const auto& root : sidebar.folderTree()->roots()) {
        rooted = rooted || root.url == where;
    }
    EXPECT_TRUE(rooted);

    card->ejectButton()->click();
    fixture.settle();
    // Exactly one eject is recorded, and the toast names the volume.
    EXPECT_EQ(ejector->ejected, std::vector<std::string>{where});
    EXPECT_EQ(fixture.model->toastMessage->value_or(""), "Ejected " + card->volume().name());
    ::umount2(where.c_str(), MNT_DETACH);
}

TEST(TreskSidebarView, TagChipsSetReplaceAndClearTheActiveTabsFilter)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    // Gives the colour of the first selected chip, or nullopt when no chip is selected.
    const auto selected = [&]() -> std::optional<FinderTagColor> {
        for (const TreskSidebarTagChip* chip : sidebar.tagChips()) {
            if (chip->isSelected()) {
                return chip->color();
            }
        }
        return std::nullopt;
    };
    // The chips are found by the enum value cast to an index, so this relies on the chips being in
    // enum order.
    const auto chip = [&](FinderTagColor color) { return sidebar.tagChips().at(static_cast<std::size_t>(color)); };

    // Clicking a chip sets the filter, clicking a different one replaces it, and clicking the
    // selected one again clears it.
    chip(FinderTagColor::red)->click();
    EXPECT_EQ(fixture.activePane().activeTab().tagFilter, FinderTagColor::red);
    EXPECT_EQ(selected(), FinderTagColor::red);
    chip(FinderTagColor::blue)->click();
    EXPECT_EQ(fixture.activePane().activeTab().tagFilter, FinderTagColor::blue);
    EXPECT_EQ(selected(), FinderTagColor::blue);
    chip(FinderTagColor::blue)->click();
    EXPECT_EQ(fixture.activePane().activeTab().tagFilter, std::nullopt);
    EXPECT_EQ(selected(), std::nullopt);

    // Each tab and pane keeps its own filter.
    chip(FinderTagColor::green)->click();
    const std::string firstTab = fixture.activePane().activeTabID();
    fixture.activePane().addTab(VirtualLocation::local(fixture.home));
    EXPECT_EQ(selected(), std::nullopt);
    fixture.activePane().selectTab(firstTab);
    EXPECT_EQ(selected(), FinderTagColor::green);
    // The second pane has its own tab, which has no filter.
    fixture.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    fixture.model->focusPane(1);
    EXPECT_EQ(selected(), std::nullopt);
    fixture.model->focusPane(0);
    EXPECT_EQ(selected(), FinderTagColor::green);

    // Opening a place resets the filter of the tab that navigates.
    sidebar.placeRows(Block::favorites).at(2)->click();
    EXPECT_EQ(selected(), std::nullopt);
}

TEST(TreskSidebarView, ContextMenusFollowTheLayoutAndCallTheModel)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    const FavoritePlace downloads = fixture.model->favorites->at(2);

    // With a single pane there is no opposite pane, so the menu has no item for it.
    fixture.model->setLayoutMode(PaneLayoutMode::single);
    std::unique_ptr<QMenu> single(sidebar.makeFavoriteMenu(downloads));
    EXPECT_EQ(sidebarTestMenuTexts(*single), (std::vector<QString>{"Open in New Tab", "—", "Unpin Favorite"}));
    // Each layout with more than one pane adds Open in Opposite Pane.
    for (PaneLayoutMode mode : {PaneLayoutMode::dualHorizontal, PaneLayoutMode::dualVertical, PaneLayoutMode::quad}) {
        fixture.model->setLayoutMode(mode);
        std::unique_ptr<QMenu> menu(sidebar.makeFavoriteMenu(downloads));
        EXPECT_EQ(sidebarTestMenuTexts(*menu),
                  (std::vector<QString>{"Open in New Tab", "Open in Opposite Pane", "—", "Unpin Favorite"}));
    }
    fixture.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    const std::vector<std::string> recent = *fixture.model->recentFolderPaths;
    std::unique_ptr<QMenu> menu(sidebar.makeFavoriteMenu(downloads));
    // The focused pane is the first one, so the opposite pane is pane 1.
    sidebarTestAction(*menu, "Open in Opposite Pane")->trigger();
    EXPECT_EQ(fixture.model->pane(1).currentLocalDirectory(), downloads.path());
    EXPECT_EQ(*fixture.model->recentFolderPaths, recent) << "no recent entry from the opposite pane";
    // Unpinning removes the favourite by its id, and the row count follows the model.
    sidebarTestAction(*menu, "Unpin Favorite")->trigger();
    EXPECT_EQ(sidebar.placeRows(Block::favorites).size(), fixture.model->favorites->size());
    for (const FavoritePlace& favorite : *fixture.model->favorites) {
        EXPECT_NE(favorite.id(), downloads.id());
    }

    std::unique_ptr<QMenu> trash(sidebar.makeTrashMenu());
    EXPECT_EQ(sidebarTestMenuTexts(*trash), (std::vector<QString>{"Open Trash", "Empty Trash…"}));
    // A count is set by hand so that any recount would show up as a change.
    fixture.model->trashItemCount = 5;
    sidebarTestAction(*trash, "Open Trash")->trigger();
    EXPECT_EQ(fixture.activePane().currentLocalDirectory(), FileOperationsEngine::userTrashURL());
    fixture.settle();
    // Opening the Trash from the menu navigates there but leaves the count as it was.
    EXPECT_EQ(*fixture.model->trashItemCount, 5) << "the menu does not recount";
}

TEST(TreskSidebarView, WorkspaceRowsApplyAreNeverActiveAndCanBeDeleted)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    // The workspace is saved in the quad layout and then the layout is switched to single, so
    // applying the workspace shows a change.
    fixture.model->setLayoutMode(PaneLayoutMode::quad);
    fixture.model->saveCurrentWorkspace("Four");
    fixture.model->setLayoutMode(PaneLayoutMode::single);
    fixture.settle();
    ASSERT_EQ(sidebar.placeRows(Block::workspaces).size(), 1U);
    // The empty-workspaces note is removed once a workspace exists.
    EXPECT_EQ(sidebar.emptyWorkspacesNote(), nullptr);
    TreskSidebarPlaceRow* row = sidebar.placeRows(Block::workspaces).front();
    EXPECT_EQ(row->title(), "Four");
    EXPECT_EQ(row->symbol(), "rectangle.split.2x2");
    // Clicking the row restores the quad layout.
    row->click();
    fixture.settle();
    EXPECT_EQ(*fixture.model->layoutMode, PaneLayoutMode::quad);
    // Applying a workspace never highlights its row.
    EXPECT_FALSE(sidebar.placeRows(Block::workspaces).front()->isActive());

    std::unique_ptr<QMenu> menu(sidebar.makeWorkspaceMenu(fixture.model->workspaces->front()));
    EXPECT_EQ(sidebarTestMenuTexts(*menu), (std::vector<QString>{"Delete Workspace"}));
    // Deleting the only workspace empties the block and brings the note back.
    menu->actions().front()->trigger();
    EXPECT_TRUE(sidebar.placeRows(Block::workspaces).empty());
    ASSERT_NE(sidebar.emptyWorkspacesNote(), nullptr);
}

TEST(TreskSidebarView, CaptionButtonsOpenTheSheetsAndPinTheCurrentFolder)
{
    NavigationTestModel fixture;
    TreskSidebarView sidebar(*fixture.modelSignals);
    // The caption buttons only raise the model's sheet flags.
    sidebar.connectButton()->click();
    EXPECT_TRUE(*fixture.model->showConnectServerSheet);
    sidebar.saveWorkspaceButton()->click();
    EXPECT_TRUE(*fixture.model->showSaveWorkspaceSheet);

    const std::string folder = fixture.dir.makeFolder("alice/Music");
    fixture.activePane().navigate(VirtualLocation::local(folder), true);
    const std::size_t before = fixture.model->favorites->size();
    // The pinned folder is appended last, titled with its folder name, and highlighted because it
    // is the active pane's exact path.
    sidebar.pinButton()->click();
    ASSERT_EQ(sidebar.placeRows(Block::favorites).size(), before + 1);
    EXPECT_EQ(sidebar.placeRows(Block::favorites).back()->title(), "Music");
    EXPECT_TRUE(sidebar.placeRows(Block::favorites).back()->isActive());
}

} // namespace
