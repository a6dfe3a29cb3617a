// The item menu of the lists other than the details table: its entries for each kind of entry and state,
// what its selection entries do to the pane's selection and focus, and the danger colour of the deletions.
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QPointer>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "Support/ContextMenuTestSupport.h"
#include "Support/WindowTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/ItemViews/ExplorerItemContextMenu.h"

namespace {

using vexo::app::ExplorerItemContextMenu;
using vexo::app::test::AppTestModel;
using vexo::app::test::chooseMenuEntry;
using vexo::app::test::joinedEntries;
using vexo::app::test::menuAction;
using vexo::app::test::menuEntries;
using vexo::app::test::MenuTestModel;
using vexo::test::TestDir;
using Entries = std::vector<std::string>;

// Each "—" sits between two groups in the list that menuEntries gives back, so a group that opens
// with "—" is split off from whatever comes before it.
const Entries kItemMenuSelection = {"—", "Cut (Ctrl+X)", "Copy (Ctrl+C)"};
const Entries kItemMenuOtherPane = {"Copy to Other Pane (F5)", "Move to Other Pane (F6)"};
const Entries kItemMenuEditing = {"—", "Rename (F2)", "Duplicate (Reflink Clone)", "Create Symlink Here (ln -s)",
                                  "Add to Drop Shelf", "Copy as Path (Ctrl+Shift+C)", "Compress as .zip"};
const Entries kItemMenuClosing = {"—", "Properties (Alt+Return)", "Delete (Move to Trash)",
                                  "Delete Permanently (Ctrl+Shift+Backspace)"};

// Builds the expected menu from its groups in a fixed order: opening entries, selection, other
// pane, editing, extraction, closing. For example, itemMenu({"Open"}, false, false) gives 1 + 3 +
// 7 + 4 = 15 entries, with no Copy to Other Pane and no Extract to Subfolder.
Entries itemMenu(const Entries& opening, bool otherPane, bool extract)
{
    // An empty list leaves that group out, so the two flags only decide whether the other-pane
    // pair and the extract entry appear.
    return joinedEntries({opening, kItemMenuSelection, otherPane ? kItemMenuOtherPane : Entries{}, kItemMenuEditing,
                          extract ? Entries{"Extract to Subfolder"} : Entries{}, kItemMenuClosing});
}

class ItemContextMenuTest : public ::testing::Test {
protected:
    // Builds a left folder with one subfolder, three text files and a real zip archive, plus an
    // empty right folder. The menu code then works on disk entries rather than on model data.
    ItemContextMenuTest()
    {
        dir.makeFolder("left/alpha");
        dir.makeFile("left/beta.txt", "beta\n");
        dir.makeFile("left/delta.txt", "delta\n");
        dir.makeFile("left/gamma.txt", "gamma\n");
        dir.makeFile("staging/inner.txt", "inside\n");
        // The cd into staging makes the archive hold inner.txt at its root, which the archive case
        // later counts on as its only row. The quotes keep paths with spaces intact. The command
        // needs a zip tool on the PATH.
        const std::string zip = "cd '" + dir / "staging" + "' && zip -q '" + dir / "left/data.zip" + "' inner.txt";
        EXPECT_EQ(std::system(zip.c_str()), 0);
        dir.makeFolder("right");
        // The dual layout is what brings in the Copy/Move to Other Pane entries; the single-layout
        // case relies on switching away from it.
        model().setLayoutMode(PaneLayoutMode::dualHorizontal);
        // The counts match what each folder holds: alpha, beta.txt, delta.txt, gamma.txt and
        // data.zip on the left, nothing on the right.
        EXPECT_TRUE(fixture.show(0, dir / "left", 5));
        EXPECT_TRUE(fixture.show(1, dir / "right", 0));
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return fixture.model(); }
    vexo::viewmodel::TreskPaneState& left() { return fixture.pane(0); }

    // Looks up a row by name among the left pane's visible entries. On a miss it records a failure
    // but still returns the first row, so the calling test keeps running.
    FileEntry shownEntry(const std::string& name)
    {
        for (const FileEntry& entry : left().visibleEntries()) {
            if (entry.name() == name) {
                return entry;
            }
        }
        ADD_FAILURE() << "no row " << name;
        return left().visibleEntries()[0];
    }
    // Each call builds a fresh menu for the left pane. The unique_ptr makes the test the owner of
    // the QMenu that makeMenu returns.
    std::unique_ptr<QMenu> menuFor(const std::string& name)
    {
        return std::unique_ptr<QMenu>(ExplorerItemContextMenu(shownEntry(name), left(), model()).makeMenu());
    }
    // Keeps the order in which the pane reports its selected entries, which the comparisons below
    // depend on.
    Entries selectedNames()
    {
        Entries names;
        for (const FileEntry& entry : left().selectedEntries()) {
            names.push_back(entry.name());
        }
        return names;
    }

