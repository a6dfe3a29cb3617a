// Drag and drop between two details tables on a real X server, driven as a user would with xdotool: a
// press on selected rows, a move in steps, Ctrl held or not, a release over the other table or over another
// program's window (a small Qt peer that prints what it receives and drags what it is given). The tables
// sit over panes 0 and 1 of a real view model on the manual executor and lanes; Ctrl is read from the X
// server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMimeData>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Support/StudioFixture.h"
#include "Support/XvfbDesktop.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Bindings/Ports/QtKeyboardModifiersPort.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/InteractiveTreskTableView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListCoordinator.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"

namespace {

using vexo::app::VirtualizedFileListView;
using vexo::app::test::XvfbDesktop;
using vexo::viewmodel::test::StudioFixture;

// One X server for the whole run: the application object is made once, on it.
XvfbDesktop* gDesktop = nullptr;

// Two tables side by side: pane 0 on "home/left", pane 1 on "home/right".
class TableDragDropEndToEnd : public ::testing::Test {
protected:
    // Each test starts from the same tree: four files in "home/left", and an "inbox" folder plus
    // "readme.txt" in "home/right". Without a ready X server the test is skipped here; TearDown
    // still runs and only resets pointers that may be empty.
    void SetUp() override
    {
        if (!gDesktop || !gDesktop->isReady()) {
            GTEST_SKIP() << "no X server: " << (gDesktop ? gDesktop->failure() : "Xvfb is not installed");
        }
        vexo::test::TestDir& dir = studio_.dir;
        left_ = dir.makeFolder("home/left");
        right_ = dir.makeFolder("home/right");
        for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt", "delta.txt"}) {
            dir.makeFile(std::string("home/left/") + name, name);
        }
        dir.makeFolder("home/right/inbox");
        dir.makeFile("home/right/readme.txt", "read me\n");

        // The persisted state is written before the view model below is made, with the conflict
        // prompt turned off so that no drop in these tests waits on a question.
        TreskPersistedState state = StudioFixture::quietState();
        state.settings.askOnConflict = false;
        studio_.writeState(state);
        vexo::viewmodel::TreskModelPorts ports = studio_.ports.bundle();
        // The bundle's keyboard port is swapped before the runtime is built, so the model takes
        // the Qt port rather than the fixture's.
        ports.keyboard = std::make_shared<vexo::app::QtKeyboardModifiersPort>();
        studio_.model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{studio_.executor, studio_.lanes, ports, nullptr});
        // Settling after construction and again after both navigations runs the manual executor
        // and lanes, so both panes hold their listings before the signals object and the tables
        // read them.
        studio_.settle();
        model().setLayoutMode(PaneLayoutMode::dualHorizontal);
        model().pane(0).navigate(VirtualLocation::local(left_), true);
        model().pane(1).navigate(VirtualLocation::local(right_), true);
        studio_.settle();
        // The tables keep a reference to this object, so TearDown resets the window, and the
        // tables with it, before the signals.
        signals_ = std::make_unique<vexo::app::TreskModelSignals>(model());

