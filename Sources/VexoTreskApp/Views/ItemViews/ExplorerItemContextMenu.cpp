/*
 * Builds and shows the right-click menu for one file entry of a pane. attach makes a widget ask
 * the caller's entryAt for the entry under the clicked point and pops up a menu built for that
 * entry. makeMenu adds two kinds of items. Entry items act on the captured entry or its URL
 * directly. Selection items first make the entry's pane active and select the entry when it is not
 * already selected, then run the model's command on the selection. Which items appear depends on
 * whether the entry is a folder, lies inside an archive, or comes from recursive search results.
 */
#include "VexoTreskApp/Views/ItemViews/ExplorerItemContextMenu.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QWidget>

#include "VexoTreskApp/Helpers/ContextActionMenuItem.h"
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"

namespace vexo::app {

// The pane and the model are held by reference, and the menu's actions capture them by reference,
// so both must outlive any menu built here.
ExplorerItemContextMenu::ExplorerItemContextMenu(FileEntry entry, Pane& pane, StudioModel& viewModel)
    : entry_(std::move(entry))
    , pane_(pane)
    , viewModel_(viewModel)
{
}

// The pane is always focused. An existing selection that already holds the entry is kept, so a
// right click on one of several selected rows acts on all of them.
void ExplorerItemContextMenu::ensureSelected() const
{
    viewModel_.focusPane(pane_.id());
    if (pane_.selectedIDs().contains(entry_.id())) {
        return;
    }
    // Selects the entry alone and tells the pane's selection callback with the new primary entry.
    pane_.selectOnly(entry_.id());
}

QMenu* ExplorerItemContextMenu::makeMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    applyContextMenuStyle(*menu);
    StudioModel& vm = viewModel_;
    Pane& pane = pane_;
    // The selection actions run after makeMenu returns, and in attach the object is a temporary,
    // so they capture this copy rather than `this`.
    const ExplorerItemContextMenu self = *this;
    const auto add = [&](const std::string& title, std::function<void()> action) {
        return addContextItem(*menu, title, nullptr, std::move(action));
    };
    // Selection items run on the model's active pane, so they first make this entry's pane the active one.
    const auto addForSelection = [&](const std::string& title, std::function<void()> action) {
        return add(title, [self, run = std::move(action)] {
            self.ensureSelected();
            run();
        });
    };

    const bool inArchive = entry_.isVirtualArchiveEntry();
    const bool isFolder = entry_.isDirectory();
    add(vm.text("Open", "Aç"), [&vm, &pane, entry = entry_] { vm.openEntry(entry, pane); });
    // Shown only while the pane holds recursive search results, and never for entries inside an
    // archive.
    if (pane.recursiveSearchResults().has_value() && !inArchive) {
        add(vm.text("Open Enclosing Folder", "Bulunduğu Klasörü Aç"),
            [&pane, entry = entry_] { pane.revealEnclosingFolder(entry); });
    }
    if (isFolder && !inArchive) {
        add(vm.text("Open in New Tab", "Yeni Sekmede Aç"),
            [&pane, url = entry_.url()] { pane.addTab(VirtualLocation::local(url)); });
        add(vm.text("Open in Opposite Pane", "Karşı Panelde Aç"),
            [&vm, url = entry_.url()] { vm.openLocationInOppositePane(VirtualLocation::local(url)); });
        add(vm.text("Pin to Quick Access", "Hızlı Erişime Sabitle"),
            [&vm, url = entry_.url()] { vm.pinFolderToQuickAccess(url); });
    }
    // Quick Look and Quick Edit are left out for archive entries; Quick Edit is also left out for
    // folders.
    if (!inArchive) {
        addForSelection(vm.text("Quick Look (Space / F3)", "Hızlı Göz At (Boşluk / F3)"),
                        [&vm] { vm.triggerQuickLookForSelection(); });
        if (!isFolder) {
            addForSelection(vm.text("Quick Edit Text/Code (F4)", "Hızlı Metin/Kod Düzenle (F4)"),
                            [&vm] { vm.openQuickEditorForSelection(); });
        }
    }
    menu->addSeparator();

