#include "VexoTreskApp/Views/Navigation/TreskSidebarSymbolButton.h"

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"

namespace vexo::app {

VexoSymbolButton* sidebarSymbolButton(const QString& symbol, double points, const QString& help, QWidget* parent)
{
    // The drawings fill about two thirds of their box: 1.28 times the point size matches a font's symbol.
    const int box = static_cast<int>(std::lround(points * 1.28));
    auto* button = new VexoSymbolButton(symbol, box, VexoGlassTokens::textMuted(), parent);
    button->setFixedSide(box + 4);
    button->setPressedOpacity(0.6);
    button->setHelp(help);
    return button;
}

} // namespace vexo::app
