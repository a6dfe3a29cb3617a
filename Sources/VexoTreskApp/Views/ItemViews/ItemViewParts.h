// What the item views share of their look and their drags: the slim scroll bar over the pane's ground and the
// type under which dragged items travel.
#pragma once

#include <QString>

namespace vexo::app::itemviews {

inline constexpr const char* kScrollerStyle =
    "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 56); border-radius: 4px; min-height: 28px;"
    " margin: 2px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";

inline QString fileURLListType() { return QStringLiteral("text/uri-list"); }

} // namespace vexo::app::itemviews
