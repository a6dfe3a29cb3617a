/*
 * Builds a Qt menu bar with an application menu, an optional File menu, an Edit menu, the caller's
 * custom menus and a Window menu, and keeps each entry's title, visibility and enabled state
 * current through lookup tables keyed by QAction or QMenu address. Controller items hold an
 * ItemBinding of providers that refreshBinding evaluates at three points: when a menu is about to
 * show, when the item fires, and when its key arrives through the application-wide event filter.
 * Platform items store a PlatformAction in their data and take their state from the focused text
 * field or the open windows. Submenus are torn down and rebuilt from their items provider each
 * time they open, and their table entries are removed before the objects are. The launcher keeps
 * the delegate and the controller in function-local statics, releases them from a Qt post routine,
 * attaches the menu bar to the first suitable window that shows, and runs the event loop.
 */
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Utilities/VexoAppVersion.h"

namespace {

// Q_ASSERT_X fails in debug builds when no application object exists or the caller is not on its
// thread. In release builds it compiles to nothing and checks nothing.
void assertGuiThread()
{
    Q_ASSERT_X(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread(),
               "VexoAppMenuController", "menus are driven from the GUI thread only");
}

// Qt reads a single "&" as a mnemonic marker; titles such as "Send Feedback & Ideas…" mean the character.
QString menuLabel(const std::string& title) { return QString::fromStdString(title).replace('&', "&&"); }

// Top-level windows a user would count as the application's windows (menus and tooltips are not).
bool isUserWindow(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    // Popups, tooltips, splash screens, the desktop widget and MDI subwindows are excluded, and
    // isWindow() also drops every child widget.
    return widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
        && type != Qt::Desktop && type != Qt::SubWindow;
}

// Only the three text widget kinds answer. The two document-based editors read the state from
// their QTextDocument, and any other widget gives false, which keeps Undo disabled.
bool undoAvailable(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        return line->isUndoAvailable();
    }
    if (auto* text = qobject_cast<QTextEdit*>(input)) {
        return text->document()->isUndoAvailable();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
        return plain->document()->isUndoAvailable();
    }
    return false;
}

// Follows the same rules as undoAvailable: any other widget gives false, which keeps Redo
// disabled.
bool redoAvailable(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        return line->isRedoAvailable();
    }
    if (auto* text = qobject_cast<QTextEdit*>(input)) {
        return text->document()->isRedoAvailable();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
        return plain->document()->isRedoAvailable();
    }
    return false;
}

// A line edit whose echo mode is not Normal, such as a password field, never reports a selection,
// so Cut and Copy stay disabled for masked text.
bool hasSelection(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
    }
    if (auto* text = qobject_cast<QTextEdit*>(input)) {
        return text->textCursor().hasSelection();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
        return plain->textCursor().hasSelection();
    }
    return false;
}

// An unknown widget counts as read-only, so Cut and Paste stay disabled unless one of the three
// text kinds has the focus.
bool isReadOnly(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        return line->isReadOnly();
    }
    if (auto* text = qobject_cast<QTextEdit*>(input)) {
        return text->isReadOnly();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
        return plain->isReadOnly();
    }
    return true;
}

// The standard action goes to the focused field's own slot, as the responder chain would deliver it.
void sendToTextInput(const char* slot)
{
    // invokeMethod calls a public slot by name; QLineEdit, QTextEdit and QPlainTextEdit all
    // declare undo, redo, cut, copy, paste and selectAll. When no text field has the focus,
    // nothing happens.
    if (QWidget* input = VexoAppMenuController::focusedTextInput()) {
        QMetaObject::invokeMethod(input, slot);
    }
}

} // namespace

