// The command ribbon on a real model in a temporary home: which buttons show, are enabled and highlighted
// in a local folder, on This PC, in a smart group and inside an archive; the pills' labels and symbols; the
// drop-down menus' texts and what their items do; the "»" menu of a narrow window; and its look in English
// and Turkish.
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "Support/WindowTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Json.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Ribbon/ExplorerCommandRibbonView.h"
#include "VexoTreskApp/Views/Ribbon/RibbonActionButton.h"
#include "VexoTreskApp/Views/Ribbon/RibbonMenuPill.h"

namespace {

using vexo::app::ExplorerCommandRibbonView;
using vexo::app::RibbonActionButton;
using vexo::app::TreskModelSignals;
using vexo::app::test::AppTestModel;
using RibbonAction = ExplorerCommandRibbonView::Action;
using RibbonMenu = ExplorerCommandRibbonView::Menu;

// Each model starts from the defaults: an earlier test's state file would carry its groupings and toggles.
struct RibbonFreshState {
    // Runs before the model is built, because RibbonTest declares it ahead of the fixture. Without
    // XDG_DATA_HOME it points at a path that does not exist, and the error code takes a failed
    // remove, such as of a missing file, so nothing throws.
    RibbonFreshState()
    {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(dataHome ? dataHome : "/nonexistent") / "Vexora/VexoTresk/state.json",
                                error);
    }
};

// Each test builds a temporary folder, a model from default state, signals on that model and the
// ribbon, in that declaration order; the ribbon starts in English, 1600 pixels wide and shown.
class RibbonTest : public ::testing::Test {
protected:
    RibbonTest()
    {
        setLanguage(VexoLanguage::en);
        // A wide start; the tests that need the whole row resize the ribbon to naturalWidth
        // themselves.
        ribbon.resize(1600, ribbon.height());
        ribbon.show();
        settle();
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return fixture.model(); }
    vexo::viewmodel::TreskPaneState& pane() { return model().activePane(); }
    void setLanguage(VexoLanguage language)
    {
        // The settings are read, changed and assigned back whole, and the pill labels follow the
        // new language straight after.
        TreskSettings settings = model().settings.get();
        settings.language = language;
        model().settings = settings;
    }
    void settle()
    {
        // Delivers queued updates, then activates the row's layout at once, so the buttons'
        // geometry is current when the test reads it.
        QCoreApplication::processEvents();
        ribbon.row()->layout()->activate();
    }
    RibbonActionButton* button(RibbonAction action) const { return ribbon.actionButton(action); }
    // The texts of the menu as it is about to show, separators as "—".
    std::vector<QString> menuTexts(RibbonMenu which)
    {
        // The menu is read after its aboutToShow signal, as it would be just before opening,
        // without being shown on screen.
        QMenu* menu = ribbon.menu(which);
        emit menu->aboutToShow();
        std::vector<QString> texts;
        for (const QAction* action : menu->actions()) {
            texts.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
        }
        return texts;
    }
    // Triggers the item whose text matches exactly, marks such as "✓ " or "▼ " included; if no
    // item matches, the test fails instead of passing silently.
    void choose(RibbonMenu which, const QString& text)
    {
        QMenu* menu = ribbon.menu(which);
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no item " << text.toStdString();
    }
    // Each name becomes a file in the local subfolder, and the pane is shown there once it lists
    // exactly that many entries.
    void showLocalFolder(const std::vector<std::string>& files)
    {
        for (const std::string& name : files) {
            dir.makeFile("local/" + name, "content");
        }
        show(VirtualLocation::local(dir.path() + "/local"), files.size());
    }
    void show(const VirtualLocation& location, std::optional<std::size_t> count = std::nullopt)
    {
        // Waits until the pane is at the place and done loading and, when a count is given, lists
        // that many entries; a failed assert here returns only from this helper.
        pane().navigate(location, true);
        ASSERT_TRUE(AppTestModel::waitFor([&] {
            return pane().currentLocation() == location && !pane().isLoading()
                && (!count || pane().visibleEntries().size() == *count);
        }));
        settle();
    }
    // Keeps the enabled actions in the given order, so a test can compare the count or the list
    // itself.
    std::vector<RibbonAction> enabledOf(std::initializer_list<RibbonAction> actions) const
    {
        std::vector<RibbonAction> enabled;
        for (RibbonAction action : actions) {
            if (button(action)->isEnabled()) {
                enabled.push_back(action);
            }
        }
        return enabled;
    }