    // Declared before fixture, so it is destroyed after it, and the folders still exist while the
    // fixture tears down.
    TestDir dir;
    MenuTestModel fixture;
};

TEST_F(ItemContextMenuTest, EntriesFollowTheEntryThePanesAndTheSearch)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string entry;
        Entries expected;
    };
    const Entries fileOpening = {"Open", "Quick Look (Space / F3)", "Quick Edit Text/Code (F4)"};
    // The cases cover these differences: a folder swaps Quick Edit for tab, pane and pin entries;
    // an archive adds extraction; the single layout drops the other-pane pair; an entry inside an
    // archive offers only Open; search results add Open Enclosing Folder.
    const Case cases[] = {
        {"a folder", [] {}, "alpha",
         itemMenu({"Open", "Open in New Tab", "Open in Opposite Pane", "Pin to Quick Access", "Quick Look (Space / F3)"},
                  true, false)},
        {"a file", [] {}, "beta.txt", itemMenu(fileOpening, true, false)},
        {"an archive in a folder", [] {}, "data.zip", itemMenu(fileOpening, true, true)},
        {"single layout", [this] { model().setLayoutMode(PaneLayoutMode::single); }, "beta.txt",
         itemMenu(fileOpening, false, false)},
        {"an entry inside an archive",
         [this] {
             // The pane switches into the archive's root, which is filled asynchronously, hence
             // the wait for its single row.
             ASSERT_TRUE(fixture.showLocation(0, VirtualLocation::archive(dir / "left/data.zip", "")));
             ASSERT_TRUE(AppTestModel::waitFor([this] { return left().visibleEntries().size() == 1; }));
         },
         "inner.txt", itemMenu({"Open"}, true, false)},
        {"search results",
         [this] {
             // With subfolder search on, the filter "a" runs as a recursive search. The wait lasts
             // until results exist and the search has stopped.
             left().updateSearchSubfolders(true);
             left().updateFilter("a");
             ASSERT_TRUE(AppTestModel::waitFor([this] {
                 return left().recursiveSearchResults().has_value() && !left().isSearchingSubfolders()
                        && left().visibleEntries().size() >= 4;
             }));
         },
         "data.zip",
         // The shown folder is still the local one, so the archive can be extracted there.
         itemMenu({"Open", "Open Enclosing Folder", "Quick Look (Space / F3)", "Quick Edit Text/Code (F4)"}, true, true)},
        {"an archive in a smart group",
         [this] { ASSERT_TRUE(fixture.showLocation(0, VirtualLocation::thisPC())); }, "", {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Every case starts again from the dual layout and the left folder, so a previous case
        // that entered the archive, This PC or the single layout cannot leak into the next one.
        model().setLayoutMode(PaneLayoutMode::dualHorizontal);
        ASSERT_TRUE(fixture.show(0, dir / "left", 5));
        // Taken before arrange runs, because the This PC case leaves data.zip no longer shown and
        // shownEntry could not find it afterwards.
        const FileEntry archive = shownEntry("data.zip");
        testCase.arrange();
        // An empty entry name marks the case that checks only for the missing extraction, with no
        // full list to compare.
        if (testCase.entry.empty()) {
            // The entry stays as copied, the pane now shows no local folder: no extraction.
            std::unique_ptr<QMenu> menu(ExplorerItemContextMenu(archive, left(), model()).makeMenu());
            EXPECT_EQ(menuAction(*menu, "Extract to Subfolder"), nullptr);
            continue;
        }
        auto menu = menuFor(testCase.entry);
        EXPECT_EQ(menuEntries(*menu), testCase.expected);
        // Shortcuts appear only inside the label text, never as real QAction shortcuts or icons,
        // and every entry is enabled.
        for (const QAction* action : menu->actions()) {
            EXPECT_TRUE(action->icon().isNull());
            EXPECT_TRUE(action->shortcut().isEmpty());
            EXPECT_TRUE(action->isEnabled());
        }
        // The search is switched off after each case so the following case reloads an unfiltered
        // folder.
        left().updateSearchSubfolders(false);
        left().updateFilter("");
    }
}

TEST_F(ItemContextMenuTest, TurkishLabels)
{
    // The Turkish list keeps the shape of the English archive menu (3 opening, 3 selection, 2
    // other pane, 7 editing, extract, 4 closing = 20 entries), but the symlink label there carries
    // no "(ln -s)".
    model().settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    auto menu = menuFor("data.zip");
    EXPECT_EQ(menuEntries(*menu),
              (Entries{"Aç", "Hızlı Göz At (Boşluk / F3)", "Hızlı Metin/Kod Düzenle (F4)", "—", "Kes (Ctrl+X)",
                       "Kopyala (Ctrl+C)", "Diğer Panele Kopyala (F5)", "Diğer Panele Taşı (F6)", "—",
                       "Yeniden Adlandır (F2)", "Çoğalt (Reflink Klon)", "Burada Sembolik Bağ Oluştur",
                       "Dosya Rafına Ekle", "Yol Olarak Kopyala (Ctrl+Shift+C)", ".zip Olarak Sıkıştır", "Klasöre Çıkar",
                       "—", "Özellikler (Alt+Return)", "Sil (Çöp'e Taşı)", "Kalıcı Olarak Sil (Ctrl+Shift+Backspace)"}));
}

TEST_F(ItemContextMenuTest, SelectionEntriesSelectTheEntryFirstAndFocusItsPane)
{
    std::vector<std::optional<FileEntry>> told;
    // Records each selection notification, so the test can tell whether the menu changed the
    // selection or left it alone.
    left().setOnSelectionChanged([&told](const std::optional<FileEntry>& entry) { told.push_back(entry); });
    fixture.select(0, {"beta.txt", "delta.txt"});
    told.clear();
    // Focus moves to the right pane first, so a later active index of 0 shows that the menu
    // brought focus back to the left pane.
    model().focusPane(1);

    // An entry outside the selection becomes the selection, and only it is copied.
    auto outside = menuFor("gamma.txt");
    ASSERT_TRUE(chooseMenuEntry(*outside, {"Copy (Ctrl+C)"}));
    EXPECT_EQ(*model().activePaneIndex, 0);
    EXPECT_EQ(selectedNames(), (Entries{"gamma.txt"}));
    ASSERT_EQ(told.size(), 1u);
    ASSERT_TRUE(told[0].has_value());
    EXPECT_EQ(told[0]->name(), "gamma.txt");
    // clipboardState is itself an optional that must hold a value before its urls are read.
    ASSERT_TRUE(model().clipboardState->has_value());
    EXPECT_EQ((*model().clipboardState)->urls, (std::vector<std::string>{dir / "left/gamma.txt"}));

    // One of three selected: the selection stays, all three are copied, nobody is told.
    fixture.select(0, {"beta.txt", "delta.txt", "gamma.txt"});
    told.clear();
    model().focusPane(1);
    auto inside = menuFor("delta.txt");
    ASSERT_TRUE(chooseMenuEntry(*inside, {"Copy (Ctrl+C)"}));
    EXPECT_EQ(*model().activePaneIndex, 0);
    EXPECT_EQ(selectedNames(), (Entries{"beta.txt", "delta.txt", "gamma.txt"}));
    EXPECT_TRUE(told.empty());
    EXPECT_EQ((*model().clipboardState)->urls,
              (std::vector<std::string>{dir / "left/beta.txt", dir / "left/delta.txt", dir / "left/gamma.txt"}));

    // Open acts on the entry without selecting it first.
    fixture.select(0, {"beta.txt"});
    told.clear();
    // The ID is read before opening, because after navigating into alpha it is no longer among the
    // visible entries.
    const std::string alphaID = shownEntry("alpha").id();
    auto open = menuFor("alpha");
    ASSERT_TRUE(chooseMenuEntry(*open, {"Open"}));
    EXPECT_FALSE(left().selectedIDs().contains(alphaID));
    EXPECT_EQ(left().currentLocation(), VirtualLocation::local(dir / "left/alpha"));
    for (const auto& entry : told) {
        EXPECT_FALSE(entry.has_value() && entry->id() == alphaID);
    }
}

TEST_F(ItemContextMenuTest, ArchiveEntriesAndDeletionReachTheDisk)
{
    auto extract = menuFor("data.zip");
    ASSERT_TRUE(chooseMenuEntry(*extract, {"Extract to Subfolder"}));
    // The subfolder is named after the archive without its extension, so data.zip extracts to
    // left/data. The extraction finishes asynchronously, hence the wait.
    EXPECT_TRUE(AppTestModel::waitFor([&] { return dir.readFile("left/data/inner.txt") == "inside\n"; }));

    // Six entries now, since the extraction added the data folder.
    ASSERT_TRUE(fixture.show(0, dir / "left", 6));
    auto erase = menuFor("beta.txt");
    ASSERT_TRUE(chooseMenuEntry(*erase, {"Delete Permanently (Ctrl+Shift+Backspace)"}));
    // A permanent deletion first asks exactly one confirmation through the fixture's alerts before
    // the file goes away.
    EXPECT_EQ(fixture.alerts->asked.size(), 1u);
    EXPECT_TRUE(AppTestModel::waitFor([&] { return !dir.exists("left/beta.txt"); }));
}

TEST_F(ItemContextMenuTest, DeletionsAreDrawnInTheDangerColour)
{
    auto menu = menuFor("beta.txt");
    const QAction* trash = menuAction(*menu, "Delete (Move to Trash)");
    const QAction* properties = menuAction(*menu, "Properties (Alt+Return)");
    ASSERT_NE(trash, nullptr);
    EXPECT_TRUE(vexo::app::isDestructive(*trash));
    EXPECT_FALSE(vexo::app::isDestructive(*properties));

    // Polishing and sizing before the grab give the actions their final style and geometry, which
    // actionGeometry relies on.
    menu->ensurePolished();
    menu->adjustSize();
    const QImage picture = menu->grab().toImage();
    vexo::app::test::keepWindowPicture(picture, QStringLiteral("item-context-menu"));
    // The text of each row: pixels close to the danger colour only in the two deletion rows.
    const QColor danger = vexo::app::TreskVisualStyle::danger();
    // Counts the pixels of one action's row whose red, green and blue channels each lie within 40
    // of the danger colour.
    const auto dangerPixelsIn = [&](const QAction* action) {
        // actionGeometry takes a non-const pointer, hence the cast; the row is in widget
        // coordinates.
        const QRect row = menu->actionGeometry(const_cast<QAction*>(action));
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                // The grab can be larger than the widget on high-density screens. With a ratio of
                // 2, widget x = 10 maps to image x = 20, so coordinates are scaled by image size
                // over widget size.
                const QColor pixel = picture.pixelColor(x * picture.width() / menu->width(),
                                                        y * picture.height() / menu->height());
                if (std::abs(pixel.red() - danger.red()) < 40 && std::abs(pixel.green() - danger.green()) < 40
                    && std::abs(pixel.blue() - danger.blue()) < 40) {
                    ++count;
                }
            }
        }
        return count;
    };
    // More than 20 matching pixels means text is drawn in that colour; the non-destructive rows
    // must have none at all.
    EXPECT_GT(dangerPixelsIn(trash), 20);
    EXPECT_GT(dangerPixelsIn(menuAction(*menu, "Delete Permanently (Ctrl+Shift+Backspace)")), 20);
    EXPECT_EQ(dangerPixelsIn(properties), 0);
    EXPECT_EQ(dangerPixelsIn(menuAction(*menu, "Open")), 0);
}

