/*
 * A right-click menu entry whose title is shown literally, with any shortcut cleared and enabled
 * from construction.
 */
#include "VexoTreskApp/Helpers/ContextActionMenuItem.h"

#include <QKeySequence>

namespace vexo::app {

ContextActionMenuItem::ContextActionMenuItem(const QString& title, QObject* parent)
    : QAction(literalMenuText(title), parent)
{
    setShortcut(QKeySequence());
    setEnabled(true);
}

QString literalMenuText(const QString& text)
{
    QString escaped = text;
    // "R&D" becomes "R&&D", shown as "R&D" rather than underlining D.
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

} // namespace vexo::app
