/*
 * Shows one page picture with a height that follows its width. The natural size is the image's
 * device-independent size, heightForWidth scales it to a given width capped at kMaxHeight, and
 * paintEvent fills a rounded shape and draws the image fitted and centred inside it. A null image
 * gives a zero size and paints nothing.
 */
#include "VexoTreskApp/Views/Inspector/Media/PdfPagePicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace vexo::app {

PdfPagePicture::PdfPagePicture(QWidget* parent)
    : QWidget(parent)
{
    // Fixed vertically with height-for-width, so the layout asks heightForWidth for the height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PdfPagePicture::setImage(const QImage& image)
{
    image_ = image;
    // The aspect may have changed, so the layout is asked to query the size again.
    updateGeometry();
    update();
}

QSizeF PdfPagePicture::naturalSize() const
{
    return image_.isNull() ? QSizeF() : image_.deviceIndependentSize();
}

int PdfPagePicture::heightForWidth(int width) const
{
    const QSizeF natural = naturalSize();
    if (natural.isEmpty() || width <= 0) {
        return 0;
    }
    // Example: a 480 × 680 picture at width 300 wants 425, which is capped at 220.
    return std::min(kMaxHeight, static_cast<int>(std::lround(width * natural.height() / natural.width())));
}

QSize PdfPagePicture::sizeHint() const
{
    const QSizeF natural = naturalSize();
    const int width = natural.isEmpty() ? 0 : static_cast<int>(std::lround(natural.width()));
    return {width, heightForWidth(width)};
}

QRectF PdfPagePicture::pictureRect() const
{
    const QSizeF natural = naturalSize();
    if (natural.isEmpty()) {
        return {};
    }
    // Fits by the tighter side: a 480 × 680 picture in a 300 × 220 widget scales by 0.324 to about
    // 155 × 220, centred at x 72.5.
    const double scale = std::min(width() / natural.width(), height() / natural.height());
    const QSizeF shown = natural * scale;
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void PdfPagePicture::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = vexoContinuousRoundedRect(QRectF(rect()), kCornerRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.95f));
    painter.drawImage(pictureRect(), image_);
}

} // namespace vexo::app
