// The details table as a drag source and a drop target, over two real panes on real folders: the file URLs
// its rows carry, the action and highlight a hovering drag gets, and drops as our tables and other programs
// write them, run through the model's transfer gate by the real engine. Ctrl is the fixture's keyboard port.
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Support/ArchiveTools.h"
#include "Support/DetailsTableHarness.h"
#include "VexoKit/Platform/PercentCodec.h"

namespace {

using vexo::app::InteractiveTreskTableView;
using vexo::app::TreskTableColumn;
using vexo::app::VirtualizedFileListView;
using vexo::app::test::DetailsTableHarness;
using DropOperation = InteractiveTreskTableView::DropOperation;
using DropProposal = InteractiveTreskTableView::DropProposal;

// Declared ahead so the fixture's destructor can end a drag that is still open over the
// destination table.
void detailsLeave(VirtualizedFileListView& view);

// Pane 1 shows "home/target": the folder "inbox" and the file "readme.txt".
struct TwoPaneDragDrop {
    // Owns the studio, the model and the views. Pane 0 stays on the harness's own folder, which
    // the job titles call "work", and that folder is the drag source in most tests.
    DetailsTableHarness harness;
    // Absolute path of home/target as makeFolder returns it. The tests build expected URLs, paths
    // and the pending transfer's destination from it.
    std::string target;
    // Views come from the harness's addView, and the fixture only points at them: source shows
    // pane 0 and destination shows pane 1.
    VirtualizedFileListView* source = nullptr;
    VirtualizedFileListView* destination = nullptr;

    // The folders are made before pane 1 navigates, and the studio settles before the views are
    // added. The two tables therefore start from a finished listing that already holds inbox and
    // readme.txt.
    TwoPaneDragDrop()
    {
        target = harness.studio.dir.makeFolder("home/target");
        harness.studio.dir.makeFolder("home/target/inbox");
        harness.studio.dir.makeFile("home/target/readme.txt", "read me\n");
        harness.model().setLayoutMode(PaneLayoutMode::dualHorizontal);
        harness.pane(1).navigate(VirtualLocation::local(target), true);
        harness.studio.settle();
        source = &harness.addView(0);
        destination = &harness.addView(1);
    }
    // Sends a leave to the destination table so no drag the test left open still targets it as it
    // goes away.
    ~TwoPaneDragDrop() { detailsLeave(*destination); }

    // Both settings change in one modify call. A caller that only turns asking on or off gets
    // keepBoth as the policy.
    void setAskOnConflict(bool ask, ConflictPolicy policy = ConflictPolicy::keepBoth)
    {
        harness.model().settings.modify([ask, policy](TreskSettings& settings) {
            settings.askOnConflict = ask;
            settings.conflictPolicy = policy;
        });
    }
    // Every drag event here carries Qt::NoModifier, so the table learns of Ctrl only through this
    // keyboard-port flag. It reads the flag again at each validation.
    void setCtrl(bool down) { harness.studio.ports.keyboard->copyModifierDown = down; }

    // Sorted, so the rows come in table order the way a real selection would. A name that is not
    // listed adds rowNamed's miss value, which is -1 in the checks below, and that value sorts
    // first.
    std::vector<int> rowsNamed(const std::vector<std::string>& names, int paneIndex = 0)
    {
        std::vector<int> rows;
        for (const std::string& name : names) {
            rows.push_back(harness.rowNamed(name, paneIndex));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Titles of every transfer job the model holds, in the model's order. An empty result means no
    // transfer was started.
    std::vector<std::string> jobTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& job : *harness.studio.model->transferJobs) {
            titles.push_back(job.title());
        }
        return titles;
    }
};

// Builds a payload that carries only text/uri-list with the given bytes, as another program would
// put it on the pasteboard. It sets no text and no QUrl list beside it.
std::unique_ptr<QMimeData> detailsURIList(const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), bytes);
    return data;
}