        window_ = std::make_unique<QWidget>();
        window_->setStyleSheet(QStringLiteral("background: rgb(9, 20, 44);"));
        auto* layout = new QHBoxLayout(window_.get());
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(8);
        // Both tables are children of the window, so resetting window_ deletes them; tables_ only
        // points at them and is not used after TearDown.
        tables_[0] = new VirtualizedFileListView(*signals_, 0, window_.get());
        tables_[1] = new VirtualizedFileListView(*signals_, 1, window_.get());
        layout->addWidget(tables_[0]);
        layout->addWidget(tables_[1]);
        // At (20, 20) with a size of 1100 by 400, the window ends near y 420 on the 1280 by 800
        // screen; the peer at y 460 and the file manager moved to y 440 sit below it.
        window_->setGeometry(20, 20, 1100, 400);
        window_->show();
        // Waits up to the default 10 s for both to be visible, then spins 300 ms more so the
        // layout and first paint are done before any pointer moves.
        ASSERT_TRUE(spinUntil([this] { return window_->isVisible() && tables_[1]->tableView()->isVisible(); }));
        spin(300);
    }

    void TearDown() override
    {
        window_.reset();
        signals_.reset();
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return *studio_.model; }

    // Runs the event loop for a fixed time whatever happens; each round blocks at most 10 ms.
    static void spin(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // Checks `done` before each round, so it returns true at once if the condition already holds,
    // and false once `milliseconds` have passed without it.
    static bool spinUntil(const std::function<bool()>& done, int milliseconds = 10'000)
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

    // Linear search of the pane's visible entries in display order; the first match wins, and -1
    // means the name is not shown.
    int rowNamed(int paneIndex, const std::string& name)
    {
        const auto& visible = model().pane(paneIndex).visibleEntries();
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (visible[i].name() == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Selects by identity in the view model, not by clicking: each name is turned into a row and
    // then into that row's id.
    void select(int paneIndex, const std::vector<std::string>& names)
    {
        vexo::viewmodel::TreskPaneState& pane = model().pane(paneIndex);
        vexo::viewmodel::TreskPaneState::IDSet ids;
        for (const std::string& name : names) {
            ids.insert(pane.visibleEntries().idAt(static_cast<std::size_t>(rowNamed(paneIndex, name))));
        }
        pane.setSelectedIDs(std::move(ids));
        // The revision is bumped after the new selection is set, and 50 ms are spun so the tables
        // can pick up the change before a drag starts.
        pane.bumpTableRevision();
        spin(50);
    }

    // Where a row's name sits on the screen.
    QPoint rowOnScreen(int paneIndex, int row)
    {
        VirtualizedFileListView& table = *tables_[paneIndex];
        // Column 1, 60 px right of the cell's left edge and at its vertical centre, so the press
        // lands on the name text and not on the cell border.
        const QRect cell = table.tableView()->visualRect(table.tableModel()->index(row, 1));
        return table.tableView()->viewport()->mapToGlobal(QPoint(cell.left() + 60, cell.center().y()));
    }

    QPoint emptyAreaOnScreen(int paneIndex)
    {
        QWidget* viewport = tables_[paneIndex]->tableView()->viewport();
        // Horizontally centred and 60 px above the viewport's bottom edge; the tests use this spot
        // as an empty place below the few rows the panes hold.
        return viewport->mapToGlobal(QPoint(viewport->width() / 2, viewport->height() - 60));
    }

    // Presses at `from`, moves to `to` in steps, holds Ctrl while releasing when asked; the event loop runs
    // meanwhile, the drag's own loop included. `whileHovering` runs once the pointer rests over `to`.
    void dragWithMouse(QPoint from, QPoint to, bool ctrlAtRelease, const std::function<void()>& whileHovering = {})
    {
        // The whole gesture is one xdotool run whose commands and arguments follow one another;
        // "sleep" takes seconds. The press comes 0.2 s after the pointer arrives, and the first
        // move comes 0.2 s after the press.
        QStringList script{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                           QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"),
                           QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2")};
        constexpr int kSteps = 16;
        for (int step = 1; step <= kSteps; ++step) {
            // QPoint division rounds each coordinate. From (100, 50) to (900, 350), step 1 gives
            // (800, 300) / 16 = (50, 18.75), rounded to (50, 19), so the pointer moves to (150,
            // 69); step 16 lands exactly on `to`.
            const QPoint at = from + (to - from) * step / kSteps;
            script << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
                   << QStringLiteral("sleep") << QStringLiteral("0.04");
        }
        // A last small move over the target lets it validate where the pointer rests.
        script << QStringLiteral("mousemove") << QString::number(to.x() + 1) << QString::number(to.y())
               << QStringLiteral("sleep") << QStringLiteral("0.8");
        // Ctrl goes down only after the pointer has rested, and a move back to `to` follows so
        // that a motion event arrives while Ctrl is held, before the release.
        if (ctrlAtRelease) {
            script << QStringLiteral("keydown") << QStringLiteral("ctrl") << QStringLiteral("sleep")
                   << QStringLiteral("0.2") << QStringLiteral("mousemove") << QString::number(to.x())
                   << QString::number(to.y()) << QStringLiteral("sleep") << QStringLiteral("0.3");
        }
        script << QStringLiteral("mouseup") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.3");
        // Ctrl is released after the mouse button, so it stays held through the drop.
        if (ctrlAtRelease) {
            script << QStringLiteral("keyup") << QStringLiteral("ctrl");
        }
        // xdotool runs on its own while this process keeps spinning its event loop, which lets the
        // drag loop and the probe below run during the gesture.
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), script);
        ASSERT_TRUE(xdotool.waitForStarted());
        bool hovered = false;
        QTimer probe;
        probe.setInterval(50);
        // The picture is taken once the pointer rests over the target and the highlight is drawn there.
        const QPoint rest(to.x() + 1, to.y());
        // Every 50 ms the probe checks that the pointer sits exactly at `rest` and that either
        // table shows a drop highlight. The `hovered` flag makes `whileHovering` fire at most
        // once, 200 ms later, within the 0.8 s rest.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!hovered && whileHovering && QCursor::pos() == rest
                && (tables_[0]->tableView()->dropHighlight() || tables_[1]->tableView()->dropHighlight())) {
                hovered = true;
                QTimer::singleShot(200, whileHovering);
            }
        });
        probe.start();
        // The whole gesture gets 30 s. A non-zero exit code reports xdotool's error output.
        ASSERT_TRUE(spinUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 30'000));
        EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        // After the release, events are spun, then the executor settles so the transfer finishes,
        // and a last spin lets the tables show the result.
        spin(200);
        studio_.settle();
        spin(100);
    }

    // Titles in the model's job order; jobs build up over a test, so a second drag adds a second
    // title.
    std::vector<std::string> jobTitles()
    {
        std::vector<std::string> titles;
        for (const auto& job : *model().transferJobs) {
            titles.push_back(job.title());
        }
        return titles;
    }

    StudioFixture studio_;
    std::string left_;
    std::string right_;
    std::unique_ptr<vexo::app::TreskModelSignals> signals_;
    std::unique_ptr<QWidget> window_;
    // Raw pointers owned by window_; index 0 is pane 0 and index 1 is pane 1.
    VirtualizedFileListView* tables_[2] = {nullptr, nullptr};
};

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Press on "beta.txt", one of the three selected rows, so the drag carries the whole selection and
// gamma.txt stays behind. No Ctrl gives a move; the job title counts 3 and names the target
// folder.
TEST_F(TableDragDropEndToEnd, ThreeRowsMoveOntoTheOtherPanesEmptyAreaAndCopyWithCtrlHeldAtRelease)
{
    select(0, {"alpha.txt", "beta.txt", "delta.txt"});
    std::string frame;
    dragWithMouse(rowOnScreen(0, rowNamed(0, "beta.txt")), emptyAreaOnScreen(1), false,
                  [&] { frame = gDesktop->screenshot("drop-frame-round-the-table"); });
    EXPECT_EQ(jobTitles(), std::vector<std::string>{"Move 3 → right"});
    for (const char* name : {"alpha.txt", "beta.txt", "delta.txt"}) {
        EXPECT_TRUE(exists(right_ + "/" + name)) << name;
        EXPECT_FALSE(exists(left_ + "/" + name)) << name;
    }
    EXPECT_TRUE(exists(left_ + "/gamma.txt"));
    EXPECT_FALSE(frame.empty());

    // After the move, the three files are rows of pane 1, where they are selected for the way
    // back.
    select(1, {"alpha.txt", "beta.txt", "delta.txt"});
    // The same drag with Ctrl held at release copies. The test then expects two jobs and both
    // folders to hold the three files.
    dragWithMouse(rowOnScreen(1, rowNamed(1, "alpha.txt")), emptyAreaOnScreen(0), true);
    ASSERT_EQ(jobTitles().size(), 2U);
    EXPECT_NE(std::find(jobTitles().begin(), jobTitles().end(), "Copy 3 → left"), jobTitles().end());
    for (const char* name : {"alpha.txt", "beta.txt", "delta.txt"}) {
        EXPECT_TRUE(exists(right_ + "/" + name)) << name << " stays where it was copied from";
        EXPECT_TRUE(exists(left_ + "/" + name)) << name;
    }
}

