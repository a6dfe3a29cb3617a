#include "VexoTreskApp/Views/Pane/PaneClickFocusFilter.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace vexo::app {

PaneClickFocusFilter& PaneClickFocusFilter::instance()
{
    static PaneClickFocusFilter filter;
    return filter;
}

void PaneClickFocusFilter::watch(QWidget* area, std::function<void()> focus)
{
    PaneClickFocusFilter& filter = instance();
    filter.areas_.push_back(Area{area, std::move(focus)});
    QObject::connect(area, &QObject::destroyed, &filter, [&filter](QObject* gone) { filter.forget(gone); });
    if (!filter.installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(&filter);
        filter.installed_ = true;
    }
}

void PaneClickFocusFilter::forget(QObject* area)
{
    std::erase_if(areas_, [area](const Area& entry) { return entry.widget.isNull() || entry.widget == area; });
    if (areas_.empty() && installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
        installed_ = false;
    }
}

QWidget* PaneClickFocusFilter::contentAreaHolding(const QWidget* widget)
{
    if (widget == nullptr) {
        return nullptr;
    }
    for (const Area& area : instance().areas_) {
        if (area.widget && (area.widget == widget || area.widget->isAncestorOf(widget))) {
            return area.widget;
        }
    }
    return nullptr;
}

bool PaneClickFocusFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* target = static_cast<const QWidget*>(watched);
    for (const Area& area : areas_) {
        if (area.widget && (area.widget == target || area.widget->isAncestorOf(target))) {
            // A copy: focusing may rebuild views and sign areas in or out.
            const std::function<void()> focus = area.focus;
            focus();
            break;
        }
    }
    return false;
}

} // namespace vexo::app
