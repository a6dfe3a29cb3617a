/*
 * Draws one mounted volume as a rounded card and turns a left click into openRequested. The
 * constructor fixes everything the card shows: it copies the volume, builds the localized "free"
 * line once and adds an eject button only for removable or non-internal volumes, which forwards
 * its click as ejectRequested. resizeEvent keeps that button at the right end of the title line,
 * and paintEvent lays out the title line, then the capacity bar and free line from the same inset
 * and spacing constants that sizeHint adds up. usedWidth and barColor are static, so they can be
 * computed for a volume without a card.
 */
#include "VexoTreskApp/Views/Navigation/TreskSidebarVolumeCard.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Navigation/TreskSidebarSymbolButton.h"

namespace vexo::app {

namespace {

// An 11.5-point symbol.
constexpr int kDriveSymbolBox = 15;
// The gap after the drive symbol, and before the read-only badge and the eject button, on the
// title line.
constexpr int kTitleSpacing = 6;

} // namespace

TreskSidebarVolumeCard::TreskSidebarVolumeCard(const MountedVolumeInfo& volume, bool isActive, VexoLanguage language,
                                               QWidget* parent)
    : QWidget(parent)
    , volume_(volume)
    , active_(isActive)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(volume.name()));
    // The phrase is in a left-to-right language: it reads left to right as a whole in either interface.
    freeText_ = LocaleFormat::isolated(QString::fromStdString(VexoByteFormatter::format(volume.availableBytes()))
                                       + QLatin1Char(' ') + QString::fromStdString(vexoText("free", "boş", language))
                                       + QStringLiteral(" · ") + QString::fromStdString(volume.formatName()));
    // The start-up disk is internal and not removable, so it gets no eject button and the name can
    // use the full width.
    if (volume.isRemovable() || !volume.isInternal()) {
        eject_ = sidebarSymbolButton(QStringLiteral("eject.fill"), 10,
                                     QString::fromStdString(vexoText("Safe Eject", "Güvenle Çıkar", language)), this);
        eject_->setSymbolColor(VexoGlassTokens::textSecondary());
        connect(eject_, &QAbstractButton::clicked, this, &TreskSidebarVolumeCard::ejectRequested);
    }
}

double TreskSidebarVolumeCard::usedWidth(const MountedVolumeInfo& volume, double width)
{
    const double total = static_cast<double>(volume.totalBytes());
    // Used space is the fraction of total bytes not available. For example, 100 GB total with 10
    // GB available gives 0.9, which a 208-point bar turns into 187.2 points. The clamp keeps odd
    // reports inside the bar, and the 4-point floor keeps a volume that is 1 % used (2.08 points)
    // visible.
    const double used = std::max<double>(static_cast<double>(volume.totalBytes() - volume.availableBytes()), 0) / total;
    return std::max(width * std::clamp(used, 0.0, 1.0), 4.0);
}

const QColor& TreskSidebarVolumeCard::barColor(const MountedVolumeInfo& volume)
{
    const double total = static_cast<double>(volume.totalBytes());
    const double used = std::max<double>(static_cast<double>(volume.totalBytes() - volume.availableBytes()), 0) / total;
    // With the same sums, 90 % used is above kDangerFraction (0.88) and turns the bar the danger
    // colour; 88 % exactly stays the accent.
    return std::clamp(used, 0.0, 1.0) > kDangerFraction ? TreskVisualStyle::danger() : TreskVisualStyle::accent();
}

QSize TreskSidebarVolumeCard::sizeHint() const
{
    // Title line only: 6 + 17 + 6 = 29 points high. With a capacity it grows by spacing, bar,
    // spacing and free line (4 + 4 + 4 + 12) to 53. The width of 180 is only a hint, since the
    // card expands horizontally.
    int height = 2 * kVerticalInset + kTitleLineHeight;
    if (showsCapacity()) {
        height += kSpacing + kBarHeight + kSpacing + kFreeLineHeight;
    }
    return {180, height};
}

