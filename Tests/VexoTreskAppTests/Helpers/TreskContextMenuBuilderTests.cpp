// The details table's right-click menu read back as data for each state of the selection, the panes and the
// language, and its entries chosen against the real model on test folders.
#include <QMenu>
#include <QPainter>

#include <sys/xattr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "Support/ContextMenuTestSupport.h"
#include "Support/WindowTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoTreskApp/Helpers/TreskContextMenuBuilder.h"
#include "VexoTreskCore/Services/SuiteBridgeService.h"

namespace {

using vexo::app::TreskContextMenuBuilder;
using vexo::app::test::AppTestModel;
using vexo::app::test::chooseMenuEntry;
using vexo::app::test::joinedEntries;
using vexo::app::test::menuEntries;
using vexo::app::test::MenuTestModel;
using vexo::app::test::submenuOf;
using vexo::test::TestDir;
using Entries = std::vector<std::string>;

// In these tables "—" is a separator; each group after the opening one starts with it, so groups
// can be joined as they are.
const Entries kBuilderClipboard = {"—", "Cut (Ctrl+X)", "Copy (Ctrl+C)", "Paste Here (Ctrl+V)"};
// Shown only when there is a second pane; the single layout leaves it out.
const Entries kBuilderOtherPane = {"—", "Copy to Other Pane (F5)", "Move to Other Pane (F6)"};
const Entries kBuilderEditing = {"—", "Rename (F2)", "Duplicate (Reflink Clone)", "Create Symlink Here (ln -s)"};
// Shown only when the other pane shows a folder; a smart group, an archive or This PC there leaves
// it out, and so does the single layout.
const Entries kBuilderOppositeLink = {"Create Symlink in Opposite Pane"};
const Entries kBuilderSending = {"Batch Rename… (Ctrl+Shift+R)", "Send To ▸", "Share…", "—",
                                 "Copy as Path (Ctrl+Shift+C)", "Copy Shell-Quoted Path", "Compress / Extract ▸",
                                 "Tags ▸"};
// Left out for an entry inside an archive.
const Entries kBuilderSuite = {"Open in Vexora Suite ▸"};
const Entries kBuilderClosing = {"—", "Properties (Alt+Return)", "Reveal in File Manager", "Delete (Move to Trash)",
                                 "Delete Permanently (Ctrl+Shift+Backspace)"};
const Entries kBuilderFileOpening = {"Open", "Quick Look (Space / F3)", "Quick Edit Text/Code (F4)"};
const Entries kBuilderFolderOpening = {"Open", "Open in New Tab", "Open in Opposite Pane", "Pin to Quick Access"};

// Joins the groups in the menu's fixed order; each false flag gives an empty group. Example:
// builderRowMenu(kBuilderFileOpening, false, false, true) is the file menu with no other-pane copy
// or move and no opposite-pane symlink, as for the single layout.
Entries builderRowMenu(const Entries& opening, bool otherPane, bool oppositeLink, bool suite)
{
    return joinedEntries({opening, kBuilderClipboard, otherPane ? kBuilderOtherPane : Entries{}, kBuilderEditing,
                          oppositeLink ? kBuilderOppositeLink : Entries{}, kBuilderSending,
                          suite ? kBuilderSuite : Entries{}, kBuilderClosing});
}

// Which applications open a file is the desktop's answer; this process sees the machine's own, so these
// tables leave the entry out and a process that sees only a fixture's applications checks it.
Entries withoutOpenWith(Entries entries)
{
    // Both the English and the Turkish titles are removed, since these tables are checked in both
    // languages.
    for (const char* title : {"Open With ▸", "Birlikte Aç ▸"}) {
        entries.erase(std::remove(entries.begin(), entries.end(), title), entries.end());
    }
    return entries;
}

// True only when the shell command exits with status 0; a missing zip or tar gives false.
bool runsTool(const std::string& command) { return std::system(command.c_str()) == 0; }

class ContextMenuBuilderTest : public ::testing::Test {
protected:
    ContextMenuBuilderTest()
    {
        // The left folder ends with five entries (alpha, beta.txt, gamma.txt, data.zip,
        // backup.tar.gz) and the right with one; these are the counts passed to show below.
        dir.makeFolder("left/alpha");
        dir.makeFile("left/beta.txt", "beta\n");
        dir.makeFile("left/gamma.txt", "gamma\n");
        dir.makeFile("staging/inner.txt", "inside\n");
        // zip runs inside staging and tar uses -C, so both archives hold inner.txt with no folder
        // prefix; && skips tar when zip fails.
        madeArchives = runsTool("cd '" + dir / "staging" + "' && zip -q '" + dir / "left/data.zip" + "' inner.txt")
                       && runsTool("tar -czf '" + dir / "left/backup.tar.gz" + "' -C '" + dir / "staging" + "' inner.txt");
        dir.makeFile("right/existing.txt", "there\n");
        // The dual layout gives a second pane, so the full row menu includes the other-pane
        // groups.
        model().setLayoutMode(PaneLayoutMode::dualHorizontal);
        EXPECT_TRUE(madeArchives);
        EXPECT_TRUE(fixture.show(0, dir / "left", 5));
        EXPECT_TRUE(fixture.show(1, dir / "right", 1));
        // The left pane is focused, so menus built for pane 0 start from the active pane.
        model().focusPane(0);
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return fixture.model(); }
    vexo::viewmodel::TreskPaneState& left() { return fixture.pane(0); }

