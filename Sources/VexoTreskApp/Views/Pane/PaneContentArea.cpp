/*
 * Lays out a presentation under two overlay layers, the loading capsule and the completion slot.
 * setPresentation swaps in the new presentation, lowers it and drops the old one. arrangeLayers
 * places all three: the presentation fills the area, the capsule is centred at the top and the
 * slot spans the top edge. A resize, and a layout request or show from either overlay, run
 * arrangeLayers again. The event filter set on both overlays in the constructor is what makes them
 * report.
 */
#include "VexoTreskApp/Views/Pane/PaneContentArea.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "VexoTreskApp/Views/Pane/PaneLoadingCapsule.h"

namespace vexo::app {

PaneContentArea::PaneContentArea(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    capsule_ = new PaneLoadingCapsule(this);
    capsule_->hide();
    // Watching the overlays lets their size changes reach arrangeLayers.
    capsule_->installEventFilter(this);
    completion_ = new QWidget(this);
    completion_->setObjectName(QStringLiteral("pathCompletionSlot"));
    auto* layout = new QVBoxLayout(completion_);
    // No margins, so the slot is exactly as tall as what is laid into it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    completion_->hide();
    completion_->installEventFilter(this);
}

void PaneContentArea::setPresentation(QWidget* presentation)
{
    // Setting the same presentation again is a no-op, so it is neither reparented nor deleted.
    if (presentation == presentation_) {
        return;
    }
    QWidget* old = presentation_;
    presentation_ = presentation;
    if (presentation_ != nullptr) {
        presentation_->setParent(this);
        presentation_->setGeometry(rect());
        presentation_->show();
        // Kept below the capsule and the completion slot.
        presentation_->lower();
    }
    // Its states (scroll place, column widths, selection anchor) belong to it and go with it; later, as the
    // switch may come from inside one of its own handlers.
    if (old != nullptr) {
        old->hide();
        old->deleteLater();
    }
    arrangeLayers();
}

void PaneContentArea::arrangeLayers()
{
    if (presentation_ != nullptr) {
        presentation_->setGeometry(rect());
    }
    const QSize capsule = capsule_->sizeHint();
    // Centred across and 10 down: a 400 wide area with a 120 wide capsule puts it at x 140.
    capsule_->setGeometry((width() - capsule.width()) / 2, kCapsuleTopInset, capsule.width(), capsule.height());
    capsule_->raise();
    // Capped at the area's height so the list never reaches below the area.
    completion_->setGeometry(0, 0, width(), std::min(height(), completion_->sizeHint().height()));
    // Raised after the capsule, so the completion list stays on top where the two overlap.
    completion_->raise();
}

void PaneContentArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeLayers();
}

bool PaneContentArea::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == capsule_ || watched == completion_)
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) {
        arrangeLayers();
    }
    // The events go on to the overlays unchanged.
    return QWidget::eventFilter(watched, event);
}

} // namespace vexo::app
