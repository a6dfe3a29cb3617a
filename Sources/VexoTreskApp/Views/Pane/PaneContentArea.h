// A pane's content area: the presentation the pane shows (exactly one at a time, deleted when another
// takes its place) with two layers over it, the loading capsule hanging centred from the top and the
// place for the path-completion list right under the address row.
#pragma once

#include <QWidget>

namespace vexo::app {

class PaneLoadingCapsule;

class PaneContentArea : public QWidget {
public:
    explicit PaneContentArea(QWidget* parent = nullptr);

    QWidget* presentation() const { return presentation_; }
    // Takes `presentation` in and deletes the one shown before.
    void setPresentation(QWidget* presentation);

    PaneLoadingCapsule* loadingCapsule() const { return capsule_; }
    // Empty, hidden and as tall as what is laid into it once it is shown.
    QWidget* completionSlot() const { return completion_; }

    // Lays the layers out again (the capsule's size follows its texts).
    void arrangeLayers();

    static constexpr int kCapsuleTopInset = 10;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* presentation_ = nullptr;
    PaneLoadingCapsule* capsule_ = nullptr;
    QWidget* completion_ = nullptr;
};

} // namespace vexo::app
