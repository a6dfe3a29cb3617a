// The main menu of a suite application: application, File, Edit, the application's own menus and Window, kept
// up to date (titles, hidden and enabled states, rebuilt submenus) by one controller; and the one-call launcher.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VexoKitUI/Design/VexoMenuElement.h"
#include "VexoKitUI/Design/VexoWindowActivation.h"

class QAction;
class QWidget;

class VexoAppMenuController : public QObject {
public:
    using LanguageProvider = std::function<VexoLanguage()>;

    // Builds the whole menu at once. The host then sets mainMenu() on its main window (the window owns it from
    // then on) and keeps the controller as long as the menu is in use.
    VexoAppMenuController(std::string appName, LanguageProvider language, VexoTextProvider settingsTitle,
                          VexoMenuAction onOpenSettings, std::vector<VexoMenuElement> fileMenuItems,
                          std::optional<VexoEditMenuOverrides> editOverrides, std::vector<VexoCustomMenu> customMenus,
                          std::string closeWindowKeyEquivalent, VexoModifierFlags closeWindowModifiers);
    ~VexoAppMenuController() override;
    VexoAppMenuController(const VexoAppMenuController&) = delete;
    VexoAppMenuController& operator=(const VexoAppMenuController&) = delete;

    QMenuBar* mainMenu() const { return mainMenu_; }
    // The Window menu. Linux has no windows-menu slot: nothing is added to it automatically.
    QMenu* windowsMenu() const { return windowsMenu_; }

    // A line edit, text edit or plain text edit (also inside a spin box or an editable combo box) has the focus
    // of the active window.
    static bool isTextInputFocused();
    // That widget, or nothing.
    static QWidget* focusedTextInput();

    // Entry points (GUI thread only). validateMenuItem sets the item's title, hidden and enabled state from its
    // providers and answers whether it may act now; menuNeedsUpdate refreshes a menu before it opens.
    bool validateMenuItem(QAction* action);
    void menuNeedsUpdate(QMenu* menu);
    void handleMenuAction(QAction* action);
    // The menu bar's own titles are always on show: the host calls this when the interface language changed.
    void refreshMenuTitles();

    struct TableSizes {
        std::size_t itemBindings = 0;
        std::size_t hiddenChecks = 0;
        std::size_t titleUpdaters = 0;
        std::size_t menuTitleUpdaters = 0;
        std::size_t dynamicSubmenuBuilders = 0;
        friend bool operator==(const TableSizes&, const TableSizes&) = default;
    };
    TableSizes tableSizes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ItemBinding {
        VexoTextProvider title;
        VexoBoolProvider isEnabled;
        VexoBoolProvider isHidden;
        bool skipWhenEditingText = false;
        VexoMenuAction action;
    };
    // What an item without a controller action stands for; its state follows the focused widget or the windows.
    enum class PlatformAction : int {
        none, hide, hideOthers, showAll, quit, undo, redo, cut, copy, paste, selectAll, minimize, closeWindow,
        bringAllToFront,
    };

    QMenu* makeMenu(QWidget* parent, const VexoTextProvider& title);
    QAction* addControllerItem(QMenu* menu, ItemBinding binding, const std::string& keyEquivalent,
                               VexoModifierFlags modifiers,
                               const std::vector<std::pair<std::string, VexoModifierFlags>>& alternateKeys = {});
    QAction* addPlatformItem(QMenu* menu, PlatformAction kind, VexoTextProvider title, const std::string& keyEquivalent,
                             VexoModifierFlags modifiers);
    void appendElements(const std::vector<VexoMenuElement>& elements, QMenu* menu);
    void populateEditMenu(QMenu* menu, const std::optional<VexoEditMenuOverrides>& overrides);
    void unregisterBindings(QMenu* menu);
    std::string text(std::string_view en, std::string_view tr) const;
    // The state a controller item shows now; sets title, visibility and enabled state.
    bool refreshBinding(QAction* action, const ItemBinding& binding);
    void refreshPlatformItem(QAction* action);
    // Whether a controller item with that key is valid now (it then takes the key).
    bool revalidateShortcut(const QKeySequence& pressed);
    void clearTables();

    std::string appName_;
    LanguageProvider language_;
    QPointer<QMenuBar> mainMenu_;
    QPointer<QMenu> windowsMenu_;
    std::unordered_map<QAction*, ItemBinding> itemBindings_;
    std::unordered_map<QAction*, VexoBoolProvider> hiddenChecks_;
    std::unordered_map<QAction*, VexoTextProvider> titleUpdaters_;
    std::unordered_map<QMenu*, VexoTextProvider> menuTitleUpdaters_;
    std::unordered_map<QMenu*, VexoMenuItemsProvider> dynamicSubmenuBuilders_;
};

// Starts a suite application in one call: keeps the delegate and the menu controller for the life of the
// process, hands the menu bar to the first studio window that shows without one, tells the delegate that
// launching finished once the event loop runs, and runs that loop.
namespace VexoAppKitLauncher {

// Needs an existing QApplication; returns the event loop's exit code.
int run(std::string appName, std::shared_ptr<VexoApplicationDelegate> delegate,
        VexoAppMenuController::LanguageProvider language, VexoTextProvider settingsTitle,
        VexoMenuAction onOpenSettings, std::vector<VexoMenuElement> fileMenuItems,
        std::optional<VexoEditMenuOverrides> editOverrides, std::vector<VexoCustomMenu> customMenus,
        std::string closeWindowKeyEquivalent, VexoModifierFlags closeWindowModifiers);

// The delegate and the controller of the last run.
std::shared_ptr<VexoApplicationDelegate> strongDelegate();
VexoAppMenuController* strongMenuController();

} // namespace VexoAppKitLauncher
