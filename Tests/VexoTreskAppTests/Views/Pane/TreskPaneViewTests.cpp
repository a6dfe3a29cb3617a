// The pane's frame over a real model on real folders: which rows it shows, what its content area presents
// (and that a presentation is made only when the choice changes), the loading capsule and its live line from
// a real search, the active pane's marking, the click that focuses a pane, and the keyboard focus that the
// model's search-focus requests and the pane switch hand around.
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "Views/Pane/PaneTestTree.h"
#include "Support/WindowTestSupport.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchBox.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/PaneContentArea.h"
#include "VexoTreskApp/Views/Pane/PaneEmptyStateView.h"
#include "VexoTreskApp/Views/Pane/PaneErrorStateView.h"
#include "VexoTreskApp/Views/Pane/PaneLoadingCapsule.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchControlBar.h"
#include "VexoTreskApp/Views/Pane/Search/QuickTypeFilterStrip.h"

namespace {

using vexo::app::PaneContentFacts;
using vexo::app::PanePresentation;
using vexo::app::TreskPaneView;
using vexo::app::test::PaneTestTree;

// Both panes side by side in one shown, active window, each listing as a person would see it.
struct PaneFrameWindow {
    // A reference, not a copy, so the tree must outlive this window; both panes read the same
    // model signals through it.
    PaneTestTree& tree;
    QWidget window;
    // Neither pointer owns its pane: each pane is a Qt child of window and is deleted with it.
    // Both stay null only until the constructor runs.
    TreskPaneView* first = nullptr;
    TreskPaneView* second = nullptr;

