// The sheet views the studio window presents. A sheet not listed here has no view yet: its driver can be
// set, but nothing is shown for it.
#include "VexoTreskApp/Views/Window/WindowSheetFactories.h"

namespace vexo::app {

const WindowSheetFactories& WindowSheetFactories::standard()
{
    static const WindowSheetFactories table = [] {
        WindowSheetFactories factories;
        return factories;
    }();
    return table;
}

} // namespace vexo::app
