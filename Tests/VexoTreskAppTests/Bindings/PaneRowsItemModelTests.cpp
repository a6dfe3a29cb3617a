// The list views' row model over a real pane: each way the shown rows change reaches a view as the exact
// Qt signals for it, under Qt's own model checker, and the view's selection and current row stay on their
// file through removals and insertions. Run for the details table's model and the icon grid's alike.
#include "VexoTreskApp/Bindings/PaneRowsItemModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/StudioFixture.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridItemModel.h"

namespace pane_rows_item_model_tests {

using namespace vexo::viewmodel;
using vexo::app::PaneRowsItemModel;
using vexo::viewmodel::test::StudioFixture;

// A model as one list view makes it, the column its size shows in, whether its rows take the view's
// selection (the grid's selection lives in the pane only) and whether it redraws every size when the
// largest size shown changes (the table's relative size bars).
struct ViewModel {
    const char* name;
    std::function<std::unique_ptr<PaneRowsItemModel>(TreskStudioViewModel&, TreskPaneState&)> make;
    int sizeColumn;
    bool selectable;
    bool redrawsSizesAgainstTheLargest;
};

const std::vector<ViewModel> kViewModels = {
    {"details table",
     [](TreskStudioViewModel& studio, TreskPaneState& pane) {
         return std::make_unique<vexo::app::TreskFileTableModel>(studio, pane);
     },
     static_cast<int>(vexo::app::TreskTableColumn::size), true, true},
    {"icon grid",
     [](TreskStudioViewModel&, TreskPaneState& pane) { return std::make_unique<vexo::app::IconGridItemModel>(pane); },
     0, false, false},
};

// Every signal that tells a view its rows moved or changed, in the order sent.
struct SignalLog {
    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> redrawnColumns;

