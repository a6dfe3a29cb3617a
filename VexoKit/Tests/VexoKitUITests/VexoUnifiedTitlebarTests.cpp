// GIO first: its headers use a member called "signals", which Qt defines as a keyword.
#include <gio/gio.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

#include <QPainter>

#include "DesignTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKit/Platform/DesktopSettings.h"
#include "VexoKitUI/Design/VexoSystemWindowGestures.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

namespace {

using Metrics = VexoUnifiedTitlebarMetrics;
using Kind = VexoWindowButton::Kind;

// Children of one of the kit's classes (which have no meta-object of their own).
template <typename T>
int countChildren(const QWidget& parent)
{
    // Only direct children are scanned; the comparison yields a bool, so each match adds exactly
    // one to the count.
    int count = 0;
    for (QObject* child : parent.children()) {
        count += dynamic_cast<T*>(child) != nullptr;
    }
    return count;
}

// Returns the first direct child that is a focus sink, or null when none has been installed on
// this window.
VexoInitialFocusSink* sinkOf(const QWidget& window)
{
    for (QObject* child : window.children()) {
        if (auto* sink = dynamic_cast<VexoInitialFocusSink*>(child)) {
            return sink;
        }
    }
    return nullptr;
}

// Records what would have gone to the window manager.
class GestureRecorder {
public:
    // The handlers capture this, so the recorder must outlive every gesture it should see; each
    // handler appends to its vector and returns true.
    GestureRecorder()
    {
        VexoSystemWindowGestures::setHandlers(
            [this](QWindow* window) {
                moves.push_back(window);
                return true;
            },
            [this](QWindow* window, Qt::Edges edges) {
                resizes.emplace_back(window, edges);
                return true;
            });
    }
    // Installing empty handlers on destruction keeps later tests from calling lambdas that point
    // at a destroyed recorder.
    ~GestureRecorder() { VexoSystemWindowGestures::setHandlers({}, {}); }

    // One entry per move request, in the order they arrived.
    std::vector<QWindow*> moves;
    // Each resize request keeps its window together with the edges it was asked for, so tests can
    // check the last entry's edges.
    std::vector<std::pair<QWindow*, Qt::Edges>> resizes;
};

// A main window with a list and a line edit, as a studio window would have.
struct StudioWindow {
    StudioWindow()
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        // The 60-pixel top margin keeps the list and field below the titlebar band, whose standard
        // height is 52.
        layout->setContentsMargins(0, 60, 0, 0);
        list = new QListWidget;
        list->addItems({"One", "Two"});
        field = new QLineEdit;
        layout->addWidget(list);
        layout->addWidget(field);
        window.setCentralWidget(central);
        window.resize(640, 400);
    }
    // ASSERT_TRUE in a void helper returns only from this helper, not from the calling test;
    // processEvents lets pending focus changes land before a test reads the focus widget.
    void showActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QCoreApplication::processEvents();
    }

    QMainWindow window;
    QListWidget* list = nullptr;
    QLineEdit* field = nullptr;
};

