/*
 * Keeps the process-wide list of signed-in content areas and turns an application-wide mouse press
 * into pressedInside. watch adds an area and ties its destruction to forget. The first watch
 * installs the filter on the application, and forget removes it when the list empties.
 * contentAreaHolding walks the list in sign-in order; eventFilter uses it and never swallows the
 * event.
 */
#include "VexoTreskApp/Views/Pane/PaneClickFocusFilter.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace vexo::app {

PaneClickFocusFilter& PaneClickFocusFilter::instance()
{
    // A function-local static: made on first use, one for the whole process.
    static PaneClickFocusFilter filter;
    return filter;
}

void PaneClickFocusFilter::watch(QWidget* area)
{
    PaneClickFocusFilter& filter = instance();
    // The same area watched twice holds two entries; its destruction erases both at once.
    filter.areas_.emplace_back(area);
    QObject::connect(area, &QObject::destroyed, &filter, [&filter](QObject* gone) { filter.forget(gone); });
    // Installed only once, and only when an application object exists.
    if (!filter.installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(&filter);
        filter.installed_ = true;
    }
}

void PaneClickFocusFilter::forget(QObject* area)
{
    // Also drops any entries whose widget is already gone.
    std::erase_if(areas_, [area](const QPointer<QWidget>& entry) { return entry.isNull() || entry == area; });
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
    for (const QPointer<QWidget>& area : instance().areas_) {
        // The first match in sign-in order wins, so with nested areas the one signed in earlier is
        // reported.
        if (area && (area == widget || area->isAncestorOf(widget))) {
            return area;
        }
    }
    return nullptr;
}

bool PaneClickFocusFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
        return false;
    }
    // Announced after the search: focusing may rebuild views and sign areas in or out.
    if (QWidget* area = contentAreaHolding(static_cast<const QWidget*>(watched))) {
        emit pressedInside(area);
    }
    // Always false: the press still reaches its target.
    return false;
}

} // namespace vexo::app