// Menus are built in bar order: application, then File if items were given, then Edit, each custom
// menu, and Window. The bar has no parent, so until a window takes it the destructor deletes it.
VexoAppMenuController::VexoAppMenuController(std::string appName, LanguageProvider language,
                                             VexoTextProvider settingsTitle, VexoMenuAction onOpenSettings,
                                             std::vector<VexoMenuElement> fileMenuItems,
                                             std::optional<VexoEditMenuOverrides> editOverrides,
                                             std::vector<VexoCustomMenu> customMenus,
                                             std::string closeWindowKeyEquivalent,
                                             VexoModifierFlags closeWindowModifiers)
    : appName_(std::move(appName)), language_(std::move(language))
{
    mainMenu_ = new QMenuBar();
    // When the bar is destroyed, for instance by the window that took it, its menus and actions
    // die with it. Every table keyed by their addresses is then emptied, so later lookups never
    // see freed pointers.
    connect(mainMenu_, &QObject::destroyed, this, [this] { clearTables(); });
    // The Window menu is created here, but it is filled and added to the bar last.
    windowsMenu_ = new QMenu(menuLabel(text("Window", "Pencere")), mainMenu_);
    windowsMenu_->setAttribute(Qt::WA_WindowPropagation);

    // Application menu, titled by the unchanged application name.
    QMenu* appMenu = makeMenu(mainMenu_, {});
    // The application menu has no title provider, so the application name is never retranslated.
    appMenu->setTitle(menuLabel(appName_));
    if (onOpenSettings) {
        // Without a title from the caller, the Settings entry uses a localized default.
        VexoTextProvider title = settingsTitle ? settingsTitle : VexoTextProvider([this] {
            return text("Settings…", "Ayarlar…");
        });
        // The binding has no enabled or hidden provider, so refreshBinding always reports it
        // enabled.
        addControllerItem(appMenu, ItemBinding{title, {}, {}, false, onOpenSettings}, ",", VexoModifierFlag::command);
        appMenu->addSeparator();
    }
    addControllerItem(appMenu,
                      ItemBinding{[this] { return text("Send Feedback & Ideas…", "Geri Bildirim & Fikir Gönder…"); },
                                  {}, {}, false,
                                  [this] {
                                      // language_ is called when the item fires, not when the menu
                                      // is built, so the feedback page receives the language in
                                      // use at that moment.
                                      VexoFeedbackService::openInBrowser(
                                          appName_, VexoAppVersion::current(vexo::Bundle::main(), "1.0.0", "100"),
                                          VexoFeedbackKind::feature, language_());
                                  }},
                      "", {});
    appMenu->addSeparator();
    // Ctrl+H shows hidden files in every Linux file manager, and hiding is the window manager's: neither entry
    // takes a key.
    addPlatformItem(appMenu, PlatformAction::hide,
                    [this] { return text("Hide " + appName_, appName_ + " Uygulamasını Gizle"); }, "", {});
    // No program may hide another's windows on Linux: the entry keeps its place and stays disabled.
    addPlatformItem(appMenu, PlatformAction::hideOthers, [this] { return text("Hide Others", "Diğerlerini Gizle"); },
                    "", {});
    // Show All restores minimized windows, the counterpart of Hide, which minimizes them.
    addPlatformItem(appMenu, PlatformAction::showAll, [this] { return text("Show All", "Tümünü Göster"); }, "", {});
    appMenu->addSeparator();
    // The shortcut is q with the command modifier, as translated by VexoMenuKeys::shortcut.
    addPlatformItem(appMenu, PlatformAction::quit,
                    [this] { return text("Quit " + appName_, appName_ + " Uygulamasından Çık"); }, "q",
                    VexoModifierFlag::command);
    mainMenu_->addMenu(appMenu);

    // With no File items, no File menu is created at all.
    if (!fileMenuItems.empty()) {
        QMenu* fileMenu = makeMenu(mainMenu_, [this] { return text("File", "Dosya"); });
        appendElements(fileMenuItems, fileMenu);
        mainMenu_->addMenu(fileMenu);
    }

    QMenu* editMenu = makeMenu(mainMenu_, [this] { return text("Edit", "Düzen"); });
    populateEditMenu(editMenu, editOverrides);
    mainMenu_->addMenu(editMenu);

    // Custom menus go between Edit and Window in the order given. Their title providers are
    // re-read when the menu opens and whenever refreshMenuTitles runs.
    for (const VexoCustomMenu& custom : customMenus) {
        QMenu* menu = makeMenu(mainMenu_, custom.title());
        appendElements(custom.elements(), menu);
        mainMenu_->addMenu(menu);
    }

    // The Window menu was not made by makeMenu, so its title provider and its aboutToShow hook are
    // registered here by hand.
    const VexoTextProvider windowTitle = [this] { return text("Window", "Pencere"); };
    windowsMenu_->setTitle(menuLabel(windowTitle()));
    // Qt drops this connection when the menu is destroyed, so the captured raw pointer is only
    // used while the menu lives.
    connect(windowsMenu_, &QMenu::aboutToShow, this, [this, menu = windowsMenu_.data()] { menuNeedsUpdate(menu); });
    menuTitleUpdaters_[windowsMenu_] = windowTitle;
    addPlatformItem(windowsMenu_, PlatformAction::minimize, [this] { return text("Minimize", "Küçült"); }, "m",
                    VexoModifierFlag::command);
    // The caller chooses the key for Close Window; an empty key leaves it without a shortcut.
    addPlatformItem(windowsMenu_, PlatformAction::closeWindow,
                    [this] { return text("Close Window", "Pencereyi Kapat"); }, closeWindowKeyEquivalent,
                    closeWindowModifiers);
    windowsMenu_->addSeparator();
    addPlatformItem(windowsMenu_, PlatformAction::bringAllToFront,
                    [this] { return text("Bring All to Front", "Tümünü Öne Getir"); }, "", {});
    mainMenu_->addMenu(windowsMenu_);

    // Qt checks only isEnabled when a shortcut fires, so states computed when a menu last opened would be
    // stale: the key is validated again before Qt looks it up.
    qApp->installEventFilter(this);
}