    addForSelection(vm.text("Cut (Ctrl+X)", "Kes (Ctrl+X)"), [&vm] { vm.cutSelected(); });
    addForSelection(vm.text("Copy (Ctrl+C)", "Kopyala (Ctrl+C)"), [&vm] { vm.copySelected(); });
    // The copy and move items for the other pane appear only when the model names a target
    // opposite pane.
    if (vm.targetOppositePane() != nullptr) {
        addForSelection(vm.text("Copy to Other Pane (F5)", "Diğer Panele Kopyala (F5)"),
                        [&vm] { vm.copySelectedToOtherPane(); });
        addForSelection(vm.text("Move to Other Pane (F6)", "Diğer Panele Taşı (F6)"),
                        [&vm] { vm.moveSelectedToOtherPane(); });
    }
    menu->addSeparator();

    addForSelection(vm.text("Rename (F2)", "Yeniden Adlandır (F2)"), [&vm] { vm.beginInlineRenameForSelection(); });
    addForSelection(vm.text("Duplicate (Reflink Clone)", "Çoğalt (Reflink Klon)"), [&vm] { vm.duplicateSelected(); });
    addForSelection(vm.text("Create Symlink Here (ln -s)", "Burada Sembolik Bağ Oluştur"),
                    [&vm] { vm.createSymlinkForSelection(false); });
    addForSelection(vm.text("Add to Drop Shelf", "Dosya Rafına Ekle"), [&vm] { vm.addSelectionToShelf(); });
    addForSelection(vm.text("Copy as Path (Ctrl+Shift+C)", "Yol Olarak Kopyala (Ctrl+Shift+C)"),
                    [&vm] { vm.copySelectedPaths(false); });
    addForSelection(vm.text("Compress as .zip", ".zip Olarak Sıkıştır"),
                    [&vm] { vm.compressSelection(ArchiveFormat::zip); });
    const std::optional<std::string> folder = pane.currentLocalDirectory();
    // Needs both an archive that can be browsed and a local folder for the pane. The folder is
    // copied into the action, so extraction goes to the folder shown when the menu was built.
    if (entry_.isBrowsableArchive() && folder.has_value()) {
        add(vm.text("Extract to Subfolder", "Klasöre Çıkar"),
            [&vm, archive = entry_.url(), into = *folder] { vm.extractArchiveToSubfolder(archive, into); });
    }
    menu->addSeparator();

    addForSelection(vm.text("Properties (Alt+Return)", "Özellikler (Alt+Return)"), [&vm] { vm.openPropertiesSheet(); });
    // addContextItem returns the new item, which both delete items dereference to mark it
    // destructive.
    markDestructive(*addForSelection(vm.text("Delete (Move to Trash)", "Sil (Çöp'e Taşı)"), [&vm] { vm.trashSelected(); }));
    markDestructive(*addForSelection(vm.text("Delete Permanently (Ctrl+Shift+Backspace)",
                                             "Kalıcı Olarak Sil (Ctrl+Shift+Backspace)"),
                                     [&vm] { vm.deletePermanentlySelected(); }));
    return menu;
}

void ExplorerItemContextMenu::popUp(const QPoint& globalPosition, QWidget* parent) const
{
    popUpContextMenu(makeMenu(parent), globalPosition);
}

void ExplorerItemContextMenu::attach(QWidget& view, Pane& pane, StudioModel& viewModel, EntryAtPoint entryAt)
{
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view,
                     [&view, &pane, &viewModel, entryAt = std::move(entryAt)](const QPoint& point) {
                         // When entryAt finds no entry at the point, no menu opens.
                         std::optional<FileEntry> entry = entryAt(point);
                         if (!entry.has_value()) {
                             return;
                         }
                         // A scroll area reports the point in its viewport's coordinates.
                         const auto* area = qobject_cast<const QAbstractScrollArea*>(&view);
                         const QWidget* origin = area != nullptr ? area->viewport() : &view;
                         // The temporary only builds and shows the menu. The menu is parented to
                         // the view, and its actions hold their own copy of the object.
                         ExplorerItemContextMenu(std::move(*entry), pane, viewModel)
                             .popUp(origin->mapToGlobal(point), &view);
                     });
}

} // namespace vexo::app
