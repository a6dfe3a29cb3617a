/*
 * Shows the model's toast message as a banner on a layer that covers its parent, and animates each
 * change of that message. The constructor watches the parent for resizes and added children, and
 * listens for changes to the model's toastMessage and toastIsError; both lead to refresh. refresh
 * takes one of three paths: enter when no banner is shown, replace when one is, and leave when the
 * message is cleared. Each path builds a parallel group of position and opacity animations and
 * hands it to start, which tracks it in animation_. Before refresh builds a new banner,
 * finishRunning jumps any tracked group to its end.
 */
#include "VexoTreskApp/Views/Window/ToastOverlay.h"

#include <QChildEvent>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// The static_cast relies on makeBanner having installed an opacity effect on every banner it
// creates.
QGraphicsOpacityEffect* opacityOf(QWidget* widget)
{
    return static_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
}

// Every toast animation shares the overlay's 200 ms duration and its easing; the group it is added
// to takes ownership of it.
QPropertyAnimation* animate(QObject* target, const QByteArray& property, const QVariant& from, const QVariant& to)
{
    auto* animation = new QPropertyAnimation(target, property);
    animation->setDuration(ToastOverlay::kAnimationMilliseconds);
    animation->setEasingCurve(ToastOverlay::easing());
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

} // namespace

ToastOverlay::ToastOverlay(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent), modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("toastOverlay"));
    // Transparent to the mouse so clicks reach the window beneath, and with no system background
    // so the layer itself paints nothing.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // parent is dereferenced here, so it must not be null; from now on its resizes and added
    // children arrive in eventFilter.
    parent->installEventFilter(this);
    followParent();
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::toastMessage || property == StudioProperty::toastIsError) {
            refresh();
        }
    });
    // The first refresh shows a message that is already set when the overlay is built.
    refresh();
}

QEasingCurve ToastOverlay::easing()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QAbstractAnimation* ToastOverlay::animation() const { return animation_.data(); }

VexoToastBanner* ToastOverlay::banner() const { return banner_.data(); }

QPoint ToastOverlay::restingPosition(const VexoToastBanner& banner) const
{
    const QRect capsule = banner.capsuleRect();
    // x centres the banner; y puts the capsule's bottom kBottomPadding above the overlay's bottom.
    // For example, with height 600 and a capsule at y 4 that is 32 high, y = 600 - 16 - 36 = 548.
    return {(width() - banner.width()) / 2, height() - kBottomPadding - (capsule.y() + capsule.height())};
}

QPoint ToastOverlay::hiddenPosition(const VexoToastBanner& banner) const
{
    return {(width() - banner.width()) / 2, height()};
}

