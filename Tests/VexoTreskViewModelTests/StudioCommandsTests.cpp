// vexotresk:// URL commands and suite bus commands: what each navigates, selects and opens, and that a
// command from another program never opens, renames, syncs or writes anything.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"

using namespace vexo::viewmodel;
using namespace std::chrono_literals;
using vexo::viewmodel::test::StudioFixture;

namespace {

// home/work holds a folder with two files, a file, a FIFO and links; the model starts in the single layout
// with pane 0 on Documents.
struct CommandsFixture : StudioFixture {
    // Member initializers run in declaration order before the constructor body, so work and docs
    // exist before the files and links inside them are made.
    std::string work = dir.makeFolder("home/work");
    std::string docs = dir.makeFolder("home/work/docs");
    std::string file = dir.makeFile("home/work/file.txt", "file");
    // Counts calls of onOpenStudioRequested, the model's request to bring the window forward;
    // tests compare it before and after a command.
    int openStudioCalls = 0;

    CommandsFixture()
    {
        dir.makeFile("home/work/docs/a.txt", "a");
        dir.makeFile("home/work/docs/b.txt", "b");
        dir.makeFifo("home/work/fifo");
        // Link targets are relative, so they resolve inside home/work; dangling names a path that
        // no test creates.
        dir.makeSymlink("home/work/linkdir", "docs");
        dir.makeSymlink("home/work/linkfile", "file.txt");
        dir.makeSymlink("home/work/dangling", "missing");
        TreskPersistedState state = quietState();
        // The single layout leaves only pane 0 shown, so any switch to two panes seen later comes
        // from a command.
        state.settings.defaultLayout = PaneLayoutMode::single;
        start(state);
        // Installed after start and before settle, so the counter starts at zero and counts only
        // the requests that follow.
        model->onOpenStudioRequested = [this] { ++openStudioCalls; };
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }

    std::optional<std::string> shownFolder(int index) const { return model->pane(index).currentLocalDirectory(); }

    // Copies the active pane's selected IDs, which tests compare with full paths, in the
    // container's own order; every expectation has at most one element, so that order never
    // matters.
    std::vector<std::string> selected() const
    {
        const auto& ids = model->activePane().selectedIDs();
        return {ids.begin(), ids.end()};
    }

    // Every envelope carries the same fixed id and names this program as both source and target,
    // so only kind and payload differ between commands.
    static VexoSuiteCommandEnvelope envelope(VexoSuiteCommandKind kind, std::optional<std::string> payload)
    {
        VexoSuiteCommandEnvelope command;
        command.id = "5B0F8A52-1D2C-4C55-9D3E-000000000001";
        command.sourceApp = VexoSuiteApp::vexoTresk;
        command.targetApp = VexoSuiteApp::vexoTresk;
        command.kind = kind;
        command.payload = std::move(payload);
        return command;
    }
};

// Everything about each item below `root` that a write could change: kind, mode, size, time, bytes of
// files, targets of links. FIFOs are looked at, never opened.
std::map<std::string, std::string> snapshot(const std::string& root)
{
    std::map<std::string, std::string> items;
    // recursive_directory_iterator does not follow directory links by default, so linkdir is
    // recorded once as a link and docs is listed only under its own path.
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = item.path().string();
        // lstat describes each link itself, not what it points to, so the dangling link is still
        // recorded; the FIFO is only stat'ed here.
        struct stat info {};
        ::lstat(path.c_str(), &info);
        std::ostringstream record;
        // Modification time down to nanoseconds, so even a same-second rewrite that keeps the
        // bytes and size changes the record.
        record << info.st_mode << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec;
        if (S_ISREG(info.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            // Streams the whole file into the record, so any change to its bytes makes the two
            // snapshots differ.
            record << ' ' << in.rdbuf();
        } else if (S_ISLNK(info.st_mode)) {
            record << " -> " << std::filesystem::read_symlink(item.path()).string();
        }
        // Keyed by path in a std::map, so two snapshots compare equal whatever order the iterator
        // visits entries in.
        items[path] = record.str();
    }
    return items;
}

// "~root" is expanded through the user database, like any "~name".
std::string rootHome()
{
    const passwd* entry = ::getpwnam("root");
    // Without a root entry the unexpanded text is kept, and the expectation becomes the payload
    // itself.
    return entry && entry->pw_dir ? entry->pw_dir : "~root";
}

} // namespace

