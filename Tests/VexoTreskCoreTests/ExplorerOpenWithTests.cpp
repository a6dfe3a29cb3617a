#include "VexoTreskCore/Engine/ExplorerSupportEngine.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"

namespace {

using vexo::test::TestDir;

// Sets environment variables for one scope and puts the former values back.
class ScopedEnvironment {
public:
    void set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string desktopEntry(const std::string& name, const std::string& mimeTypes)
{
    std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true %f\n";
    if (!mimeTypes.empty()) {
        text += "MimeType=" + mimeTypes + "\n";
    }
    return text;
}

// GIO reads its data folders and the desktop's application database once per process, so the query runs in a
// fresh copy of this test program that sees only the fixture's MIME types, desktop entries and mimeapps.list.
TEST(ExplorerOpenWith, DesktopEntriesForTheTypeAndItsParents)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestDir dir;
    dir.makeFile("share/mime/globs2", "50:text/x-vexo-note:*.vnote\n");
    dir.makeFile("share/mime/subclasses", "text/x-vexo-note text/plain\n");
    dir.makeFile("share/applications/note-zeta.desktop", desktopEntry("Zeta Notes", "text/x-vexo-note;"));
    dir.makeFile("share/applications/note-alpha.desktop", desktopEntry("Alpha Notes", "text/x-vexo-note;"));
    dir.makeFile("share/applications/plain-editor.desktop", desktopEntry("Plain Editor", "text/plain;"));
    dir.makeFile("share/applications/removed.desktop", desktopEntry("Removed Viewer", "text/x-vexo-note;"));
    dir.makeFile("share/applications/added.desktop", desktopEntry("Added Tool", ""));
    dir.makeFile("share/applications/image.desktop", desktopEntry("Image Thing", "image/png;"));
    // The index update-desktop-database writes; GIO finds applications by type through it.
    dir.makeFile("share/applications/mimeinfo.cache",
                 "[MIME Cache]\ntext/x-vexo-note=note-alpha.desktop;removed.desktop;note-zeta.desktop;\n"
                 "text/plain=plain-editor.desktop;\nimage/png=image.desktop;\n");
    dir.makeFile("share/applications/mimeapps.list",
                 "[Default Applications]\ntext/x-vexo-note=note-zeta.desktop\n"
                 "[Added Associations]\ntext/x-vexo-note=added.desktop;\n"
                 "[Removed Associations]\ntext/x-vexo-note=removed.desktop;\n");
    dir.makeFolder("config");
    const std::string file = dir.makeFile("doc.vnote", "some notes\n");
    ScopedEnvironment environment;
    environment.set("XDG_DATA_DIRS", dir / "share");
    environment.set("XDG_CONFIG_DIRS", dir / "config");
    environment.set("XDG_CURRENT_DESKTOP", "VexoTest");

    // The desktop's own order puts the user's added association first, then the type's own applications, then
    // those of its parent type; a removed association is gone, an unrelated type never appears.
    const auto describe = [&] {
        std::string text = "APPS=";
        bool pathsMatch = true;
        for (const OpenWithAppInfo& app : ExplorerSupportEngine::registeredAppsForOpening(file, 10)) {
            text += app.name() + ",";
            pathsMatch = pathsMatch && app.id() == app.appURL() && app.appURL().starts_with(dir / "share/applications/");
        }
        const auto first = ExplorerSupportEngine::registeredAppsForOpening(file, 0);
        text += ";FIRST=" + (first.size() == 1 ? first[0].name() : std::string("?"));
        text += ";TWO=";
        for (const OpenWithAppInfo& app : ExplorerSupportEngine::registeredAppsForOpening(file, 2)) {
            text += app.name() + ",";
        }
        text += pathsMatch ? ";PATHS=ok" : ";PATHS=wrong";
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        std::exit(0);
    };
    EXPECT_EXIT(describe(), ::testing::ExitedWithCode(0),
                "APPS=Added Tool,Alpha Notes,Plain Editor,Zeta Notes,;"
                "FIRST=Added Tool;TWO=Added Tool,Alpha Notes,;PATHS=ok");
}

} // namespace