QByteArray detailsFileURL(const std::string& path)
{
    return QByteArray::fromStdString("file://" + vexo::percent::encode(path, "/"));
}

// What the table did with a drag event. The defaults, not accepted and IgnoreAction, are what a
// refused event reports.
struct HoverResult {
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Ends any drag Qt still sees over a table: its drag manager keeps the last accepting widget as the target
// of the moves and the drop until a leave or a drop.
void detailsLeave(VirtualizedFileListView& view)
{
    // The table takes drag events on its viewport, so the leave goes there too.
    QDragLeaveEvent leave;
    QApplication::sendEvent(view.tableView()->viewport(), &leave);
}

// Starts a fresh drag: a leave first ends any earlier one, then an enter and a move at the same
// point. The move's acceptance and action are returned because the move carries the table's
// validated offer. Passing only Qt::CopyAction stands for a source that allows copying alone.
HoverResult enterAndHover(VirtualizedFileListView& view, const QMimeData& data, QPoint at,
                          Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction)
{
    QWidget* viewport = view.tableView()->viewport();
    detailsLeave(view);
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    return {move.isAccepted(), move.dropAction()};
}

// A move without an enter, so it continues a drag that enterAndHover already started. The tests
// use it to watch the offered action change as Ctrl or the point changes.
HoverResult hoverAt(VirtualizedFileListView& view, const QMimeData& data, QPoint at)
{
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.tableView()->viewport(), &move);
    return {move.isAccepted(), move.dropAction()};
}

// Enters, hovers and drops at `at`; whether the drop was taken and the action the source heard.
HoverResult dropAt(VirtualizedFileListView& view, const QMimeData& data, QPoint at)
{
    // The drop follows a full enter and hover, so the table has validated this very point. The
    // hover's own result is discarded, and only the drop's answer is returned.
    enterAndHover(view, data, at);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.tableView()->viewport(), &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

// Four pixels above the viewport's bottom edge. This lands below the rows only while the table is
// taller than its listing, which holds for the harness's default size with these folders.
QPoint detailsEmptyArea(VirtualizedFileListView& view) { return QPoint(60, view.tableView()->viewport()->height() - 4); }

// One pixel inside the top of the row's column-1 cell, close enough to the border that the table
// proposes a drop above that row rather than onto it.
QPoint detailsRowTopEdge(VirtualizedFileListView& view, int row)
{
    return QPoint(60, view.tableView()->visualRect(view.tableModel()->index(row, 1)).top() + 1);
}

TEST(DetailsTableDrag, RowsLeaveAsFileURLsFromThePathsBytes)
{
    TwoPaneDragDrop fixture;
    // The name holds a raw byte, and the file is made after pane 1 has listed, so the pane reloads
    // before its rows are read.
    const std::string odd = fixture.harness.studio.dir.makeFile("home/target/caf\xE9 #1.txt", "x");
    fixture.harness.pane(1).reload();
    fixture.harness.studio.settle();
    auto& coordinator = fixture.destination->coordinator();

    const int oddRow = fixture.harness.rowNamed("caf\xE9 #1.txt", 1);
    ASSERT_GE(oddRow, 0);
    // The URL is made from the name's bytes, not from text: byte E9 becomes %E9, the space becomes
    // %20 and '#' becomes %23.
    const std::string expected = "file://" + vexo::percent::encode(fixture.target, "/") + "/caf%E9%20%231.txt";
    EXPECT_EQ(coordinator.pasteboardURLForRow(oddRow), expected);
    // Rows outside the model, negative or past the end, give an empty optional rather than a URL.
    EXPECT_FALSE(coordinator.pasteboardURLForRow(-1));
    EXPECT_FALSE(coordinator.pasteboardURLForRow(99));

    const std::vector<int> rows = fixture.rowsNamed({"readme.txt", "inbox"}, 1);
    // The half-open range {0, 2} selects rows 0 and 1. The selection is set on the pane and the
    // table revision bumped before draggedRows is read, and draggedRows then reports exactly those
    // rows.
    fixture.harness.pane(1).setSelectedIDs(fixture.harness.pane(1).selectionOfVisibleRows({{0, 2}}));
    fixture.harness.pane(1).bumpTableRevision();
    EXPECT_EQ(fixture.destination->tableView()->draggedRows(), (std::vector<int>{0, 1}));
    std::unique_ptr<QMimeData> data(coordinator.dragData(rows));
    ASSERT_TRUE(data);
    // The expected list is each row's own pasteboard URL followed by CRLF, the last one included.
    QByteArray list;
    for (const int row : rows) {
        list += QByteArray::fromStdString(*coordinator.pasteboardURLForRow(row)) + "\r\n";
    }
    EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), list) << "one URL per row, in row order";
    // An empty row list produces no drag data at all.
    EXPECT_FALSE(coordinator.dragData({}));
    const auto flags = fixture.destination->tableModel()->flags(fixture.destination->tableModel()->index(oddRow, 1));
    EXPECT_TRUE(flags.testFlag(Qt::ItemIsDragEnabled));
}