    vexo::test::TestDir dir;
    // Declared after dir and before fixture, so the old state file is gone before the model reads
    // its state.
    RibbonFreshState freshState;
    AppTestModel fixture;
    TreskModelSignals modelSignals{fixture.model()};
    ExplorerCommandRibbonView ribbon{modelSignals};
};

// The five commands that need a local folder and need no selection.
const std::initializer_list<RibbonAction> kLocalFolderActions
    = {RibbonAction::paste, RibbonAction::properties, RibbonAction::batchRename, RibbonAction::diskUsage, RibbonAction::junkCleaning};
// The six commands that need a selected item.
const std::initializer_list<RibbonAction> kSelectionActions
    = {RibbonAction::cut, RibbonAction::copy, RibbonAction::rename, RibbonAction::share, RibbonAction::trash, RibbonAction::quickEdit};

TEST_F(RibbonTest, TheTransferPairShowsOnlyWithAnotherPaneBetweenSpaceAndJunkCleaning)
{
    // With one pane there is no other pane to copy or move to, so the pair is hidden and Junk
    // Cleaning follows Disk Usage after one spacing; geometry().right() + 1 is the first pixel
    // past a button.
    model().setLayoutMode(PaneLayoutMode::single);
    settle();
    EXPECT_FALSE(button(RibbonAction::copyToOtherPane)->isVisibleTo(&ribbon));
    EXPECT_FALSE(button(RibbonAction::moveToOtherPane)->isVisibleTo(&ribbon));
    EXPECT_EQ(button(RibbonAction::junkCleaning)->x(),
              button(RibbonAction::diskUsage)->geometry().right() + 1 + ExplorerCommandRibbonView::kSpacing);

    // Each layout with more than one pane shows the pair, labelled with its function keys, between
    // Disk Usage and Junk Cleaning.
    for (PaneLayoutMode mode : {PaneLayoutMode::dualHorizontal, PaneLayoutMode::dualVertical, PaneLayoutMode::quad}) {
        model().setLayoutMode(mode);
        settle();
        // Wide enough for the whole row (a narrower one moves its end into the "»" menu).
        ribbon.resize(ribbon.naturalWidth(), ribbon.height());
        settle();
        RibbonActionButton* copy = button(RibbonAction::copyToOtherPane);
        RibbonActionButton* move = button(RibbonAction::moveToOtherPane);
        ASSERT_TRUE(copy->isVisibleTo(&ribbon));
        ASSERT_TRUE(move->isVisibleTo(&ribbon));
        EXPECT_EQ(copy->text(), QString("F5 →"));
        EXPECT_EQ(move->text(), QString("F6 →"));
        EXPECT_EQ(copy->x(), button(RibbonAction::diskUsage)->geometry().right() + 1 + ExplorerCommandRibbonView::kSpacing);
        EXPECT_EQ(move->x(), copy->geometry().right() + 1 + ExplorerCommandRibbonView::kSpacing);
        EXPECT_EQ(button(RibbonAction::junkCleaning)->x(), move->geometry().right() + 1 + ExplorerCommandRibbonView::kSpacing);
    }
}

