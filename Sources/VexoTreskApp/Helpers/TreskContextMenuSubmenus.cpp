// The row menu's Send To, Compress / Extract and Tags submenus.
#include <QMenu>

#include <algorithm>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/UserFolders.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoTreskApp/Helpers/ContextActionMenuItem.h"
#include "VexoTreskApp/Helpers/ContextMenuPresentation.h"
#include "VexoTreskApp/Helpers/TreskContextMenuBuilder.h"

namespace vexo::app {

namespace {

// The folder's own name, also when written with a trailing "/".
std::string folderName(const std::string& path)
{
    // Standardizing before taking the last component means "/home/u/Music/" and "/home/u/Music"
    // both give "Music".
    return vexo::pathtext::lastPathComponent(vexo::standardpath::standardized(path));
}

// A copy of the sources into `destination` through the model's conflict gate; nothing without sources.
void sendTo(TreskContextMenuBuilder::StudioModel& viewModel, const std::vector<std::string>& sources,
            const std::string& destination, const std::string& title)
{
    if (sources.empty()) {
        return;
    }
    viewModel.requestTransfer(TransferJobKind::copy, title, sources, destination);
}

} // namespace

QAction* TreskContextMenuBuilder::buildSendToSubmenu(QMenu& menu, const Entries& selected, StudioModel& viewModel)
{
    StudioModel& vm = viewModel;
    QMenu* submenu = makeContextSubmenu(menu, vm.text("Send To", "Gönder"), "paperplane");
    // Rows inside an archive carry the archive's own path: they are sent only by the model's operations.
    std::vector<std::string> sources;
    // The sources are gathered once here and copied into each destination's closure, so a later
    // click sends the rows selected when the menu was built, even if the selection has changed
    // since.
    for (const FileEntry& entry : selected) {
        if (!entry.isVirtualArchiveEntry()) {
            sources.push_back(entry.url());
        }
    }

    // The shelf, opposite-pane and zip entries call the model's own selection operations and
    // capture only the model, never the gathered `sources`.
    addContextItem(*submenu, vm.text("Drop Shelf (Staging Basket)", "Dosya Rafı (Sepet)"), nullptr,
                   [&vm] { vm.addSelectionToShelf(); });
    // Shown only when there is a target opposite pane that shows a local directory; the label
    // names that folder, so a pane at "/home/u/Music/" reads "Opposite Pane (Music)".
    if (const viewmodel::TreskPaneState* opposite = vm.targetOppositePane()) {
        if (const std::optional<std::string> folder = opposite->currentLocalDirectory()) {
            const std::string name = folderName(*folder);
            addContextItem(*submenu, vm.text("Opposite Pane (", "Karşı Panel (") + name + ")", nullptr,
                           [&vm] { vm.copySelectedToOtherPane(); });
        }
    }
    addContextItem(*submenu, vm.text("Compressed (.zip) Folder", "Sıkıştırılmış (.zip) Klasör"), nullptr,
                   [&vm] { vm.compressSelection(ArchiveFormat::zip); });
    submenu->addSeparator();

    using vexo::userfolders::UserFolder;
    // Each fixed place has a fallback folder name for userfolders::path and an English and Turkish
    // label pair for vm.text.
    const struct {
        UserFolder folder;
        const char* fallbackName;
        const char* en;
        const char* tr;
    } places[] = {
        {UserFolder::desktop, "Desktop", "Desktop (Copy)", "Masaüstü (Kopyala)"},
        {UserFolder::documents, "Documents", "Documents (Copy)", "Belgeler (Kopyala)"},
        {UserFolder::downloads, "Downloads", "Downloads (Copy)", "İndirilenler (Kopyala)"},
    };
    // The standardized fixed paths, kept so that a favourite naming the same folder is not listed
    // a second time.
    std::vector<std::string> fixedDestinations;
    for (const auto& place : places) {
        const std::string destination = vexo::userfolders::path(place.folder, place.fallbackName);
        fixedDestinations.push_back(vexo::standardpath::standardized(destination));
        addContextItem(*submenu, vm.text(place.en, place.tr), nullptr,
                       [&vm, sources, destination, title = "Send To → " + folderName(destination)] {
                           sendTo(vm, sources, destination, title);
                       });
    }

    // Counts only the favourites actually listed, so skipped duplicates do not use up any of the
    // kSendToFavoriteLimit slots.
    std::size_t listed = 0;
    for (const FavoritePlace& favorite : *vm.favorites) {
        if (listed == kSendToFavoriteLimit) {
            break;
        }
        const std::string standardized = vexo::standardpath::standardized(favorite.path());
        // The favourite's path is compared in standardized form, so a trailing "/" does not keep a
        // duplicate of Desktop, Documents or Downloads in the list.
        if (std::find(fixedDestinations.begin(), fixedDestinations.end(), standardized) != fixedDestinations.end()) {
            continue;
        }
        // The separator goes in before the first listed favourite only, so no separator appears
        // when every favourite is skipped or there are none.
        if (listed == 0) {
            submenu->addSeparator();
        }
        ++listed;
        addContextItem(*submenu, favorite.name() + " (" + vm.text("Copy", "Kopyala") + ")", nullptr,
                       [&vm, sources, destination = favorite.path(), title = "Send To → " + favorite.name()] {
                           sendTo(vm, sources, destination, title);
                       });
    }
    return submenu->menuAction();
}

QAction* TreskContextMenuBuilder::buildArchiveSubmenu(QMenu& menu, const Entries& selected, Pane& pane,
                                                      StudioModel& viewModel)
{
    StudioModel& vm = viewModel;
    QMenu* submenu = makeContextSubmenu(menu, vm.text("Compress / Extract", "Sıkıştır / Çıkar"), "archivebox");
    addContextItem(*submenu, vm.text("Compress as .zip", ".zip Olarak Sıkıştır"), nullptr,
                   [&vm] { vm.compressSelection(ArchiveFormat::zip); });
    addContextItem(*submenu, vm.text("Compress as .tar.gz", ".tar.gz Olarak Sıkıştır"), nullptr,
                   [&vm] { vm.compressSelection(ArchiveFormat::tarGz); });
    addContextItem(*submenu, vm.text("Compress as .7z", ".7z Olarak Sıkıştır"), nullptr,
                   [&vm] { vm.compressSelection(ArchiveFormat::sevenZip); });

    // Into the folder the pane shows, also while it shows search results from elsewhere.
    const FileEntry& first = selected.front();
    const std::optional<std::string> folder = pane.currentLocalDirectory();
    // Only the first selected row decides whether extraction is offered, and selected.front()
    // assumes a non-empty selection; both entries extract into the pane's directory.
    if (first.isBrowsableArchive() && folder.has_value()) {
        submenu->addSeparator();
        const std::string baseName = vexo::pathtext::deletingPathExtension(first.name());
        addContextItem(*submenu, vm.text("Extract Here", "Buraya Çıkar"), nullptr,
                       [&vm, archive = first.url(), into = *folder] { vm.extractArchive(archive, {}, into); });
        // vm.text picks one string of each pair, so the English label reads "Extract to 'name/'"
        // and the Turkish one "'name/' Klasörüne Çıkar".
        addContextItem(*submenu, vm.text("Extract to '", "'") + baseName + vm.text("/'", "/' Klasörüne Çıkar"), nullptr,
                       [&vm, archive = first.url(), into = *folder] { vm.extractArchiveToSubfolder(archive, into); });
    }
    return submenu->menuAction();
}

QAction* TreskContextMenuBuilder::buildTagsSubmenu(QMenu& menu, const Entries& selected, StudioModel& viewModel)
{
    StudioModel& vm = viewModel;
    QMenu* submenu = makeContextSubmenu(menu, vm.text("Tags", "Etiketler"), "tag");
    // The language is read once, so every colour name in this submenu uses the same language.
    const VexoLanguage language = vm.settings->language;
    // One entry per colour, in the order of the raw-value table; each closure keeps its own copy
    // of the selection, so a toggle acts on the rows the menu was built for.
    for (const auto& [color, raw] : RawValueTable<FinderTagColor>::entries) {
        addContextItem(*submenu, localizedName(color, language), nullptr,
                       [&vm, chosen = color, selected] { vm.toggleTag(chosen, selected); });
    }
    return submenu->menuAction();
}

} // namespace vexo::app