VexoAppMenuController::~VexoAppMenuController()
{
    // Removing the filter needs the application object; once that object is gone, no filter
    // remains to remove.
    if (QCoreApplication::instance()) {
        qApp->removeEventFilter(this);
    }
    // A menu bar no window took is still ours; a controller kept in a static outlives the QApplication, and
    // then no widget may be touched any more.
    if (mainMenu_ && !mainMenu_->parent() && QCoreApplication::instance()) {
        delete mainMenu_.data();
    }
}

// language_ is evaluated on every call, so each provider built on text() follows language changes.
std::string VexoAppMenuController::text(std::string_view en, std::string_view tr) const
{
    return vexoText(en, tr, language_());
}

// A null title provider leaves the menu untitled and unregistered, as with the application menu.
// Every menu made here is refreshed by menuNeedsUpdate before it opens.
QMenu* VexoAppMenuController::makeMenu(QWidget* parent, const VexoTextProvider& title)
{
    auto* menu = new QMenu(parent);
    // A menu is a window of its own: without this it would take the desktop's palette, not its window's.
    menu->setAttribute(Qt::WA_WindowPropagation);
    if (title) {
        menu->setTitle(menuLabel(title()));
        menuTitleUpdaters_[menu] = title;
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
    return menu;
}

QAction* VexoAppMenuController::addControllerItem(
    QMenu* menu, ItemBinding binding, const std::string& keyEquivalent, VexoModifierFlags modifiers,
    const std::vector<std::pair<std::string, VexoModifierFlags>>& alternateKeys)
{
    // The primary key is added first, then the alternates. An empty primary key adds nothing, and
    // an alternate whose sequence comes out empty is skipped. For example, primary "s" with
    // command plus the alternate ("s", shift|command) gives two shortcuts, and either one fires
    // triggered.
    auto* action = new QAction(menuLabel(binding.title()), menu);
    QList<QKeySequence> shortcuts;
    if (!keyEquivalent.empty()) {
        shortcuts.append(VexoMenuKeys::shortcut(keyEquivalent, modifiers));
    }
    for (const auto& [key, keyModifiers] : alternateKeys) {
        if (const QKeySequence sequence = VexoMenuKeys::shortcut(key, keyModifiers); !sequence.isEmpty()) {
            shortcuts.append(sequence);
        }
    }
    if (!shortcuts.isEmpty()) {
        action->setShortcuts(shortcuts);
    }
    // Only the initial visibility is set here. The enabled state is first computed when a menu
    // opens, when the item fires, or when its key is pressed.
    if (binding.isHidden) {
        action->setVisible(!binding.isHidden());
    }
    // Every trigger, whether a click or a shortcut, passes through handleMenuAction, which checks
    // the binding again before running the action.
    connect(action, &QAction::triggered, this, [this, action] { handleMenuAction(action); });
    menu->addAction(action);
    // The title was read above, before the binding is moved into the table. emplace keeps any
    // existing entry for the same address unchanged.
    itemBindings_.emplace(action, std::move(binding));
    return action;
}

QAction* VexoAppMenuController::addPlatformItem(QMenu* menu, PlatformAction kind, VexoTextProvider title,
                                                const std::string& keyEquivalent, VexoModifierFlags modifiers)
{
    // The kind is stored in the action's data. Other code treats any non-zero value as a platform
    // item, which works because none is the first enumerator and an action without data reads 0.
    auto* action = new QAction(menuLabel(title()), menu);
    action->setData(static_cast<int>(kind));
    if (!keyEquivalent.empty()) {
        action->setShortcut(VexoMenuKeys::shortcut(keyEquivalent, modifiers));
    }
    connect(action, &QAction::triggered, this, [this, action, kind] {
        assertGuiThread();
        // The state is recomputed at trigger time, because a shortcut can fire with a state left
        // over from the last time the menu opened. A disabled item does nothing.
        refreshPlatformItem(action);
        if (!action->isEnabled()) {
            return;
        }
        // The window list is rebuilt on each call, so Quit sees which windows survived
        // closeAllWindows.
        const auto userWindows = [] {
            QList<QWidget*> windows;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && isUserWindow(widget)) {
                    windows.append(widget);
                }
            }
            return windows;
        };
        switch (kind) {
        case PlatformAction::hide:
            // Hide minimizes every visible user window instead of hiding it.
            for (QWidget* window : userWindows()) {
                window->showMinimized();
            }
            break;
        case PlatformAction::showAll:
            for (QWidget* window : userWindows()) {
                if (window->isMinimized()) {
                    // Only the minimized flag is cleared, so a maximized or full-screen state is
                    // kept.
                    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                }
            }
            break;
        case PlatformAction::quit: {
            // Closing goes through each window's close event, so a window may refuse and keep the program.
            QApplication::closeAllWindows();
            // If any window refused to close, it stays visible and the event loop keeps running.
            if (userWindows().isEmpty()) {
                QCoreApplication::quit();
            }
            break;
        }
        case PlatformAction::undo: sendToTextInput("undo"); break;
        case PlatformAction::redo: sendToTextInput("redo"); break;
        case PlatformAction::cut: sendToTextInput("cut"); break;
        case PlatformAction::copy: sendToTextInput("copy"); break;
        case PlatformAction::paste: sendToTextInput("paste"); break;
        case PlatformAction::selectAll: sendToTextInput("selectAll"); break;
        case PlatformAction::minimize:
            // Minimize and Close Window act on the active window only, and refreshPlatformItem
            // disables both when there is none.
            if (QWidget* window = QApplication::activeWindow()) {
                window->showMinimized();
            }
            break;
        case PlatformAction::closeWindow:
            if (QWidget* window = QApplication::activeWindow()) {
                window->close();
            }
            break;
        case PlatformAction::bringAllToFront:
            for (QWidget* window : userWindows()) {
                // Only windows that vexoCanBeMainWindow accepts are raised.
                if (vexoCanBeMainWindow(window)) {
                    window->raise();
                }
            }
            break;
        case PlatformAction::hideOthers:
        // hideOthers is always disabled by refreshPlatformItem, so the early return above already
        // stops it.
        case PlatformAction::none: break;
        }
    });
    menu->addAction(action);
    // A platform item registers only its title provider. Its enabled state comes from its data,
    // not from a table.
    titleUpdaters_[action] = std::move(title);
    return action;
}

