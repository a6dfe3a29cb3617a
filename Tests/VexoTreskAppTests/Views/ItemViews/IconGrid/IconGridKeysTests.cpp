// The icon grid's keys on a real model, sent with QTest through the application's event filters and the real
// main menu's shortcuts: one table of (state, key, modifiers) → effect, the guards, the Shift range with its
// moving end, the type-ahead on the model's clock, and another window keeping its own keys.
#include <QLineEdit>
#include <QListView>
#include <QUrl>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "Views/ItemViews/IconGrid/IconGridHarness.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookWindow.h"

namespace icon_grid_keys_tests {

using vexo::app::test::IconGridHarness;
using Names = std::vector<std::string>;

// Listed in this order (folders first): Docs, photos, alpha.txt, beta.txt, delta.txt, epsilon.txt, eta.txt,
// gamma.txt, notes.md, Report.pdf, report.txt, theta.txt, zeta.txt; four columns at 600 wide.
const Names kKeyGridNames{"Docs/",     "photos/",  "Report.pdf", "report.txt", "notes.md",
                          "alpha.txt", "beta.txt", "gamma.txt",  "delta.txt",  "epsilon.txt",
                          "zeta.txt",  "eta.txt",  "theta.txt"};

// Checks the real disk, so the trash, delete, copy and move cases are judged by files being
// present or gone.
bool exists(const std::string& path) { return std::filesystem::exists(path); }

// One row of the key table. ActAsTheKeyMapSays runs each row on a fresh harness in this order:
// arrange, settle, click the entry named by clicked, press key with modifiers, settle, then check.
struct KeyCase {
    // The test name is handed to check as its label and streamed into every failure message.
    const char* name;
    // Entry clicked first; none when empty.
    const char* clicked;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // May be empty, and the loop calls it only when set. It runs before any click, so settings and
    // layout changes are in place when the key arrives.
    std::function<void(IconGridHarness&)> arrange;
    // Runs after the key press has settled. The label names the failing case.
    std::function<void(IconGridHarness&, const std::string& label)> check;
};

// Compares whole lists in grid order, so an extra, missing or reordered entry fails. Folders
// appear without the trailing slash used in kKeyGridNames.
void expectSelection(IconGridHarness& h, const Names& names, const std::string& label)
{
    EXPECT_EQ(h.selectedNames(), names) << label;
}

// Where a trashed entry of the grid folder is expected on disk: the files folder of the
// freedesktop trash under the harness's alice home.
std::string trashed(IconGridHarness& h, const std::string& name)
{
    return h.dir.path() + "/alice/.local/share/Trash/files/" + name;
}

// Grid positions at four columns are: row 0 Docs, photos, alpha.txt, beta.txt (0–3); row 1
// delta.txt, epsilon.txt, eta.txt, gamma.txt (4–7); row 2 notes.md, Report.pdf, report.txt,
// theta.txt (8–11); row 3 zeta.txt (12). Up from notes.md (8) goes to 4, delta.txt. Down from
// theta.txt (11) would be 15 and clamps to 12, zeta.txt.
const KeyCase kKeyCases[] = {
    {"nothing selected, Down takes the first", "", Qt::Key_Down, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { expectSelection(h, {"Docs"}, l); }},
    {"nothing selected, End takes the last", "", Qt::Key_End, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { expectSelection(h, {"zeta.txt"}, l); }},
    {"Right on the last keeps it", "zeta.txt", Qt::Key_Right, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { expectSelection(h, {"zeta.txt"}, l); }},
    {"Down from the last row but one clamps to the last", "theta.txt", Qt::Key_Down, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { expectSelection(h, {"zeta.txt"}, l); }},
    {"Up steps a row", "notes.md", Qt::Key_Up, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { expectSelection(h, {"delta.txt"}, l); }},
    {"Home goes to the first", "notes.md", Qt::Key_Home, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { expectSelection(h, {"Docs"}, l); }},
    {"Shift-Right without an anchor acts as Right and sets it", "", Qt::Key_Right, Qt::ShiftModifier,
     [](IconGridHarness& h) { h.pane().selectOnly(h.folder + "/alpha.txt"); },
     [](IconGridHarness& h, const std::string& l) {
         // The selection came from the pane, not from a click, so there is no anchor. Right moves
         // from alpha.txt (2) to beta.txt (3), and the anchor is then set on the new entry.
         expectSelection(h, {"beta.txt"}, l);
         EXPECT_EQ(h.grid->interaction().anchorEntryID(), h.folder + "/beta.txt") << l;
     }},
    {"Escape clears the selection and the anchor", "alpha.txt", Qt::Key_Escape, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         expectSelection(h, {}, l);
         // has_value being false shows the anchor was reset, not only the selection emptied.
         EXPECT_FALSE(h.grid->interaction().anchorEntryID().has_value()) << l;
     }},
    {"Ctrl+Down with nothing selected does nothing", "", Qt::Key_Down, Qt::ControlModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // With no selection Ctrl+Down has no folder to open. The directory stays the grid folder
         // and nothing gets selected.
         expectSelection(h, {}, l);
         EXPECT_EQ(h.pane().currentLocalDirectory(), h.folder) << l;
     }},
    {"Ctrl+Down opens the selected folder", "Docs", Qt::Key_Down, Qt::ControlModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_EQ(h.pane().currentLocalDirectory(), h.folder + "/Docs") << l; }},
    {"Ctrl+Up goes up", "alpha.txt", Qt::Key_Up, Qt::ControlModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_EQ(h.pane().currentLocalDirectory(), h.home) << l; }},
    {"Backspace goes up", "alpha.txt", Qt::Key_Backspace, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_EQ(h.pane().currentLocalDirectory(), h.home) << l; }},
    {"Alt+Backspace is left alone", "alpha.txt", Qt::Key_Backspace, Qt::AltModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // Alt+Backspace is no pane command, so nothing navigates and no confirmation is asked.
         EXPECT_EQ(h.pane().currentLocalDirectory(), h.folder) << l;
         EXPECT_EQ(h.alerts->asked, 0) << l;
     }},
    {"Ctrl+Backspace trashes once, though the menu binds it too", "alpha.txt", Qt::Key_Backspace,
     Qt::ControlModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // One question rather than two shows that the grid's handling and the main menu's
         // shortcut did not both act on the key.
         EXPECT_EQ(h.alerts->asked, 1) << l;
         EXPECT_FALSE(exists(h.folder + "/alpha.txt")) << l;
         // This is trash, not deletion: the file is gone from the folder and found in the trash
         // files folder.
         EXPECT_TRUE(exists(trashed(h, "alpha.txt"))) << l;
     }},
    {"Delete trashes", "alpha.txt", Qt::Key_Delete, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // Delete goes the same way as Ctrl+Backspace: one confirmation, then the file is in the
         // trash.
         EXPECT_EQ(h.alerts->asked, 1) << l;
         EXPECT_TRUE(exists(trashed(h, "alpha.txt"))) << l;
     }},
    {"F8 trashes", "alpha.txt", Qt::Key_F8, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_TRUE(exists(trashed(h, "alpha.txt"))) << l; }},
    {"Ctrl+Shift+Backspace deletes permanently once", "alpha.txt", Qt::Key_Backspace,
     Qt::ControlModifier | Qt::ShiftModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // Permanent deletion leaves the file neither in the folder nor in the trash.
         EXPECT_EQ(h.alerts->asked, 1) << l;
         EXPECT_FALSE(exists(h.folder + "/alpha.txt")) << l;
         EXPECT_FALSE(exists(trashed(h, "alpha.txt"))) << l;
     }},
    {"Shift+Delete deletes permanently", "alpha.txt", Qt::Key_Delete, Qt::ShiftModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // Shift+Delete reaches the same permanent deletion as Ctrl+Shift+Backspace, with a single
         // confirmation.
         EXPECT_EQ(h.alerts->asked, 1) << l;
         EXPECT_FALSE(exists(h.folder + "/alpha.txt")) << l;
         EXPECT_FALSE(exists(trashed(h, "alpha.txt"))) << l;
     }},
    {"Alt+P flips the inspector once, though the menu binds it too", "alpha.txt", Qt::Key_P, Qt::AltModifier,
     [](IconGridHarness& h) { h.model->showInspector = true; },
     [](IconGridHarness& h, const std::string& l) { EXPECT_FALSE(*h.model->showInspector) << l; }},
    {"Alt+D opens the path editor on the folder", "", Qt::Key_D, Qt::AltModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // No entry was clicked, so the path editor works on the folder alone and starts with its
         // display path as text.
         EXPECT_TRUE(h.pane().isEditingPath()) << l;
         EXPECT_EQ(h.pane().editablePathText(), h.pane().currentLocation().displayPath()) << l;
     }},
    {"Alt+Return opens the properties", "alpha.txt", Qt::Key_Return, Qt::AltModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_TRUE(*h.model->showPropertiesSheet) << l; }},
    {"Return opens the selected folder", "Docs", Qt::Key_Return, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_EQ(h.pane().currentLocalDirectory(), h.folder + "/Docs") << l; }},
    {"keypad Enter opens the selected folder", "Docs", Qt::Key_Enter, Qt::KeypadModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_EQ(h.pane().currentLocalDirectory(), h.folder + "/Docs") << l; }},
    {"Return renames when Return renames", "alpha.txt", Qt::Key_Return, Qt::NoModifier,
     [](IconGridHarness& h) {
         // Runs before the click, so when Return arrives the setting already makes it start
         // renaming instead of opening.
         h.model->settings.modify([](TreskSettings& s) { s.enterKeyBehavior = EnterKeyBehavior::classicMacRename; });
     },
     [](IconGridHarness& h, const std::string& l) {
         // ASSERT returns from this lambda only, so a missing target skips the dereference below
         // without stopping the loop.
         ASSERT_TRUE(h.model->renameTargetEntry->has_value()) << l;
         EXPECT_EQ((*h.model->renameTargetEntry)->name(), "alpha.txt") << l;
     }},
    {"Shift+Return is let through", "Docs", Qt::Key_Return, Qt::ShiftModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // Shift+Return is no pane command: the folder is not opened and the clicked selection
         // stays.
         EXPECT_EQ(h.pane().currentLocalDirectory(), h.folder) << l;
         expectSelection(h, {"Docs"}, l);
     }},
    {"F2 asks for the rename sheet", "beta.txt", Qt::Key_F2, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         ASSERT_TRUE(h.model->renameTargetEntry->has_value()) << l;
         EXPECT_EQ((*h.model->renameTargetEntry)->name(), "beta.txt") << l;
     }},
    {"F5 copies to the other pane in two panes", "alpha.txt", Qt::Key_F5, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // The other pane shows the home Downloads folder here, and copying keeps the source in
         // place.
         EXPECT_TRUE(exists(h.home + "/Downloads/alpha.txt")) << l;
         EXPECT_TRUE(exists(h.folder + "/alpha.txt")) << l;
     }},
    {"F5 reloads in one pane", "alpha.txt", Qt::Key_F5, Qt::NoModifier,
     [](IconGridHarness& h) {
         // With one pane, F5 has no other pane to copy to and reloads instead. late.txt is written
         // after the listing, so only a reload shows it.
         h.model->setLayoutMode(PaneLayoutMode::single);
         h.dir.makeFile("alice/Grid/late.txt", "x");
     },
     [](IconGridHarness& h, const std::string& l) {
         EXPECT_GE(h.indexOf("late.txt"), 0) << l;
         // Nothing was copied in single-pane mode.
         EXPECT_FALSE(exists(h.home + "/Downloads/alpha.txt")) << l;
     }},
    {"F6 moves to the other pane", "alpha.txt", Qt::Key_F6, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         // Moving, unlike F5's copy, removes the source.
         EXPECT_TRUE(exists(h.home + "/Downloads/alpha.txt")) << l;
         EXPECT_FALSE(exists(h.folder + "/alpha.txt")) << l;
     }},
    {"F7 makes a new folder", "", Qt::Key_F7, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_TRUE(exists(h.folder + "/New Folder")) << l; }},
    {"Tab makes the next pane active", "", Qt::Key_Tab, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) { EXPECT_EQ(*h.model->activePaneIndex, 1) << l; }},
    {"Space asks for Quick Look of the selection", "beta.txt", Qt::Key_Space, Qt::NoModifier, {},
     [](IconGridHarness& h, const std::string& l) {
         EXPECT_EQ(h.model->inlineRenameDraft.get(), "") << l; // nothing else happened
     }},
};