TEST_F(RibbonTest, OutsideALocalFolderTheFolderCommandsAreDisabledAndTheRestFollowTheSelection)
{
    showLocalFolder({"one.txt", "two.txt"});
    // In a local folder all five folder commands are enabled, but no selection command until
    // something is selected.
    EXPECT_EQ(enabledOf(kLocalFolderActions).size(), 5U);
    EXPECT_TRUE(enabledOf(kSelectionActions).empty());
    EXPECT_TRUE(ribbon.menuPill(RibbonMenu::newItem)->isEnabled());
    pane().selectAll();
    settle();
    EXPECT_EQ(enabledOf(kSelectionActions).size(), 6U);

    // On This PC and in a smart group the folder commands and the New pill are off, while
    // Diff/Sync and the four view pills stay on.
    for (const VirtualLocation& place : {VirtualLocation::thisPC(), VirtualLocation::smartGroup(SmartGroupKind::largeFiles)}) {
        show(place);
        EXPECT_TRUE(enabledOf(kLocalFolderActions).empty());
        EXPECT_FALSE(ribbon.menuPill(RibbonMenu::newItem)->isEnabled());
        EXPECT_TRUE(button(RibbonAction::diffSync)->isEnabled());
        for (RibbonMenu pill : {RibbonMenu::sort, RibbonMenu::group, RibbonMenu::view, RibbonMenu::select}) {
            EXPECT_TRUE(ribbon.menuPill(pill)->isEnabled());
        }
    }

    // Inside an archive the selection still counts.
    dir.makeFile("zip/inner.txt", "inside");
    const std::string archive = dir.path() + "/bundle.zip";
    // Builds the archive with the external zip tool from inside the zip folder, so inner.txt is
    // stored at the archive's root; the test needs zip on the path.
    ASSERT_EQ(std::system(("cd '" + dir.path() + "/zip' && zip -q '" + archive + "' inner.txt").c_str()), 0);
    // The empty inner path is the archive's root, where inner.txt is the one entry.
    show(VirtualLocation::archive(archive, ""), 1);
    pane().selectAll();
    settle();
    EXPECT_TRUE(enabledOf(kLocalFolderActions).empty());
    EXPECT_EQ(enabledOf(kSelectionActions).size(), 6U);
    // With a second pane, copying and moving to it are enabled from inside the archive too.
    model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    settle();
    EXPECT_TRUE(button(RibbonAction::copyToOtherPane)->isEnabled());
    EXPECT_TRUE(button(RibbonAction::moveToOtherPane)->isEnabled());
}

TEST_F(RibbonTest, PasteIsHighlightedWhileACutOrCopyIsPendingEvenWhereItIsDisabled)
{
    showLocalFolder({"a.txt"});
    EXPECT_TRUE(button(RibbonAction::paste)->isEnabled());
    // With nothing pending, Paste is enabled in a local folder but not highlighted.
    EXPECT_FALSE(button(RibbonAction::paste)->isActive());
    // Assigning the clipboard state marks a copy as pending, and Paste is highlighted at once,
    // with no settle.
    model().clipboardState = FileClipboardState{ClipboardMode::copy, {dir.path() + "/local/a.txt"}, {}};
    EXPECT_TRUE(button(RibbonAction::paste)->isActive());
    show(VirtualLocation::thisPC());
    EXPECT_TRUE(button(RibbonAction::paste)->isActive());
    EXPECT_FALSE(button(RibbonAction::paste)->isEnabled());
    // Drawn at 0.4: the highlighted tile is fainter than an enabled one.
    const QImage disabled = vexo::app::test::renderWindowPart(*button(RibbonAction::paste));
    show(VirtualLocation::local(dir.path() + "/local"), 1);
    const QImage enabled = vexo::app::test::renderWindowPart(*button(RibbonAction::paste));
    // Between the two pictures only the enabled state of the highlighted Paste changed, so they
    // must differ.
    EXPECT_NE(disabled, enabled);
}

TEST_F(RibbonTest, TheGroupAndSelectPillsShowTheirState)
{
    showLocalFolder({"a.txt"});
    auto* group = ribbon.menuPill(RibbonMenu::group);
    EXPECT_EQ(group->text(), QString("Group"));
    EXPECT_FALSE(group->isActive());
    // Picking a grouping puts its name on the pill and highlights it, and the name follows a
    // language change.
    choose(RibbonMenu::group, QString::fromStdString(label(ExplorerGroupBy::modifiedDate, VexoLanguage::en)));
    EXPECT_EQ(group->text(), QString("Date Modified"));
    EXPECT_TRUE(group->isActive());
    setLanguage(VexoLanguage::tr);
    EXPECT_EQ(group->text(), QString("Değiştirilme Tarihi"));
    // Going back to no grouping restores the pill's own title, Grupla in Turkish, and drops the
    // highlight.
    choose(RibbonMenu::group, QString::fromStdString(label(ExplorerGroupBy::none, VexoLanguage::tr)));
    EXPECT_EQ(group->text(), QString("Grupla"));
    EXPECT_FALSE(group->isActive());

    auto* select = ribbon.menuPill(RibbonMenu::select);
    // The select pill's symbol and highlight follow whether item checkboxes are shown.
    EXPECT_EQ(select->symbol(), QString("square"));
    EXPECT_FALSE(select->isActive());
    model().toggleItemCheckboxes();
    EXPECT_EQ(select->symbol(), QString("checkmark.square.fill"));
    EXPECT_TRUE(select->isActive());
}