// A drop on the folder row "inbox" puts the file inside that folder; a drop on the file row
// "readme.txt" puts it in the pane's own folder instead.
TEST_F(TableDragDropEndToEnd, AFolderRowTakesTheRowAFileRowGivesItToThePanesFolder)
{
    select(0, {"gamma.txt"});
    std::string lit;
    dragWithMouse(rowOnScreen(0, rowNamed(0, "gamma.txt")), rowOnScreen(1, rowNamed(1, "inbox")), false,
                  [&] { lit = gDesktop->screenshot("drop-on-folder-row"); });
    EXPECT_TRUE(exists(right_ + "/inbox/gamma.txt"));
    EXPECT_FALSE(exists(left_ + "/gamma.txt"));
    EXPECT_FALSE(lit.empty());

    select(0, {"alpha.txt"});
    dragWithMouse(rowOnScreen(0, rowNamed(0, "alpha.txt")), rowOnScreen(1, rowNamed(1, "readme.txt")), false);
    EXPECT_TRUE(exists(right_ + "/alpha.txt"));
    EXPECT_FALSE(exists(right_ + "/inbox/alpha.txt"));
    EXPECT_FALSE(exists(left_ + "/alpha.txt"));
}

// The peer program: started at a place of the screen, its printed lines read as they come.
class DropPeer {
public:
    // `listFile` receives the dragged paths, one a line: a name that is not UTF-8 would not survive an
    // argument made from text.
    DropPeer(QPoint at, const std::vector<std::string>& dragged, const std::string& listFile = {})
    {
        // The peer gets its screen position as its first two arguments; "--drag" and the list file
        // are added only when there are paths to drag.
        QStringList arguments{QString::number(at.x()), QString::number(at.y())};
        if (!dragged.empty()) {
            // Opened in binary mode, so the path bytes are written unchanged.
            std::ofstream list(listFile, std::ios::binary);
            for (const std::string& path : dragged) {
                list << path << '\n';
            }
            arguments << QStringLiteral("--drag") << QString::fromStdString(listFile);
        }
        process_.start(QStringLiteral(VEXO_DROP_PEER), arguments);
    }
    ~DropPeer()
    {
        // Terminates the peer and waits up to 5 s, so the next peer can take the same spot.
        process_.terminate();
        process_.waitForFinished(5000);
    }
    // Waits (running the event loop) for a line starting with `prefix`; the line without its end.
    std::string waitForLine(const std::string& prefix, int milliseconds = 10'000)
    {
        // The loop polls stdout each round and splits it at newlines; lines without the prefix are
        // dropped, and an unfinished line stays in buffer_ for the next read. On timeout it
        // returns an empty string, which makes the callers' comparisons fail.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            buffer_ += process_.readAllStandardOutput();
            qsizetype end = buffer_.indexOf('\n');
            while (end >= 0) {
                const std::string line = buffer_.left(end).toStdString();
                buffer_.remove(0, end + 1);
                if (line.rfind(prefix, 0) == 0) {
                    return line;
                }
                end = buffer_.indexOf('\n');
            }
        }
        return {};
    }

private:
    QProcess process_;
    QByteArray buffer_;
};

