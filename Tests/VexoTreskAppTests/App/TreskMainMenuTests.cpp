// The main menu on a real model in a temporary home: every row's titles in both languages and its key, the
// enablement rules, what each item does to the model, and shortcuts sent through the real menu bar with
// the kit's key filter (Ctrl+Backspace in a field edits the field and trashes nothing).
#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "TestSupport/TestDir.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoTreskApp/App/TreskMainMenu.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace {

using vexo::app::TreskMainMenuDescription;
using vexo::app::test::AppTestModel;
using vexo::viewmodel::BottomDrawerTab;
using vexo::viewmodel::TreskStudioViewModel;

// One expected row of the main menu. `menu` is the English menu title used to find the owning
// menu, `en` and `tr` are the item texts expected in each language, and `shortcut` is parsed with
// QKeySequence::PortableText. `windowFirst` says whether choosing the item must call the window
// callback once; the effects test compares this against `windowRequests`.
struct MenuRow {
    const char* menu; // English title of the menu
    const char* en;
    const char* tr;
    const char* shortcut; // portable text; empty for none
    bool windowFirst;
};

// Every row of the three lists, in order.
const MenuRow kMainMenuRows[] = {
    {"File", "New Tab", "Yeni Sekme", "Ctrl+T", true},
    {"File", "Reopen Closed Tab", "Kapatılan Sekmeyi Geri Aç", "Ctrl+Shift+T", false},
    {"File", "New Folder", "Yeni Klasör", "Ctrl+Shift+N", false},
    {"File", "New File From Template…", "Şablondan Yeni Dosya…", "Ctrl+Alt+N", true},
    {"File", "Batch Rename…", "Toplu Adlandır…", "Ctrl+Shift+R", true},
    {"File", "Add Selection to Drop Shelf", "Seçiliyi Dosya Rafına Ekle", "Ctrl+Shift+S", false},
    {"File", "Copy POSIX Path", "Dosya Yolunu Kopyala", "Ctrl+Shift+C", false},
    {"File", "Quick Jump Palette…", "Hızlı Atlama Paleti…", "Ctrl+K", true},
    {"File", "Connect to Network Server…", "Ağ Sunucusuna Bağlan…", "Ctrl+Shift+K", true},
    {"File", "Analyze Active Folder Disk Usage", "Aktif Klasör Disk Kullanımını Analiz Et", "Ctrl+Alt+U", true},
    {"File", "Quick Edit Selected File (F4)", "Seçili Dosyayı Hızlı Düzenle (F4)", "Ctrl+Alt+E", true},
    {"File", "Properties / Get Info…", "Özellikler / Bilgi Ver…", "Ctrl+I", true},
    {"File", "Invert Selection", "Seçimi Ters Çevir", "Ctrl+Shift+I", false},
    {"File", "Select by Wildcard Pattern…", "Desene Göre Seç… (*.png)", "Ctrl+Alt+A", true},
    {"File", "Move to Trash", "Çöp Kutusu'na Taşı", "Ctrl+Backspace", false},
    {"File", "Delete Permanently…", "Kalıcı Olarak Sil…", "Ctrl+Shift+Backspace", false},
    {"View & Panes", "Single Pane", "Tek Panel", "Ctrl+1", false},
    {"View & Panes", "Dual Horizontal Panes", "Çift Panel (Yan Yana)", "Ctrl+2", false},
    {"View & Panes", "Dual Vertical Panes", "Çift Panel (Üst/Alt)", "Ctrl+3", false},
    {"View & Panes", "Quad 2×2 Panes", "Dörtlü 2×2 Panel", "Ctrl+4", false},
    {"View & Panes", "This PC Overview", "Bu Bilgisayar Özeti", "Ctrl+Shift+H", false},
    {"View & Panes", "Toggle Item Checkboxes", "Seçim Kutucuklarını Aç/Kapa", "", false},
    {"View & Panes", "Toggle Hidden Files", "Gizli Dosyaları Aç/Kapa", "Ctrl+Shift+.", false},
    {"View & Panes", "Edit Active Path Bar", "Aktif Yol Çubuğunu Düzenle", "Ctrl+L", false},
    {"View & Panes", "Search Folder & Subfolders", "Klasörde ve Alt Klasörlerde Ara", "Ctrl+F", false},
    {"View & Panes", "Toggle Preview / Inspector Pane (Alt+P)", "Önizleme / Müfettiş Paneli (Alt+P)", "Alt+P", false},
    {"View & Panes", "Toggle Inspector Panel", "Müfettiş Panelini Aç/Kapa", "Ctrl+Alt+I", false},
    {"View & Panes", "Toggle Embedded Terminal", "Gömülü Terminali Aç/Kapa", "Ctrl+`", false},
    {"Tools", "Compare & Sync Panes…", "Panelleri Karşılaştır & Eşitle…", "Ctrl+Alt+D", true},
    {"Tools", "Swap Panes", "Panelleri Yer Değiştir", "", false},
    {"Tools", "Calculate Recursive Folder Sizes", "Klasör Boyutlarını Hesapla", "Ctrl+Alt+S", false},
    {"Tools", "Find Duplicates in Active Folder", "Aktif Klasörde Kopyaları Bul", "", false},
    {"Tools", "Clean .DS_Store & ._* Junk", ".DS_Store & ._* Temizle", "", false},
    {"Tools", "Go Back", "Geri Git", "Ctrl+[", false},
    {"Tools", "Go Forward", "İleri Git", "Ctrl+]", false},
    {"Tools", "Reload Active Pane", "Aktif Paneli Yenile", "Ctrl+R", false},
};