TEST_F(RibbonTest, TheMenusListTheirItemsWithTheirMarks)
{
    showLocalFolder({"a.txt"});
    const std::vector<QString> newItems = menuTexts(RibbonMenu::newItem);
    // Folder comes first and Custom Template… last at index 13, with the file templates between
    // them.
    ASSERT_EQ(newItems.size(), 14U);
    EXPECT_EQ(newItems[0], QString("Folder"));
    EXPECT_EQ(newItems[2], QString("Plain Text (.txt)"));
    EXPECT_NE(std::find(newItems.begin(), newItems.end(), QString("Environment (.env) (.env)")), newItems.end());
    EXPECT_EQ(newItems[13], QString("Custom Template…"));

    const std::vector<QString> viewItems = menuTexts(RibbonMenu::view);
    // None of the first six view items carries a check mark; by default File Name Extensions is on
    // and Hidden Items off.
    ASSERT_EQ(viewItems.size(), 11U);
    for (int index = 0; index < 6; ++index) {
        EXPECT_FALSE(viewItems[index].startsWith(QStringLiteral("✓ "))) << viewItems[index].toStdString();
    }
    EXPECT_EQ(viewItems[9], QString("✓ File Name Extensions"));
    EXPECT_EQ(viewItems[8], QString("Hidden Items"));

    // The whole select menu, with a separator, shown as —, before the checkbox toggle.
    EXPECT_EQ(menuTexts(RibbonMenu::select),
              (std::vector<QString>{"Select All (Ctrl+A)", "Invert Selection (Ctrl+Shift+I)", "Select by Pattern… (*.png)",
                                    "Clear Selection (Esc)", "—", "Show Item Checkboxes"}));
    setLanguage(VexoLanguage::tr);
    EXPECT_EQ(menuTexts(RibbonMenu::select).back(), QString("Seçim Kutucuklarını Göster"));
    // The Turkish sort menu ends with the folders-on-top toggle, checked by default.
    EXPECT_EQ(menuTexts(RibbonMenu::sort).back(), QString("✓ Klasörler Daima Üstte"));
}

TEST_F(RibbonTest, SortingMarksTheFieldAndItsOrderAndWritesNothing)
{
    showLocalFolder({"a.txt", "b.txt"});
    // Pending writes are flushed first, so no write still under way can bring back the state file
    // deleted next.
    model().waitForPendingWrites();
    const std::string stateFile = model().persistenceStore().fileURL();
    std::filesystem::remove(stateFile);
    std::vector<QString> sort = menuTexts(RibbonMenu::sort);
    ASSERT_EQ(sort.size(), 9U);
    // Name is the default field, sorted ascending (▲).
    EXPECT_EQ(sort[0], QString("▲ Name"));
    // Choosing a new field marks it ▼ and unmarks Name; choosing the marked field again turns it
    // to ▲.
    choose(RibbonMenu::sort, QString("Size"));
    sort = menuTexts(RibbonMenu::sort);
    EXPECT_EQ(sort[0], QString("Name"));
    EXPECT_EQ(sort[1], QString("▼ Size"));
    choose(RibbonMenu::sort, QString("▼ Size"));
    EXPECT_EQ(menuTexts(RibbonMenu::sort)[1], QString("▲ Size"));
    model().waitForPendingWrites();
    // Sorting persists nothing, so no state file appears even after the writes are flushed.
    EXPECT_FALSE(std::filesystem::exists(stateFile));

    // A grouping is written at once and becomes the default.
    choose(RibbonMenu::group, QString("Type"));
    model().waitForPendingWrites();
    ASSERT_TRUE(std::filesystem::exists(stateFile));
    EXPECT_EQ(model().settings->defaultGroupBy, ExplorerGroupBy::kindCategory);
    std::ifstream in(stateFile);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t key = text.find("\"defaultGroupBy\"");
    ASSERT_NE(key, std::string::npos) << text;
    // The value must follow the key within 40 characters, which ties kindCategory to
    // defaultGroupBy and not to some other field.
    EXPECT_NE(text.substr(key, 40).find("\"kindCategory\""), std::string::npos) << text.substr(key, 40);
}