TEST_F(TableDragDropEndToEnd, AnotherProgramGetsOurRowsByteForByteAndItsDragLandsInOurPane)
{
    vexo::test::TestDir& dir = studio_.dir;
    // Pane 0 is reloaded and settled so the new row exists before it is selected.
    dir.makeFile("home/left/caf\xE9 menu.txt", "x");
    model().pane(0).reload();
    studio_.settle();
    spin(100);

    {
        // The peer sits at (60, 460), below our window; the drop point is 200 px right of and 130
        // px below that position.
        const QPoint peerAt(60, 460);
        DropPeer peer(peerAt, {});
        ASSERT_EQ(peer.waitForLine("ready"), "ready");
        select(0, {"caf\xE9 menu.txt", "beta.txt"});
        // The rows are sorted ascending and passed to dragData, building the same payload the
        // table offers, so the uri-list bytes the peer prints can be checked by hex, byte for
        // byte.
        std::vector<int> rows{rowNamed(0, "beta.txt"), rowNamed(0, "caf\xE9 menu.txt")};
        std::sort(rows.begin(), rows.end());
        std::unique_ptr<QMimeData> ours(tables_[0]->coordinator().dragData(rows));
        ASSERT_TRUE(ours);
        dragWithMouse(rowOnScreen(0, rowNamed(0, "beta.txt")), peerAt + QPoint(200, 130), false);
        const std::string line = peer.waitForLine("drop ");
        EXPECT_EQ(line, "drop Copy " + ours->data(QStringLiteral("text/uri-list")).toHex().toStdString());
        EXPECT_TRUE(exists(left_ + "/caf\xE9 menu.txt")) << "the rows stay: the other program only copies";
    }

    // This file lies outside both panes' folders; the peer drags it, using the list file so the
    // path bytes reach the peer unchanged.
    const std::string odd = dir.makeFile("elsewhere/r\xE9sum\xE9.txt", "cv");
    const QPoint peerAt(60, 460);
    DropPeer peer(peerAt, {odd}, dir / "dragged-paths");
    ASSERT_EQ(peer.waitForLine("ready"), "ready");
    // Dropped on pane 1's empty area without Ctrl, so our side moves the file and adds a "Move 1 →
    // right" job.
    dragWithMouse(peerAt + QPoint(200, 130), emptyAreaOnScreen(1), false);
    // A Qt source reports the action offered while its drag hovered, Move here; the drop itself answers Copy.
    EXPECT_EQ(peer.waitForLine("dragged "), "dragged Move");
    EXPECT_TRUE(exists(right_ + "/r\xE9sum\xE9.txt"));
    EXPECT_FALSE(exists(odd)) << "moved: Ctrl was not held";
    EXPECT_NE(std::find(jobTitles().begin(), jobTitles().end(), "Move 1 → right"), jobTitles().end());
}

