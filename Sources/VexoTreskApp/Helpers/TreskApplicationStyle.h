// The one look of every window the program opens: the glass palette and a proxy style over Fusion, so menus,
// combo lists, scroll bars, tooltips and message boxes match the dark window whatever the desktop's theme.
#pragma once

#include <QPalette>

class QStyle;

namespace vexo::app::TreskApplicationStyle {

// The palette every window and popup of the program takes.
QPalette palette();
// A new proxy style over Fusion; the caller (or the application it is given to) owns it.
QStyle* makeStyle();
// Gives the running application the style and the palette.
void install();

} // namespace vexo::app::TreskApplicationStyle