TEST_F(RibbonTest, FileNameExtensionsToggleQuietlyWhileTheOtherTogglesTellTheirToast)
{
    showLocalFolder({"a.txt"});
    // The table revision is read before the toggle to show that the list is rebuilt by it.
    const std::int64_t revision = pane().tableRevision();
    // The item is checked by default, so its text carries ✓; choosing it turns extensions off.
    choose(RibbonMenu::view, QString("✓ File Name Extensions"));
    EXPECT_FALSE(model().settings->showFileExtensions);
    EXPECT_GT(pane().tableRevision(), revision);
    EXPECT_FALSE(model().toastMessage->has_value());
    // Hidden Items, off by default, is turned on and does set a toast.
    choose(RibbonMenu::view, QString("Hidden Items"));
    EXPECT_TRUE(model().settings->showHiddenFiles);
    EXPECT_TRUE(model().toastMessage->has_value());
}

TEST_F(RibbonTest, MenuItemsActOnTheModel)
{
    showLocalFolder({"a.png", "b.txt"});
    choose(RibbonMenu::select, QString("Select All (Ctrl+A)"));
    EXPECT_EQ(pane().selectedIDs().size(), 2U);
    choose(RibbonMenu::select, QString("Clear Selection (Esc)"));
    EXPECT_TRUE(pane().selectedIDs().empty());
    choose(RibbonMenu::select, QString("Select by Pattern… (*.png)"));
    EXPECT_TRUE(*model().showSelectPatternSheet);
    choose(RibbonMenu::newItem, QString("Custom Template…"));
    EXPECT_TRUE(*model().showNewFileSheet);
    choose(RibbonMenu::newItem, QString("Folder"));
    // The folder is created asynchronously, so the test polls for it on disk.
    EXPECT_TRUE(AppTestModel::waitFor([&] { return std::filesystem::is_directory(dir.path() + "/local/New Folder"); }));
    // Diff/Sync is a plain button clicked directly; its sheet flag is set asynchronously.
    ribbon.actionButton(RibbonAction::diffSync)->click();
    EXPECT_TRUE(AppTestModel::waitFor([&] { return *model().showDirectoryDiffSheet; }));
}