TEST(StudioURLCommands, CommandsApplyInTheOrderTheyCameWhateverTheLookupsTake)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    fixture.settle();

    // Two opens and a reveal; the second open's lookup ends first, the reveal needs none.
    model.handleURLCommand(TreskURLCommand::open(fixture.docs));
    // Each open starts one lookup on the userInitiated lane; the reveal starts none, which is why
    // two jobs are pending.
    model.handleURLCommand(TreskURLCommand::open(fixture.work));
    model.handleURLCommand(TreskURLCommand::reveal(fixture.file));
    ASSERT_EQ(fixture.lanes->pending(Lane::userInitiated), 2u);
    // Runs the job at index 1, the lookup for work, ahead of the one for docs, so the later
    // command's answer is ready first.
    ASSERT_TRUE(fixture.lanes->runJob(Lane::userInitiated, 1));
    fixture.executor->runUntilIdle();
    EXPECT_NE(fixture.shownFolder(0), fixture.work) << "the later open waits for the earlier one";
    // Runs the docs lookup and everything after it; only then may the work open, and after it the
    // reveal, be applied.
    fixture.settle();
    EXPECT_EQ(fixture.shownFolder(0), fixture.work);
    // Newest first: work is at the front because it was opened after docs, whatever order the
    // lookups ended in.
    const std::vector<std::string>& recent = *model.recentFolderPaths;
    ASSERT_GE(recent.size(), 2u);
    EXPECT_EQ(recent[0], fixture.work);
    EXPECT_EQ(recent[1], fixture.docs);
    EXPECT_EQ(fixture.selected(), std::vector<std::string>{fixture.file});
}

TEST(StudioURLCommands, OpenShowsAFolderOrAFilesFolderWithTheFileSelected)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();

    model.handleURLCommand(TreskURLCommand::open(fixture.docs));
    fixture.settle();
    // One request to bring the window forward per URL command.
    EXPECT_EQ(fixture.openStudioCalls, 1);
    EXPECT_EQ(fixture.shownFolder(0), fixture.docs);
    EXPECT_TRUE(fixture.selected().empty());
    EXPECT_EQ(model.recentFolderPaths->front(), fixture.docs);
    fixture.settle();

    // The path is standardized before it is selected.
    model.handleURLCommand(TreskURLCommand::open(fixture.docs + "/../file.txt"));
    fixture.settle();
    EXPECT_EQ(fixture.shownFolder(0), fixture.work);
    EXPECT_EQ(fixture.selected(), std::vector<std::string>{fixture.file});
    EXPECT_EQ(model.recentFolderPaths->front(), fixture.work);
    // The previous folder was pushed onto the tab's history when the file's folder was shown.
    EXPECT_EQ(model.pane(0).activeTab().backStack.back(), VirtualLocation::local(fixture.docs));
    fixture.settle();
    ASSERT_TRUE(model.activePane().primarySelectedEntry().has_value()) << "kept once the listing arrived";
    EXPECT_EQ(model.activePane().primarySelectedEntry()->url(), fixture.file);

    // A link to a folder is opened as the folder it leads to.
    model.handleURLCommand(TreskURLCommand::open(fixture.work + "/linkdir"));
    fixture.settle();
    // The pane keeps the link's own path rather than the docs path it resolves to.
    EXPECT_EQ(fixture.shownFolder(0), fixture.work + "/linkdir");
    EXPECT_TRUE(fixture.selected().empty());
    // Opening only navigates; nothing is handed to the workspace to launch.
    EXPECT_TRUE(fixture.ports.workspace->calls.empty());
}

TEST(StudioURLCommands, RevealSelectsEvenAFolderInItsParent)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.handleURLCommand(TreskURLCommand::reveal(fixture.docs));
    // Checked before settle: the parent folder and the selection are set at once, while the entry
    // itself needs the listing.
    EXPECT_EQ(fixture.shownFolder(0), fixture.work);
    EXPECT_EQ(fixture.selected(), std::vector<std::string>{fixture.docs});
    fixture.settle();
    ASSERT_TRUE(model.activePane().primarySelectedEntry().has_value());
    EXPECT_EQ(model.activePane().primarySelectedEntry()->url(), fixture.docs);
}