// The function is recursive: a submenu's items are appended into its child menu right away, so the
// whole tree, with its shortcuts, exists before any menu opens.
void VexoAppMenuController::appendElements(const std::vector<VexoMenuElement>& elements, QMenu* menu)
{
    for (const VexoMenuElement& element : elements) {
        switch (element.kind()) {
        case VexoMenuElement::Kind::item: {
            const auto& item = element.asItem();
            addControllerItem(menu,
                              ItemBinding{item.title, item.isEnabled, item.isHidden, item.skipWhenEditingText,
                                          item.action},
                              item.keyEquivalent, item.modifiers, item.alternateKeys);
            break;
        }
        case VexoMenuElement::Kind::divider: {
            QAction* separator = menu->addSeparator();
            // Only dividers with a hidden provider are registered for re-checking; the others stay
            // visible.
            if (const auto& isHidden = element.asDivider().isHidden) {
                separator->setVisible(!isHidden());
                hiddenChecks_[separator] = isHidden;
            }
            break;
        }
        case VexoMenuElement::Kind::submenu: {
            const auto& submenu = element.asSubmenu();
            // The child's title is registered twice. makeMenu registers it as the menu title, and
            // titleUpdaters_ registers it as the text of the action that shows the child in its
            // parent, which the parent's menuNeedsUpdate refreshes.
            QMenu* child = makeMenu(menu, submenu.title);
            QAction* parentItem = menu->addMenu(child);
            titleUpdaters_[parentItem] = submenu.title;
            // Every submenu gets a builder, so each opening rebuilds it from items(). The build on
            // the next line makes its entries exist before it ever opens.
            dynamicSubmenuBuilders_[child] = submenu.items;
            appendElements(submenu.items(), child);
            break;
        }
        }
    }
}