    // Row -1 is a click on empty space. The caller owns the returned menu.
    std::unique_ptr<QMenu> menuFor(int paneIndex, int row = 0)
    {
        return std::unique_ptr<QMenu>(TreskContextMenuBuilder::buildMenu(fixture.pane(paneIndex), model(), row));
    }
    void useTurkish()
    {
        // Changes only the setting; each menu built afterwards takes the new language.
        model().settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    }

    TestDir dir;
    bool madeArchives = false;
    MenuTestModel fixture;
};

TEST_F(ContextMenuBuilderTest, NothingSelectedGivesTheEmptySpaceMenu)
{
    const Entries english = {"Paste Here (Ctrl+V)", "View ▸", "Sort by ▸", "Group by ▸", "Refresh (Ctrl+R)", "—",
                             "New ▸", "Open Terminal Here", "Clean .DS_Store & ._* Junk", "—",
                             "Properties (Alt+Return)"};
    // With nothing selected, a click on empty space gives the folder menu, not the row menu.
    auto menu = menuFor(0, -1);
    EXPECT_EQ(menuEntries(*menu), english);
    EXPECT_EQ(menuEntries(*submenuOf(*menu, "View")),
              (Entries{"Details", "Compact List", "Medium Icons", "Large Icons", "Extra Large Gallery", "Columns"}));
    EXPECT_EQ(menuEntries(*submenuOf(*menu, "Sort by")),
              (Entries{"Name", "Size", "Modified", "Created", "Kind", "Extension", "Git Status"}));
    EXPECT_EQ(menuEntries(*submenuOf(*menu, "Group by")),
              (Entries{"None", "Type", "Date Modified", "Size", "Git Status"}));
    const Entries templates = {"Plain Text (.txt)",   "Markdown (.md)",      "JSON (.json)",        "YAML (.yaml)",
                               "Swift Source (.swift)", "TypeScript (.ts)",  "Python Script (.py)", "Shell Script (.sh)",
                               "Environment (.env) (.env)", "HTML5 Page (.html)"};
    // The New submenu is Folder, a separator, then every template.
    EXPECT_EQ(menuEntries(*submenuOf(*menu, "New")), joinedEntries({{"Folder", "—"}, templates}));
    // The entries carry their images; no entry is disabled or has a shortcut.
    EXPECT_FALSE(menu->actions().front()->icon().isNull());
    // Key names appear only inside the titles, such as "(Ctrl+V)"; no QAction carries a real
    // shortcut, so the menu binds no keys of its own.
    for (const QAction* action : menu->actions()) {
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }

    useTurkish();
    auto turkish = menuFor(0, -1);
    EXPECT_EQ(menuEntries(*turkish),
              (Entries{"Buraya Yapıştır (Ctrl+V)", "Görünüm ▸", "Sıralama ölçütü ▸", "Gruplama ölçütü ▸",
                       "Yenile (Ctrl+R)", "—", "Yeni ▸", "Burada Terminal Aç", ".DS_Store & ._* Temizle", "—",
                       "Özellikler (Alt+Return)"}));
    // Submenus are found by their translated titles, without the " ▸" suffix.
    EXPECT_EQ(menuEntries(*submenuOf(*turkish, "Sıralama ölçütü")),
              (Entries{"Ad", "Boyut", "Değiştirilme", "Oluşturulma", "Tür", "Uzantı", "Git Durumu"}));
    // Template names are not translated.
    EXPECT_EQ(menuEntries(*submenuOf(*turkish, "Yeni")), joinedEntries({{"Klasör", "—"}, templates}));
}

TEST_F(ContextMenuBuilderTest, RowMenuFollowsTheSelectionThePanesAndTheSearch)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Entries expected;
    };
    // Returns an arrange step that selects the named left-pane entries when run, so each case
    // selects only after the panes have been reset.
    const auto selectInLeft = [this](Entries names) { return [this, names] { fixture.select(0, names); }; };
    const Case cases[] = {
        {"a file", selectInLeft({"beta.txt"}), builderRowMenu(kBuilderFileOpening, true, true, true)},
        {"a folder", selectInLeft({"alpha"}), builderRowMenu(kBuilderFolderOpening, true, true, true)},
        // The first selected entry in list order decides, whichever row was clicked.
        {"a folder first in a mixed selection", selectInLeft({"gamma.txt", "alpha"}),
         builderRowMenu(kBuilderFolderOpening, true, true, true)},
        {"single layout",
         [this] {
             // Switching to the single layout after the reset removes the second pane, so neither
             // other-pane group appears.
             model().setLayoutMode(PaneLayoutMode::single);
             fixture.select(0, {"beta.txt"});
         },
         builderRowMenu(kBuilderFileOpening, false, false, true)},
        {"the other pane shows a smart group",
         [this] {
             // The other pane shows a location with no folder, so only the opposite-pane symlink
             // entry is left out; copy and move to the other pane stay.
             ASSERT_TRUE(fixture.showLocation(1, VirtualLocation::smartGroup(SmartGroupKind::largeFiles)));
             fixture.select(0, {"beta.txt"});
         },
         builderRowMenu(kBuilderFileOpening, true, false, true)},
        {"the other pane shows an archive",
         [this] {
             ASSERT_TRUE(fixture.showLocation(1, VirtualLocation::archive(dir / "left/data.zip", "")));
             fixture.select(0, {"beta.txt"});
         },
         builderRowMenu(kBuilderFileOpening, true, false, true)},
        {"the other pane shows This PC",
         [this] {
             ASSERT_TRUE(fixture.showLocation(1, VirtualLocation::thisPC()));
             fixture.select(0, {"beta.txt"});
         },
         builderRowMenu(kBuilderFileOpening, true, false, true)},
        {"an entry inside an archive",
         [this] {
             // The archive's contents load in the background; the test waits until its one entry
             // inner.txt is listed before selecting it. Inside an archive only Open leads the menu
             // and no suite group appears, but the opposite-pane symlink stays, since the right
             // pane still shows a folder.
             ASSERT_TRUE(fixture.showLocation(0, VirtualLocation::archive(dir / "left/data.zip", "")));
             ASSERT_TRUE(AppTestModel::waitFor([this] { return left().visibleEntries().size() == 1; }));
             fixture.select(0, {"inner.txt"});
         },
         builderRowMenu({"Open"}, true, true, false)},
        {"search results",
         [this] {
             // A search through subfolders for "beta"; the test waits until results exist,
             // searching has stopped and exactly one entry is visible. Search results add Open
             // Enclosing Folder after Open.
             left().updateSearchSubfolders(true);
             left().updateFilter("beta");
             ASSERT_TRUE(AppTestModel::waitFor([this] {
                 return left().recursiveSearchResults().has_value() && !left().isSearchingSubfolders()
                        && left().visibleEntries().size() == 1;
             }));
             fixture.select(0, {"beta.txt"});
         },
         builderRowMenu({"Open", "Open Enclosing Folder", "Quick Look (Space / F3)", "Quick Edit Text/Code (F4)"}, true,
                        true, true)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Every case starts from the same two folders in the dual layout, because earlier cases
        // change the layout or the other pane's location.
        model().setLayoutMode(PaneLayoutMode::dualHorizontal);
        ASSERT_TRUE(fixture.show(0, dir / "left", 5));
        ASSERT_TRUE(fixture.show(1, dir / "right", 1));
        testCase.arrange();
        // A click on empty space while items are selected shows the row menu too.
        for (const int row : {0, -1}) {
            auto menu = menuFor(0, row);
            EXPECT_EQ(withoutOpenWith(menuEntries(*menu)), testCase.expected) << "row " << row;
        }
        // The search is cleared after each case, so the next case's show lists the whole folder
        // again.
        left().updateSearchSubfolders(false);
        left().updateFilter("");
    }
}

