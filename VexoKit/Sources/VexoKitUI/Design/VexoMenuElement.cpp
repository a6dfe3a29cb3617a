/*
 * Describes menus as values that a main-menu builder reads: items, dividers and submenus are built
 * by static factories and hold their data in shared immutable structs. Titles, states and submenu
 * contents are providers that are called again at each refresh. VexoMenuKeys turns a
 * key-equivalent string plus suite modifier flags into a QKeySequence. The string is tried against
 * a function-key table, then a control-character table, then taken as a plain character.
 * languageSubmenu assembles a submenu from these factories whose entries store the chosen language
 * and report it through a callback.
 */
#include "VexoKitUI/Design/VexoMenuElement.h"

#include <QList>
#include <QString>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"

namespace VexoMenuKeys {

namespace {

// The platform's private-use function-key characters, in their order from U+F700.
std::optional<Qt::Key> functionKey(char32_t c)
{
    switch (c) {
    case 0xF700: return Qt::Key_Up;
    case 0xF701: return Qt::Key_Down;
    case 0xF702: return Qt::Key_Left;
    case 0xF703: return Qt::Key_Right;
    case 0xF727: return Qt::Key_Insert;
    case 0xF728: return Qt::Key_Delete;
    case 0xF729: return Qt::Key_Home;
    case 0xF72B: return Qt::Key_End;
    case 0xF72C: return Qt::Key_PageUp;
    case 0xF72D: return Qt::Key_PageDown;
    case 0xF72E: return Qt::Key_Print;
    case 0xF72F: return Qt::Key_ScrollLock;
    case 0xF730: return Qt::Key_Pause;
    case 0xF731: return Qt::Key_SysReq;
    case 0xF739: return Qt::Key_Clear;
    case 0xF746: return Qt::Key_Help;
    case 0xF735: return Qt::Key_Menu;
    default: break;
    }
    // Every value from 0xF704 to 0xF726 is a function key counted up from F1, 35 in all; 0xF706,
    // for example, gives Key_F1 + 2, which is Key_F3.
    if (c >= 0xF704 && c <= 0xF726) { // F1 … F35
        return static_cast<Qt::Key>(Qt::Key_F1 + static_cast<int>(c - 0xF704));
    }
    // Any other value is left for the caller to try against the other tables.
    return std::nullopt;
}

// Several characters share a key here: 0x08 and 0x7F both give Backspace, and 0x0A and 0x0D both
// give Return.
std::optional<Qt::Key> controlCharacterKey(char32_t c)
{
    switch (c) {
    case 0x08:
    case 0x7F: return Qt::Key_Backspace;
    case 0x03: return Qt::Key_Enter;
    case 0x0A:
    case 0x0D: return Qt::Key_Return;
    case 0x09: return Qt::Key_Tab;
    case 0x19: return Qt::Key_Backtab;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    default: return std::nullopt;
    }
}

} // namespace

// Each flag is tested on its own, so any combination maps to the union of its Qt modifiers, and no
// flags give no modifiers.
Qt::KeyboardModifiers qtModifiers(VexoModifierFlags modifiers)
{
    Qt::KeyboardModifiers out;
    if (modifiers.testFlag(VexoModifierFlag::command)) {
        out |= Qt::ControlModifier;
    }
    if (modifiers.testFlag(VexoModifierFlag::shift)) {
        out |= Qt::ShiftModifier;
    }
    if (modifiers.testFlag(VexoModifierFlag::option)) {
        out |= Qt::AltModifier;
    }
    if (modifiers.testFlag(VexoModifierFlag::control)) {
        out |= Qt::MetaModifier;
    }
    return out;
}

QKeySequence shortcut(const std::string& keyEquivalent, VexoModifierFlags modifiers)
{
    // UCS-4 counts a character outside the basic plane as one, where UTF-16 would give two units;
    // an empty or longer text yields an empty sequence.
    const QList<uint> characters = QString::fromStdString(keyEquivalent).toUcs4();
    if (characters.size() != 1) {
        return {};
    }
    const char32_t c = characters.front();
    Qt::KeyboardModifiers qtMods = qtModifiers(modifiers);
    // Function keys are tried before control characters, and only a character that neither table
    // knows reaches the plain-character fallback.
    std::optional<Qt::Key> key = functionKey(c);
    if (!key) {
        key = controlCharacterKey(c);
    }
    if (!key) {
        // Remaining control characters and unmapped private-use characters name no key, so they
        // give an empty sequence instead of a key code.
        if (c < 0x20 || (c >= 0xF700 && c <= 0xF8FF)) {
            return {};
        }
        // An upper-case letter means Shift, as on the platform; Qt names a letter key by its upper case.
        if (QChar::isUpper(c)) {
            qtMods |= Qt::ShiftModifier;
        }
        // With command, "S" gives Ctrl+Shift+S and "s" gives Ctrl+S.
        key = static_cast<Qt::Key>(QChar::toUpper(c));
    }
    return QKeySequence(QKeyCombination(qtMods, *key));
}

} // namespace VexoMenuKeys

