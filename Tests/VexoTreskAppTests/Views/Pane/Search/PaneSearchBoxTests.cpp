// The search box over a real model: typing is the tab's filter (blanks light the box but search nothing),
// the scope buttons where the place has folders to search and what they flip, the clear button, the
// placeholder in both languages, and the field following the model without echoing back.
#include "VexoTreskApp/Views/Pane/Search/PaneSearchBox.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "Views/Pane/PaneTestTree.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"

namespace {

using vexo::app::PaneSearchBox;
using vexo::app::test::PaneTestTree;
using Scope = PaneSearchBox::Scope;

// The box shown in its own active window, so the field takes keys.
struct ShownSearchBox {
    PaneSearchBox box;

    // The box binds to the model's signals and a pane index, so what it reads and writes is that
    // pane's active tab.
    ShownSearchBox(PaneTestTree& tree, int paneIndex)
        : box(*tree.modelSignals, paneIndex)
    {
        // The box is shown, activated and given focus because QTest key clicks should reach the
        // field as a user's typing would. The wait is an EXPECT rather than an ASSERT, so a window
        // that never becomes active is reported and the test still goes on.
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        box.field()->setFocus();
    }
};

TEST(PaneSearchBoxModel, BlanksLightTheBoxButThePaneSearchesNothing)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    ShownSearchBox shown(tree, 0);
    PaneSearchBox& box = shown.box;
    // Before any typing the box is dark, the clear button is hidden and the magnifier uses the
    // muted text color.
    EXPECT_FALSE(box.isLit());
    EXPECT_FALSE(box.clearButton()->isVisibleTo(&box));
    EXPECT_EQ(box.magnifierColor(), VexoGlassTokens::textMuted());

    // Three spaces are stored in the tab's filter query exactly as typed, with no trimming.
    QTest::keyClicks(box.field(), "   ");
    EXPECT_EQ(pane.activeTab().filterQuery, "   ");
    // Blank text still counts as input for the box itself: it lights up, the clear button appears
    // and the magnifier turns cyan.
    EXPECT_TRUE(box.isLit());
    EXPECT_TRUE(box.clearButton()->isVisibleTo(&box));
    EXPECT_EQ(box.magnifierColor(), vexo::app::TreskVisualStyle::cyanGlow());
    // finishSearch lets any scheduled search run to its end. A query of blanks starts no recursive
    // search, so there are no recursive results and the pane keeps its four entries unfiltered.
    tree.finishSearch();
    EXPECT_FALSE(pane.isSearchingSubfolders());
    EXPECT_FALSE(pane.recursiveSearchResults().has_value());
    EXPECT_EQ(pane.visibleEntries().size(), 4u);
}

TEST(PaneSearchBoxModel, ScopeButtonsOnlyWhereThereAreFoldersToSearch)
{
    PaneTestTree tree;
    // A nested file is zipped with the system `zip` tool through a shell command. The test needs
    // `zip` on the PATH and stops at the ASSERT if the command returns nonzero.
    tree.dir.makeFile("alice/Downloads/box/inner.txt", "inner");
    const std::string archive = tree.dir / "alice/Downloads/box.zip";
    const std::string zip = "cd '" + (tree.dir / "alice/Downloads/box") + "' && zip -qr '" + archive + "' inner.txt";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    // One box for pane 0 serves every case, so its buttons must follow each location change and
    // not be fixed when it is built.
    PaneSearchBox box(*tree.modelSignals, 0);
    struct Case {
        const char* name;
        VirtualLocation location;
        bool withScopes;
    };
    // Two places with folders to search (a local folder and This PC) and two without (an archive
    // and a smart group).
    const Case cases[] = {
        {"a local folder", VirtualLocation::local(tree.projects), true},
        {"This PC", VirtualLocation::thisPC(), true},
        {"an archive", VirtualLocation::archive(archive, ""), false},
        {"a smart group", VirtualLocation::smartGroup(SmartGroupKind::largeFiles), false},
    };
    for (const Case& c : cases) {
        tree.open(0, c.location);
        // All three scope buttons share a single visibility rule, checked button by button.
        for (Scope scope : {Scope::subfolders, Scope::includeHidden, Scope::contents}) {
            EXPECT_EQ(box.scopeButton(scope)->isVisibleTo(&box), c.withScopes) << c.name;
        }
        // The same answer as the pane's own search roots.
        EXPECT_EQ(!tree.model->pane(0).effectiveSearchRoots().empty(), c.withScopes) << c.name;
    }
    // The tooltips are checked in the tree's default language, where the strings are English.
    EXPECT_EQ(box.scopeButton(Scope::subfolders)->toolTip(), QStringLiteral("Search Subfolders + ~/Library (ON by default)"));
    EXPECT_EQ(box.scopeButton(Scope::includeHidden)->toolTip(),
              QStringLiteral("Include Hidden Dotfiles & Cache/Build Folders"));
    EXPECT_EQ(box.scopeButton(Scope::contents)->toolTip(),
              QStringLiteral("Search Inside File Contents (or type content:term)"));
}