// Each case gets its own harness, so files trashed, moved or created and folders opened by one
// case do not carry into the next.
TEST(IconGridKeys, ActAsTheKeyMapSays)
{
    for (const KeyCase& c : kKeyCases) {
        IconGridHarness h(kKeyGridNames);
        h.show();
        std::vector<std::string> quickLooked;
        // Records Quick Look requests instead of opening a window. The lambda holds quickLooked by
        // reference, and that vector lives through this iteration only.
        h.model->onQuickLookRequested = [&quickLooked](const std::vector<std::string>& paths) {
            quickLooked.insert(quickLooked.end(), paths.begin(), paths.end());
        };
        if (c.arrange) {
            c.arrange(h);
            h.settle();
        }
        // An empty clicked string has '\0' as its first character, so no tile is clicked.
        if (*c.clicked) {
            // A missing name ends the whole test, since an ASSERT in the test body returns from
            // it.
            ASSERT_GE(h.indexOf(c.clicked), 0) << c.name;
            h.clickTile(h.indexOf(c.clicked));
        }
        h.press(c.key, c.modifiers);
        // Settling and then processing events lets queued work from the press finish before check
        // reads the state.
        h.settle();
        QApplication::processEvents();
        c.check(h, c.name);
        // Only the Space case uses Key_Space. Its expected request, beta.txt's full path, is
        // checked here because quickLooked belongs to the loop.
        if (c.key == Qt::Key_Space) {
            EXPECT_EQ(quickLooked, std::vector<std::string>{h.folder + "/beta.txt"}) << c.name;
        }
    }
}