VexoMenuElement VexoMenuElement::item(VexoTextProvider title, std::string keyEquivalent, VexoModifierFlags modifiers,
                                      VexoBoolProvider isEnabled, VexoBoolProvider isHidden, bool skipWhenEditingText,
                                      VexoMenuAction action)
{
    VexoMenuElement element;
    element.kind_ = Kind::item;
    // The item is stored as a shared immutable value, so copies of the element share it; alternate
    // keys start empty.
    element.item_ = std::make_shared<const Item>(Item{std::move(title), std::move(keyEquivalent), modifiers,
                                                      std::move(isEnabled), std::move(isHidden), skipWhenEditingText,
                                                      std::move(action), {}});
    return element;
}

VexoMenuElement VexoMenuElement::withAlternateKey(std::string keyEquivalent, VexoModifierFlags modifiers) const
{
    if (kind_ != Kind::item) {
        return *this;
    }
    // item_ points to a const Item that other elements may share, so the item is copied and the
    // key is added to the copy. The receiver keeps its keys, and chained calls add several keys.
    auto item = std::make_shared<Item>(*item_);
    item->alternateKeys.emplace_back(std::move(keyEquivalent), modifiers);
    VexoMenuElement element;
    element.kind_ = Kind::item;
    element.item_ = std::move(item);
    return element;
}

VexoMenuElement VexoMenuElement::divider(VexoBoolProvider isHidden)
{
    VexoMenuElement element;
    element.kind_ = Kind::divider;
    element.divider_ = std::make_shared<const Divider>(Divider{std::move(isHidden)});
    return element;
}

VexoMenuElement VexoMenuElement::submenu(VexoTextProvider title, VexoMenuItemsProvider items)
{
    VexoMenuElement element;
    element.kind_ = Kind::submenu;
    element.submenu_ = std::make_shared<const Submenu>(Submenu{std::move(title), std::move(items)});
    return element;
}

VexoMenuElement VexoMenuElement::languageSubmenu(std::function<VexoLanguage()> current,
                                                 std::function<void(VexoLanguage)> onSelect)
{
    // The title calls current() on each refresh, so it follows a language change.
    auto title = [current] { return vexoText("Language", "Dil", current()); };
    // Rebuilt at each opening: the current language, the resolved system language and the
    // following flag are read once here and fixed into every entry's title.
    auto items = [current, onSelect] {
        const VexoLanguage language = current();
        const VexoLanguage system = VexoLanguages::systemResolved();
        const bool following = VexoLanguages::isFollowingSystem();
        std::vector<VexoMenuElement> elements;
        const std::string systemTitle = std::string(following ? "✓ " : "")
            + vexoText("System Language", "Sistem Dili", language) + " (" + VexoLanguages::nativeName(system) + ")";
        // The key equivalent is empty, so the command flag has no effect; the empty providers
        // leave the entry enabled and visible.
        elements.push_back(item([systemTitle] { return systemTitle; }, "", VexoModifierFlag::command, {}, {}, false,
                                [onSelect] {
                                    // The callback reports the language the system resolves to,
                                    // and only when onSelect is set.
                                    VexoLanguages::applyFollowSystem([&onSelect] {
                                        if (onSelect) {
                                            onSelect(VexoLanguages::systemResolved());
                                        }
                                    });
                                }));
        elements.push_back(divider());
        for (const VexoLanguage candidate : VexoLanguages::sortedCases()) {
            // While the system is followed no language entry is marked, so the check sits either
            // on the system entry or on the current language.
            const bool marked = candidate == language && !following;
            const std::string name = (marked ? "✓ " : "") + VexoLanguages::displayName(candidate);
            elements.push_back(item([name] { return name; }, "", VexoModifierFlag::command, {}, {}, false,
                                    [candidate, onSelect] {
                                        // The choice is stored first, then reported to onSelect
                                        // when it is set.
                                        VexoLanguages::setCurrent(candidate);
                                        if (onSelect) {
                                            onSelect(candidate);
                                        }
                                    }));
        }
        return elements;
    };
    return submenu(std::move(title), std::move(items));
}

VexoCustomMenu::VexoCustomMenu(VexoTextProvider title, std::vector<VexoMenuElement> elements)
    : title_(std::move(title)), elements_(std::move(elements))
{
}

// Wraps the fixed title in a provider that returns its captured copy.
VexoCustomMenu::VexoCustomMenu(const std::string& title, std::vector<VexoMenuElement> elements)
    : VexoCustomMenu(VexoTextProvider([title] { return title; }), std::move(elements))
{
}
