// A widget's translucent fill over the window's ground, composed into one opaque picture per place, size and
// colour. A widget that paints from it can be opaque to Qt, so a repaint of anything inside it (a list on
// every key) no longer fills the window, copies the ground and then blends the fill over it.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;
class QRegion;
class QWidget;

class VexoVeiledGround {
public:
    // Paints `region` of `widget` as the ground beneath it (VexoGroundBackground::beneath) with `veil` over
    // it, as the two would show painted one after the other; false, painting nothing, when no ground lies
    // beneath the whole widget. What lies between the ground and the widget must paint nothing there.
    bool paint(QPainter& painter, QWidget& widget, const QRegion& region, const QColor& veil);

    // How many times the picture was composed.
    int compositions() const { return compositions_; }

private:
    QPixmap picture_;
    QString key_;
    int compositions_ = 0;
};