// Each guard must make the grid ignore three keys that would otherwise each leave a mark: Down
// would select Docs, 'r' would select Report.pdf by type-ahead, and Backspace would go up to the
// home folder.
TEST(IconGridKeys, GuardsLetKeysThrough)
{
    struct Guard {
        const char* name;
        std::function<void(IconGridHarness&)> arrange;
    };
    const Guard guards[] = {
        {"another pane is active", [](IconGridHarness& h) { h.model->focusPane(1); }},
        {"a sheet is open", [](IconGridHarness& h) { h.model->showSettingsSheet = true; }},
        {"the address bar is being edited", [](IconGridHarness& h) { h.pane().setEditingPath(true); }},
        {"a text field has the focus",
         [](IconGridHarness& h) {
             // Parented to the grid's parent, so the field sits in the same window and is deleted
             // with it. processEvents lets the focus change land before the keys.
             auto* field = new QLineEdit(h.grid->parentWidget());
             field->show();
             field->setFocus();
             QApplication::processEvents();
         }},
    };
    for (const Guard& guard : guards) {
        IconGridHarness h(kKeyGridNames);
        h.show();
        guard.arrange(h);
        h.press(Qt::Key_Down);
        h.type('r');
        h.press(Qt::Key_Backspace);
        h.settle();
        // No entry was clicked first, so any selection could only come from Down or from the
        // type-ahead.
        expectSelection(h, {}, guard.name);
        EXPECT_EQ(h.pane().currentLocalDirectory(), h.folder) << guard.name;
    }
}

