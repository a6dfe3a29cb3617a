#include "VexoTreskApp/Views/Window/TreskPanelRail.h"

#include <QPainter>
#include <QVBoxLayout>

#include "VexoTreskApp/Views/Window/TreskHeaderIconButton.h"

namespace vexo::app {

TreskPanelRail::TreskPanelRail(const QString& symbol, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    toggle_ = new TreskHeaderIconButton(symbol, QString(), this);
    column->addWidget(toggle_, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
}

void TreskPanelRail::setOpen(bool open) { toggle_->setActive(open); }

void TreskPanelRail::setHelp(const QString& help)
{
    toggle_->setHelp(help);
    toggle_->setAccessibleName(help);
}

void TreskPanelRail::paintEvent(QPaintEvent*)
{
    // The same shade the ribbon lies on, so the strip reads as the edge of the window, not as a pane.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 56));
}

} // namespace vexo::app