    // The dual layout is set on the model before either view is built, so both views start from
    // it. The geometry tiles the panes exactly: 600 pixels each across a 1200 by 420 window, the
    // second starting at x 600.
    explicit PaneFrameWindow(PaneTestTree& testTree)
        : tree(testTree)
    {
        tree.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
        first = new TreskPaneView(*tree.modelSignals, 0, &window);
        second = new TreskPaneView(*tree.modelSignals, 1, &window);
        first->setGeometry(0, 0, 600, 420);
        second->setGeometry(600, 0, 600, 420);
        window.resize(1200, 420);
        // The focus tests read QApplication::focusWidget and hasFocus, which follow the active
        // window. So the window is shown, activated and awaited, and the wait failing counts as a
        // test failure.
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Flushes the events queued by showing and activating, so the panes are laid out before
        // the test touches them.
        QCoreApplication::processEvents();
    }
};

// isVisibleTo answers as if top were shown, so visibility checks also work on panes that never
// appear on screen.
bool shown(const QWidget* widget, const QWidget* top) { return widget->isVisibleTo(top); }

// Each row pins one step of the precedence. An error beats rows still listed, a query on This PC
// beats the dashboard, and grouping beats the columns mode. Grouping still loses to an empty
// result with no load running.
TEST(PanePresentationChoice, FollowsTheFactsInOrder)
{
    using P = PanePresentation;
    // One row of the table: a label for failure output, the facts fed in, and the presentation
    // they must yield.
    struct Case {
        const char* name;
        PaneContentFacts facts;
        P expected;
    };
    // The flags follow the field order of PaneContentFacts. groupBy defaults to none and mode to
    // list, so most rows set only the six flags.
    const auto facts = [](bool onThisPC, bool hasQuery, bool hasError, bool hasEntries, bool isLoading,
                          bool isSearching, ExplorerGroupBy groupBy = ExplorerGroupBy::none,
                          ViewDisplayMode mode = ViewDisplayMode::list) {
        return PaneContentFacts{onThisPC, hasQuery, hasError, hasEntries, isLoading, isSearching, groupBy, mode};
    };
    // Example: "the first load" has no entries but is loading, which gives details rather than
    // empty. "An empty folder" is the same facts with loading off, which gives empty.
    const Case cases[] = {
        {"This PC without a query", facts(true, false, false, true, false, false), P::thisPCDashboard},
        {"This PC with a query and results", facts(true, true, false, true, false, false), P::details},
        {"This PC with a query still searching", facts(true, true, false, false, false, true), P::details},
        {"This PC with a query that found nothing", facts(true, true, false, false, false, false), P::empty},
        {"an error over rows still listed", facts(false, false, true, true, false, false), P::error},
        {"an error on This PC with a query", facts(true, true, true, false, false, false), P::error},
        {"the first load", facts(false, false, false, false, true, false), P::details},
        {"an empty folder", facts(false, false, false, false, false, false), P::empty},
        {"the grid", facts(false, false, false, true, false, false, ExplorerGroupBy::none, ViewDisplayMode::grid),
         P::grid},
        {"the columns", facts(false, false, false, true, false, false, ExplorerGroupBy::none, ViewDisplayMode::columns),
         P::columns},
        {"grouping over the columns",
         facts(false, false, false, true, false, false, ExplorerGroupBy::kindCategory, ViewDisplayMode::columns), P::grouped},
        {"grouping while loading", facts(false, false, false, false, true, false, ExplorerGroupBy::kindCategory), P::grouped},
        {"grouping of nothing", facts(false, false, false, false, false, false, ExplorerGroupBy::kindCategory), P::empty},
    };
    // The row's name is streamed into the failure, so a wrong choice points at the row that caused
    // it.
    for (const Case& c : cases) {
        EXPECT_EQ(vexo::app::choosePanePresentation(c.facts), c.expected) << c.name;
    }
}

// On This PC only a query with more than blanks replaces the dashboard and brings the search bar
// and type strip.
TEST(TreskPaneViewModel, ThisPCShowsTheDashboardUntilAQueryThatIsMoreThanBlanks)
{
    PaneTestTree tree;
    auto& pane = tree.model->pane(0);
    tree.open(0, VirtualLocation::thisPC());
    TreskPaneView view(*tree.modelSignals, 0);
    EXPECT_EQ(view.presentationKind(), PanePresentation::thisPCDashboard);
    EXPECT_EQ(view.presentation()->objectName(), QStringLiteral("thisPCDashboard"));
    // With no query, neither the search control bar nor the type filter strip is part of the
    // dashboard view.
    EXPECT_FALSE(shown(view.searchControlBar(), &view));
    EXPECT_FALSE(shown(view.typeFilterStrip(), &view));

    // Three spaces count as no query: hasActiveSearchQuery stays false and the dashboard stays.
    pane.updateFilter("   ");
    tree.settle();
    EXPECT_FALSE(view.hasActiveSearchQuery());
    EXPECT_EQ(view.presentationKind(), PanePresentation::thisPCDashboard);
    EXPECT_FALSE(shown(view.searchControlBar(), &view));

    // A real query searches the home folder: the results take the dashboard's place, with the bar and strip.
    pane.updateFilter("needle");
    // The switch happens at once on updateFilter, before any settling: the bar and strip show and
    // the dashboard is gone.
    EXPECT_TRUE(view.hasActiveSearchQuery());
    EXPECT_TRUE(shown(view.searchControlBar(), &view));
    EXPECT_TRUE(shown(view.typeFilterStrip(), &view));
    EXPECT_NE(view.presentationKind(), PanePresentation::thisPCDashboard);
    tree.finishSearch();
    // The fixture's home folder must give exactly two matches for "needle"; the test stops here if
    // not.
    ASSERT_EQ(pane.visibleEntries().size(), 2u);
    // List mode is set after the results arrive, so the expected presentation is details rather
    // than another view mode.
    pane.setViewMode(ViewDisplayMode::list);
    EXPECT_EQ(view.presentationKind(), PanePresentation::details);

    // A query matching nothing ends in the empty presentation, and the widget shown is a
    // PaneEmptyStateView.
    pane.updateFilter("zzz-nothing-like-it");
    tree.finishSearch();
    EXPECT_EQ(view.presentationKind(), PanePresentation::empty);
    EXPECT_TRUE(dynamic_cast<vexo::app::PaneEmptyStateView*>(view.presentation()) != nullptr);
}

// All three locations are empty, but only a plain local folder keeps the type filter strip.
TEST(TreskPaneViewModel, TheStripShowsForAnEmptyFolderButNotForAnEmptyArchiveFolderOrSmartGroup)
{
    PaneTestTree tree;
    tree.dir.makeFolder("alice/Downloads/box/hollow");
    tree.dir.makeFile("alice/Downloads/box/inner.txt", "inner");
    const std::string archive = tree.dir / "alice/Downloads/box.zip";
    // Runs the zip tool through the shell from inside box. The archive holds an empty folder
    // hollow next to inner.txt, so opening hollow inside it lists nothing.
    const std::string zip = "cd '" + (tree.dir / "alice/Downloads/box") + "' && zip -qr '" + archive + "' hollow inner.txt";
    // A nonzero exit from the shell command stops the test before any case runs.
    ASSERT_EQ(std::system(zip.c_str()), 0);
    TreskPaneView view(*tree.modelSignals, 0);

    struct Case {
        const char* name;
        VirtualLocation location;
        bool withStrip;
    };
    // Only the local empty folder expects the strip; none of the three shows the search bar or the
    // loading capsule.
    const Case cases[] = {
        {"an empty local folder", VirtualLocation::local(tree.empty), true},
        {"an empty folder inside an archive", VirtualLocation::archive(archive, "hollow"), false},
        {"a smart group that finds nothing", VirtualLocation::smartGroup(SmartGroupKind::screenshots), false},
    };
    // The same view is reused across all cases, so each open also checks that the view follows a
    // change of location.
    for (const Case& c : cases) {
        tree.open(0, c.location);
        EXPECT_EQ(view.presentationKind(), PanePresentation::empty) << c.name;
        EXPECT_EQ(shown(view.typeFilterStrip(), &view), c.withStrip) << c.name;
        EXPECT_FALSE(shown(view.searchControlBar(), &view)) << c.name;
        EXPECT_FALSE(shown(view.loadingCapsule(), &view)) << c.name;
    }
}

// A failed listing replaces whatever was shown with the error view, and opening a readable folder
// brings the list back.
TEST(TreskPaneViewModel, AListingErrorTakesThePlaceOfTheContent)
{
    PaneTestTree tree;
    const std::string doomed = tree.dir.makeFolder("alice/Doomed");
    tree.dir.makeFile("alice/Doomed/a.txt", "a");
    auto& pane = tree.model->pane(0);
    pane.setViewMode(ViewDisplayMode::list);
    tree.open(0, doomed);
    TreskPaneView view(*tree.modelSignals, 0);
    ASSERT_EQ(view.presentationKind(), PanePresentation::details);

    // The folder is removed from under the pane and then reloaded, so the listing fails and the
    // model records an error message.
    std::filesystem::remove_all(doomed);
    pane.reload();
    tree.settle();
    ASSERT_TRUE(pane.errorMessage().has_value());
    ASSERT_EQ(view.presentationKind(), PanePresentation::error);
    auto* error = dynamic_cast<vexo::app::PaneErrorStateView*>(view.presentation());
    ASSERT_NE(error, nullptr);
    // The label shows the model's message verbatim as plain text, so characters in a path are not
    // read as rich text markup.
    EXPECT_EQ(error->messageLabel()->text(), QString::fromStdString(*pane.errorMessage()));
    EXPECT_EQ(error->messageLabel()->textFormat(), Qt::PlainText);

    // Opening another folder clears the error and the details presentation returns.
    tree.open(0, tree.projects);
    EXPECT_EQ(view.presentationKind(), PanePresentation::details);
}

// During the first load the list is already chosen, and the capsule shows only its spinner.
TEST(TreskPaneViewModel, TheFirstLoadShowsTheListUnderTheSpinnerAlone)
{
    PaneTestTree tree;
    auto& pane = tree.model->pane(0);
    pane.setViewMode(ViewDisplayMode::list);
    // The pane starts on the empty folder, so the presentation is empty before the navigation
    // starts.
    tree.open(0, tree.empty);
    TreskPaneView view(*tree.modelSignals, 0);
    EXPECT_EQ(view.presentationKind(), PanePresentation::empty);
    pane.navigate(VirtualLocation::local(tree.projects), true);
    // Both preconditions are asserted, so the details check below really covers loading with no
    // rows yet.
    ASSERT_TRUE(pane.isLoading());
    ASSERT_TRUE(pane.visibleEntries().empty());
    EXPECT_EQ(view.presentationKind(), PanePresentation::details);
    EXPECT_TRUE(shown(view.loadingCapsule(), &view));
    EXPECT_TRUE(shown(view.loadingCapsule()->spinner(), &view));
    // A plain load has neither the live line nor Stop; those belong to a subfolder search.
    EXPECT_FALSE(shown(view.loadingCapsule()->liveLabel(), &view));
    EXPECT_FALSE(shown(view.loadingCapsule()->stopButton(), &view));
    tree.settle();
    // Once loading ends the capsule hides, and the list stays as the presentation.
    EXPECT_FALSE(shown(view.loadingCapsule(), &view));
    EXPECT_EQ(view.presentationKind(), PanePresentation::details);
}

// A real recursive search drives the capsule's live line through its counts, and the capsule's
// Stop button ends a content search.
TEST(TreskPaneViewModel, TheCapsuleCarriesTheLiveLineOfARealSearchAndStopsIt)
{
    PaneTestTree tree;
    // 12,345 entries below the folder: 3 needles among 12,340 other files and 2 folders.
    const std::string big = tree.dir.makeFolder("alice/Big");
    tree.dir.makeFolder("alice/Big/a");
    tree.dir.makeFolder("alice/Big/a/b");
    // Odd i goes to a/ and even i to a/b/, so each subfolder gets 6,170 files.
    for (int i = 0; i < 12340; ++i) {
        tree.dir.makeFile("alice/Big/" + std::string(i % 2 ? "a/" : "a/b/") + "file-" + std::to_string(i) + ".dat");
    }
    for (const char* needle : {"alice/Big/needle-1.txt", "alice/Big/a/needle-2.txt", "alice/Big/a/b/needle-3.txt"}) {
        tree.dir.makeFile(needle, "n");
    }
    auto& pane = tree.model->pane(0);
    tree.open(0, big);
    TreskPaneView view(*tree.modelSignals, 0);
    vexo::app::PaneLoadingCapsule* capsule = view.loadingCapsule();

    pane.updateFilter("needle");
    // Setting the filter starts the subfolder search at once. Before any progress arrives, the
    // line is the generic one.
    ASSERT_TRUE(pane.isSearchingSubfolders());
    EXPECT_EQ(view.liveSearchOverlayLabel(), "Searching subfolders & ~/Library…");
    EXPECT_EQ(capsule->liveLabel()->text(), QStringLiteral("Searching subfolders & ~/Library…"));
    EXPECT_TRUE(shown(capsule->stopButton(), &view));
    EXPECT_EQ(capsule->stopButton()->text(), QStringLiteral("Stop"));

    // Every line the capsule showed while the search ran, with the matches shown at that moment.
    struct Seen {
        std::string line;
        std::size_t matches;
        std::int64_t scanned;
    };
    std::vector<Seen> seen;
    using vexo::app::PaneSignals;
    // The three signals are the moments the line can change. The handler records only while the
    // search runs and the capsule is visible. Using view as the connection context ties the
    // connections to the view's lifetime.
    for (auto change : {&PaneSignals::visibleEntriesChanged, &PaneSignals::searchingSubfoldersChanged,
                        &PaneSignals::searchProgressChanged}) {
        QObject::connect(&tree.modelSignals->pane(0), change, &view, [&] {
            if (pane.isSearchingSubfolders() && capsule->isVisibleTo(&view)) {
                seen.push_back({capsule->liveLabel()->text().toStdString(), pane.visibleEntries().size(),
                                pane.searchScannedEntries()});
            }
        });
    }
    tree.finishSearch();
    // By the time finishSearch returns, the capsule has hidden and the final counts are in.
    EXPECT_FALSE(shown(capsule, &view));
    ASSERT_EQ(pane.visibleEntries().size(), 3u);
    ASSERT_EQ(pane.searchScannedEntries(), 12345);
    // The snapshot taken when all 12,345 entries had been scanned. Its match count may still be
    // below 3, so the expected line uses the recorded count. With 2 matches it reads "Searching
    // subfolders… 2 match(es) · 12,345 scanned".
    const auto whole = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.scanned == 12345; });
    ASSERT_NE(whole, seen.end());
    // M in plain digits, S with the English grouping.
    EXPECT_EQ(whole->line, "Searching subfolders… " + std::to_string(whole->matches) + " match(es) · 12,345 scanned");

    // A content search shows its own line whatever the counts; Stop ends it.
    pane.updateSearchContents(true);
    ASSERT_TRUE(pane.isSearchingSubfolders());
    ASSERT_TRUE(pane.isContentSearchActive());
    EXPECT_EQ(capsule->liveLabel()->text(), QStringLiteral("Searching inside file contents…"));
    EXPECT_EQ(view.liveSearchOverlayLabel(), "Searching inside file contents…");
    // Stop takes effect before click returns: the search flag and the capsule are checked right
    // after, with no settling.
    capsule->stopButton()->click();
    EXPECT_FALSE(pane.isSearchingSubfolders());
    EXPECT_FALSE(shown(capsule, &view));
    tree.settle();
}

