/*
 * Draws a translucent black capsule behind a row made of a white spinner, a plain-text live line
 * and a Stop chip. setState shows the line and the chip only while searching, and the spinner
 * stays in both states. Because the widget resizes itself to its contents after each state change,
 * the capsule always hugs whichever parts are visible.
 */
#include "VexoTreskApp/Views/Pane/PaneLoadingCapsule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

PaneLoadingCapsule::PaneLoadingCapsule(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 5, 12, 5);
    row->setSpacing(8);
    spinner_ = new VexoActivitySpinner(kSpinnerSide, Qt::white, this);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);

    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(vexoSystemFont(VexoTextStyle::caption));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);
    row->addWidget(label_, 0, Qt::AlignVCenter);

    // With no padding, fill or border, Stop reads as warning-coloured text inside the capsule
    // rather than as a separate chip.
    PaneChipButton::Look stopLook;
    stopLook.titlePoints = 10.5;
    stopLook.horizontalPadding = 0;
    stopLook.verticalPadding = 0;
    stopLook.litFill = Qt::transparent;
    stopLook.litBorder = Qt::transparent;
    stopLook.litForeground = TreskVisualStyle::warning();
    stopLook.litWeight = QFont::DemiBold;
    stop_ = new PaneChipButton(stopLook, QString(), QString(), true, this);
    stop_->setCursor(Qt::PointingHandCursor);
    row->addWidget(stop_, 0, Qt::AlignVCenter);
    // The capsule starts in the listing state, with only the spinner.
    setState(false, {}, {});
}

void PaneLoadingCapsule::setState(bool searching, const QString& liveLabel, const QString& stopTitle)
{
    label_->setVisible(searching);
    stop_->setVisible(searching);
    if (searching) {
        label_->setText(liveLabel);
        // The texts are updated only while searching, so hidden parts keep their last texts.
        stop_->setState(stopTitle, QString(), true);
    }
    // adjustSize resizes the widget to the layout's size hint, so the capsule narrows when the
    // line and Stop hide.
    adjustSize();
}

void PaneLoadingCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill(Qt::black);
    fill.setAlphaF(0.72f);
    // The capsule shape fills the whole rect at 72% opacity, and the antialiasing hint smooths its
    // rounded ends.
    painter.fillPath(vexoCapsule(QRectF(rect())), fill);
}

} // namespace vexo::app