TEST(IconGridKeys, ShiftRangesGrowAndShrinkFromTheirMovingEnd)
{
    IconGridHarness h(kKeyGridNames);
    h.show();
    // The expected ranges below depend on four columns, so a different column count stops the test
    // here.
    ASSERT_EQ(h.grid->interaction().currentColumns(), 4);
    // Two Shift-Ups move the moving end 9 → 5 → 1, so the range is 1 to 9: nine entries from
    // photos to Report.pdf.
    h.clickTile(h.indexOf("Report.pdf")); // position 9
    h.press(Qt::Key_Up, Qt::ShiftModifier);
    h.press(Qt::Key_Up, Qt::ShiftModifier);
    // Two rows above it through it, the anchor staying on the clicked entry.
    expectSelection(h,
                    {"photos", "alpha.txt", "beta.txt", "delta.txt", "epsilon.txt", "eta.txt", "gamma.txt",
                     "notes.md", "Report.pdf"},
                    "two Shift-Ups");
    EXPECT_EQ(h.grid->interaction().anchorEntryID(), h.folder + "/Report.pdf");
    // The moving end goes back from 1 to 5, leaving 5 to 9. The anchor end at Report.pdf does not
    // move.
    h.press(Qt::Key_Down, Qt::ShiftModifier);
    expectSelection(h, {"epsilon.txt", "eta.txt", "gamma.txt", "notes.md", "Report.pdf"}, "one back down");

    // A plain click sets a new anchor at 3. Two Shift-Downs then move the end 3 → 7 → 11, which is
    // theta.txt.
    h.clickTile(h.indexOf("beta.txt")); // position 3
    h.press(Qt::Key_Down, Qt::ShiftModifier);
    h.press(Qt::Key_Down, Qt::ShiftModifier);
    expectSelection(h,
                    {"beta.txt", "delta.txt", "epsilon.txt", "eta.txt", "gamma.txt", "notes.md", "Report.pdf",
                     "report.txt", "theta.txt"},
                    "two Shift-Downs reach two rows below");
    // The end steps from 11 to 10, dropping theta.txt while beta.txt stays as the anchor.
    h.press(Qt::Key_Left, Qt::ShiftModifier);
    expectSelection(h,
                    {"beta.txt", "delta.txt", "epsilon.txt", "eta.txt", "gamma.txt", "notes.md", "Report.pdf",
                     "report.txt"},
                    "Shift-Left shrinks it");

    h.press(Qt::Key_Escape);
    expectSelection(h, {}, "Escape");
    EXPECT_FALSE(h.grid->interaction().anchorEntryID().has_value());
    // With neither a selection nor an anchor, Shift-Right acts as plain Right and takes the first
    // entry, Docs.
    h.press(Qt::Key_Right, Qt::ShiftModifier);
    expectSelection(h, {"Docs"}, "Shift-Right after Escape acts as Right");
}