TEST(TreskPaneViewModel, APresentationIsMadeOnlyWhenTheChoiceChanges)
{
    PaneTestTree tree;
    auto& pane = tree.model->pane(0);
    pane.setViewMode(ViewDisplayMode::list);
    // With subfolder search off, the keystrokes below only narrow the current listing instead of
    // starting a search.
    pane.updateSearchSubfolders(false);
    tree.open(0, tree.projects);
    TreskPaneView view(*tree.modelSignals, 0);
    // QPointer turns null when its widget is deleted, which is how the end of the test sees the
    // table go.
    QPointer<QWidget> table = view.presentation();
    ASSERT_NE(dynamic_cast<vexo::app::VirtualizedFileListView*>(table.data()), nullptr);

    // Keystrokes that keep rows shown keep the same table.
    const auto before = view.contentRevision();
    // Each query is typed and settled in turn, and "no" repeats an earlier one. The revision must
    // rise while the same table object stays.
    for (const char* text : {"n", "no", "not", "no"}) {
        pane.updateFilter(text);
        tree.settle();
    }
    EXPECT_GT(view.contentRevision(), before);
    EXPECT_EQ(view.presentation(), table.data());

    // Grouping wins over the columns; switching away deletes the table.
    pane.setViewMode(ViewDisplayMode::columns);
    // Columns alone make a columns presentation; adding grouping then switches it to grouped.
    EXPECT_EQ(view.presentationKind(), PanePresentation::columns);
    pane.updateGroupBy(ExplorerGroupBy::kindCategory);
    EXPECT_EQ(view.presentationKind(), PanePresentation::grouped);
    EXPECT_EQ(view.presentation()->objectName(), QStringLiteral("groupedExplorer"));
    // The old table is removed with a deferred delete. Delivering the pending DeferredDelete
    // events runs it, so the QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(table.isNull());
}