// Traced from the table: the measured maxX 70.2 gives 85, which fits rounding up to 71 and adding
// 14, and the fourth value 47 is the bottom 33 plus 14. Zero and negative inputs give the same
// row, so values at or below zero count as unmeasured. Full screen zeroes the third value and puts
// 16 in the first and fourth.
TEST(VexoUnifiedTitlebarMetrics, Calculate)
{
    const struct {
        const char* label;
        double maxX, centerY, bottomY;
        bool fullScreen;
        Metrics expected;
    } cases[] = {
        {"measured", 70.2, 26, 33, false, {85, 26, 33, 47, false}},
        {"zero inputs", 0, 0, 0, false, {93, 26, 23, 37, false}},
        {"negative inputs", -5, -1, -3, false, {93, 26, 23, 37, false}},
        {"full screen ignores the buttons", 79, 26, 33, true, {16, 26, 0, 16, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Metrics::calculate(c.maxX, c.centerY, c.bottomY, c.fullScreen, 16, 14, 14), c.expected) << c.label;
    }
    // The default differs from the unmeasured row only in its third value, 33 against 23.
    EXPECT_EQ(Metrics(), (Metrics{93, 26, 33, 37, false})) << "the default before anything is measured";
    EXPECT_EQ(Metrics::standardHeight, 52);
}

TEST(VexoUnifiedTitlebar, ConfiguredWindowHasFloatingButtonsAndMeasuresThem)
{
    QMainWindow window;
    // The stays-on-top flag is set first so the test can tell that configuring adds the frameless
    // flag rather than replacing all flags.
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    window.resize(500, 300);
    vexoConfigureUnifiedTitlebar(&window, VexoUnifiedTitlebarMode::unifiedHeader);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint) << "other flags stay";
    EXPECT_EQ(VexoUnifiedTitlebar::toolbarIdentifier(&window), "com.vexora.unifiedTitlebar");
    // The buttons sit 22 pixels apart: x 21, 43 and 65, each 14 wide, with a top of 19 so that
    // their centre lies at 26.
    const std::pair<Kind, QRect> expected[] = {
        {Kind::close, QRect(21, 19, 14, 14)}, {Kind::minimize, QRect(43, 19, 14, 14)}, {Kind::zoom, QRect(65, 19, 14, 14)}};
    for (const auto& [kind, rect] : expected) {
        ASSERT_NE(vexoStandardWindowButton(&window, kind), nullptr);
        EXPECT_EQ(vexoStandardWindowButton(&window, kind)->geometry(), rect);
    }
    // Traced: zoom's right edge 65 + 14 = 79, plus 14 gives 93; the button bottom 19 + 14 = 33,
    // plus 14 gives 47; the centre 19 + 7 = 26.
    EXPECT_EQ(vexoMeasureTitlebarMetrics(&window, 16, 14), (Metrics{93, 26, 33, 47, false}));

    // Without the marker the band is 28 high.
    QMainWindow sidebarWindow;
    vexoConfigureUnifiedTitlebar(&sidebarWindow, VexoUnifiedTitlebarMode::fullHeightSidebar);
    EXPECT_EQ(VexoUnifiedTitlebar::toolbarIdentifier(&sidebarWindow), "");
    // A centre of 14 and a bottom of 21 put the 14-pixel buttons at y 7 inside the band; 35 is
    // again the bottom plus 14.
    EXPECT_EQ(vexoMeasureTitlebarMetrics(&sidebarWindow, 16, 14), (Metrics{93, 14, 21, 35, false}));

    // Hidden buttons count as missing.
    for (auto kind : {Kind::close, Kind::minimize, Kind::zoom}) {
        // With every button hidden the result equals the zero-input row of the calculation test,
        // as if nothing had been measured.
        vexoStandardWindowButton(&window, kind)->hide();
    }
    EXPECT_EQ(vexoMeasureTitlebarMetrics(&window, 16, 14), (Metrics{93, 26, 23, 37, false}));
    vexoStandardWindowButton(&window, Kind::close)->show();
    // Only close counts now: its right edge 21 + 14 = 35, plus 14 gives 49, while its bottom of 33
    // is measured again.
    EXPECT_EQ(vexoMeasureTitlebarMetrics(&window, 16, 14), (Metrics{49, 26, 33, 47, false})) << "35 + 14";
}

