// A size-by-size widget that shows an identity's emblem, in full or as a template tinted with the text colour.
#pragma once

#include <QWidget>

#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"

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