TEST_F(ContextMenuBuilderTest, TurkishTitlesKeepProductNames)
{
    useTurkish();
    fixture.select(0, {"beta.txt"});
    auto menu = menuFor(0);
    EXPECT_EQ(withoutOpenWith(menuEntries(*menu)),
              (Entries{"Aç", "Hızlı Göz At (Boşluk / F3)", "Hızlı Metin/Kod Düzenle (F4)", "—", "Kes (Ctrl+X)",
                       "Kopyala (Ctrl+C)", "Buraya Yapıştır (Ctrl+V)", "—", "Diğer Panele Kopyala (F5)",
                       "Diğer Panele Taşı (F6)", "—", "Yeniden Adlandır (F2)", "Çoğalt (Reflink Klon)",
                       "Burada Sembolik Bağ Oluştur", "Karşı Panelde Sembolik Bağ Oluştur",
                       "Toplu Adlandır… (Ctrl+Shift+R)", "Gönder ▸", "Paylaş…", "—", "Yol Olarak Kopyala (Ctrl+Shift+C)",
                       "Terminal Yolu Kopyala", "Sıkıştır / Çıkar ▸", "Etiketler ▸", "Vexora Uygulamasında Aç ▸", "—",
                       "Özellikler (Alt+Return)", "Dosya Yöneticisinde Göster", "Sil (Çöp Kutusu'na Taşı)",
                       "Kalıcı Olarak Sil (Ctrl+Shift+Backspace)"}));
    // Sibling products keep their names; a text file suits the suite's editors.
    const QMenu* suite = submenuOf(*menu, "Vexora Uygulamasında Aç");
    ASSERT_NE(suite, nullptr);
    Entries siblings;
    // The suite submenu must list the suggested sibling apps for the first selected entry, by
    // their raw values and untranslated, in the order given.
    for (const VexoSuiteApp app : SuiteBridgeService::suggestedSiblingApps(left().selectedEntries().front())) {
        siblings.push_back(rawValue(app));
    }
    EXPECT_EQ(menuEntries(*suite), siblings);
    EXPECT_EQ(menuEntries(*submenuOf(*menu, "Etiketler")),
              (Entries{"Kırmızı", "Turuncu", "Sarı", "Yeşil", "Mavi", "Mor", "Gri"}));
    // The opposite-pane entry carries the other pane's folder name, "right", as it stands.
    EXPECT_EQ(menuEntries(*submenuOf(*menu, "Gönder")),
              (Entries{"Dosya Rafı (Sepet)", "Karşı Panel (right)", "Sıkıştırılmış (.zip) Klasör", "—",
                       "Masaüstü (Kopyala)", "Belgeler (Kopyala)", "İndirilenler (Kopyala)"}));
}

