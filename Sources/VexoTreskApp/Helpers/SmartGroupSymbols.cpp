/*
 * Maps each SmartGroupKind to the symbol name drawn for that group, in one switch.
 */
#include "VexoTreskApp/Helpers/SmartGroupSymbols.h"

namespace vexo::app {

QString smartGroupSymbol(SmartGroupKind kind)
{
    switch (kind) {
    case SmartGroupKind::recentToday:
        return QStringLiteral("clock.arrow.circlepath");
    case SmartGroupKind::largeFiles:
        return QStringLiteral("externaldrive.badge.exclamationmark");
    case SmartGroupKind::screenshots:
        return QStringLiteral("camera.viewfinder");
    case SmartGroupKind::downloads:
        return QStringLiteral("arrow.down.circle");
    case SmartGroupKind::developerRepos:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    }
    // A value outside the listed kinds gets an empty name.
    return {};
}

} // namespace vexo::app
