/*
 * Turns the text in a pane's path field into navigation. readTypedPath sorts it into blank, This
 * PC (either language, any case) or a path with its tilde expanded and standardized, and
 * commitPathEdit acts on that sort. abbreviatingHomeFolder goes the other way for display,
 * shortening a path under home to a leading "~".
 */
#include "VexoTreskApp/Views/Pane/PanePathCommit.h"

#include <sys/stat.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

// Example: "  ~/Docs " trims to "~/Docs"; expanded keeps the home path as typed, and standardized
// is what is tested and navigated to.
TypedPath readTypedPath(const std::string& text)
{
    const std::string trimmed = vexo::utf8::trimmed(text);
    if (trimmed.empty()) {
        return {};
    }
    const std::string lowered = vexo::unicode::lowercased(trimmed);
    if (lowered == "this pc" || lowered == "bu bilgisayar") {
        return {TypedPath::Kind::thisPC, {}, {}};
    }
    std::string expanded = vexo::standardpath::expandingTilde(trimmed);
    std::string standardized = vexo::standardpath::standardized(expanded);
    return {TypedPath::Kind::path, std::move(expanded), std::move(standardized)};
}

// Example with home "/h/a": "/h/a" gives "~", "/h/a/x" gives "~/x", and "/h/ab" stays as it is
// because the character after the prefix is not "/". A home of "/" is left alone, or every path
// would start with "~".
std::string abbreviatingHomeFolder(const std::string& path, const std::string& homeFolder)
{
    if (homeFolder.empty() || homeFolder == "/" || path.compare(0, homeFolder.size(), homeFolder) != 0) {
        return path;
    }
    if (path.size() == homeFolder.size()) {
        return "~";
    }
    if (path[homeFolder.size()] != '/') {
        return path;
    }
    return "~" + path.substr(homeFolder.size());
}

void commitPathEdit(vexo::viewmodel::TreskStudioViewModel& model, int paneIndex)
{
    vexo::viewmodel::TreskPaneState& pane = model.pane(paneIndex);
    const TypedPath typed = readTypedPath(pane.editablePathText());
    switch (typed.kind) {
    // An empty field just leaves editing and does not navigate.
    case TypedPath::Kind::blank:
        pane.setEditingPath(false);
        return;
    case TypedPath::Kind::thisPC:
        pane.navigate(VirtualLocation::thisPC(), true);
        return;
    case TypedPath::Kind::path:
        break;
    }
    // One stat of the typed path, links followed, is the whole test; it is what the user asked for.
    struct stat info {};
    // When stat fails the pane stays where it is, and the toast quotes the expanded text rather
    // than the standardized one.
    if (::stat(typed.standardized.c_str(), &info) != 0) {
        const VexoLanguage language = model.settings->language;
        model.showToast(vexoText("Path not found: ", "Yol bulunamadı: ", language) + typed.expanded, true);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        pane.navigate(VirtualLocation::local(typed.standardized), true);
        return;
    }
    // For a file the pane opens its parent folder instead.
    pane.navigate(VirtualLocation::local(vexo::pathtext::deletingLastPathComponent(typed.standardized)), true);
    // The id waits for the listing and stays selected only if the listing shows the file.
    pane.selectOnly(typed.standardized);
}

} // namespace vexo::app