TEST_F(ContextMenuBuilderTest, BuildingMakesTheClickedPaneActive)
{
    // Pane 1 has a selection but pane 0 is focused; building a menu for pane 1 must move the focus
    // there.
    fixture.select(1, {"existing.txt"});
    model().focusPane(0);
    auto menu = menuFor(1);
    EXPECT_EQ(*model().activePaneIndex, 1);
    // The selection operations now act on the clicked pane's selection.
    ASSERT_TRUE(chooseMenuEntry(*menu, {"Copy (Ctrl+C)"}));
    ASSERT_TRUE(model().clipboardState->has_value());
    // The clipboard holds the right pane's file, so Copy used the clicked pane's selection, not
    // the previously focused one.
    EXPECT_EQ((*model().clipboardState)->urls, (std::vector<std::string>{dir / "right/existing.txt"}));
}

TEST_F(ContextMenuBuilderTest, OneEntryItemsActOnTheFirstSelectedEntry)
{
    // Selected as gamma.txt then alpha, but alpha comes first in list order, so the one-entry item
    // opens alpha.
    fixture.select(0, {"gamma.txt", "alpha"});
    auto menu = menuFor(0);
    const std::size_t tabsBefore = left().tabs().size();
    ASSERT_TRUE(chooseMenuEntry(*menu, {"Open in New Tab"}));
    // The new tab is added to the left pane and shows alpha.
    ASSERT_EQ(left().tabs().size(), tabsBefore + 1);
    EXPECT_EQ(left().currentLocation(), VirtualLocation::local(dir / "left/alpha"));
}

