// The toast layer: where the banner sits, how it enters, changes and leaves (animations stepped by hand),
// that clicks pass through it to the view beneath, and its lifetime on the model's virtual clock.
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "Support/WindowTestSupport.h"
#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Window/ToastOverlay.h"

namespace {

using vexo::app::ToastOverlay;
using vexo::app::TreskModelSignals;
using vexo::app::test::AppTestModel;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::renderWindowPart;

// Drives a ToastOverlay laid over a push button in a 900×600 host: a toast starts through the
// model's showToast and ends when toastMessage is cleared, and the overlay's animation is stepped
// by hand with setCurrentTime so the banner's position and opacity can be read at fixed times.
// Each test takes the overlay's own restingPosition and hiddenPosition as reference points, so the
// checks pin the overlay's rules rather than absolute pixels. The fixture builds the model, its
// signal bridge and the host before the overlay, and toastOpacity reads the banner's opacity
// effect. The last test runs on a manual executor so the toast's lifetime can be advanced to the
// millisecond.
double toastOpacity(const VexoToastBanner& banner)
{
    // The cast relies on the banner carrying a QGraphicsOpacityEffect as its graphics effect.
    return static_cast<const QGraphicsOpacityEffect*>(banner.graphicsEffect())->opacity();
}

class ToastOverlayTest : public ::testing::Test {
protected:
    // The button fills the host with zero margins, so any point of the host outside the overlay's
    // banner lies on the button.
    ToastOverlayTest()
    {
        host.resize(900, 600);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        beneath = new QPushButton(QStringLiteral("beneath"), &host);
        beneath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(beneath);
        // The overlay is created after the button and given the same parent, so it starts above it
        // in the host's child order.
        overlay = new ToastOverlay(modelSignals, &host);
        // Showing the host runs its layout, so the button has its full geometry before any test
        // reads positions.
        host.show();
    }

    // The animation at `milliseconds` from its start.
    void stepTo(int milliseconds)
    {
        // ASSERT_NE in a void helper only leaves stepTo on failure; the calling test carries on.
        ASSERT_NE(overlay->animation(), nullptr);
        // Jumping to a time updates the animated values at once, without waiting on the event
        // loop, which keeps each check deterministic.
        overlay->animation()->setCurrentTime(milliseconds);
    }

    // Members are built in declaration order, so the model exists before the bridge made from it,
    // and host, with the overlay as its child, is destroyed before the bridge and the model.
    AppTestModel fixture;
    TreskModelSignals modelSignals{fixture.model()};
    QWidget host;
    QPushButton* beneath = nullptr;
    ToastOverlay* overlay = nullptr;
};

TEST_F(ToastOverlayTest, TheBannerSlidesInFromTheBottomEdgeFadingAndRestsSixteenPixelsAboveIt)
{
    // No banner exists until a toast is shown, and the overlay already covers the host's whole
    // rect.
    EXPECT_EQ(overlay->banner(), nullptr);
    EXPECT_EQ(overlay->geometry(), host.rect());
    fixture.model().showToast("Copied 3 item(s)", false);
    VexoToastBanner* banner = overlay->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->message(), QString("Copied 3 item(s)"));
    EXPECT_FALSE(banner->isError());

    const QPoint rest = overlay->restingPosition(*banner);
    const QPoint hidden = overlay->hiddenPosition(*banner);
    // QRect::bottom() is top + height − 1, so adding 1 gives the capsule's lower edge; that edge
    // must lie kBottomPadding pixels above the host's bottom at 600.
    EXPECT_EQ(rest.y() + banner->capsuleRect().bottom() + 1, host.height() - ToastOverlay::kBottomPadding);
    // Centred horizontally: the banner's middle must land on x = 450 for the 900-pixel host, both
    // halves rounded down by integer division.
    EXPECT_EQ(rest.x() + banner->width() / 2, host.width() / 2);
    // The hidden start puts the banner's top exactly on the host's bottom edge, so it enters from
    // just outside the visible area.
    EXPECT_EQ(hidden.y(), host.height());

    const double halfway = ToastOverlay::easing().valueForProgress(0.5);
    EXPECT_GT(halfway, 0.5); // ease-out: more than half the way at half the time
    struct Step {
        int milliseconds;
        double progress;
    };
    // The entry lasts 200 ms: at 0 ms nothing has moved, at 100 ms the eased progress is
    // easing(0.5), and at 200 ms the banner is at rest.
    for (const Step step : {Step{0, 0.0}, Step{100, halfway}, Step{200, 1.0}}) {
        SCOPED_TRACE(step.milliseconds);
        stepTo(step.milliseconds);
        // The y position interpolates from hidden to rest by the eased progress; one pixel of
        // tolerance absorbs the rounding to integer widget positions.
        EXPECT_NEAR(banner->y(), hidden.y() + (rest.y() - hidden.y()) * step.progress, 1.0);
        EXPECT_EQ(banner->x(), rest.x());
        // Opacity follows the same eased progress as the slide, so the fade and the movement
        // finish together.
        EXPECT_NEAR(toastOpacity(*banner), step.progress, 0.01);
    }
    keepWindowPicture(renderWindowPart(host), QStringLiteral("toast-overlay-entered"));
}