    explicit SignalLog(QAbstractItemModel& model)
    {
        // Formats an inclusive row range as "first-last", so rows 4 and 5 give "4-5", the same
        // form as the strings in each case's expected list.
        const auto span = [](int first, int last) { return std::to_string(first) + "-" + std::to_string(last); };
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this, span](const QModelIndex&, int first, int last) {
                             lines.push_back("removed " + span(first, last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this, span](const QModelIndex&, int first, int last) {
                             lines.push_back("inserted " + span(first, last));
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this, span](const QModelIndex& from, const QModelIndex& to) {
                             lines.push_back("changed " + span(from.row(), to.row()));
                             // Keeps the column range of every dataChanged so the test can check
                             // afterwards that each redraw covers the view's size column.
                             redrawnColumns.emplace_back(from.column(), to.column());
                         });
        // Reset, move and layout signals carry no range: any of them that a case does not expect
        // makes the log differ from its expected list.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { lines.push_back("reset"); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { lines.push_back("moved"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { lines.push_back("layout"); });
    }
};

// A change in the watched folder, delivered by the real watcher, and its refresh run to the end.
void changeAndRefresh(StudioFixture& fixture, const std::function<void()>& change)
{
    // Counts the executor's posts before the change, so the wait below is satisfied only by a post
    // that comes after it and not by an earlier one.
    const int seen = fixture.executor->posts();
    change();
    ASSERT_TRUE(fixture.executor->waitForPostAfter(seen)) << "the watcher never reported the change";
    // Runs the refresh the watcher started to its end, so the pane's row change has reached the
    // model before the case checks anything.
    fixture.settle();
}

struct Case {
    const char* what;
    std::function<void(StudioFixture&, TreskPaneState&, PaneRowsItemModel&)> act;
    std::vector<std::string> expected;
    // Whether "delta.txt", selected and current before, still is after.
    bool keepsSelection;
    // Runs before the model is built, so what it changes is the starting state and never appears
    // in the signal log.
    std::function<void(StudioFixture&, TreskPaneState&)> before = {};
    // Sent after `expected` by a model that redraws every size when the largest changes.
    std::vector<std::string> whenTheLargestSizeChanged = {};
};

// Gives an empty name for an invalid index or a row past the pane's visible entries, so a stale
// index compares unequal instead of reading out of range.
std::string shownName(const TreskPaneState& pane, const QModelIndex& index)
{
    const auto row = static_cast<std::size_t>(index.row());
    return index.isValid() && row < pane.visibleEntries().size() ? pane.visibleEntries()[row].name() : "";
}

TEST(PaneRowsItemModel, AppliesEachRowChangeAsItsSignalsAndKeepsTheSelectionOnItsFile)
{
    // Builds a case action that sets the filter and settles, so the row change arrives through the
    // pane observer installed below.
    const auto filtered = [](const char* query) {
        return [query](StudioFixture& f, TreskPaneState& pane, PaneRowsItemModel&) {
            pane.updateFilter(query);
            f.settle();
        };
    };
    // The same filter step as a `before` action, taking no model because it runs before the model
    // exists.
    const auto filteredBefore = [](const char* query) {
        return [query](StudioFixture& f, TreskPaneState& pane) {
            pane.updateFilter(query);
            f.settle();
        };
    };
    // Wraps a file change in the watched folder "w" as a case action delivered through the real
    // watcher.
    const auto inFolder = [](std::function<void(const std::filesystem::path&)> change) {
        return [change](StudioFixture& f, TreskPaneState&, PaneRowsItemModel&) {
            changeAndRefresh(f, [&] { change(f.dir / "w"); });
        };
    };
    // Creates the file, or overwrites it, with a few bytes.
    const auto touch = [](const std::filesystem::path& file) { std::ofstream(file) << "new"; };
    // Rows start as alpha to foxtrot at 0-5 in name order. Adding bravo2, echo2 and echo3 gives
    // alpha, bravo, bravo2, charlie, delta, echo, echo2, echo3, foxtrot, so the new rows are 2 and
    // 6-7. Removing bravo, charlie and foxtrot leaves runs 1-2 and 5-5, and the later run goes
    // first so the earlier indices still hold. With a removal and an insertion together, the
    // insertion's index is counted after the removal: charlie2 lands at 2 once alpha is gone.
    const std::vector<Case> cases = {
        {"runs of files added",
         inFolder([&](const std::filesystem::path& w) {
             for (const char* name : {"bravo2.txt", "echo2.txt", "echo3.txt"}) {
                 touch(w / name);
             }
         }),
         {"inserted 2-2", "inserted 6-7"}, true},
        {"runs of files removed, the last run first",
         inFolder([](const std::filesystem::path& w) {
             for (const char* name : {"bravo.txt", "charlie.txt", "foxtrot.txt"}) {
                 std::filesystem::remove(w / name);
             }
         }),
         {"removed 5-5", "removed 1-2"}, true},
        {"files removed and added at once: removals, then insertions",
         inFolder([&](const std::filesystem::path& w) {
             std::filesystem::remove(w / "alpha.txt");
             touch(w / "charlie2.txt");
         }),
         {"removed 0-0", "inserted 2-2"}, true},
        {"a file changed in place",
         inFolder([](const std::filesystem::path& w) { std::ofstream(w / "delta.txt") << "d"; }),
         {"changed 3-3"}, true},
        {"a new sort", [](StudioFixture&, TreskPaneState& pane, PaneRowsItemModel&) {
             // A new sort reaches the view as a reset, which drops the view's selection and
             // current row.
             pane.updateSort(SortField::size, false);
         },
         {"reset"}, false},
        {"a filter: the rows it hides removed as runs", filtered("delta"), {"removed 4-5", "removed 0-2"}, true},
        {"a filter swapped for another: rows removed and inserted", filtered("delta"), {"removed 0-0", "inserted 0-0"},
         false, filteredBefore("echo")},
        {"from no rows to all", filtered(""), {"inserted 0-5"}, false, filteredBefore("zzz"), {"changed 0-5"}},
        {"from all rows to none", filtered("zzz"), {"removed 0-5"}, false},
        {"ranges that do not add up to the rows shown",
         [](StudioFixture&, TreskPaneState&, PaneRowsItemModel& model) {
             // The forged change claims an insertion that the pane's visible rows do not match;
             // the expected log is that insertion followed by a reset.
             RowChange forged;
             forged.isReset = false;
             forged.inserted = {{0, 1}};
             model.applyRowChange(forged);
         },
         {"inserted 0-0", "reset"}, false},
    };
    // Every case runs once per view model, each time in a fresh fixture, so no case sees another's
    // folder, filter or signals.
    for (const ViewModel& view : kViewModels) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(view.name) + ": " + c.what);
            StudioFixture fixture;
            // Six files in one folder, shown as rows 0-5 once the pane lists the folder.
            for (const char* name : {"alpha.txt", "bravo.txt", "charlie.txt", "delta.txt", "echo.txt", "foxtrot.txt"}) {
                // One size, so the largest size shown changes only when rows come from none.
                fixture.dir.makeFile(std::string("w/") + name, "12345678");
            }
            fixture.start(StudioFixture::quietState());
            fixture.settle();
            TreskPaneState& pane = fixture.model->pane(0);
            pane.navigate(VirtualLocation::local(fixture.dir / "w"), true);
            // Searching subfolders is turned off for the tab before the case runs.
            pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].searchSubfolders = false; });
            fixture.settle();
            if (c.before) {
                c.before(fixture, pane);
            }

            // Built after `before`, so the model's first rows are whatever the pane shows at that
            // point, for example none after the "zzz" filter.
            std::unique_ptr<PaneRowsItemModel> model = view.make(*fixture.model, pane);
            // Fatal mode makes Qt's model checker abort at the first signal or count that breaks
            // the model contract.
            QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            QItemSelectionModel selection(model.get());
            // Makes "delta.txt" current and selected as whole rows, if it is among the rows shown.
            for (int row = 0; row < model->rowCount(); ++row) {
                if (shownName(pane, model->index(row, 0)) == "delta.txt") {
                    selection.setCurrentIndex(model->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
            }
            // "delta.txt" is shown at this point unless a `before` filter hid it; each case with a
            // `before` step here expects the selection gone afterwards.
            ASSERT_EQ(selection.currentIndex().isValid(), c.keepsSelection || !c.before);
            // Connected after the model and selection are set up, so only signals caused by the
            // case's action are logged.
            SignalLog log(*model);
            // Forwards each rows change of the pane to the model, as a view binding would; the
            // token is held for the whole case.
            const ObserverToken applying = pane.addObserver([&](PaneProperty property) {
                if (property == PaneProperty::rows) {
                    model->applyRowChange(pane.lastRowChange());
                }
            });

            c.act(fixture, pane, *model);

            // The table redraws its sizes when the largest shown size changes; all files have one
            // size, so that happens only when rows come from none, as "changed 0-5" after clearing
            // the "zzz" filter.
            std::vector<std::string> expected = c.expected;
            if (view.redrawsSizesAgainstTheLargest) {
                expected.insert(expected.end(), c.whenTheLargestSizeChanged.begin(), c.whenTheLargestSizeChanged.end());
            }
            EXPECT_EQ(log.lines, expected);
            // After every case the model's row count must equal the pane's visible entries, the
            // forged case included.
            EXPECT_EQ(model->rowCount(), static_cast<int>(pane.visibleEntries().size()));
            // Every dataChanged range must span the size column, so a redraw of sizes can never
            // miss the column that shows them.
            for (const auto& [first, last] : log.redrawnColumns) {
                EXPECT_LE(first, view.sizeColumn);
                EXPECT_GE(last, view.sizeColumn);
            }
            if (c.keepsSelection) {
                EXPECT_EQ(shownName(pane, selection.currentIndex()), "delta.txt");
                if (view.selectable) {
                    const QModelIndexList selected = selection.selectedRows();
                    ASSERT_EQ(selected.size(), 1);
                    EXPECT_EQ(shownName(pane, selected.front()), "delta.txt");
                }
            } else {
                EXPECT_FALSE(selection.currentIndex().isValid());
                EXPECT_FALSE(selection.hasSelection());
            }
            // Stops the pane's watcher at the end of each case, before the fixture goes out of
            // scope.
            pane.watcher().stop();
        }
    }
}

} // namespace pane_rows_item_model_tests
