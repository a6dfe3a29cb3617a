/*
 * Composes the ground beneath a widget and a veil colour into one opaque cached pixmap, then
 * copies only the exposed rectangles out of it. The cache key joins the ground's own key, the
 * widget's offset within the ground, its size, pixel ratio and veil, so any change to one of them
 * recomposes the picture. Each recomposition raises the counter behind compositions().
 */
#include "VexoKitUI/Design/VexoVeiledGround.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "VexoKitUI/Design/VexoGlassComponents.h"

bool VexoVeiledGround::paint(QPainter& painter, QWidget& widget, const QRegion& region, const QColor& veil)
{
    VexoGroundBackground* ground = VexoGroundBackground::beneath(widget);
    if (!ground) {
        return false;
    }
    ground->addCoveringWidget(&widget);
    const qreal pixelRatio = widget.devicePixelRatioF();
    // The widget's top-left in the ground's coordinates. For example, a widget at (40,30) in the
    // ground's parent, with the ground at (10,0), gives (30,30).
    const QPoint place = widget.mapTo(ground->parentWidget(), QPoint(0, 0)) - ground->pos();
    const QString key = QStringLiteral("%1|%2,%3|%4x%5@%6|%7")
                            .arg(ground->groundKey())
                            .arg(place.x())
                            .arg(place.y())
                            .arg(widget.width())
                            .arg(widget.height())
                            .arg(pixelRatio)
                            .arg(veil.rgba64().toArgb32(), 8, 16);
    if (picture_.isNull() || key_ != key) {
        // The same two steps as the layers would take, on an opaque picture: the ground copied, the veil
        // blended over it.
        QImage image((QSizeF(widget.size()) * pixelRatio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(pixelRatio);
        QPainter composer(&image);
        const QRectF whole(QPointF(0, 0), QSizeF(widget.size()));
        composer.drawPixmap(whole, ground->groundPixmap(),
                            QRectF(QPointF(place) * pixelRatio, QSizeF(widget.size()) * pixelRatio));
        composer.fillRect(whole, veil);
        composer.end();
        picture_ = QPixmap::fromImage(std::move(image));
        key_ = key;
        ++compositions_;
    }
    // Source rectangles are scaled by the same ratio: an exposed (5,5,10×10) at ratio 2 reads
    // (10,10,20×20).
    for (const QRect& exposed : region) {
        painter.drawPixmap(exposed, picture_, QRectF(QPointF(exposed.topLeft()) * pixelRatio, QSizeF(exposed.size()) * pixelRatio));
    }
    return true;
}
