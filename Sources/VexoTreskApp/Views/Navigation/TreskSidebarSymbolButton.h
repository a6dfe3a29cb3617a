// A plain button of a sidebar caption: a symbol in the muted text colour, no plate, dimmed while pressed; its
// tooltip says what it does.
#pragma once

#include <QString>

#include "VexoKitUI/Design/VexoSymbolButton.h"

namespace vexo::app {

// `points`: the symbol's size as a font size.
VexoSymbolButton* sidebarSymbolButton(const QString& symbol, double points, const QString& help,
                                      QWidget* parent = nullptr);

} // namespace vexo::app