TEST_F(ToastOverlayTest, AClearedToastSlidesDownAndFadesOutThenGoes)
{
    fixture.model().showToast("Switch to Dual/Quad pane to transfer across panes.", true);
    // The entry animation is finished first, so the leave animation starts from the resting
    // position.
    stepTo(200);
    // A QPointer becomes null when the banner is deleted, which lets the test see when the banner
    // goes.
    QPointer<VexoToastBanner> banner = overlay->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isError());
    const QPoint rest = overlay->restingPosition(*banner);
    const QPoint hidden = overlay->hiddenPosition(*banner);
    keepWindowPicture(renderWindowPart(host), QStringLiteral("toast-overlay-error"));

    // Clearing the model's message directly, rather than through a call, is enough to start the
    // leave animation.
    fixture.model().toastMessage = std::nullopt;
    const double halfway = ToastOverlay::easing().valueForProgress(0.5);
    struct Step {
        int milliseconds;
        double progress;
    };
    // The last step is 199 ms with easing(0.995), that is 199/200, to show the banner still exists
    // one millisecond before the end.
    for (const Step step : {Step{0, 0.0}, Step{100, halfway}, Step{199, ToastOverlay::easing().valueForProgress(0.995)}}) {
        SCOPED_TRACE(step.milliseconds);
        stepTo(step.milliseconds);
        // Checked on each step because the banner is dereferenced next and must not have been
        // deleted early.
        ASSERT_NE(banner, nullptr);
        // Leaving runs the entry backwards: from rest towards hidden, with opacity 1 − progress.
        EXPECT_NEAR(banner->y(), rest.y() + (hidden.y() - rest.y()) * step.progress, 1.0);
        EXPECT_NEAR(toastOpacity(*banner), 1.0 - step.progress, 0.01);
    }
    stepTo(200);
    // The banner is only gone once deferred deletions are delivered, so it is removed through
    // deleteLater when the animation ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(banner, nullptr);
    EXPECT_EQ(overlay->banner(), nullptr);
}

TEST_F(ToastOverlayTest, ANewTextTakesThePlaceOfTheShownOneWhereItStands)
{
    fixture.model().showToast("Hidden files shown", false);
    stepTo(200);
    QPointer<VexoToastBanner> first = overlay->banner();
    // The second text arrives while the first banner sits at rest.
    fixture.model().showToast("Hidden files hidden", false);
    VexoToastBanner* second = overlay->banner();
    // A new banner is made for the new text rather than the shown one being rewritten.
    ASSERT_NE(second, first.data());
    EXPECT_EQ(second->message(), QString("Hidden files hidden"));
    // The new banner appears at rest straight away, with no slide; only the opacities change.
    EXPECT_EQ(second->pos(), overlay->restingPosition(*second));
    stepTo(100);
    const double halfway = ToastOverlay::easing().valueForProgress(0.5);
    EXPECT_NEAR(toastOpacity(*second), halfway, 0.01);
    ASSERT_NE(first, nullptr);
    // At 100 ms the two banners cross-fade by the same eased amount: the new one is at
    // easing(0.5), the old one at its complement.
    EXPECT_NEAR(toastOpacity(*first), 1.0 - halfway, 0.01);
    stepTo(200);
    // Unlike the cleared toast, the replaced banner is already gone at 200 ms without delivering
    // deferred deletions.
    EXPECT_EQ(first, nullptr);
    EXPECT_NEAR(toastOpacity(*second), 1.0, 0.01);
}

TEST_F(ToastOverlayTest, AClickAtTheBannersCentreReachesTheViewBeneath)
{
    // Waiting for exposure gives the host a real window handle for the click below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    int clicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++clicks; });
    fixture.model().showToast("Copied 1 item(s)", false);
    stepTo(200);
    VexoToastBanner* banner = overlay->banner();
    // The capsule's centre is mapped into host coordinates so childAt and the click use the same
    // point.
    const QPoint centre = banner->mapTo(&host, banner->capsuleRect().center());
    // childAt skips widgets that are transparent for mouse events, so finding the button here
    // shows neither the overlay nor the banner takes the mouse.
    EXPECT_EQ(host.childAt(centre), beneath);
    // The click goes through the window handle, so it takes Qt's normal dispatch path to whichever
    // widget lies under the point.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(clicks, 1);
}

