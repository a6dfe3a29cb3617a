/*
 * Builds and shows the file lists' right-click menus: entries and submenus with symbol icons drawn
 * in the menu's palette, a destructive mark kept as a dynamic property on the action, and a proxy
 * style that reads that mark while painting. popUpContextMenu shows a menu without blocking and
 * schedules its deletion after it hides, so callers create each menu fresh and never delete it
 * themselves.
 */
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/ContextActionMenuItem.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app {

namespace {

constexpr double kSymbolSize = 16;
// An action without this property reads as not destructive, since an invalid QVariant converts to
// false.
constexpr const char* kDestructiveProperty = "vexoDestructive";

QPixmap symbolPixmap(const QString& name, const QColor& color, double devicePixelRatio)
{
    const QImage image = VexoSymbols::image(name, kSymbolSize, color, devicePixelRatio);
    // A name the kit cannot draw gives a null pixmap, which contextMenuSymbol turns into no icon.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// Qt's menu entries carry no role: the entry being drawn is found under the option's rectangle and its
// mark read there.
class DestructiveEntryStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && menu != nullptr && item != nullptr) {
            // The entry's rectangle centre is looked up in the menu to find which action is being
            // drawn.
            const QAction* action = menu->actionAt(item->rect.center());
            if (action != nullptr && isDestructive(*action)) {
                QStyleOptionMenuItem dangerous = *item;
                // Every colour group and text role gets the danger colour, so the entry keeps it
                // whether the menu is active or inactive and whichever role the base style paints
                // text with.
                for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
                        dangerous.palette.setColor(group, role, TreskVisualStyle::danger());
                    }
                }
                QProxyStyle::drawControl(element, &dangerous, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

QIcon contextMenuSymbol(const QString& symbolName, const QMenu& menu)
{
    // Drawn at the menu's device pixel ratio so the symbol stays sharp on scaled screens.
    const double ratio = menu.devicePixelRatioF();
    const QPixmap normal = symbolPixmap(symbolName, menu.palette().color(QPalette::Text), ratio);
    if (normal.isNull()) {
        return QIcon();
    }
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    // QIcon's Active mode is what the menu uses for the hovered entry, drawn on the highlight.
    icon.addPixmap(symbolPixmap(symbolName, menu.palette().color(QPalette::HighlightedText), ratio), QIcon::Active);
    return icon;
}

ContextActionMenuItem* addContextItem(QMenu& menu, const std::string& title, const char* symbolName,
                                      std::function<void()> closure)
{
    auto* item = new ContextActionMenuItem(QString::fromStdString(title), &menu);
    if (closure) {
        // The item is the connection's context, so the closure is dropped when the item is deleted
        // with its menu.
        QObject::connect(item, &QAction::triggered, item, std::move(closure));
    }
    if (symbolName != nullptr) {
        item->setIcon(contextMenuSymbol(QString::fromLatin1(symbolName), menu));
    }
    menu.addAction(item);
    return item;
}

QMenu* makeContextSubmenu(QMenu& menu, const std::string& title, const char* symbolName)
{
    // The title is escaped like entry titles, so an "&" in it shows as written.
    auto* submenu = new QMenu(literalMenuText(QString::fromStdString(title)), &menu);
    if (symbolName != nullptr) {
        submenu->setIcon(contextMenuSymbol(QString::fromLatin1(symbolName), menu));
    }
    return submenu;
}

void markDestructive(QAction& action) { action.setProperty(kDestructiveProperty, true); }

bool isDestructive(const QAction& action) { return action.property(kDestructiveProperty).toBool(); }

void applyContextMenuStyle(QMenu& menu)
{
    // The default proxy follows the application's style without owning it.
    auto* style = new DestructiveEntryStyle;
    // Parented to the menu so the style is deleted with it.
    style->setParent(&menu);
    menu.setStyle(style);
}

void popUpContextMenu(QMenu* menu, const QPoint& globalPosition)
{
    QObject::connect(menu, &QMenu::aboutToHide, menu,
                     [menu] { QTimer::singleShot(0, menu, [menu] { menu->deleteLater(); }); });
    menu->popup(globalPosition);
}

} // namespace vexo::app
