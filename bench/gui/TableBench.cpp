// The details table on a real window: a pane listing a folder of 100,000 files (made here), measured from
// the user's side: the listing's publication until the first paint has ended, select-all by Ctrl+A and by
// the pane until repainted, the GUI thread's CPU time of one wheel notch and one Page Down with their paint,
// a check box toggle with 50,000 rows selected, the GUI thread's CPU time of the pane footer's update after
// select-all and of the search bar's reaction to one progress report, starting a drag of 10,000 selected rows
// (their URL list built), a drop of 10,000 URLs on a folder until the transfer is started (GUI-thread CPU), the
// heap the table adds per row, one Page Down in the whole window with its sidebar, inspector and live tile
// (the process's CPU on every thread until the inspector has caught up), and the resident memory with four
// panes on such folders. Medians of ten runs;
// prints a Markdown table. Run it under an X server
// (bench/gui/table-bench starts a private Xvfb).
//
//   vexo-table-bench [--files N] [--runs N] [--screenshot FILE]
//
//   --screenshot FILE  the window as the X server shows it after the first measure, as a PNG
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListCoordinator.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchControlBar.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneStatusFooter.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"

namespace {

using Clock = std::chrono::steady_clock;
using vexo::app::TreskTableColumn;
using vexo::app::VirtualizedFileListView;

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double elapsedMilliseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) {
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Runs the event loop until `done` holds (or 60 s pass).
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60'000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Tells when the table's viewport has finished a paint: a zero timer posted while the paint starts runs
// after it.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* viewport)
        : viewport_(viewport)
    {
        viewport_->installEventFilter(this);
    }
    void arm() { ended_ = false; }
    bool ended() const { return ended_; }
    bool waitForPaint()
    {
        return spinUntil([this] { return ended_; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == viewport_ && event->type() == QEvent::Paint) {
            QTimer::singleShot(0, this, [this] { ended_ = true; });
        }
        return false;
    }

private:
    QWidget* viewport_;
    bool ended_ = false;
};

// Ctrl held throughout: the drops copy, so the bench's folder stays as it is.
class CtrlHeld : public vexo::viewmodel::KeyboardModifiersPort {
public:
    bool isCopyModifierDown() const override { return true; }
};

void makeFolder(const std::string& folder, int files)
{
    std::filesystem::create_directories(folder);
    static const char* extensions[] = {"txt", "png", "jpg", "pdf", "md", "cpp", "h", "json", "zip", "mp3"};
    for (int i = 0; i < files; ++i) {
        const std::string name = folder + "/file-" + std::to_string(i) + "." + extensions[i % 10];
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            if (i % 7 == 0) {
                const std::string bytes(static_cast<std::size_t>(i % 5000), 'x');
                [[maybe_unused]] const auto written = ::write(fd, bytes.data(), bytes.size());
            }
            ::close(fd);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    int files = 100'000;
    int runs = 10;
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--screenshot") {
            screenshot = argv[i + 1];
        } else if (option == "--files") {
            files = std::atoi(argv[i + 1]);
        } else if (option == "--runs") {
            runs = std::atoi(argv[i + 1]);
        }
    }
    // A home of its own: the state file and the panes' first folders live there.
    const std::filesystem::path work = std::filesystem::temp_directory_path() / ("vexo-table-bench-" + std::to_string(::getpid()));
    for (const char* sub : {"home/Downloads", "home/Desktop", "home/Documents", "data", "config", "cache", "empty"}) {
        std::filesystem::create_directories(work / sub);
    }
    ::setenv("HOME", (work / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
    const std::string folder = (work / "files").string();
    const std::string empty = (work / "empty").string();
    std::fprintf(stderr, "making %d files in %s\n", files, folder.c_str());
    makeFolder(folder, files);

    QApplication application(argc, argv);
    using namespace vexo::viewmodel;
    auto executor = std::make_shared<QtMainExecutor>();
    VexoMainExecutor::install(executor);
    StudioRuntime runtime;
    runtime.executor = executor;
    runtime.lanes = std::make_shared<ThreadedLanes>();
    runtime.ports.workspace = std::make_shared<DesktopWorkspace>();
    runtime.ports.keyboard = std::make_shared<CtrlHeld>();
    auto model = std::make_unique<TreskStudioViewModel>(std::move(runtime));
    model->settings.modify([](TreskSettings& settings) {
        settings.showGitBadges = false;
        settings.autoCalculateFolderSizes = false;
    });
    model->setLayoutMode(PaneLayoutMode::single);
    auto modelSignals = std::make_unique<vexo::app::TreskModelSignals>(*model);
    TreskPaneState& pane = model->pane(0);

    auto window = std::make_unique<QWidget>();
    window->setStyleSheet(QStringLiteral("background: rgb(9, 20, 44);"));
    window->resize(1100, 760);
    window->show();
    spinUntil([] { return true; });
    const auto navigateAndWait = [&](const std::string& where, std::size_t rows) {
        pane.navigate(VirtualLocation::local(where), true);
        return spinUntil([&] { return !pane.isLoading() && pane.visibleEntries().size() == rows; });
    };

    // Heap the table adds per row: a table made and painted over the listed folder, less one made and
    // painted over an empty folder (what every table costs whatever its rows: fonts, glyphs, icons).
    const auto tableHeap = [&](const std::string& where, std::size_t rows) {
        navigateAndWait(where, rows);
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        auto* probe = new VirtualizedFileListView(*modelSignals, 0, window.get());
        probe->setGeometry(window->rect());
        probe->show();
        PaintWatch painted(probe->tableView()->viewport());
        painted.waitForPaint();
        const std::size_t after = mallinfo2().uordblks;
        delete probe;
        return static_cast<double>(after) - static_cast<double>(before);
    };
    const double emptyTable = tableHeap(empty, 0);
    const double fullTable = tableHeap(folder, static_cast<std::size_t>(files));
    const double bytesPerRow = (fullTable - emptyTable) / files;
    auto* view = new VirtualizedFileListView(*modelSignals, 0, window.get());
    view->setGeometry(window->rect());
    view->show();
    vexo::app::InteractiveTreskTableView* table = view->tableView();
    PaintWatch paints(table->viewport());
    paints.arm();
    paints.waitForPaint();
    table->setFocus();

    // Listing published → first paint ended.
    std::vector<double> firstPaint;
    for (int run = 0; run < runs; ++run) {
        navigateAndWait(empty, 0);
        paints.arm();
        paints.waitForPaint();
        Clock::time_point published;
        bool seen = false;
        auto connection = QObject::connect(modelSignals.get(), &vexo::app::TreskModelSignals::paneRowsChanged,
                                           [&](int index, const RowChange&) {
                                               if (index == 0 && !seen && pane.visibleEntries().size() > 0) {
                                                   seen = true;
                                                   published = Clock::now();
                                                   paints.arm();
                                               }
                                           });
        pane.navigate(VirtualLocation::local(folder), true);
        spinUntil([&] { return seen && paints.ended(); });
        firstPaint.push_back(elapsedMilliseconds(published));
        QObject::disconnect(connection);
    }

    if (!screenshot.empty()) {
        pane.selectVisibleRows({{2, 3}, {9, 1}});
        paints.arm();
        paints.waitForPaint();
        window->screen()->grabWindow(window->winId()).save(QString::fromStdString(screenshot));
    }

    // Select-all: Ctrl+A in the table, and the pane's own, until repainted.
    std::vector<double> ctrlA;
    std::vector<double> paneAll;
    for (int run = 0; run < runs; ++run) {
        pane.clearSelection();
        paints.arm();
        paints.waitForPaint();
        paints.arm();
        Clock::time_point start = Clock::now();
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
        paints.waitForPaint();
        ctrlA.push_back(elapsedMilliseconds(start));

        pane.clearSelection();
        paints.arm();
        paints.waitForPaint();
        paints.arm();
        start = Clock::now();
        pane.selectAll();
        paints.waitForPaint();
        paneAll.push_back(elapsedMilliseconds(start));
    }
    pane.clearSelection();

    // The footer's update after select-all, and the search bar's reaction to each progress report of a name
    // search over the folder: the GUI thread's CPU time spent in their own handlers, which run between the
    // two marks connected before and after them.
    std::vector<double> footerUpdate;
    std::vector<double> searchReport;
    {
        double handlerStart = 0;
        bool measuring = false;
        auto startMark = QObject::connect(modelSignals.get(), &vexo::app::TreskModelSignals::paneChanged,
                                          [&](int index, PaneProperty) {
                                              if (index == 0) {
                                                  handlerStart = threadCpuMilliseconds();
                                              }
                                          });
        auto* footer = new vexo::app::PaneStatusFooter(*modelSignals, 0, window.get());
        auto* searchBar = new vexo::app::PaneSearchControlBar(*modelSignals, 0, window.get());
        footer->setGeometry(0, 700, 1100, 26);
        searchBar->setGeometry(0, 0, 1100, 28);
        footer->show();
        searchBar->show();
        auto endMark = QObject::connect(modelSignals.get(), &vexo::app::TreskModelSignals::paneChanged,
                                        [&](int index, PaneProperty property) {
                                            if (index != 0 || !measuring) {
                                                return;
                                            }
                                            const double spent = threadCpuMilliseconds() - handlerStart;
                                            if (property == PaneProperty::selectedIDs) {
                                                footerUpdate.push_back(spent);
                                            } else if (property == PaneProperty::searchScannedEntries
                                                       && pane.isSearchingSubfolders()) {
                                                searchReport.push_back(spent);
                                            }
                                        });
        for (int run = 0; run < runs; ++run) {
            pane.clearSelection();
            spinUntil([] { return true; });
            measuring = true;
            pane.selectAll();
            measuring = false;
        }
        pane.clearSelection();
        for (int run = 0; run < runs; ++run) {
            measuring = true;
            pane.updateFilter("file-" + std::to_string(run));
            spinUntil([&] { return !pane.isSearchingSubfolders(); });
            measuring = false;
            pane.updateFilter("");
            spinUntil([&] { return pane.visibleEntries().size() == static_cast<std::size_t>(files); });
        }
        QObject::disconnect(startMark);
        QObject::disconnect(endMark);
        delete searchBar;
        delete footer;
    }

    // One wheel notch and one Page Down: the GUI thread's CPU time until the paint has ended.
    std::vector<double> wheel;
    std::vector<double> pageDown;
    for (int run = 0; run < runs; ++run) {
        paints.arm();
        double cpu = threadCpuMilliseconds();
        const QPointF at(200, 200);
        QWheelEvent notch(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table->viewport(), &notch);
        paints.waitForPaint();
        wheel.push_back(threadCpuMilliseconds() - cpu);

        paints.arm();
        cpu = threadCpuMilliseconds();
        QTest::keyClick(table, Qt::Key_PageDown);
        paints.waitForPaint();
        pageDown.push_back(threadCpuMilliseconds() - cpu);
    }

    // One Down-arrow step (the selection written to the pane, the inspector asked) and one type-select
    // keystroke that matches no name, so it wraps over every row: the GUI thread's CPU time with the paint.
    std::vector<double> downStep;
    std::vector<double> typeSelect;
    table->setFocus();
    table->scrollToTop();
    table->selectionModel()->setCurrentIndex(view->tableModel()->index(0, static_cast<int>(TreskTableColumn::name)),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    for (int run = 0; run < runs; ++run) {
        paints.arm();
        double cpu = threadCpuMilliseconds();
        QTest::keyClick(table, Qt::Key_Down);
        paints.waitForPaint();
        downStep.push_back(threadCpuMilliseconds() - cpu);

        // A fresh search each time, not a longer text.
        QTest::qWait(QApplication::keyboardInputInterval() + 20);
        cpu = threadCpuMilliseconds();
        QTest::keyClick(table, Qt::Key_Z);
        typeSelect.push_back(threadCpuMilliseconds() - cpu);
    }
    spinUntil([] { return true; });

    // A check box toggle with 50,000 rows selected, until repainted.
    model->settings.modify([](TreskSettings& settings) { settings.showItemCheckboxes = true; });
    table->scrollToTop();
    std::vector<double> toggle;
    const std::size_t half = std::min<std::size_t>(50'000, pane.visibleEntries().size());
    for (int run = 0; run < runs; ++run) {
        pane.selectVisibleRows({{0, half}});
        paints.arm();
        paints.waitForPaint();
        const QRect cell = table->visualRect(view->tableModel()->index(2, static_cast<int>(TreskTableColumn::check)));
        paints.arm();
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        paints.waitForPaint();
        toggle.push_back(elapsedMilliseconds(start));
    }

    // Starting a drag of 10,000 selected rows: the rows read from the selection and their URL list built.
    std::vector<double> dragStart;
    const std::size_t dragged = std::min<std::size_t>(10'000, pane.visibleEntries().size());
    pane.selectVisibleRows({{0, dragged}});
    paints.arm();
    paints.waitForPaint();
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<QMimeData> data(view->coordinator().dragData(table->draggedRows()));
        dragStart.push_back(elapsedMilliseconds(start));
    }

    // A drop of 10,000 URLs on a local folder of the other pane: the GUI thread's CPU time of the drop, and
    // the wall time until the job is listed, the conflict check (on a lane) included. Each run copies into
    // a fresh folder and waits for the copy to end.
    std::unique_ptr<QMimeData> droppedURLs(view->coordinator().dragData([&] {
        std::vector<int> rows(dragged);
        for (std::size_t i = 0; i < dragged; ++i) {
            rows[i] = static_cast<int>(i);
        }
        return rows;
    }()));
    pane.clearSelection();
    model->setLayoutMode(PaneLayoutMode::dualHorizontal);
    model->settings.modify([](TreskSettings& settings) { settings.askOnConflict = true; });
    auto* dropView = new VirtualizedFileListView(*modelSignals, 1, window.get());
    dropView->setGeometry(0, 0, 540, 360);
    dropView->show();
    std::vector<double> dropCPU;
    std::vector<double> dropToJob;
    for (int run = 0; run < runs; ++run) {
        const std::string into = (work / ("drop-" + std::to_string(run))).string();
        std::filesystem::create_directories(into);
        model->pane(1).navigate(VirtualLocation::local(into), true);
        spinUntil([&] { return !model->pane(1).isLoading(); });
        const std::size_t jobsBefore = model->transferJobs->size();
        vexo::app::InteractiveTreskTableView::DropProposal proposal;
        const Clock::time_point start = Clock::now();
        const double cpu = threadCpuMilliseconds();
        dropView->coordinator().validateDrop(*droppedURLs, proposal);
        dropView->coordinator().acceptDrop(*droppedURLs, proposal);
        dropCPU.push_back(threadCpuMilliseconds() - cpu);
        spinUntil([&] { return model->transferJobs->size() > jobsBefore; });
        dropToJob.push_back(elapsedMilliseconds(start));
        spinUntil([&] {
            const auto& jobs = *model->transferJobs;
            return jobs.size() > jobsBefore
                   && std::none_of(jobs.begin(), jobs.end(), [](const TransferJobSnapshot& job) {
                          return job.status().state() == TransferJobStatus::State::queued
                                 || job.status().state() == TransferJobStatus::State::running;
                      });
        });
    }
    delete dropView;
    model->setLayoutMode(PaneLayoutMode::single);

    // One Page Down in the whole window, as a user has it: sidebar, inspector and live tile shown. The
    // process's CPU time on every thread (lanes, tile write, paint helpers) until the window has painted,
    // the inspector holds the new selection's report and the writes asked for are done.
    std::vector<double> windowPageDown;
    std::vector<double> windowPageDownGui;
    {
        view->hide();
        model->showInspector = true;
        vexo::app::MainTreskStudioView studio(*modelSignals);
        studio.resize(1600, 1000);
        studio.show();
        vexo::app::InteractiveTreskTableView* shownTable = nullptr;
        spinUntil([&] {
            for (VirtualizedFileListView* list : studio.findChildren<VirtualizedFileListView*>()) {
                if (list->isVisible()) {
                    shownTable = list->tableView();
                }
            }
            return shownTable != nullptr && shownTable->model()->rowCount() == files;
        });
        PaintWatch windowPaints(shownTable->viewport());
        shownTable->setFocus();
        shownTable->scrollToTop();
        shownTable->selectionModel()->setCurrentIndex(
            shownTable->model()->index(0, static_cast<int>(TreskTableColumn::name)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const auto inspectorCaughtUp = [&] {
            const auto selected = pane.primarySelectedEntry();
            const auto& report = *model->inspectionReport;
            return selected && report && report->url == selected->url();
        };
        spinUntil(inspectorCaughtUp);
        for (int run = 0; run < runs; ++run) {
            windowPaints.arm();
            const double cpu = processCpuMilliseconds();
            const double gui = threadCpuMilliseconds();
            QTest::keyClick(shownTable, Qt::Key_PageDown);
            windowPaints.waitForPaint();
            spinUntil(inspectorCaughtUp);
            model->waitForPendingWrites();
            windowPageDownGui.push_back(threadCpuMilliseconds() - gui);
            windowPageDown.push_back(processCpuMilliseconds() - cpu);
        }
        studio.hide();
        view->show();
    }

    // Four panes on folders of that size: the resident memory.
    model->setLayoutMode(PaneLayoutMode::quad);
    std::vector<VirtualizedFileListView*> others;
    for (int index = 1; index < 4; ++index) {
        model->pane(index).navigate(VirtualLocation::local(folder), true);
        auto* other = new VirtualizedFileListView(*modelSignals, index, window.get());
        other->setGeometry(0, 0, 540, 360);
        other->show();
        others.push_back(other);
    }
    spinUntil([&] {
        for (int index = 1; index < 4; ++index) {
            if (model->pane(index).isLoading() || model->pane(index).visibleEntries().size() != static_cast<std::size_t>(files)) {
                return false;
            }
        }
        return true;
    });
    spinUntil([] { return true; });
    malloc_trim(0);
    const long fourPanes = residentKilobytes();

    std::printf("| measure (%d files, median of %d) | ours | target |\n|---|---|---|\n", files, runs);
    std::printf("| listing published → first paint ended | %.1f ms | < 150 ms |\n", median(firstPaint));
    std::printf("| select-all by Ctrl+A until repainted | %.1f ms | < 50 ms |\n", median(ctrlA));
    std::printf("| select-all by the pane's selectAll() until repainted | %.1f ms | < 50 ms |\n", median(paneAll));
    std::printf("| one wheel notch: GUI-thread CPU with paint | %.2f ms | < 8 ms |\n", median(wheel));
    std::printf("| one Page Down: GUI-thread CPU with paint | %.2f ms | < 8 ms |\n", median(pageDown));
    std::printf("| one Page Down in the window (sidebar, inspector, tile): GUI-thread CPU until settled | %.2f ms | "
                "stated |\n", median(windowPageDownGui));
    std::printf("| one Page Down in the window (sidebar, inspector, tile): process CPU until settled | %.2f ms | "
                "stated |\n", median(windowPageDown));
    std::printf("| one Down-arrow step: GUI-thread CPU with paint | %.2f ms | < 8 ms |\n", median(downStep));
    std::printf("| one type-select keystroke over every name | %.2f ms | < 8 ms |\n", median(typeSelect));
    std::printf("| check box toggle with %zu rows selected | %.1f ms | < 50 ms |\n", half, median(toggle));
    std::printf("| pane footer's update after select-all: GUI-thread CPU | %.2f ms | < 5 ms |\n", median(footerUpdate));
    std::printf("| search bar's reaction to one progress report (%zu reports): GUI-thread CPU | %.3f ms | < 1 ms |\n",
                searchReport.size(), median(searchReport));
    std::printf("| starting a drag of %zu selected rows (URL list built) | %.1f ms | < 30 ms |\n", dragged,
                median(dragStart));
    std::printf("| a drop of %zu URLs on a folder: GUI-thread CPU | %.1f ms | < 100 ms |\n", dragged,
                median(dropCPU));
    std::printf("| a drop of %zu URLs until the job is listed (conflict check included), wall | %.1f ms | stated |\n",
                dragged, median(dropToJob));
    std::printf("| heap the table adds per row | %.1f bytes | ≤ 32 bytes |\n", bytesPerRow);
    std::printf("| resident memory, four panes on %d-entry folders | %.1f MiB | stated |\n", files, fourPanes / 1024.0);
    std::fflush(stdout);

    for (VirtualizedFileListView* other : others) {
        delete other;
    }
    delete view;
    modelSignals.reset();
    model->tearDown();
    model.reset();
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
