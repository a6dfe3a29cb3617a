/*
 * Builds the menu bar's description from the studio view model: the File items, the "View & Panes"
 * and "Tools" menus, the Edit overrides and the Settings action. ItemMaker gives every item a
 * title provider that reads the model's language each time it is asked, and can wrap an action so
 * the studio window is brought forward before it runs. Every action and enabled check captures a
 * raw pointer to the model, so the model has to outlive the description and any controller made
 * from it. makeController hands the finished description to the kit's menu controller.
 */
#include "VexoTreskApp/App/TreskMainMenu.h"

#include <string>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoAppKitMainMenu.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app::TreskMainMenu {

using vexo::viewmodel::BottomDrawerTab;
using vexo::viewmodel::TreskPaneState;
using vexo::viewmodel::TreskStudioViewModel;

namespace {

// The three modifier combinations used by the items below; several keys appear twice, told apart
// only by their modifiers, as "t" for New Tab and Reopen Closed Tab.
constexpr VexoModifierFlags kCommand = VexoModifierFlag::command;
constexpr VexoModifierFlags kShiftCommand = VexoModifierFlag::shift | VexoModifierFlag::command;
constexpr VexoModifierFlags kOptionCommand = VexoModifierFlag::option | VexoModifierFlag::command;
// Backspace, which the menu shows as its key.
const std::string kBackspace = "\b";

// Both texts point to string literals, so a copy held in a title provider stays valid for the
// whole run.
struct Texts {
    const char* en;
    const char* tr;
};

// Builds items whose titles follow the model's language and whose window-first actions front the window.
class ItemMaker {
public:
    // The maker is a local of describe; each action and title it builds holds its own copies of
    // what it needs, so none depends on the maker after describe returns.
    ItemMaker(TreskStudioViewModel& model, std::function<void()> openStudioWindow)
        : model_(model), openStudioWindow_(std::move(openStudioWindow))
    {
    }

    VexoTextProvider title(Texts texts) const
    {
        // A pointer rather than the reference is captured so the provider can be copied freely; it
        // reads the language at each call, so titles follow a change of language without being
        // rebuilt.
        TreskStudioViewModel* model = &model_;
        return [model, texts] { return vexoText(texts.en, texts.tr, model->settings->language); };
    }

    VexoMenuElement item(Texts texts, std::string key, VexoModifierFlags modifiers, std::function<void()> action,
                         VexoBoolProvider isEnabled = {}, bool skipWhenEditingText = false) const
    {
        // Only the title, key, modifiers, enabled check, text-editing flag and action vary here;
        // an empty isEnabled is passed on unchanged.
        return VexoMenuElement::item(title(texts), std::move(key), modifiers, std::move(isEnabled), {},
                                     skipWhenEditingText, std::move(action));
    }

