// The small capsule that shows a version: "v1.2.3", or "v1.2.3 (57)" with the build. A button without an
// action of its own: whoever shows it decides what a click does. The capsule is the hit area; it never takes
// the keyboard focus.
#pragma once

#include <QAbstractButton>

#include "VexoKit/Utilities/VexoAppVersion.h"

class VexoVersionBadge : public QAbstractButton {
public:
    VexoVersionBadge(VexoAppVersion version, bool showBuild, QWidget* parent = nullptr);

    const VexoAppVersion& version() const { return version_; }
    bool showsBuild() const { return showBuild_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kHorizontalPadding = 7;
    static constexpr double kVerticalPadding = 2.5;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    VexoAppVersion version_;
    bool showBuild_;
};
