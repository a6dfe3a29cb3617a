// One tag colour of the sidebar's tag filter: a small dot in the colour, ringed in white and a little larger
// while it is the active tab's filter.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include "VexoTreskCore/Models/BrowsingEnums.h"

namespace vexo::app {

class TreskSidebarTagChip : public QAbstractButton {
public:
    TreskSidebarTagChip(FinderTagColor color, bool isSelected, const QString& name, QWidget* parent = nullptr);

    FinderTagColor color() const { return color_; }
    bool isSelected() const { return selected_; }
    // The dot's fill, opaque sRGB.
    static QColor fill(FinderTagColor color);

    QSize sizeHint() const override { return {kFrame, kFrame}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kDiameter = 13;
    static constexpr double kSelectedScale = 1.18;
    static constexpr double kRingWidth = 2;
    // The button's frame: the dot's, with room for the scaled dot.
    static constexpr int kFrame = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FinderTagColor color_;
    bool selected_;
};

} // namespace vexo::app