TEST(StudioURLCommands, DualAndDiffFromQuadSetPanesZeroAndOneWithoutRecentFolders)
{
    // Each command runs on a fresh fixture, so the dual case's state does not feed the diff case.
    for (const bool diff : {false, true}) {
        CommandsFixture fixture;
        TreskStudioViewModel& model = fixture.studio();
        // Quad with pane 3 focused, so the test can see the layout drop to two panes and the focus
        // move back to pane 0.
        model.setLayoutMode(PaneLayoutMode::quad);
        model.focusPane(3);
        fixture.settle();
        // A copy, not a reference, so the later comparison is against the list as it was before
        // the command.
        const std::vector<std::string> recent = *model.recentFolderPaths;

        // The panes show other folders: a comparison asks first (answered yes here).
        fixture.ports.alerts->answers = {true};
        model.handleURLCommand(diff ? TreskURLCommand::diff(fixture.docs, fixture.work)
                                    : TreskURLCommand::dual(fixture.docs, fixture.work));
        // Only diff asks its question; dual navigates without one.
        EXPECT_EQ(fixture.ports.alerts->asked.size(), diff ? 1u : 0u);
        EXPECT_EQ(*model.layoutMode, PaneLayoutMode::dualHorizontal);
        EXPECT_EQ(fixture.shownFolder(0), fixture.docs);
        EXPECT_EQ(fixture.shownFolder(1), fixture.work);
        EXPECT_EQ(*model.activePaneIndex, 0);
        // Neither command records its folders as recent folders.
        EXPECT_EQ(*model.recentFolderPaths, recent);
        EXPECT_EQ(*model.showDirectoryDiffSheet, diff);
        fixture.settle();
        // The report exists only after settle, because the scan runs off the command's own call.
        EXPECT_EQ(model.diffReport->has_value(), diff);
        if (diff) {
            EXPECT_EQ((*model.diffReport)->leftRoot, fixture.docs);
            EXPECT_EQ((*model.diffReport)->rightRoot, fixture.work);
        }
    }
}

TEST(StudioURLCommands, ADiffOfFoldersThePanesDoNotShowAsksBeforeItScans)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const PaneLayoutMode layout = *model.layoutMode;
    const std::optional<std::string> shown = fixture.shownFolder(0);

    // Declined: nothing moves, nothing is compared, no sheet.
    fixture.ports.alerts->answers = {false};
    // "/" is shown in no pane, so the command has to ask before it scans.
    model.handleURLCommand(TreskURLCommand::diff("/", fixture.work));
    fixture.settle();
    ASSERT_EQ(fixture.ports.alerts->asked.size(), 1u);
    EXPECT_EQ(fixture.ports.alerts->asked[0].message, "Compare these folders?");
    // The informative text is the left and right paths joined by a newline.
    EXPECT_EQ(fixture.ports.alerts->asked[0].informativeText, "/\n" + fixture.work);
    EXPECT_EQ(fixture.ports.alerts->asked[0].firstButton, "Compare");
    EXPECT_EQ(*model.layoutMode, layout);
    EXPECT_EQ(fixture.shownFolder(0), shown);
    EXPECT_FALSE(*model.showDirectoryDiffSheet);
    EXPECT_FALSE(model.diffReport->has_value());

    // The panes already show both folders: no question.
    model.handleURLCommand(TreskURLCommand::dual(fixture.docs, fixture.work));
    // After dual, pane 0 shows docs and pane 1 shows work, so the diff that follows names folders
    // the panes already show.
    fixture.settle();
    model.handleURLCommand(TreskURLCommand::diff(fixture.docs, fixture.work));
    fixture.settle();
    // Still the one question from the declined diff.
    EXPECT_EQ(fixture.ports.alerts->asked.size(), 1u);
    EXPECT_TRUE(*model.showDirectoryDiffSheet);
}

