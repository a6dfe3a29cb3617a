// New folders and files from templates, renaming in place or through the sheet, symbolic links to the
// selection, and the small commands that hand the selection to something else: its paths as text, sharing,
// the desktop's file manager, the other pane, Quick Look; and reopening a closed tab.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <exception>

#include <fmt/format.h>

#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Models/FileURL.h"

namespace vexo::viewmodel {

namespace {

// One argument for a POSIX shell: inside single quotes nothing is special but the quote itself.
std::string shellQuoted(const std::string& text)
{
    // Wraps the text in single quotes and turns each quote inside into close, escaped quote,
    // reopen: it's becomes 'it'\''s', which a POSIX shell reads back as the one word it's.
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

// The links made for a selection, and the first item that could not have one.
struct SymlinkOutcome {
    // Paths the engine returned for the links it made, in the order of the selection.
    std::vector<std::string> links;
    // Only the first failure's text is kept; later failures are counted nowhere and leave no
    // message.
    std::optional<std::string> firstError;
};

} // namespace

void TreskStudioViewModel::createNewFolder(const std::string& name)
{
    VEXO_ASSERT_MAIN_THREAD();
    // A virtual view has no local folder, so the command quietly does nothing there.
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return;
    }
    // The engine trims and checks the name; an existing name is refused, not made unique.
    runFileChange([name, folder = *folder] { return FileOperationsEngine::createFolder(name, folder); },
                  [this, paneIndex = activePane().id()](std::string created) {
                      // The pane id is captured when the request is made, so the reload reaches
                      // the pane that asked even if another pane became active while the folder
                      // was being made.
                      pane(paneIndex).reload();
                      const std::string shown = FileURL::lastPathComponent(created);
                      showToast(text("Created folder '" + shown + "'", "'" + shown + "' klasörü oluşturuldu"), false);
                      // The returned action lists the one new folder, so an undo can remove it.
                      return std::optional(UndoableFileAction::created({created}));
                  });
}

void TreskStudioViewModel::quickCreateFromTemplate(const FileTemplate& fileTemplate)
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return;
    }
    // Numbered: the template's default name is made unique, so creating it twice in a row gives
    // two files instead of a refusal.
    createFileInActiveFolder(*folder, fileTemplate.defaultFilename(), fileTemplate.content(), true);
}

void TreskStudioViewModel::createFileFromTemplate(const std::string& name, const std::string& content)
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::optional<std::string> folder = activePane().currentLocalDirectory();
    if (!folder) {
        return;
    }
    // The name typed in the sheet goes to the engine as it stands, with no numbering.
    createFileInActiveFolder(*folder, name, content, false);
}

void TreskStudioViewModel::createFileInActiveFolder(const std::string& folder, const std::string& name,
                                                    const std::string& content, bool numbered)
{
    runFileChange(
        [folder, name, content, numbered] {
            // The free name is found inside the background closure, right before the file is made.
            // Only its last component is kept, because createFile takes the name and the folder
            // apart.
            const std::string free
                = numbered ? FileURL::lastPathComponent(FileOperationsEngine::uniqueAvailableURL(folder + "/" + name))
                           : name;
            return FileOperationsEngine::createFile(free, content, folder, true);
        },
        [this, paneIndex = activePane().id()](std::string created) {
            pane(paneIndex).reload();
            const std::string shown = FileURL::lastPathComponent(created);
            showToast(text("Created '" + shown + "'", "'" + shown + "' oluşturuldu"), false);
            return std::optional(UndoableFileAction::created({created}));
        });
}

void TreskStudioViewModel::beginInlineRenameForSelection()
{
    VEXO_ASSERT_MAIN_THREAD();
    TreskPaneState& active = activePane();
    // Only the primary selected row is renamed; other selected rows are left alone.
    const std::optional<FileEntry> entry = active.primarySelectedEntry();
    if (!entry || refusesArchiveRow(entry)) {
        return;
    }
    const TreskTabItem& tab = active.activeTab();
    // Only the plain details table edits a row in place; the other presentations use the sheet.
    if (tab.viewMode == ViewDisplayMode::list && tab.groupBy == ExplorerGroupBy::none) {
        // The table edits the row by its id, and the edit ends in commitInPlaceRename.
        active.requestInlineRename(entry->id());
        return;
    }
    // Setting renameTargetEntry opens the sheet; the draft starts as the current name so the user
    // edits it rather than retyping it.
    inlineRenameDraft = entry->name();
    renameTargetEntry = *entry;
}

