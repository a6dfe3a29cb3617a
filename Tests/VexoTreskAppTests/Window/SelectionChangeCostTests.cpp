// What one key in the list costs the rest of the window: the whole window with its sidebar and inspector
// over a real model on the manual executor and lanes, so every inspection and tile write can be counted.
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "Support/StudioFixture.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Views/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/DetailsTable/TreskFileTableModel.h"
#include "VexoTreskApp/Views/DetailsTable/VirtualizedFileListView.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarPlaceRow.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"

namespace {

using namespace vexo::viewmodel;
using vexo::app::InteractiveTreskTableView;
using vexo::app::MainTreskStudioView;
using vexo::app::TreskModelSignals;
using vexo::app::TreskSidebarPlaceRow;
using vexo::app::VirtualizedFileListView;

// Column index of the name cell, so clicks land on a cell that belongs to a real row.
constexpr int kNameColumn = static_cast<int>(vexo::app::TreskTableColumn::name);

// Builds a folder of 120 files, starts the studio in single-pane layout with the inspector shown,
// opens the folder in pane 0, and only then creates the signals and the view over that model. The
// view is therefore built over a listing that has already loaded.
struct ShownWindow {
    test::StudioFixture studio;
    std::string folder;
    std::unique_ptr<TreskModelSignals> modelSignals;
    std::unique_ptr<MainTreskStudioView> view;

    ShownWindow()
    {
        folder = studio.dir.makeFolder("home/work");
        for (int index = 0; index < 120; ++index) {
            // Three-digit padding gives the names file000.txt to file119.txt, which the tests
            // compare against by exact name.
            studio.dir.makeFile(fmt::format("home/work/file{:03}.txt", index), "x");
        }
        TreskPersistedState state = test::StudioFixture::quietState();
        state.settings.defaultLayout = PaneLayoutMode::single;
        studio.start(state);
        studio.settle();
        model().showInspector = true;
        model().pane(0).navigate(VirtualLocation::local(folder), true);
        studio.settle();
        modelSignals = std::make_unique<TreskModelSignals>(model());
        view = std::make_unique<MainTreskStudioView>(*modelSignals);
        view->resize(1400, 860);
        view->show();
        settle();
    }

    // The view is built from *modelSignals, so it is destroyed first. The studio, declared first,
    // outlives both.
    ~ShownWindow()
    {
        view.reset();
        modelSignals.reset();
    }

    TreskStudioViewModel& model() { return *studio.model; }

    // Lets the selection settle, runs what it asked for and the events the views posted.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            // Each round advances past the inspection delay, so a waiting inspection is released
            // and run. Repeating lets work that one round starts finish in the next.
            studio.executor->advance(TreskStudioViewModel::kInspectionSettleDelay * 2);
            studio.settle();
            // Deletions requested with deleteLater are delivered here on purpose. A rebuilt
            // sidebar row is then really destroyed, and the QPointer that watches it turns null.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    InteractiveTreskTableView* table() const
    {
        // In single layout one list is visible. Returns null when none is shown, which the tests
        // assert against.
        const auto lists = view->findChildren<VirtualizedFileListView*>();
        for (VirtualizedFileListView* list : lists) {
            if (list->isVisible()) {
                return list->tableView();
            }
        }
        return nullptr;
    }
};

TEST(SelectionChangeCost, OnePageDownInspectsOnceAndLeavesTheSidebarAndTheTileAlone)
{
    ShownWindow window;
    TreskStudioViewModel& model = window.model();
    InteractiveTreskTableView* table = window.table();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(window.view->isVisible());
    ASSERT_EQ(table->model()->rowCount(), 120);
    const QRect first = table->visualRect(table->model()->index(0, kNameColumn));
    // A real mouse click selects file000 the way a user would, and the settle below lets its
    // inspection finish.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first.center());
    window.settle();
    ASSERT_TRUE(model.inspectionReport->has_value());
    ASSERT_EQ((*model.inspectedEntry)->name(), "file000.txt");
    // Queued lane work is flushed, so the pending counts taken below start from the state after
    // the click.
    window.studio.lanes->flush();

    // A QPointer turns null when its row is deleted. Any row rebuilt during the key press
    // therefore shows up as null at the end.
    std::vector<QPointer<TreskSidebarPlaceRow>> rows;
    for (TreskSidebarPlaceRow* row : window.view->findChildren<TreskSidebarPlaceRow*>()) {
        rows.emplace_back(row);
    }
    ASSERT_FALSE(rows.empty());
    std::vector<StudioProperty> heard;
    // Records every property notification the model sends from here on. The token is kept alive
    // for the rest of the test.
    const ObserverToken listening = model.addObserver([&](StudioProperty property) { heard.push_back(property); });
    // Pending user-initiated work counts inspections that are queued but not yet run.
    const std::size_t inspectionsBefore = window.studio.lanes->pending(Lane::userInitiated);

    QTest::keyClick(table, Qt::Key_PageDown);
    ASSERT_NE(model.pane(0).primarySelectedEntry()->name(), "file000.txt") << "the key moved the selection";
    EXPECT_EQ(window.studio.lanes->pending(Lane::userInitiated), inspectionsBefore)
        << "nothing inspected while keys may still come";
    // Exactly one settle delay after the key, one inspection is queued. It is not yet run, so the
    // count rises by exactly one.
    window.studio.executor->advance(TreskStudioViewModel::kInspectionSettleDelay);
    EXPECT_EQ(window.studio.lanes->pending(Lane::userInitiated), inspectionsBefore + 1) << "one inspection";
    EXPECT_EQ(window.studio.lanes->pendingWrites(), 0u) << "the live tile shows nothing new";
    window.settle();

    EXPECT_EQ((*model.inspectedEntry)->name(), model.pane(0).primarySelectedEntry()->name());
    EXPECT_EQ((*model.inspectionReport)->name, model.pane(0).primarySelectedEntry()->name());
    // A selection change inside the same pane must not announce a pane switch.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), StudioProperty::activePaneIndex), 0);
    for (const QPointer<TreskSidebarPlaceRow>& row : rows) {
        EXPECT_FALSE(row.isNull()) << "no sidebar row rebuilt";
    }
}

TEST(SelectionChangeCost, KeysThatRepeatInspectOnlyWhereTheSelectionComesToRest)
{
    ShownWindow window;
    TreskStudioViewModel& model = window.model();
    InteractiveTreskTableView* table = window.table();
    ASSERT_NE(table, nullptr);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, kNameColumn)).center());
    window.settle();
    const std::size_t inspectionsBefore = window.studio.lanes->pending(Lane::userInitiated);

    // Each press comes half a delay after the last, so the wait never runs out while keys keep
    // arriving. Starting on file000, five presses end on file005, the only entry inspected.
    for (int key = 0; key < 5; ++key) {
        QTest::keyClick(table, Qt::Key_Down);
        window.studio.executor->advance(TreskStudioViewModel::kInspectionSettleDelay / 2);
    }
    EXPECT_EQ(window.studio.lanes->pending(Lane::userInitiated), inspectionsBefore);
    window.studio.executor->advance(TreskStudioViewModel::kInspectionSettleDelay);
    EXPECT_EQ(window.studio.lanes->pending(Lane::userInitiated), inspectionsBefore + 1);
    window.settle();
    EXPECT_EQ((*model.inspectionReport)->name, "file005.txt");
}

} // namespace
