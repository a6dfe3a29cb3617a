// Pictures of the pane's frame for a person and the goldens: the whole pane active and inactive, the tab bar
// with pinned, active and closable chips, the search box empty, typed and without scopes, and the loading
// capsule with a search's live line; pixel probes where the colours must be exact, and a contact sheet.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

#include "Views/Pane/PaneTestTree.h"
#include "Support/WindowTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchBox.h"
#include "VexoTreskApp/Views/Pane/PaneContentArea.h"
#include "VexoTreskApp/Views/Pane/PaneLoadingCapsule.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneStatusFooter.h"
#include "VexoTreskApp/Views/Pane/Tabs/PaneTabBar.h"
#include "VexoTreskApp/Views/Pane/Tabs/PaneTabChip.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

namespace {

using vexo::app::PaneSearchBox;
using vexo::app::PaneTabBar;
using vexo::app::TreskPaneView;
using vexo::app::test::PaneTestTree;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderWindowPart;
using vexo::app::test::windowColorOver;
using vexo::app::test::windowTestGround;

// 2026-03-14 10:30 UTC, so the table's dates do not follow the day the test runs.
constexpr double kFrameFixtureTime = 1773484200;

std::vector<vexo::test::SheetCell>& frameSheet()
{
    static std::vector<vexo::test::SheetCell> cells;
    return cells;
}

QImage framePicture(QWidget& widget, QSize size)
{
    widget.show();
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        widget.resize(size.width(), size.height() > 0 ? size.height() : widget.sizeHint().height());
    }
    // No caret: it blinks.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QCoreApplication::processEvents();
    return renderWindowPart(widget);
}

void keepFramePicture(const QImage& image, const QString& name)
{
    keepWindowPicture(image, name);
    frameSheet().push_back({image, name});
    EXPECT_TRUE(matchesWindowGolden(image, name));
}

// Projects with fixed times, listed in pane 0 and pane 1.
struct FrameTree : PaneTestTree {
    FrameTree()
    {
        for (const char* name : {"alice/Projects", "alice/Projects/notes.txt", "alice/Projects/plan.md",
                                 "alice/Projects/sub", "alice/Projects/Empty", "alice/Downloads/photo.png",
                                 "alice/Downloads/readme.txt"}) {
            dir.setTimes(name, kFrameFixtureTime);
        }
        model->setLayoutMode(PaneLayoutMode::dualHorizontal);
        open(0, projects);
        open(1, home + "/Downloads");
        for (int index : {0, 1}) {
            model->pane(index).setViewMode(ViewDisplayMode::list);
        }
        settle();
    }
};

// The free space of the machine's disk is no part of a golden.
void pinFreeSpace(TreskPaneView& view) { view.statusFooter()->freeSpaceLabel()->setText(QStringLiteral("|  12 GB free")); }
// The crumbs spell the test's temporary folder, which differs on every run; the address row has goldens of
// its own, so here the bar is shown without them.
void pinCrumbs(TreskPaneView& view)
{
    if (QWidget* bar = view.findChild<QWidget*>(QStringLiteral("breadcrumbBar"))) {
        if (QWidget* crumbs = bar->findChild<QWidget*>(QStringLiteral("breadcrumbViewport"))) {
            crumbs->hide();
        }
    }
}

TEST(PaneFramePictures, ThePaneActiveAndInactive)
{
    FrameTree tree;
    tree.model->focusPane(0);
    TreskPaneView first(*tree.modelSignals, 0);
    TreskPaneView second(*tree.modelSignals, 1);
    const QSize size(620, 400);
    framePicture(first, size);
    pinFreeSpace(first);
    pinCrumbs(first);
    const QImage active = framePicture(first, size);
    keepFramePicture(active, QStringLiteral("pane-frame-active"));
    const QImage inactive = framePicture(second, size);
    pinFreeSpace(second);
    pinCrumbs(second);
    keepFramePicture(framePicture(second, size), QStringLiteral("pane-frame-inactive"));

    // The border's middle line: the accent at 0.45 over the active ground; none on the inactive pane.
    const QColor activeGround = windowColorOver(windowTestGround(), Qt::black, TreskPaneView::kActiveGroundOpacity);
    const QColor inactiveGround = windowColorOver(windowTestGround(), Qt::black, TreskPaneView::kInactiveGroundOpacity);
    const int contentY = first.contentArea()->geometry().bottom() - 4;
    EXPECT_TRUE(vexo::test::pixelNear(active, QPoint(0, contentY),
                                      windowColorOver(activeGround, vexo::app::TreskVisualStyle::accent(), 0.45), 12));
    EXPECT_TRUE(vexo::test::pixelNear(inactive, QPoint(0, second.contentArea()->geometry().bottom() - 4), inactiveGround));
    // Inside the border the ground itself, under the table's last empty line.
    EXPECT_TRUE(vexo::test::pixelNear(active, QPoint(size.width() / 2, contentY), activeGround));
}

