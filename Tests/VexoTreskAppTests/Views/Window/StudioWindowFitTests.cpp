// The real studio window at the sizes people use, at its minimum and on a screen scaled twice: panes never
// overlap, nothing visible lies outside the window, the active pane shows its current folder, and the ribbon's
// "»" menu holds exactly the commands that do not fit. The cases run in children of this suite on an offscreen
// 1920×1080 screen, once at scale 1 and once at scale 2; each leaves a picture of every size and layout.
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Support/RightToLeftSupport.h"
#include "Support/AppTestModel.h"
#include "Support/WindowTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbBar.h"
#include "VexoTreskApp/Views/Pane/Address/PaneCrumbButton.h"
#include "VexoTreskApp/Views/Ribbon/ExplorerCommandRibbonView.h"
#include "VexoTreskApp/Views/Ribbon/RibbonActionButton.h"
#include "VexoTreskApp/Views/Ribbon/RibbonMenuPill.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"
#include "VexoTreskApp/Views/Window/TreskPaneCanvasView.h"
#include "VexoTreskApp/Views/Window/TreskPanelRail.h"

namespace {

using vexo::app::ExplorerCommandRibbonView;
using vexo::app::MainTreskStudioView;
using vexo::app::PaneBreadcrumbBar;
using vexo::app::TreskPaneCanvasView;
using vexo::app::TreskStudioWindowController;
using vexo::app::test::AppTestModel;

constexpr char kScreenVariable[] = "VEXO_STUDIO_WINDOW_FIT_SCALE";
const QSize kScreen(1920, 1080);

// Runs the cases of `StudioWindowFitOnScreen` in a child on one 1920×1080 screen at `scale`.
void runOnScreen(int scale)
{
    // The offscreen platform's screen file for the child lives in this directory. It is removed
    // when the function returns, which is only after the child has finished or the wait below has
    // failed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString configPath = folder.filePath(QStringLiteral("screen.json"));
    // One screen at the origin, with dpr 1 and both DPIs at 96. Any scaling the child sees
    // therefore comes from the QT_SCALE_FACTOR set below, not from the screen description.
    const QJsonObject screen{{"name", "DP-1"},       {"x", 0},          {"y", 0}, {"width", kScreen.width()},
                             {"height", kScreen.height()}, {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}};
    QFile config(configPath);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}, {"windowFrameMargins", false}}).toJson());
    // Closing flushes the JSON to disk before the child starts and reads it.
    config.close();

    // The child is this same test executable, started again with a filter and a platform argument.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables carry the same number. QT_SCALE_FACTOR scales the child's whole interface,
    // and kScreenVariable tells the fixture which scale to expect. Without kScreenVariable, the
    // fixture's cases skip.
    environment.insert(QString::fromLatin1(kScreenVariable), QString::number(scale));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    child.setProcessEnvironment(environment);
    // Stdout and stderr become one stream, so the single readAll below collects everything, and
    // failure messages can show it whole.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter runs only the fixture's cases, so the child never starts the two StudioWindowFit
    // tests and never spawns children of its own. The "-platform offscreen:configfile=" argument
    // makes the child use the screen written above.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StudioWindowFitOnScreen.*"), QStringLiteral("-platform"),
                 QStringLiteral("offscreen:configfile=") + configPath});
    // waitForFinished takes milliseconds, so this waits at most 240 s. If the child takes longer,
    // the assertion ends the function before any output is checked.
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromUtf8(child.readAll());
    // Four independent checks: a crash shows in the exit status, a failing run in the exit code,
    // and the gtest output must have no FAILED line and must carry the PASSED summary.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  FAILED  ]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ]"))) << output.toStdString();
}

// Each scale runs in its own child process, because the scale comes from the child's environment
// when it starts.
TEST(StudioWindowFit, OnA1920By1080Screen) { runOnScreen(1); }

TEST(StudioWindowFit, OnA1920By1080ScreenScaledTwice) { runOnScreen(2); }