TEST(DetailsTableDrag, RowsInsideAnArchiveCannotBeDraggedAndTheArchiveTakesNoDrop)
{
    TwoPaneDragDrop fixture;
    vexo::test::TestDir& dir = fixture.harness.studio.dir;
    dir.makeFile("pack/docs/a.txt", "a");
    const std::string zip = dir / "home/target/docs.zip";
    // zip runs inside pack, so the archive's entries sit under docs/, the path the pane navigates
    // to next.
    ASSERT_TRUE(vexo::viewmodel::test::runTool({"zip", "-r", zip, "docs"}, dir / "pack"));
    fixture.harness.pane(1).navigate(VirtualLocation::archive(zip, "docs"), true);
    fixture.harness.studio.settle();
    ASSERT_GE(fixture.harness.rowNamed("a.txt", 1), 0);

    auto& coordinator = fixture.destination->coordinator();
    const int row = fixture.harness.rowNamed("a.txt", 1);
    // Rows inside an archive have no file URL, so they can neither start a drag nor be dragged.
    EXPECT_FALSE(coordinator.pasteboardURLForRow(row));
    EXPECT_FALSE(coordinator.dragData({row})) << "a drag of archive rows alone does not start";
    const auto flags = fixture.destination->tableModel()->flags(fixture.destination->tableModel()->index(row, 1));
    EXPECT_FALSE(flags.testFlag(Qt::ItemIsDragEnabled));

    const auto data = detailsURIList(detailsFileURL(dir / "home/work/notes.txt"));
    // Even a drag of a real file is refused, both while hovering and at the drop, when the pane
    // shows an archive.
    EXPECT_FALSE(enterAndHover(*fixture.destination, *data, detailsEmptyArea(*fixture.destination)).accepted);
    EXPECT_FALSE(dropAt(*fixture.destination, *data, detailsEmptyArea(*fixture.destination)).accepted);
    fixture.harness.studio.settle();
    // Settling first lets any started job appear, so an empty list shows that the refused drop
    // started nothing.
    EXPECT_TRUE(fixture.jobTitles().empty());
}