// PCManFM-Qt in the desktop's home and on its private bus, showing `folder` as a detailed list.
class RealFileManager {
public:
    RealFileManager(XvfbDesktop& desktop, const std::string& folder)
        : desktop_(desktop)
    {
        // The settings go into the desktop's config home before the start, so the list opens in
        // detailed mode in a single window.
        const std::string config = desktop.configHome() + "/pcmanfm-qt/default";
        std::filesystem::create_directories(config);
        std::ofstream(config + "/settings.conf") << "[FolderView]\nMode=detailed\n[Behavior]\nSingleWindowMode=true\n";
        pid_ = desktop.start("pcmanfm-qt", {"pcmanfm-qt", folder});
    }
    ~RealFileManager()
    {
        // Stops only a process that was started; pid_ keeps -1 otherwise.
        if (pid_ > 0) {
            XvfbDesktop::stop(pid_);
        }
    }
    // Its main window, once mapped.
    std::optional<std::uint32_t> window()
    {
        // Takes the first viewable window of the process that is at least 300 by 200, which skips
        // its smaller windows; it stays empty if waitFor gives up first.
        std::optional<std::uint32_t> found;
        XvfbDesktop::waitFor([&] {
            for (const std::uint32_t candidate : desktop_.viewableWindowsOfProcess(pid_)) {
                const vexo::app::test::DesktopRect rect = desktop_.geometry(candidate);
                if (rect.width >= 300 && rect.height >= 200) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    pid_t pid() const { return pid_; }

private:
    XvfbDesktop& desktop_;
    pid_t pid_ = -1;
};

TEST_F(TableDragDropEndToEnd, PCManFMQtRowsMoveInAndOurRowsArriveInItsFolder)
{
    // Skipped, not failed, on machines without the program.
    if (std::system("command -v pcmanfm-qt > /dev/null") != 0) {
        GTEST_SKIP() << "pcmanfm-qt is not installed";
    }
    vexo::test::TestDir& dir = studio_.dir;
    const std::string theirs = dir.makeFolder("home/theirs");
    dir.makeFile("home/theirs/zeta.txt", "z");
    RealFileManager manager(*gDesktop, theirs);
    const auto window = manager.window();
    ASSERT_TRUE(window) << "PCManFM-Qt showed no window";
    // The manager is moved below our window to (20, 440) and sized to 700 by 340; the offsets used
    // below assume that size.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QString::number(*window),
                                                 QStringLiteral("20"), QStringLiteral("440")});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::number(*window),
                                                 QStringLiteral("700"), QStringLiteral("340")});
    spin(1500);
    gDesktop->screenshot("pcmanfm-qt-beside-our-tables");
    // Its detailed list at 700 by 340: the first row and an empty place below it, from the window's corner.
    const vexo::app::test::DesktopRect frame = gDesktop->geometry(*window);
    const QPoint corner(frame.x, frame.y);

