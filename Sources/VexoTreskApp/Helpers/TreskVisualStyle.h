// The application's own colours on top of the kit's glass tokens, and the colour that shows a folder
// comparison's status or a Git status.
#pragma once

#include <QColor>

#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/DiffModels.h"

namespace vexo::app::TreskVisualStyle {

// Made once, on first use, and shared.
const QColor& accent();
const QColor& cyanGlow();
// These three follow the kit's tokens of the same name.
const QColor& success();
const QColor& warning();
const QColor& danger();

QColor diffColor(DiffItemStatus status);
// `clean` is fully transparent: a clean file shows no letter.
QColor gitColor(GitFileStatus status);

} // namespace vexo::app::TreskVisualStyle
