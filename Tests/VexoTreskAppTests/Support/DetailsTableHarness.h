// The details table over a real studio model on the manual executor and manual lanes (the view model's
// fixture), a pane listing a real folder with known names, sizes and times, and the table's views built on
// the model's signals. Dates are drawn in en_US at UTC so pictures do not depend on the machine.
#pragma once

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListCoordinator.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"

namespace vexo::app::test {

// 2026-03-14 10:30 UTC.
inline constexpr double kDetailsTableFixtureTime = 1773484200;

struct DetailsTableHarness {
    vexo::viewmodel::test::StudioFixture studio;
    std::string folder;
    std::unique_ptr<TreskModelSignals> modelSignals;
    std::vector<std::unique_ptr<VirtualizedFileListView>> views;

    // `state` starts the model; the folder "home/work" holds the fixture's files.
    explicit DetailsTableHarness(TreskPersistedState state = vexo::viewmodel::test::StudioFixture::quietState())
    {
        LocaleFormat::setLocale("en_US", "UTC");
        vexo::test::TestDir& dir = studio.dir;
        folder = dir.makeFolder("home/work");
        dir.makeFileOfSize("home/work/archive.tar.gz", 48'000);
        dir.makeFileOfSize("home/work/notes.txt", 1'200);
        dir.makeFileOfSize("home/work/photo.png", 240'000);
        dir.makeFile("home/work/empty.log", "");
        dir.makeFile("home/work/Makefile", "all:\n");
        dir.makeFile("home/work/.profile-notes", "hidden\n");
        dir.makeFolder("home/work/photos.2024");
        dir.makeFolder("home/work/src");
        for (const char* name : {"archive.tar.gz", "notes.txt", "photo.png", "empty.log", "Makefile", ".profile-notes",
                                 "photos.2024", "src"}) {
            dir.setTimes(std::string("home/work/") + name, kDetailsTableFixtureTime);
        }
        studio.start(state);
        studio.settle();
        modelSignals = std::make_unique<TreskModelSignals>(*studio.model);
        pane().navigate(VirtualLocation::local(folder), true);
        studio.settle();
    }

    ~DetailsTableHarness()
    {
        views.clear();
        LocaleFormat::setLocale({});
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return *studio.model; }
    vexo::viewmodel::TreskPaneState& pane(int index = 0) { return studio.model->pane(index); }

    VirtualizedFileListView& addView(int paneIndex = 0, QSize size = QSize(760, 300))
    {
        auto view = std::make_unique<VirtualizedFileListView>(*modelSignals, paneIndex);
        view->resize(size);
        view->show();
        QApplication::processEvents();
        views.push_back(std::move(view));
        return *views.back();
    }

    // The row showing the entry with this name; -1 when none does.
    int rowNamed(const std::string& name, int paneIndex = 0)
    {
        const auto& visible = pane(paneIndex).visibleEntries();
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (visible[i].name() == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    static QPoint cellCentre(VirtualizedFileListView& view, int row, TreskTableColumn column)
    {
        return view.tableView()->visualRect(view.tableModel()->index(row, static_cast<int>(column))).center();
    }

    static void click(VirtualizedFileListView& view, int row, TreskTableColumn column = TreskTableColumn::name,
                      Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(view.tableView()->viewport(), Qt::LeftButton, modifiers, cellCentre(view, row, column));
    }

    static void clickHeader(VirtualizedFileListView& view, TreskTableColumn column)
    {
        QHeaderView* header = view.tableView()->horizontalHeader();
        const int section = static_cast<int>(column);
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // The rows the table shows selected, ascending.
    static std::vector<int> selectedRows(VirtualizedFileListView& view)
    {
        std::vector<int> rows;
        for (const QModelIndex& index : view.tableView()->selectionModel()->selectedRows()) {
            rows.push_back(index.row());
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The rows of the pane's selection, ascending.
    std::vector<int> modelSelectedRows(int paneIndex = 0)
    {
        std::vector<int> rows;
        for (const auto& range : pane(paneIndex).selectedVisibleRanges()) {
            for (std::size_t i = 0; i < range.count; ++i) {
                rows.push_back(static_cast<int>(range.first + i));
            }
        }
        return rows;
    }
};

} // namespace vexo::app::test