TEST(PaneFramePictures, TabBarWithPinnedActiveAndClosableChips)
{
    FrameTree tree;
    auto& pane = tree.model->pane(0);
    const std::string first = pane.activeTabID();
    pane.togglePinTab(first);
    pane.addTab(VirtualLocation::local(tree.home));
    pane.addTab(VirtualLocation::smartGroup(SmartGroupKind::downloads));
    tree.settle();
    PaneTabBar bar(*tree.modelSignals, 0);
    const QImage picture = framePicture(bar, QSize(620, 0));
    keepFramePicture(picture, QStringLiteral("pane-tab-bar"));
    EXPECT_TRUE(vexo::test::pixelNear(picture, QPoint(2, 2), windowColorOver(windowTestGround(), Qt::black, 0.18)));
    // The active chip: white at 0.15 over the bar; an idle one white at 0.04.
    const QColor barGround = windowColorOver(windowTestGround(), Qt::black, 0.18);
    const auto chipPoint = [&bar](std::size_t index) {
        const QWidget* chip = bar.chips()[index];
        return chip->mapTo(&bar, QPoint(chip->width() / 2, 2));
    };
    EXPECT_TRUE(vexo::test::pixelNear(picture, chipPoint(2), windowColorOver(barGround, Qt::white, 0.15)));
    EXPECT_TRUE(vexo::test::pixelNear(picture, chipPoint(0), windowColorOver(barGround, Qt::white, 0.04)));
}

TEST(PaneFramePictures, SearchBoxEmptyTypedAndWithoutScopes)
{
    FrameTree tree;
    auto& pane = tree.model->pane(0);
    PaneSearchBox box(*tree.modelSignals, 0);
    const QImage empty = framePicture(box, QSize(PaneSearchBox::kWidth, PaneSearchBox::kHeight));
    keepFramePicture(empty, QStringLiteral("pane-search-box-empty"));
    // The ground inside the border: black at 0.24.
    EXPECT_TRUE(vexo::test::pixelNear(empty, QPoint(PaneSearchBox::kWidth / 2, 3),
                                      windowColorOver(windowTestGround(), Qt::black, 0.24)));

    pane.updateSearchSubfolders(false);
    pane.updateFilter("notes");
    tree.settle();
    keepFramePicture(framePicture(box, QSize(PaneSearchBox::kWidth, PaneSearchBox::kHeight)),
                     QStringLiteral("pane-search-box-typed"));

    tree.open(0, VirtualLocation::smartGroup(SmartGroupKind::downloads));
    keepFramePicture(framePicture(box, QSize(PaneSearchBox::kWidth, PaneSearchBox::kHeight)),
                     QStringLiteral("pane-search-box-no-scopes"));
}

TEST(PaneFramePictures, CapsuleWithTheLiveLine)
{
    FrameTree tree;
    auto& pane = tree.model->pane(0);
    TreskPaneView view(*tree.modelSignals, 0);
    pane.updateFilter("needle");
    ASSERT_TRUE(pane.isSearchingSubfolders());
    framePicture(view, QSize(620, 400));
    auto* capsule = view.loadingCapsule();
    ASSERT_TRUE(capsule->isVisible());
    QImage picture = framePicture(*capsule, capsule->sizeHint());
    {
        // The spinner turns on a timer: cover it, so the picture does not depend on when it was taken.
        QPainter painter(&picture);
        painter.fillRect(capsule->spinner()->geometry(), Qt::black);
    }
    keepFramePicture(picture, QStringLiteral("pane-loading-capsule"));
    EXPECT_TRUE(vexo::test::pixelNear(picture, QPoint(picture.width() / 2, 1),
                                      windowColorOver(windowTestGround(), Qt::black, 0.72), 24));
    // Hanging centred from the content's top, 10 below it.
    const QRect placed = capsule->geometry();
    EXPECT_EQ(placed.top(), vexo::app::PaneContentArea::kCapsuleTopInset);
    EXPECT_LE(std::abs(placed.center().x() - view.contentArea()->width() / 2), 1);
    tree.finishSearch();
}

TEST(PaneFramePictures, ContactSheet)
{
    if (frameSheet().empty()) {
        GTEST_SKIP() << "the other picture tests of this file did not run";
    }
    keepWindowPicture(vexo::test::contactSheet(frameSheet(), 2, windowTestGround(), Qt::white, 640, 18),
                      QStringLiteral("pane-frame-contact-sheet"));
}

} // namespace