TEST(VexoUnifiedTitlebar, ARightToLeftWindowHasItsButtonsAtTheRightEdgeAndMeasuresFromThere)
{
    QMainWindow window;
    window.resize(500, 300);
    window.setLayoutDirection(Qt::RightToLeft);
    vexoConfigureUnifiedTitlebar(&window, VexoUnifiedTitlebarMode::unifiedHeader);
    // Each button mirrors its left-to-right place: close at 465 ends at 479, 21 pixels from the
    // right edge, as it starts 21 from the left edge otherwise.
    const std::pair<Kind, QRect> expected[] = {{Kind::close, QRect(500 - 35, 19, 14, 14)},
                                               {Kind::minimize, QRect(500 - 57, 19, 14, 14)},
                                               {Kind::zoom, QRect(500 - 79, 19, 14, 14)}};
    for (const auto& [kind, rect] : expected) {
        ASSERT_NE(vexoStandardWindowButton(&window, kind), nullptr);
        EXPECT_EQ(vexoStandardWindowButton(&window, kind)->geometry(), rect);
    }
    // The metrics are unchanged, so the first value is a distance from whichever edge the buttons
    // stand at.
    EXPECT_EQ(vexoMeasureTitlebarMetrics(&window, 16, 14), (Metrics{93, 26, 33, 47, false}));
    // The header keeps its content clear of them at its right.
    auto* header = new VexoUnifiedHeaderBar(new QLabel("Files"), 52, 16, 8, Qt::black, &window);
    header->setGeometry(0, 0, 500, 52);
    header->show();
    // QMargins is left, top, right, bottom: in right-to-left the 93-pixel room goes to the right,
    // and the header's own 16 padding to the left.
    EXPECT_EQ(header->layout()->contentsMargins(), QMargins(16, 8, 93, 8));
    // The content's right edge may reach at most x 407, the start of the button room.
    EXPECT_LE(header->content()->geometry().right(), 500 - 93);

    // Turning the direction moves them, and the header's room with them.
    window.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(vexoStandardWindowButton(&window, Kind::close)->geometry(), QRect(21, 19, 14, 14));
    EXPECT_EQ(header->layout()->contentsMargins(), QMargins(93, 8, 16, 8));
}

TEST(VexoUnifiedTitlebar, FullScreenHidesTheButtons)
{
    StudioWindow studio;
    vexoConfigureUnifiedTitlebar(&studio.window, VexoUnifiedTitlebarMode::unifiedHeader);
    studio.window.showFullScreen();
    // The measured row is the full-screen row of the calculation test, and the close button is no
    // longer visible.
    EXPECT_EQ(vexoMeasureTitlebarMetrics(&studio.window, 16, 14), (Metrics{16, 26, 0, 16, true}));
    EXPECT_FALSE(vexoStandardWindowButton(&studio.window, Kind::close)->isVisible());
    studio.window.showNormal();
    EXPECT_TRUE(vexoStandardWindowButton(&studio.window, Kind::close)->isVisible());
    EXPECT_EQ(vexoMeasureTitlebarMetrics(&studio.window, 16, 14), (Metrics{93, 26, 33, 47, false}));
}

TEST(VexoUnifiedTitlebar, MarkersPaletteAndReconfiguring)
{
    QMainWindow foreign;
    // A marker set by some other code before configuring.
    VexoUnifiedTitlebar::setToolbarIdentifier(&foreign, "org.example.toolbar");
    // The sidebar mode leaves a foreign marker in place, while the header mode below overwrites
    // it.
    vexoConfigureUnifiedTitlebar(&foreign, VexoUnifiedTitlebarMode::fullHeightSidebar);
    EXPECT_EQ(VexoUnifiedTitlebar::toolbarIdentifier(&foreign), "org.example.toolbar") << "another marker stays";
    vexoConfigureUnifiedTitlebar(&foreign, VexoUnifiedTitlebarMode::unifiedHeader);
    EXPECT_EQ(VexoUnifiedTitlebar::toolbarIdentifier(&foreign), "com.vexora.unifiedTitlebar") << "replaced";
    vexoConfigureUnifiedTitlebar(&foreign, VexoUnifiedTitlebarMode::unifiedHeader);
    // After three configure calls the window still has three buttons and one focus sink, so
    // repeated calls do not pile up children.
    EXPECT_EQ(countChildren<VexoWindowButton>(foreign), 3) << "configuring twice adds nothing";
    EXPECT_EQ(countChildren<VexoInitialFocusSink>(foreign), 1);
    // Switching back to the sidebar mode removes only the kit's own marker, leaving an empty
    // identifier.
    vexoConfigureUnifiedTitlebar(&foreign, VexoUnifiedTitlebarMode::fullHeightSidebar);
    EXPECT_EQ(VexoUnifiedTitlebar::toolbarIdentifier(&foreign), "") << "our own marker goes";

    QMainWindow plain;
    vexoConfigureUnifiedTitlebar(&plain, VexoUnifiedTitlebarMode::unifiedHeader);
    // A window without a palette of its own takes the window colour of the kit's dark palette.
    EXPECT_EQ(plain.palette().color(QPalette::Window), VexoUnifiedTitlebar::darkPalette().color(QPalette::Window));
    QMainWindow own;
    QPalette light;
    light.setColor(QPalette::Window, Qt::white);
    // Setting the palette explicitly is what makes this window keep white after configuring.
    own.setPalette(light);
    vexoConfigureUnifiedTitlebar(&own, VexoUnifiedTitlebarMode::unifiedHeader);
    EXPECT_EQ(own.palette().color(QPalette::Window), QColor(Qt::white)) << "a palette of its own stays";
}