// Gives the widget's rectangle in the window's coordinates: its origin mapped up through its
// parents, and its own size. `window` has to be an ancestor of `widget` for mapTo to apply.
QRect inWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Lies inside a scrolling area's viewport, where being out of view is the point.
bool scrolledContent(const QWidget* widget, const QWidget* window)
{
    // The walk starts at the parent, so a viewport itself is never exempt. Only what lies inside
    // it is, and the walk stops at the window.
    for (const QWidget* up = widget->parentWidget(); up != nullptr && up != window; up = up->parentWidget()) {
        // The breadcrumb bar's clipping widget is recognised by object name. It is not found
        // through the QAbstractScrollArea test below.
        if (up->objectName() == QLatin1String("breadcrumbViewport")) {
            return true;
        }
        // An ancestor exempts the widget only if it is exactly the viewport of its parent scroll
        // area. Other children of that area, such as its scroll bars, exempt nothing.
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget())) {
            if (area->viewport() == up) {
                return true;
            }
        }
    }
    // Reaching the window without a match means the widget must lie wholly inside the window
    // frame.
    return false;
}

// Member order sets construction order. The controller is built from fixture.model(), so `fixture`
// must come before `controller`, and the controller is destroyed first.
class StudioWindowFitOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This reads 0 when the variable is unset, which is the case in the parent run.
        scale = qEnvironmentVariableIntValue(kScreenVariable);
        if (scale == 0) {
            GTEST_SKIP() << "runs in the children of StudioWindowFit";
        }
        // At scale 2 the 1920×1080 screen reports 960×540 logical pixels. A child whose platform
        // or scale factor differs from what runOnScreen set stops here.
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), kScreen / scale);
        vexo::app::test::forgetStudioWindowFrame();
        pinVolumes();
        // The starting panel state for every case: inspector shown, drawer hidden.
        // TheDrawerFitsOrGivesWay turns the drawer on itself.
        model().showInspector = true;
        model().showBottomDrawer = false;
    }
    void TearDown() override { vexo::app::test::forgetStudioWindowFrame(); }

    vexo::viewmodel::TreskStudioViewModel& model() { return fixture.model(); }

    // Drives of their own, so the sidebar and This PC do not show the machine's (also after its first listing).
    void pinVolumes()
    {
        // Assignment replaces the whole list. The picture tests call this again after resizing,
        // just before drawing.
        model().mountedVolumes = std::vector<MountedVolumeInfo>{
            MountedVolumeInfo("/", "File System", false, true, false, "ext4", 100, 50),
            MountedVolumeInfo("/media/alice/STICK", "STICK", true, false, false, "vfat", 10, 5)};
    }

    void open(int paneIndex, const VirtualLocation& location)
    {
        // The reference lets the waiting lambda poll the very pane that was told to navigate.
        auto& pane = model().pane(paneIndex);
        pane.navigate(location, true);
        // Navigation completes later. The wait holds until the pane reports the new location and
        // has stopped loading, and it fails the case if that never happens.
        ASSERT_TRUE(AppTestModel::waitFor([&] { return pane.currentLocation() == location && !pane.isLoading(); }));
    }

    // Folders whose names do not fit a narrow pane, the active one deepest.
    void openDeepFolders()
    {
        // Pane 0 gets the deepest folder, pane 1 one of its ancestors, pane 2 the test directory
        // and pane 3 This PC. In quad layout, every slot then shows a different place.
        const std::string deep = dir.makeFolder("Projects/Holiday 2024/Photos from the long weekend by the sea/Day three");
        dir.makeFile("Projects/Holiday 2024/Photos from the long weekend by the sea/Day three/harbour.jpg", "jpg");
        open(0, VirtualLocation::local(deep));
        open(1, VirtualLocation::local(dir.makeFolder("Projects/Holiday 2024")));
        open(2, VirtualLocation::local(dir.path()));
        open(3, VirtualLocation::thisPC());
        // The pane is focused last because expectFits checks the breadcrumb of the active pane,
        // and that should be the deepest folder.
        model().focusPane(0);
    }

    void settle()
    {
        // Three rounds, because handling posted events (a resize, a relayout) can post further
        // events that a single round would leave pending.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QMainWindow* window() const { return controller.window(); }
    MainTreskStudioView* view() const { return controller.studioView(); }
    TreskPaneCanvasView* canvas() const { return view()->paneCanvas(); }

    void resize(QSize size)
    {
        // QWidget::resize never goes below minimumSize. A request smaller than the minimum
        // therefore ends at the minimum, which EverySizeAndLayoutFitsWithoutOverlap relies on.
        window()->resize(size);
        settle();
    }

    // Every geometric promise of the window as laid out now.
    void expectFits(const std::string& where)
    {
        SCOPED_TRACE(where);
        // The window's own rect has its origin at 0,0, the same coordinates inWindow returns.
        const QRect frame = window()->rect();
        const PaneLayoutMode mode = *model().layoutMode;

        // Panes: apart from each other, inside the canvas, none below its least size.
        std::vector<QRect> panes;
        // The layout mode decides both the least size each pane may take and how many slots must
        // show.
        const QSize least = canvas()->paneMinimum(mode);
        // All four slots exist in every mode, but only those visible to the window are measured.
        for (int index = 0; index < 4; ++index) {
            const QWidget* slot = canvas()->paneSlot(index);
            if (slot->isVisibleTo(window())) {
                panes.push_back(inWindow(slot, window()));
                EXPECT_GE(slot->width(), least.width()) << "pane " << index;
                EXPECT_GE(slot->height(), least.height()) << "pane " << index;
            }
        }
        // single expects 1, quad expects 4, and both dual modes expect 2. The ASSERT keeps the
        // later checks from running on a wrong pane count.
        ASSERT_EQ(panes.size(), mode == PaneLayoutMode::single ? 1U : mode == PaneLayoutMode::quad ? 4U : 2U);
        // Each pair is compared once. QRect::intersects is false for rectangles that only touch,
        // so adjacent panes pass.
        for (std::size_t a = 0; a < panes.size(); ++a) {
            EXPECT_TRUE(inWindow(canvas(), window()).contains(panes[a]))
                << "pane " << a << " at " << panes[a].x() << "," << panes[a].y() << " " << panes[a].width() << "×"
                << panes[a].height() << " in " << inWindow(canvas(), window()).x() << " wide "
                << inWindow(canvas(), window()).width();
            for (std::size_t b = a + 1; b < panes.size(); ++b) {
                EXPECT_FALSE(panes[a].intersects(panes[b])) << "panes " << a << " and " << b;
            }
        }
        // The side panels: docked beside the canvas, or their rail instead; the inspector goes first.
        if (!view()->isSidebarDocked()) {
            EXPECT_FALSE(view()->isInspectorDocked());
        }
        if (canvas()->isStacked()) {
            EXPECT_FALSE(view()->isSidebarDocked());
        }
        // Only a visible panel must keep clear of the canvas. A hidden panel is skipped.
        for (QWidget* panel : {view()->sidebarSlot(), view()->inspectorSlot()}) {
            if (panel->isVisibleTo(window())) {
                EXPECT_FALSE(inWindow(panel, window()).intersects(inWindow(canvas(), window()))) << panel->objectName().toStdString();
            }
        }

        // Every visible widget inside the window (what a scrolling area holds may be scrolled out of view).
        for (const QWidget* widget : window()->findChildren<QWidget*>()) {
            // Skipped: separate top-level widgets such as menus (they have their own frame),
            // widgets hidden within the window, zero-sized widgets, and scrolled content.
            if (widget->isWindow() || !widget->isVisibleTo(window()) || widget->size().isEmpty()
                || scrolledContent(widget, window())) {
                continue;
            }
            EXPECT_TRUE(frame.contains(inWindow(widget, window())))
                << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " at "
                << inWindow(widget, window()).x() << "," << inWindow(widget, window()).y() << " "
                << widget->width() << "×" << widget->height();
        }

        // The active pane's current folder: in view, whole or cut in its middle.
        // The views have no meta-objects of their own, so they are found by their names.
        QWidget* activePane = window()->findChild<QWidget*>(QStringLiteral("paneView%1").arg(*model().activePaneIndex));
        ASSERT_NE(activePane, nullptr);
        // The bar is looked up as a plain QWidget by name, then cast to the type its name stands
        // for.
        auto* crumbs = static_cast<PaneBreadcrumbBar*>(activePane->findChild<QWidget*>(QStringLiteral("breadcrumbBar")));
        ASSERT_NE(crumbs, nullptr);
        ASSERT_FALSE(crumbs->pieces().empty());
        // The last piece of the strip is the current folder.
        const vexo::app::PaneCrumbButton* current = crumbs->pieces().back();
        // The rectangle is taken in the breadcrumb viewport's coordinates, since that viewport is
        // what clips the strip.
        const QRect shown = QRect(current->mapTo(crumbs->crumbViewport(), QPoint(0, 0)), current->size());
        EXPECT_TRUE(current->isVisibleTo(window()));
        EXPECT_TRUE(crumbs->crumbViewport()->rect().contains(shown))
            << "current folder at " << shown.x() << "+" << shown.width() << " in " << crumbs->crumbViewport()->width();
        EXPECT_TRUE(frame.contains(inWindow(crumbs->crumbViewport(), window())));
        const QString title = current->shownTitle();
        // The shown title differs from the text only when shortened. The "…" must then sit
        // strictly inside, so "Photos fr…the sea" passes and "Photos from the…" fails.
        if (title != current->text()) {
            ASSERT_TRUE(title.contains(QStringLiteral("…"))) << title.toStdString();
            EXPECT_FALSE(title.startsWith(QStringLiteral("…"))) << title.toStdString();
            EXPECT_FALSE(title.endsWith(QStringLiteral("…"))) << title.toStdString();
        }
        // However the title is shortened, the button is at least as wide as its size hint.
        EXPECT_GE(current->width(), current->sizeHint().width());
        // No piece of the strip shows cut at the viewport's edge: a piece is in view whole or not shown.
        std::vector<const QWidget*> strip{crumbs->rootButton()};
        strip.insert(strip.end(), crumbs->pieces().begin(), crumbs->pieces().end());
        for (const QWidget* piece : strip) {
            if (piece->isVisibleTo(window())) {
                const QRect at(piece->mapTo(crumbs->crumbViewport(), QPoint(0, 0)), piece->size());
                EXPECT_TRUE(crumbs->crumbViewport()->rect().contains(at))
                    << "crumb at " << at.x() << "+" << at.width() << " in " << crumbs->crumbViewport()->width();
            }
        }
        // Ancestors out of the strip leave a "…" before the first one shown.
        if (!crumbs->pieces().front()->isVisibleTo(window()) && crumbs->pieces().size() > 2
            && crumbs->pieces()[crumbs->pieces().size() - 2]->isVisibleTo(window())) {
            for (const vexo::app::PaneCrumbButton* piece : crumbs->pieces()) {
                if (piece->isVisibleTo(window())) {
                    EXPECT_EQ(piece->shownTitle(), QStringLiteral("…"));
                    break;
                }
            }
        }

        // The ribbon: what shows lies whole in it; the "»" menu holds the rest, in the same order.
        auto* ribbon = static_cast<ExplorerCommandRibbonView*>(window()->findChild<QWidget*>(QStringLiteral("commandRibbon")));
        ASSERT_NE(ribbon, nullptr);
        std::vector<QString> hidden;
        // Commands are measured against the ribbon's viewport in window coordinates, not against
        // the whole ribbon widget.
        const QRect ribbonArea = inWindow(ribbon->viewport(), window());
        // In single layout, the copy and move to the other pane commands are left out of both
        // lists, whether or not they show.
        const auto present = [&](const QAbstractButton* command) {
            const bool transfer = command == ribbon->actionButton(ExplorerCommandRibbonView::Action::copyToOtherPane)
                               || command == ribbon->actionButton(ExplorerCommandRibbonView::Action::moveToOtherPane);
            return !transfer || mode != PaneLayoutMode::single;
        };
        // Only direct children, in child order. That order is the one the overflow list and the
        // menu must match. The overflow button itself is never counted.
        for (QAbstractButton* command : ribbon->row()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (command == ribbon->overflowButton() || !present(command)) {
                continue;
            }
            // Visibility is judged relative to the ribbon, so a command hidden by the ribbon
            // counts as hidden even when the whole ribbon is out of view.
            if (command->isVisibleTo(ribbon)) {
                EXPECT_TRUE(ribbonArea.contains(inWindow(command, window()))) << command->text().toStdString();
            } else {
                hidden.push_back(command->text());
            }
        }
        std::vector<QString> overflowed;
        for (const QAbstractButton* command : ribbon->overflowedCommands()) {
            overflowed.push_back(command->text());
        }
        // Same texts in the same order. If the row's last two commands are hidden,
        // overflowedCommands must list exactly those two, in row order.
        EXPECT_EQ(overflowed, hidden);
        // The "»" button shows exactly when at least one command is hidden.
        EXPECT_EQ(ribbon->overflowButton()->isVisibleTo(ribbon), !hidden.empty());
        if (!hidden.empty()) {
            EXPECT_TRUE(ribbonArea.contains(inWindow(ribbon->overflowButton(), window())));
        }
        // Emitting aboutToShow without opening the menu runs whatever is connected to it. The
        // actions read next are then those a user would see, and no popup appears.
        emit ribbon->overflowMenu()->aboutToShow();
        std::vector<QString> inMenu;
        for (const QAction* action : ribbon->overflowMenu()->actions()) {
            // Menu texts write a literal "&" as "&&". Turning them back lets them compare equal to
            // the button texts.
            inMenu.push_back(action->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
        EXPECT_EQ(inMenu, hidden);
    }

    void keepPicture(const QString& name)
    {
        vexo::app::test::keepWindowPicture(vexo::app::test::renderWindowPart(*window()), name);
    }

    // SetUp sets this. It stays 0 only in the parent run, where every case of the fixture skips.
    int scale = 0;
    vexo::test::TestDir dir;
    AppTestModel fixture;
    TreskStudioWindowController controller{fixture.model()};
};

// The names go into failure labels and picture file names, such as "stacked" for the vertical dual
// layout.
const std::pair<PaneLayoutMode, const char*> kLayouts[] = {
    {PaneLayoutMode::single, "single"},
    {PaneLayoutMode::dualHorizontal, "dual"},
    {PaneLayoutMode::dualVertical, "stacked"},
    {PaneLayoutMode::quad, "quad"},
};

TEST_F(StudioWindowFitOnScreen, TheFirstStartWindowFitsTheScreen)
{
    for (const auto& [mode, name] : kLayouts) {
        // A saved frame is forgotten and the mode set before each new controller is built, so each
        // layout starts its window from nothing saved.
        vexo::app::test::forgetStudioWindowFrame();
        model().setLayoutMode(mode);
        TreskStudioWindowController first(fixture.model());
        first.presentWindow();
        settle();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(available.contains(first.window()->frameGeometry())) << name;
        // At scale 2, with the whole 960×540 available, boundedTo turns the expected 1420×860 into
        // 960×540.
        EXPECT_EQ(first.window()->size(), QSize(1420, 860).boundedTo(available.size())) << name;
        EXPECT_LE(first.window()->minimumSize().width(), available.width()) << name;
        EXPECT_LE(first.window()->minimumSize().height(), available.height()) << name;
        // Closing each round keeps only one extra window at a time. `first` itself is destroyed at
        // the end of the iteration.
        first.window()->close();
    }
}

TEST_F(StudioWindowFitOnScreen, EverySizeAndLayoutFitsWithoutOverlap)
{
    controller.presentWindow();
    openDeepFolders();
    std::vector<QSize> sizes;
    // At scale 1, four requested sizes up to the full screen. At scale 2 the logical screen is
    // only 960×540, so the larger fixed sizes would not fit.
    if (scale == 1) {
        sizes = {QSize(980, 620), QSize(1280, 720), QSize(1420, 860), QSize(1920, 1080)};
    } else {
        // The first start on this screen, then the screen's whole area.
        sizes = {window()->size(), QGuiApplication::primaryScreen()->availableGeometry().size()};
    }
    for (const auto& [mode, name] : kLayouts) {
        model().setLayoutMode(mode);
        settle();
        // The minimum is appended per layout and read after that layout has settled, since each
        // mode can set its own minimum.
        std::vector<QSize> here = sizes;
        here.push_back(window()->minimumSize());
        for (const QSize& size : here) {
            resize(size);
            // This compares the requested size with the minimum after resizing. Only the size
            // pulled from minimumSize() itself gets the "(minimum)" label.
            const bool atMinimum = size == window()->minimumSize();
            const std::string label = std::string(name) + " at " + std::to_string(window()->width()) + "×"
                                      + std::to_string(window()->height()) + (atMinimum ? " (minimum)" : "");
            // Below the minimum, the width must reach the minimum; otherwise it must reach the
            // request. If the minimum were 1000 wide, a 980 request must end at least 1000 wide.
            EXPECT_GE(window()->width(), size.width() < window()->minimumWidth() ? window()->minimumWidth() : size.width())
                << label;
            expectFits(label);
            // The name carries the requested size, not the resulting one, for example
            // "window-fit-x1-quad-980x620". The minimum size gets the "-minimum" suffix.
            keepPicture(QStringLiteral("window-fit-x%1-%2-%3x%4%5")
                            .arg(scale)
                            .arg(QString::fromLatin1(name))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(atMinimum ? QStringLiteral("-minimum") : QString()));
        }
    }
}

TEST_F(StudioWindowFitOnScreen, AtScaleTwoTheWindowsMinimumFitsTheScreenInEveryLayout)
{
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    controller.presentWindow();
    for (const auto& [mode, name] : kLayouts) {
        model().setLayoutMode(mode);
        settle();
        // The minimum of each layout, read after it has settled, must fit the available area.
        // Otherwise the window could never be shown whole on the 960×540 logical screen.
        EXPECT_LE(window()->minimumSize().width(), available.width()) << name;
        EXPECT_LE(window()->minimumSize().height(), available.height()) << name;
    }
}

TEST_F(StudioWindowFitOnScreen, PartsGiveWayInOrderAsTheWindowNarrows)
{
    if (scale != 1) {
        GTEST_SKIP() << "one screen is enough";
    }
    controller.presentWindow();
    openDeepFolders();
    model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    settle();
    struct Step {
        bool inspector;
        bool sidebar;
        bool stacked;
    };
    std::vector<Step> seen;
    // Width steps of 20 at a height of 860. minimumWidth() is re-read at each step, so the loop
    // ends at the window's current minimum.
    for (int width = 1920; width >= window()->minimumWidth(); width -= 20) {
        resize(QSize(width, 860));
        const Step step{view()->isInspectorDocked(), view()->isSidebarDocked(), canvas()->isStacked()};
        // A state is recorded only when one of the three flags changes. `seen` therefore holds
        // each distinct state once, in the order it appeared.
        if (seen.empty() || seen.back().inspector != step.inspector || seen.back().sidebar != step.sidebar
            || seen.back().stacked != step.stacked) {
            seen.push_back(step);
        }
    }
    // All docked; the inspector gives way; then the sidebar; then the two panes become two rows.
    ASSERT_EQ(seen.size(), 4U);
    EXPECT_TRUE(seen[0].inspector && seen[0].sidebar && !seen[0].stacked);
    EXPECT_TRUE(!seen[1].inspector && seen[1].sidebar && !seen[1].stacked);
    EXPECT_TRUE(!seen[2].inspector && !seen[2].sidebar && !seen[2].stacked);
    EXPECT_TRUE(!seen[3].inspector && !seen[3].sidebar && seen[3].stacked);

    // A collapsed panel floats over the panes from its rail, and a click beside it puts it away.
    ASSERT_TRUE(view()->sidebarRail()->isVisibleTo(window()));
    // The click goes to the first QAbstractButton found in the rail.
    view()->sidebarRail()->findChild<QAbstractButton*>()->click();
    settle();
    EXPECT_TRUE(view()->isSidebarFloating());
    EXPECT_TRUE(view()->sidebarSlot()->isVisibleTo(window()));
    // Floating, the sidebar keeps its full docked width instead of being squeezed.
    EXPECT_EQ(view()->sidebarSlot()->width(), MainTreskStudioView::kSidebarWidth);
    QWidget* paneContent = canvas()->paneSlot(1);
    // The centre of pane slot 1, given in the slot's own coordinates for the event's local
    // position and mapped to global coordinates for its screen position.
    const QPoint beside = paneContent->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, beside, paneContent->mapToGlobal(beside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press directly and synchronously to the pane slot, with no release
    // following.
    QCoreApplication::sendEvent(paneContent, &press);
    settle();
    EXPECT_FALSE(view()->isSidebarFloating());
    EXPECT_FALSE(view()->sidebarSlot()->isVisibleTo(window()));
}

TEST_F(StudioWindowFitOnScreen, TheDrawerFitsOrGivesWay)
{
    controller.presentWindow();
    openDeepFolders();
    // The drawer is switched on before the layout is set, so every size below starts with it
    // requested.
    model().showBottomDrawer = true;
    model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    settle();
    std::vector<QSize> sizes{window()->minimumSize(), QGuiApplication::primaryScreen()->availableGeometry().size()};
    if (scale == 1) {
        // Inserting at position 1 keeps the sizes ascending: the minimum, 980×620, 1420×860, then
        // the whole available area.
        sizes.insert(sizes.begin() + 1, {QSize(980, 620), QSize(1420, 860)});
    }
    for (const QSize& size : sizes) {
        resize(size);
        const std::string label = "drawer at " + std::to_string(window()->width()) + "×" + std::to_string(window()->height());
        expectFits(label);
        QWidget* drawer = view()->drawerSlot();
        if (drawer->isVisibleTo(window())) {
            // Beside the panes' canvas, never over it, and never narrower than it asks.
            EXPECT_FALSE(inWindow(drawer, window()).intersects(inWindow(canvas(), window()))) << label;
            // A shown drawer must be at least as wide as its minimumSizeHint.
            EXPECT_GE(drawer->width(), drawer->minimumSizeHint().width()) << label;
        }
        keepPicture(QStringLiteral("window-fit-x%1-drawer-%2x%3").arg(scale).arg(size.width()).arg(size.height()));
    }
}

TEST_F(StudioWindowFitOnScreen, LooksAsDrawnAtTheFirstStartSizeAndAtTheMinimum)
{
    if (scale != 1) {
        GTEST_SKIP() << "pictured at scale 1";
    }
    controller.presentWindow();
    // Places without a path of this run, the machine's name or its free space, so the picture stays the same.
    open(0, VirtualLocation::smartGroup(SmartGroupKind::screenshots));
    open(1, VirtualLocation::smartGroup(SmartGroupKind::largeFiles));
    model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    model().focusPane(0);
    settle();
    for (const auto& [size, name] : {std::pair{QSize(1420, 860), QStringLiteral("window-1420x860-dual")},
                                     std::pair{QSize(), QStringLiteral("window-minimum-dual")}}) {
        // The invalid QSize stands for the window's minimum, read only once the layout has
        // settled.
        resize(size.isValid() ? size : window()->minimumSize());
        // The volumes are pinned again after the resize, and then settled, so the drawn sidebar
        // uses these two entries.
        pinVolumes();
        settle();
        expectFits(name.toStdString());
        const QImage image = vexo::app::test::renderWindowPart(*window());
        // The picture is kept before the comparison, so a mismatch leaves an image to look at.
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}

TEST_F(StudioWindowFitOnScreen, LooksMirroredInARightToLeftRun)
{
    if (scale != 1) {
        GTEST_SKIP() << "pictured at scale 1";
    }
    // The right-to-left run lasts until the case ends. It begins before presentWindow, so the
    // window is built under it.
    const vexo::app::test::RightToLeftRun rightToLeft;
    controller.presentWindow();
    open(0, VirtualLocation::smartGroup(SmartGroupKind::screenshots));
    open(1, VirtualLocation::smartGroup(SmartGroupKind::largeFiles));
    model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    model().focusPane(0);
    settle();
    resize(QSize(1420, 860));
    pinVolumes();
    settle();
    // The window's own buttons stand at its right edge, as the layout turns.
    const auto* close = vexoStandardWindowButton(window(), VexoWindowButton::Kind::close);
    ASSERT_NE(close, nullptr);
    // The close button must start past the window's middle: past 710 at the 1420 width set above.
    EXPECT_GT(close->geometry().left(), window()->width() / 2);
    const QImage image = vexo::app::test::renderWindowPart(*window());
    vexo::app::test::keepWindowPicture(image, QStringLiteral("window-1420x860-dual-rtl"));
    // The mirrored picture is compared with a golden of its own, kept under the same name.
    EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, QStringLiteral("window-1420x860-dual-rtl")));
}

} // namespace
