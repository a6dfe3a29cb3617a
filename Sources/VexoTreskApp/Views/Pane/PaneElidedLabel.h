// A one-line label that gives up width before its neighbours do: short of room it ends its text with "…"
// rather than pushing buttons beside it out of shape.
#pragma once

#include <QLabel>

namespace vexo::app {

class PaneElidedLabel : public QLabel {
public:
    explicit PaneElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vexo::app