TEST(StudioURLCommands, AMissingItemIsNeitherSelectedNorARecentFolder)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.handleURLCommand(TreskURLCommand::open(fixture.work));
    fixture.settle();
    const std::vector<std::string> recent = *model.recentFolderPaths;

    // A file that is not there: its folder is shown, and a selection holds only rows that are shown.
    model.handleURLCommand(TreskURLCommand::open(fixture.work + "/missing.txt"));
    // The file is missing, but its folder exists and is shown.
    fixture.settle();
    EXPECT_EQ(fixture.shownFolder(0), fixture.work);
    EXPECT_TRUE(fixture.selected().empty());
    EXPECT_FALSE(model.activePane().primarySelectedEntry().has_value());
    // Reveals inside docs, which exists; this is how docs reaches the front of the recent list
    // checked at the end.
    model.handleURLCommand(TreskURLCommand::reveal(fixture.docs + "/gone.txt"));
    fixture.settle();
    EXPECT_TRUE(fixture.selected().empty());

    // A folder that is not there is no recent folder.
    model.handleURLCommand(TreskURLCommand::open(fixture.work + "/nowhere/missing.txt"));
    // Neither the file nor its folder exists, but the pane still moves to the named folder.
    fixture.settle();
    EXPECT_EQ(fixture.shownFolder(0), fixture.work + "/nowhere");
    EXPECT_TRUE(fixture.selected().empty()) << "a folder that could not be listed shows no rows to select";
    model.handleURLCommand(TreskURLCommand::batchRename(fixture.work + "/nowhere"));
    fixture.settle();
    for (const std::string& path : *model.recentFolderPaths) {
        EXPECT_EQ(path.find("nowhere"), std::string::npos) << path;
    }
    // Neither the missing folder nor the batch rename on it displaced docs, which the reveal of
    // docs/gone.txt recorded.
    EXPECT_EQ(model.recentFolderPaths->front(), fixture.docs);
    (void)recent;
}

TEST(StudioURLCommands, BatchRenameOpensItsSheetAQuarterSecondLaterOnTheFreshFolder)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    model.handleURLCommand(TreskURLCommand::batchRename(fixture.docs));
    // The folder is shown at once; only the sheet waits.
    EXPECT_EQ(fixture.shownFolder(0), fixture.docs);
    fixture.settle();
    EXPECT_EQ(model.recentFolderPaths->front(), fixture.docs);
    // At 249 ms the sheet is still closed and at 250 ms it is open, so the delay is exactly a
    // quarter second.
    fixture.executor->advance(249ms);
    fixture.settle();
    EXPECT_FALSE(*model.showBatchRenameSheet);
    fixture.executor->advance(1ms);
    fixture.settle();
    EXPECT_TRUE(*model.showBatchRenameSheet);
    std::vector<std::string> targets;
    // Targets come from the fresh listing of docs: its two files, in this order.
    for (const FileEntry& entry : *model.batchRenameTargets) {
        targets.push_back(entry.name());
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(StudioURLCommands, ASmartGroupIsShownButNotRecorded)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::vector<std::string> recent = *model.recentFolderPaths;
    model.handleURLCommand(TreskURLCommand::smartGroup(SmartGroupKind::screenshots));
    // Checked without settle: the smart group is shown at once, and since it is not a local folder
    // nothing is recorded.
    EXPECT_EQ(model.pane(0).currentLocation(), VirtualLocation::smartGroup(SmartGroupKind::screenshots));
    EXPECT_EQ(*model.recentFolderPaths, recent);
}

TEST(StudioSuiteCommands, PayloadsAreExpandedAndEmptyOnesOnlyBringTheWindowForward)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::optional<std::string> before = fixture.shownFolder(0);

    // Both a missing payload and an empty string count as no payload.
    for (const std::optional<std::string>& empty : {std::optional<std::string>(), std::optional<std::string>("")}) {
        model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskOpenPath, empty));
        fixture.settle();
        model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskRevealPath, empty));
    }
    // Two kinds times two empty payloads, one request each, and no navigation.
    EXPECT_EQ(fixture.openStudioCalls, 4);
    EXPECT_EQ(fixture.shownFolder(0), before);

    struct Case {
        std::string payload;
        std::string folder;
    };
    // Each "~" form is expanded; a trailing slash is dropped, so "~/work/docs/" shows the same
    // folder as docs.
    const Case cases[] = {
        {"~/work", fixture.work},
        {"~/work/docs/", fixture.docs},
        {"~", fixture.home},
        {"~root", rootHome()},
    };
    for (const Case& c : cases) {
        fixture.openStudioCalls = 0;
        model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskOpenPath, c.payload));
        fixture.settle();
        EXPECT_EQ(fixture.shownFolder(0), c.folder) << c.payload;
        EXPECT_EQ(fixture.openStudioCalls, 2) << "once for the envelope, once for the open it becomes";
    }

    // Checked without settle: the reveal shows the parent and selects the file at once.
    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskRevealPath, "~/work/file.txt"));
    EXPECT_EQ(fixture.shownFolder(0), fixture.work);
    EXPECT_EQ(fixture.selected(), std::vector<std::string>{fixture.file});
}

