#include "VexoTreskApp/Bindings/Ports/QtKeyboardModifiersPort.h"

#include <QGuiApplication>

namespace vexo::app {

bool QtKeyboardModifiersPort::isCopyModifierDown() const
{
    // Asked of the window system, not taken from the last event: the drop's loads end after it.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace vexo::app
