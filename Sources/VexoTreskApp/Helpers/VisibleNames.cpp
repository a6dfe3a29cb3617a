/*
 * Turns a stored name into the kit's visible form, then decodes those UTF-8 bytes into a QString
 * using their explicit length.
 */
#include "VexoTreskApp/Helpers/VisibleNames.h"

#include "VexoKit/Platform/DisplayName.h"

namespace vexo::app {

QString visibleName(std::string_view name)
{
    const std::string shown = vexo::displayname::visible(name);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

} // namespace vexo::app
