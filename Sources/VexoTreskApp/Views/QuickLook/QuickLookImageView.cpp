/*
 * Holds one decoded image and paints it centred, scaled down to fit and never above its natural
 * size.
 */
#include "VexoTreskApp/Views/QuickLook/QuickLookImageView.h"

#include <QPainter>

namespace vexo::app {

QuickLookImageView::QuickLookImageView(QWidget* parent)
    : QWidget(parent)
{
}

void QuickLookImageView::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void QuickLookImageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) {
        return;
    }
    // The image was decoded in device pixels for the window's size at the time.
    const QSizeF natural = QSizeF(image_.size()) / devicePixelRatioF();
    QSizeF shown = natural;
    if (natural.width() > width() || natural.height() > height()) {
        shown = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    }
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

} // namespace vexo::app
