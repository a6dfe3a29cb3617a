// The studio's layout (visible, active and opposite panes, focusing and cycling), the view presets, the
// settings toggles with their toasts, the open-sheet answer and the free-space text.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include "Support/StudioFixture.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::StudioFixture;

namespace {

// A model in the given layout whose home folder holds a file and a folder, listed, writes done.
struct LaidOut : StudioFixture {
    // Fixture files are created before start() so the first listing of home already holds a.txt
    // and folder. The language is written both into the persisted settings and through
    // VexoLanguages::setCurrent before start, so text built at start-up and later toasts use the
    // same language. settle() followed by lanes->flush() drains start-up work, so each test begins
    // with no pending writes; several tests rely on pendingWrites() being 0 after a no-op.
    explicit LaidOut(PaneLayoutMode mode, VexoLanguage language = VexoLanguage::en)
    {
        dir.makeFile("home/a.txt", "x");
        dir.makeFolder("home/folder");
        // Layout and language are read by start(), so they must be edited on this copy before it
        // is passed in.
        TreskPersistedState state = quietState();
        state.settings.defaultLayout = mode;
        state.settings.language = language;
        VexoLanguages::setCurrent(language);
        start(state);
        settle();
        // Without this flush, writes queued during start-up would still count in later
        // pendingWrites() checks.
        lanes->flush();
    }
};

} // namespace

// Each case builds a fresh quad fixture so no focus or layout state leaks between cases. Traced
// cases: active 3 going to dualHorizontal, which shows panes 0 and 1, falls back to 0. Active 1
// going to dualVertical stays 1. Active 2 going to single falls back to 0.
TEST(StudioLayout, LeavingQuadKeepsTheActivePaneOnlyWhenItIsStillShown)
{
    struct Case {
        int active;
        PaneLayoutMode to;
        int expected;
    };
    const Case cases[] = {
        {3, PaneLayoutMode::dualHorizontal, 0},
        {1, PaneLayoutMode::dualVertical, 1},
        {2, PaneLayoutMode::single, 0},
        {0, PaneLayoutMode::single, 0},
    };
    for (const Case& c : cases) {
        // Focus is set, settled and flushed before the layout change, so any tile write from
        // focusing is gone before the write counts are checked.
        LaidOut fixture(PaneLayoutMode::quad);
        TreskStudioViewModel& model = *fixture.model;
        model.focusPane(c.active);
        fixture.settle();
        fixture.lanes->flush();
        // The snapshot taken after focusing lets the check below prove that setLayoutMode leaves
        // the inspector alone even when it moves the active pane.
        const std::optional<FileEntry> inspected = *model.inspectedEntry;

        model.setLayoutMode(c.to);
        EXPECT_EQ(*model.activePaneIndex, c.expected);
        EXPECT_EQ(*model.inspectedEntry, inspected) << "the inspector is not refreshed";
        // The visible count follows the new mode, for example 4 in quad down to 2 in
        // dualHorizontal.
        EXPECT_EQ(model.visiblePanes().size(), static_cast<std::size_t>(paneCount(c.to)));
        EXPECT_FALSE(model.toastMessage->has_value());
        // The layout is saved through the lanes, so readState() only sees it after the pending
        // writes finish.
        model.waitForPendingWrites();
        EXPECT_EQ(fixture.readState()->settings.defaultLayout, c.to) << "saved as the next start's layout";
    }
}