TEST(DetailsTableDropValidation, FolderRowsKeepTheirPlaceEverythingElseGoesToThePanesFolder)
{
    TwoPaneDragDrop fixture;
    VirtualizedFileListView& view = *fixture.destination;
    const auto data = detailsURIList(detailsFileURL(fixture.harness.studio.dir / "home/work/notes.txt"));
    const int inbox = fixture.harness.rowNamed("inbox", 1);
    const int readme = fixture.harness.rowNamed("readme.txt", 1);

    struct Case {
        const char* name;
        QPoint at;
        DropProposal proposed;
        DropProposal validated;
    };
    // The proposal is where the pointer falls, and the validated value is where the files would
    // land. A file row is retargeted to -1, the pane's folder, while a folder row and a gap
    // between rows keep their place.
    const Case cases[] = {
        {"onto a folder row", DetailsTableHarness::cellCentre(view, inbox, TreskTableColumn::name),
         {inbox, DropOperation::on}, {inbox, DropOperation::on}},
        {"onto a file row", DetailsTableHarness::cellCentre(view, readme, TreskTableColumn::size),
         {readme, DropOperation::on}, {-1, DropOperation::on}},
        {"between rows", detailsRowTopEdge(view, readme), {readme, DropOperation::above},
         {readme, DropOperation::above}},
        {"below the rows", detailsEmptyArea(view), {-1, DropOperation::on}, {-1, DropOperation::on}},
    };
    for (const Case& testCase : cases) {
        // proposalAt is pure geometry. validateDrop may then rewrite the proposal in place, so the
        // copy below is checked after the call.
        EXPECT_EQ(view.tableView()->proposalAt(testCase.at), testCase.proposed) << testCase.name;
        DropProposal proposal = testCase.proposed;
        // With Ctrl up and a source that allows both actions, the default offer is Move in every
        // case.
        EXPECT_EQ(view.coordinator().validateDrop(*data, proposal), Qt::MoveAction) << testCase.name;
        EXPECT_EQ(proposal, testCase.validated) << testCase.name;

        const HoverResult hover = enterAndHover(view, *data, testCase.at);
        EXPECT_TRUE(hover.accepted) << testCase.name;
        EXPECT_EQ(hover.action, Qt::MoveAction) << testCase.name;
        // The highlight drawn while hovering is the validated proposal, not the raw one. A file
        // row therefore lights the whole table, not the row.
        EXPECT_EQ(view.tableView()->dropHighlight(), testCase.validated) << testCase.name;
        detailsLeave(view);
        // The leave must clear the highlight, or the next case would start with a stale one.
        EXPECT_FALSE(view.tableView()->dropHighlight()) << testCase.name;
    }
}

// True when blue is above 150 and exceeds red by more than 60. For example, (40, 90, 220) passes,
// while (120, 120, 160) fails because 160 is not above 180.
bool detailsIsHighlightBlue(const QColor& color) { return color.blue() > 150 && color.blue() > color.red() + 60; }

// The table has no ground of its own: saved over the window's dark ground for a person to look at.
void detailsSaveOverGround(const QImage& table, const char* name)
{
    // The grab is painted over the window's colour before saving, so the picture looks as it does
    // in the window. The pixel checks use the unmodified grab.
    QImage picture(table.size(), QImage::Format_ARGB32);
    picture.fill(QColor(9, 20, 44));
    QPainter painter(&picture);
    painter.drawImage(0, 0, table);
    painter.end();
    picture.save(QStringLiteral(VEXO_TEST_OUTPUT_DIR "/") + QLatin1String(name));
}