    // The studio window comes forward first, then the operation runs.
    std::function<void()> windowFirst(std::function<void()> action) const
    {
        // The window opener is copied into each wrapper, so the wrapper still works after the
        // maker is gone.
        return [open = openStudioWindow_, action = std::move(action)] {
            // With an empty opener the wrapper just runs the action.
            if (open) {
                open();
            }
            action();
        };
    }

private:
    TreskStudioViewModel& model_;
    std::function<void()> openStudioWindow_;
};

std::vector<VexoMenuElement> fileItems(TreskStudioViewModel& m, const ItemMaker& make)
{
    // The item lambdas capture this pointer by value; they stay bound to this model for as long as
    // the menu holds them.
    TreskStudioViewModel* model = &m;
    return {
        make.item({"New Tab", "Yeni Sekme"}, "t", kCommand, make.windowFirst([model] {
            // The new tab opens at the active pane's current location, so it starts as a copy of
            // where the user is.
            TreskPaneState& pane = model->activePane();
            pane.addTab(pane.currentLocation());
        })),
        make.item({"Reopen Closed Tab", "Kapatılan Sekmeyi Geri Aç"}, "t", kShiftCommand,
                  [model] { model->reopenLastClosedTab(); }, [model] { return !model->closedTabs->empty(); }),
        VexoMenuElement::divider(),
        make.item({"New Folder", "Yeni Klasör"}, "n", kShiftCommand,
                  // The name is the one of the language in force when the item is chosen.
                  [model] { model->createNewFolder(model->text("New Folder", "Yeni Klasör")); }),
        make.item({"New File From Template…", "Şablondan Yeni Dosya…"}, "n", kOptionCommand,
                  make.windowFirst([model] { model->showNewFileSheet = true; })),
        VexoMenuElement::divider(),
        make.item({"Batch Rename…", "Toplu Adlandır…"}, "r", kShiftCommand,
                  make.windowFirst([model] { model->openBatchRenameSheet(); })),
        make.item({"Add Selection to Drop Shelf", "Seçiliyi Dosya Rafına Ekle"}, "s", kShiftCommand,
                  [model] { model->addSelectionToShelf(); }),
        make.item({"Copy POSIX Path", "Dosya Yolunu Kopyala"}, "c", kShiftCommand,
                  [model] { model->copySelectedPaths(false); }),
        make.item({"Quick Jump Palette…", "Hızlı Atlama Paleti…"}, "k", kCommand,
                  make.windowFirst([model] { model->showQuickJumpSheet = true; })),
        make.item({"Connect to Network Server…", "Ağ Sunucusuna Bağlan…"}, "k", kShiftCommand,
                  make.windowFirst([model] { model->showConnectServerSheet = true; })),
        make.item({"Analyze Active Folder Disk Usage", "Aktif Klasör Disk Kullanımını Analiz Et"}, "u",
                  kOptionCommand, make.windowFirst([model] { model->analyzeActiveFolderDiskUsage(); })),
        make.item({"Quick Edit Selected File (F4)", "Seçili Dosyayı Hızlı Düzenle (F4)"}, "e", kOptionCommand,
                  make.windowFirst([model] { model->openQuickEditorForSelection(); })),
        make.item({"Properties / Get Info…", "Özellikler / Bilgi Ver…"}, "i", kCommand,
                  make.windowFirst([model] { model->openPropertiesSheet(); })),
        make.item({"Invert Selection", "Seçimi Ters Çevir"}, "i", kShiftCommand,
                  [model] { model->activePane().invertSelection(); }),
        make.item({"Select by Wildcard Pattern…", "Desene Göre Seç… (*.png)"}, "a", kOptionCommand,
                  make.windowFirst([model] { model->showSelectPatternSheet = true; })),
        VexoMenuElement::divider(),
        // Ctrl+Backspace deletes a word in every text field here: while one is edited the key stays its own.
        make.item({"Move to Trash", "Çöp Kutusu'na Taşı"}, kBackspace, kCommand, [model] { model->trashSelected(); },
                  {}, true),
        make.item({"Delete Permanently…", "Kalıcı Olarak Sil…"}, kBackspace, kShiftCommand,
                  [model] { model->deletePermanentlySelected(); }, {}, true),
    };
}

std::vector<VexoMenuElement> viewItems(TreskStudioViewModel& m, const ItemMaker& make)
{
    TreskStudioViewModel* model = &m;
    // A factory: each call returns an action bound to one mode, so layout(PaneLayoutMode::quad) is
    // the action for the "4" key.
    const auto layout = [model](PaneLayoutMode mode) { return [model, mode] { model->setLayoutMode(mode); }; };
    // Shared by two items, so either key flips the same flag: it reads the current value and
    // stores its negation.
    const auto toggleInspector = [model] { model->showInspector = !*model->showInspector; };
    return {
        make.item({"Single Pane", "Tek Panel"}, "1", kCommand, layout(PaneLayoutMode::single)),
        make.item({"Dual Horizontal Panes", "Çift Panel (Yan Yana)"}, "2", kCommand,
                  layout(PaneLayoutMode::dualHorizontal)),
        make.item({"Dual Vertical Panes", "Çift Panel (Üst/Alt)"}, "3", kCommand, layout(PaneLayoutMode::dualVertical)),
        make.item({"Quad 2×2 Panes", "Dörtlü 2×2 Panel"}, "4", kCommand, layout(PaneLayoutMode::quad)),
        VexoMenuElement::divider(),
        make.item({"This PC Overview", "Bu Bilgisayar Özeti"}, "h", kShiftCommand,
                  [model] {
                      // After the active pane moves to This PC, the live tile is published again.
                      model->activePane().navigate(VirtualLocation::thisPC(), true);
                      model->publishLiveTile();
                  }),
        make.item({"Toggle Item Checkboxes", "Seçim Kutucuklarını Aç/Kapa"}, "", kCommand,
                  [model] { model->toggleItemCheckboxes(); }),
        // Ctrl+H is the hidden-files key of Linux file managers.
        make.item({"Toggle Hidden Files", "Gizli Dosyaları Aç/Kapa"}, ".", kShiftCommand,
                  [model] { model->toggleHiddenFiles(); })
            .withAlternateKey("h", kCommand),
        make.item({"Edit Active Path Bar", "Aktif Yol Çubuğunu Düzenle"}, "l", kCommand,
                  [model] {
                      TreskPaneState& pane = model->activePane();
                      // The field is filled with the current location's display path before edit
                      // mode turns on, so it opens on the path being shown.
                      pane.setEditablePathText(pane.currentLocation().displayPath());
                      pane.setEditingPath(true);
                  })
            .withAlternateKey("d", VexoModifierFlag::option),
        make.item({"Search Folder & Subfolders", "Klasörde ve Alt Klasörlerde Ara"}, "f", kCommand,
                  [model] { model->activePane().requestSearchFocus(); }),
        make.item({"Toggle Preview / Inspector Pane (Alt+P)", "Önizleme / Müfettiş Paneli (Alt+P)"}, "p",
                  VexoModifierFlag::option, toggleInspector),
        make.item({"Toggle Inspector Panel", "Müfettiş Panelini Aç/Kapa"}, "i", kOptionCommand, toggleInspector),
        // Ctrl+`: Meta+` belongs to the desktop shell (it switches an application's windows).
        make.item({"Toggle Embedded Terminal", "Gömülü Terminali Aç/Kapa"}, "`", kCommand,
                  [model] {
                      // The item closes the drawer only while it shows the terminal; if the drawer
                      // is open on another tab, it switches to the terminal instead.
                      if (*model->showBottomDrawer && *model->bottomDrawerTab == BottomDrawerTab::terminal) {
                          model->showBottomDrawer = false;
                          return;
                      }
                      // The tab is set before the drawer is shown, so the drawer opens straight on
                      // the terminal.
                      model->bottomDrawerTab = BottomDrawerTab::terminal;
                      model->showBottomDrawer = true;
                  }),
    };
}

std::vector<VexoMenuElement> toolItems(TreskStudioViewModel& m, const ItemMaker& make)
{
    TreskStudioViewModel* model = &m;
    // Only the comparison sheet needs the window forward; the other tools act on the model
    // directly.
    return {
        make.item({"Compare & Sync Panes…", "Panelleri Karşılaştır & Eşitle…"}, "d", kOptionCommand,
                  make.windowFirst([model] { model->openDirectoryDiffSheet(); })),
        // No key: Alt+Ctrl+U already analyses the disk usage, and the File menu's item would always win it.
        make.item({"Swap Panes", "Panelleri Yer Değiştir"}, "", kCommand, [model] { model->swapPanes(); }),
        make.item({"Calculate Recursive Folder Sizes", "Klasör Boyutlarını Hesapla"}, "s", kOptionCommand,
                  [model] { model->activePane().calculateFolderSizesNow(); }),
        make.item({"Find Duplicates in Active Folder", "Aktif Klasörde Kopyaları Bul"}, "", kCommand,
                  [model] { model->scanDuplicatesInActiveFolder(true); }),
        make.item({"Clean .DS_Store & ._* Junk", ".DS_Store & ._* Temizle"}, "", kCommand,
                  [model] { model->cleanDSStoreInActiveFolder(); }),
        VexoMenuElement::divider(),
        make.item({"Go Back", "Geri Git"}, "[", kCommand, [model] { model->activePane().goBack(); }),
        make.item({"Go Forward", "İleri Git"}, "]", kCommand, [model] { model->activePane().goForward(); }),
        make.item({"Reload Active Pane", "Aktif Paneli Yenile"}, "r", kCommand, [model] { model->activePane().reload(); }),
    };
}

} // namespace

