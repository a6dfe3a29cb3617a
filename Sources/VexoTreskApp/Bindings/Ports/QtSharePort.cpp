/*
 * Builds the share menu: the applications that open every selected item, then an "Email…" entry
 * when xdg-email is found. share() pops this menu up at the pointer over the studio window, but
 * only when that window is shown. The menu deletes itself on close. Each action launches its
 * application, or the mail helper, with all the paths.
 */
#include "VexoTreskApp/Bindings/Ports/QtSharePort.h"

#include <QCursor>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <map>
#include <set>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/DesktopApplications.h"
#include "VexoKit/Platform/DesktopLauncher.h"
#include "VexoKit/Platform/PathComponents.h"

namespace vexo::app {

namespace {

// Qt reads a single "&" as a mnemonic marker; an application's name means the character.
QString menuLabel(const std::string& title) { return QString::fromStdString(title).replace('&', "&&"); }

// The applications that open every item, in the first item's order. Items of one extension share their
// applications, so a large selection asks the desktop once per kind of file, not once per file.
std::vector<vexo::desktop::DesktopApplication> commonApplications(const std::vector<std::string>& paths)
{
    // Applications per extension, so the desktop is asked once per kind of file.
    std::map<std::string, std::vector<vexo::desktop::DesktopApplication>> byExtension;
    std::vector<vexo::desktop::DesktopApplication> common;
    bool first = true;
    for (const std::string& path : paths) {
        const std::string extension = vexo::pathtext::pathExtension(vexo::pathtext::lastPathComponent(path));
        auto it = byExtension.find(extension);
        if (it == byExtension.end()) {
            // Only the first item of an extension asks the desktop. For a.jpg, b.jpg and c.png
            // that is two queries, not three.
            it = byExtension.emplace(extension, vexo::desktop::applicationsForFile(path)).first;
        }
        // The first item's applications are the starting set and fix the order.
        if (first) {
            common = it->second;
            first = false;
            continue;
        }
        std::set<std::string> offered;
        for (const auto& app : it->second) {
            offered.insert(app.desktopFilePath);
        }
        // Intersection by desktop file path in the first item's order: {A, B, C} then {C, A}
        // leaves {A, C}.
        std::erase_if(common, [&](const auto& app) { return !offered.contains(app.desktopFilePath); });
    }
    return common;
}

} // namespace

QtSharePort::QtSharePort(WindowProvider window, LanguageProvider language)
    : window_(std::move(window)), language_(std::move(language))
{
}

std::string QtSharePort::mailHelper() const
{
    QStringList folders;
    for (const std::string& folder : mailHelperFolders_) {
        folders << QString::fromStdString(folder);
    }
    // With an empty folder list findExecutable searches PATH. It returns an empty string when
    // nothing is found, which makeMenu reads as no helper.
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"), folders).toStdString();
}

std::vector<std::string> QtSharePort::mailCommand(const std::string& helper, const std::vector<std::string>& paths)
{
    // Helper "/usr/bin/xdg-email" with paths {"/x", "/y"} gives the helper, then "--attach /x" and
    // "--attach /y" as separate arguments.
    std::vector<std::string> command{helper};
    for (const std::string& path : paths) {
        command.push_back("--attach");
        command.push_back(path);
    }
    return command;
}

QMenu* QtSharePort::makeMenu(const std::vector<std::string>& paths, QWidget* parent) const
{
    // An empty selection gets no menu at all.
    if (paths.empty()) {
        return nullptr;
    }
    const std::vector<vexo::desktop::DesktopApplication> apps = commonApplications(paths);
    const std::string helper = mailHelper();
    if (apps.empty() && helper.empty()) {
        return nullptr;
    }
    auto* menu = new QMenu(parent);
    for (const auto& app : apps) {
        QAction* action = menu->addAction(menuLabel(app.displayName));
        // The entry and paths are copied into the lambda, so the action still works after makeMenu
        // returns. The launch result is ignored.
        QObject::connect(action, &QAction::triggered, menu, [entry = app.desktopFilePath, paths] {
            (void)vexo::desktop::launchDesktopEntry(entry, paths);
        });
    }
    if (!helper.empty()) {
        if (!apps.empty()) {
            menu->addSeparator();
        }
        // Falls back to the current language preference when no provider is set.
        const VexoLanguage language = language_ ? language_() : VexoLanguages::current();
        QAction* mail = menu->addAction(menuLabel(vexoText("Email…", "E-posta…", language)));
        QObject::connect(mail, &QAction::triggered, menu, [command = mailCommand(helper, paths)] {
            // Every item is an argument of its own: no shell reads the names.
            QStringList arguments;
            // Starts at 1 because element 0 is the program itself.
            for (std::size_t index = 1; index < command.size(); ++index) {
                arguments << QString::fromStdString(command[index]);
            }
            QProcess::startDetached(QString::fromStdString(command.front()), arguments);
        });
    }
    return menu;
}

bool QtSharePort::share(const std::vector<std::string>& paths)
{
    QWidget* window = window_ ? window_() : nullptr;
    // The window is only asked for, never made or shown here. With no visible window the menu is
    // not offered.
    if (!window || !window->isVisible()) {
        return false;
    }
    QMenu* menu = makeMenu(paths, window);
    if (!menu) {
        return false;
    }
    // The menu lives only while shown, since nothing else keeps or deletes it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
    return true;
}

} // namespace vexo::app
