#include "VexoTreskApp/Views/Inspector/InspectorMediaSlot.h"

#include <QFileInfo>
#include <QPainter>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"

namespace vexo::app {

InspectorMediaSlot::InspectorMediaSlot(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

void InspectorMediaSlot::setSource(const QString& path, const QString& summary)
{
    if (path == path_ && summary == summary_) {
        return;
    }
    path_ = path;
    summary_ = summary;
    ++sourceChanges_;
    update();
}

void InspectorMediaSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No disk access: the icon of the extension's type.
    const QString extension = QFileInfo(path_).suffix().toLower();
    const QIcon icon = TreskIconCache::shared().icon(path_, extension, false, false, true);
    const QRect iconRect((width() - kIconSide) / 2, summary_.isEmpty() ? (height() - kIconSide) / 2 : 2, kIconSide,
                         kIconSide);
    icon.paint(&painter, iconRect);
    if (!summary_.isEmpty()) {
        painter.setFont(vexoMonospacedFont(10));
        painter.setPen(VexoGlassTokens::textSecondary());
        painter.drawText(QRect(0, iconRect.bottom() + 4, width(), height() - iconRect.bottom() - 4),
                         Qt::AlignHCenter | Qt::AlignTop, summary_);
    }
}

} // namespace vexo::app