TEST_F(RibbonTest, WhatDoesNotFitWaitsInTheOverflowMenuInTheSameOrder)
{
    // Four panes show the transfer pair, and the selection enables every selection command, so the
    // row holds all of them and each is enabled.
    model().setLayoutMode(PaneLayoutMode::quad);
    showLocalFolder({"one.txt"});
    pane().selectAll();
    settle();
    ribbon.resize(ribbon.naturalWidth(), ribbon.height());
    settle();
    // At the natural width nothing overflows and the » button is hidden.
    EXPECT_FALSE(ribbon.overflowButton()->isVisibleTo(&ribbon));
    EXPECT_TRUE(ribbon.overflowedCommands().empty());

    // Each of these narrower widths must push at least the end of the row into the menu.
    for (const int width : {900, 640, 420}) {
        ribbon.resize(width, ribbon.height());
        settle();
        SCOPED_TRACE(width);
        ASSERT_TRUE(ribbon.overflowButton()->isVisibleTo(&ribbon));
        // The row keeps its commands whole from the left, then the "»" pill, all inside the ribbon.
        EXPECT_LE(ribbon.overflowButton()->geometry().right(), ribbon.viewport()->width() - 1);
        EXPECT_EQ(ribbon.overflowButton()->width(), ribbon.overflowButton()->sizeHint().width());
        std::vector<QString> hidden;
        bool hiding = false;
        // Direct children in row order: after the first hidden one, every later one must be hidden
        // too, and each visible one keeps its natural width.
        for (QAbstractButton* command : ribbon.row()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (command == ribbon.overflowButton()) {
                continue;
            }
            if (command->isVisibleTo(&ribbon)) {
                EXPECT_FALSE(hiding) << "a command shows after a hidden one: " << command->text().toStdString();
                EXPECT_EQ(command->width(), command->sizeHint().width());
            } else {
                hiding = true;
                hidden.push_back(command->text());
            }
        }
        ASSERT_FALSE(hidden.empty());
        // The row's last command, labelled .DS_Store, is the last hidden one.
        EXPECT_EQ(hidden.back(), QString(".DS_Store"));
        // The menu lists exactly those, in the row's order, and each does what its button does.
        emit ribbon.overflowMenu()->aboutToShow();
        std::vector<QString> listed;
        for (const QAction* action : ribbon.overflowMenu()->actions()) {
            listed.push_back(action->text());
            // In a local folder with a selection and four panes every command is enabled, so each
            // overflow action must be too.
            EXPECT_EQ(action->isEnabled(), true) << action->text().toStdString();
        }
        EXPECT_EQ(listed, hidden);
    }
    // A pill in the menu opens its own items; an action runs its command.
    QAction* select = nullptr;
    // The Select pill goes into the menu as an action with a submenu of the pill's own items.
    for (QAction* action : ribbon.overflowMenu()->actions()) {
        if (action->text() == QString("Select")) {
            select = action;
        }
    }
    ASSERT_NE(select, nullptr);
    ASSERT_NE(select->menu(), nullptr);
    emit select->menu()->aboutToShow();
    ASSERT_FALSE(select->menu()->actions().isEmpty());
    EXPECT_EQ(select->menu()->actions().front()->text(), QString("Select All (Ctrl+A)"));
    // The selection is cleared first, so that Select All from the submenu has something to show.
    pane().clearSelection();
    select->menu()->actions().front()->trigger();
    EXPECT_FALSE(pane().selectedIDs().empty());
    // A plain command in the menu runs like its button: Diff/Sync opens its sheet.
    for (QAction* action : ribbon.overflowMenu()->actions()) {
        if (action->text() == QString("Diff/Sync")) {
            action->trigger();
        }
    }
    EXPECT_TRUE(AppTestModel::waitFor([&] { return *model().showDirectoryDiffSheet; }));

    // Back in a wide window everything is in the row again.
    ribbon.resize(ribbon.naturalWidth(), ribbon.height());
    settle();
    EXPECT_FALSE(ribbon.overflowButton()->isVisibleTo(&ribbon));
    // Junk Cleaning, near the row's end, shows again.
    EXPECT_TRUE(button(RibbonAction::junkCleaning)->isVisibleTo(&ribbon));
}

TEST_F(RibbonTest, LooksAsDrawnInEnglishAndTurkish)
{
    // Highlighted pills and Paste, and the folder commands disabled: This PC with a copy pending.
    model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    show(VirtualLocation::thisPC());
    pane().updateGroupBy(ExplorerGroupBy::modifiedDate);
    model().toggleItemCheckboxes();
    model().clipboardState = FileClipboardState{ClipboardMode::copy, {"/tmp/ribbon-a"}, {}};
    // The toast is cleared, so the pictures depend only on the ribbon.
    model().toastMessage = std::nullopt;
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        setLanguage(language);
        settle();
        // Resized for each language because the natural width follows the labels, so each picture
        // holds the whole row.
        ribbon.resize(ribbon.naturalWidth(), ribbon.height());
        settle();
        const QImage image = vexo::app::test::renderWindowPart(ribbon);
        const QString name = language == VexoLanguage::en ? QStringLiteral("ribbon-en") : QStringLiteral("ribbon-tr");
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}

} // namespace
