// The model's clipboard on the desktop's clipboard: file items as a URI list (with their paths as plain text
// for programs that take only text), and plain text.
#pragma once

#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"

namespace vexo::app {

class QtPasteboardPort : public vexo::viewmodel::PasteboardPort {
public:
    // `paths` are the records' file URLs, that is plain paths; any byte string survives.
    void writeFileURLs(const std::vector<std::string>& paths) override;
    // The URI list's entries as written ("file:///…" and any other scheme), comments and blank lines left out.
    std::vector<std::string> readURLs() override;
    void writeText(const std::string& text) override;
};

} // namespace vexo::app
