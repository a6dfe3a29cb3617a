// What the path editor's commit does with the typed text: This PC, a folder to open, a file to open with
// its folder, or a path that names nothing. The rules are pure; commitPathEdit() acts on the pane.
#pragma once

#include <string>

namespace vexo::viewmodel {
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

// The typed text read the way the commit reads it.
struct TypedPath {
    enum class Kind { blank, thisPC, path };
    Kind kind = Kind::blank;
    // For a path: the text with its leading tilde expanded (what a failure message shows) and its
    // absolute, standardized form (what is tested and opened).
    std::string expanded;
    std::string standardized;
};

TypedPath readTypedPath(const std::string& text);

// Commits the pane's editablePathText: leaves edit mode on a blank text, opens This PC, or asks on a lane what
// the path names and then opens the folder or the file's folder with the file selected, or shows the error
// toast and keeps the editor. The pane shows its loading state while the answer is awaited.
void commitPathEdit(vexo::viewmodel::TreskStudioViewModel& model, int paneIndex);

} // namespace vexo::app
