// The values in which an application describes its menus to the main-menu builder: entries, top-level menus
// of its own, Edit-menu overrides, the key equivalents with their modifiers, and the language submenu.
#pragma once

#include <QFlags>
#include <QKeySequence>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"

// The modifier keys under their suite names, mapped once to Qt: command is Ctrl, option is Alt, control is Meta.
enum class VexoModifierFlag : std::uint8_t { command = 1, shift = 2, option = 4, control = 8 };
Q_DECLARE_FLAGS(VexoModifierFlags, VexoModifierFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(VexoModifierFlags)

namespace VexoMenuKeys {

Qt::KeyboardModifiers qtModifiers(VexoModifierFlags modifiers);

// The shortcut of a key equivalent: one character (its key; an upper-case letter adds Shift), or one of the
// function-key characters (U+F700 onwards), delete, return, enter, tab or escape. An empty key equivalent
// gives an empty sequence and takes no modifiers; so does a text that names no single key.
QKeySequence shortcut(const std::string& keyEquivalent, VexoModifierFlags modifiers);

} // namespace VexoMenuKeys

using VexoTextProvider = std::function<std::string()>;
using VexoBoolProvider = std::function<bool()>;
using VexoMenuAction = std::function<void()>;

class VexoMenuElement;
using VexoMenuItemsProvider = std::function<std::vector<VexoMenuElement>()>;

// One entry of a menu: an item driven by the builder, a divider, or a submenu rebuilt on every opening.
// Providers are asked again at every refresh, so they return the current text or state.
class VexoMenuElement {
public:
    enum class Kind : std::uint8_t { item, divider, submenu };

    struct Item {
        VexoTextProvider title;
        std::string keyEquivalent; // empty for none
        VexoModifierFlags modifiers; // used only with a key equivalent
        VexoBoolProvider isEnabled; // empty: always enabled
        VexoBoolProvider isHidden; // empty: always visible
        bool skipWhenEditingText = false; // disabled while a text field has the focus
        VexoMenuAction action;
        // Further keys that run the item, where the desktop has a key of its own for the same command.
        std::vector<std::pair<std::string, VexoModifierFlags>> alternateKeys;
    };
    struct Divider {
        VexoBoolProvider isHidden;
    };
    struct Submenu {
        VexoTextProvider title;
        VexoMenuItemsProvider items;
    };

    static VexoMenuElement item(VexoTextProvider title, std::string keyEquivalent, VexoModifierFlags modifiers,
                                VexoBoolProvider isEnabled, VexoBoolProvider isHidden, bool skipWhenEditingText,
                                VexoMenuAction action);
    // The same item, also run by that key (an item only).
    VexoMenuElement withAlternateKey(std::string keyEquivalent, VexoModifierFlags modifiers) const;
    static VexoMenuElement divider(VexoBoolProvider isHidden = {});
    static VexoMenuElement submenu(VexoTextProvider title, VexoMenuItemsProvider items);

    // The interface languages: "System Language" first, then every language by English name, the one in force
    // marked "✓ ". Choosing stores the choice, then calls onSelect with the language chosen.
    static VexoMenuElement languageSubmenu(std::function<VexoLanguage()> current,
                                           std::function<void(VexoLanguage)> onSelect);

    Kind kind() const { return kind_; }
    // Valid only for the matching kind.
    const Item& asItem() const { return *item_; }
    const Divider& asDivider() const { return *divider_; }
    const Submenu& asSubmenu() const { return *submenu_; }

private:
    Kind kind_ = Kind::divider;
    std::shared_ptr<const Item> item_;
    std::shared_ptr<const Divider> divider_;
    std::shared_ptr<const Submenu> submenu_;
};

// A top-level menu of the application's own.
class VexoCustomMenu {
public:
    VexoCustomMenu(VexoTextProvider title, std::vector<VexoMenuElement> elements);
    // A fixed title, the same in every language.
    VexoCustomMenu(const std::string& title, std::vector<VexoMenuElement> elements);

    const VexoTextProvider& title() const { return title_; }
    const std::vector<VexoMenuElement>& elements() const { return elements_; }

private:
    VexoTextProvider title_;
    std::vector<VexoMenuElement> elements_;
};

// Replacements for the standard Edit actions. An empty member keeps the standard entry; canUndo and canRedo
// count only together with undo and redo; Duplicate exists only when duplicate is given.
struct VexoEditMenuOverrides {
    VexoMenuAction undo;
    VexoBoolProvider canUndo;
    VexoMenuAction redo;
    VexoBoolProvider canRedo;
    VexoMenuAction cut;
    VexoMenuAction copy;
    VexoMenuAction paste;
    VexoMenuAction duplicate;
    VexoMenuAction selectAll;
};