TEST(DetailsTableDropValidation, AFolderRowLightsUpAndEveryOtherPlaceFramesTheWholeTable)
{
    TwoPaneDragDrop fixture;
    VirtualizedFileListView& view = *fixture.destination;
    QWidget* viewport = view.tableView()->viewport();
    const auto data = detailsURIList(detailsFileURL(fixture.harness.studio.dir / "home/work/notes.txt"));
    const int inbox = fixture.harness.rowNamed("inbox", 1);
    const QRect inboxRow = view.tableView()->visualRect(view.tableModel()->index(inbox, 1));
    // rowProbe sits eight pixels from the right end of the inbox row, away from its text.
    // frameProbe sits at the viewport's left edge, halfway down, where only a whole-table frame
    // would draw.
    const QPoint rowProbe(viewport->width() - 8, inboxRow.center().y());
    const QPoint frameProbe(1, viewport->height() / 2);
    // This baseline before any drag shows that neither probe is blue on its own.
    const QImage plain = viewport->grab().toImage();
    EXPECT_FALSE(detailsIsHighlightBlue(plain.pixelColor(rowProbe)));
    EXPECT_FALSE(detailsIsHighlightBlue(plain.pixelColor(frameProbe)));

    enterAndHover(view, *data, DetailsTableHarness::cellCentre(view, inbox, TreskTableColumn::name));
    const QImage onFolder = viewport->grab().toImage();
    detailsSaveOverGround(onFolder, "details-table-drop-on-folder-row.png");
    EXPECT_TRUE(detailsIsHighlightBlue(onFolder.pixelColor(rowProbe)));
    EXPECT_FALSE(detailsIsHighlightBlue(onFolder.pixelColor(frameProbe)));

    // hoverAt keeps the same drag open, so the highlight moves from the row to the frame without a
    // leave in between.
    hoverAt(view, *data, detailsEmptyArea(view));
    const QImage onTable = viewport->grab().toImage();
    detailsSaveOverGround(onTable, "details-table-drop-on-table.png");
    EXPECT_FALSE(detailsIsHighlightBlue(onTable.pixelColor(rowProbe)));
    EXPECT_TRUE(detailsIsHighlightBlue(onTable.pixelColor(frameProbe)));
    // The frame also covers the top edge, checked at its middle.
    EXPECT_TRUE(detailsIsHighlightBlue(onTable.pixelColor(viewport->width() / 2, 1)));
}

TEST(DetailsTableDropValidation, CtrlDuringTheHoverChangesTheOfferedActionAtTheNextValidation)
{
    TwoPaneDragDrop fixture;
    VirtualizedFileListView& view = *fixture.destination;
    const auto data = detailsURIList(detailsFileURL(fixture.harness.studio.dir / "home/work/notes.txt"));
    const QPoint at = detailsEmptyArea(view);

    // Ctrl is read from the keyboard port at each validation, so the same drag switches between
    // Move and Copy without leaving the table.
    EXPECT_EQ(enterAndHover(view, *data, at).action, Qt::MoveAction);
    fixture.setCtrl(true);
    EXPECT_EQ(hoverAt(view, *data, at).action, Qt::CopyAction);
    fixture.setCtrl(false);
    EXPECT_EQ(hoverAt(view, *data, at).action, Qt::MoveAction);

    // A source that only lets its files be copied gets no move.
    EXPECT_FALSE(enterAndHover(view, *data, at, Qt::CopyAction).accepted);
    fixture.setCtrl(true);
    EXPECT_TRUE(enterAndHover(view, *data, at, Qt::CopyAction).accepted);
}

TEST(DetailsTableDropValidation, PlacesWithoutALocalFolderAndDragsWithoutFilesAreRefused)
{
    TwoPaneDragDrop fixture;
    VirtualizedFileListView& view = *fixture.destination;
    const auto files = detailsURIList(detailsFileURL(fixture.harness.studio.dir / "home/work/notes.txt"));

    QMimeData textOnly;
    // Plain text shaped like a file URL is not a file list. Only text/uri-list counts.
    textOnly.setText(QStringLiteral("file:///etc/hostname"));
    // A URI list is refused when it holds no file URL.
    const auto webOnly = detailsURIList("https://example.org/picture.png\r\n");
    // The casts give both pointers one type so that they form a single initializer list.
    for (const QMimeData* data : {static_cast<const QMimeData*>(&textOnly), static_cast<const QMimeData*>(webOnly.get())}) {
        EXPECT_FALSE(enterAndHover(view, *data, detailsEmptyArea(view)).accepted);
        EXPECT_FALSE(view.tableView()->dropHighlight());
        EXPECT_FALSE(dropAt(view, *data, detailsEmptyArea(view)).accepted);
    }

    // Neither place has a local folder to receive files, so the files are refused there at every
    // stage: validation, hover, drop and accept.
    const VirtualLocation places[] = {VirtualLocation::thisPC(), VirtualLocation::smartGroup(SmartGroupKind::screenshots)};
    for (const VirtualLocation& place : places) {
        fixture.harness.pane(1).navigate(place, true);
        fixture.harness.studio.settle();
        DropProposal proposal;
        EXPECT_EQ(view.coordinator().validateDrop(*files, proposal), Qt::IgnoreAction);
        EXPECT_FALSE(enterAndHover(view, *files, detailsEmptyArea(view)).accepted);
        EXPECT_FALSE(view.tableView()->dropHighlight()) << "no highlight while refused";
        EXPECT_FALSE(dropAt(view, *files, detailsEmptyArea(view)).accepted);
        EXPECT_FALSE(view.coordinator().acceptDrop(*files, proposal));
    }
    fixture.harness.studio.settle();
    EXPECT_TRUE(fixture.jobTitles().empty());
    // Eight is the number of entries the harness's folder starts with. Any move out of it would
    // lower the count.
    EXPECT_EQ(vexo::viewmodel::test::StudioFixture::namesIn(fixture.harness.folder).size(), 8U) << "nothing moved";
}