// Visible panes are always the leading ids 0..n-1 for the mode. The opposite pane is the other of
// 0 and 1 in both dual modes. In quad, active 0 gives 1 and active 3 gives 0. single has none.
TEST(StudioLayout, VisibleAndOppositePanesForEachMode)
{
    struct Case {
        PaneLayoutMode mode;
        int active;
        std::vector<int> visible;
        std::optional<int> opposite;
    };
    const Case cases[] = {
        {PaneLayoutMode::single, 0, {0}, std::nullopt},
        {PaneLayoutMode::dualHorizontal, 0, {0, 1}, 1},
        {PaneLayoutMode::dualHorizontal, 1, {0, 1}, 0},
        {PaneLayoutMode::dualVertical, 1, {0, 1}, 0},
        {PaneLayoutMode::quad, 0, {0, 1, 2, 3}, 1},
        {PaneLayoutMode::quad, 3, {0, 1, 2, 3}, 0},
    };
    LaidOut fixture(PaneLayoutMode::quad);
    TreskStudioViewModel& model = *fixture.model;
    for (const Case& c : cases) {
        // Assigning the published values directly skips setLayoutMode, so no clamping or focus
        // fix-up runs and only the getters are exercised.
        model.layoutMode = c.mode;
        model.activePaneIndex = c.active;
        std::vector<int> visible;
        for (const TreskPaneState* pane : model.visiblePanes()) {
            visible.push_back(pane->id());
        }
        EXPECT_EQ(visible, c.visible);
        const TreskPaneState* opposite = model.targetOppositePane();
        EXPECT_EQ(opposite ? std::optional<int>(opposite->id()) : std::nullopt, c.opposite)
            << rawValue(c.mode) << " " << c.active;
    }

    // An index no operation here sets still names a pane: the clamp is to the four panes.
    model.layoutMode = PaneLayoutMode::single;
    // activePane() clamps to the four panes whatever the layout, so 7 gives pane 3 and -2 gives
    // pane 0, even though single shows only pane 0.
    model.activePaneIndex = 7;
    EXPECT_EQ(model.activePane().id(), 3);
    model.activePaneIndex = -2;
    EXPECT_EQ(model.activePane().id(), 0);
}

TEST(StudioLayout, FocusingOutsideTheShownPanesDoesNothingAndInsideAlwaysRefreshes)
{
    LaidOut fixture(PaneLayoutMode::dualHorizontal);
    TreskStudioViewModel& model = *fixture.model;
    // A selection in pane 0 gives the later refocus something to inspect.
    model.pane(0).selectMatchingPattern("a.txt");
    fixture.settle();
    fixture.lanes->flush();
    // Clearing the inspector makes any re-inspection by focusPane visible.
    model.inspectedEntry = std::nullopt;
    int announcements = 0;
    // The observer counts only activePaneIndex changes. The token is held in a named variable for
    // the whole test.
    const ObserverToken observing =
        model.addObserver([&](StudioProperty property) { announcements += property == StudioProperty::activePaneIndex; });

    // In dualHorizontal only panes 0 and 1 are shown, so the hidden pane 2, the out-of-range 4 and
    // the negative -1 are all ignored.
    for (int index : {2, -1, 4}) {
        model.focusPane(index);
    }
    EXPECT_EQ(announcements, 0);
    EXPECT_FALSE(model.inspectedEntry->has_value()) << "nothing inspected";
    EXPECT_EQ(fixture.lanes->pendingWrites(), 0u) << "no tile published";

    // The pane already active: every click and selection change inside it lands here, and none is news.
    model.focusPane(0);
    EXPECT_EQ(announcements, 0);
    EXPECT_FALSE(model.inspectedEntry->has_value()) << "not inspected again";
    EXPECT_EQ(fixture.lanes->pendingWrites(), 0u) << "no tile published";

    // Another pane: announced, its selection inspected (nothing selected clears the inspector), the tile
    // published for what it shows.
    model.inspectedEntry = StudioFixture::entryAt(fixture.home + "/a.txt");
    model.focusPane(1);
    EXPECT_EQ(announcements, 1);
    EXPECT_FALSE(model.inspectedEntry->has_value());
    // Pane 0 still holds its a.txt selection, so focusing it again inspects that entry.
    model.focusPane(0);
    EXPECT_EQ(announcements, 2);
    ASSERT_TRUE(model.inspectedEntry->has_value());
    EXPECT_EQ((*model.inspectedEntry)->name(), "a.txt");
}

