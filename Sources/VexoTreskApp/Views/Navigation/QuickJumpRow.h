// One row of the quick jump palette: the target's symbol, title over subtitle and its badge on a capsule,
// all on one faint rounded ground that takes the click. No row is ever highlighted.
#pragma once

#include <QAbstractButton>

#include "VexoTreskApp/Views/Navigation/QuickJumpCandidates.h"

namespace vexo::app {

class QuickJumpRow : public QAbstractButton {
public:
    explicit QuickJumpRow(QuickJumpTarget target, QWidget* parent = nullptr);

    const QuickJumpTarget& target() const { return target_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    static constexpr int kHeight = 46;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuickJumpTarget target_;
};

} // namespace vexo::app