// The window's layout adds a geometry animation to the overlay's parent on every pass: no view, so the
// overlay stays where it lies and nothing beneath it is painted again.
TEST_F(ToastOverlayTest, AChildThatIsNoViewLeavesTheOverlayInPlaceAndRepaintsNothing)
{
    // Two passes also deliver events posted by the first pass, so the counters start from a quiet
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The filter returns false, so every counted event still reaches its target.
    struct Counter : QObject {
        int zOrderChanges = 0;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            zOrderChanges += event->type() == QEvent::ZOrderChange;
            paints += event->type() == QEvent::Paint;
            return false;
        }
    };
    Counter overlayEvents;
    Counter beneathEvents;
    overlay->installEventFilter(&overlayEvents);
    beneath->installEventFilter(&beneathEvents);
    // Parenting an animation to the host adds a child that is not a widget; the overlay must not
    // raise itself for it or cause the button to repaint.
    auto* animation = new QPropertyAnimation(beneath, "geometry", &host);
    QCoreApplication::processEvents();
    EXPECT_EQ(overlayEvents.zOrderChanges, 0);
    EXPECT_EQ(beneathEvents.paints, 0);
    // Removed before the widget below is added, so only that widget's arrival can cause a z-order
    // change.
    delete animation;

    // A view still goes beneath it.
    auto* late = new QWidget(&host);
    late->show();
    QCoreApplication::processEvents();
    // Exactly one z-order change shows the overlay raised itself once over the new widget.
    EXPECT_EQ(overlayEvents.zOrderChanges, 1);
}

TEST_F(ToastOverlayTest, TheBannerFollowsTheWindowsSizeAndStaysOnTop)
{
    fixture.model().showToast("Done", false);
    stepTo(200);
    host.resize(700, 400);
    // Processing events delivers the host's resize to the overlay before the geometry checks.
    QCoreApplication::processEvents();
    VexoToastBanner* banner = overlay->banner();
    EXPECT_EQ(overlay->geometry(), host.rect());
    EXPECT_EQ(banner->pos(), overlay->restingPosition(*banner));
    // A view added later does not cover the toast.
    auto* late = new QWidget(&host);
    late->show();
    QCoreApplication::processEvents();
    QWidget* topmost = nullptr;
    // QObject::children() lists widgets in stacking order, so the last widget child is the topmost
    // one.
    for (QObject* child : host.children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            topmost = widget;
        }
    }
    EXPECT_EQ(topmost, overlay);
}

// The toast's life on the model's own clock: shown for 3.2 s, then it slides away.
TEST(ToastOverlayClockTest, TheToastLeavesWhenTheModelClearsItAfterItsLifetime)
{
    // Marks the current thread as the main thread for the view model's checks.
    vexo::VexoMainThreadMark onMainThread;
    // With a manual executor, scheduled work runs only when advance is called, so the lifetime can
    // be crossed to the millisecond.
    auto executor = std::make_shared<VexoManualExecutor>();
    vexo::viewmodel::StudioRuntime runtime;
    runtime.executor = executor;
    runtime.lanes = std::make_shared<vexo::viewmodel::ManualLanes>();
    vexo::viewmodel::TreskStudioViewModel model(std::move(runtime));
    {
        TreskModelSignals modelSignals(model);
        QWidget host;
        host.resize(800, 500);
        ToastOverlay overlay(modelSignals, &host);

        model.showToast("Copied POSIX path(s)", false);
        ASSERT_NE(overlay.banner(), nullptr);
        overlay.animation()->setCurrentTime(200);
        // 3199 ms is one millisecond short of the 3.2 s lifetime: the entry has ended and its
        // animation has been dropped, and the banner still rests.
        executor->advance(std::chrono::milliseconds(3199));
        EXPECT_EQ(overlay.animation(), nullptr);
        EXPECT_EQ(overlay.banner()->pos(), overlay.restingPosition(*overlay.banner()));
        // The last millisecond reaches 3200 ms, where the model clears its message and the overlay
        // starts the leave animation.
        executor->advance(std::chrono::milliseconds(1));
        EXPECT_FALSE(model.toastMessage->has_value());
        ASSERT_NE(overlay.animation(), nullptr);
        overlay.animation()->setCurrentTime(200);
        // As with a cleared toast, the banner disappears once deferred deletions are delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(overlay.banner(), nullptr);
    }
    model.tearDown();
}

} // namespace
