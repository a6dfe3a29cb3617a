#include "VexoTreskApp/Views/Pane/Address/PanePathCommit.h"

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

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

void commitPathEdit(vexo::viewmodel::TreskStudioViewModel& model, int paneIndex)
{
    vexo::viewmodel::TreskPaneState& pane = model.pane(paneIndex);
    const TypedPath typed = readTypedPath(pane.editablePathText());
    switch (typed.kind) {
    case TypedPath::Kind::blank:
        pane.setEditingPath(false);
        return;
    case TypedPath::Kind::thisPC:
        pane.navigate(VirtualLocation::thisPC(), true);
        return;
    case TypedPath::Kind::path:
        break;
    }
    // One stat of the typed path, links followed, is the whole test; it is what the user asked for. It is
    // asked on a lane, since it can hang on a dead mount; the pane shows its loading state until the answer.
    using PathKind = vexo::viewmodel::TreskPaneState::PathKind;
    pane.checkPath(typed.standardized, [&model, &pane, typed](PathKind kind) {
        switch (kind) {
        case PathKind::missing: {
            const VexoLanguage language = model.settings->language;
            model.showToast(vexoText("Path not found: ", "Yol bulunamadı: ", language) + typed.expanded, true);
            return;
        }
        case PathKind::folder:
            pane.navigate(VirtualLocation::local(typed.standardized), true);
            return;
        case PathKind::file:
            pane.navigate(VirtualLocation::local(vexo::pathtext::deletingLastPathComponent(typed.standardized)),
                          true);
            // The id waits for the listing and stays selected only if the listing shows the file.
            pane.selectOnly(typed.standardized);
            return;
        }
    });
}

} // namespace vexo::app