    // Its row onto our other pane: moved in by us.
    const QPoint zetaRow = corner + QPoint(182, 130);
    dragWithMouse(zetaRow, emptyAreaOnScreen(1), false);
    EXPECT_TRUE(exists(right_ + "/zeta.txt"));
    EXPECT_FALSE(exists(theirs + "/zeta.txt"));

    // Our row onto its folder view: it asks what to do with a menu; the first item copies.
    select(0, {"gamma.txt"});
    const QPoint theirEmptyArea = corner + QPoint(430, 210);
    dragWithMouse(rowOnScreen(0, rowNamed(0, "gamma.txt")), theirEmptyArea, false);
    spin(800);
    gDesktop->screenshot("pcmanfm-qt-after-our-drop");
    // Only when the copy has not happened yet are Down and Return sent to choose from the
    // manager's menu.
    if (!exists(theirs + "/gamma.txt")) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    }
    // Waits up to the default 10 s for the file in the manager's folder, and expects our copy to
    // stay in the left folder.
    EXPECT_TRUE(spinUntil([&] { return exists(theirs + "/gamma.txt"); }));
    EXPECT_TRUE(exists(left_ + "/gamma.txt")) << "copied: our drag never deletes its rows";
}

} // namespace

// Main makes the X server before QApplication and points DISPLAY at it. Locals are destroyed in
// reverse order, so the application closes before the desktop stops.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<XvfbDesktop> desktop;
    // Listing the tests needs no X server.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    // The X server starts only when tests will run, the programs XvfbDesktop needs are present and
    // xdotool is found; there is no window manager or panel.
    if (!listing && !XvfbDesktop::missingProgram() && std::system("command -v xdotool > /dev/null") == 0) {
        XvfbDesktop::Options options;
        options.width = 1280;
        options.height = 800;
        options.windowManager = false;
        options.panel = false;
        desktop = std::make_unique<XvfbDesktop>(options);
        gDesktop = desktop.get();
    }
    if (gDesktop && gDesktop->isReady()) {
        ::setenv("DISPLAY", gDesktop->display().c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", gDesktop && gDesktop->isReady() ? "xcb" : "offscreen", 1);
    QApplication application(argc, argv);
    const int result = RUN_ALL_TESTS();
    return result;
}
