// A size-by-size widget that shows an identity's emblem, in full or as a template tinted with the text colour.
#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"

class QPainter;

// Paints the emblem of `app` at `size` points (drawn at scale 2) fitted and centred in `frame`; a template is
// its alpha filled with `tint`.
void vexoPaintEmblem(QPainter& painter, const QRectF& frame, VexoAppIdentity app, double size, bool asTemplate,
                     const QColor& tint);

class VexoAppEmblem : public QWidget {
public:
    VexoAppEmblem(VexoAppIdentity app, double size, bool asTemplate, QWidget* parent = nullptr);

    VexoAppIdentity app() const { return app_; }
    double emblemSize() const { return size_; }
    bool asTemplate() const { return asTemplate_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VexoAppIdentity app_;
    double size_;
    bool asTemplate_;
};