bool ToastOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize) {
            followParent();
        } else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()
                   && parent()->children().constLast() != this) {
            // A view added later must not cover the toast. Other children cover nothing, and each raise
            // repaints the whole window under the overlay: the window's layout adds a geometry animation to
            // this parent on every pass.
            raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::followParent()
{
    setGeometry(parentWidget()->rect());
    raise();
    if (!banner_) {
        return;
    }
    if (auto* group = animation_.data()) {
        // A running slide heads for the new resting place.
        for (int index = 0; index < group->animationCount(); ++index) {
            auto* slide = qobject_cast<QPropertyAnimation*>(group->animationAt(index));
            if (slide && slide->targetObject() == banner_ && slide->propertyName() == "pos") {
                // Tells an entering slide from a leaving one by its end point: a hidden end has y
                // == height(), which is not below height() - 16, while a resting end with a
                // capsule ending below the banner's top is. Both ends are then recomputed for the
                // new size.
                const bool entering = slide->endValue().toPoint().y() < height() - kBottomPadding;
                slide->setStartValue(entering ? hiddenPosition(*banner_) : restingPosition(*banner_));
                slide->setEndValue(entering ? restingPosition(*banner_) : hiddenPosition(*banner_));
                return;
            }
        }
        // A running group with no slide, which is the cross-fade from replace, leaves the banner
        // where it stands.
        return;
    }
    banner_->move(restingPosition(*banner_));
}

VexoToastBanner* ToastOverlay::makeBanner(const QString& message, bool isError)
{
    auto* banner = new VexoToastBanner(message, isError, this);
    banner->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Sized before use, because restingPosition and hiddenPosition both read the banner's width.
    banner->adjustSize();
    auto* effect = new QGraphicsOpacityEffect(banner);
    effect->setOpacity(0);
    banner->setGraphicsEffect(effect);
    banner->show();
    return banner;
}

void ToastOverlay::finishRunning()
{
    // animation_ is cleared first, so the finished handler from start, which can run during the
    // jump below, finds no match and changes nothing.
    QPointer<QParallelAnimationGroup> running = animation_;
    animation_ = nullptr;
    if (!running) {
        return;
    }
    // Jumps to the end state, so whatever it was bringing in or taking out arrives or goes.
    running->setCurrentTime(running->totalDuration());
    // Checked again because reaching the end may already have stopped the group, and a group
    // started with DeleteWhenStopped can be gone by then.
    if (running) {
        running->stop();
        delete running.data();
    }
}

void ToastOverlay::start(QParallelAnimationGroup* group)
{
    animation_ = group;
    // Clears animation_ only while this group is still the tracked one, so a newer group started
    // in the meantime stays tracked.
    connect(group, &QAbstractAnimation::finished, this, [this, group] {
        if (animation_ == group) {
            animation_ = nullptr;
        }
    });
    // The group deletes itself once it stops; because animation_ is a QPointer, it then reads
    // null.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void ToastOverlay::settleWhenFinished(QParallelAnimationGroup* group, VexoToastBanner* banner)
{
    // A banner at rest is drawn plainly: the effect costs an offscreen pass at every paint.
    connect(group, &QAbstractAnimation::finished, banner, [banner] { opacityOf(banner)->setEnabled(false); });
}

void ToastOverlay::refresh()
{
    const auto& message = modelSignals_.model().toastMessage.get();
    const bool isError = modelSignals_.model().toastIsError.get();
    // An empty optional means no toast: a shown banner leaves, and with no banner nothing happens.
    if (!message) {
        if (banner_) {
            leave();
        }
        return;
    }
    const QString text = QString::fromStdString(*message);
    // The same text and kind already on show are left alone, so setting the same toast again does
    // not restart its animation.
    if (banner_ && banner_->message() == text && banner_->isError() == isError) {
        return;
    }
    // A running animation ends first; if that was a leave, its finished handler can clear banner_,
    // and the new banner then enters instead of replacing.
    finishRunning();
    VexoToastBanner* banner = makeBanner(text, isError);
    if (banner_) {
        replace(banner);
    } else {
        enter(banner);
    }
}

void ToastOverlay::enter(VexoToastBanner* banner)
{
    banner_ = banner;
    // Placed at the point the slide starts from before the group runs.
    banner->move(hiddenPosition(*banner));
    auto* group = new QParallelAnimationGroup(this);
    group->addAnimation(animate(banner, "pos", hiddenPosition(*banner), restingPosition(*banner)));
    group->addAnimation(animate(opacityOf(banner), "opacity", 0.0, 1.0));
    settleWhenFinished(group, banner);
    start(group);
}

void ToastOverlay::replace(VexoToastBanner* banner)
{
    // The text changes where the banner stands: the old one fades out as the new one fades in.
    QPointer<VexoToastBanner> old = banner_;
    banner_ = banner;
    banner->move(restingPosition(*banner));
    auto* group = new QParallelAnimationGroup(this);
    group->addAnimation(animate(opacityOf(banner), "opacity", 0.0, 1.0));
    if (old) {
        // An old banner at rest has its effect disabled by settleWhenFinished, so the effect is
        // enabled again for the fade to be drawn.
        opacityOf(old)->setEnabled(true);
        group->addAnimation(animate(opacityOf(old), "opacity", opacityOf(old)->opacity(), 0.0));
    }
    settleWhenFinished(group, banner);
    // The old banner is deleted once the cross-fade ends; if it is already gone, the QPointer
    // reads null and the delete does nothing.
    connect(group, &QAbstractAnimation::finished, this, [old] { delete old.data(); });
    start(group);
}

void ToastOverlay::leave()
{
    finishRunning();
    QPointer<VexoToastBanner> banner = banner_;
    if (!banner) {
        return;
    }
    // Enabled again for the same reason as in replace: a settled banner has its effect off.
    opacityOf(banner)->setEnabled(true);
    auto* group = new QParallelAnimationGroup(this);
    group->addAnimation(animate(banner, "pos", banner->pos(), hiddenPosition(*banner)));
    group->addAnimation(animate(opacityOf(banner), "opacity", opacityOf(banner)->opacity(), 0.0));
    connect(group, &QAbstractAnimation::finished, this, [this, banner] {
        // banner_ is cleared only if no newer banner has taken its place in the meantime.
        if (banner_ == banner) {
            banner_ = nullptr;
        }
        delete banner.data();
    });
    start(group);
}

} // namespace vexo::app