TEST(DetailsTableDrop, ThreeRowsMoveToTheOtherPaneAndCopyWithCtrlHeldAtTheDrop)
{
    TwoPaneDragDrop fixture;
    fixture.setAskOnConflict(false);
    const std::vector<std::string> moved{"notes.txt", "photo.png", "src"};
    // The drag data comes from pane 0's own coordinator, as a real drag between the panes would.
    std::unique_ptr<QMimeData> data(fixture.source->coordinator().dragData(fixture.rowsNamed(moved)));
    ASSERT_TRUE(data);

    // Ctrl only while hovering: the release without it decides.
    enterAndHover(*fixture.destination, *data, detailsEmptyArea(*fixture.destination));
    // Ctrl is held only during this hover, and the offer switches to Copy while it is down.
    fixture.setCtrl(true);
    EXPECT_EQ(hoverAt(*fixture.destination, *data, detailsEmptyArea(*fixture.destination)).action, Qt::CopyAction);
    fixture.setCtrl(false);
    // The drop is built here rather than through dropAt, because dropAt would hover again first.
    // The release is sent with Ctrl up.
    QDropEvent drop(QPointF(detailsEmptyArea(*fixture.destination)), Qt::CopyAction | Qt::MoveAction, data.get(),
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fixture.destination->tableView()->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The job is a Move, yet the drop reports Copy back to the drag source. Only the transfer
    // engine removes the originals.
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "the source never hears Move, so it deletes nothing";
    fixture.harness.studio.settle();

    // The title names the item count and the destination folder's last component.
    EXPECT_EQ(fixture.jobTitles(), std::vector<std::string>{"Move 3 → target"});
    const auto there = vexo::viewmodel::test::StudioFixture::namesIn(fixture.target);
    for (const std::string& name : moved) {
        EXPECT_NE(std::find(there.begin(), there.end(), name), there.end()) << name;
        // The items no longer appear in pane 0 once the move has settled.
        EXPECT_EQ(fixture.harness.rowNamed(name, 0), -1) << name << " left the first pane";
    }

    // Back with Ctrl held as they land: copied, under a Copy title.
    std::unique_ptr<QMimeData> back(fixture.destination->coordinator().dragData(fixture.rowsNamed(moved, 1)));
    // Ctrl stays down through the whole dropAt sequence, so the release decides Copy.
    fixture.setCtrl(true);
    EXPECT_TRUE(dropAt(*fixture.source, *back, detailsEmptyArea(*fixture.source)).accepted);
    fixture.harness.studio.settle();
    // The earlier Move job is still listed, and the copy adds a second job.
    EXPECT_EQ(fixture.jobTitles().size(), 2U);
    EXPECT_NE(std::find(fixture.jobTitles().begin(), fixture.jobTitles().end(), "Copy 3 → work"),
              fixture.jobTitles().end());
    for (const std::string& name : moved) {
        EXPECT_GE(fixture.harness.rowNamed(name, 0), 0) << name;
        EXPECT_GE(fixture.harness.rowNamed(name, 1), 0) << name << " stays where it was copied from";
    }
}

TEST(DetailsTableDrop, AFolderRowTakesTheItemsAFileRowGivesThemToThePanesFolder)
{
    TwoPaneDragDrop fixture;
    fixture.setAskOnConflict(false);
    VirtualizedFileListView& view = *fixture.destination;
    vexo::test::TestDir& dir = fixture.harness.studio.dir;

    // The list ends in CRLF, as real lists do, and still yields a single file.
    const auto intoInbox = detailsURIList(detailsFileURL(dir / "home/work/notes.txt") + "\r\n");
    const int inbox = fixture.harness.rowNamed("inbox", 1);
    // A drop onto the folder row moves the file into that folder, and the job title names inbox.
    EXPECT_TRUE(dropAt(view, *intoInbox, DetailsTableHarness::cellCentre(view, inbox, TreskTableColumn::name)).accepted);
    fixture.harness.studio.settle();
    EXPECT_EQ(vexo::viewmodel::test::StudioFixture::namesIn(dir / "home/target/inbox"), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(fixture.jobTitles(), std::vector<std::string>{"Move 1 → inbox"});

    const auto ontoFile = detailsURIList(detailsFileURL(dir / "home/work/Makefile"));
    const int readme = fixture.harness.rowNamed("readme.txt", 1);
    // A drop onto a file row is taken, but the file lands in the pane's folder beside readme.txt.
    EXPECT_TRUE(dropAt(view, *ontoFile, DetailsTableHarness::cellCentre(view, readme, TreskTableColumn::name)).accepted);
    fixture.harness.studio.settle();
    EXPECT_GE(fixture.harness.rowNamed("Makefile", 1), 0) << "into the pane's folder, beside the file";
    // The file is gone from its old place, which shows it was moved, not copied.
    EXPECT_FALSE(std::filesystem::exists(dir / "home/work/Makefile"));
}

TEST(DetailsTableDrop, ANameClashIsParkedForTheConflictSheetWhenAsking)
{
    TwoPaneDragDrop fixture;
    fixture.setAskOnConflict(true);
    // A notes.txt already in the target makes exactly one clash out of the two items. The pane
    // reloads so the new file is listed.
    fixture.harness.studio.dir.makeFile("home/target/notes.txt", "older notes\n");
    fixture.harness.pane(1).reload();
    fixture.harness.studio.settle();
    const std::vector<int> rows = fixture.rowsNamed({"notes.txt", "photo.png"});
    std::unique_ptr<QMimeData> data(fixture.source->coordinator().dragData(rows));

    // The drop is accepted even though its transfer has not started yet.
    EXPECT_TRUE(dropAt(*fixture.destination, *data, detailsEmptyArea(*fixture.destination)).accepted);
    fixture.harness.studio.settle();
    // With asking on, the transfer waits whole in pendingConflictTransfer instead of running
    // without the clashing item.
    const auto& pending = *fixture.harness.model().pendingConflictTransfer;
    ASSERT_TRUE(pending);
    EXPECT_FALSE(pending->id.empty());
    EXPECT_EQ(pending->kind, TransferJobKind::move);
    EXPECT_EQ(pending->title, "Move 2 → target");
    std::vector<std::string> inRowOrder;
    for (const int row : rows) {
        // The expected sources are the dragged rows' URLs in pane 0's row order.
        inRowOrder.push_back(fixture.harness.pane().visibleEntries()[static_cast<std::size_t>(row)].url());
    }
    EXPECT_EQ(pending->sources, inRowOrder);
    EXPECT_EQ(pending->destination, fixture.target);
    ASSERT_EQ(pending->conflicts.size(), 1U);
    EXPECT_EQ(pending->conflicts.front().name(), "notes.txt");
    EXPECT_TRUE(fixture.jobTitles().empty()) << "nothing runs until the sheet is answered";
    // The item that does not clash has not moved either: nothing in the batch runs until the
    // conflict sheet is answered.
    EXPECT_TRUE(std::filesystem::exists(fixture.harness.folder + "/photo.png"));
}

TEST(DetailsTableDrop, ADropOnTheFolderTheItemsLieInIsTakenAndThePolicyDecides)
{
    TwoPaneDragDrop fixture;
    VirtualizedFileListView& view = *fixture.source;
    // The items are dropped back onto the folder they are listed in.
    std::unique_ptr<QMimeData> data(view.coordinator().dragData(fixture.rowsNamed({"notes.txt", "empty.log"})));

    // An item is no clash with itself, so even when asking nothing waits: a copy keeps both.
    fixture.setAskOnConflict(true, ConflictPolicy::keepBoth);
    fixture.setCtrl(true);
    EXPECT_TRUE(dropAt(view, *data, detailsEmptyArea(view)).accepted);
    fixture.harness.studio.settle();
    EXPECT_FALSE(*fixture.harness.model().pendingConflictTransfer);
    EXPECT_EQ(fixture.jobTitles(), std::vector<std::string>{"Copy 2 → work"});
    // The first settle gives the 8 starting entries plus a second copy of each of the 2 items, 10
    // in all.
    EXPECT_EQ(vexo::viewmodel::test::StudioFixture::namesIn(fixture.harness.folder).size(), 10U) << "kept both of each";

    // Moved onto themselves, the items stay where they are.
    fixture.setAskOnConflict(false, ConflictPolicy::overwrite);
    fixture.setCtrl(false);
    EXPECT_TRUE(dropAt(view, *data, detailsEmptyArea(view)).accepted);
    fixture.harness.studio.settle();
    // The move still starts a job, the second in the list, but the folder keeps 10 entries and
    // notes.txt stays.
    EXPECT_EQ(fixture.jobTitles().size(), 2U);
    EXPECT_EQ(vexo::viewmodel::test::StudioFixture::namesIn(fixture.harness.folder).size(), 10U);
    EXPECT_TRUE(std::filesystem::exists(fixture.harness.folder + "/notes.txt"));
}

TEST(DetailsTableDrop, AnotherProgramsListKeepsItsFileURLsInOrderByteForByte)
{
    TwoPaneDragDrop fixture;
    fixture.setAskOnConflict(false);
    vexo::test::TestDir& dir = fixture.harness.studio.dir;
    const std::string odd = dir.makeFile("elsewhere/r\xE9sum\xE9.txt", "cv");
    const std::string plain = dir.makeFile("elsewhere/plain.txt", "p");
    // The list mixes a comment line, a web URL, a file URL with a raw byte, and a file URL naming
    // localhost. Only the two file URLs become sources.
    const QByteArray list = "# written by a browser\r\nhttps://example.org/x.png\r\n" + detailsFileURL(odd) + "\r\n"
                            + QByteArray::fromStdString("file://localhost" + vexo::percent::encode(plain, "/"))
                            + "\r\n";
    const auto data = detailsURIList(list);
    // Text set beside the list is ignored, because the URI list is what the drop reads.
    data->setText(QStringLiteral("ignored"));

    EXPECT_TRUE(dropAt(*fixture.destination, *data, detailsEmptyArea(*fixture.destination)).accepted);
    fixture.harness.studio.settle();
    EXPECT_EQ(fixture.jobTitles(), std::vector<std::string>{"Move 2 → target"});
    EXPECT_TRUE(std::filesystem::exists(fixture.target + "/r\xE9sum\xE9.txt"));
    EXPECT_TRUE(std::filesystem::exists(fixture.target + "/plain.txt"));
    // Both files left the elsewhere folder, so the drop moved them.
    EXPECT_EQ(vexo::viewmodel::test::StudioFixture::namesIn(dir / "elsewhere"), std::vector<std::string>{});
}

} // namespace
