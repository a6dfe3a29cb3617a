// What keys in the list cost the rest of the window: the whole studio window with its sidebar and inspector,
// in the test's own process on a private Xvfb with a window manager, the keys typed with xdotool as a
// person would. The model is real, on the manual executor and lanes, so every inspection and tile write it
// asks for can be counted, and no time passes for it but what the test lets pass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"
#include "Support/XvfbDesktop.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarPlaceRow.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"

namespace {

using namespace vexo::viewmodel;
using vexo::app::InteractiveTreskTableView;
using vexo::app::MainTreskStudioView;
using vexo::app::TreskModelSignals;
using vexo::app::TreskSidebarPlaceRow;
using vexo::app::VirtualizedFileListView;
using vexo::app::test::XvfbDesktop;
using vexo::viewmodel::test::StudioFixture;

// One X server for the whole run: the application object is made once, on it.
XvfbDesktop* gDesktop = nullptr;

constexpr int kNameColumn = static_cast<int>(vexo::app::TreskTableColumn::name);

bool spinUntil(const std::function<bool()>& done, int milliseconds = 10'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The widgets of one class under `root`. The views carry no meta-object of their own, so findChildren
// would take every widget for one of them; the C++ type decides instead.
template <typename T>
std::vector<T*> widgetsOf(QWidget& root)
{
    std::vector<T*> found;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (auto* typed = dynamic_cast<T*>(widget)) {
            found.push_back(typed);
        }
    }
    return found;
}

class SelectionCostEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gDesktop || !gDesktop->isReady()) {
            GTEST_SKIP() << "no X server: " << (gDesktop ? gDesktop->failure() : "Xvfb or xdotool is not installed");
        }
        folder_ = studio_.dir.makeFolder("home/work");
        for (int index = 0; index < 120; ++index) {
            studio_.dir.makeFile(fmt::format("home/work/file{:03}.txt", index), "x");
        }
        TreskPersistedState state = StudioFixture::quietState();
        state.settings.language = VexoLanguage::en;
        state.settings.defaultLayout = PaneLayoutMode::single;
        state.settings.defaultViewMode = ViewDisplayMode::list;
        studio_.start(state);
        studio_.settle();
        model().showInspector = true;
        model().pane(0).navigate(VirtualLocation::local(folder_), true);
        studio_.settle();
        signals_ = std::make_unique<TreskModelSignals>(model());
        view_ = std::make_unique<MainTreskStudioView>(*signals_);
        view_->setGeometry(40, 40, 1400, 860);
        view_->show();
        view_->activateWindow();
        ASSERT_TRUE(spinUntil([this] { return view_->isActiveWindow(); }));
        ASSERT_TRUE(spinUntil([this] { return table() && table()->isVisible(); }));
        settle();
    }

    void TearDown() override
    {
        view_.reset();
        signals_.reset();
    }

    TreskStudioViewModel& model() { return *studio_.model; }

    // Lets the selection rest, runs what it asked for and what the views posted.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            studio_.executor->advance(TreskStudioViewModel::kInspectionSettleDelay * 2);
            studio_.settle();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    // The table of the pane on show.
    InteractiveTreskTableView* table() const
    {
        for (VirtualizedFileListView* list : widgetsOf<VirtualizedFileListView>(*view_)) {
            if (list->isVisible()) {
                return list->tableView();
            }
        }
        return nullptr;
    }

    std::string selectedName() const
    {
        const std::optional<FileEntry> selected = studio_.model->pane(0).primarySelectedEntry();
        return selected ? selected->name() : std::string();
    }

    // A click on a row's name, with the real pointer.
    void clickRow(int row)
    {
        InteractiveTreskTableView* shown = table();
        const QRect cell = shown->visualRect(shown->model()->index(row, kNameColumn));
        const QPoint at = shown->viewport()->mapToGlobal(cell.center());
        const auto result = gDesktop->run(
            {"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

    // Keys typed into the window that has the focus, as a keyboard would.
    void type(const std::vector<std::string>& keys)
    {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        const auto result = gDesktop->run(argv);
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

    // The pane's selection on the first row, inspected, and nothing else waiting.
    void startOnTheFirstRow()
    {
        clickRow(0);
        ASSERT_TRUE(spinUntil([this] { return selectedName() == "file000.txt"; })) << selectedName();
        ASSERT_TRUE(spinUntil([this] { return table()->hasFocus(); }));
        settle();
        ASSERT_TRUE(model().inspectionReport->has_value());
        ASSERT_EQ((*model().inspectedEntry)->name(), "file000.txt");
        studio_.lanes->flush();
    }

    StudioFixture studio_;
    std::string folder_;
    std::unique_ptr<TreskModelSignals> signals_;
    std::unique_ptr<MainTreskStudioView> view_;
};

TEST_F(SelectionCostEndToEnd, OnePageDownInspectsOnceAndLeavesTheSidebarAndTheTileAlone)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheFirstRow());
    std::vector<QPointer<TreskSidebarPlaceRow>> rows;
    for (TreskSidebarPlaceRow* row : widgetsOf<TreskSidebarPlaceRow>(*view_->sidebarSlot())) {
        rows.emplace_back(row);
    }
    ASSERT_FALSE(rows.empty());
    std::vector<StudioProperty> heard;
    const ObserverToken listening = model().addObserver([&](StudioProperty property) { heard.push_back(property); });
    const std::size_t inspectionsBefore = studio_.lanes->pending(Lane::userInitiated);

    ASSERT_NO_FATAL_FAILURE(type({"Next"}));
    ASSERT_TRUE(spinUntil([this] { return selectedName() != "file000.txt"; })) << "the key moved the selection";
    const std::string landedOn = selectedName();
    // Whatever else the key set going in the window runs now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(studio_.lanes->pending(Lane::userInitiated), inspectionsBefore) << "nothing inspected while keys may come";
    studio_.executor->advance(TreskStudioViewModel::kInspectionSettleDelay);
    EXPECT_EQ(studio_.lanes->pending(Lane::userInitiated), inspectionsBefore + 1) << "one inspection";
    EXPECT_EQ(studio_.lanes->pendingWrites(), 0u) << "the live tile shows nothing new";
    settle();

    EXPECT_EQ(selectedName(), landedOn);
    ASSERT_TRUE(model().inspectedEntry->has_value());
    EXPECT_EQ((*model().inspectedEntry)->name(), landedOn);
    ASSERT_TRUE(model().inspectionReport->has_value());
    EXPECT_EQ((*model().inspectionReport)->name, landedOn);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), StudioProperty::activePaneIndex), 0);
    for (const QPointer<TreskSidebarPlaceRow>& row : rows) {
        EXPECT_FALSE(row.isNull()) << "no sidebar row rebuilt";
    }
    gDesktop->screenshot("selection-cost-page-down");
}