TEST(VexoUnifiedTitlebar, FocusSinkPassesTabOnAndTakesNoClicks)
{
    StudioWindow studio;
    // Installation is idempotent: a second call hands back the same sink, and a null window gives
    // null.
    VexoInitialFocusSink* sink = vexoInstallInitialFocusSinkIfNeeded(&studio.window);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(vexoInstallInitialFocusSinkIfNeeded(&studio.window), sink);
    EXPECT_EQ(vexoInstallInitialFocusSinkIfNeeded(nullptr), nullptr);
    // The sink has no size, takes no focus by Tab or click and lets mouse events pass through to
    // what lies under it.
    EXPECT_EQ(sink->size(), QSize(0, 0));
    EXPECT_EQ(sink->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(sink->testAttribute(Qt::WA_TransparentForMouseEvents));
    studio.showActive();
    // Despite its NoFocus policy the sink ends up focused when the window is first shown.
    EXPECT_EQ(QApplication::focusWidget(), sink) << "the initial focus, as nothing else had it";

    // Other keys go on up to the parents.
    struct KeyWatcher : QObject {
        int keys = 0;
        // Counts key presses reaching the window and returns false so they continue as usual.
        bool eventFilter(QObject*, QEvent* event) override
        {
            keys += event->type() == QEvent::KeyPress;
            return false;
        }
    } watcher;
    studio.window.installEventFilter(&watcher);
    QTest::keyClick(sink, Qt::Key_X);
    // The X press reached the window's filter once, so the sink did not accept it.
    EXPECT_EQ(watcher.keys, 1);
    QTest::keyClick(sink, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), studio.list) << "Tab moves on to the content";
    // Four more Tabs go round the list and the field more than once, so a return to the sink would
    // show up.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), sink) << "never in the Tab chain";
    }
}

TEST(VexoUnifiedTitlebar, SpuriousFirstFocusMovesToTheSinkOncePerShowing)
{
    // The first two cases are text-entry widgets that keep a focus given before showing; the list
    // and the button lose it to the sink.
    enum class Start { field, spinBox, list, button };
    const struct {
        const char* label;
        Start start;
        bool movesToSink;
    } cases[] = {{"a field keeps the focus", Start::field, false},
                 {"so does a spin box", Start::spinBox, false},
                 {"a list loses it", Start::list, true},
                 {"so does a button", Start::button, true}};
    for (const auto& c : cases) {
        StudioWindow studio;
        auto* spinBox = new QSpinBox;
        auto* button = new QPushButton("Go");
        studio.window.centralWidget()->layout()->addWidget(spinBox);
        studio.window.centralWidget()->layout()->addWidget(button);
        vexoUnifiedTitlebarWindow(&studio.window, VexoUnifiedTitlebarMode::unifiedHeader, 16, 14);
        // The casts give all arms of the conditional the same pointer type.
        QWidget* initial = c.start == Start::field ? static_cast<QWidget*>(studio.field)
            : c.start == Start::spinBox            ? static_cast<QWidget*>(spinBox)
            : c.start == Start::list               ? static_cast<QWidget*>(studio.list)
                                                   : static_cast<QWidget*>(button);
        // Focus set while the window is hidden takes effect when it is shown.
        initial->setFocus();
        studio.showActive();
        auto* sink = sinkOf(studio.window);
        EXPECT_EQ(QApplication::focusWidget(), c.movesToSink ? static_cast<QWidget*>(sink) : initial) << c.label;

        // Within the same showing the check does not run again.
        studio.list->setFocus();
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        studio.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&studio.window));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), studio.list) << c.label;

        // Closing and showing again checks once more.
        studio.window.close();
        studio.showActive();
        EXPECT_EQ(QApplication::focusWidget(), sink) << c.label;
    }
}