// Only the focused pane draws the accent ring, and moving focus moves the ring.
TEST(TreskPaneViewModel, TheMarkingSwapsWithTheFocusedPane)
{
    PaneTestTree tree;
    tree.model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    tree.model->focusPane(0);
    TreskPaneView first(*tree.modelSignals, 0);
    TreskPaneView second(*tree.modelSignals, 1);
    for (TreskPaneView* view : {&first, &second}) {
        view->resize(400, 300);
    }
    // Samples the middle of the bottom edge two pixels up: (200, 298) in a 400 by 300 pane.
    const auto corner = [](TreskPaneView& view) {
        return vexo::test::pixelAt(vexo::app::test::renderWindowPart(view), QPoint(view.width() / 2, view.height() - 2));
    };
    const QColor ground = vexo::app::test::windowTestGround();
    // The expected ring colour is built in two layers: black at the active ground opacity over the
    // test ground, then the accent at the border opacity over that.
    const QColor activeBorder = vexo::app::test::windowColorOver(
        vexo::app::test::windowColorOver(ground, Qt::black, TreskPaneView::kActiveGroundOpacity),
        vexo::app::TreskVisualStyle::accent(), TreskPaneView::kActiveBorderOpacity);
    // The inactive footer colour: black at the inactive ground opacity over the test ground, then
    // black at 0.22 over that.
    const QColor footerOverInactive = vexo::app::test::windowColorOver(
        vexo::app::test::windowColorOver(ground, Qt::black, TreskPaneView::kInactiveGroundOpacity), Qt::black, 0.22);
    EXPECT_TRUE(first.isActivePane());
    EXPECT_FALSE(second.isActivePane());
    // (200, 299) is the last pixel row of the 300-high pane. The ring must match within a
    // tolerance of 12, while the inactive corner must match exactly.
    EXPECT_TRUE(vexo::test::pixelNear(vexo::app::test::renderWindowPart(first), QPoint(200, 299), activeBorder, 12));
    EXPECT_EQ(corner(second), footerOverInactive);

    // Focusing pane 1 through the model swaps the marking with no call on either view.
    tree.model->focusPane(1);
    EXPECT_FALSE(first.isActivePane());
    EXPECT_TRUE(second.isActivePane());
    EXPECT_TRUE(vexo::test::pixelNear(vexo::app::test::renderWindowPart(second), QPoint(200, 299), activeBorder, 12));
    EXPECT_EQ(corner(first), vexo::app::test::windowColorOver(
                                 vexo::app::test::windowColorOver(ground, Qt::black, TreskPaneView::kInactiveGroundOpacity),
                                 Qt::black, 0.22));
}

