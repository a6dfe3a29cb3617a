/*
 * Drives VexoAppMenuController through its Qt menu bar: the tests build a controller with make,
 * read each top-level menu by position, open menus with openMenu so the controller refreshes
 * titles, enabled and visible states, and trigger actions or press keys in a MenuWindow. The
 * fixture's language field is read through a provider at every refresh, so changing it between
 * openings shows translated texts. Keyboard tests need MenuWindow's active window and a focused
 * widget, since validation and text-field focus are checked when a shortcut fires.
 * LanguageSubmenuTest runs the language submenu against the stored language preference in a
 * temporary config folder.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

namespace {

using vexo::test::EnvironmentOverride;

// What a person reads: Qt doubles a literal "&" in menu texts.
std::string shown(const QAction* action) { return action->text().replace("&&", "&").toStdString(); }
std::string shown(const QMenu* menu) { return menu->title().replace("&&", "&").toStdString(); }

// Collects the menu behind each top-level action in bar order, so index 0 is the application menu
// and the last entry is the Window menu; Edit and the custom menus shift by one place when a File
// menu exists.
std::vector<QMenu*> topMenus(const VexoAppMenuController& controller)
{
    std::vector<QMenu*> menus;
    for (QAction* action : controller.mainMenu()->actions()) {
        menus.push_back(action->menu());
    }
    return menus;
}

// Separators appear as "-" so a whole menu compares as one vector; hidden actions are listed too.
std::vector<std::string> titles(const QMenu* menu)
{
    std::vector<std::string> out;
    for (const QAction* action : menu->actions()) {
        out.push_back(action->isSeparator() ? "-" : shown(action));
    }
    return out;
}

// Returns the first action whose displayed text matches, or nullptr; comparing through shown lets
// titles containing "&" match as written.
QAction* find(const QMenu* menu, const std::string& title)
{
    for (QAction* action : menu->actions()) {
        if (shown(action) == title) {
            return action;
        }
    }
    return nullptr;
}

// Opens the menu as a person would (Qt announces aboutToShow) and closes it again.
void openMenu(QMenu* menu)
{
    // popup makes Qt emit aboutToShow, the signal on which the controller refreshes the menu;
    // hiding right away leaves the menu closed for the next step.
    menu->popup(QPoint(0, 0));
    menu->hide();
}

// Overrides with only the members that `fill` sets.
VexoEditMenuOverrides overrides(const std::function<void(VexoEditMenuOverrides&)>& fill)
{
    // Members that fill leaves untouched stay empty functions, which the controller treats as
    // absent, as the Edit menu tests show for Duplicate.
    VexoEditMenuOverrides result;
    fill(result);
    return result;
}

VexoTextProvider fixed(std::string text)
{
    // The text is copied into the lambda, so the title is the same in every language and outlives
    // the caller's string.
    return [text] { return text; };
}

// An item with no enabled or hidden provider and no text-field rule, using Command by default; an
// empty key gives it no shortcut.
VexoMenuElement plainItem(std::string title, VexoMenuAction action = [] {}, std::string key = "",
                          VexoModifierFlags modifiers = VexoModifierFlag::command)
{
    return VexoMenuElement::item(fixed(std::move(title)), std::move(key), modifiers, {}, {}, false, std::move(action));
}

// The defaults give the plainest controller: no Settings item, no File menu, the standard Edit
// menu, no custom menus and Close Window on Command-W, which becomes Ctrl+W.
struct MenuArguments {
    VexoTextProvider settingsTitle;
    VexoMenuAction onOpenSettings;
    std::vector<VexoMenuElement> fileMenuItems;
    std::optional<VexoEditMenuOverrides> editOverrides;
    std::vector<VexoCustomMenu> customMenus;
    std::string closeKey = "w";
    VexoModifierFlags closeModifiers = VexoModifierFlag::command;
};

class MainMenuTest : public ::testing::Test {
protected:
    // Every controller gets the application name "Vexo Tresk" and a provider that reads the
    // fixture's language at each call, so a test can switch languages after building.
    std::unique_ptr<VexoAppMenuController> make(MenuArguments arguments = {})
    {
        return std::make_unique<VexoAppMenuController>(
            "Vexo Tresk", [this] { return language; }, arguments.settingsTitle, arguments.onOpenSettings,
            arguments.fileMenuItems, arguments.editOverrides, arguments.customMenus, arguments.closeKey,
            arguments.closeModifiers);
    }

    VexoLanguage language = VexoLanguage::en;
};

// A main window showing the controller's menu bar over a line edit and a button, active and focused.
class MenuWindow {
public:
    // The window has to be active with a focused child before QTest key clicks reach the menu
    // bar's shortcuts; the tests then move focus between the line edit and the button.
    explicit MenuWindow(VexoAppMenuController& controller)
    {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        field = new QLineEdit;
        button = new QPushButton("Go");
        layout->addWidget(field);
        layout->addWidget(button);
        window.setCentralWidget(central);
        window.setMenuBar(controller.mainMenu());
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QMainWindow window;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
};

// Top-level order: application menu, File only when File items are given, Edit, the custom menus
// in the order given, and Window last, which is also what windowsMenu() returns.
TEST_F(MainMenuTest, MenuBarOrderAndApplicationMenu)
{
    const struct {
        const char* label;
        bool withFile;
        int customCount;
        std::vector<std::string> bar;
    } cases[] = {
        {"no File menu", false, 0, {"Vexo Tresk", "Edit", "Window"}},
        {"File and two own menus", true, 2, {"Vexo Tresk", "File", "Edit", "Go", "Tools", "Window"}},
    };
    for (const auto& c : cases) {
        MenuArguments arguments;
        if (c.withFile) {
            arguments.fileMenuItems = {plainItem("New Window")};
        }
        // Only the first customCount names are used, so customCount stays at two or below.
        const char* own[] = {"Go", "Tools"};
        for (int i = 0; i < c.customCount; ++i) {
            arguments.customMenus.emplace_back(std::string(own[i]), std::vector{plainItem("Something")});
        }
        const auto controller = make(arguments);
        std::vector<std::string> bar;
        for (QMenu* menu : topMenus(*controller)) {
            bar.push_back(shown(menu));
        }
        EXPECT_EQ(bar, c.bar) << c.label;
        EXPECT_EQ(topMenus(*controller).back(), controller->windowsMenu()) << c.label;
    }

    const auto controller = make();
    QMenu* app = topMenus(*controller).front();
    EXPECT_EQ(titles(app), (std::vector<std::string>{"Send Feedback & Ideas…", "-", "Hide Vexo Tresk", "Hide Others",
                                                     "Show All", "-", "Quit Vexo Tresk"}));
    // Ctrl+H is the hidden-files key of Linux file managers; hiding is the window manager's.
    EXPECT_TRUE(find(app, "Hide Vexo Tresk")->shortcut().isEmpty());
    EXPECT_TRUE(find(app, "Hide Others")->shortcut().isEmpty());
    EXPECT_TRUE(find(app, "Show All")->shortcut().isEmpty());
    EXPECT_EQ(find(app, "Quit Vexo Tresk")->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_TRUE(find(app, "Send Feedback & Ideas…")->shortcut().isEmpty());
    // Enabled states are set when the menu opens, so Hide Others is checked only after openMenu.
    openMenu(app);
    EXPECT_FALSE(find(app, "Hide Others")->isEnabled()) << "no program may hide another's windows here";
    EXPECT_TRUE(find(app, "Hide Vexo Tresk")->isEnabled());
    EXPECT_EQ(titles(controller->windowsMenu()),
              (std::vector<std::string>{"Minimize", "Close Window", "-", "Bring All to Front"}));
    EXPECT_EQ(find(controller->windowsMenu(), "Minimize")->shortcut(), QKeySequence("Ctrl+M"));
    EXPECT_EQ(find(controller->windowsMenu(), "Close Window")->shortcut(), QKeySequence("Ctrl+W"));
    // No item of any top-level menu is checkable.
    for (QAction* action : controller->mainMenu()->actions()) {
        for (QAction* item : action->menu()->actions()) {
            EXPECT_FALSE(item->isCheckable()) << shown(item);
        }
    }
}

// The Settings item appears only when an onOpenSettings action is given, whatever the title; an
// empty title provider falls back to the localized "Settings…" or "Ayarlar…", and a given title
// replaces it. Without the action the feedback item leads the menu.
TEST_F(MainMenuTest, SettingsItemPresentOrAbsent)
{
    int opened = 0;
    const struct {
        const char* label;
        VexoTextProvider title;
        bool withAction;
        VexoLanguage language;
        std::vector<std::string> first;
    } cases[] = {
        {"absent, whatever the title", fixed("Preferences"), false, VexoLanguage::en, {"Send Feedback & Ideas…", "-"}},
        {"default English", {}, true, VexoLanguage::en, {"Settings…", "-", "Send Feedback & Ideas…"}},
        {"default Turkish", {}, true, VexoLanguage::tr, {"Ayarlar…", "-", "Geri Bildirim & Fikir Gönder…"}},
        {"own title", fixed("Preferences…"), true, VexoLanguage::en, {"Preferences…", "-", "Send Feedback & Ideas…"}},
    };
    for (const auto& c : cases) {
        language = c.language;
        MenuArguments arguments;
        arguments.settingsTitle = c.title;
        if (c.withAction) {
            // opened is captured by reference and outlives every controller, so the three cases
            // that have an action add up to 3 at the end.
            arguments.onOpenSettings = [&opened] { ++opened; };
        }
        const auto controller = make(arguments);
        QMenu* app = topMenus(*controller).front();
        const auto all = titles(app);
        // Only the leading entries are compared; the cast turns the size into an iterator offset.
        EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(c.first.size())), c.first)
            << c.label;
        if (c.withAction) {
            EXPECT_EQ(app->actions().front()->shortcut(), QKeySequence("Ctrl+,")) << c.label;
            app->actions().front()->trigger();
        }
    }
    EXPECT_EQ(opened, 3);
}

// The standard Edit menu keeps a fixed order, and Duplicate is added only when an override
// supplies it, just before Select All. Setting canUndo alone changes nothing visible, and canUndo
// is not consulted when no undo override exists.
TEST_F(MainMenuTest, EditMenuEntries)
{
    int duplicated = 0;
    int canUndoAsked = 0;
    const struct {
        const char* label;
        std::optional<VexoEditMenuOverrides> overrides;
        std::vector<std::string> entries;
    } cases[] = {
        {"standard", std::nullopt, {"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}},
        {"only canUndo", overrides([&](auto& o) { o.canUndo = [&] { ++canUndoAsked; return false; }; }),
         {"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}},
        {"duplicate", overrides([&](auto& o) { o.duplicate = [&] { ++duplicated; }; }),
         {"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Duplicate", "Select All"}},
    };
    for (const auto& c : cases) {
        MenuArguments arguments;
        arguments.editOverrides = c.overrides;
        const auto controller = make(arguments);
        // Index 1 because no File items are given, so Edit directly follows the application menu.
        QMenu* edit = topMenus(*controller)[1];
        EXPECT_EQ(titles(edit), c.entries) << c.label;
        const std::pair<const char*, const char*> keys[] = {{"Undo", "Ctrl+Z"}, {"Redo", "Ctrl+Shift+Z"},
                                                            {"Cut", "Ctrl+X"},  {"Copy", "Ctrl+C"},
                                                            {"Paste", "Ctrl+V"}, {"Select All", "Ctrl+A"}};
        for (const auto& [title, key] : keys) {
            EXPECT_EQ(find(edit, title)->shortcut(), QKeySequence(key)) << c.label << " " << title;
        }
        openMenu(edit);
        // Without a focused field the standard entries have nothing to act on.
        EXPECT_FALSE(find(edit, "Undo")->isEnabled()) << c.label;
        EXPECT_FALSE(find(edit, "Select All")->isEnabled()) << c.label;
        // Duplicate, an override, stays enabled without a field and runs on trigger; only the
        // "duplicate" case has it, so duplicated ends at 1.
        if (QAction* duplicate = find(edit, "Duplicate")) {
            EXPECT_EQ(duplicate->shortcut(), QKeySequence("Ctrl+D"));
            EXPECT_TRUE(duplicate->isEnabled());
            duplicate->trigger();
        }
    }
    EXPECT_EQ(duplicated, 1);
    EXPECT_EQ(canUndoAsked, 0) << "canUndo without undo is never asked";

    // language is set before make, so this Edit menu is built with Turkish titles from the start.
    language = VexoLanguage::tr;
    MenuArguments arguments;
    arguments.editOverrides = overrides([](auto& o) { o.duplicate = [] {}; });
    const auto turkish = make(arguments);
    EXPECT_EQ(shown(topMenus(*turkish)[1]), "Düzen");
    EXPECT_EQ(titles(topMenus(*turkish)[1]), (std::vector<std::string>{"Geri Al", "Yinele", "-", "Kes", "Kopyala",
                                                                      "Yapıştır", "Çoğalt", "Tümünü Seç"}));
}

// Command becomes Ctrl, Option becomes Alt and Control becomes Meta; an upper-case letter adds
// Shift; the private-use characters map to arrows, F-keys and navigation keys; "\x7F" and "\x08"
// both give Backspace. An empty key, or one of more than one character, gives an empty sequence
// whatever the modifiers.
TEST(VexoMenuKeys, KeyEquivalentsBecomeQtShortcuts)
{
    const struct {
        std::string key;
        VexoModifierFlags modifiers;
        QKeySequence expected;
    } cases[] = {
        {"", VexoModifierFlag::command | VexoModifierFlag::shift, QKeySequence()},
        {"q", VexoModifierFlag::command, QKeySequence("Ctrl+Q")},
        {"Q", VexoModifierFlag::command, QKeySequence("Ctrl+Shift+Q")},
        {",", VexoModifierFlag::command, QKeySequence("Ctrl+,")},
        {"1", VexoModifierFlag::command | VexoModifierFlag::option, QKeySequence("Ctrl+Alt+1")},
        {"k", VexoModifierFlag::control, QKeySequence("Meta+K")},
        {"\xEF\x9C\x80", VexoModifierFlag::command, QKeySequence("Ctrl+Up")},          // U+F700
        {"\xEF\x9C\x83", VexoModifierFlag::option, QKeySequence("Alt+Right")},         // U+F703
        {"\xEF\x9C\x84", {}, QKeySequence("F1")},                                      // U+F704
        {"\xEF\x9C\x88", {}, QKeySequence("F5")},                                      // U+F708
        {"\xEF\x9C\xA8", VexoModifierFlag::command, QKeySequence("Ctrl+Del")},         // U+F728 forward delete
        {"\xEF\x9C\xA9", {}, QKeySequence("Home")},                                    // U+F729
        {"\xEF\x9C\xAB", {}, QKeySequence("End")},                                     // U+F72B
        {"\xEF\x9C\xAC", {}, QKeySequence("PgUp")},                                    // U+F72C
        {"\x7F", VexoModifierFlag::command, QKeySequence("Ctrl+Backspace")},
        {"\x08", VexoModifierFlag::command, QKeySequence("Ctrl+Backspace")},
        {"\r", VexoModifierFlag::command, QKeySequence("Ctrl+Return")},
        {"\t", VexoModifierFlag::control, QKeySequence("Meta+Tab")},
        {"\x1B", {}, QKeySequence("Esc")},
        {"ab", VexoModifierFlag::command, QKeySequence()},
    };
    for (const auto& c : cases) {
        // The message prints the sequence actually produced, since the key may be an unprintable
        // character.
        EXPECT_EQ(VexoMenuKeys::shortcut(c.key, c.modifiers), c.expected)
            << c.key << " gives " << VexoMenuKeys::shortcut(c.key, c.modifiers).toString().toStdString();
    }
}

// An empty key drops its modifiers too, so neither Close Window nor Open gets a shortcut, while
// the upper-case "W" of Close Tab adds Shift to give Ctrl+Shift+W.
TEST_F(MainMenuTest, EmptyKeyEquivalentsCarryNoModifiers)
{
    MenuArguments arguments;
    arguments.closeKey = "";
    arguments.closeModifiers = VexoModifierFlag::command | VexoModifierFlag::shift;
    arguments.fileMenuItems = {plainItem("Open", [] {}, "", VexoModifierFlag::command | VexoModifierFlag::option),
                               plainItem("Close Tab", [] {}, "W", VexoModifierFlag::command)};
    const auto controller = make(arguments);
    EXPECT_TRUE(find(controller->windowsMenu(), "Close Window")->shortcut().isEmpty());
    QMenu* file = topMenus(*controller)[1];
    EXPECT_TRUE(find(file, "Open")->shortcut().isEmpty());
    EXPECT_EQ(find(file, "Close Tab")->shortcut(), QKeySequence("Ctrl+Shift+W"));
}

// Hidden providers apply as soon as the menu is built; enabled providers and titles are evaluated
// when the menu opens, and every later opening evaluates them again.
TEST_F(MainMenuTest, ProvidersDecideTitlesVisibilityAndStateAtEachOpening)
{
    bool hidden = true;
    bool enabled = false;
    bool dividerHidden = true;
    int enabledAsked = 0;
    MenuArguments arguments;
    arguments.fileMenuItems = {
        VexoMenuElement::item([this] { return language == VexoLanguage::tr ? std::string("Yeni") : "New"; }, "n",
                              VexoModifierFlag::command, [&] { ++enabledAsked; return enabled; }, {}, false, [] {}),
        VexoMenuElement::divider([&] { return dividerHidden; }),
        VexoMenuElement::item(fixed("Secret"), "", {}, [] { return true; }, [&] { return hidden; }, false, [] {}),
    };
    const auto controller = make(arguments);
    QMenu* file = topMenus(*controller)[1];
    EXPECT_EQ(enabledAsked, 0) << "the enabled provider is not asked while building";
    QAction* secret = find(file, "Secret");
    // Index 1 is the divider between "New" and "Secret".
    QAction* divider = file->actions()[1];
    EXPECT_FALSE(secret->isVisible()) << "hidden at once";
    EXPECT_FALSE(divider->isVisible());

    openMenu(file);
    EXPECT_FALSE(find(file, "New")->isEnabled());
    EXPECT_FALSE(secret->isVisible());
    EXPECT_FALSE(secret->isEnabled()) << "a hidden item is also disabled";
    // validateMenuItem gives the same verdict the menu shows: a hidden item fails validation.
    EXPECT_FALSE(controller->validateMenuItem(secret));

    hidden = false;
    enabled = true;
    dividerHidden = false;
    // A language change takes effect only at the next opening, when the File menu's own title
    // becomes "Dosya" as well.
    language = VexoLanguage::tr;
    openMenu(file);
    EXPECT_TRUE(secret->isVisible());
    EXPECT_TRUE(secret->isEnabled());
    EXPECT_TRUE(divider->isVisible());
    EXPECT_EQ(shown(file), "Dosya");
    ASSERT_NE(find(file, "Yeni"), nullptr);
    EXPECT_TRUE(find(file, "Yeni")->isEnabled());

    // Platform items and the other menus take the new language at their next opening too.
    QMenu* app = topMenus(*controller).front();
    // Not opened since the language change, so the application menu still shows English.
    EXPECT_EQ(shown(app->actions().back()), "Quit Vexo Tresk");
    openMenu(app);
    EXPECT_EQ(shown(app), "Vexo Tresk") << "the application menu keeps the plain name";
    EXPECT_EQ(titles(app), (std::vector<std::string>{"Geri Bildirim & Fikir Gönder…", "-",
                                                     "Vexo Tresk Uygulamasını Gizle", "Diğerlerini Gizle",
                                                     "Tümünü Göster", "-", "Vexo Tresk Uygulamasından Çık"}));
    openMenu(controller->windowsMenu());
    EXPECT_EQ(shown(controller->windowsMenu()), "Pencere");
    EXPECT_EQ(titles(controller->windowsMenu()),
              (std::vector<std::string>{"Küçült", "Pencereyi Kapat", "-", "Tümünü Öne Getir"}));
}

// A submenu builder runs once when the controller is built and again at every opening, and each
// rebuild deletes the previous actions and nested menus. built counts calls: the first build makes
// Folder 0, the first opening Folders 0–1, the second Folders 0–2.
TEST_F(MainMenuTest, DynamicSubmenuIsRebuiltAndLeavesNoStaleEntries)
{
    int built = 0;
    int chosen = -1;
    MenuArguments arguments;
    arguments.customMenus.emplace_back(
        "Go", std::vector{VexoMenuElement::submenu(fixed("Recent"), [&] {
            const int generation = built++;
            std::vector<VexoMenuElement> items;
            for (int i = 0; i <= generation; ++i) {
                // i is captured by value so each folder reports its own index; chosen is captured
                // by reference, since it lives in the test.
                items.push_back(plainItem("Folder " + std::to_string(i), [&chosen, i] { chosen = i; }));
            }
            items.push_back(VexoMenuElement::divider([] { return false; }));
            items.push_back(VexoMenuElement::submenu(fixed("More"), [] { return std::vector{plainItem("Deep")}; }));
            return items;
        })});
    const auto controller = make(arguments);
    EXPECT_EQ(built, 1) << "built once with the menu";
    // Snapshot of the controller's tables with the one-folder build, compared after the rebuilds.
    const auto afterBuild = controller->tableSizes();
    // Index 2: application menu, Edit, then Go, since no File items are given.
    QMenu* go = topMenus(*controller)[2];
    QMenu* recent = find(go, "Recent")->menu();
    // A QPointer turns null when Qt deletes its object, which shows the rebuild destroyed the
    // first build's entries.
    QPointer<QAction> firstItem = recent->actions().front();
    QPointer<QMenu> firstNested = find(recent, "More")->menu();

    openMenu(recent);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(titles(recent), (std::vector<std::string>{"Folder 0", "Folder 1", "-", "More"}));
    EXPECT_TRUE(firstItem.isNull()) << "the first build's items are gone";
    EXPECT_TRUE(firstNested.isNull());
    openMenu(recent);
    EXPECT_EQ(built, 3);
    EXPECT_EQ(titles(recent), (std::vector<std::string>{"Folder 0", "Folder 1", "Folder 2", "-", "More"}));

    // Two more items, nothing else: the earlier builds left no entries behind.
    auto expected = afterBuild;
    // Three folders against the snapshot's one gives two more item bindings; the divider and the
    // nested More submenu, replaced at each rebuild, add nothing.
    expected.itemBindings += 2;
    EXPECT_EQ(controller->tableSizes(), expected);
    find(recent, "Folder 2")->trigger();
    EXPECT_EQ(chosen, 2);
    // Opening the nested More runs its own builder, and the tables keep the same sizes afterwards.
    openMenu(find(recent, "More")->menu());
    EXPECT_EQ(titles(find(recent, "More")->menu()), std::vector<std::string>{"Deep"});
    EXPECT_EQ(controller->tableSizes(), expected);
}

// A custom menu given a plain string keeps that title in every language, while one given a
// provider follows it; both are read after each top menu has opened under Turkish, at indexes 2
// and 3 behind the application menu and Edit.
TEST_F(MainMenuTest, FixedCustomTitleStaysInEveryLanguage)
{
    MenuArguments arguments;
    arguments.customMenus.emplace_back("Vexora", std::vector{plainItem("About")});
    arguments.customMenus.emplace_back([this] { return language == VexoLanguage::tr ? "Araçlar" : std::string("Tools"); },
                                       std::vector{plainItem("Run")});
    const auto controller = make(arguments);
    language = VexoLanguage::tr;
    for (QMenu* menu : topMenus(*controller)) {
        openMenu(menu);
    }
    EXPECT_EQ(shown(topMenus(*controller)[2]), "Vexora");
    EXPECT_EQ(shown(topMenus(*controller)[3]), "Araçlar");
}

// refreshMenuTitles updates the top-level titles at once without opening any menu, and the
// application menu keeps the plain name.
TEST_F(MainMenuTest, MenuBarTitlesFollowALanguageChangeWithoutAnOpening)
{
    MenuArguments arguments;
    arguments.fileMenuItems = {plainItem("New")};
    arguments.customMenus.emplace_back([this] { return language == VexoLanguage::tr ? "Araçlar" : std::string("Tools"); },
                                       std::vector{plainItem("Run")});
    const auto controller = make(arguments);
    language = VexoLanguage::tr;
    controller->refreshMenuTitles();
    std::vector<std::string> bar;
    for (QMenu* menu : topMenus(*controller)) {
        bar.push_back(shown(menu));
    }
    EXPECT_EQ(bar, (std::vector<std::string>{"Vexo Tresk", "Dosya", "Düzen", "Araçlar", "Pencere"}));
}

// withAlternateKey adds a second shortcut after the primary one; both run the same action under
// the same isEnabled provider, which is consulted at each key press, so Ctrl+H stops firing as
// soon as enabled is false, with no menu opened in between.
TEST_F(MainMenuTest, AnAlternateKeyRunsTheItemUnderTheSameValidation)
{
    bool enabled = true;
    int fired = 0;
    MenuArguments arguments;
    arguments.fileMenuItems = {
        VexoMenuElement::item(fixed("Toggle Hidden Files"), ".", VexoModifierFlag::shift | VexoModifierFlag::command,
                              [&] { return enabled; }, {}, false, [&] { ++fired; })
            .withAlternateKey("h", VexoModifierFlag::command),
    };
    const auto controller = make(arguments);
    MenuWindow host(*controller);
    QMenu* file = topMenus(*controller)[1];
    // Focus is on the button, not the line edit, so no text-field rule applies.
    host.button->setFocus();
    EXPECT_EQ(find(file, "Toggle Hidden Files")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Shift+."), QKeySequence("Ctrl+H")}));
    QTest::keyClick(host.button, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    enabled = false;
    QTest::keyClick(host.button, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
}

// The feedback item opens the web form through the URL launcher: the base comes from
// VEXORA_FEEDBACK_BASE_URL, the language code is the first path piece, and the query names the
// feature type, the application's raw value and the desktop source.
TEST_F(MainMenuTest, FeedbackItemOpensTheWebFormForAFeatureIdea)
{
    std::vector<std::string> opened;
    vexo::urlopener::setLauncher([&opened](const std::string& url) { opened.push_back(url); });
    EnvironmentOverride base("VEXORA_FEEDBACK_BASE_URL", "https://feedback.test");
    language = VexoLanguage::tr;
    const auto controller = make();
    // With no Settings action, the feedback item is the first action of the application menu.
    topMenus(*controller).front()->actions().front()->trigger();
    // The launcher is reset before any ASSERT can leave the test, so it no longer refers to the
    // local opened vector afterwards.
    vexo::urlopener::setLauncher({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("https://feedback.test/tr/")) << opened[0];
    EXPECT_NE(opened[0].find("type=feature"), std::string::npos) << opened[0];
    EXPECT_NE(opened[0].find("app=vexotresk"), std::string::npos) << opened[0];
    EXPECT_NE(opened[0].find("source=desktop_app"), std::string::npos) << opened[0];
}

// Edit overrides act only while no text field has focus; once one does, Undo, Redo and Copy go to
// the field whatever the overrides say, and Duplicate is disabled and refused even when triggered
// directly.
TEST_F(MainMenuTest, OverridesYieldToAFocusedField)
{
    int undone = 0;
    int duplicated = 0;
    int copied = 0;
    MenuArguments arguments;
    arguments.editOverrides = overrides([&](auto& o) {
        o.undo = [&] { ++undone; };
        o.canUndo = [] { return false; };
        o.redo = [] {};
        o.canRedo = [] { return false; };
        o.copy = [&] { ++copied; };
        o.duplicate = [&] { ++duplicated; };
    });
    const auto controller = make(arguments);
    MenuWindow host(*controller);
    QMenu* edit = topMenus(*controller)[1];

    host.button->setFocus();
    ASSERT_FALSE(VexoAppMenuController::isTextInputFocused());
    openMenu(edit);
    EXPECT_FALSE(find(edit, "Undo")->isEnabled()) << "canUndo decides without a field";
    EXPECT_FALSE(find(edit, "Redo")->isEnabled());
    QTest::keyClick(host.button, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied, 1) << "the override runs without a field";
    QTest::keyClick(host.button, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(duplicated, 1) << "and so does Duplicate";
    // Reset so the field half can show that Duplicate never runs there.
    duplicated = 0;

    host.field->setFocus();
    // Typing gives the field an undo history of its own, so Ctrl+Z has something to undo.
    QTest::keyClicks(host.field, "abc");
    ASSERT_TRUE(VexoAppMenuController::isTextInputFocused());
    openMenu(edit);
    EXPECT_TRUE(find(edit, "Undo")->isEnabled()) << "whatever canUndo says";
    EXPECT_TRUE(find(edit, "Redo")->isEnabled());
    QTest::keyClick(host.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(host.field->text(), "abc") << "the field's own typing is undone";
    EXPECT_EQ(undone, 0);
    // Redo restores the typed text, showing Ctrl+Shift+Z also went to the field.
    QTest::keyClick(host.field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(host.field->text(), "abc");
    QTest::keyClick(host.field, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(duplicated, 0) << "Duplicate yields to the field, as the other Edit items do";
    openMenu(edit);
    EXPECT_FALSE(find(edit, "Duplicate")->isEnabled());
    find(edit, "Duplicate")->trigger();
    EXPECT_EQ(duplicated, 0) << "nor does a stale enabled state let it through";
    host.field->setText("abc");
    host.field->selectAll();
    // Cleared first so that the clipboard text can only come from this Copy.
    QApplication::clipboard()->clear();
    find(edit, "Copy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "abc") << "Copy goes to the field";
    EXPECT_EQ(copied, 1);
}

// Shortcuts ask the providers again at each key press rather than using the state from the last
// opening. skipWhenEditingText, set for Rename, disables the item and blocks its shortcut while a
// text field has focus, and lets it run once focus leaves the field.
TEST_F(MainMenuTest, ShortcutsFollowTheValidationOfTheMoment)
{
    bool enabled = false;
    int fired = 0;
    int skipped = 0;
    MenuArguments arguments;
    arguments.fileMenuItems = {
        VexoMenuElement::item(fixed("Refresh"), "r", VexoModifierFlag::command, [&] { return enabled; }, {}, false,
                              [&] { ++fired; }),
        VexoMenuElement::item(fixed("Rename"), "e", VexoModifierFlag::command, {}, {}, true, [&] { ++skipped; }),
    };
    const auto controller = make(arguments);
    MenuWindow host(*controller);
    QMenu* file = topMenus(*controller)[1];
    host.button->setFocus();

    openMenu(file);
    EXPECT_FALSE(find(file, "Refresh")->isEnabled());
    QTest::keyClick(host.button, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(fired, 0);
    enabled = true; // after the menu last opened
    QTest::keyClick(host.button, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);
    enabled = false;
    QTest::keyClick(host.button, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(fired, 1);

    host.field->setFocus();
    openMenu(file);
    EXPECT_FALSE(find(file, "Rename")->isEnabled()) << "disabled while a field is edited";
    QTest::keyClick(host.field, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(skipped, 0);
    host.button->setFocus();
    QTest::keyClick(host.button, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(skipped, 1);
    openMenu(file);
    EXPECT_TRUE(find(file, "Rename")->isEnabled());

    // A stale enabled state never lets a click through either.
    host.field->setFocus();
    find(file, "Rename")->trigger();
    EXPECT_EQ(skipped, 1);
}

// Without overrides the Edit entries follow the focused QLineEdit: Undo needs typed text and Cut
// and Copy need a selection, while Paste and Select All are enabled for an empty field. Cut then
// Paste round-trips "hello" through the clipboard.
TEST_F(MainMenuTest, StandardEditEntriesFollowTheFocusedField)
{
    const auto controller = make();
    MenuWindow host(*controller);
    QMenu* edit = topMenus(*controller)[1];
    host.field->setFocus();
    openMenu(edit);
    EXPECT_FALSE(find(edit, "Undo")->isEnabled()) << "nothing to undo yet";
    EXPECT_FALSE(find(edit, "Copy")->isEnabled()) << "no selection";
    EXPECT_TRUE(find(edit, "Paste")->isEnabled());
    EXPECT_TRUE(find(edit, "Select All")->isEnabled());
    QTest::keyClicks(host.field, "hello");
    find(edit, "Select All")->trigger();
    openMenu(edit);
    EXPECT_TRUE(find(edit, "Undo")->isEnabled());
    EXPECT_TRUE(find(edit, "Cut")->isEnabled());
    find(edit, "Cut")->trigger();
    EXPECT_EQ(host.field->text(), "");
    find(edit, "Paste")->trigger();
    EXPECT_EQ(host.field->text(), "hello");
}

// Minimize acts on the active window and Show All restores it. Quit asks every window to close, so
// a widget whose closeEvent ignores the request stays visible.
TEST_F(MainMenuTest, WindowAndApplicationCommands)
{
    const auto controller = make();
    MenuWindow host(*controller);
    QMenu* window = controller->windowsMenu();
    openMenu(window);
    ASSERT_TRUE(find(window, "Minimize")->isEnabled());
    find(window, "Minimize")->trigger();
    EXPECT_TRUE(host.window.isMinimized());
    find(topMenus(*controller).front(), "Show All")->trigger();
    EXPECT_FALSE(host.window.isMinimized());

    // Quit closes through each window, which may refuse.
    struct Stubborn : QWidget {
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    } stubborn;
    stubborn.show();
    find(topMenus(*controller).front(), "Quit Vexo Tresk")->trigger();
    EXPECT_TRUE(stubborn.isVisible());
}

// Opens each top menu with the dark titlebar palette on the host window and text in the field,
// renders it onto a white image and saves a contact sheet PNG under VEXO_TEST_OUTPUT_DIR for
// inspection; the palette check shows that the menus take the window's palette.
TEST_F(MainMenuTest, ContactSheetOfTheMenus)
{
    MenuArguments arguments;
    arguments.onOpenSettings = [] {};
    arguments.fileMenuItems = {plainItem("New Window", [] {}, "n"), VexoMenuElement::divider(),
                               plainItem("Go to Folder…", [] {}, "G")};
    arguments.editOverrides = overrides([](auto& o) { o.duplicate = [] {}; });
    const auto controller = make(arguments);
    MenuWindow host(*controller);
    // The palette the window chrome gives a window: the menus take it too.
    host.window.setPalette(VexoUnifiedTitlebar::darkPalette());
    host.field->setFocus();
    QTest::keyClicks(host.field, "text");
    std::vector<vexo::test::SheetCell> cells;
    for (QMenu* menu : topMenus(*controller)) {
        EXPECT_EQ(menu->palette().color(QPalette::Window),
                  VexoUnifiedTitlebar::darkPalette().color(QPalette::Window));
        openMenu(menu);
        // Sizes the menu to its items before rendering, so the image matches its contents.
        menu->adjustSize();
        QImage picture(menu->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        menu->render(&picture);
        cells.push_back({picture, menu->title().replace("&&", "&")});
    }
    const QImage sheet = vexo::test::contactSheet(cells, 3, QColor(90, 92, 100), Qt::white, 300, 16);
    EXPECT_TRUE(sheet.save(QString(VEXO_TEST_OUTPUT_DIR) + "/main-menu-sheet.png"));
}

// A string title becomes a provider that returns it, and default-constructed overrides have every
// member empty.
TEST(VexoMenuElement, CustomMenuAndOverridesHoldWhatTheyAreGiven)
{
    const VexoCustomMenu fixedMenu("Vexora", {VexoMenuElement::divider()});
    EXPECT_EQ(fixedMenu.title()(), "Vexora");
    ASSERT_EQ(fixedMenu.elements().size(), 1u);
    EXPECT_EQ(fixedMenu.elements()[0].kind(), VexoMenuElement::Kind::divider);
    const VexoEditMenuOverrides none;
    EXPECT_FALSE(none.undo || none.canUndo || none.redo || none.canRedo || none.cut || none.copy || none.paste
                 || none.duplicate || none.selectAll);
}

// The language submenu against the real language preference, stored in a temporary config folder.
class LanguageSubmenuTest : public ::testing::Test {
protected:
    vexo::test::TestDir dir_;
    // XDG_CONFIG_HOME points into the temporary folder, so the stored language choice starts out
    // following the system and is written only there.
    EnvironmentOverride config_{"XDG_CONFIG_HOME", (dir_ / "config").c_str()};
    // LANGUAGE=de makes German the system language; the LC_ALL, LC_MESSAGES and LANG overrides get
    // nullptr, and the "System Language (Deutsch)" titles show that LANGUAGE alone decides.
    EnvironmentOverride languageList_{"LANGUAGE", "de"};
    EnvironmentOverride all_{"LC_ALL", nullptr};
    EnvironmentOverride messages_{"LC_MESSAGES", nullptr};
    EnvironmentOverride lang_{"LANG", nullptr};

    VexoLanguage current = VexoLanguage::en;
    std::vector<VexoLanguage> selected;

    // A fresh element at each call: its current provider reads the fixture's current, and its
    // select handler records the choice and applies it through VexoLanguages::setCurrent.
    VexoMenuElement element()
    {
        return VexoMenuElement::languageSubmenu([this] { return current; }, [this](VexoLanguage language) {
            selected.push_back(language);
            // An application that applies the choice to its own state.
            VexoLanguages::setCurrent(language);
        });
    }

    // Builds the submenu's items from scratch, so each call reflects the stored preference and
    // current at that moment.
    std::vector<std::string> entryTitles()
    {
        std::vector<std::string> out;
        for (const VexoMenuElement& entry : element().asSubmenu().items()) {
            out.push_back(entry.kind() == VexoMenuElement::Kind::divider ? "-" : entry.asItem().title());
        }
        return out;
    }

    std::vector<std::string> marked()
    {
        std::vector<std::string> out;
        for (const auto& title : entryTitles()) {
            // Marked entries carry the "✓ " prefix in their title.
            if (title.starts_with("✓ ")) {
                out.push_back(title);
            }
        }
        return out;
    }
};

// Layout: a system entry, a divider, then one entry per language in sortedCases order, 2 + kCount
// in all. While following the system only the system entry is marked, and its parentheses name the
// system language, German here. Titles follow current, so with current Turkish the system entry
// reads "Sistem Dili (Deutsch)".
TEST_F(LanguageSubmenuTest, MarksAndTheSystemEntry)
{
    ASSERT_TRUE(VexoLanguages::isFollowingSystem());
    current = VexoLanguage::de;
    auto all = entryTitles();
    ASSERT_EQ(all.size(), 2u + VexoLanguages::kCount);
    EXPECT_EQ(all[0], "✓ System Language (Deutsch)");
    EXPECT_EQ(all[1], "-");
    EXPECT_EQ(marked(), std::vector<std::string>{"✓ System Language (Deutsch)"})
        << "no language is marked while following the system, not even the system's own";
    const auto sorted = VexoLanguages::sortedCases();
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(all[i + 2], VexoLanguages::displayName(sorted[i]));
    }
    for (const VexoMenuElement& entry : element().asSubmenu().items()) {
        if (entry.kind() == VexoMenuElement::Kind::item) {
            // Language entries have no key, no providers and no text-field rule.
            EXPECT_TRUE(entry.asItem().keyEquivalent.empty());
            EXPECT_FALSE(entry.asItem().isEnabled || entry.asItem().isHidden || entry.asItem().skipWhenEditingText);
        }
    }

    // An explicit choice marks exactly that language, also when it is the system's.
    vexo::DefaultsStore::standard().set(VexoLanguages::defaultsKey, vexo::json::Value("de"));
    EXPECT_EQ(marked(), std::vector<std::string>{"✓ " + VexoLanguages::displayName(VexoLanguage::de)});
    EXPECT_EQ(entryTitles()[0], "System Language (Deutsch)");
    current = VexoLanguage::tr;
    vexo::DefaultsStore::standard().set(VexoLanguages::defaultsKey, vexo::json::Value("tr"));
    EXPECT_EQ(marked(), std::vector<std::string>{"✓ " + VexoLanguages::displayName(VexoLanguage::tr)});
    EXPECT_EQ(entryTitles()[0], "Sistem Dili (Deutsch)");
    EXPECT_EQ(element().asSubmenu().title(), "Dil");

    // A system whose languages the kit does not know shows English.
    EnvironmentOverride unknown("LANGUAGE", "xx");
    EXPECT_EQ(entryTitles()[0], "Sistem Dili (English)");
}

// Choosing a language calls onSelect with it and stores its code, and the menu shows the new title
// and mark only at its next opening. Choosing the system entry passes the system language, German,
// to onSelect, and the stored code stays "system" even though onSelect calls setCurrent.
TEST_F(LanguageSubmenuTest, ChoosingStoresTheChoiceAndShowsAtTheNextOpening)
{
    VexoAppMenuController controller("Vexo Tresk", [this] { return current; }, {}, {}, {}, std::nullopt,
                                     {VexoCustomMenu("Vexora", {element()})}, "w", VexoModifierFlag::command);
    // Index 2 is the Vexora menu (application menu, Edit, Vexora, then Window), and its first
    // action holds the language submenu.
    QMenu* menu = controller.mainMenu()->actions()[2]->menu()->actions()[0]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(shown(menu), "Language");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    auto entry = [&](const std::string& title) {
        QAction* action = find(menu, title);
        EXPECT_NE(action, nullptr) << title;
        return action;
    };

    entry("Türkçe (Turkish)")->trigger();
    EXPECT_EQ(selected, std::vector<VexoLanguage>{VexoLanguage::tr});
    EXPECT_EQ(VexoLanguages::storedPreferenceCode(), "tr");
    current = VexoLanguage::tr;
    openMenu(menu);
    EXPECT_EQ(shown(menu), "Dil");
    EXPECT_NE(find(menu, "✓ Türkçe (Turkish)"), nullptr);
    EXPECT_NE(find(menu, "Sistem Dili (Deutsch)"), nullptr);

    entry("Sistem Dili (Deutsch)")->trigger();
    EXPECT_EQ(selected.back(), VexoLanguage::de);
    EXPECT_EQ(VexoLanguages::storedPreferenceCode(), "system") << "onSelect's setCurrent does not store over it";
    EXPECT_TRUE(VexoLanguages::isFollowingSystem());
    current = VexoLanguage::de;
    openMenu(menu);
    EXPECT_NE(find(menu, "✓ System Language (Deutsch)"), nullptr) << "no German pack here: English texts";
    EXPECT_NE(find(menu, "Türkçe (Turkish)"), nullptr) << "the mark left Turkish";
}

} // namespace
