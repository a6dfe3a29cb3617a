#include "VexoKitUI/Design/Emblems/VexoAppEmblem.h"

#include <QPainter>

#include <cmath>

#include "VexoKitUI/Design/Emblems/VexoEmblemRenderer.h"

VexoAppEmblem::VexoAppEmblem(VexoAppIdentity app, double size, bool asTemplate, QWidget* parent)
    : QWidget(parent), app_(app), size_(size), asTemplate_(asTemplate)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize VexoAppEmblem::sizeHint() const
{
    const int side = std::isfinite(size_) ? std::max(0, static_cast<int>(std::lround(size_))) : 0;
    return {side, side};
}

void VexoAppEmblem::paintEvent(QPaintEvent*)
{
    // Scale 2 whatever the screen, as the emblem's cache entries are shared with the status item.
    const VexoEmblemImage emblem = VexoEmblemRenderer::image(app_, size_, 2, asTemplate_);
    if (emblem.isNull()) {
        return;
    }
    QImage picture = emblem.image;
    if (asTemplate_) {
        // A template keeps only its shape: the alpha, filled with the text colour.
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&picture);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(picture.rect(), palette().color(QPalette::WindowText));
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QSizeF logical(picture.width() / picture.devicePixelRatio(), picture.height() / picture.devicePixelRatio());
    QSizeF fitted = logical.scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, picture);
}