TEST(StudioLayout, CyclingGoesRoundTheShownPanes)
{
    LaidOut quad(PaneLayoutMode::quad);
    std::vector<int> order;
    // Starting from pane 0 in quad, five cycles wrap 1, 2, 3 and then back to 0 and 1.
    for (int step = 0; step < 5; ++step) {
        quad.model->cycleActivePane();
        order.push_back(*quad.model->activePaneIndex);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0, 1}));

    // With one shown pane, cycling stays on pane 0 and skips the refocus work: nothing is
    // inspected and no tile is written.
    LaidOut single(PaneLayoutMode::single);
    TreskStudioViewModel& model = *single.model;
    model.pane(0).selectMatchingPattern("a.txt");
    single.settle();
    single.lanes->flush();
    model.inspectedEntry = std::nullopt;
    model.cycleActivePane();
    EXPECT_EQ(*model.activePaneIndex, 0);
    EXPECT_FALSE(model.inspectedEntry->has_value()) << "the only pane stays as it was";
    EXPECT_EQ(single.lanes->pendingWrites(), 0u) << "no tile republished";
}

TEST(StudioLayout, ViewPresetsSetTheActivePaneAndTheDefaults)
{
    // Pane 1 is focused so the presets can be shown to touch only the active pane, while also
    // writing the defaults into settings.
    LaidOut fixture(PaneLayoutMode::dualHorizontal);
    TreskStudioViewModel& model = *fixture.model;
    model.focusPane(1);
    struct Step {
        ExplorerViewPreset preset;
        ViewDisplayMode mode;
        bool compact;
        double iconSize;
    };
    // Only the icon presets set gridIconSize: 96, then 68 and 132. compactList, details and
    // columns keep the previous size, for example columns after extraLargeIcons stays at 132.
    // compactRowDensity is true only for compactList.
    const Step steps[] = {
        {ExplorerViewPreset::largeIcons, ViewDisplayMode::grid, false, 96},
        {ExplorerViewPreset::compactList, ViewDisplayMode::list, true, 96},
        {ExplorerViewPreset::details, ViewDisplayMode::list, false, 96},
        {ExplorerViewPreset::mediumIcons, ViewDisplayMode::grid, false, 68},
        {ExplorerViewPreset::extraLargeIcons, ViewDisplayMode::grid, false, 132},
        {ExplorerViewPreset::columns, ViewDisplayMode::columns, false, 132},
    };
    const ViewDisplayMode otherPane = model.pane(0).activeTab().viewMode;
    for (const Step& step : steps) {
        // The revision must rise after each preset so the pane's table is redrawn.
        const std::int64_t revision = model.pane(1).tableRevision();
        model.applyExplorerViewPreset(step.preset);
        EXPECT_EQ(model.pane(1).activeTab().viewMode, step.mode) << rawValue(step.preset);
        EXPECT_EQ(model.settings->defaultViewMode, step.mode);
        EXPECT_EQ(model.settings->compactRowDensity, step.compact) << rawValue(step.preset);
        EXPECT_EQ(model.settings->gridIconSize, step.iconSize) << rawValue(step.preset);
        EXPECT_GT(model.pane(1).tableRevision(), revision);
        EXPECT_EQ(model.pane(0).activeTab().viewMode, otherPane);
    }
    model.waitForPendingWrites();
    // Only the last preset, columns, remains in the saved defaults.
    EXPECT_EQ(fixture.readState()->settings.defaultViewMode, ViewDisplayMode::columns);
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(StudioLayout, ToggleToastsComeAfterTheSaveInTheSettingsLanguage)
{
    struct Case {
        VexoLanguage language;
        // Member pointers let one loop drive either toggle against the setting it flips.
        void (TreskStudioViewModel::*toggle)();
        bool TreskSettings::*setting;
        std::string onText;
        std::string offText;
    };
    const Case cases[] = {
        {VexoLanguage::en, &TreskStudioViewModel::toggleHiddenFiles, &TreskSettings::showHiddenFiles,
         "Showing hidden dotfiles", "Hiding dotfiles"},
        {VexoLanguage::tr, &TreskStudioViewModel::toggleHiddenFiles, &TreskSettings::showHiddenFiles,
         "Gizli dosyalar gösteriliyor", "Gizli dosyalar gizlendi"},
        {VexoLanguage::en, &TreskStudioViewModel::toggleItemCheckboxes, &TreskSettings::showItemCheckboxes,
         "Item checkboxes enabled", "Item checkboxes hidden"},
        {VexoLanguage::tr, &TreskStudioViewModel::toggleItemCheckboxes, &TreskSettings::showItemCheckboxes,
         "Seçim kutucukları açıldı", "Seçim kutucukları gizlendi"},
    };
    // The fixture starts with each setting off, because the first toggle must produce onText.
    for (const Case& c : cases) {
        LaidOut fixture(PaneLayoutMode::dualHorizontal, c.language);
        TreskStudioViewModel& model = *fixture.model;
        std::vector<std::size_t> writesAtToast;
        // The observer records the pending write count at the moment a non-empty toast appears. A
        // count of 1 means the save was already queued when the toast fired.
        const ObserverToken observing = model.addObserver([&](StudioProperty property) {
            if (property == StudioProperty::toastMessage && model.toastMessage->has_value()) {
                writesAtToast.push_back(fixture.lanes->pendingWrites());
            }
        });
        for (const std::string& expected : {c.onText, c.offText}) {
            (model.*c.toggle)();
            EXPECT_EQ(model.toastMessage->value_or(""), expected);
            EXPECT_FALSE(*model.toastIsError);
            // Draining the writes between toggles brings the count back to 0, which is why each
            // toast sees exactly 1.
            model.waitForPendingWrites();
            EXPECT_EQ(fixture.readState()->settings.*c.setting, model.settings.get().*c.setting);
        }
        // Both toggles must have queued their save before setting the toast.
        EXPECT_EQ(writesAtToast, (std::vector<std::size_t>{1, 1})) << "saved before the toast";
    }
}

TEST(StudioLayout, HiddenFilesReloadTheShownPanesAndRerunOnlyRealFilters)
{
    LaidOut fixture(PaneLayoutMode::dualHorizontal);
    // .hidden is created after start, so only the reload triggered by the toggle can list it.
    fixture.dir.makeFile("home/.hidden", "x");
    TreskStudioViewModel& model = *fixture.model;
    // Pane 0's filter is only whitespace, while pane 1's "zz" is a real filter.
    model.pane(0).modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].filterQuery = " \t\n "; });
    model.pane(1).modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].filterQuery = "zz"; });
    std::array<int, 4> tabWrites{};
    std::vector<ObserverToken> observing;
    for (int id = 0; id < 4; ++id) {
        // id is captured by value so each observer counts its own pane's tab writes in its own
        // slot.
        observing.push_back(model.pane(id).addObserver([&tabWrites, id](PaneProperty property) {
            tabWrites[static_cast<std::size_t>(id)] += property == PaneProperty::tabs;
        }));
    }

    model.toggleHiddenFiles();
    EXPECT_TRUE(model.pane(0).isLoading());
    EXPECT_TRUE(model.pane(1).isLoading());
    EXPECT_FALSE(model.pane(2).isLoading()) << "hidden panes wait until shown";
    // Only pane 1's tabs are rewritten to re-run its filter. Pane 0's blank filter is not re-run
    // and its text is kept as it was.
    EXPECT_EQ(tabWrites, (std::array<int, 4>{0, 1, 0, 0})) << "only the non-blank filter runs again";
    EXPECT_EQ(model.pane(0).activeTab().filterQuery, " \t\n ");
    fixture.settle();
    const auto names = StudioFixture::names(model.pane(0).visibleEntries());
    // Pane 0 has no real filter, so after settling the newly shown dotfile appears in its listing.
    EXPECT_NE(std::find(names.begin(), names.end(), ".hidden"), names.end());
}

