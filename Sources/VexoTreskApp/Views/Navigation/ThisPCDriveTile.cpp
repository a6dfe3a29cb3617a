/*
 * Draws one mounted volume as a rounded card: drive symbol, name with format and read-only badges,
 * a usage bar and a caption giving free and total space, plus an eject button for volumes that are
 * removable or not internal. Static helpers turn the volume's byte counts into the used fraction,
 * bar fill, colour and caption, and paintEvent and sizeHint share them. Every drawn rectangle is
 * laid out left to right and then passed through LeadingEdge::placed with the layout direction. A
 * left press and release inside the card emits openRequested; the eject button's click is
 * forwarded as ejectRequested.
 */
#include "VexoTreskApp/Views/Navigation/ThisPCDriveTile.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/LeadingEdge.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

// A 12-px symbol with 6 px of surface on each side: 24 px square.
constexpr int kEjectSide = 12 + 2 * 6;

// The fonts are shared by sizeHint, barRect and paintEvent, so measuring and drawing agree.
QFont nameFont() { return vexoSystemFont(13.5, QFont::Bold); }
QFont formatFont() { return vexoMonospacedFont(9.5, QFont::DemiBold); }
QFont readOnlyFont() { return vexoMonospacedFont(9, QFont::Bold); }
QFont captionFont() { return vexoMonospacedFont(10.5); }

// The eject symbol on a rounded surface.
class ThisPCEjectButton : public QAbstractButton {
public:
    explicit ThisPCEjectButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(kEjectSide, kEjectSide);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, VexoGlassTokens::surface2());
        // The 12-px symbol at (6, 6) sits centred in the 24-px button.
        painter.drawImage(QPointF(6, 6), VexoSymbols::image(QStringLiteral("eject.fill"), 12,
                                                           VexoGlassTokens::textSecondary(), devicePixelRatioF()));
    }
};

} // namespace

// The caption is made once, in the language given here; showing another language needs a new tile.
ThisPCDriveTile::ThisPCDriveTile(const MountedVolumeInfo& volume, VexoLanguage language, QWidget* parent)
    : QWidget(parent)
    , volume_(volume)
    , caption_(captionText(volume, language))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString::fromStdString(volume_.name()));
    if (hasEjectButton(volume_)) {
        eject_ = new ThisPCEjectButton(this);
        eject_->setToolTip(QString::fromStdString(vexoText("Safe Eject", "Güvenle Çıkar", language)));
        // Signal-to-signal connection: the button's click becomes the tile's ejectRequested.
        connect(eject_, &QAbstractButton::clicked, this, &ThisPCDriveTile::ejectRequested);
    }
}

// Returns 0 when the total is zero or negative. Used space is clamped at 0 when more is reported
// available than total; for example, total 100 GB with 12 GB available gives 0.88.
double ThisPCDriveTile::usedFraction(const MountedVolumeInfo& volume)
{
    if (volume.totalBytes() <= 0) {
        return 0;
    }
    const std::int64_t used = std::max<std::int64_t>(volume.totalBytes() - volume.availableBytes(), 0);
    return std::clamp(static_cast<double>(used) / static_cast<double>(volume.totalBytes()), 0.0, 1.0);
}

bool ThisPCDriveTile::isAlmostFull(const MountedVolumeInfo& volume)
{
    // Strictly greater, so a fraction exactly at kAlmostFullFraction is not yet almost full.
    return usedFraction(volume) > kAlmostFullFraction;
}

double ThisPCDriveTile::fillWidth(const MountedVolumeInfo& volume, double barWidth)
{
    // The fill never drops below kMinimumFill, so an empty volume still shows a sliver.
    return std::max(kMinimumFill, barWidth * usedFraction(volume));
}

const QColor& ThisPCDriveTile::barColor(const MountedVolumeInfo& volume)
{
    return isAlmostFull(volume) ? TreskVisualStyle::danger() : TreskVisualStyle::accent();
}