TEST(StudioSuiteCommands, APathHoldingANulIsDroppedWhole)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::optional<std::string> before = fixture.shownFolder(0);
    const std::vector<std::string> recent = *model.recentFolderPaths;
    const PaneLayoutMode layout = *model.layoutMode;
    // The length-taking constructor keeps the NUL and the "/etc" after it, giving a five-character
    // tail; a C-string would stop at the NUL.
    const std::string cut = fixture.work + std::string("\0/etc", 5);
    // The path goes through open, reveal and dual pane, each kind that takes one.
    for (const auto kind : {VexoSuiteCommandKind::treskOpenPath, VexoSuiteCommandKind::treskRevealPath,
                            VexoSuiteCommandKind::treskOpenDualPane}) {
        model.handleSuiteCommand(CommandsFixture::envelope(kind, cut));
    }
    fixture.settle();
    // Unlike an empty payload, a path with a NUL does not even bring the window forward.
    EXPECT_EQ(fixture.openStudioCalls, 0);
    EXPECT_EQ(fixture.shownFolder(0), before);
    EXPECT_EQ(*model.recentFolderPaths, recent);
    EXPECT_EQ(*model.layoutMode, layout);
}

TEST(StudioSuiteCommands, DualPaneSwitchesLayoutEvenWithoutAPayload)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const std::optional<std::string> paneOne = fixture.shownFolder(1);
    const std::optional<std::string> paneZero = fixture.shownFolder(0);

    // An empty payload still switches to two panes but moves neither of them.
    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskOpenDualPane, ""));
    EXPECT_EQ(*model.layoutMode, PaneLayoutMode::dualHorizontal);
    EXPECT_EQ(fixture.shownFolder(0), paneZero);

    model.focusPane(1);
    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskOpenDualPane, "~/work"));
    EXPECT_EQ(fixture.shownFolder(1), fixture.work) << "the active pane opens the path";
    EXPECT_EQ(fixture.shownFolder(0), paneZero) << "the other pane keeps its place";
    // Pane 1 was not already on work, so the expectation above shows a real move.
    EXPECT_NE(paneOne, fixture.work);
    // Recorded once the folder is known to be there.
    fixture.settle();
    ASSERT_FALSE(model.recentFolderPaths->empty());
    EXPECT_EQ(model.recentFolderPaths->front(), fixture.work);
}

TEST(StudioSuiteCommands, SheetsDrawerAndForeignKinds)
{
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // Pane 0 shows docs, so the sheet's targets are its two files; the envelope's payload is not
    // used.
    model.pane(0).navigate(VirtualLocation::local(fixture.docs), true);
    fixture.settle();

    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskOpenBatchRename, "ignored"));
    fixture.settle();
    EXPECT_TRUE(*model.showBatchRenameSheet) << "no delay but its preview's";
    EXPECT_EQ(model.batchRenameTargets->size(), 2u);

    // With no payload the diff takes the panes' folders: it switches to two panes and opens the
    // sheet, and the scan fills the report once settled.
    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskOpenDiff, std::nullopt));
    EXPECT_TRUE(*model.showDirectoryDiffSheet);
    EXPECT_EQ(*model.layoutMode, PaneLayoutMode::dualHorizontal);
    fixture.settle();
    EXPECT_TRUE(model.diffReport->has_value());

    // Twice leaves the drawer as it was, on the shelf tab; from another tab it closes onto the shelf.
    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskToggleShelf, std::nullopt));
    // The drawer starts closed, so the first toggle opens it.
    EXPECT_TRUE(*model.showBottomDrawer);
    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskToggleShelf, std::nullopt));
    EXPECT_FALSE(*model.showBottomDrawer);
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::shelf);
    // Opened on the transfers tab directly, to see what a toggle does from another tab.
    model.showBottomDrawer = true;
    model.bottomDrawerTab = BottomDrawerTab::transfers;
    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::treskToggleShelf, std::nullopt));
    EXPECT_FALSE(*model.showBottomDrawer);
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::shelf);

    const int calls = fixture.openStudioCalls;
    const std::optional<std::string> shown = fixture.shownFolder(0);
    // A kind addressed to another program, sent with a real folder as its payload.
    model.handleSuiteCommand(CommandsFixture::envelope(VexoSuiteCommandKind::corvinOpenFile, fixture.work));
    EXPECT_EQ(fixture.openStudioCalls, calls + 1) << "brought forward, then ignored";
    EXPECT_EQ(fixture.shownFolder(0), shown);
}