void TreskStudioViewModel::commitInPlaceRename(const FileEntry& entry, const std::string& newName)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (refusesArchiveRow(entry)) {
        return;
    }
    // Example: " notes.txt " for an entry named notes.txt trims to the same name and returns
    // before any disk work; an all-blank name does the same.
    const std::string name = vexo::utf8::trimmed(newName);
    if (name.empty() || name == entry.name()) {
        return;
    }
    renameAndReport(entry.url(), name);
}

void TreskStudioViewModel::commitInlineRename()
{
    VEXO_ASSERT_MAIN_THREAD();
    // With no target the sheet is not open, so there is nothing to commit.
    if (!renameTargetEntry->has_value()) {
        return;
    }
    if (refusesArchiveRow(*renameTargetEntry)) {
        // An archive row closes the sheet without renaming anything.
        renameTargetEntry = std::nullopt;
        return;
    }
    const std::string url = (*renameTargetEntry)->url();
    // Untrimmed: the engine's name check trims and refuses an empty name.
    renameAndReport(url, *inlineRenameDraft);
    // The sheet closes whatever the outcome.
    renameTargetEntry = std::nullopt;
}

void TreskStudioViewModel::renameAndReport(const std::string& url, const std::string& name)
{
    runFileChange([url, name] { return FileOperationsEngine::renameItem(url, name); },
                  [this, url, paneIndex = activePane().id()](std::string renamed) -> std::optional<UndoableFileAction> {
                      // The engine handing back the same path means nothing changed: no reload, no
                      // toast and no undo entry.
                      if (renamed == url) {
                          return std::nullopt;
                      }
                      pane(paneIndex).reload();
                      const std::string shown = FileURL::lastPathComponent(renamed);
                      showToast(text("Renamed to '" + shown + "'", "'" + shown + "' olarak adlandırıldı"), false);
                      // The old and new paths form the pair that lets an undo rename the item
                      // back.
                      return UndoableFileAction::renamed({URLPair{url, renamed}});
                  });
}

void TreskStudioViewModel::createSymlinkForSelection(bool inOppositePane)
{
    VEXO_ASSERT_MAIN_THREAD();
    if (refusesArchiveRows(activePane().selectedEntries())) {
        return;
    }
    const std::vector<std::string> urls = activePane().selectedFileURLs();
    if (urls.empty()) {
        return;
    }
    std::optional<std::string> folder;
    // With no opposite pane the folder stays empty and the same "no destination" toast is shown as
    // for a virtual view.
    if (inOppositePane) {
        if (const TreskPaneState* other = targetOppositePane()) {
            folder = other->currentLocalDirectory();
        }
    } else {
        folder = activePane().currentLocalDirectory();
    }
    if (!folder) {
        showToast(text("No valid local destination folder for symlink.",
                       "Sembolik bağ için geçerli yerel hedef klasör yok."),
                  true);
        return;
    }
    runFileChange(
        [urls, folder = *folder] {
            SymlinkOutcome made;
            for (const std::string& url : urls) {
                // Each item is tried on its own, so one failure does not stop the rest. Example:
                // of three items the second fails; links holds two paths and firstError the second
                // item's message.
                auto outcome = engineOutcomeOf([&] { return FileOperationsEngine::createSymlink(url, folder); });
                if (!outcome.failed()) {
                    made.links.push_back(std::move(outcome.value()));
                } else if (!made.firstError) {
                    made.firstError = outcome.failureText();
                }
            }
            return made;
        },
        [this, folder = *folder](SymlinkOutcome made) -> std::optional<UndoableFileAction> {
            // Nothing was made: no refresh and no undo entry, only the error if there was one.
            if (made.links.empty()) {
                if (made.firstError) {
                    showToast(*made.firstError, true);
                }
                return std::nullopt;
            }
            const std::size_t count = made.links.size();
            // Both panes may show the folder.
            refreshAfterFileOperation();
            // A partial success still shows the first error, but the links that were made stay
            // undoable.
            if (made.firstError) {
                showToast(*made.firstError, true);
            } else {
                const std::string shown = FileURL::lastPathComponent(folder);
                // The Turkish sentence puts the folder before the count, so the arguments are
                // swapped in its format.
                showToast(text(fmt::format("Created {} symlink(s) in {}", count, shown),
                               fmt::format("{} içinde {} sembolik bağ oluşturuldu", shown, count)),
                          false);
            }
            return UndoableFileAction::created(std::move(made.links));
        });
}