TEST_F(ItemContextMenuTest, AttachedViewShowsTheMenuOfTheEntryUnderThePointer)
{
    QWidget view;
    view.resize(200, 100);
    const FileEntry beta = shownEntry("beta.txt");
    // Mimics a view in which beta.txt fills the left half (x < 100) and the right half holds no
    // entry.
    ExplorerItemContextMenu::attach(view, left(), model(), [&](const QPoint& point) -> std::optional<FileEntry> {
        return point.x() < 100 ? std::optional<FileEntry>(beta) : std::nullopt;
    });
    EXPECT_EQ(view.contextMenuPolicy(), Qt::CustomContextMenu);
    const auto shownMenus = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu*>(widget) != nullptr && widget->isVisible()) {
                ++count;
            }
        }
        return count;
    };
    // Emitting the signal directly stands in for a right-click. A point over no entry must open no
    // menu.
    emit view.customContextMenuRequested(QPoint(150, 10));
    EXPECT_EQ(shownMenus(), 0);
    emit view.customContextMenuRequested(QPoint(10, 10));
    QMenu* shown = nullptr;
    // The loop keeps the last visible menu among the top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible()) {
            shown = menu;
        }
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(menuEntries(*shown).front(), "Open");
    // Closed, it is gone a turn later.
    QPointer<QMenu> watched(shown);
    shown->hide();
    EXPECT_TRUE(AppTestModel::waitFor([&] { return watched.isNull(); }));
}

} // namespace
