/*
 * Tests for the floating-panel pieces: the placement math that centres or anchors a panel, the
 * controller that builds one panel on first show and reuses it, places and dismisses it, the
 * draggable panel that decides whether a press moves the window or stays with the control under
 * it, the tear-off drag region, and the first-click hosting view. The DraggablePanelTest fixture
 * sends synthetic mouse events through press, moveBy and release, which also update the screen
 * pointer the panel reads through screenMouseLocationProvider. press must come first, because
 * moveBy and release measure their offsets from the pointer it stores. The panel's drag and Escape
 * callbacks append strings to a log that the tests compare.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "VexoKitUI/Design/VexoFloatingPanel.h"

namespace {

// Records the mouse events it receives, in window coordinates.
class Recorder : public QWidget {
public:
    using QWidget::QWidget;
    // Each entry pairs the event type with scenePosition, so positions are relative to the window,
    // not to this widget.
    std::vector<std::pair<QEvent::Type, QPointF>> events;

    int count(QEvent::Type type) const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [type](const auto& e) { return e.first == type; }));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { record(event); }
    void mouseMoveEvent(QMouseEvent* event) override { record(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { record(event); }

private:
    void record(QMouseEvent* event)
    {
        // Accepting stops Qt from passing the event on to the parent widget, so only the deepest
        // Recorder under the pointer logs it.
        events.emplace_back(event->type(), event->scenePosition());
        event->accept();
    }
};

// A view that tracks drags itself.
class MarkedView : public Recorder, public VexoCustomDragTrackingView {
public:
    using Recorder::Recorder;
};

TEST(VexoFloatingPanelPlacement, CentredAndAnchoredInQtCoordinates)
{
    const QRect screen(0, 0, 1440, 875);
    // x is (1440 - 400) / 2 = 520; the y values are the expected results, with the half pixel
    // rounded up.
    EXPECT_EQ(VexoFloatingPanelPlacement::centered(screen, QSize(400, 300)), QPoint(520, 248)) << "247.5 rounded";
    // The y is 875 - 24 - 920 = -69: the panel is taller than the area, so its top goes above the
    // area and its bottom sits 24 above the area's bottom.
    EXPECT_EQ(VexoFloatingPanelPlacement::centered(screen, QSize(400, 920)), QPoint(520, -69))
        << "the bottom stays 24 above the area's bottom";
    // x is 1440 + (1920 - 400) / 2 = 2200, which shows the area's own origin is added.
    EXPECT_EQ(VexoFloatingPanelPlacement::centered(QRect(1440, 25, 1920, 1055), QSize(400, 300)), QPoint(2200, 363)) << "362.5 rounded";
    // The panel's lower-left corner on the anchor's lower-left corner.
    const QPoint topLeft = VexoFloatingPanelPlacement::anchored(QRectF(100, 150, 80, 50), QSize(300, 120));
    // The anchor's bottom is 150 + 50 = 200, so the 120-high panel's top is 200 - 120 = 80 and its
    // left edge matches the anchor's x of 100.
    EXPECT_EQ(topLeft, QPoint(100, 80));
    EXPECT_EQ(topLeft.y() + 120, 200);
}

TEST(VexoFloatingPanelController, ShowPlaceToggleAndDismiss)
{
    int dismissed = 0;
    // The second argument is dismissOnResignKey, as in the next test; false here, so losing
    // activation alone must not dismiss.
    VexoFloatingPanelController controller(QSize(300, 120), false, [&] { ++dismissed; });
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(controller.panel(), nullptr) << "no panel before the first show";
    controller.hide();
    EXPECT_EQ(dismissed, 1) << "hide reports even without a panel";

    int built = 0;
    auto content = [&built] {
        ++built;
        return new QLabel("Quick jump");
    };
    // The first argument asks for centring, but a given anchor rect takes precedence, as checked
    // below.
    controller.show(true, QRectF(100, 150, 80, 50), content);
    VexoFloatingPanel* panel = controller.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(controller.isVisible());
    EXPECT_EQ(panel->geometry(), QRect(100, 80, 300, 120)) << "the anchor wins over centring";
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    // Waiting for activation makes the later checks about losing activation meaningful.
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel));

    controller.toggle(true, std::nullopt, content);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(dismissed, 2) << "toggle hides once";
    // Delivering the deactivation events that hiding caused shows that they do not reach the
    // dismiss callback a second time.
    QCoreApplication::processEvents();
    EXPECT_EQ(dismissed, 2) << "losing activation by hiding dismisses nothing more";

    QScreen* screen = QGuiApplication::primaryScreen();
    // With the pointer at the primary screen's centre, centring is expected to use that screen's
    // available geometry.
    controller.setPointerProvider([screen] { return screen->geometry().center(); });
    controller.toggle(true, std::nullopt, content);
    EXPECT_EQ(controller.panel(), panel) << "the panel is reused";
    EXPECT_EQ(built, 2) << "the content is built anew on each show";
    EXPECT_EQ(panel->pos(), VexoFloatingPanelPlacement::centered(screen->availableGeometry(), QSize(300, 120)));
    // Passing neither centring nor an anchor keeps the position the panel had before it was
    // hidden.
    controller.show(false, std::nullopt, content);
    EXPECT_EQ(panel->pos(), VexoFloatingPanelPlacement::centered(screen->availableGeometry(), QSize(300, 120)))
        << "neither anchor nor centring: the last position";

    // Escape hides and dismisses.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    // The key goes to the content widget, not to the panel, so Escape must be handled for keys
    // that start inside the content.
    QTest::keyClick(panel->content(), Qt::Key_Escape);
    EXPECT_FALSE(controller.isVisible());
    EXPECT_EQ(dismissed, 3);
}

TEST(VexoFloatingPanelController, ResignKeyDismissesOnlyWhenAsked)
{
    // The same sequence runs with the flag off and on. Only the flag decides whether activating
    // another window hides the panel.
    for (const bool dismissOnResignKey : {false, true}) {
        int dismissed = 0;
        VexoFloatingPanelController controller(QSize(200, 100), dismissOnResignKey, [&] { ++dismissed; });
        controller.show(false, QRectF(10, 10, 0, 0), [] { return new QLabel("Panel"); });
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller.panel()));
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // Delivers the deactivation that activating the other window caused, before checking the
        // result.
        QCoreApplication::processEvents();
        EXPECT_EQ(controller.isVisible(), !dismissOnResignKey);
        EXPECT_EQ(dismissed, dismissOnResignKey ? 1 : 0);
    }
}

// A draggable panel with a recording background, a field, a slider, a scroll bar and a marked view.
class DraggablePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Global top-left (300, 200) is the origin that the drag tests offset from.
        panel.setGeometry(300, 200, 320, 240);
        background = new Recorder(&panel);
        background->setGeometry(0, 0, 320, 240);
        field = new QLineEdit(background);
        field->setGeometry(10, 10, 120, 24);
        slider = new QSlider(Qt::Horizontal, background);
        slider->setGeometry(10, 50, 120, 24);
        scrollBar = new QScrollBar(Qt::Vertical, background);
        scrollBar->setGeometry(290, 10, 16, 200);
        marked = new MarkedView(background);
        marked->setGeometry(150, 10, 100, 100);
        markedChild = new QLabel("inside", marked);
        markedChild->setGeometry(10, 10, 60, 20);
        // The panel reads the pointer from the fixture rather than the real cursor, so press,
        // moveBy and release control what it sees.
        panel.screenMouseLocationProvider = [this] { return pointer; };
        panel.onDragBegan = [this](const QRect& frame) { log.push_back("began " + describe(frame)); };
        panel.onDragMoved = [this](const QRect& frame) { log.push_back("moved " + describe(frame)); };
        panel.onDragEnded = [this](const QPoint& origin) {
            log.push_back("ended " + std::to_string(origin.x()) + "," + std::to_string(origin.y()));
        };
        panel.onDragCancelled = [this] { log.push_back("cancelled"); };
        panel.onEscapePressed = [this] { log.push_back("escape"); };
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    }

    static std::string describe(const QRect& frame)
    {
        return std::to_string(frame.x()) + "," + std::to_string(frame.y());
    }

    // The pointer moves on screen by `offset` from the press; the window sees it where it is over the window now.
    void press(QPoint at)
    {
        pointer = QPointF(panel.mapToGlobal(at));
        startPointer = pointer;
        QTest::mousePress(panel.windowHandle(), Qt::LeftButton, {}, at);
    }
    void moveBy(QPoint offset)
    {
        pointer = startPointer + QPointF(offset);
        // Window coordinates are recomputed from the panel's current position, so once the panel
        // follows a drag, the same screen point maps to a different local point.
        QTest::mouseMove(panel.windowHandle(), panel.mapFromGlobal(pointer.toPoint()));
    }
    void release(QPoint offset)
    {
        pointer = startPointer + QPointF(offset);
        QTest::mouseRelease(panel.windowHandle(), Qt::LeftButton, {}, panel.mapFromGlobal(pointer.toPoint()));
    }

    VexoDraggableFloatingPanel panel;
    Recorder* background = nullptr;
    QLineEdit* field = nullptr;
    QSlider* slider = nullptr;
    QScrollBar* scrollBar = nullptr;
    MarkedView* marked = nullptr;
    QLabel* markedChild = nullptr;
    QPointF pointer;
    QPointF startPointer;
    std::vector<std::string> log;
};

// Each case presses on a control that tracks drags itself and drags 100 pixels, far past the move
// threshold, yet the panel must stay put and report nothing.
TEST_F(DraggablePanelTest, ControlsThatTrackDragsKeepTheirDrags)
{
    const QPoint origin = panel.pos();
    const struct {
        const char* label;
        QPoint at;
    } cases[] = {{"field", {20, 20}},         {"slider", {70, 62}},  {"scroll bar", {298, 100}},
                 {"marked view", {200, 90}}, {"inside it", {170, 25}}};
    for (const auto& c : cases) {
        press(c.at);
        moveBy({40, 30});
        moveBy({80, 60});
        release({80, 60});
        EXPECT_EQ(panel.pos(), origin) << c.label;
    }
    EXPECT_TRUE(log.empty());
    EXPECT_GE(marked->count(QEvent::MouseMove), 2) << "the marked view got the whole drag";
    // The label does not take the mouse events itself, so the second press also reaches the marked
    // view. That gives one release per case that hit it.
    EXPECT_EQ(marked->count(QEvent::MouseButtonRelease), 2) << "one for the view, one for the label inside it";
    // The label counts as a drag-tracking control because an ancestor is marked. The background
    // has no such ancestor.
    EXPECT_TRUE(panel.isInteractiveControlThatTracksDrag(markedChild));
    EXPECT_FALSE(panel.isInteractiveControlThatTracksDrag(background));
}

TEST_F(DraggablePanelTest, SmallWiggleReachesTheContentAndADragMovesThePanel)
{
    const QPoint origin = panel.pos();
    press({100, 150});
    // Offsets are measured from the press: (2, 2) and (0, 3) stay under 4 pixels.
    moveBy({2, 2});
    moveBy({0, 3});
    EXPECT_EQ(panel.pos(), origin) << "below 4 pixels nothing moves";
    EXPECT_EQ(background->count(QEvent::MouseMove), 2) << "the wiggle went to the content";
    EXPECT_TRUE(log.empty());

    moveBy({0, 4});
    // The threshold is met at an offset of exactly 4, and the panel moves by the whole offset from
    // the press, not by the excess over 4.
    EXPECT_EQ(panel.pos(), origin + QPoint(0, 4)) << "at 4 pixels the panel jumps by the full offset";
    // began and moved both carry 300,204, the frame after the first move.
    EXPECT_EQ(log, (std::vector<std::string>{"began 300,204", "moved 300,204"}));
    moveBy({25, -10});
    EXPECT_EQ(panel.pos(), origin + QPoint(25, -10));
    EXPECT_EQ(background->count(QEvent::MouseMove), 2) << "moves of a drag are not passed on";
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);

    release({25, -10});
    // 300 + 25, 200 - 10.
    EXPECT_EQ(log.back(), "ended 325,190");
    ASSERT_EQ(background->count(QEvent::MouseButtonRelease), 1);
    // During a drag, the content still gets a release so it can finish the press, but at (-10000,
    // -10000) so it is not taken as a click.
    EXPECT_EQ(background->events.back().second, QPointF(-10000, -10000)) << "the release lands far away";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // began, two moved, ended.
    EXPECT_EQ(log.size(), 4u) << ::testing::PrintToString(log);

    // A click without travel is an ordinary click.
    press({100, 150});
    // One pixel is under the threshold, so no drag starts and the release arrives at its real
    // position.
    release({1, 0});
    EXPECT_EQ(background->events.back().first, QEvent::MouseButtonRelease);
    EXPECT_NE(background->events.back().second, QPointF(-10000, -10000));
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(DraggablePanelTest, EscapeCancelsADragThenReports)
{
    press({100, 150});
    moveBy({10, 10});
    QTest::keyClick(&panel, Qt::Key_Escape);
    // One move of (10, 10) already passes the threshold, so the drag starts at 310,210. Escape
    // cancels it first, then reports the key.
    EXPECT_EQ(log, (std::vector<std::string>{"began 310,210", "moved 310,210", "cancelled", "escape"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    log.clear();
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(log, std::vector<std::string>{"escape"});

    panel.setMovableByWindowBackground(true);
    // The setter leaves the flag false.
    EXPECT_FALSE(panel.isMovableByWindowBackground());

    // Hiding during a drag cancels it too.
    log.clear();
    press({100, 150});
    moveBy({10, 10});
    panel.hide();
    EXPECT_EQ(log.back(), "cancelled");
}

TEST(VexoTearOffDragRegion, ReportsLeavingTheHostAndTheDrop)
{
    QWidget host;
    host.setGeometry(100, 100, 300, 200);
    std::vector<std::string> log;
    auto* region = new VexoTearOffDragRegion(
        [&log](bool outside) { log.push_back(outside ? "outside" : "inside"); },
        [&log](const QPointF& point) {
            log.push_back("dropped " + std::to_string(static_cast<int>(point.x())) + ","
                          + std::to_string(static_cast<int>(point.y())));
        },
        &host);
    region->setGeometry(10, 10, 40, 20);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(region->cursor().shape(), Qt::OpenHandCursor);

    // Out and back: true then false; a release inside adds nothing.
    QTest::mousePress(region, Qt::LeftButton, {}, QPoint(5, 5));
    // From (5, 5) to (9, 9) is about 5.7 pixels, under the 8-pixel start distance, so nothing is
    // reported.
    QTest::mouseMove(region, QPoint(9, 9));
    EXPECT_TRUE(log.empty()) << "closer than 8 pixels";
    // The host is 200 high, so a point 300 below the press is outside it.
    QTest::mouseMove(region, QPoint(5, 5 + 300)); // below the host
    QTest::mouseMove(region, QPoint(5, 5 + 310));
    // Returning over the host reports inside. The later release inside the host adds no drop.
    QTest::mouseMove(region, QPoint(20, 20));
    QTest::mouseRelease(region, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(log, (std::vector<std::string>{"outside", "inside"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Within 4 pixels of the host's frame counts as inside; a release outside reports false, then the point.
    log.clear();
    const QRect frame = host.frameGeometry();
    const int y = region->mapToGlobal(QPoint(5, 5)).y();
    QTest::mousePress(region, Qt::LeftButton, {}, QPoint(5, 5), 500);
    // Three pixels left of the frame is within the 4-pixel margin, so it still counts as inside
    // although the drag has started.
    QTest::mouseMove(region, region->mapFromGlobal(QPoint(frame.left() - 3, y)));
    EXPECT_TRUE(log.empty());
    QTest::mouseMove(region, region->mapFromGlobal(QPoint(frame.left() - 5, y)));
    QTest::mouseRelease(region, Qt::LeftButton, {}, region->mapFromGlobal(QPoint(frame.left() - 5, y)));
    // The drop point is reported in global coordinates: the frame's left edge minus 5, at the
    // press's global y.
    EXPECT_EQ(log, (std::vector<std::string>{"outside", "inside",
                                             "dropped " + std::to_string(frame.left() - 5) + "," + std::to_string(y)}));
}

TEST(VexoFirstClickHostingView, HoldsItsRootView)
{
    auto* root = new QLabel("Root");
    // The root is reparented to the view, so the view deletes it.
    VexoFirstClickHostingView view(root);
    EXPECT_EQ(view.rootView(), root);
    EXPECT_EQ(root->parentWidget(), &view);
}

} // namespace