TEST(VexoUnifiedTitlebar, MetricsArePublishedOnlyWhenTheyChange)
{
    StudioWindow studio;
    VexoTitlebarMetricsStore* store = vexoUnifiedTitlebarWindow(&studio.window, VexoUnifiedTitlebarMode::unifiedHeader,
                                                                 16, 14);
    // The store can be looked up from any descendant, such as the list.
    EXPECT_EQ(VexoTitlebarMetricsStore::of(studio.list), store);
    std::vector<Metrics> published;
    QObject context;
    // The context is destroyed before published, which the callback writes to, since locals are
    // destroyed in reverse order.
    store->observe(&context, [&](const Metrics& metrics) { published.push_back(metrics); });
    // Before showing, the store already holds the measured row, not the default one whose fourth
    // value is 37.
    EXPECT_EQ(store->metrics(), (Metrics{93, 26, 33, 47, false}));
    studio.showActive();
    // Resizing, configuring again, and adding and repainting a header leave the buttons where they
    // were, so none of these should publish.
    studio.window.resize(700, 420);
    EXPECT_EQ(vexoUnifiedTitlebarWindow(&studio.window, VexoUnifiedTitlebarMode::unifiedHeader, 16, 14), store);
    auto* header = new VexoUnifiedHeaderBar(new QLabel("Header"), 52, 16, 8, QColor(20, 20, 30));
    studio.window.centralWidget()->layout()->addWidget(header);
    header->show();
    header->update();
    QCoreApplication::processEvents();
    EXPECT_TRUE(published.empty()) << "unchanged geometry publishes nothing";

    studio.window.showFullScreen();
    QCoreApplication::processEvents();
    // Entering full screen publishes exactly one row, and the header applies it at once, moving
    // its left margin to 16.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published.back(), (Metrics{16, 26, 0, 16, true}));
    EXPECT_EQ(header->appliedMetrics(), published.back());
    EXPECT_EQ(header->layout()->contentsMargins().left(), 16);
    studio.window.showNormal();
    QCoreApplication::processEvents();
    // Returning to normal publishes a second row, and the left margin goes back to 93.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(header->layout()->contentsMargins().left(), 93);
}