TEST(PaneSearchBoxModel, TheHiddenFilesButtonIsLitWhileHiddenFilesShowAndStillFlipsTheTab)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    PaneSearchBox box(*tree.modelSignals, 0);
    // The hidden-files button is the includeHidden scope button. Its icon and color are tested
    // rather than its visibility.
    VexoSymbolButton* hidden = box.scopeButton(Scope::includeHidden);
    // While showHiddenFiles is off, the button shows the slashed eye in the muted color, and that
    // symbol exists in the symbol set.
    EXPECT_EQ(hidden->symbolName(), QStringLiteral("eye.slash"));
    EXPECT_TRUE(VexoSymbols::contains(hidden->symbolName()));
    EXPECT_EQ(hidden->symbolColor(), VexoGlassTokens::textMuted());

    // Changing only the setting relights the button, so the box must listen for settings changes
    // as well as tab changes.
    tree.model->settings.modify([](TreskSettings& settings) { settings.showHiddenFiles = true; });
    EXPECT_EQ(hidden->symbolName(), QStringLiteral("eye.fill"));
    EXPECT_TRUE(VexoSymbols::contains(hidden->symbolName()));
    EXPECT_EQ(hidden->symbolColor(), vexo::app::TreskVisualStyle::cyanGlow());
    // Each click toggles the tab's searchIncludeHidden flag, first on and then off. The icon stays
    // eye.fill both times because the setting still shows hidden files, so the lit look follows
    // either source.
    hidden->click();
    EXPECT_TRUE(pane.activeTab().searchIncludeHidden);
    EXPECT_EQ(hidden->symbolName(), QStringLiteral("eye.fill"));
    hidden->click();
    EXPECT_FALSE(pane.activeTab().searchIncludeHidden);
    EXPECT_EQ(hidden->symbolName(), QStringLiteral("eye.fill"));
    // The box focuses no pane.
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
    tree.settle();
}

TEST(PaneSearchBoxModel, AScopeChangeRestartsTheSearchWithTheSameText)
{
    PaneTestTree tree;
    // Pane 0 is focused while the box serves pane 1, so the last check can show that the box never
    // moves focus.
    tree.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    tree.model->focusPane(0);
    tree.open(1, tree.projects);
    auto& pane = tree.model->pane(1);
    ShownSearchBox shown(tree, 1);
    PaneSearchBox& box = shown.box;
    // Subfolder search is on by default, so typing "needle" starts a recursive search. That search
    // ends with two matching entries.
    QTest::keyClicks(box.field(), "needle");
    tree.finishSearch();
    ASSERT_TRUE(pane.recursiveSearchResults().has_value());
    EXPECT_EQ(pane.visibleEntries().size(), 2u);
    EXPECT_EQ(box.scopeButton(Scope::subfolders)->symbolColor(), vexo::app::TreskVisualStyle::cyanGlow());

    // Turning subfolders off reruns the same text over the folder alone. The recursive results are
    // dropped and nothing in the folder itself matches, so the listing is empty.
    box.scopeButton(Scope::subfolders)->click();
    EXPECT_FALSE(pane.activeTab().searchSubfolders);
    tree.finishSearch();
    EXPECT_FALSE(pane.recursiveSearchResults().has_value());
    EXPECT_TRUE(pane.visibleEntries().empty());
    EXPECT_EQ(box.scopeButton(Scope::subfolders)->symbolColor(), VexoGlassTokens::textMuted());

    // Turning subfolders back on restarts the search at once, which is why isSearchingSubfolders
    // is already true before finishSearch. It returns the same two matches and leaves the query
    // text untouched.
    box.scopeButton(Scope::subfolders)->click();
    EXPECT_TRUE(pane.isSearchingSubfolders());
    tree.finishSearch();
    EXPECT_EQ(pane.visibleEntries().size(), 2u);
    EXPECT_EQ(pane.activeTab().filterQuery, "needle");
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
}

