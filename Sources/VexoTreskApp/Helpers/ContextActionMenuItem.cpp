#include "VexoTreskApp/Helpers/ContextActionMenuItem.h"

#include <QKeySequence>

namespace vexo::app {

ContextActionMenuItem::ContextActionMenuItem(const QString& title, std::function<void()> closure, QObject* parent)
    : QAction(literalMenuText(title), parent)
    , closure_(std::move(closure))
{
    setShortcut(QKeySequence());
    setEnabled(true);
    connect(this, &QAction::triggered, this, [this] { invokeAction(); });
}

void ContextActionMenuItem::invokeAction() const
{
    if (closure_) {
        closure_();
    }
}

QString literalMenuText(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

} // namespace vexo::app