void TreskSidebarVolumeCard::resizeEvent(QResizeEvent*)
{
    if (eject_) {
        // Right-aligned inside the inset and centred vertically on the title line, so it matches
        // the name and the badge that paintEvent draws on that line.
        eject_->move(width() - kHorizontalInset - eject_->width(),
                     kVerticalInset + (kTitleLineHeight - eject_->height()) / 2);
    }
}

void TreskSidebarVolumeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = active_ ? TreskVisualStyle::accent() : QColor(Qt::white);
    // The active card gets a clear accent tint; every other card gets a faint white wash so it
    // still reads as a card.
    fill.setAlphaF(active_ ? 0.22F : 0.04F);
    painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), kCornerRadius), fill);

    const double ratio = devicePixelRatioF();
    const int contentWidth = width() - 2 * kHorizontalInset;
    int x = kHorizontalInset;
    const int titleTop = kVerticalInset;
    const bool internal = volume_.isInternal();
    const QImage drive
        = VexoSymbols::image(internal ? QStringLiteral("internaldrive.fill") : QStringLiteral("externaldrive.fill"),
                             kDriveSymbolBox, internal ? TreskVisualStyle::accent() : TreskVisualStyle::success(), ratio);
    painter.drawImage(QPoint(x, titleTop + (kTitleLineHeight - kDriveSymbolBox) / 2), drive);
    x += kDriveSymbolBox + kTitleSpacing;

    // The title's right edge is pulled in for the eject button and then for the badge, so the name
    // elides before it runs under either.
    int right = width() - kHorizontalInset;
    if (eject_) {
        right -= eject_->width() + kTitleSpacing;
    }
    if (volume_.isReadOnly()) {
        const QFont badgeFont = vexoMonospacedFont(8.5, QFont::Bold);
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(QStringLiteral("RO"));
        painter.setFont(badgeFont);
        painter.setPen(TreskVisualStyle::warning());
        painter.drawText(QRect(right - badgeWidth, titleTop, badgeWidth, kTitleLineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("RO"));
        right -= badgeWidth + kTitleSpacing;
    }
    const QFont nameFont = vexoSystemFont(12, active_ ? QFont::DemiBold : QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    // The width is clamped at 0 so that a very narrow card gives an empty rect and never a
    // negative one.
    const QRect nameRect(x, titleTop, std::max(0, right - x), kTitleLineHeight);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(nameFont).elidedText(QString::fromStdString(volume_.name()), Qt::ElideRight,
                                                       nameRect.width()));
    // A volume that reports no total bytes shows no bar and no free line, which also keeps
    // usedWidth and barColor from running with a zero total.
    if (!showsCapacity()) {
        return;
    }
    const QRectF track(kHorizontalInset, titleTop + kTitleLineHeight + kSpacing, contentWidth, kBarHeight);
    QColor trackColor(Qt::white);
    trackColor.setAlphaF(0.10F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    painter.setBrush(barColor(volume_));
    painter.drawRoundedRect(QRectF(track.left(), track.top(), usedWidth(volume_, track.width()), kBarHeight),
                            kBarHeight / 2.0, kBarHeight / 2.0);

    const QFont freeFont = vexoMonospacedFont(9.5);
    painter.setFont(freeFont);
    painter.setPen(VexoGlassTokens::textMuted());
    const QRect freeRect(kHorizontalInset, static_cast<int>(track.bottom()) + kSpacing, contentWidth, kFreeLineHeight);
    painter.drawText(freeRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(freeFont).elidedText(freeText_, Qt::ElideRight, freeRect.width()));
}

void TreskSidebarVolumeCard::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms the click. The event is accepted so the press is not passed on to the
    // parent.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TreskSidebarVolumeCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The armed state is cleared on every release. The card opens only when a left press is
    // followed by a left release still inside the card, so dragging off the card cancels the
    // click.
    const bool wasPressed = std::exchange(pressed_, false);
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit openRequested();
    }
}

} // namespace vexo::app