// Whatever a command names (a file, a FIFO, links, "..", a missing path) and whatever it asks for, nothing is
// opened in an application and no byte of the tree changes; renaming and syncing wait for the user.
TEST(StudioCommandsGuard, CommandsFromOtherProgramsOnlyNavigate)
{
    // The model runs every command below and then must have left the tree and the workspace
    // untouched.
    CommandsFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    // Comparing by hash is switched on so the diffs below run in that mode too.
    model.diffCompareByHash = true;
    // A rule that would rename every target if anything applied it.
    model.batchRenameRule.modify([](BatchRenameRule& rule) { rule.prefix = "renamed_"; });
    // Taken before any command, so every later write shows in the final comparison.
    const std::map<std::string, std::string> before = snapshot(fixture.work);
    const std::string w = fixture.work;
    // Items of every kind in the fixture, a missing path, a path through "..", the parent of work,
    // and a path that passes through a FIFO.
    const std::vector<std::string> paths = {
        w + "/file.txt", w + "/docs", w + "/fifo", w + "/linkdir", w + "/linkfile", w + "/dangling",
        w + "/missing", w + "/docs/../file.txt", w + "/..", w + "/fifo/..",
    };

    std::vector<TreskURLCommand> urls;
    std::vector<VexoSuiteCommandEnvelope> envelopes;
    for (const std::string& path : paths) {
        urls.push_back(TreskURLCommand::open(path));
        urls.push_back(TreskURLCommand::reveal(path));
        urls.push_back(TreskURLCommand::batchRename(path));
        // Each path is also paired with the FIFO in the second pane.
        urls.push_back(TreskURLCommand::dual(path, w + "/fifo"));
        urls.push_back(TreskURLCommand::diff(w, path));
        urls.push_back(TreskURLCommand::diff(path, w + "/docs"));
        // Each path goes through every suite kind, including two kinds addressed to other
        // programs.
        for (const auto kind : {VexoSuiteCommandKind::treskOpenPath, VexoSuiteCommandKind::treskRevealPath,
                                VexoSuiteCommandKind::treskOpenDualPane, VexoSuiteCommandKind::treskOpenDiff,
                                VexoSuiteCommandKind::treskOpenBatchRename, VexoSuiteCommandKind::treskToggleShelf,
                                VexoSuiteCommandKind::corvinOpenFile, VexoSuiteCommandKind::tesselParkFolder}) {
            envelopes.push_back(CommandsFixture::envelope(kind, path));
        }
    }
    urls.push_back(TreskURLCommand::smartGroup(SmartGroupKind::largeFiles));

    // Advancing a second lets the quarter-second batch-rename delay run out, so each delayed sheet
    // opens before the next command arrives.
    const auto settleWithTime = [&] {
        fixture.settle();
        fixture.executor->advance(1s);
        fixture.settle();
    };
    for (const TreskURLCommand& command : urls) {
        model.handleURLCommand(command);
        settleWithTime();
    }
    for (const VexoSuiteCommandEnvelope& command : envelopes) {
        model.handleSuiteCommand(command);
        settleWithTime();
    }

    // Shows that the commands did reach the sheet and the scan, so an unchanged tree is not just a
    // sign that nothing ran.
    EXPECT_TRUE(*model.showBatchRenameSheet) << "the sheet was offered";
    EXPECT_TRUE(model.diffReport->has_value()) << "folders were compared";
    EXPECT_TRUE(fixture.ports.workspace->calls.empty());
    // No undo record and no transfer job: nothing was renamed, moved or copied.
    EXPECT_TRUE(model.undoStack->empty());
    EXPECT_TRUE(model.transferJobs->empty());
    // Every record matches: kind, mode, size, time, file bytes and link targets.
    EXPECT_EQ(snapshot(fixture.work), before);
}
