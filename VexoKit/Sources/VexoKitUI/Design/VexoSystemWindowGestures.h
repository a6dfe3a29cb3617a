// Moving and resizing a window by the desktop's own gesture (the window manager or compositor takes the
// pointer), the one way that works on both X11 and Wayland. Tests put handlers of their own in its place,
// since an offscreen platform has no window manager.
#pragma once

#include <QWindow>

#include <functional>

namespace VexoSystemWindowGestures {

using MoveHandler = std::function<bool(QWindow*)>;
using ResizeHandler = std::function<bool(QWindow*, Qt::Edges)>;

// Whether the desktop took over; false when it cannot (no window manager, no window).
bool startMove(QWindow* window);
bool startResize(QWindow* window, Qt::Edges edges);

// Replace the handlers for the whole process; empty functions bring back QWindow's own.
void setHandlers(MoveHandler move, ResizeHandler resize);

} // namespace VexoSystemWindowGestures
