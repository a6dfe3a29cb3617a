// Sharing without a desktop share sheet: a menu at the pointer of the applications that take every item's
// type, and the mail composer with the items attached when xdg-email is installed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"

class QMenu;
class QWidget;

namespace vexo::app {

class QtSharePort : public vexo::viewmodel::SharePort {
public:
    // The studio window when it is shown (never made for this), and the interface language.
    using WindowProvider = std::function<QWidget*()>;
    using LanguageProvider = std::function<VexoLanguage()>;

    QtSharePort(WindowProvider window = {}, LanguageProvider language = {});
    void setWindowProvider(WindowProvider window) { window_ = std::move(window); }
    void setLanguageProvider(LanguageProvider language) { language_ = std::move(language); }

    // Pops the menu up at the pointer; false without a shown window or with nothing to offer.
    bool share(const std::vector<std::string>& paths) override;

    // What share() shows: one entry per application that opens every item (by name), then "Email…" when
    // the mail helper exists; none when neither. The caller owns the menu.
    QMenu* makeMenu(const std::vector<std::string>& paths, QWidget* parent) const;

    // Where the mail helper is looked for; empty: the PATH.
    void setMailHelperSearchPath(std::vector<std::string> folders) { mailHelperFolders_ = std::move(folders); }
    // The program and arguments the "Email…" entry starts.
    static std::vector<std::string> mailCommand(const std::string& helper, const std::vector<std::string>& paths);

private:
    std::string mailHelper() const;

    WindowProvider window_;
    LanguageProvider language_;
    std::vector<std::string> mailHelperFolders_;
};

} // namespace vexo::app