TEST_F(ContextMenuBuilderTest, SortByTwiceReversesAndGroupByIsStored)
{
    auto first = menuFor(0, -1);
    ASSERT_TRUE(chooseMenuEntry(*first, {"Sort by", "Size"}));
    const SortSpec sorted = left().activeTab().sort;
    EXPECT_EQ(sorted.field, SortField::size);
    auto second = menuFor(0, -1);
    // Choosing the field already sorted on keeps the field and flips the direction.
    ASSERT_TRUE(chooseMenuEntry(*second, {"Sort by", "Size"}));
    EXPECT_EQ(left().activeTab().sort.field, SortField::size);
    EXPECT_EQ(left().activeTab().sort.ascending, !sorted.ascending);

    auto grouping = menuFor(0, -1);
    ASSERT_TRUE(chooseMenuEntry(*grouping, {"Group by", "Type"}));
    // Grouping goes both into the active tab and into the default setting.
    EXPECT_EQ(left().activeTab().groupBy, ExplorerGroupBy::kindCategory);
    EXPECT_EQ(model().settings->defaultGroupBy, ExplorerGroupBy::kindCategory);
    // Pending writes are flushed first, so a freshly made store reads back the stored default.
    model().waitForPendingWrites();
    const TreskPersistedState stored = TreskPersistenceStore().load();
    EXPECT_EQ(stored.settings.defaultGroupBy, ExplorerGroupBy::kindCategory);
}

TEST_F(ContextMenuBuilderTest, EmptySpaceEntriesReachTheModel)
{
    auto view = menuFor(0, -1);
    ASSERT_TRUE(chooseMenuEntry(*view, {"View", "Columns"}));
    EXPECT_EQ(left().activeTab().viewMode, ViewDisplayMode::columns);

    auto terminal = menuFor(0, -1);
    ASSERT_TRUE(chooseMenuEntry(*terminal, {"Open Terminal Here"}));
    // Open Terminal Here selects the terminal tab and opens the bottom drawer.
    EXPECT_EQ(*model().bottomDrawerTab, vexo::viewmodel::BottomDrawerTab::terminal);
    EXPECT_TRUE(*model().showBottomDrawer);

    useTurkish();
    auto creating = menuFor(0, -1);
    // In Turkish the new folder gets the Turkish default name, "Yeni Klasör"; creation happens in
    // the background, so the test waits for it.
    ASSERT_TRUE(chooseMenuEntry(*creating, {"Yeni", "Klasör"}));
    EXPECT_TRUE(AppTestModel::waitFor([&] { return dir.exists("left/Yeni Klasör"); }));
    auto fromTemplate = menuFor(0, -1);
    ASSERT_TRUE(chooseMenuEntry(*fromTemplate, {"Yeni", "Markdown (.md)"}));
    // The Markdown template creates README.md in the shown folder.
    EXPECT_TRUE(AppTestModel::waitFor([&] { return dir.exists("left/README.md"); }));
}

