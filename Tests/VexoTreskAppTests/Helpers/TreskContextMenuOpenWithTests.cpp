// The row menu's Open With list against desktop entries made for the test: at most ten, each with its icon,
// and a chosen one launched with every selected file as its Exec line asks (%F once, %f once per file).
// GIO reads its data folders and application database once per process, so the checks run in a fresh copy
// of this program that sees only the fixture's types and applications.
#include <QImage>
#include <QMenu>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "Support/ContextMenuTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoTreskApp/Helpers/TreskContextMenuBuilder.h"

namespace {

using vexo::app::TreskContextMenuBuilder;
using vexo::app::test::AppTestModel;
using vexo::app::test::menuEntries;
using vexo::app::test::MenuTestModel;
using vexo::app::test::submenuOf;
using vexo::test::TestDir;

// Creates the missing parent folders first, so one call can write a nested path such as
// share/mime/globs2; the stream is a temporary, so the text is flushed and the file closed before
// the call returns.
void openWithTestWrite(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Each launch leaves one file "<name>-*.done" in `launches` holding its arguments, one a line.
std::vector<std::vector<std::string>> openWithTestLaunches(const std::string& launches, const std::string& name)
{
    std::vector<std::vector<std::string>> found;
    for (const auto& item : std::filesystem::directory_iterator(launches)) {
        const std::string file = item.path().filename().string();
        // rfind from position 0 can only match at the start, so this is a prefix test; requiring
        // .done skips a file the script is still writing, because the script renames it only after
        // its printf has finished.
        if (file.rfind(name + "-", 0) != 0 || item.path().extension() != ".done") {
            continue;
        }
        std::ifstream in(item.path());
        std::vector<std::string> arguments;
        for (std::string line; std::getline(in, line);) {
            arguments.push_back(line);
        }
        found.push_back(arguments);
    }
    // Directory order is unspecified, so the lists are sorted lexicographically; the checks below
    // can then compare against fixed vectors such as {{one}, {two}}.
    std::sort(found.begin(), found.end());
    return found;
}

// Runs in the fresh process; every failed check is written to standard error, and the exit code says whether
// all held.
[[noreturn]] void runOpenWithChecks()
{
    std::ostringstream failures;
    // Records a failed check and goes on, so one run of the child reports every broken expectation
    // instead of stopping at the first.
    const auto check = [&failures](bool holds, const std::string& what) {
        if (!holds) {
            failures << "failed: " << what << "\n";
        }
    };
    {
        TestDir dir;
        const std::string launches = dir.makeFolder("launches");
        // Two types: .vexosample gets the applications written below, and .vexonone gets none,
        // which gives the case of a row with no application to offer.
        openWithTestWrite(dir / "share/mime/globs2",
                          "50:application/x-vexo-sample:*.vexosample\n50:application/x-vexo-none:*.vexonone\n");
        const std::string applications = vexo::paths::dataHome() + "/applications";
        const std::string icon = dir / "icon.png";
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        picture.save(QString::fromStdString(icon));
        std::string cache = "[MIME Cache]\napplication/x-vexo-sample=";
        // Writes one desktop entry with the shared icon and the sample type, and appends its id to
        // the cache line, so mimeinfo.cache ends up listing every entry written.
        const auto entry = [&](const std::string& id, const std::string& name, const std::string& exec) {
            openWithTestWrite(applications + "/" + id + ".desktop",
                              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nIcon=" + icon
                                  + "\nMimeType=application/x-vexo-sample;\n");
            cache += id + ".desktop;";
        };
        for (const std::string name : {"batch", "single"}) {
            const std::string script = dir / (name + ".sh");
            // Each run makes a unique name-XXXXXX file, writes one argument per line and then
            // renames it to .done, so a reader never picks up a half-written list.
            openWithTestWrite(script, "#!/bin/sh\nf=$(mktemp '" + launches + "/" + name
                                          + "-XXXXXX')\nprintf '%s\\n' \"$@\" > \"$f\"\nmv \"$f\" \"$f.done\"\n");
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
        // The & in the name checks that it is shown as written rather than turned into a mnemonic.
        entry("batch", "Batch & Viewer", dir / "batch.sh" + " %F");
        entry("single", "Single Viewer", dir / "single.sh" + " %f");
        // Nine more entries make eleven in all, so the ten-entry cap must drop one; their Exec
        // line runs true and records nothing.
        for (int i = 3; i <= 11; ++i) {
            entry("tool" + std::to_string(i), "Tool " + std::to_string(i), "true %f");
        }
        openWithTestWrite(applications + "/mimeinfo.cache", cache + "\n");
        openWithTestWrite(vexo::paths::configHome() + "/mimeapps.list",
                          "[Default Applications]\napplication/x-vexo-sample=batch.desktop\n"
                          "[Added Associations]\napplication/x-vexo-sample=batch.desktop;single.desktop;\n");
        // Points the system data and config searches at the test folder; this has to happen before
        // the menu below makes its first lookup.
        setenv("XDG_DATA_DIRS", (dir / "share").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (dir / "config").c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", "VexoTest", 1);

        dir.makeFile("files/one.vexosample", "1");
        dir.makeFile("files/two.vexosample", "2");
        dir.makeFile("files/zero.vexonone", "0");
        MenuTestModel fixture;
        auto& model = fixture.model();
        model.setLayoutMode(PaneLayoutMode::single);
        // The listing must show exactly the three files made above.
        check(fixture.show(0, dir / "files", 3), "listing");
        const auto rowMenu = [&] {
            return std::unique_ptr<QMenu>(TreskContextMenuBuilder::buildMenu(fixture.pane(0), model, 0));
        };

        fixture.select(0, {"zero.vexonone"});
        auto none = rowMenu();
        // With no application for .vexonone, entry 1 is Quick Look, so no Open With row was added.
        check(menuEntries(*none)[1] == "Quick Look (Space / F3)", "no Open With without applications");

        fixture.select(0, {"one.vexosample", "two.vexosample"});
        auto menu = rowMenu();
        const auto entries = menuEntries(*menu);
        check(entries.size() > 2 && entries[1] == "Open With ▸", "Open With follows Open");
        const QMenu* openWith = submenuOf(*menu, "Open With");
        // actions()[1] is the action that carries the Open With submenu; its own icon must be set.
        check(openWith != nullptr && !menu->actions()[1]->icon().isNull(), "Open With submenu with its image");
        if (openWith != nullptr) {
            const auto apps = menuEntries(*openWith);
            // Eleven entries offer the sample type, and only ten may be listed.
            check(apps.size() == 10, "ten applications, not " + std::to_string(apps.size()));
            check(std::find(apps.begin(), apps.end(), "Batch & Viewer") != apps.end(), "the %F entry, named literally");
            check(std::find(apps.begin(), apps.end(), "Single Viewer") != apps.end(), "the %f entry");
            for (const QAction* action : openWith->actions()) {
                const auto sizes = action->icon().availableSizes();
                check(sizes.size() == 1 && sizes.front() == QSize(16, 16),
                      "a 16 px icon for " + action->text().toStdString());
            }
            check(vexo::app::test::chooseMenuEntry(*menu, {"Open With", "Batch & Viewer"}), "choose batch");
            check(vexo::app::test::chooseMenuEntry(*menu, {"Open With", "Single Viewer"}), "choose single");
            const std::string one = dir / "files/one.vexosample";
            const std::string two = dir / "files/two.vexosample";
            // Launches run as separate processes, so the test polls until batch has reported once
            // and single twice, one run per selected file.
            check(AppTestModel::waitFor([&] {
                      return openWithTestLaunches(launches, "batch").size() == 1
                             && openWithTestLaunches(launches, "single").size() == 2;
                  }),
                  "launches arrived");
            // With %F, a single argument list holds both paths.
            check(openWithTestLaunches(launches, "batch") == std::vector<std::vector<std::string>>{{one, two}},
                  "one launch with both files");
            check(openWithTestLaunches(launches, "single") == std::vector<std::vector<std::string>>{{one}, {two}},
                  "one launch per file");
        }

        // Rebuilding the menu after changing the language shows the translated title in the same
        // place.
        model.settings.modify([](TreskSettings& settings) { settings.language = VexoLanguage::tr; });
        auto turkish = rowMenu();
        check(menuEntries(*turkish)[1] == "Birlikte Aç ▸", "Turkish title");
    }
    // Every failure goes to standard error and is flushed before exit, so the child's output names
    // the checks that broke.
    const std::string text = failures.str();
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    // _Exit ends the child without running atexit handlers or static destructors; only the exit
    // code reaches the parent.
    std::_Exit(text.empty() ? 0 : 1);
}

TEST(TreskContextMenuOpenWith, ListsAtMostTenApplicationsAndLaunchesThemWithTheSelection)
{
    // The threadsafe style starts this test binary afresh for the death test, which gives the
    // checks a process whose GIO state is still unread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any standard error text, so only exit code 0 decides the outcome.
    EXPECT_EXIT(runOpenWithChecks(), ::testing::ExitedWithCode(0), "");
}

} // namespace
