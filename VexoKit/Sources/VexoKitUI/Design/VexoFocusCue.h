// The keyboard-focus ring and the disabled look that every interactive kit widget shares.
#pragma once

#include <QColor>
#include <QPainterPath>

class QPainter;
class QWidget;

namespace VexoFocusCue {

// A disabled control is drawn whole (fill, border, label) at this opacity.
inline constexpr double disabledOpacity = 0.42;
inline constexpr double ringWidth = 2;
// The cyan accent: bright against every palette ground and against the primary button's white.
QColor ringColor();

// Makes the widget remember whether its focus came from the keyboard (Tab, Backtab, a shortcut). A click that
// gives it the focus, or lands while it has it, shows no ring. Repaints on every change.
void track(QWidget* widget);
// Whether the widget holds the focus and got it from the keyboard.
bool showsRing(const QWidget* widget);
// The ring along the inside of `outline` (the control's own shape): drawn at full opacity whatever the painter's.
void paintRing(QPainter& painter, const QPainterPath& insideOutline);

} // namespace VexoFocusCue
