/*
 * Starts a window move or edge resize through Qt's system gesture, unless process-wide handlers
 * have been installed. Each handler lives in a function-local static and is consulted on every
 * call. An empty handler tests false, so the QWindow call is used instead.
 */
#include "VexoKitUI/Design/VexoSystemWindowGestures.h"

namespace VexoSystemWindowGestures {

namespace {

MoveHandler& moveHandler()
{
    static MoveHandler handler;
    return handler;
}

ResizeHandler& resizeHandler()
{
    static ResizeHandler handler;
    return handler;
}

} // namespace

bool startMove(QWindow* window)
{
    if (!window) {
        return false;
    }
    // A null window returns false before any handler sees it, so handlers never receive null.
    return moveHandler() ? moveHandler()(window) : window->startSystemMove();
}

bool startResize(QWindow* window, Qt::Edges edges)
{
    // An empty edge set also returns false without reaching the handler or Qt.
    if (!window || edges == Qt::Edges()) {
        return false;
    }
    return resizeHandler() ? resizeHandler()(window, edges) : window->startSystemResize(edges);
}

void setHandlers(MoveHandler move, ResizeHandler resize)
{
    // Both handlers are replaced together. Passing an empty function for one of them restores
    // QWindow's own behaviour for that gesture only.
    moveHandler() = std::move(move);
    resizeHandler() = std::move(resize);
}

} // namespace VexoSystemWindowGestures
