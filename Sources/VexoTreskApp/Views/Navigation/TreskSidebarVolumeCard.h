// One mounted volume in the sidebar: its drive symbol, name, read-only badge and eject button, and, when it
// has a capacity, a bar of the space used and a line of the space free. A click opens it.
#pragma once

#include <QString>
#include <QWidget>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Models/MountedVolumeInfo.h"

class VexoSymbolButton;

namespace vexo::app {

class TreskSidebarVolumeCard : public QWidget {
    Q_OBJECT

public:
    TreskSidebarVolumeCard(const MountedVolumeInfo& volume, bool isActive, VexoLanguage language,
                           QWidget* parent = nullptr);

    const MountedVolumeInfo& volume() const { return volume_; }
    bool isActive() const { return active_; }
    // None for an internal volume that is not removable (the start-up disk).
    VexoSymbolButton* ejectButton() const { return eject_; }
    bool showsReadOnlyBadge() const { return volume_.isReadOnly(); }
    bool showsCapacity() const { return volume_.totalBytes() >= 1; }
    // "<free> free · <format>" in the card's language.
    const QString& freeText() const { return freeText_; }
    // The used part of a bar `width` wide: at least 4 points, so a nearly empty volume still shows.
    static double usedWidth(const MountedVolumeInfo& volume, double width);
    // Danger above 88 % used, the accent otherwise.
    static const QColor& barColor(const MountedVolumeInfo& volume);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

    static constexpr int kHorizontalInset = 8;
    static constexpr int kVerticalInset = 6;
    static constexpr int kSpacing = 4;
    static constexpr int kTitleLineHeight = 17;
    static constexpr int kBarHeight = 4;
    static constexpr int kFreeLineHeight = 12;
    static constexpr double kCornerRadius = 8;
    static constexpr double kDangerFraction = 0.88;

signals:
    // A click on the card.
    void openRequested();
    // A click on its eject button.
    void ejectRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MountedVolumeInfo volume_;
    bool active_;
    QString freeText_;
    VexoSymbolButton* eject_ = nullptr;
    bool pressed_ = false;
};

} // namespace vexo::app