TEST(StudioLayout, FoldersFirstReachesHiddenPanesCheckboxesAndSizeBarsOnlyShownOnes)
{
    LaidOut fixture(PaneLayoutMode::single);
    TreskStudioViewModel& model = *fixture.model;
    // An extra tab in hidden pane 3 shows that the folders-first change reaches every tab of every
    // pane, shown or not.
    model.pane(3).addTab(VirtualLocation::thisPC());
    ASSERT_TRUE(model.settings->foldersAlwaysFirst);

    model.toggleFoldersFirst();
    for (int id = 0; id < 4; ++id) {
        for (const TreskTabItem& tab : model.pane(id).tabs()) {
            EXPECT_FALSE(tab.sort.foldersFirst) << id;
        }
    }
    EXPECT_FALSE(model.toastMessage->has_value());
    // With folders-first off and name sorting, a.txt now comes before folder without any reload.
    EXPECT_EQ(StudioFixture::names(model.pane(0).visibleEntries()).front(), "a.txt") << "re-sorted at once";

    // Each of these toggles bumps the shown pane's revision by exactly one and leaves hidden pane
    // 1 untouched.
    for (auto toggle : {&TreskStudioViewModel::toggleItemCheckboxes, &TreskStudioViewModel::toggleSizeBars}) {
        const std::int64_t shown = model.pane(0).tableRevision();
        const std::int64_t hidden = model.pane(1).tableRevision();
        (model.*toggle)();
        EXPECT_EQ(model.pane(0).tableRevision(), shown + 1);
        EXPECT_EQ(model.pane(1).tableRevision(), hidden);
    }
    model.waitForPendingWrites();
    const TreskSettings saved = fixture.readState()->settings;
    // Each setting was flipped once: folders-first from on to off, checkboxes from off to on, and
    // size bars from on to off.
    EXPECT_FALSE(saved.foldersAlwaysFirst);
    EXPECT_TRUE(saved.showItemCheckboxes);
    EXPECT_FALSE(saved.showRelativeSizeBars);
}

