// What every right-click menu of the file lists shares: symbol images drawn in the menu's own text colours,
// the danger colour of destructive entries, and showing a menu that deletes itself once it has closed.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>

#include <functional>
#include <string>

class QAction;
class QMenu;

namespace vexo::app {

class ContextActionMenuItem;

// Appends an entry whose choice runs `closure`; with a symbol name, its image (contextMenuSymbol).
ContextActionMenuItem* addContextItem(QMenu& menu, const std::string& title, const char* symbolName,
                                      std::function<void()> closure);
// A submenu owned by `menu`, not yet added to it; its entry carries no action of its own.
QMenu* makeContextSubmenu(QMenu& menu, const std::string& title, const char* symbolName);

// The named symbol at 16 px: in the menu's text colour, and in its highlighted-text colour while the entry
// is under the pointer. A null icon for a name the kit does not draw.
QIcon contextMenuSymbol(const QString& symbolName, const QMenu& menu);

// Marks a destructive entry; menus given contextMenuStyle() draw its text in the danger colour.
void markDestructive(QAction& action);
bool isDestructive(const QAction& action);

// Gives the menu (and none of its submenus) the style that draws destructive entries in the danger colour;
// the style lives as long as the menu.
void applyContextMenuStyle(QMenu& menu);

// Shows the menu at the global position without blocking and deletes it, with its entries, on the
// event-loop turn after it closes: the chosen entry is triggered after the menu hides, never before.
void popUpContextMenu(QMenu* menu, const QPoint& globalPosition);

} // namespace vexo::app