// The edit menu is table-driven. Each row gives the localized title, the key, the standard text
// action and its slot, and member pointers to its override and its enabled provider. A row of
// nulls is a separator.
void VexoAppMenuController::populateEditMenu(QMenu* menu, const std::optional<VexoEditMenuOverrides>& overrides)
{
    struct Entry {
        const char* en;
        const char* tr;
        const char* key;
        VexoModifierFlags modifiers;
        PlatformAction standard;
        const char* slot;
        VexoMenuAction VexoEditMenuOverrides::*member;
        VexoBoolProvider VexoEditMenuOverrides::*enabledMember;
    };
    const Entry entries[] = {
        {"Undo", "Geri Al", "z", VexoModifierFlag::command, PlatformAction::undo, "undo", &VexoEditMenuOverrides::undo,
         &VexoEditMenuOverrides::canUndo},
        {"Redo", "Yinele", "z", VexoModifierFlag::shift | VexoModifierFlag::command, PlatformAction::redo, "redo",
         &VexoEditMenuOverrides::redo, &VexoEditMenuOverrides::canRedo},
        {nullptr, nullptr, nullptr, {}, PlatformAction::none, nullptr, nullptr, nullptr},
        {"Cut", "Kes", "x", VexoModifierFlag::command, PlatformAction::cut, "cut", &VexoEditMenuOverrides::cut, nullptr},
        {"Copy", "Kopyala", "c", VexoModifierFlag::command, PlatformAction::copy, "copy", &VexoEditMenuOverrides::copy,
         nullptr},
        {"Paste", "Yapıştır", "v", VexoModifierFlag::command, PlatformAction::paste, "paste",
         &VexoEditMenuOverrides::paste, nullptr},
        {"Duplicate", "Çoğalt", "d", VexoModifierFlag::command, PlatformAction::none, nullptr,
         &VexoEditMenuOverrides::duplicate, nullptr},
        {"Select All", "Tümünü Seç", "a", VexoModifierFlag::command, PlatformAction::selectAll, "selectAll",
         &VexoEditMenuOverrides::selectAll, nullptr},
    };
    for (const Entry& entry : entries) {
        if (!entry.en) {
            menu->addSeparator();
            continue;
        }
        const std::string en = entry.en;
        const std::string tr = entry.tr;
        VexoTextProvider title = [this, en, tr] { return text(en, tr); };
        // With no overrides at all, or an empty override for this row, the row falls back to a
        // platform item.
        VexoMenuAction override = overrides ? (*overrides).*entry.member : VexoMenuAction();
        if (!override) {
            // Duplicate has no standard action: without an override there is no entry at all.
            if (entry.standard != PlatformAction::none) {
                addPlatformItem(menu, entry.standard, title, entry.key, entry.modifiers);
            }
            continue;
        }
        ItemBinding binding{title, {}, {}, false, {}};
        if (entry.standard == PlatformAction::none) {
            // With no text action to send, the item yields to a focused field by standing aside: the key
            // then reaches the field (Ctrl+D deletes forward there) and no file is duplicated.
            binding.skipWhenEditingText = true;
            binding.action = override;
        } else {
            const char* slot = entry.slot;
            // A focused text field wins over the override. For example, Copy in a focused line
            // edit copies its text, while the same key with a non-text widget focused runs the
            // copy override.
            binding.action = [override, slot] {
                if (isTextInputFocused()) {
                    sendToTextInput(slot);
                } else {
                    override();
                }
            };
        }
        // Only Undo and Redo have enabled providers. With a text field focused they are always
        // enabled, because the action would go to that field.
        if (entry.enabledMember) {
            // overrides is engaged here, since this point is reached only when an override was
            // found above.
            VexoBoolProvider provider = (*overrides).*entry.enabledMember;
            binding.isEnabled = [provider] {
                if (isTextInputFocused()) {
                    return true;
                }
                return provider ? provider() : true;
            };
        }
        // Cut, Copy, Paste and Select All overrides have no enabled provider, so they are always
        // enabled.
        addControllerItem(menu, std::move(binding), entry.key, entry.modifiers);
    }
}

// Only the active window's focus widget is examined. A spin box yields its inner line edit, and a
// combo box yields its line edit, which is null for a non-editable combo, so such a combo counts
// as no text input.
QWidget* VexoAppMenuController::focusedTextInput()
{
    QWidget* window = QApplication::activeWindow();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus) {
        return nullptr;
    }
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) {
        return focus;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
        return spin->findChild<QLineEdit*>();
    }
    if (auto* combo = qobject_cast<QComboBox*>(focus)) {
        return combo->lineEdit();
    }
    return nullptr;
}