// Time runs on the executor's manual clock, not the wall clock, so the gaps between keys are
// exact.
TEST(IconGridKeys, TypeAheadFollowsTheModelsClock)
{
    IconGridHarness h(kKeyGridNames);
    h.show();
    // 'r' then 'e' 300 ms later form one buffer, "re". Its first match in list order is
    // Report.pdf, ahead of report.txt.
    h.type('r');
    h.executor->advance(std::chrono::milliseconds(300));
    h.type('e');
    expectSelection(h, {"Report.pdf"}, "r then e quickly");
    EXPECT_EQ(h.grid->interaction().typeAheadBuffer(), "re");

    // A 1000 ms gap starts a fresh buffer each time, so the 'e' searches for "e" alone and lands
    // on epsilon.txt, the first name starting with e.
    h.executor->advance(std::chrono::milliseconds(1000));
    h.type('r');
    h.executor->advance(std::chrono::milliseconds(1000));
    h.type('e');
    expectSelection(h, {"epsilon.txt"}, "r, a second, then e");

    h.executor->advance(std::chrono::milliseconds(1000));
    // Keys 100 ms apart build "port". No name starts with it, and the result is Report.pdf, which
    // contains it and comes before report.txt.
    for (const char c : std::string("port")) {
        h.type(c);
        h.executor->advance(std::chrono::milliseconds(100));
    }
    expectSelection(h, {"Report.pdf"}, "p o r t ends on a name containing port");

    h.executor->advance(std::chrono::milliseconds(1000));
    // Shift+N still counts as typing, and the match also becomes the anchor for a later Shift
    // range.
    h.type('N', Qt::ShiftModifier);
    expectSelection(h, {"notes.md"}, "a capital matches ignoring case");
    EXPECT_EQ(h.grid->interaction().anchorEntryID(), h.folder + "/notes.md");
}