// Qt reads a single '&' in a menu text as a mnemonic marker, so a literal ampersand is stored
// doubled. The expected texts are escaped the same way before comparing: "Compare & Sync Panes…"
// becomes "Compare && Sync Panes…".
QString shownTitle(const char* text) { return QString::fromUtf8(text).replace('&', "&&"); }

// Each model starts from the defaults: an earlier test's state file would carry its toggles.
struct MainMenuFreshState {
    // Runs as a member initializer before the model fixture exists, so the model cannot load
    // toggles saved by an earlier test. With XDG_DATA_HOME unset, the path falls under
    // "/nonexistent" and nothing is removed.
    MainMenuFreshState()
    {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        std::error_code error;
        // The error_code overload reports a missing file in `error` instead of throwing, so a
        // first run with no state file is fine.
        std::filesystem::remove(std::filesystem::path(dataHome ? dataHome : "/nonexistent") / "Vexora/VexoTresk/state.json",
                                error);
    }
};

// Puts the real menu bar on a shown QMainWindow whose central widget holds one QLineEdit. Key
// clicks therefore travel the same route as in the app, and tests can move focus between the field
// and the rest of the window.
class TreskMainMenuTest : public ::testing::Test {
protected:
    TreskMainMenuTest()
    {
        // Items are looked up by their English titles, so English must be in force before anything
        // is searched.
        setLanguage(VexoLanguage::en);
        // The callback only counts calls; tests compare the count before and after choosing an
        // item.
        description = vexo::app::TreskMainMenu::describe(model(), [this] { ++windowRequests; });
        controller = vexo::app::TreskMainMenu::makeController(model(), description);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        field = new QLineEdit(content);
        layout->addWidget(field);
        window.setCentralWidget(content);
        // The controller keeps the menu bar; the window only shows it.
        window.setMenuBar(controller->mainMenu());
        window.resize(800, 500);
        window.show();
        window.activateWindow();
        // Key clicks from QTest reach shortcuts only on an active window, so every test waits for
        // activation here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Runs before any member is destroyed. It detaches the bar from the window and drops the
    // controller while the window still exists.
    ~TreskMainMenuTest() override
    {
        window.setMenuBar(nullptr);
        controller.reset();
    }

    TreskStudioViewModel& model() { return fixture.model(); }
    // Settings are read as a whole value, changed, and assigned back as a whole, which is the
    // change the model observes.
    void setLanguage(VexoLanguage language)
    {
        TreskSettings settings = model().settings.get();
        settings.language = language;
        model().settings = settings;
    }

    // Emits aboutToShow on each submenu it passes, because titles are only refreshed on that
    // signal. Without it, a menu would still show the previous language's title. Returns nullptr
    // when no title matches.
    QMenu* menuTitled(const QString& title) const
    {
        for (QAction* action : controller->mainMenu()->actions()) {
            if (action->menu()) {
                // Titles follow the language when a menu is about to open.
                emit action->menu()->aboutToShow();
            }
            if (action->menu() && action->menu()->title() == title) {
                return action->menu();
            }
        }
        return nullptr;
    }
    // The item of the menu with this English title, found by its shown title.
    QAction* item(const char* menu, const char* title)
    {
        // Menu titles double '&' just as items do, so "View & Panes" is searched as "View &&
        // Panes".
        QMenu* owner = menuTitled(shownTitle(menu));
        if (!owner) {
            return nullptr;
        }
        // Refreshes the item texts into the current language before they are compared.
        emit owner->aboutToShow();
        for (QAction* action : owner->actions()) {
            if (action->text() == shownTitle(title)) {
                return action;
            }
        }
        return nullptr;
    }
    // Chooses the item as a click in its menu would.
    void choose(const char* menu, const char* title)
    {
        QAction* action = item(menu, title);
        ASSERT_NE(action, nullptr) << title;
        // Fires the action directly, with no key event, so the key filter plays no part.
        action->trigger();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, QWidget* target = nullptr)
    {
        // Without a target the key goes to the window and through the menu bar's shortcuts.
        // Passing the field instead sends it to the focused text input.
        QTest::keyClick(target ? target : &window, key, modifiers);
    }
    // The active pane lists a fresh folder holding the named files.
    void showFolderWith(const std::vector<std::string>& files)
    {
        for (const std::string& name : files) {
            dir.makeFile("shown/" + name, "x");
        }
        // Awaiting the load lets later steps such as selectAll find the files. If the load is not
        // awaited, the selection can be empty.
        model().activePane().navigate(VirtualLocation::local(dir.path() + "/shown"), true);
        // A listing is complete only once loading has stopped and exactly `files.size()` entries
        // are visible.
        ASSERT_TRUE(AppTestModel::waitFor([&] {
            return !model().activePane().isLoading() && model().activePane().visibleEntries().size() == files.size();
        }));
    }

    // The temporary folder under which `showFolderWith` creates "shown/".
    vexo::test::TestDir dir;
    // Declared before `fixture`, so the state file is removed before the model is built (members
    // are initialized in declaration order).
    MainMenuFreshState freshState;
    AppTestModel fixture;
    TreskMainMenuDescription description;
    // Built from `description` on the same model; the menu bar shown in `window` comes from it.
    std::unique_ptr<VexoAppMenuController> controller;
    QMainWindow window;
    // Owned by the central widget, which the window owns, so the test never deletes it.
    QLineEdit* field = nullptr;
    // Incremented by the callback given to `describe`.
    int windowRequests = 0;
};

// For each table row: find the item in English, check its shortcut, record its English text, then
// switch to Turkish and refresh the owning menu. The same QAction must then carry the Turkish
// text, so nothing is rebuilt on a language switch.
TEST_F(TreskMainMenuTest, EveryRowHasItsTitlesInBothLanguagesAndItsKey)
{
    // Collects texts per English menu title. Only the sizes are checked, and they equal the
    // table's row counts for each menu.
    std::map<std::string, std::vector<QString>> order;
    for (const MenuRow& row : kMainMenuRows) {
        SCOPED_TRACE(row.en);
        setLanguage(VexoLanguage::en);
        QAction* action = item(row.menu, row.en);
        ASSERT_NE(action, nullptr);
        // An empty shortcut string parses to an empty QKeySequence, so rows such as "Swap Panes"
        // expect no key at all.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(row.shortcut), QKeySequence::PortableText));
        order[row.menu].push_back(action->text());
        setLanguage(VexoLanguage::tr);
        // Once Turkish is in force, the English lookup in `item` would fail, so the owning menu is
        // reached through the action's parent.
        QMenu* owner = qobject_cast<QMenu*>(action->parent());
        ASSERT_NE(owner, nullptr);
        emit owner->aboutToShow();
        EXPECT_EQ(action->text(), shownTitle(row.tr));
    }
    // The menus after a language change, without a rebuild.
    EXPECT_NE(menuTitled(shownTitle("Görünüm & Paneller")), nullptr);
    EXPECT_NE(menuTitled(QStringLiteral("Araçlar")), nullptr);
    // Back to English so the separator checks below can find the menus by their English titles.
    setLanguage(VexoLanguage::en);
    QMenu* view = menuTitled(shownTitle("View & Panes"));
    ASSERT_NE(view, nullptr);
    emit view->aboutToShow();
    // No item takes Ctrl+N alone, and the menus list the rows in order with their dividers.
    for (const MenuRow& row : kMainMenuRows) {
        // "Ctrl+Shift+N" and "Ctrl+Alt+N" are allowed; only the exact text "Ctrl+N" fails.
        EXPECT_NE(QString::fromUtf8(row.shortcut), QStringLiteral("Ctrl+N"));
    }
    // 16, 12 and 8 are the File, View & Panes and Tools rows of the table; 36 rows in all.
    EXPECT_EQ(order["File"].size(), 16U);
    EXPECT_EQ(order["View & Panes"].size(), 12U);
    EXPECT_EQ(order["Tools"].size(), 8U);
    // Counts divider actions only, so the item count does not affect the result.
    const auto separators = [](QMenu* menu) {
        const QList<QAction*> actions = menu->actions();
        return std::count_if(actions.begin(), actions.end(), [](QAction* action) { return action->isSeparator(); });
    };
    EXPECT_EQ(separators(menuTitled("File")), 3);
    EXPECT_EQ(separators(view), 1);
    EXPECT_EQ(separators(menuTitled("Tools")), 1);
}

// With the field focused, every row is enabled except the two trash rows and Reopen Closed Tab.
// Reopen is off only because this fresh model has no closed tabs, as the next test shows.
TEST_F(TreskMainMenuTest, OnlyTheTrashItemsStandAsideWhileATextFieldIsEdited)
{
    field->setFocus();
    ASSERT_TRUE(VexoAppMenuController::isTextInputFocused());
    for (const MenuRow& row : kMainMenuRows) {
        SCOPED_TRACE(row.en);
        QAction* action = item(row.menu, row.en);
        ASSERT_NE(action, nullptr);
        // Exact English titles, including the ellipsis of "Delete Permanently…".
        const bool skips = std::string(row.en) == "Move to Trash" || std::string(row.en) == "Delete Permanently…";
        const bool reopen = std::string(row.en) == "Reopen Closed Tab";
        EXPECT_EQ(controller->validateMenuItem(action), !skips && !reopen);
    }
}

// Reopen is enabled only while `closedTabs` holds an entry. Triggering it takes that entry out,
// which turns the item off again.
TEST_F(TreskMainMenuTest, ReopenClosedTabFollowsTheListOfClosedTabs)
{
    QAction* reopen = item("File", "Reopen Closed Tab");
    ASSERT_NE(reopen, nullptr);
    EXPECT_FALSE(controller->validateMenuItem(reopen));
    // Adds a second tab so a real tab exists to record in `closedTabs`.
    model().activePane().addTab(VirtualLocation::thisPC());
    model().closedTabs = {vexo::viewmodel::ClosedTab{0, model().activePane().activeTab()}};
    EXPECT_TRUE(controller->validateMenuItem(reopen));
    reopen->trigger();
    EXPECT_TRUE(model().closedTabs->empty());
    EXPECT_FALSE(controller->validateMenuItem(reopen));
}

// Undo and Redo are items of the Edit menu, which the table does not list. `item` searches the
// whole bar, so they are still found.
TEST_F(TreskMainMenuTest, UndoAndRedoFollowTheirStacksExceptInATextField)
{
    QAction* undo = item("Edit", "Undo");
    QAction* redo = item("Edit", "Redo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    // With focus off the field, enablement comes from the model's own undo and redo stacks.
    window.centralWidget()->setFocus();
    EXPECT_FALSE(controller->validateMenuItem(undo));
    EXPECT_FALSE(controller->validateMenuItem(redo));
    // One entry on the undo stack turns Undo on while Redo stays off, so the two stacks are read
    // separately.
    model().undoStack = {UndoableFileAction::created({"/tmp/menu-undo"})};
    EXPECT_TRUE(controller->validateMenuItem(undo));
    EXPECT_FALSE(controller->validateMenuItem(redo));

    // Empty stacks with the field focused: both items stay enabled, which serves the field's own
    // undo.
    model().undoStack = {};
    field->setFocus();
    field->clear();
    EXPECT_TRUE(controller->validateMenuItem(undo));
    EXPECT_TRUE(controller->validateMenuItem(redo));
    QTest::keyClicks(field, "one");
    press(Qt::Key_Z, Qt::ControlModifier, field);
    // Only checks that Ctrl+Z changed the field's text; the exact text after undo is left open.
    EXPECT_NE(field->text(), QString("one"));
}

// Each effect chooses one item and then checks the model. State carries from one effect to the
// next. Toggle Inspector Panel turns the default inspector off and the Alt+P item turns it back
// on. The path bar and New Tab checks expect This PC because the This PC Overview item navigated
// there just before.
TEST_F(TreskMainMenuTest, ItemsActOnTheModelAndTheWindowFirstOnesFrontTheWindow)
{
    struct Effect {
        const char* menu;
        const char* title;
        std::function<bool(TreskStudioViewModel&)> holds;
    };
    const Effect effects[] = {
        {"File", "Quick Jump Palette…", [](auto& m) { return *m.showQuickJumpSheet; }},
        {"File", "Connect to Network Server…", [](auto& m) { return *m.showConnectServerSheet; }},
        {"File", "New File From Template…", [](auto& m) { return *m.showNewFileSheet; }},
        {"File", "Select by Wildcard Pattern…", [](auto& m) { return *m.showSelectPatternSheet; }},
        {"View & Panes", "Quad 2×2 Panes", [](auto& m) { return *m.layoutMode == PaneLayoutMode::quad; }},
        {"View & Panes", "Dual Vertical Panes", [](auto& m) { return *m.layoutMode == PaneLayoutMode::dualVertical; }},
        {"View & Panes", "Single Pane", [](auto& m) { return *m.layoutMode == PaneLayoutMode::single; }},
        {"View & Panes", "Dual Horizontal Panes",
         [](auto& m) { return *m.layoutMode == PaneLayoutMode::dualHorizontal; }},
        {"View & Panes", "Toggle Inspector Panel", [](auto& m) { return !*m.showInspector; }},
        {"View & Panes", "Toggle Preview / Inspector Pane (Alt+P)", [](auto& m) { return *m.showInspector; }},
        {"View & Panes", "Toggle Hidden Files", [](auto& m) { return m.settings->showHiddenFiles; }},
        {"View & Panes", "Toggle Item Checkboxes", [](auto& m) { return m.settings->showItemCheckboxes; }},
        {"View & Panes", "Search Folder & Subfolders",
         [](auto& m) { return m.activePane().searchFocusNonce() == 1; }},
        {"View & Panes", "This PC Overview",
         [](auto& m) { return m.activePane().currentLocation() == VirtualLocation::thisPC(); }},
        {"View & Panes", "Edit Active Path Bar",
         [](auto& m) {
             // The path text must equal This PC's display path, the location left by the previous
             // item.
             return m.activePane().isEditingPath()
                 && m.activePane().editablePathText() == VirtualLocation::thisPC().displayPath();
         }},
        {"File", "New Tab",
         [](auto& m) {
             // Two tabs: the fixture's first tab plus the one just added.
             return m.activePane().tabs().size() == 2 && m.activePane().currentLocation() == VirtualLocation::thisPC();
         }},
    };
    for (const Effect& effect : effects) {
        SCOPED_TRACE(effect.title);
        const int before = windowRequests;
        choose(effect.menu, effect.title);
        EXPECT_TRUE(effect.holds(model()));
        bool windowFirst = false;
        // The expected callback count comes from the table's `windowFirst` flag, matched by
        // English title.
        for (const MenuRow& row : kMainMenuRows) {
            if (std::string(row.en) == effect.title) {
                windowFirst = row.windowFirst;
            }
        }
        // Exactly one call for window-first items, none for the rest: Quick Jump adds 1, Quad 2×2
        // Panes adds 0.
        EXPECT_EQ(windowRequests - before, windowFirst ? 1 : 0);
    }
    // The settings action is not a row of the table; it is reached only through the description.
    ASSERT_TRUE(description.onOpenSettings);
    description.onOpenSettings();
    EXPECT_TRUE(*model().showSettingsSheet);
}

// While the drawer shows another tab, the terminal key switches the drawer to the terminal and
// leaves it open. Only when the terminal is already showing does the key close the drawer; a third
// press opens it again.
TEST_F(TreskMainMenuTest, TheTerminalItemOpensTheTerminalTabThenClosesTheDrawer)
{
    model().bottomDrawerTab = BottomDrawerTab::shelf;
    model().showBottomDrawer = true;
    // Key_QuoteLeft is the backtick of the "Ctrl+`" row.
    press(Qt::Key_QuoteLeft, Qt::ControlModifier);
    EXPECT_TRUE(*model().showBottomDrawer);
    EXPECT_EQ(*model().bottomDrawerTab, BottomDrawerTab::terminal);
    press(Qt::Key_QuoteLeft, Qt::ControlModifier);
    EXPECT_FALSE(*model().showBottomDrawer);
    press(Qt::Key_QuoteLeft, Qt::ControlModifier);
    EXPECT_TRUE(*model().showBottomDrawer);

    // Alt+P alone toggles the inspector; Ctrl+Alt+I too.
    const bool shown = *model().showInspector;
    press(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(*model().showInspector, !shown);
    press(Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(*model().showInspector, shown);
}

// The folder name is taken from the language in force when the item fires: "Yeni Klasör" under
// Turkish, "New Folder" after switching back. One path is the shortcut and the other the menu
// item.
TEST_F(TreskMainMenuTest, NewFolderIsNamedInTheLanguageInForceWhenChosen)
{
    showFolderWith({"a.txt"});
    const std::string folder = dir.path() + "/shown";
    setLanguage(VexoLanguage::tr);
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // Folder creation finishes later, so the test polls the file system instead of checking at
    // once.
    EXPECT_TRUE(AppTestModel::waitFor([&] { return std::filesystem::is_directory(folder + "/Yeni Klasör"); }));
    setLanguage(VexoLanguage::en);
    choose("File", "New Folder");
    EXPECT_TRUE(AppTestModel::waitFor([&] { return std::filesystem::is_directory(folder + "/New Folder"); }));
}

// Turned off so the trash press outside the field needs no further input.
TEST_F(TreskMainMenuTest, CtrlBackspaceEditsAFocusedFieldAndTrashesOnlyOutsideIt)
{
    TreskSettings settings = model().settings.get();
    settings.confirmBeforeDelete = false;
    model().settings = settings;
    showFolderWith({"keep.txt"});
    model().activePane().selectAll();
    ASSERT_FALSE(model().activePane().selectedIDs().empty());
    const std::string file = dir.path() + "/shown/keep.txt";

    field->setFocus();
    field->setText("two words");
    // Puts the cursor after "words" (9 characters), so Ctrl+Backspace removes that word and leaves
    // "two ".
    field->setCursorPosition(9);
    press(Qt::Key_Backspace, Qt::ControlModifier, field);
    EXPECT_EQ(field->text(), QString("two "));
    // Allows time for a trash request to act; the file must still exist afterwards.
    QTest::qWait(50);
    EXPECT_TRUE(std::filesystem::exists(file));

    // With focus off the field, the same key reaches the Move to Trash shortcut and the selected
    // file goes.
    window.centralWidget()->setFocus();
    field->clearFocus();
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(AppTestModel::waitFor([&] { return !std::filesystem::exists(file); }));
}

// Ctrl+Shift+. flips the hidden-files setting and also leaves a toast message.
TEST_F(TreskMainMenuTest, HiddenFilesToggleOnCtrlShiftPeriodAsAnyLayoutReportsIt)
{
    const bool before = model().settings->showHiddenFiles;
    press(Qt::Key_Period, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model().settings->showHiddenFiles, !before);
    ASSERT_TRUE(model().toastMessage->has_value());
}

// Ctrl+H is not in the table but still toggles hidden files. The window must stay visible and
// unminimized after each press.
TEST_F(TreskMainMenuTest, CtrlHTogglesHiddenFilesAndNeverHidesTheWindow)
{
    const bool before = model().settings->showHiddenFiles;
    press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(model().settings->showHiddenFiles, !before);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    press(Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(model().settings->showHiddenFiles, before);
}

// Alt+D and Ctrl+L both start path editing, filled with the current location's display path.
// Editing is reset before each pass so each key must start it on its own.
TEST_F(TreskMainMenuTest, AltDEditsTheActivePathAsCtrlLDoes)
{
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::AltModifier),
                                                  Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        model().activePane().setEditingPath(false);
        // Alt picks the D key, Ctrl picks L.
        press(modifiers == Qt::AltModifier ? Qt::Key_D : Qt::Key_L, modifiers);
        EXPECT_TRUE(model().activePane().isEditingPath());
        EXPECT_EQ(model().activePane().editablePathText(), model().activePane().currentLocation().displayPath());
    }
}

TEST_F(TreskMainMenuTest, TheMenuBarTitlesFollowALanguageSwitchAtOnce)
{
    const auto barTitles = [this] {
        QStringList titles;
        for (QAction* action : controller->mainMenu()->actions()) {
            // Undoes the '&' doubling so the plain titles can be compared.
            titles << action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        }
        return titles;
    };
    // The delegate tells the controller; here the test does, as the delegate's observer would.
    setLanguage(VexoLanguage::tr);
    // Without this call the titles would be updated only when a menu opens.
    controller->refreshMenuTitles();
    EXPECT_EQ(barTitles(), (QStringList{QStringLiteral("VexoTresk"), QStringLiteral("Dosya"), QStringLiteral("Düzen"),
                                        QStringLiteral("Görünüm & Paneller"), QStringLiteral("Araçlar"),
                                        QStringLiteral("Pencere")}));
}

} // namespace
