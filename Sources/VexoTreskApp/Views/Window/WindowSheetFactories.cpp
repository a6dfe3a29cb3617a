/*
 * Keeps one factory per sheet in an array indexed by the enum's value; a sheet with none set keeps
 * an empty function, which contains() reports as false.
 */
#include "VexoTreskApp/Views/Window/WindowSheetFactories.h"

namespace vexo::app {

void WindowSheetFactories::set(WindowSheet sheet, WindowSheetFactory factory)
{
    factories_[static_cast<std::size_t>(sheet)] = std::move(factory);
}

const WindowSheetFactory& WindowSheetFactories::factory(WindowSheet sheet) const
{
    return factories_[static_cast<std::size_t>(sheet)];
}

std::vector<std::string> connectServerPrefixes() { return {"smb://", "nfs://", "afp://", "sftp://", "https://"}; }

} // namespace vexo::app