TEST_F(ContextMenuBuilderTest, RowEntriesChangeTheFiles)
{
    fixture.select(0, {"beta.txt"});
    auto duplicate = menuFor(0);
    ASSERT_TRUE(chooseMenuEntry(*duplicate, {"Duplicate (Reflink Clone)"}));
    const auto itemsIn = [](const std::string& folder) {
        return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    };
    // Duplicating beta.txt raises the left folder from five items to six.
    EXPECT_TRUE(AppTestModel::waitFor([&] { return itemsIn(dir / "left") == 6; }));

    // The pane is shown again at six entries, so gamma.txt can be selected in the current listing.
    ASSERT_TRUE(fixture.show(0, dir / "left", 6));
    fixture.select(0, {"gamma.txt"});
    auto trash = menuFor(0);
    ASSERT_TRUE(chooseMenuEntry(*trash, {"Delete (Move to Trash)"}));
    EXPECT_TRUE(AppTestModel::waitFor([&] {
        // Move to Trash takes the file out of the folder and into Trash/files under the data home.
        return !dir.exists("left/gamma.txt")
               && std::filesystem::exists(vexo::paths::dataHome() + "/Trash/files/gamma.txt");
    }));

    // After the trash step the folder is back to five entries.
    ASSERT_TRUE(fixture.show(0, dir / "left", 5));
    fixture.select(0, {"beta.txt"});
    auto erase = menuFor(0);
    ASSERT_TRUE(chooseMenuEntry(*erase, {"Delete Permanently (Ctrl+Shift+Backspace)"}));
    // Permanent deletion asks exactly once through the fixture's alerts before the file goes.
    EXPECT_EQ(fixture.alerts->asked.size(), 1u);
    EXPECT_TRUE(AppTestModel::waitFor([&] { return !dir.exists("left/beta.txt"); }));
    // The trash folder is removed, so later runs start without gamma.txt in it.
    std::filesystem::remove_all(vexo::paths::dataHome() + "/Trash");
}

TEST_F(ContextMenuBuilderTest, SymbolsAreDrawnInTheMenuTextColour)
{
    fixture.select(0, {"beta.txt"});
    auto rows = menuFor(0);
    // With nothing selected in pane 1, the second menu is the empty-space menu.
    fixture.pane(1).clearSelection();
    auto emptySpace = menuFor(1, -1);
    QImage sheet;
    {
        std::vector<QImage> pictures;
        // The row menu, two of its submenus, the empty-space menu and its New submenu are laid
        // side by side with 8-pixel gaps, on white; the sheet is only kept as a picture and is not
        // compared.
        for (QMenu* menu : {rows.get(), submenuOf(*rows, "Send To"), submenuOf(*rows, "Compress / Extract"),
                            emptySpace.get(), submenuOf(*emptySpace, "New")}) {
            menu->ensurePolished();
            menu->adjustSize();
            pictures.push_back(menu->grab().toImage());
        }
        int width = 0;
        int height = 0;
        for (const QImage& picture : pictures) {
            width += picture.width() + 8;
            height = std::max(height, picture.height());
        }
        sheet = QImage(width, height, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        int x = 0;
        for (const QImage& picture : pictures) {
            painter.drawImage(x, 0, picture);
            x += picture.width() + 8;
        }
    }
    vexo::app::test::keepWindowPicture(sheet, QStringLiteral("details-context-menus"));

    // Every entry of the two menus has its symbol.
    for (const QMenu* menu : {rows.get(), emptySpace.get()}) {
        for (const QAction* action : menu->actions()) {
            // Separators have no icon; every other entry must have one.
            EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->text().toStdString();
        }
    }
    // Each symbol sits left of its title, in the colour of the menu's text.
    const QImage picture = rows->grab().toImage();
    const QColor text = rows->palette().color(QPalette::Text);
    for (const char* title : {"Cut (Ctrl+X)", "Copy (Ctrl+C)", "Properties (Alt+Return)"}) {
        QAction* action = vexo::app::test::menuAction(*rows, title);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->icon().pixmap(16).size(), QSize(16, 16)) << title;
        const QRect row = rows->actionGeometry(action);
        int symbolPixels = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            // Only the first 28 pixels of each row are scanned, the part left of the title where
            // the symbol sits. A pixel counts when each colour channel is within 40 of the menu's
            // text colour, and more than 10 such pixels must be found.
            for (int x = row.left(); x < row.left() + 28; ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                if (std::abs(pixel.red() - text.red()) < 40 && std::abs(pixel.green() - text.green()) < 40
                    && std::abs(pixel.blue() - text.blue()) < 40) {
                    ++symbolPixels;
                }
            }
        }
        EXPECT_GT(symbolPixels, 10) << title;
    }
}

} // namespace