// Fills the description in a fixed order: the Settings action, the File list, then the custom
// menus and the Edit overrides.
TreskMainMenuDescription describe(TreskStudioViewModel& m, std::function<void()> openStudioWindow)
{
    TreskStudioViewModel* model = &m;
    // openStudioWindow is moved into the maker, which copies it into every window-first wrapper it
    // builds.
    const ItemMaker make(m, std::move(openStudioWindow));
    TreskMainMenuDescription description;
    // Settings shows a sheet, so the window comes forward first.
    description.onOpenSettings = make.windowFirst([model] { model->showSettingsSheet = true; });
    description.fileMenuItems = fileItems(m, make);
    // The custom menus appear in the order they are added: "View & Panes", then "Tools"; their
    // titles follow the language like the items do.
    description.customMenus.emplace_back(make.title({"View & Panes", "Görünüm & Paneller"}), viewItems(m, make));
    description.customMenus.emplace_back(make.title({"Tools", "Araçlar"}), toolItems(m, make));

    // The Edit actions go to the model directly, without bringing the window forward.
    VexoEditMenuOverrides& edit = description.editOverrides;
    edit.undo = [model] { model->performUndo(); };
    // Undo and Redo are enabled only while their stacks hold something.
    edit.canUndo = [model] { return !model->undoStack->empty(); };
    edit.redo = [model] { model->performRedo(); };
    edit.canRedo = [model] { return !model->redoStack->empty(); };
    edit.cut = [model] { model->cutSelected(); };
    edit.copy = [model] { model->copySelected(); };
    edit.paste = [model] { model->pasteIntoActivePane(); };
    edit.duplicate = [model] { model->duplicateSelected(); };
    edit.selectAll = [model] { model->activePane().selectAll(); };
    return description;
}

// The controller gets the language as a provider, so it reads the model's language whenever titles
// are refreshed; Close Window uses the "w" key with the command modifier.
std::unique_ptr<VexoAppMenuController> makeController(TreskStudioViewModel& m,
                                                      const TreskMainMenuDescription& description)
{
    TreskStudioViewModel* model = &m;
    return std::make_unique<VexoAppMenuController>(
        kAppName, [model] { return model->settings->language; }, VexoTextProvider(), description.onOpenSettings,
        description.fileMenuItems, description.editOverrides, description.customMenus, kCloseWindowKey,
        VexoModifierFlag::command);
}

} // namespace vexo::app::TreskMainMenu