void TreskStudioViewModel::copySelectedPaths(bool shellQuotedPaths)
{
    VEXO_ASSERT_MAIN_THREAD();
    TreskPaneState& active = activePane();
    std::vector<std::string> paths;
    // Rows inside an archive count too: they give the archive's own path.
    for (const FileEntry& entry : active.selectedEntries()) {
        // Each file URL is turned into a plain path before joining.
        paths.push_back(FileURL::path(entry.url()));
    }
    if (paths.empty()) {
        // With nothing selected the current location's display path is copied instead, so the
        // command always puts some text on the pasteboard.
        paths.push_back(active.currentLocation().displayPath());
    }
    std::string joined;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        if (index > 0) {
            // Shell-quoted paths are joined by spaces to form one command line; plain paths go one
            // per line. Example: /a b and /c become '/a b' '/c'.
            joined += shellQuotedPaths ? " " : "\n";
        }
        joined += shellQuotedPaths ? shellQuoted(paths[index]) : paths[index];
    }
    runtime_.ports.pasteboard->writeText(joined);
    showToast(shellQuotedPaths ? text("Copied shell-quoted path(s)", "Terminal yolu kopyalandı")
                               : text("Copied POSIX path(s)", "Dosya yolu kopyalandı"),
              false);
}

void TreskStudioViewModel::shareSelectedItems()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::vector<std::string> urls = activePane().selectedFileURLs();
    if (urls.empty()) {
        return;
    }
    // Without a window to anchor the picker the port does nothing, as the shell decides.
    runtime_.ports.sharing->share(urls);
}

void TreskStudioViewModel::openInAppleFinder()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::vector<std::string> urls = activePane().selectedFileURLs();
    if (!urls.empty()) {
        // Selected items are revealed; with no selection the current folder is opened instead, and
        // a virtual view with no selection does nothing.
        runtime_.ports.workspace->revealItems(urls);
        return;
    }
    if (const std::optional<std::string> folder = activePane().currentLocalDirectory()) {
        runtime_.ports.workspace->openFolder(*folder);
    }
}

void TreskStudioViewModel::openLocationInOppositePane(const VirtualLocation& location)
{
    VEXO_ASSERT_MAIN_THREAD();
    // Copied: the caller's location may live in a tab that navigating rewrites.
    const VirtualLocation target = location;
    // In single layout no opposite pane exists, so the layout is switched to dual first.
    if (*layoutMode == PaneLayoutMode::single) {
        setLayoutMode(PaneLayoutMode::dualHorizontal);
    }
    TreskPaneState* other = targetOppositePane();
    if (other == nullptr) {
        // If there is still no opposite pane, the method returns silently.
        return;
    }
    other->navigate(target, true);
    if (const auto* local = target.getIf<VirtualLocation::Local>()) {
        // Only local locations become recent folders; smart groups and other virtual places do
        // not.
        recordRecentPath(local->url);
    }
    showToast(text("Opened in opposite pane", "Karşı panelde açıldı"), false);
}

void TreskStudioViewModel::triggerQuickLookForSelection()
{
    VEXO_ASSERT_MAIN_THREAD();
    const std::vector<std::string> urls = activePane().selectedFileURLs();
    // Nothing happens until the view has set the Quick Look callback.
    if (!urls.empty() && onQuickLookRequested) {
        onQuickLookRequested(urls);
    }
}

void TreskStudioViewModel::reopenLastClosedTab()
{
    VEXO_ASSERT_MAIN_THREAD();
    if (closedTabs->empty()) {
        return;
    }
    // Copied before the pop, which destroys the vector's last element.
    ClosedTab closed = closedTabs->back();
    // Popped before the index check, so an entry with a bad pane index is thrown away instead of
    // blocking every later reopen.
    closedTabs.modify([](std::vector<ClosedTab>& tabs) { tabs.pop_back(); });
    if (closed.paneIndex < 0 || closed.paneIndex >= kPaneCount) {
        return;
    }
    TreskPaneState& target = pane(closed.paneIndex);
    // The id is read before the tab is moved into the pane, since the moved-from tab can no longer
    // be trusted to hold it.
    const std::string tabID = closed.tab.id;
    target.modifyTabs([&closed](std::vector<TreskTabItem>& tabs) { tabs.push_back(std::move(closed.tab)); });
    // Selecting by id makes the reopened tab the visible one in that pane.
    target.selectTab(tabID);
}

} // namespace vexo::viewmodel
