// One toggle of the permissions matrix: a small rounded box, accent-filled with a check mark while its bit is
// set, faint with a dash while it is clear.
#pragma once

#include <QAbstractButton>

namespace vexo::app {

class InspectorPermissionCell : public QAbstractButton {
public:
    explicit InspectorPermissionCell(QWidget* parent = nullptr);

    void setBitSet(bool set);
    bool isBitSet() const { return set_; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kWidth = 24;
    static constexpr int kHeight = 18;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool set_ = false;
};

} // namespace vexo::app