// Every layout pass of the window lays the buttons out again: ones already on top are not raised, which
// would paint again what lies under them; ones a later view covers are.
TEST(VexoUnifiedTitlebar, ALayoutPassRaisesTheButtonsOnlyWhenSomethingCoversThem)
{
    StudioWindow studio;
    vexoUnifiedTitlebarWindow(&studio.window, VexoUnifiedTitlebarMode::unifiedHeader, 16, 14);
    studio.showActive();
    struct Counter : QObject {
        int zOrderChanges = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            zOrderChanges += event->type() == QEvent::ZOrderChange;
            return false;
        }
    };
    Counter closeEvents;
    VexoWindowButton* close = vexoStandardWindowButton(&studio.window, Kind::close);
    ASSERT_NE(close, nullptr);
    close->installEventFilter(&closeEvents);
    // QWidget children are listed in stacking order, with a raised widget last, so the last three
    // are the topmost widgets.
    const auto topWidgets = [&] {
        std::vector<QWidget*> widgets;
        for (QObject* child : studio.window.children()) {
            if (child->isWidgetType()) {
                widgets.push_back(static_cast<QWidget*>(child));
            }
        }
        // This assumes at least three widget children, which the three buttons provide.
        return std::vector<QWidget*>(widgets.end() - 3, widgets.end());
    };
    const std::vector<QWidget*> buttons = {close, vexoStandardWindowButton(&studio.window, Kind::minimize),
                                           vexoStandardWindowButton(&studio.window, Kind::zoom)};
    ASSERT_EQ(topWidgets(), buttons);

    // Posting a layout request runs a layout pass of the window without resizing it.
    QCoreApplication::postEvent(&studio.window, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::processEvents();
    // No z-order change reached close, so buttons already on top were not raised again.
    EXPECT_EQ(closeEvents.zOrderChanges, 0);
    EXPECT_EQ(topWidgets(), buttons);

    // The cover is raised above the buttons' area; after the next pass the buttons are back as the
    // three topmost widgets.
    auto* cover = new QWidget(&studio.window);
    cover->setGeometry(0, 0, 120, 60);
    cover->show();
    cover->raise();
    QCoreApplication::postEvent(&studio.window, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::processEvents();
    EXPECT_EQ(topWidgets(), buttons);
}

TEST(VexoUnifiedTitlebar, HeaderBarAndSidebarKeepClearOfTheButtons)
{
    StudioWindow studio;
    studio.window.resize(400, 300);
    vexoUnifiedTitlebarWindow(&studio.window, VexoUnifiedTitlebarMode::unifiedHeader, 16, 14);
    const QColor ground(40, 44, 60);
    auto* header = new VexoUnifiedHeaderBar(new QLabel("Files"), 52, 16, 8, ground, &studio.window);
    header->setGeometry(0, 0, 400, 52);
    // The sidebar's top padding is its own 6 plus the fourth metrics value, 47.
    auto* sidebar = new VexoSidebarTitlebarClearance(new QLabel("Sidebar"), 6, &studio.window);
    header->show();
    sidebar->show();
    EXPECT_EQ(header->layout()->contentsMargins(), QMargins(93, 8, 16, 8));
    EXPECT_GE(header->minimumHeight(), 52);
    EXPECT_DOUBLE_EQ(sidebar->topPadding(), 6 + 47);
    // The label starts at x 93, just past the buttons' room.
    EXPECT_EQ(header->content()->geometry().left(), 93);

    // The window as a person sees it: the three buttons over the header's ground, clear of the label.
    studio.showActive();
    // On the window's own ground, as the window shows it between its children.
    QImage image(studio.window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(studio.window.palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, vexo::test::renderWidget(studio.window));
    }
    // The image is saved to the output directory, so a failing comparison can be inspected.
    image.save(QString(VEXO_TEST_OUTPUT_DIR) + "/unified-titlebar.png");
    EXPECT_TRUE(vexo::test::matchesGolden(image, VEXO_GOLDEN_DIR, "titlebar-unified-header", VEXO_TEST_OUTPUT_DIR));
    // Each point is a button's centre: x 21 + 7, 43 + 7 and 65 + 7 at y 19 + 7, with a tolerance
    // of 6.
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(28, 26), QColor(0xFF, 0x5F, 0x57), 6));
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(50, 26), QColor(0xFE, 0xBC, 0x2E), 6));
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(72, 26), QColor(0x28, 0xC8, 0x40), 6));
    // x 86 lies between zoom's right edge at 79 and the 93-pixel room, so it should show the
    // header's ground.
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(86, 26), ground));
    // This point lies in the header's top padding, above the label.
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(300, 4), ground));
}

