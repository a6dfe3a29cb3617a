/*
 * A fixed-size widget and a free painting function share one drawing path. The widget's paint
 * event passes its whole rectangle and its palette's text colour to vexoPaintEmblem. That function
 * fetches the rendered emblem, recolours it when it is a template, and draws it fitted and
 * centred.
 */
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
    // Non-finite and negative sizes become 0; others round to the nearest integer, so 15.5 gives a
    // 16 × 16 hint.
    const int side = std::isfinite(size_) ? std::max(0, static_cast<int>(std::lround(size_))) : 0;
    return {side, side};
}

void vexoPaintEmblem(QPainter& painter, const QRectF& frame, VexoAppIdentity app, double size, bool asTemplate,
                     const QColor& tint)
{
    // Scale 2 whatever the screen, as the emblem's cache entries are shared with the status item.
    const VexoEmblemImage emblem = VexoEmblemRenderer::image(app, size, 2, asTemplate);
    // Without a rendered image nothing is drawn.
    if (emblem.isNull()) {
        return;
    }
    QImage picture = emblem.image;
    if (asTemplate) {
        // A template keeps only its shape: the alpha, filled with the tint.
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The filler ends with this block, before the picture it painted on is drawn.
        QPainter filler(&picture);
        filler.setCompositionMode(QPainter::CompositionMode_SourceIn);
        filler.fillRect(QRect(0, 0, picture.width(), picture.height()), tint);
    }
    // Saved and restored so the render hints do not stay on the caller's painter.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Pixel size divided by the image's device pixel ratio. A 64 × 64 image at ratio 2 is 32 × 32
    // logical, and in a 40 × 20 frame it fits as 20 × 20, centred.
    const QSizeF logical(picture.width() / picture.devicePixelRatio(), picture.height() / picture.devicePixelRatio());
    const QSizeF fitted = logical.scaled(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawImage(target, picture);
    painter.restore();
}

void VexoAppEmblem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    vexoPaintEmblem(painter, QRectF(rect()), app_, size_, asTemplate_, palette().color(QPalette::WindowText));
}