TEST(TreskPaneViewModel, ATallActivePaneShowsItsGroundAndItsRingAlongEverySide)
{
    // Both are laid in parts (the ground in bands, the ring copied side by side): a tall pane shows them whole.
    PaneTestTree tree;
    tree.model->focusPane(0);
    TreskPaneView view(*tree.modelSignals, 0);
    view.resize(500, 900);
    ASSERT_TRUE(view.isActivePane());
    const QColor ground = vexo::app::test::windowTestGround();
    const QColor paneGround = vexo::app::test::windowColorOver(ground, Qt::black, TreskPaneView::kActiveGroundOpacity);
    const QColor activeBorder = vexo::app::test::windowColorOver(paneGround, vexo::app::TreskVisualStyle::accent(),
                                                                 TreskPaneView::kActiveBorderOpacity);
    const QImage image = vexo::app::test::renderWindowPart(view);
    // The left and right edges (x 0 and x 499) at mid height, the left edge near the bottom, and
    // the right edge near the top. Together they cover every band of the 900-high pane.
    for (const QPoint& side : {QPoint(0, 450), QPoint(499, 450), QPoint(0, 890), QPoint(499, 70)}) {
        EXPECT_TRUE(vexo::test::pixelNear(image, side, activeBorder, 12)) << side.x() << "," << side.y();
    }
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(250, 0), activeBorder, 12)) << "the top side";

    // The ground between the list's rows and the frame's edge, at the height of the pane's last bands.
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(3, 880), paneGround, 12));
}

