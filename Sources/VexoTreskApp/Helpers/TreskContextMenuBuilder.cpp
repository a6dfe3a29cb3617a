/*
 * Builds the right-click menu of a file pane, with labels in English or Turkish through the view
 * model. An empty selection gets paste, view, sort, group and creation items. Otherwise the
 * selection gets open, clipboard, transfer, rename, archive, tag and delete items. Each item's
 * lambda calls back into the view model or the pane by reference, so both must outlive the menu.
 * The Open With and sibling-app submenus open with a disabled placeholder and are filled when an
 * asynchronous lookup answers, guarded by QPointer in case the menu is gone by then.
 */
#include "VexoTreskApp/Helpers/TreskContextMenuBuilder.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

#include "VexoKit/Platform/DesktopLauncher.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoTreskApp/Helpers/ContextActionMenuItem.h"
#include "VexoTreskApp/Helpers/ContextMenuLookups.h"
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"

namespace vexo::app {

using vexo::viewmodel::BottomDrawerTab;

namespace {

// Side, in pixels, of the themed icons rendered for Open With entries.
constexpr int kOpenWithIconSize = 16;

QIcon openWithIcon(const OpenWithChoice& choice)
{
    // A ready image from the lookup wins. Otherwise the first theme name Qt resolves is used,
    // rendered once at 16 px. A themed icon that yields no pixmap ends the search with an empty
    // icon instead of trying later names.
    if (!choice.iconImage.isNull()) {
        return QIcon(QPixmap::fromImage(choice.iconImage));
    }
    for (const std::string& name : choice.iconThemeNames) {
        const QIcon themed = QIcon::fromTheme(QString::fromStdString(name));
        if (!themed.isNull()) {
            const QPixmap pixmap = themed.pixmap(kOpenWithIconSize, kOpenWithIconSize);
            return pixmap.isNull() ? QIcon() : QIcon(pixmap);
        }
    }
    return QIcon();
}

// The entry a submenu shows until the desktop's answer fills it.
void showLooking(QMenu& submenu, const std::string& text)
{
    QAction* looking = submenu.addAction(QString::fromStdString(text));
    looking->setObjectName(QStringLiteral("lookingUp"));
    // Disabled, so choosing it does nothing while the lookup runs.
    looking->setEnabled(false);
}

void fillOpenWith(QMenu& submenu, QAction& row, const std::vector<OpenWithChoice>& applications,
                  const std::vector<std::string>& urls)
{
    // Clearing drops the placeholder before the answer's entries go in.
    submenu.clear();
    // No registered application: the row is left out, as if the menu had been built with the answer.
    row.setVisible(!applications.empty());
    for (const OpenWithChoice& application : applications) {
        auto* item = new ContextActionMenuItem(QString::fromStdString(application.name), &submenu);
        // The desktop file path and the URL list are captured by value, so the action keeps its
        // own copy whatever the selection later becomes. An empty list launches nothing.
        QObject::connect(item, &QAction::triggered, item, [desktopFile = application.desktopFilePath, urls] {
            if (!urls.empty()) {
                // A failed launch is not reported, as the desktop's own Open With does not.
                vexo::desktop::launchDesktopEntry(desktopFile, urls, true);
            }
        });
        item->setIcon(openWithIcon(application));
        submenu.addAction(item);
    }
}

void fillSiblingApps(QMenu& submenu, const std::vector<VexoSuiteApp>& apps, const FileEntry& first,
                     TreskContextMenuBuilder::StudioModel& viewModel)
{
    submenu.clear();
    // Each sibling app opens only the first selected entry, whatever the rest of the selection is.
    for (const VexoSuiteApp app : apps) {
        auto* item = new ContextActionMenuItem(QString::fromStdString(rawValue(app)), &submenu);
        QObject::connect(item, &QAction::triggered, item,
                         [&viewModel, app, url = first.url()] { viewModel.openInSiblingApp(app, url); });
        submenu.addAction(item);
    }
}

} // namespace

QMenu* TreskContextMenuBuilder::buildMenu(Pane& pane, StudioModel& viewModel, int row, QWidget* parent)
{
    // Which row was under the pointer does not matter: the caller has already made it the selection.
    static_cast<void>(row);
    // The clicked pane is made active first, so the commands below that work on the active pane
    // work on this one.
    viewModel.focusPane(pane.id());
    // Parented to parent, so it is deleted with it if the caller never deletes it.
    auto* menu = new QMenu(parent);
    const Entries selected = pane.selectedEntries();
    // No selection means the click landed on empty space, which gets pasting plus the folder-level
    // items.
    if (selected.empty()) {
        addContextItem(*menu, viewModel.text("Paste Here (Ctrl+V)", "Buraya Yapıştır (Ctrl+V)"), "doc.on.clipboard",
                       [&viewModel] { viewModel.pasteIntoActivePane(); });
        appendEmptySpaceExplorerItems(*menu, pane, viewModel);
    } else {
        appendRowItems(*menu, pane, viewModel, selected);
    }
    return menu;
}

void TreskContextMenuBuilder::appendRowItems(QMenu& menu, Pane& pane, StudioModel& viewModel,
                                             const Entries& selected)
{
    StudioModel& vm = viewModel;
    // Which items appear depends on the first entry alone: a folder, or an entry inside an
    // archive, changes the menu even when the rest of the selection differs.
    const FileEntry first = selected.front();
    const bool inArchive = first.isVirtualArchiveEntry();
    const bool isFolder = first.isDirectory();
    // Open With, Quick Look and Quick Edit are offered only for real files outside an archive.
    const bool wantsOpenWith = !isFolder && !inArchive;
    QMenu* openWith = nullptr;
    QAction* openWithRow = nullptr;
    QMenu* siblings = nullptr;
    // One placeholder text serves both submenus.
    const std::string looking = vm.text("Looking…", "Aranıyor…");
    addContextItem(menu, vm.text("Open", "Aç"), "arrow.up.right.square",
                   [&vm, &pane, first] { vm.openEntry(first, pane); });
    // Offered only while the pane shows recursive search results, where an entry's folder can
    // differ from the pane's.
    if (pane.recursiveSearchResults().has_value() && !inArchive) {
        addContextItem(menu, vm.text("Open Enclosing Folder", "Bulunduğu Klasörü Aç"), "folder.fill.badge.plus",
                       [&pane, first] { pane.revealEnclosingFolder(first); });
    }
    if (isFolder && !inArchive) {
        addContextItem(menu, vm.text("Open in New Tab", "Yeni Sekmede Aç"), "plus.square.on.square",
                       [&pane, url = first.url()] { pane.addTab(VirtualLocation::local(url)); });
        addContextItem(menu, vm.text("Open in Opposite Pane", "Karşı Panelde Aç"), "rectangle.split.2x1",
                       [&vm, url = first.url()] { vm.openLocationInOppositePane(VirtualLocation::local(url)); });
        addContextItem(menu, vm.text("Pin to Quick Access", "Hızlı Erişime Sabitle"), "pin.fill",
                       [&vm, url = first.url()] { vm.pinFolderToQuickAccess(url); });
    }
    if (wantsOpenWith) {
        openWith = makeContextSubmenu(menu, vm.text("Open With", "Birlikte Aç"), "app.dashed");
        showLooking(*openWith, looking);
        // The returned action is kept so fillOpenWith can hide the whole row when no application
        // answers.
        openWithRow = menu.addMenu(openWith);
        addContextItem(menu, vm.text("Quick Look (Space / F3)", "Hızlı Göz At (Boşluk / F3)"), "eye",
                       [&vm] { vm.triggerQuickLookForSelection(); });
        addContextItem(menu, vm.text("Quick Edit Text/Code (F4)", "Hızlı Metin/Kod Düzenle (F4)"),
                       "doc.text.magnifyingglass", [&vm] { vm.openQuickEditorForSelection(); });
    }
    menu.addSeparator();

    addContextItem(menu, vm.text("Cut (Ctrl+X)", "Kes (Ctrl+X)"), "scissors", [&vm] { vm.cutSelected(); });
    addContextItem(menu, vm.text("Copy (Ctrl+C)", "Kopyala (Ctrl+C)"), "doc.on.doc", [&vm] { vm.copySelected(); });
    addContextItem(menu, vm.text("Paste Here (Ctrl+V)", "Buraya Yapıştır (Ctrl+V)"), "doc.on.clipboard",
                   [&vm] { vm.pasteIntoActivePane(); });

    // Null when there is no opposite pane; then the F5/F6 items and the opposite-pane symlink are
    // left out.
    const viewmodel::TreskPaneState* opposite = vm.targetOppositePane();
    if (opposite != nullptr) {
        menu.addSeparator();
        addContextItem(menu, vm.text("Copy to Other Pane (F5)", "Diğer Panele Kopyala (F5)"),
                       "arrow.right.doc.on.clipboard", [&vm] { vm.copySelectedToOtherPane(); });
        addContextItem(menu, vm.text("Move to Other Pane (F6)", "Diğer Panele Taşı (F6)"), "arrow.right.circle",
                       [&vm] { vm.moveSelectedToOtherPane(); });
    }
    menu.addSeparator();

    addContextItem(menu, vm.text("Rename (F2)", "Yeniden Adlandır (F2)"), "pencil",
                   [&vm] { vm.beginInlineRenameForSelection(); });
    addContextItem(menu, vm.text("Duplicate (Reflink Clone)", "Çoğalt (Reflink Klon)"), "plus.square.on.square",
                   [&vm] { vm.duplicateSelected(); });
    addContextItem(menu, vm.text("Create Symlink Here (ln -s)", "Burada Sembolik Bağ Oluştur"), "link.badge.plus",
                   [&vm] { vm.createSymlinkForSelection(false); });
    // The opposite pane must also show a local directory before a symlink can be made there.
    if (opposite != nullptr && opposite->currentLocalDirectory().has_value()) {
        addContextItem(menu, vm.text("Create Symlink in Opposite Pane", "Karşı Panelde Sembolik Bağ Oluştur"),
                       "arrow.triangle.turn.up.right.diamond", [&vm] { vm.createSymlinkForSelection(true); });
    }
    addContextItem(menu, vm.text("Batch Rename… (Ctrl+Shift+R)", "Toplu Adlandır… (Ctrl+Shift+R)"),
                   "textformat.abc.dottedunderline", [&vm] { vm.openBatchRenameSheet(); });
    // The Send To, Archive and Tags submenus come from shared builders and are added through the
    // actions those builders return.
    menu.addAction(buildSendToSubmenu(menu, selected, vm));
    addContextItem(menu, vm.text("Share…", "Paylaş…"), "square.and.arrow.up", [&vm] { vm.shareSelectedItems(); });
    menu.addSeparator();

    addContextItem(menu, vm.text("Copy as Path (Ctrl+Shift+C)", "Yol Olarak Kopyala (Ctrl+Shift+C)"), "link",
                   [&vm] { vm.copySelectedPaths(false); });
    addContextItem(menu, vm.text("Copy Shell-Quoted Path", "Terminal Yolu Kopyala"), "terminal",
                   [&vm] { vm.copySelectedPaths(true); });
    menu.addAction(buildArchiveSubmenu(menu, selected, pane, vm));
    menu.addAction(buildTagsSubmenu(menu, selected, vm));
    if (!inArchive) {
        // Skipped for entries inside an archive.
        siblings = makeContextSubmenu(menu, vm.text("Open in Vexora Suite", "Vexora Uygulamasında Aç"),
                                      "square.grid.2x2");
        showLooking(*siblings, looking);
        menu.addMenu(siblings);
    }
    menu.addSeparator();

    addContextItem(menu, vm.text("Properties (Alt+Return)", "Özellikler (Alt+Return)"), "info.circle",
                   [&vm] { vm.openPropertiesSheet(); });
    addContextItem(menu, vm.text("Reveal in File Manager", "Dosya Yöneticisinde Göster"), "macwindow",
                   [&vm] { vm.openInAppleFinder(); });
    addContextItem(menu, vm.text("Delete (Move to Trash)", "Sil (Çöp Kutusu'na Taşı)"), "trash",
                   [&vm] { vm.trashSelected(); });
    addContextItem(menu, vm.text("Delete Permanently (Ctrl+Shift+Backspace)", "Kalıcı Olarak Sil (Ctrl+Shift+Backspace)"),
                   "trash.slash", [&vm] { vm.deletePermanentlySelected(); });

    // With no submenu to fill, no lookup is started.
    if (openWith == nullptr && siblings == nullptr) {
        return;
    }
    // The menu opens now; what the desktop knows about the entry fills in when it answers.
    std::vector<std::string> urls;
    // Open With launches every selected entry's URL, not only the first.
    urls.reserve(selected.size());
    for (const FileEntry& entry : selected) {
        urls.push_back(entry.url());
    }
    // The app limit is 0 when there is no Open With submenu, and the sibling lookup runs only if
    // that submenu exists. The work goes to the runtime's lanes and executor, with the menu as
    // context. The submenus and the row are held through QPointer because the menu can be closed
    // and deleted before the answer arrives.
    lookUpForContextMenuLater(
        first, wantsOpenWith ? kOpenWithLimit : 0, siblings != nullptr, *vm.runtime().lanes, vm.runtime().executor,
        &menu,
        [openWith = QPointer<QMenu>(openWith), openWithRow = QPointer<QAction>(openWithRow),
         siblings = QPointer<QMenu>(siblings), urls = std::move(urls), first, &vm](ContextMenuLookups found) {
            // Each submenu is filled only if it still exists; Open With needs its row as well.
            if (openWith && openWithRow) {
                fillOpenWith(*openWith, *openWithRow, found.openWith, urls);
            }
            if (siblings) {
                fillSiblingApps(*siblings, found.siblingApps, first, vm);
            }
        });
}

void TreskContextMenuBuilder::appendEmptySpaceExplorerItems(QMenu& menu, Pane& pane, StudioModel& viewModel)
{
    StudioModel& vm = viewModel;
    // The language, read once here, picks the enum labels for all three submenus.
    const VexoLanguage language = vm.settings->language;

    QMenu* view = makeContextSubmenu(menu, vm.text("View", "Görünüm"), "eye");
    // One entry per enum value, in the order of its raw-value table.
    for (const auto& [preset, raw] : RawValueTable<ExplorerViewPreset>::entries) {
        addContextItem(*view, label(preset, language), nullptr,
                       [&vm, chosen = preset] { vm.applyExplorerViewPreset(chosen); });
    }
    menu.addMenu(view);

    // Sorting acts on the pane that was clicked; choosing its current field again reverses the order.
    QMenu* sort = makeContextSubmenu(menu, vm.text("Sort by", "Sıralama ölçütü"), "arrow.up.arrow.down");
    for (const auto& [field, raw] : RawValueTable<SortField>::entries) {
        addContextItem(*sort, label(field, language), nullptr, [&pane, chosen = field] { pane.updateSort(chosen, true); });
    }
    menu.addMenu(sort);

    QMenu* group = makeContextSubmenu(menu, vm.text("Group by", "Gruplama ölçütü"), "rectangle.3.group");
    for (const auto& [mode, raw] : RawValueTable<ExplorerGroupBy>::entries) {
        // Grouping changes the active pane, which buildMenu made the clicked one. The choice is
        // also stored as defaultGroupBy and persisted.
        addContextItem(*group, label(mode, language), nullptr, [&vm, chosen = mode] {
            vm.activePane().updateGroupBy(chosen);
            vm.settings.modify([chosen](TreskSettings& settings) { settings.defaultGroupBy = chosen; });
            vm.persistState();
        });
    }
    menu.addMenu(group);

    addContextItem(menu, vm.text("Refresh (Ctrl+R)", "Yenile (Ctrl+R)"), "arrow.clockwise",
                   [&vm] { vm.activePane().reload(); });
    menu.addSeparator();

    QMenu* creating = makeContextSubmenu(menu, vm.text("New", "Yeni"), "plus.circle");
    addContextItem(*creating, vm.text("Folder", "Klasör"), nullptr,
                   [&vm] { vm.createNewFolder(vm.text("New Folder", "Yeni Klasör")); });
    creating->addSeparator();
    for (const FileTemplate& fileTemplate : FileTemplate::builtInTemplates()) {
        // Each label is the name plus the extension, so a template named Note with extension txt
        // shows as "Note (.txt)".
        auto* item = new ContextActionMenuItem(
            QString::fromStdString(fileTemplate.name() + " (." + fileTemplate.fileExtension() + ")"), creating);
        QObject::connect(item, &QAction::triggered, item,
                         [&vm, fileTemplate] { vm.quickCreateFromTemplate(fileTemplate); });
        creating->addAction(item);
    }
    menu.addMenu(creating);

    addContextItem(menu, vm.text("Open Terminal Here", "Burada Terminal Aç"), "terminal", [&vm] {
        // Only switches the bottom drawer to its terminal tab and shows it; nothing is started
        // here.
        vm.bottomDrawerTab = BottomDrawerTab::terminal;
        vm.showBottomDrawer = true;
    });
    addContextItem(menu, vm.text("Clean .DS_Store & ._* Junk", ".DS_Store & ._* Temizle"), "sparkles",
                   [&vm] { vm.cleanDSStoreInActiveFolder(); });
    menu.addSeparator();
    // The same properties sheet as for a selection; here it opens with nothing selected.
    addContextItem(menu, vm.text("Properties (Alt+Return)", "Özellikler (Alt+Return)"), "info.circle",
                   [&vm] { vm.openPropertiesSheet(); });
}

} // namespace vexo::app
