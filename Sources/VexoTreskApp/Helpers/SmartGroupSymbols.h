// The symbol of each smart group, the same in the sidebar, the path bar and wherever a group is shown.
#pragma once

#include <QString>

#include "VexoTreskCore/Models/BrowsingEnums.h"

namespace vexo::app {

QString smartGroupSymbol(SmartGroupKind kind);

} // namespace vexo::app
