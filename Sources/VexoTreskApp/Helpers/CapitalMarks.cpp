#include "VexoTreskApp/Helpers/CapitalMarks.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace vexo::app {

void keepCapitalMarks(QLabel& label)
{
    const QFontMetrics metrics(label.font());
    // The tallest marked capitals of the Latin alphabets the languages use.
    const QRect marks = metrics.tightBoundingRect(QStringLiteral("ÖİÜÇŞĞÂÅ"));
    const int room = std::max(0, -marks.top() - metrics.ascent());
    const QMargins margins = label.contentsMargins();
    if (margins.top() < room) {
        label.setContentsMargins(margins.left(), room, margins.right(), margins.bottom());
    }
}

} // namespace vexo::app