// Two files for the Quick Look window of the test below.
struct GridQuickLookItems : vexo::app::QuickLookDataSource {
    std::vector<std::string> paths;
    // The window sees as many items as paths are listed.
    int numberOfPreviewItems(const vexo::app::QuickLookWindow&) const override { return static_cast<int>(paths.size()); }
    std::optional<QUrl> previewPanel(const vexo::app::QuickLookWindow&, int at) const override
    {
        // Indexes outside the list give no URL.
        if (at < 0 || at >= static_cast<int>(paths.size())) {
            return std::nullopt;
        }
        return QUrl::fromLocalFile(QString::fromStdString(paths[static_cast<std::size_t>(at)]));
    }
};

// The Quick Look window is another top-level window. Keys sent to it must drive the preview and
// never reach the grid.
TEST(IconGridKeys, TheQuickLookWindowKeepsItsKeys)
{
    IconGridHarness h(kKeyGridNames);
    h.show();
    h.clickTile(h.indexOf("alpha.txt"));
    GridQuickLookItems items;
    items.paths = {h.folder + "/alpha.txt", h.folder + "/beta.txt"};
    vexo::app::QuickLookWindow quickLook;
    quickLook.setDataSource(&items);
    quickLook.showAtFirstItem();
    QApplication::processEvents();
    // Sends keys to whatever holds focus inside the Quick Look window, falling back to the window
    // itself, as a real key press would go.
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == &quickLook
                          ? QApplication::focusWidget()
                          : static_cast<QWidget*>(&quickLook);
    QTest::keyClick(target, Qt::Key_Right);
    QApplication::processEvents();
    // Right advanced the preview from the first item, alpha.txt, to the second.
    EXPECT_EQ(quickLook.currentPreviewItemIndex(), 1);
    QTest::keyClick(target, Qt::Key_Down);
    h.settle();
    // In the grid, Down would have moved alpha.txt (2) to eta.txt (6). The unchanged selection
    // shows the key stayed in the Quick Look window.
    expectSelection(h, {"alpha.txt"}, "arrows in the Quick Look window");
}

// The key monitor exists while the grid is shown and is gone while it is hidden, across repeated
// hide and show.
TEST(IconGridKeys, MonitorLivesWhileTheGridIsShown)
{
    IconGridHarness h(kKeyGridNames);
    // show returns the grid itself, so hide and show can be called on it directly.
    vexo::app::FileIconGridView& grid = h.show();
    EXPECT_TRUE(grid.interaction().hasKeyMonitor());
    grid.hide();
    EXPECT_FALSE(grid.interaction().hasKeyMonitor());
    grid.show();
    EXPECT_TRUE(grid.interaction().hasKeyMonitor());
}

} // namespace icon_grid_keys_tests