TEST(StudioLayout, AnyOpenSheetCounts)
{
    LaidOut fixture(PaneLayoutMode::dualHorizontal);
    TreskStudioViewModel& model = *fixture.model;
    EXPECT_FALSE(model.hasAnySheetOpen());
    // Each flag is raised alone and lowered again, so every one of the nine must count on its own.
    const std::vector<Published<bool>*> flags = {
        &model.showBatchRenameSheet, &model.showDirectoryDiffSheet, &model.showNewFileSheet,
        &model.showSaveWorkspaceSheet, &model.showSettingsSheet, &model.showPropertiesSheet,
        &model.showSelectPatternSheet, &model.showQuickJumpSheet, &model.showConnectServerSheet,
    };
    for (Published<bool>* flag : flags) {
        *flag = true;
        EXPECT_TRUE(model.hasAnySheetOpen());
        *flag = false;
    }
    // A rename target, a conflict transfer or a quick-edit document also counts as an open sheet,
    // even when it is only default-constructed.
    model.renameTargetEntry = StudioFixture::entryAt(fixture.home + "/a.txt");
    EXPECT_TRUE(model.hasAnySheetOpen());
    model.renameTargetEntry = std::nullopt;
    model.pendingConflictTransfer = PendingConflictTransfer{};
    EXPECT_TRUE(model.hasAnySheetOpen());
    model.pendingConflictTransfer = std::nullopt;
    model.quickEditDocument = LoadedQuickDocument{};
    EXPECT_TRUE(model.hasAnySheetOpen());
    model.quickEditDocument = std::nullopt;
    EXPECT_FALSE(model.hasAnySheetOpen());
}

TEST(StudioLayout, FreeSpaceIsReadOffTheMainThreadForLocalFoldersOnly)
{
    // Turkish is used so the free-space text ends with " boş". The home folder's reading already
    // arrived during the fixture's settle.
    LaidOut fixture(PaneLayoutMode::dualHorizontal, VexoLanguage::tr);
    TreskStudioViewModel& model = *fixture.model;
    const std::optional<std::string> shown = model.freeSpaceTextForActivePane();
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->ends_with(" boş")) << *shown;

    // A new folder: nothing until its reading arrives from the utility lane.
    model.pane(0).navigate(VirtualLocation::local(fixture.home + "/folder"), true);
    EXPECT_FALSE(model.freeSpaceTextForActivePane().has_value());
    int notices = 0;
    const ObserverToken observing =
        model.addObserver([&](StudioProperty property) { notices += property == StudioProperty::freeSpaceForActivePane; });
    // runJob returning true proves a read was queued on the utility lane. settle() then delivers
    // the result, producing exactly one notice.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::utility));
    fixture.settle();
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(model.freeSpaceTextForActivePane().has_value());
    EXPECT_TRUE(model.freeSpaceTextForActivePane()->ends_with(" boş"));

    // This PC is not a local folder, so no free-space text is shown.
    model.pane(0).navigate(VirtualLocation::thisPC(), true);
    fixture.settle();
    EXPECT_FALSE(model.freeSpaceTextForActivePane().has_value());
}