bool VexoAppMenuController::isTextInputFocused() { return focusedTextInput() != nullptr; }

// The checks run in order: hidden beats everything, then a focused text field disables
// skipWhenEditingText items, then the enabled provider decides, defaulting to enabled. For
// example, Duplicate with a line edit focused comes out disabled, so its key is not claimed and
// reaches the field.
bool VexoAppMenuController::refreshBinding(QAction* action, const ItemBinding& binding)
{
    action->setText(menuLabel(binding.title()));
    const bool hidden = binding.isHidden && binding.isHidden();
    action->setVisible(!hidden);
    bool enabled = false;
    if (hidden) {
        enabled = false;
    } else if (binding.skipWhenEditingText && isTextInputFocused()) {
        enabled = false;
    } else {
        enabled = binding.isEnabled ? binding.isEnabled() : true;
    }
    action->setEnabled(enabled);
    return enabled;
}

// Enabled starts as true, so Hide, Show All, Quit and Bring All to Front are always enabled. For
// example, a read-only text edit with a selection enables Copy but not Cut or Paste.
void VexoAppMenuController::refreshPlatformItem(QAction* action)
{
    QWidget* input = focusedTextInput();
    bool enabled = true;
    switch (static_cast<PlatformAction>(action->data().toInt())) {
    case PlatformAction::hideOthers: enabled = false; break;
    case PlatformAction::undo: enabled = input && undoAvailable(input); break;
    case PlatformAction::redo: enabled = input && redoAvailable(input); break;
    case PlatformAction::cut: enabled = input && hasSelection(input) && !isReadOnly(input); break;
    case PlatformAction::copy: enabled = input && hasSelection(input); break;
    case PlatformAction::paste: enabled = input && !isReadOnly(input); break;
    case PlatformAction::selectAll: enabled = input != nullptr; break;
    case PlatformAction::minimize:
    case PlatformAction::closeWindow: enabled = QApplication::activeWindow() != nullptr; break;
    case PlatformAction::hide:
    case PlatformAction::showAll:
    case PlatformAction::quit:
    case PlatformAction::bringAllToFront:
    case PlatformAction::none: break;
    }
    action->setEnabled(enabled);
}

// Actions missing from the binding table, such as platform items, separators and submenu actions,
// are reported valid and left unchanged.
bool VexoAppMenuController::validateMenuItem(QAction* action)
{
    assertGuiThread();
    const auto it = itemBindings_.find(action);
    if (it == itemBindings_.end()) {
        return true;
    }
    return refreshBinding(action, it->second);
}

void VexoAppMenuController::menuNeedsUpdate(QMenu* menu)
{
    assertGuiThread();
    if (const auto title = menuTitleUpdaters_.find(menu); title != menuTitleUpdaters_.end()) {
        menu->setTitle(menuLabel(title->second()));
    }
    if (const auto builder = dynamicSubmenuBuilders_.find(menu); builder != dynamicSubmenuBuilders_.end()) {
        // Entries go before their objects, so a later object at the same address never inherits one.
        unregisterBindings(menu);
        // The actions are copied into a list first, so removing them does not disturb the loop.
        // Actions parented elsewhere are only removed, not deleted.
        const QList<QAction*> old = menu->actions();
        for (QAction* action : old) {
            menu->removeAction(action);
            if (QMenu* child = action->menu()) {
                delete child;
            } else if (action->parent() == menu) {
                delete action;
            }
        }
        const VexoMenuItemsProvider items = builder->second;
        // appendElements may insert builders for nested submenus into the same map, which can
        // rehash it and invalidate the builder iterator. The provider is therefore copied out
        // first.
        appendElements(items(), menu);
        // Qt validates nothing before showing: the fresh items get their state now.
        for (QAction* action : menu->actions()) {
            if (const auto binding = itemBindings_.find(action); binding != itemBindings_.end()) {
                refreshBinding(action, binding->second);
            }
        }
        return;
    }
    // A controller item is refreshed in full and skips the other checks. Any other action gets its
    // title, its divider visibility and, for a platform item, its enabled state.
    for (QAction* action : menu->actions()) {
        if (const auto binding = itemBindings_.find(action); binding != itemBindings_.end()) {
            refreshBinding(action, binding->second);
            continue;
        }
        if (const auto title = titleUpdaters_.find(action); title != titleUpdaters_.end()) {
            action->setText(menuLabel(title->second()));
        }
        if (const auto hidden = hiddenChecks_.find(action); hidden != hiddenChecks_.end()) {
            action->setVisible(!hidden->second());
        }
        if (action->data().toInt() != static_cast<int>(PlatformAction::none)) {
            refreshPlatformItem(action);
        }
    }
}

