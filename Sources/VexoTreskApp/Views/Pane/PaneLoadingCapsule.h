// The dark capsule that floats at the top of a pane's content while it lists or searches: a spinner alone
// for a listing, and with a search also the live line and "Stop".
#pragma once

#include <QWidget>

class QLabel;
class VexoActivitySpinner;

namespace vexo::app {

class PaneChipButton;

class PaneLoadingCapsule : public QWidget {
public:
    explicit PaneLoadingCapsule(QWidget* parent = nullptr);

    // `searching`: the live line and the Stop button show, with these texts.
    void setState(bool searching, const QString& liveLabel, const QString& stopTitle);

    VexoActivitySpinner* spinner() const { return spinner_; }
    QLabel* liveLabel() const { return label_; }
    PaneChipButton* stopButton() const { return stop_; }

    static constexpr int kSpinnerSide = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VexoActivitySpinner* spinner_ = nullptr;
    QLabel* label_ = nullptr;
    PaneChipButton* stop_ = nullptr;
};

} // namespace vexo::app