TEST(PaneSearchBoxModel, TheClearButtonFromTheFirstCharacterOn)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    ShownSearchBox shown(tree, 0);
    PaneSearchBox& box = shown.box;
    // A single character is enough to show the clear button. Backspacing to empty hides it again
    // and stores an empty query in the tab.
    QTest::keyClicks(box.field(), "n");
    EXPECT_TRUE(box.clearButton()->isVisibleTo(&box));
    QTest::keyClick(box.field(), Qt::Key_Backspace);
    EXPECT_FALSE(box.clearButton()->isVisibleTo(&box));
    EXPECT_EQ(pane.activeTab().filterQuery, "");

    // Typing a query starts a subfolder search at once. The clear button must stop that running
    // search, not only empty the text.
    QTest::keyClicks(box.field(), "needle");
    EXPECT_TRUE(pane.isSearchingSubfolders());
    box.clearButton()->click();
    EXPECT_FALSE(pane.isSearchingSubfolders());
    EXPECT_EQ(box.field()->text(), QString());
    EXPECT_EQ(pane.activeTab().filterQuery, "");
    EXPECT_FALSE(box.clearButton()->isVisibleTo(&box));
    EXPECT_FALSE(box.isLit());
    // The clear button carries no tooltip.
    EXPECT_EQ(box.clearButton()->toolTip(), QString());
    tree.settle();
}

TEST(PaneSearchBoxModel, ThePlaceholderNamesThePlaceInBothLanguages)
{
    // Each language gets its own tree, because the language is passed when the tree is built.
    for (const char* language : {"en", "tr"}) {
        PaneTestTree tree(language);
        PaneSearchBox box(*tree.modelSignals, 0);
        const bool english = std::string(language) == "en";
        tree.open(0, VirtualLocation::thisPC());
        // The This PC placeholder is checked only in English.
        if (english) {
            EXPECT_EQ(box.field()->placeholderText(), QStringLiteral("Search This PC…"));
        }
        // A folder's placeholder names its last path component, here Downloads, inside the
        // language's search phrase.
        tree.open(0, tree.home + "/Downloads");
        EXPECT_EQ(box.field()->placeholderText(),
                  english ? QStringLiteral("Search Downloads…") : QStringLiteral("Downloads içinde ara…"));
        EXPECT_EQ(box.scopeButton(Scope::contents)->toolTip(),
                  english ? QStringLiteral("Search Inside File Contents (or type content:term)")
                          : QStringLiteral("Dosya İçeriğinde Metin Ara (veya content:kelime yazın)"));
    }
}

TEST(PaneSearchBoxModel, TheFieldFollowsTheModelWithoutEchoAndKeepsTheCaret)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    // Subfolder search is turned off first, so typing filters only the folder itself and no
    // recursive search is involved.
    pane.updateSearchSubfolders(false);
    ShownSearchBox shown(tree, 0);
    QLineEdit* field = shown.box.field();

    // An edit in the middle: the caret stays after the letter typed.
    QTest::keyClicks(field, "nots");
    // The caret is placed after "not" and "e" is typed, giving "notes" with the caret at 4. If the
    // model's update were written back into the field, the text would be reset and the caret would
    // move.
    field->setCursorPosition(3);
    QTest::keyClicks(field, "e");
    EXPECT_EQ(pane.activeTab().filterQuery, "notes");
    EXPECT_EQ(field->text(), QStringLiteral("notes"));
    EXPECT_EQ(field->cursorPosition(), 4);
    tree.settle();
    // After settling, exactly one entry of the folder matches "notes".
    EXPECT_EQ(pane.visibleEntries().size(), 1u);

    // A second tab has its own query; switching shows it, switching back shows the first one's.
    const std::string first = pane.activeTabID();
    pane.addTab(VirtualLocation::local(tree.projects));
    tree.settle();
    // A new tab starts with an empty query. A filter set through the model with updateFilter
    // appears in the field, and selecting the first tab brings back "notes".
    EXPECT_EQ(field->text(), QString());
    pane.updateFilter("plan");
    EXPECT_EQ(field->text(), QStringLiteral("plan"));
    pane.selectTab(first);
    EXPECT_EQ(field->text(), QStringLiteral("notes"));

    // Navigation clears the query and the field with it.
    tree.open(0, tree.home);
    // Opening another folder resets the tab's query, and the field empties to match.
    EXPECT_EQ(pane.activeTab().filterQuery, "");
    EXPECT_EQ(field->text(), QString());
}

} // namespace