// Only menus registered with a title provider are covered. The application menu keeps its fixed
// name, and item titles wait for their menu to open.
void VexoAppMenuController::refreshMenuTitles()
{
    assertGuiThread();
    for (const auto& [menu, title] : menuTitleUpdaters_) {
        menu->setTitle(menuLabel(title()));
    }
}

// The walk is depth-first: a child menu's entries go first, then the child's own title and
// builder. The menu passed in keeps its own entries, so a rebuilt submenu stays registered.
void VexoAppMenuController::unregisterBindings(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        itemBindings_.erase(action);
        hiddenChecks_.erase(action);
        titleUpdaters_.erase(action);
        if (QMenu* child = action->menu()) {
            unregisterBindings(child);
            menuTitleUpdaters_.erase(child);
            dynamicSubmenuBuilders_.erase(child);
        }
    }
}

void VexoAppMenuController::handleMenuAction(QAction* action)
{
    assertGuiThread();
    const auto it = itemBindings_.find(action);
    if (it == itemBindings_.end()) {
        return;
    }
    // A shortcut or a stale menu may fire an item that is no longer valid.
    if (!refreshBinding(action, it->second)) {
        return;
    }
    // The action is copied out of the table, so the call stays valid even if running it changes
    // the table.
    const VexoMenuAction run = it->second.action;
    if (run) {
        run();
    }
}

// Matches are gathered first, with their bindings copied, before any provider is called, so the
// map is not walked while providers run.
bool VexoAppMenuController::revalidateShortcut(const QKeySequence& pressed)
{
    std::vector<std::pair<QAction*, ItemBinding>> matches;
    for (const auto& [action, binding] : itemBindings_) {
        const QList<QKeySequence> keys = action->shortcuts();
        if (std::any_of(keys.begin(), keys.end(), [&pressed](const QKeySequence& key) {
                return key.matches(pressed) == QKeySequence::ExactMatch;
            })) {
            matches.emplace_back(action, binding);
        }
    }
    bool claimed = false;
    for (const auto& [action, binding] : matches) {
        // refreshBinding comes first in the expression, so every matching item is refreshed even
        // after one has claimed the key. The key is claimed when at least one match is enabled.
        claimed = refreshBinding(action, binding) || claimed;
    }
    // Platform items with a matching key get their enabled state refreshed before Qt looks the key
    // up, but they never count toward the claim.
    for (const auto& [action, title] : titleUpdaters_) {
        if (action->data().toInt() != static_cast<int>(PlatformAction::none) && !action->shortcut().isEmpty()
            && action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
            refreshPlatformItem(action);
        }
    }
    return claimed;
}

bool VexoAppMenuController::eventFilter(QObject* watched, QEvent* event)
{
    // Every event other than ShortcutOverride goes to the base filter untouched.
    if (event->type() != QEvent::ShortcutOverride) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // A key code of 0 or Key_unknown is let through without checking.
    if (key->key() == 0 || key->key() == Qt::Key_unknown) {
        return false;
    }
    // The keypad modifier is dropped so keypad keys match the same shortcuts as their main-row
    // twins. For example, Ctrl with keypad 1 becomes Ctrl+1.
    const bool claimed = revalidateShortcut(QKeySequence(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier,
                                                    static_cast<Qt::Key>(key->key()))));
    // A valid item keeps a focused field from claiming its key (Qt's Linux bindings give fields Ctrl+D, for
    // one); an item that is not valid leaves the key to the field.
    return claimed;
}

// The result holds the five table sizes, and TableSizes compares them field by field, so a caller
// can compare sizes before and after a rebuild.
VexoAppMenuController::TableSizes VexoAppMenuController::tableSizes() const
{
    return {itemBindings_.size(), hiddenChecks_.size(), titleUpdaters_.size(), menuTitleUpdaters_.size(),
            dynamicSubmenuBuilders_.size()};
}

// Only the pointers are forgotten; the actions and menus themselves go with the destroyed bar.
void VexoAppMenuController::clearTables()
{
    itemBindings_.clear();
    hiddenChecks_.clear();
    titleUpdaters_.clear();
    menuTitleUpdaters_.clear();
    dynamicSubmenuBuilders_.clear();
}