bool ThisPCDriveTile::hasEjectButton(const MountedVolumeInfo& volume)
{
    return volume.isRemovable() || !volume.isInternal();
}

QString ThisPCDriveTile::captionText(const MountedVolumeInfo& volume, VexoLanguage language)
{
    // A negative total is shown as 0; the available amount is formatted as reported.
    const std::int64_t total = std::max<std::int64_t>(volume.totalBytes(), 0);
    // The phrase is in a left-to-right language: it reads left to right as a whole in either interface, so
    // "12 GB free of 100 GB" never shows its amounts swapped.
    return LocaleFormat::isolated(QString::fromStdString(VexoByteFormatter::format(volume.availableBytes()))
                                  + QLatin1Char(' ') + QString::fromStdString(vexoText("free of", "boş /", language))
                                  + QLatin1Char(' ') + QString::fromStdString(VexoByteFormatter::format(total)));
}

QSize ThisPCDriveTile::sizeHint() const
{
    // The text column is the name line, a 3-px gap, the bar, another 3-px gap and the caption; the
    // height is the taller of that column and the icon, plus padding above and below.
    const double column = QFontMetricsF(nameFont()).height() + 3 + kBarHeight + 3 + QFontMetricsF(captionFont()).height();
    return {300, qCeil(std::max<double>(kIconSize, column)) + 2 * kPadding};
}

double ThisPCDriveTile::textLeft() const { return kPadding + kIconSize + 12; }

double ThisPCDriveTile::textRight() const
{
    // With an eject button, its 24-px side and a 12-px gap are kept free at the right.
    return width() - kPadding - (eject_ ? kEjectSide + 12.0 : 0.0);
}

QRectF ThisPCDriveTile::barRect() const
{
    const double column = QFontMetricsF(nameFont()).height() + 3 + kBarHeight + 3 + QFontMetricsF(captionFont()).height();
    // Centres the whole column vertically, then steps down past the name line and its gap.
    // paintEvent places the name above and the caption below from this rectangle, so all three
    // follow one layout.
    const double top = (height() - column) / 2.0 + QFontMetricsF(nameFont()).height() + 3;
    return {textLeft(), top, std::max(0.0, textRight() - textLeft()), double(kBarHeight)};
}

void ThisPCDriveTile::resizeEvent(QResizeEvent*)
{
    if (eject_) {
        // Laid out at the right end, vertically centred, then placed for the layout direction.
        eject_->move(LeadingEdge::placed(rect(),
                                         QRect(width() - kPadding - kEjectSide, (height() - kEjectSide) / 2,
                                               kEjectSide, kEjectSide),
                                         layoutDirection())
                         .topLeft());
    }
}

void ThisPCDriveTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // resizeEvent ignores its argument, so it is called with null to place the eject button
        // again for the new direction.
        resizeEvent(nullptr);
        update();
    }
}

void ThisPCDriveTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool almostFull = isAlmostFull(volume_);
    QPainterPath frame;
    // The half-pixel inset keeps the 1-px border on pixel centres inside the widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(frame, VexoGlassTokens::surface1());
    painter.setPen(QPen(almostFull ? vexoWithOpacity(TreskVisualStyle::danger(), 0.45) : VexoGlassTokens::borderSubtle(), 1));
    painter.drawPath(frame);

    const Qt::LayoutDirection direction = layoutDirection();
    painter.setLayoutDirection(direction);
    const auto place = [&](const QRectF& laidOut) { return LeadingEdge::placed(QRectF(rect()), laidOut, direction); };
    const bool internal = volume_.isInternal();
    painter.drawImage(place(QRectF(kPadding, (height() - kIconSize) / 2.0, kIconSize, kIconSize)).topLeft(),
                      VexoSymbols::image(internal ? QStringLiteral("internaldrive.fill") : QStringLiteral("externaldrive.fill"),
                                         kIconSize, internal ? TreskVisualStyle::cyanGlow() : TreskVisualStyle::success(),
                                         devicePixelRatioF()));

    const QRectF bar = barRect();
    const QFontMetricsF nameMetrics(nameFont());
    const double nameTop = bar.top() - 3 - nameMetrics.height();
    double x = bar.left();
    const double right = bar.right();

    // The badges keep their room; the name gives way.
    const QFontMetricsF formatMetrics(formatFont());
    const QString format = QString::fromStdString(volume_.formatName());
    const double formatWidth = formatMetrics.horizontalAdvance(format) + 10;
    const QFontMetricsF readOnlyMetrics(readOnlyFont());
    const QString readOnly = QStringLiteral("RO");
    const double readOnlyWidth = volume_.isReadOnly() ? readOnlyMetrics.horizontalAdvance(readOnly) + 6 : 0;
    // The format badge, its 6-px gap and the read-only mark are reserved before the name is
    // elided; the rest, at least 0, goes to the name.
    const double nameRoom = std::max(0.0, right - x - formatWidth - 6 - readOnlyWidth);
    const QString name = nameMetrics.elidedText(QString::fromStdString(volume_.name()), Qt::ElideRight, nameRoom);
    painter.setFont(nameFont());
    painter.setPen(Qt::white);
    const double nameWidth = nameMetrics.horizontalAdvance(name);
    painter.drawText(place(QRectF(x, nameTop, nameWidth + 1, nameMetrics.height())), Qt::AlignLeft | Qt::AlignVCenter,
                     name);
    // x moves past the name as drawn, so the badges follow an elided or short name directly.
    x += nameWidth + 6;

    // The capsule is 2 px taller than its font and centred on the name line.
    const double formatHeight = formatMetrics.height() + 2;
    const QRectF formatRect
        = place(QRectF(x, nameTop + (nameMetrics.height() - formatHeight) / 2.0, formatWidth, formatHeight));
    QPainterPath capsule;
    capsule.addRoundedRect(formatRect, formatHeight / 2.0, formatHeight / 2.0);
    painter.fillPath(capsule, QColor(255, 255, 255, qRound(255 * 0.1)));
    painter.setFont(formatFont());
    painter.setPen(VexoGlassTokens::textSecondary());
    painter.drawText(formatRect, Qt::AlignCenter, format);
    x += formatWidth + 6;
    if (volume_.isReadOnly()) {
        painter.setFont(readOnlyFont());
        painter.setPen(TreskVisualStyle::warning());
        painter.drawText(place(QRectF(x, nameTop, readOnlyWidth, nameMetrics.height())), Qt::AlignLeft | Qt::AlignVCenter,
                         readOnly);
    }

    QPainterPath track;
    track.addRoundedRect(place(bar), 3, 3);
    painter.fillPath(track, QColor(255, 255, 255, qRound(255 * 0.12)));
    QPainterPath fill;
    // The fill starts at the bar's left edge and takes fillWidth of the bar's width.
    fill.addRoundedRect(place(QRectF(bar.left(), bar.top(), fillWidth(volume_, bar.width()), bar.height())), 3, 3);
    painter.fillPath(fill, barColor(volume_));

    const QFontMetricsF captionMetrics(captionFont());
    painter.setFont(captionFont());
    painter.setPen(almostFull ? TreskVisualStyle::danger() : VexoGlassTokens::textSecondary());
    // The caption is red when the volume is almost full, and elided to the bar's width.
    painter.drawText(place(QRectF(bar.left(), bar.bottom() + 3, bar.width(), captionMetrics.height())),
                     Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(caption_, Qt::ElideRight, bar.width()));
}

void ThisPCDriveTile::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms the click; accepting the press keeps the release coming to this tile.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ThisPCDriveTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs an armed press, a left release and the pointer still inside the tile, so
    // dragging out cancels it. Every release disarms.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked) {
        emit openRequested();
    }
}

} // namespace vexo::app
