// The details table's keyboard map, double click, in-place rename and right-click menu over a real pane on
// real folders: keys as QTest sends them, the real Trash under the temporary data folder, alerts answered
// from a script and Quick Look requests recorded from the model's callback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Support/DetailsTableHarness.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoTreskApp/App/TreskMainMenu.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/NameEntryCellView.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

using vexo::app::NameEntryCellView;
using vexo::app::TreskTableColumn;
using vexo::app::VirtualizedFileListView;
using vexo::app::test::DetailsTableHarness;
namespace fs = std::filesystem;

// Delete confirmation is off, so the trash keys act at once.
TreskPersistedState inputTestState()
{
    TreskPersistedState state = vexo::viewmodel::test::StudioFixture::quietState();
    state.settings.confirmBeforeDelete = false;
    // The plain list: the view that renames in place.
    state.settings.defaultViewMode = ViewDisplayMode::list;
    return state;
}

// The harness with a second pane on its own folder and the Quick Look requests recorded.
struct InputHarness : DetailsTableHarness {
    // Absolute path of home/other, pane 1's folder. It holds report.md, and F5 and F6 copy or move
    // into it.
    std::string otherFolder;
    // One entry per Quick Look request, holding the paths that request carried.
    std::vector<std::vector<std::string>> quickLooks;

    explicit InputHarness(TreskPersistedState state = inputTestState())
        : DetailsTableHarness(state)
    {
        // Text of the same size, so Quick Edit takes it.
        std::ofstream(folder + "/notes.txt") << std::string(1'200, 'a');
        otherFolder = studio.dir.makeFolder("home/other");
        studio.dir.makeFile("home/other/report.md", "report\n");
        pane(1).navigate(VirtualLocation::local(otherFolder), true);
        studio.settle();
        // The callback captures this harness, so the harness must outlive every request the model
        // makes.
        model().onQuickLookRequested = [this](const std::vector<std::string>& paths) { quickLooks.push_back(paths); };
    }

    void select(VirtualizedFileListView& view, const std::string& name)
    {
        // Row lookup uses the view's own pane, so the same name resolves in either table.
        click(view, rowNamed(name, view.pane().id()));
    }

    // Checks pane 0's folder on disk, not the listing.
    bool exists(const std::string& name) const { return fs::exists(fs::path(folder) / name); }

    std::vector<std::string> trashed() const
    {
        // Names in the user Trash as FileOperationsEngine locates it.
        return vexo::viewmodel::test::StudioFixture::namesIn(FileOperationsEngine::userTrashURL());
    }

    // Sends the key to the table as a typing user would and lets the model's work finish.
    static void press(VirtualizedFileListView& view, int key, Qt::KeyboardModifiers modifiers = {})
    {
        // QTest delivers the key through normal event dispatch, so focus, menu shortcuts and the
        // table's own handling all take part. Callers settle the studio themselves when they need
        // the work done.
        QTest::keyClick(view.tableView(), static_cast<Qt::Key>(key), modifiers);
    }
};

std::unique_ptr<QKeyEvent> inputKeyEvent(int key, Qt::KeyboardModifiers modifiers)
{
    // A bare key press for calling handleKeyDown directly, with no focus or menu shortcut in the
    // way.
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, modifiers);
}

struct KeyCase {
    const char* label;
    int key;
    Qt::KeyboardModifiers modifiers;
    // What the model shows after the key; run on a harness whose table shows "notes.txt" selected.
    std::function<void(InputHarness&)> check;
};