// Clicks in a pane's content make it the active pane, but a click in its search box does not.
TEST(TreskPaneViewFocus, AClickInTheContentFocusesThePaneAndOtherRowsDoNot)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    tree.open(1, tree.empty);
    PaneFrameWindow frame(tree);
    tree.model->focusPane(0);

    // The box is no way to focus the pane.
    QTest::mouseClick(frame.second->searchBox(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(*tree.model->activePaneIndex, 0);

    // Empty space around the empty state's message.
    QTest::mouseClick(frame.second->contentArea()->presentation(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(*tree.model->activePaneIndex, 1);
    // And into the first pane's list.
    QWidget* list = frame.first->contentArea()->presentation();
    auto* table = dynamic_cast<vexo::app::VirtualizedFileListView*>(list);
    // For a VirtualizedFileListView the click goes to its table's viewport, the widget that takes
    // mouse input. Any other presentation is clicked directly.
    QWidget* target = table ? static_cast<QWidget*>(table->tableView()->viewport()) : list;
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() - 5));
    EXPECT_EQ(*tree.model->activePaneIndex, 0);
}

// A search-focus request made before the window is shown is not honoured at first show. Every
// later request takes the keys, however often it is repeated.
TEST(TreskPaneViewFocus, TheSearchFocusRequestFocusesTheFieldEachTimeButNotAtFirstShow)
{
    PaneTestTree tree;
    tree.model->pane(0).setViewMode(ViewDisplayMode::list);
    tree.open(0, tree.projects);
    tree.model->pane(0).requestSearchFocus();
    PaneFrameWindow frame(tree);
    // The request was made before the frame existed, so the first show leaves the field unfocused.
    EXPECT_FALSE(frame.first->isSearchFocused());

    // Two rounds prove the request works again after the keys have moved back to the list; the
    // other pane's field never takes them.
    for (int round = 0; round < 2; ++round) {
        frame.first->contentArea()->presentation()->setFocus();
        ASSERT_FALSE(frame.first->isSearchFocused());
        tree.model->pane(0).requestSearchFocus();
        EXPECT_TRUE(frame.first->isSearchFocused()) << "round " << round;
        EXPECT_FALSE(frame.second->isSearchFocused());
    }
}

// Switching the active pane moves the keys from the old pane's content into the new pane's list,
// unless they sit in a search field.
TEST(TreskPaneViewFocus, TheNewlyActivePaneTakesTheKeysFromTheOtherPanesContent)
{
    PaneTestTree tree;
    for (int index : {0, 1}) {
        tree.model->pane(index).setViewMode(ViewDisplayMode::list);
    }
    tree.open(0, tree.projects);
    tree.open(1, tree.home + "/Downloads");
    PaneFrameWindow frame(tree);
    tree.model->focusPane(0);
    frame.first->contentArea()->presentation()->setFocus();
    auto* secondTable = dynamic_cast<vexo::app::VirtualizedFileListView*>(frame.second->presentation());
    ASSERT_NE(secondTable, nullptr);

    // Cycling from pane 0 makes pane 1 active, and the focus lands on the inner table view of its
    // list, not on the wrapper.
    tree.model->cycleActivePane();
    EXPECT_EQ(QApplication::focusWidget(), secondTable->tableView());

    // From the search field the keys stay where they are.
    tree.model->pane(0).requestSearchFocus();
    tree.model->focusPane(1);
    EXPECT_TRUE(frame.first->isSearchFocused());
}

// Path editing takes the keys from the list. Escape gives them back without navigating, and Return
// navigates and returns them to the list.
TEST(TreskPaneViewFocus, EditingThePathTakesTheKeysEscapeGivesThemBackAndReturnCommits)
{
    PaneTestTree tree;
    tree.model->pane(0).setViewMode(ViewDisplayMode::list);
    tree.open(0, tree.projects);
    PaneFrameWindow frame(tree);
    tree.model->focusPane(0);
    QWidget* list = frame.first->presentation();
    list->setFocus();
    // The path field is found by its object name, so renaming it breaks this lookup.
    auto* field = frame.first->findChild<QLineEdit*>(QStringLiteral("pathField"));
    ASSERT_NE(field, nullptr);
    vexo::viewmodel::TreskPaneState& pane = tree.model->pane(0);

    // What the Edit Active Path Bar command does: the field takes the keys with the whole path selected.
    pane.setEditablePathText(pane.currentLocation().displayPath());
    pane.setEditingPath(true);
    EXPECT_TRUE(field->hasFocus());
    // The whole displayed path starts selected, so typing replaces it rather than appending.
    EXPECT_EQ(field->selectedText().toStdString(), tree.projects);

    // Typed characters replace the path; Escape leaves the location as it was and the keys go to the list.
    QTest::keyClicks(field, "/nowhere");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(pane.isEditingPath());
    // After Escape the typed "/nowhere" is discarded and the location is still the projects
    // folder.
    EXPECT_EQ(pane.currentLocation().displayPath(), tree.projects);
    // The list may hand focus to an inner widget, so either the list or any widget inside it
    // counts.
    EXPECT_TRUE(list->hasFocus() || list->isAncestorOf(QApplication::focusWidget()));

    // Return commits a typed path, and the keys are back in the list of the new folder.
    pane.setEditablePathText(pane.currentLocation().displayPath());
    pane.setEditingPath(true);
    ASSERT_TRUE(field->hasFocus());
    // Selects everything again before typing, so the new path replaces the old text.
    field->selectAll();
    QTest::keyClicks(field, QString::fromStdString(tree.home + "/Downloads"));
    QTest::keyClick(field, Qt::Key_Return);
    // Settling lets the new folder load before its location and the focus are checked.
    tree.settle();
    EXPECT_EQ(pane.currentLocation().displayPath(), tree.home + "/Downloads");
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(frame.first->isAncestorOf(QApplication::focusWidget()));
}

// The first Escape in a non-empty search box clears it and keeps the keys. A second Escape, with
// the box empty, gives them to the content.
TEST(TreskPaneViewFocus, EscapeInTheSearchBoxClearsItThenGivesTheKeysBack)
{
    PaneTestTree tree;
    tree.model->pane(0).setViewMode(ViewDisplayMode::list);
    tree.open(0, tree.projects);
    PaneFrameWindow frame(tree);
    tree.model->focusPane(0);
    tree.model->pane(0).requestSearchFocus();
    ASSERT_TRUE(frame.first->isSearchFocused());
    QWidget* field = QApplication::focusWidget();
    // Each keystroke goes straight into the active tab's filter query, with no commit step.
    QTest::keyClicks(field, "notes");
    EXPECT_EQ(tree.model->pane(0).activeTab().filterQuery, "notes");

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(tree.model->pane(0).activeTab().filterQuery, "");
    EXPECT_TRUE(frame.first->isSearchFocused()) << "the first Escape only clears";
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(frame.first->isSearchFocused());
    // The presentation itself or any widget inside it may hold the keys after the second Escape.
    EXPECT_TRUE(frame.first->presentation()->isAncestorOf(QApplication::focusWidget())
                || frame.first->presentation() == QApplication::focusWidget());
}

} // namespace
