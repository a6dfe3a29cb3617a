// The studio window's toast layer: the model's toast message in the kit's banner, centred 16 px above the
// bottom edge, over everything else and passing every click through to what lies beneath. The banner slides
// in from the bottom edge while fading in, a new text takes its place in a cross-fade, and a cleared one
// slides out while fading, each over 0.2 s with an ease-out curve.
#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

class QAbstractAnimation;
class QParallelAnimationGroup;
class VexoToastBanner;

namespace vexo::app {

class TreskModelSignals;

class ToastOverlay : public QWidget {
public:
    static constexpr int kBottomPadding = 16;
    static constexpr int kAnimationMilliseconds = 200;

    // Covers `parent` whole and keeps itself on top of its siblings.
    ToastOverlay(TreskModelSignals& modelSignals, QWidget* parent);

    // The banner on show (also while it slides out), or nothing.
    VexoToastBanner* banner() const;
    // The animation running now (entering, changing or leaving), or nothing; tests set its current time.
    QAbstractAnimation* animation() const;
    // Where the banner rests: its capsule 16 px above the bottom edge, centred.
    QPoint restingPosition(const VexoToastBanner& banner) const;
    // Where the banner enters from and leaves to: its top at the bottom edge.
    QPoint hiddenPosition(const VexoToastBanner& banner) const;

    static QEasingCurve easing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    VexoToastBanner* makeBanner(const QString& message, bool isError);
    void enter(VexoToastBanner* banner);
    void replace(VexoToastBanner* banner);
    void leave();
    void followParent();
    void finishRunning();
    void start(QParallelAnimationGroup* group);
    void settleWhenFinished(QParallelAnimationGroup* group, VexoToastBanner* banner);

    TreskModelSignals& modelSignals_;
    QPointer<VexoToastBanner> banner_;
    QPointer<QParallelAnimationGroup> animation_;
};

} // namespace vexo::app