TEST(DetailsTableKeys, EachBindingRunsItsActionWithExactlyItsModifiers)
{
    // Every case starts on a fresh harness with notes.txt selected in pane 0. A true from
    // handleKeyDown is checked before the case's own check.
    const std::vector<KeyCase> cases = {
        {"Space", Qt::Key_Space, {}, [](InputHarness& h) { ASSERT_EQ(h.quickLooks.size(), 1u); }},
        {"F3", Qt::Key_F3, {}, [](InputHarness& h) { ASSERT_EQ(h.quickLooks.size(), 1u); }},
        {"Tab", Qt::Key_Tab, {}, [](InputHarness& h) { EXPECT_EQ(*h.model().activePaneIndex, 1); }},
        {"Escape", Qt::Key_Escape, {}, [](InputHarness& h) { EXPECT_TRUE(h.pane().selectedIDs().empty()); }},
        {"Alt+Return", Qt::Key_Return, Qt::AltModifier,
         [](InputHarness& h) { EXPECT_TRUE(*h.model().showPropertiesSheet); }},
        {"Alt+keypad Enter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier,
         [](InputHarness& h) { EXPECT_TRUE(*h.model().showPropertiesSheet); }},
        {"Alt+P", Qt::Key_P, Qt::AltModifier, [](InputHarness& h) { EXPECT_FALSE(*h.model().showInspector); }},
        {"Alt+D", Qt::Key_D, Qt::AltModifier,
         [](InputHarness& h) {
             // Alt+D switches the pane to path editing, with the current folder as the text.
             EXPECT_TRUE(h.pane().isEditingPath());
             EXPECT_EQ(h.pane().editablePathText(), h.folder);
         }},
        {"F2", Qt::Key_F2, {},
         [](InputHarness& h) {
             // The nonce counts rename requests on the pane, so the first F2 makes it 1, and the
             // name cell opens its field.
             EXPECT_EQ(h.pane().inlineRenameNonce(), 1);
             ASSERT_NE(h.views.front()->coordinator().nameCell()->renameField(), nullptr);
         }},
        {"F4", Qt::Key_F4, {},
         [](InputHarness& h) {
             ASSERT_TRUE(h.model().quickEditDocument->has_value());
             EXPECT_EQ(fs::path((*h.model().quickEditDocument)->url).filename(), "notes.txt");
         }},
        {"F5", Qt::Key_F5, {},
         [](InputHarness& h) { EXPECT_TRUE(fs::exists(fs::path(h.otherFolder) / "notes.txt")); }},
        {"F6", Qt::Key_F6, {},
         [](InputHarness& h) {
             // F6 is the moving twin of F5: the file is in the other pane's folder and gone from
             // this one.
             EXPECT_TRUE(fs::exists(fs::path(h.otherFolder) / "notes.txt"));
             EXPECT_FALSE(h.exists("notes.txt"));
         }},
        {"F7", Qt::Key_F7, {}, [](InputHarness& h) { EXPECT_TRUE(fs::is_directory(fs::path(h.folder) / "New Folder")); }},
        {"F8", Qt::Key_F8, {}, [](InputHarness& h) { EXPECT_EQ(h.trashed(), std::vector<std::string>{"notes.txt"}); }},
        {"Delete", Qt::Key_Delete, {}, [](InputHarness& h) { EXPECT_EQ(h.trashed(), std::vector<std::string>{"notes.txt"}); }},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier,
         [](InputHarness& h) { EXPECT_EQ(h.trashed(), std::vector<std::string>{"notes.txt"}); }},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier,
         [](InputHarness& h) {
             // Shift+Delete removes the file outright, so the Trash stays empty.
             EXPECT_FALSE(h.exists("notes.txt"));
             EXPECT_TRUE(h.trashed().empty());
         }},
        {"Ctrl+Shift+Backspace", Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier,
         [](InputHarness& h) {
             EXPECT_FALSE(h.exists("notes.txt"));
             EXPECT_TRUE(h.trashed().empty());
         }},
        {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier,
         [](InputHarness& h) { EXPECT_EQ(h.pane().currentLocalDirectory(), fs::path(h.folder).parent_path().string()); }},
        {"Backspace", Qt::Key_Backspace, {},
         [](InputHarness& h) { EXPECT_EQ(h.pane().currentLocalDirectory(), fs::path(h.folder).parent_path().string()); }},
        {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier,
         [](InputHarness& h) {
             // Ctrl+Down hands the file to the workspace port, which records each call. The last
             // call's first target is the selected file.
             ASSERT_FALSE(h.studio.ports.workspace->calls.empty());
             EXPECT_EQ(fs::path(h.studio.ports.workspace->calls.back().targets.at(0)).filename(), "notes.txt");
         }},
    };
    // Every case gets a new harness, so a trashed or moved notes.txt does not reach the next case.
    for (const KeyCase& keyCase : cases) {
        SCOPED_TRACE(keyCase.label);
        InputHarness harness;
        // Two panes are shown so Tab has a pane to move to and F5 and F6 have a destination.
        harness.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
        // One scripted yes answers any confirmation a key raises.
        harness.studio.ports.alerts->answers = {true};
        VirtualizedFileListView& view = harness.addView();
        harness.select(view, "notes.txt");
        auto event = inputKeyEvent(keyCase.key, keyCase.modifiers);
        EXPECT_TRUE(view.coordinator().handleKeyDown(event.get()));
        harness.studio.settle();
        keyCase.check(harness);
    }
}