namespace VexoAppKitLauncher {

namespace {

// Created on first call, and emptied by releaseLauncherObjects while the application still exists.
std::shared_ptr<VexoApplicationDelegate>& delegateSlot()
{
    static std::shared_ptr<VexoApplicationDelegate> delegate;
    return delegate;
}

std::unique_ptr<VexoAppMenuController>& controllerSlot()
{
    static std::unique_ptr<VexoAppMenuController> controller;
    return controller;
}

// The delegate and the menus hold widgets, which must go while the application object still exists: left
// to the end of the program they would be destroyed after it, and crash there.
void releaseLauncherObjects()
{
    // Resetting the controller here runs its destructor while QCoreApplication still exists, so it
    // can still remove its filter and delete an unattached bar.
    controllerSlot().reset();
    delegateSlot().reset();
}

// Menus live in windows on Linux: the menu bar goes to the first studio window that shows without one.
class MenuBarInstaller : public QObject {
public:
    // The installer is parented to qApp, so it dies with the application if no window ever takes
    // the bar. It sees the Show event of every object.
    explicit MenuBarInstaller(QPointer<QMenuBar> menuBar) : QObject(qApp), menuBar_(std::move(menuBar))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) {
            return false;
        }
        auto* window = static_cast<QWidget*>(watched);
        // Once the bar is gone or some window already owns it, the installer removes itself.
        if (!menuBar_ || menuBar_->parent()) {
            finish();
            return false;
        }
        // Child widgets and windows that vexoCanBeMainWindow rejects are passed over, and the
        // installer keeps waiting.
        if (!window->isWindow() || !vexoCanBeMainWindow(window)) {
            return false;
        }
        if (auto* main = qobject_cast<QMainWindow*>(window)) {
            // A QMainWindow that already has a menu widget is skipped, and the installer waits for
            // another window.
            if (!main->menuWidget()) {
                main->setMenuBar(menuBar_);
                finish();
            }
        } else if (QLayout* layout = window->layout(); layout && !layout->menuBar()) {
            layout->setMenuBar(menuBar_);
            menuBar_->show();
            finish();
        }
        // The filter always returns false, so the Show event still reaches the window.
        return false;
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
        // deleteLater is used because this runs inside the installer's own eventFilter.
        deleteLater();
    }

    QPointer<QMenuBar> menuBar_;
};

} // namespace

// The steps run in order: check the application type, register the post routine once per process,
// store the delegate and a new controller, start the installer, queue the launch notice, and run
// the loop.
int run(std::string appName, std::shared_ptr<VexoApplicationDelegate> delegate,
        VexoAppMenuController::LanguageProvider language, VexoTextProvider settingsTitle,
        VexoMenuAction onOpenSettings, std::vector<VexoMenuElement> fileMenuItems,
        std::optional<VexoEditMenuOverrides> editOverrides, std::vector<VexoCustomMenu> customMenus,
        std::string closeWindowKeyEquivalent, VexoModifierFlags closeWindowModifiers)
{
    // A bare QCoreApplication is refused, since the menus are widgets and need a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw std::logic_error("VexoAppKitLauncher::run needs a QApplication");
    }
    assertGuiThread();
    // The static initializer runs once, so repeated calls register the post routine only once. Qt
    // calls it while the application object is being destroyed.
    static const bool releaseRegistered = [] {
        qAddPostRoutine(releaseLauncherObjects);
        return true;
    }();
    (void)releaseRegistered;
    delegateSlot() = std::move(delegate);
    // Assigning replaces the controller of an earlier run, whose destructor deletes its bar only
    // if no window took it.
    controllerSlot() = std::make_unique<VexoAppMenuController>(
        std::move(appName), std::move(language), std::move(settingsTitle), std::move(onOpenSettings),
        std::move(fileMenuItems), std::move(editOverrides), std::move(customMenus),
        std::move(closeWindowKeyEquivalent), closeWindowModifiers);
    new MenuBarInstaller(controllerSlot()->mainMenu());
    // The zero-delay timer fires once the event loop runs. The delegate is read from its slot at
    // that moment, not captured now.
    QTimer::singleShot(0, qApp, [] {
        if (const auto current = delegateSlot()) {
            current->applicationDidFinishLaunching();
        }
    });
    return QApplication::exec();
}

// Empty before run and after the post routine has released it.
std::shared_ptr<VexoApplicationDelegate> strongDelegate() { return delegateSlot(); }

// Null before run and after the post routine has released it; the controller stays owned by its
// slot.
VexoAppMenuController* strongMenuController() { return controllerSlot().get(); }

} // namespace VexoAppKitLauncher
