// Texts between the engine's UTF-8 strings and Qt's widgets.
#pragma once

#include <QString>

#include <string>

namespace vexo::app {

inline QString qs(const std::string& text) { return QString::fromStdString(text); }

} // namespace vexo::app