TEST(DetailsTableKeys, ABoundKeyWithOneModifierMoreGoesToTheTable)
{
    struct Neighbour {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    // Each entry is a bound key with one more modifier, or a bare key that only its Alt binding
    // claims. handleKeyDown must refuse all of them.
    const Neighbour neighbours[] = {
        {Qt::Key_Return, Qt::ShiftModifier},      {Qt::Key_Space, Qt::ControlModifier},
        {Qt::Key_F5, Qt::ShiftModifier},          {Qt::Key_Backspace, Qt::AltModifier},
        {Qt::Key_P, Qt::AltModifier | Qt::ShiftModifier}, {Qt::Key_Escape, Qt::ShiftModifier},
        {Qt::Key_Tab, Qt::ControlModifier},       {Qt::Key_Delete, Qt::ControlModifier},
        {Qt::Key_Down, {}},                       {Qt::Key_P, {}},
    };
    InputHarness harness;
    harness.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    VirtualizedFileListView& view = harness.addView();
    harness.select(view, "notes.txt");
    for (const Neighbour& neighbour : neighbours) {
        SCOPED_TRACE(testing::Message() << "key " << neighbour.key << " modifiers " << neighbour.modifiers.toInt());
        auto event = inputKeyEvent(neighbour.key, neighbour.modifiers);
        EXPECT_FALSE(view.coordinator().handleKeyDown(event.get()));
    }
    // After settling, none of the bound actions has happened: no Quick Look, no copy, no
    // navigation, and the inspector is still shown.
    harness.studio.settle();
    EXPECT_TRUE(harness.quickLooks.empty());
    EXPECT_FALSE(fs::exists(fs::path(harness.otherFolder) / "notes.txt"));
    EXPECT_EQ(harness.pane().currentLocalDirectory(), harness.folder);
    EXPECT_TRUE(*harness.model().showInspector);
}

TEST(DetailsTableKeys, ReturnOpensOrRenamesByTheSettingAndIsConsumedWithNothingSelected)
{
    // Both Return behaviours are run, each on a fresh harness built with that setting.
    for (const EnterKeyBehavior behavior : {EnterKeyBehavior::commanderOpen, EnterKeyBehavior::classicMacRename}) {
        SCOPED_TRACE(static_cast<int>(behavior));
        TreskPersistedState state = inputTestState();
        state.settings.enterKeyBehavior = behavior;
        InputHarness harness(state);
        VirtualizedFileListView& view = harness.addView();

        // Return with no selection is reported as handled, so the table does not sound a beep, yet
        // it neither navigates nor renames.
        auto nothing = inputKeyEvent(Qt::Key_Return, {});
        EXPECT_TRUE(view.coordinator().handleKeyDown(nothing.get())) << "consumed: no beep";
        harness.studio.settle();
        EXPECT_EQ(harness.pane().currentLocalDirectory(), harness.folder);
        EXPECT_EQ(harness.pane().inlineRenameNonce(), 0);

        // src is a folder, so opening it changes the pane's directory.
        harness.select(view, "src");
        InputHarness::press(view, Qt::Key_Return);
        harness.studio.settle();
        if (behavior == EnterKeyBehavior::commanderOpen) {
            EXPECT_EQ(harness.pane().currentLocalDirectory(), harness.folder + "/src");
        } else {
            EXPECT_EQ(harness.pane().currentLocalDirectory(), harness.folder);
            EXPECT_EQ(harness.pane().inlineRenameNonce(), 1);
            ASSERT_NE(view.coordinator().nameCell()->renameField(), nullptr);
            EXPECT_EQ(view.coordinator().nameCell()->renameField()->text(), QStringLiteral("src"));
            // The cleared field is cancelled with Escape, so the folder keeps its name before
            // Ctrl+Down opens it.
            view.coordinator().nameCell()->renameField()->setText(QString());
            QTest::keyClick(view.coordinator().nameCell()->renameField(), Qt::Key_Escape);
            // Ctrl+Down opens whatever the setting says.
            InputHarness::press(view, Qt::Key_Down, Qt::ControlModifier);
            harness.studio.settle();
            EXPECT_EQ(harness.pane().currentLocalDirectory(), harness.folder + "/src");
        }
    }
}

TEST(DetailsTableKeys, F5ReloadsInTheSingleLayoutAndF7NamesTheFolderInTheSettingsLanguage)
{
    InputHarness harness;
    // A single layout has no other pane, so F5 lists the active pane again instead of copying.
    harness.model().setLayoutMode(PaneLayoutMode::single);
    VirtualizedFileListView& view = harness.addView();
    harness.select(view, "notes.txt");
    harness.studio.dir.makeFile("home/work/arrived.txt", "new\n");
    InputHarness::press(view, Qt::Key_F5);
    // Loading is already set by the key press, before any settle.
    EXPECT_TRUE(harness.pane().isLoading()) << "the active pane lists again";
    harness.studio.settle();
    EXPECT_GE(harness.rowNamed("arrived.txt"), 0);
    EXPECT_FALSE(fs::exists(fs::path(harness.otherFolder) / "notes.txt"));

    InputHarness::press(view, Qt::Key_F7);
    harness.studio.settle();
    // The second F7 runs with the language changed, so the two presses make two folders with
    // different names.
    harness.model().settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
    InputHarness::press(view, Qt::Key_F7);
    harness.studio.settle();
    EXPECT_TRUE(fs::is_directory(fs::path(harness.folder) / "New Folder"));
    EXPECT_TRUE(fs::is_directory(fs::path(harness.folder) / "Yeni Klasör"));
}

TEST(DetailsTableKeys, KeysActOnTheTablesOwnPaneAndTabMovesTheKeyboardToTheNextPane)
{
    InputHarness harness;
    harness.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The two tables sit in one shown window, so focus and Tab behave as they do in the app.
    auto* left = new VirtualizedFileListView(*harness.modelSignals, 0, &window);
    auto* right = new VirtualizedFileListView(*harness.modelSignals, 1, &window);
    layout->addWidget(left);
    layout->addWidget(right);
    window.resize(760, 600);
    window.show();
    window.activateWindow();
    // Focus calls only take effect once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The right pane's row is selected, then the left pane becomes the active one.
    harness.select(*right, "report.md");
    // Selecting in the left table last makes pane 0 the active pane.
    harness.select(*left, "notes.txt");
    ASSERT_EQ(*harness.model().activePaneIndex, 0);
    // Clicking the already selected row gives the right table the keys without changing its selection.
    DetailsTableHarness::click(*right, harness.rowNamed("report.md", 1));
    right->tableView()->setFocus();
    // F8 acts on the table's own pane, so it trashes the right pane's selection while pane 0 is
    // still the active pane.
    InputHarness::press(*right, Qt::Key_F8);
    harness.studio.settle();
    EXPECT_EQ(harness.trashed(), std::vector<std::string>{"report.md"});
    EXPECT_TRUE(harness.exists("notes.txt")) << "the left pane's selection stays where it is";

    // Tab: the left pane is active and has the keys, so F8 now trashes its selection.
    left->tableView()->setFocus();
    // Pane 1 is made active while the left table has focus. Tab from the left table still makes
    // pane 1 active, because Tab goes to the pane after the table's own pane.
    harness.model().focusPane(1);
    InputHarness::press(*left, Qt::Key_Tab);
    EXPECT_EQ(*harness.model().activePaneIndex, 1);
    EXPECT_TRUE(right->tableView()->hasFocus());
    // From the right table Tab comes back round to pane 0 and puts focus in the left table.
    InputHarness::press(*right, Qt::Key_Tab);
    EXPECT_EQ(*harness.model().activePaneIndex, 0);
    EXPECT_TRUE(left->tableView()->hasFocus()) << "Tab keeps cycling";
    InputHarness::press(*left, Qt::Key_F8);
    harness.studio.settle();
    EXPECT_FALSE(harness.exists("notes.txt"));
}

TEST(DetailsTableKeys, ABoundKeyThatIsAlsoAMenuShortcutActsOnce)
{
    InputHarness harness;
    QMainWindow window;
    // The real main menu is built over the same model, so Alt+P exists both as a menu shortcut and
    // as a table binding.
    auto description = vexo::app::TreskMainMenu::describe(harness.model(), [] {});
    auto controller = vexo::app::TreskMainMenu::makeController(harness.model(), description);
    auto* view = new VirtualizedFileListView(*harness.modelSignals, 0);
    window.setCentralWidget(view);
    window.setMenuBar(controller->mainMenu());
    window.resize(800, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->tableView()->setFocus();
    // The inspector starts shown, so one toggle hides it.
    ASSERT_TRUE(*harness.model().showInspector);

    // Alt+P is the menu's too: run twice it would put the inspector back.
    QTest::keyClick(view->tableView(), Qt::Key_P, Qt::AltModifier);
    // A single press toggles only once. A second press brings the inspector back, which shows each
    // press acts exactly once.
    EXPECT_FALSE(*harness.model().showInspector);
    QTest::keyClick(view->tableView(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(*harness.model().showInspector);
    window.setMenuBar(nullptr);
}

// Ctrl+D typed into a field of the window edits the field: it is no Duplicate of the selected files.
TEST(DetailsTableKeys, CtrlDInATextFieldDuplicatesNothing)
{
    InputHarness harness;
    QMainWindow window;
    auto description = vexo::app::TreskMainMenu::describe(harness.model(), [] {});
    auto controller = vexo::app::TreskMainMenu::makeController(harness.model(), description);
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    auto* field = new QLineEdit;
    column->addWidget(field);
    auto* view = new VirtualizedFileListView(*harness.modelSignals, 0);
    column->addWidget(view);
    window.setCentralWidget(central);
    window.setMenuBar(controller->mainMenu());
    window.resize(800, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // notes.txt is selected in the list before focus moves to the text field.
    harness.select(*view, "notes.txt");
    ASSERT_EQ(harness.pane().selectedIDs().size(), 1u);

    window.activateWindow();
    field->setFocus();
    // Waits until Qt reports the field as the focus widget, because isTextInputFocused reads that
    // state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    ASSERT_TRUE(VexoAppMenuController::isTextInputFocused());
    QTest::keyClicks(field, "notes");
    QTest::keyClick(field, Qt::Key_D, Qt::ControlModifier);
    harness.studio.settle();
    // No copy appeared, and no toast starts with "Duplicated": rfind at position 0 tests for that
    // prefix, and value_or covers the case of no toast.
    EXPECT_FALSE(harness.exists("notes (2).txt"));
    EXPECT_EQ(harness.model().toastMessage->value_or("").rfind("Duplicated", 0), std::string::npos);

    // In the list it duplicates.
    view->tableView()->setFocus();
    // With the table focused, the same Ctrl+D duplicates the selected file as "notes (2).txt".
    QTest::keyClick(view->tableView(), Qt::Key_D, Qt::ControlModifier);
    harness.studio.settle();
    EXPECT_TRUE(harness.exists("notes (2).txt"));
    window.setMenuBar(nullptr);
}

// The inspector follows the selection also where the selection changed without a click: a rename, a move
// to another folder. Its buttons act only while what it shows is still selected.
TEST(DetailsTableKeys, TheInspectorNeverShowsAnItemThatLeftTheSelection)
{
    InputHarness harness;
    VirtualizedFileListView& view = harness.addView();
    auto& model = harness.model();
    // A new subject is inspected once the selection has rested.
    const auto rest = [&] {
        // The executor's clock is advanced by the settle delay, so a new subject is inspected
        // without a real wait.
        harness.studio.executor->advance(vexo::viewmodel::TreskStudioViewModel::kInspectionSettleDelay);
        harness.studio.settle();
    };
    harness.select(view, "notes.txt");
    rest();
    ASSERT_TRUE(model.inspectedEntry->has_value());
    ASSERT_EQ((*model.inspectedEntry)->name(), "notes.txt");
    EXPECT_TRUE(model.inspectorMayActOnShownItem());

    const FileEntry renamed = **model.inspectedEntry;
    // The rename is committed through the model, not through a click, so the selection changes
    // without any input event.
    model.commitInPlaceRename(renamed, "feed2.txt");
    harness.studio.settle();
    EXPECT_FALSE(model.inspectorMayActOnShownItem()) << "the buttons wait for the renamed item";
    rest();
    ASSERT_TRUE(harness.exists("feed2.txt"));
    const std::optional<FileEntry>& afterRename = *model.inspectedEntry;
    // Right after the rename, the inspector may show nothing or the renamed item, but never the
    // old name.
    EXPECT_TRUE(!afterRename || afterRename->name() == "feed2.txt")
        << "still shows " << (afterRename ? afterRename->name() : "");
    if (model.inspectionReport->has_value()) {
        EXPECT_NE((*model.inspectionReport)->name, "notes.txt");
    }

    harness.select(view, "Makefile");
    rest();
    ASSERT_EQ((*model.inspectedEntry)->name(), "Makefile");
    // Backspace: the pane goes up to the home folder, and nothing there is selected.
    InputHarness::press(view, Qt::Key_Backspace);
    harness.studio.settle();
    ASSERT_NE(harness.pane().currentLocalDirectory(), harness.folder);
    // The new folder has no selection, so the entry, the report and the buttons are all cleared.
    EXPECT_FALSE(model.inspectedEntry->has_value());
    EXPECT_FALSE(model.inspectionReport->has_value());
    EXPECT_FALSE(model.inspectorMayActOnShownItem());
}

// A link to a folder is a folder: Return opens it, and the pane lists what the folder holds.
TEST(DetailsTableKeys, ReturnOnALinkToAFolderOpensTheFolder)
{
    InputHarness harness;
    harness.studio.dir.makeFile("home/work/src/main.cpp", "int main() {}\n");
    // The link's target "src" is relative, so it resolves inside home/work.
    harness.studio.dir.makeSymlink("home/work/linked", "src");
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView();
    const int row = harness.rowNamed("linked");
    ASSERT_GE(row, 0);
    const FileEntry& link = harness.pane().visibleEntries()[static_cast<std::size_t>(row)];
    // The entry is both a symlink and a directory, and that is what makes Return open it.
    EXPECT_TRUE(link.isDirectory());
    EXPECT_TRUE(link.isSymlink());

    harness.select(view, "linked");
    InputHarness::press(view, Qt::Key_Return);
    harness.studio.settle();
    // The pane's path goes through the link's own name rather than the resolved src.
    EXPECT_EQ(harness.pane().currentLocalDirectory(), harness.folder + "/linked");
    EXPECT_GE(harness.rowNamed("main.cpp"), 0);
}

// Type-select leaves the current cell in a shown column (the check column, the first, is hidden here), so
// Down moves on from the found row and Shift+Down extends from it, as after a click.
TEST(DetailsTableKeys, ArrowsMoveOnFromARowFoundByTyping)
{
    InputHarness harness;
    VirtualizedFileListView& view = harness.addView();
    ASSERT_TRUE(view.tableView()->isColumnHidden(static_cast<int>(TreskTableColumn::check)));
    const int found = harness.rowNamed("archive.tar.gz");
    ASSERT_GE(found, 0);
    // Two rows must follow the found one for the Down and Shift+Down steps.
    ASSERT_LT(found + 2, static_cast<int>(harness.pane().visibleEntries().size()));
    // No current cell, as in the window after a click below the rows gave the table the keys.
    view.tableView()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // The typed prefix selects the first row that starts with it, archive.tar.gz.
    QTest::keyClicks(view.tableView(), QStringLiteral("archive"));
    harness.studio.settle();
    EXPECT_EQ(harness.modelSelectedRows(), std::vector<int>{found});
    // Type-select must put the current cell in a visible column, or Down would have no cell to
    // move from.
    EXPECT_FALSE(view.tableView()->isColumnHidden(view.tableView()->currentIndex().column()));

    InputHarness::press(view, Qt::Key_Down);
    harness.studio.settle();
    EXPECT_EQ(harness.modelSelectedRows(), std::vector<int>{found + 1});
    InputHarness::press(view, Qt::Key_Down, Qt::ShiftModifier);
    harness.studio.settle();
    // Shift+Down extends from the row Down reached, giving the two rows after the found one.
    EXPECT_EQ(harness.modelSelectedRows(), (std::vector<int>{found + 1, found + 2}));
}

TEST(DetailsTableDoubleClick, ARowOpensBelowTheRowsGoesUpAndAtTheRootNothingHappens)
{
    InputHarness harness;
    // Tall enough to leave room below the root folder's rows.
    VirtualizedFileListView& view = harness.addView(0, QSize(760, 1400));
    QTest::mouseDClick(view.tableView()->viewport(), Qt::LeftButton, {},
                       DetailsTableHarness::cellCentre(view, harness.rowNamed("src"), TreskTableColumn::name));
    harness.studio.settle();
    EXPECT_EQ(harness.pane().currentLocalDirectory(), harness.folder + "/src");

    const QPoint below(60, view.tableView()->viewport()->height() - 4);
    // A double click below the rows goes to the parent folder, back out of src.
    QTest::mouseDClick(view.tableView()->viewport(), Qt::LeftButton, {}, below);
    harness.studio.settle();
    EXPECT_EQ(harness.pane().currentLocalDirectory(), harness.folder);

    harness.pane().navigate(VirtualLocation::local("/"), true);
    harness.studio.settle();
    // At the root there is no parent, so the directory stays "/".
    QTest::mouseDClick(view.tableView()->viewport(), Qt::LeftButton, {}, below);
    harness.studio.settle();
    EXPECT_EQ(harness.pane().currentLocalDirectory(), "/");
}

TEST(DetailsTableRename, ARequestStartsOnceAnUnlistedOneNothingAndANewTableIgnoresOldOnes)
{
    InputHarness harness;
    VirtualizedFileListView& view = harness.addView();
    NameEntryCellView& cell = *view.coordinator().nameCell();
    // The path is not listed, so no field opens. The view still records the nonce as seen, so that
    // request is never acted on later.
    harness.pane().requestInlineRename("/nowhere/gone.txt");
    EXPECT_EQ(cell.renameField(), nullptr);
    EXPECT_EQ(view.coordinator().lastRenameNonce(), 1);

    harness.select(view, "notes.txt");
    InputHarness::press(view, Qt::Key_F2);
    ASSERT_NE(cell.renameField(), nullptr);
    QTest::keyClick(cell.renameField(), Qt::Key_Escape);
    EXPECT_EQ(cell.renameField(), nullptr);
    // The same nonce again (a settings change runs the update) starts nothing.
    harness.model().settings.modify([](TreskSettings& settings) { settings.compactRowDensity = true; });
    EXPECT_EQ(cell.renameField(), nullptr);

    VirtualizedFileListView& later = harness.addView();
    // A table created after the requests takes the pane's current nonce as already seen, so old
    // requests open nothing in it.
    EXPECT_EQ(later.coordinator().lastRenameNonce(), harness.pane().inlineRenameNonce());
    EXPECT_EQ(later.coordinator().nameCell()->renameField(), nullptr);
}

TEST(DetailsTableRename, ARowInsideAnArchiveIsNeverEditable)
{
    InputHarness harness;
    const std::string archive = harness.folder + "/bundle.zip";
    {
        const std::string inner = harness.studio.dir.makeFile("zipsrc/inside.txt", "inside\n");
        // The shell changes into the source folder first, so the archive stores the bare name
        // inside.txt at its root.
        ASSERT_EQ(std::system(("cd '" + fs::path(inner).parent_path().string() + "' && zip -q '" + archive
                               + "' inside.txt")
                                  .c_str()),
                  0);
    }
    // An empty inner path lists the archive's root.
    harness.pane().navigate(VirtualLocation::archive(archive, ""), true);
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView();
    const int row = harness.rowNamed("inside.txt");
    ASSERT_GE(row, 0);
    EXPECT_FALSE(view.tableModel()->flags(view.tableModel()->index(row, static_cast<int>(TreskTableColumn::name)))
                     .testFlag(Qt::ItemIsEditable));
    harness.select(view, "inside.txt");
    InputHarness::press(view, Qt::Key_F2);
    EXPECT_EQ(view.coordinator().nameCell()->renameField(), nullptr);
    // Even a request made for it directly opens no field.
    harness.pane().requestInlineRename(harness.pane().visibleEntries()[static_cast<std::size_t>(row)].id());
    EXPECT_EQ(view.coordinator().nameCell()->renameField(), nullptr);
}

TEST(DetailsTableRename, ReturnRenamesOnDiskAndTheTypedNameStaysUntilTheReload)
{
    InputHarness harness;
    VirtualizedFileListView& view = harness.addView();
    NameEntryCellView& cell = *view.coordinator().nameCell();
    harness.select(view, "notes.txt");
    InputHarness::press(view, Qt::Key_F2);
    QLineEdit* field = cell.renameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("notes.txt"));
    // The field shows the full name with only the stem selected, so typing replaces the stem and
    // keeps ".txt".
    EXPECT_EQ(field->selectedText(), QStringLiteral("notes"));
    QTest::keyClicks(field, QStringLiteral("todo"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(cell.renameField(), nullptr);
    // After Return the field closes, and the cell keeps the typed name on show while the rename is
    // pending.
    ASSERT_TRUE(cell.pendingName());
    EXPECT_EQ(cell.pendingName()->second, QStringLiteral("todo.txt"));
    // Focus goes back to the table, unless the window is not active and cannot take it.
    EXPECT_TRUE(view.tableView()->hasFocus() || !view.isActiveWindow());

    // The file operations run before any settle, so the disk shows the new name while the old rows
    // are still listed.
    harness.studio.runFileOperations();
    EXPECT_TRUE(harness.exists("todo.txt"));
    EXPECT_FALSE(harness.exists("notes.txt"));
    harness.studio.settle();
    // Settling brings in the reload, whose rows replace the pending name.
    EXPECT_FALSE(cell.pendingName()) << "the reload's rows replace the typed text";
    EXPECT_GE(harness.rowNamed("todo.txt"), 0);
}

TEST(DetailsTableRename, EmptyUnchangedOrCancelledEndsRenameNothing)
{
    struct EndCase {
        const char* label;
        std::function<void(QLineEdit&)> end;
    };
    const std::vector<EndCase> cases = {
        {"empty + Return", [](QLineEdit& field) { field.clear(); QTest::keyClick(&field, Qt::Key_Return); }},
        {"unchanged + Tab", [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_Tab); }},
        {"typed + Escape",
         [](QLineEdit& field) {
             QTest::keyClicks(&field, QStringLiteral("other"));
             QTest::keyClick(&field, Qt::Key_Escape);
         }},
    };
    for (const EndCase& endCase : cases) {
        SCOPED_TRACE(endCase.label);
        TreskPersistedState state = inputTestState();
        // The list hides extensions, yet the field must still edit the full name.
        state.settings.showFileExtensions = false;
        InputHarness harness(state);
        VirtualizedFileListView& view = harness.addView();
        NameEntryCellView& cell = *view.coordinator().nameCell();
        const int row = harness.rowNamed("photo.png");
        harness.select(view, "photo.png");
        InputHarness::press(view, Qt::Key_F2);
        ASSERT_NE(cell.renameField(), nullptr);
        // The full name with its extension, the stem selected, though the list hides extensions.
        EXPECT_EQ(cell.renameField()->text(), QStringLiteral("photo.png"));
        EXPECT_EQ(cell.renameField()->selectedText(), QStringLiteral("photo"));
        // The name the list showed is kept apart from the field's text, so it can be restored.
        EXPECT_EQ(cell.originalDisplayedName(), QStringLiteral("photo"));
        endCase.end(*cell.renameField());
        EXPECT_EQ(cell.renameField(), nullptr);
        EXPECT_FALSE(cell.pendingName());
        harness.studio.settle();
        EXPECT_TRUE(harness.exists("photo.png"));
        // An empty undo stack shows that no rename reached the model.
        EXPECT_TRUE(harness.model().undoStack->empty()) << "no rename was asked for";
        // The row shows its hidden-extension name again after each way of ending.
        EXPECT_EQ(view.tableModel()->row(row)->displayName, QStringLiteral("photo"));
    }
}

TEST(DetailsTableRename, ReturnInTheFieldOfANameThatIsNotUtf8RenamesNothing)
{
    InputHarness harness;
    // The name's raw byte does not form valid UTF-8 on its own.
    const std::string raw = std::string("caf\xE9") + ".txt";
    {
        std::ofstream(fs::path(harness.folder) / raw) << "bytes\n";
    }
    harness.pane().reload();
    harness.studio.settle();
    VirtualizedFileListView& view = harness.addView();
    NameEntryCellView& cell = *view.coordinator().nameCell();
    harness.select(view, raw);
    InputHarness::press(view, Qt::Key_F2);
    ASSERT_NE(cell.renameField(), nullptr);
    // The field shows the bytes as read through fromUtf8, not the bytes themselves.
    EXPECT_EQ(cell.renameField()->text(), QString::fromUtf8(raw.c_str()));
    // The stem is "caf" plus the one character fromUtf8 makes of the raw byte, four in all.
    EXPECT_EQ(cell.renameField()->selectedText().size(), 4) << "the stem of the shown text";
    // Return on text that cannot give back the original bytes renames nothing. The file stays, and
    // no undo entry is made.
    QTest::keyClick(cell.renameField(), Qt::Key_Return);
    harness.studio.settle();
    EXPECT_TRUE(fs::exists(fs::path(harness.folder) / raw));
    EXPECT_TRUE(harness.model().undoStack->empty());
}

TEST(DetailsTableRename, TheFieldDrawsTheRenameColours)
{
    InputHarness harness;
    VirtualizedFileListView& view = harness.addView(0, QSize(520, 260));
    // The pane's dark ground under the table, as in the window.
    QPalette ground = view.palette();
    ground.setColor(QPalette::Window, QColor(20, 24, 32));
    view.setPalette(ground);
    view.setAutoFillBackground(true);
    harness.select(view, "notes.txt");
    InputHarness::press(view, Qt::Key_F2);
    QLineEdit* field = view.coordinator().nameCell()->renameField();
    ASSERT_NE(field, nullptr);
    field->deselect();
    field->setCursorPosition(0);
    QApplication::processEvents();
    QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(20, 24, 32));
    view.render(&shot);
    shot.save(QStringLiteral(VEXO_TEST_OUTPUT_DIR "/details-table-rename-field.png"));
    // The field is placed in viewport coordinates, so its rectangle is shifted by the viewport's
    // offset inside the view.
    const QRect at = field->geometry().translated(view.tableView()->viewport()->mapTo(&view, QPoint(0, 0)));
    // Near the field's right end, past the text: the field's ground over the dark window.
    const QColor shown = shot.pixelColor(at.right() - 4, at.center().y());
    const QColor expected = NameEntryCellView::renameFieldBackground();
    const double a = expected.alphaF();
    // Alpha blending of the field's colour over the ground. For example, with alpha 0.5, front 100
    // and back 20 give 60, checked to within 8.
    const auto over = [a](int front, int back) { return front * a + back * (1 - a); };
    EXPECT_NEAR(shown.red(), over(expected.red(), 20), 8);
    EXPECT_NEAR(shown.green(), over(expected.green(), 24), 8);
    EXPECT_NEAR(shown.blue(), over(expected.blue(), 32), 8);
    // The text is white.
    bool white = false;
    // Searches the field's first 40 pixels for a pixel above 230 in every channel, which the white
    // text must produce.
    for (int x = at.left(); x < at.left() + 40 && !white; ++x) {
        for (int y = at.top(); y <= at.bottom() && !white; ++y) {
            const QColor pixel = shot.pixelColor(x, y);
            white = pixel.red() > 230 && pixel.green() > 230 && pixel.blue() > 230;
        }
    }
    EXPECT_TRUE(white);
}

TEST(DetailsTableMenu, AnUnselectedRowBecomesTheOnlySelectionAndASelectedOneKeepsAll)
{
    InputHarness harness;
    harness.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    VirtualizedFileListView& view = harness.addView(0, QSize(760, 500));
    // A row of -1 clicks below the rows. Each call expects a menu to pop up and returns it for
    // closing.
    const auto rightClick = [&](int row) {
        const QPoint at = row >= 0 ? DetailsTableHarness::cellCentre(view, row, TreskTableColumn::name)
                                   : QPoint(60, view.tableView()->viewport()->height() - 4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.tableView()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.tableView()->viewport(), &event);
        QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(shown, nullptr);
        return shown;
    };
    const int notes = harness.rowNamed("notes.txt");
    const int photo = harness.rowNamed("photo.png");
    const int src = harness.rowNamed("src");
    DetailsTableHarness::click(view, notes);
    DetailsTableHarness::click(view, photo, TreskTableColumn::name, Qt::ControlModifier);
    DetailsTableHarness::click(view, src, TreskTableColumn::name, Qt::ControlModifier);
    std::vector<int> three{notes, photo, src};
    // Sorted to match the row order modelSelectedRows reports.
    std::sort(three.begin(), three.end());

    // A right click on a row already in the selection keeps all three rows selected.
    if (QMenu* menu = rightClick(photo)) {
        menu->close();
    }
    EXPECT_EQ(harness.modelSelectedRows(), three);
    if (QMenu* menu = rightClick(-1)) {
        menu->close();
    }
    EXPECT_EQ(harness.modelSelectedRows(), three) << "below the rows nothing changes";
    const int log = harness.rowNamed("empty.log");
    // A right click on an unselected row makes it the only selection, in the model and in the
    // table alike.
    if (QMenu* menu = rightClick(log)) {
        menu->close();
    }
    EXPECT_EQ(harness.modelSelectedRows(), std::vector<int>{log});
    EXPECT_EQ(DetailsTableHarness::selectedRows(view), std::vector<int>{log});

    // The menu key takes the current row, wherever the pointer is.
    view.tableView()->selectionModel()->setCurrentIndex(view.tableModel()->index(notes, 1), QItemSelectionModel::NoUpdate);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), view.tableView()->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view.tableView()->viewport(), &key);
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        menu->close();
    }
    EXPECT_EQ(harness.modelSelectedRows(), std::vector<int>{notes});
}

TEST(DetailsTableMenu, AMenuOpenedOnTheInactivePanesSelectedRowActsOnThatPane)
{
    InputHarness harness;
    harness.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    VirtualizedFileListView& left = harness.addView(0, QSize(760, 400));
    VirtualizedFileListView& right = harness.addView(1, QSize(760, 400));
    harness.select(right, "report.md");
    harness.select(left, "notes.txt");
    ASSERT_EQ(*harness.model().activePaneIndex, 0);

    const QPoint at = DetailsTableHarness::cellCentre(right, harness.rowNamed("report.md", 1), TreskTableColumn::name);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, right.tableView()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(right.tableView()->viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Opening the menu on pane 1's row makes pane 1 the active pane.
    EXPECT_EQ(*harness.model().activePaneIndex, 1);
    QAction* trash = nullptr;
    for (QAction* action : menu->actions()) {
        // The action is found by its shown text.
        if (action->text() == QStringLiteral("Delete (Move to Trash)")) {
            trash = action;
        }
    }
    ASSERT_NE(trash, nullptr);
    trash->trigger();
    menu->close();
    harness.studio.settle();
    // Only the right pane's report.md went to the Trash, and the left pane's notes.txt is
    // untouched.
    EXPECT_EQ(harness.trashed(), std::vector<std::string>{"report.md"});
    EXPECT_TRUE(harness.exists("notes.txt"));
}

} // namespace
