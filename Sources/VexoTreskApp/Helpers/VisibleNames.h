// File names as the views and dialogs show them: the kit's visible form as a QString. Only for showing;
// every operation keeps the stored name.
#pragma once

#include <QString>

#include <string_view>

namespace vexo::app {

QString visibleName(std::string_view name);

} // namespace vexo::app
