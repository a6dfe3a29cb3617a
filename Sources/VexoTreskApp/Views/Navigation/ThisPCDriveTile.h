// One mounted volume on the This PC dashboard: its drive icon, name with format and read-only badges, a
// capacity bar over the free-of-total caption, and an eject button for external or removable volumes. A
// click anywhere but the eject button opens the volume.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Models/MountedVolumeInfo.h"

namespace vexo::app {

class ThisPCDriveTile : public QWidget {
    Q_OBJECT

public:
    ThisPCDriveTile(const MountedVolumeInfo& volume, VexoLanguage language, QWidget* parent = nullptr);

    const MountedVolumeInfo& volume() const { return volume_; }
    // None for an internal volume that is not removable.
    QAbstractButton* ejectButton() const { return eject_; }
    const QString& caption() const { return caption_; }

    // Used bytes over capacity within 0…1; 0 when no capacity is reported.
    static double usedFraction(const MountedVolumeInfo& volume);
    // Strictly above 88 % used.
    static bool isAlmostFull(const MountedVolumeInfo& volume);
    // The fill of a bar `barWidth` wide: never under 4 points, so an empty volume still shows a sliver.
    static double fillWidth(const MountedVolumeInfo& volume, double barWidth);
    static const QColor& barColor(const MountedVolumeInfo& volume);
    static bool hasEjectButton(const MountedVolumeInfo& volume);
    // "<free> free of <total>" in the language.
    static QString captionText(const MountedVolumeInfo& volume, VexoLanguage language);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {250, sizeHint().height()}; }

    // Where the capacity bar is drawn, in the tile's coordinates.
    QRectF barRect() const;

    static constexpr int kPadding = 12;
    static constexpr int kIconSize = 28;
    static constexpr int kBarHeight = 9;
    static constexpr double kMinimumFill = 4;
    static constexpr double kAlmostFullFraction = 0.88;

signals:
    // A click anywhere on the tile but its eject button.
    void openRequested();
    // A click on its eject button.
    void ejectRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double textLeft() const;
    double textRight() const;

    MountedVolumeInfo volume_;
    QString caption_;
    QAbstractButton* eject_ = nullptr;
    bool pressed_ = false;
};

} // namespace vexo::app