TEST(VexoUnifiedTitlebar, HeaderMovesTheWindowAndEdgesResizeIt)
{
    // Declared before the window, the recorder is destroyed after it, so its handlers stay in
    // place while the window exists.
    GestureRecorder gestures;
    StudioWindow studio;
    vexoUnifiedTitlebarWindow(&studio.window, VexoUnifiedTitlebarMode::unifiedHeader, 16, 14);
    auto* header = new VexoUnifiedHeaderBar(new QLabel("Files"), 52, 16, 8, Qt::black, &studio.window);
    header->setGeometry(0, 0, 640, 52);
    studio.showActive();
    header->show();

    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_TRUE(gestures.moves.empty()) << "a click alone moves nothing";
    // A press followed by moves of 10 and 30 pixels gives a single move request, not one per mouse
    // move, for the window's native handle.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(header, QPoint(310, 24));
    QTest::mouseMove(header, QPoint(330, 28));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(330, 28));
    ASSERT_EQ(gestures.moves.size(), 1u);
    EXPECT_EQ(gestures.moves[0], studio.window.windowHandle());
    // The label passes its presses on to the bar: it moves the window as well.
    QTest::mousePress(header->content(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(header->content(), QPoint(20, 8));
    QTest::mouseRelease(header->content(), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(gestures.moves.size(), 2u);

    // Points within three pixels of the 640 by 400 window's sides; the corner point lies on two
    // edges at once.
    const struct {
        QPoint at;
        Qt::Edges edges;
    } edges[] = {{{2, 200}, Qt::LeftEdge},
                 {{637, 200}, Qt::RightEdge},
                 {{300, 1}, Qt::TopEdge},
                 {{639, 399}, Qt::RightEdge | Qt::BottomEdge}};
    for (const auto& e : edges) {
        // Presses go to the native window rather than a widget, so the edges are found from window
        // coordinates.
        QTest::mousePress(studio.window.windowHandle(), Qt::LeftButton, {}, e.at);
        QTest::mouseRelease(studio.window.windowHandle(), Qt::LeftButton, {}, e.at);
        ASSERT_FALSE(gestures.resizes.empty());
        EXPECT_EQ(gestures.resizes.back().second, e.edges) << e.at.x() << "," << e.at.y();
    }
    const auto count = gestures.resizes.size();
    // An interior click, then a click at the left edge while maximised, must not add a resize
    // request.
    QTest::mouseClick(studio.window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 200));
    studio.window.showMaximized();
    QTest::mouseClick(studio.window.windowHandle(), Qt::LeftButton, {}, QPoint(2, 200));
    EXPECT_EQ(gestures.resizes.size(), count) << "inside, or maximised: no resize";
}

// The double-click setting, read through GIO from the memory backend.
class DoubleClickTest : public ::testing::Test {
protected:
    // The memory backend keeps writes out of the user's real settings; it is set before any test
    // in this suite creates a settings object.
    static void SetUpTestSuite() { setenv("GSETTINGS_BACKEND", "memory", 1); }

    // A null value resets the key to its schema default instead of writing a string.
    void setAction(const char* value)
    {
        GSettings* settings = g_settings_new("org.gnome.desktop.wm.preferences");
        if (value) {
            g_settings_set_string(settings, "action-double-click-titlebar", value);
        } else {
            g_settings_reset(settings, "action-double-click-titlebar");
        }
        g_object_unref(settings);
    }
};

TEST_F(DoubleClickTest, SettingDecidesWhatTheHeaderDoes)
{
    // The check comes before any setAction call, since GIO treats creating settings for an
    // uninstalled schema as a fatal error.
    if (!vexo::desktopsettings::string("org.gnome.desktop.wm.preferences", "action-double-click-titlebar")) {
        GTEST_SKIP() << "gsettings-desktop-schemas is not installed";
    }
    // A missing schema, a missing key and a key whose value is not a string all give nullopt.
    EXPECT_EQ(vexo::desktopsettings::string("org.vexora.notInstalled", "anything"), std::nullopt);
    EXPECT_EQ(vexo::desktopsettings::string("org.gnome.desktop.wm.preferences", "no-such-key"), std::nullopt);
    EXPECT_EQ(vexo::desktopsettings::string("org.gnome.desktop.wm.preferences", "num-workspaces"), std::nullopt)
        << "not a string";
    // The null row resets the key, which here reads back as toggle-maximize; the lower row expects
    // the same maximised result as toggle-maximize.
    const struct {
        const char* setting;
        std::optional<std::string> value;
        Qt::WindowStates after;
    } cases[] = {
        {"none", "none", Qt::WindowNoState},
        {"minimize", "minimize", Qt::WindowMinimized},
        {nullptr, "toggle-maximize", Qt::WindowMaximized},
        {"lower", "lower", Qt::WindowMaximized},
    };
    for (const auto& c : cases) {
        setAction(c.setting);
        EXPECT_EQ(vexoTitlebarDoubleClickSetting(), c.value);
        StudioWindow studio;
        vexoUnifiedTitlebarWindow(&studio.window, VexoUnifiedTitlebarMode::unifiedHeader, 16, 14);
        // The drag area covers x 100 to 400 of the band, so the double click at (50, 20) falls
        // inside it.
        auto* area = new VexoWindowDragArea(&studio.window);
        area->setGeometry(100, 0, 300, 52);
        studio.showActive();
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(50, 20));
        // Masking keeps only the minimised and maximised bits, so states such as active do not
        // affect the comparison.
        EXPECT_EQ(studio.window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), c.after)
            << (c.setting ? c.setting : "no setting");
    }
    // With no setting at all, the action chosen is zoom.
    EXPECT_EQ(vexoTitlebarDoubleClickAction(std::nullopt), VexoTitlebarDoubleClickAction::zoom);
    // Resetting the key leaves the default in place for any later test in the process.
    setAction(nullptr);
}

} // namespace