TEST_F(SelectionCostEndToEnd, KeysThatRepeatInspectOnlyWhereTheSelectionComesToRest)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheFirstRow());
    const std::size_t inspectionsBefore = studio_.lanes->pending(Lane::userInitiated);

    ASSERT_NO_FATAL_FAILURE(type({"Down", "Down", "Down", "Down", "Down"}));
    ASSERT_TRUE(spinUntil([this] { return selectedName() == "file005.txt"; })) << selectedName();
    EXPECT_EQ(studio_.lanes->pending(Lane::userInitiated), inspectionsBefore);
    studio_.executor->advance(TreskStudioViewModel::kInspectionSettleDelay);
    EXPECT_EQ(studio_.lanes->pending(Lane::userInitiated), inspectionsBefore + 1);
    settle();
    ASSERT_TRUE(model().inspectionReport->has_value());
    EXPECT_EQ((*model().inspectionReport)->name, "file005.txt");
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<XvfbDesktop> desktop;
    // Listing the tests needs no X server.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing && !XvfbDesktop::missingProgram() && std::system("command -v xdotool > /dev/null") == 0) {
        XvfbDesktop::Options options;
        options.panel = false;
        desktop = std::make_unique<XvfbDesktop>(options);
        gDesktop = desktop.get();
    }
    if (gDesktop && gDesktop->isReady()) {
        ::setenv("DISPLAY", gDesktop->display().c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", gDesktop && gDesktop->isReady() ? "xcb" : "offscreen", 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
