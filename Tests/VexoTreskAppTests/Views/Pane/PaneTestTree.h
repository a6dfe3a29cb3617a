// The tree the pane widgets' tests browse: a "Projects" folder in the test home with files of known sizes,
// a subfolder tree holding two "needle" files, an empty folder, and pictures in Downloads.
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>

#include <string>

#include "Support/NavigationTestModel.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"

namespace vexo::app::test {

struct PaneTestTree : NavigationTestModel {
    std::string projects;
    std::string empty;

    explicit PaneTestTree(const char* language = "en")
        : NavigationTestModel(language)
    {
        LocaleFormat::setLocale("en_US", "UTC");
        projects = dir.makeFolder("alice/Projects");
        dir.makeFileOfSize("alice/Projects/notes.txt", 1200);
        dir.makeFileOfSize("alice/Projects/plan.md", 300);
        dir.makeFileOfSize("alice/Projects/sub/needle-one.txt", 2000);
        dir.makeFileOfSize("alice/Projects/sub/deep/needle-two.txt", 3000);
        empty = dir.makeFolder("alice/Projects/Empty");
        dir.makeFileOfSize("alice/Downloads/photo.png", 500);
        dir.makeFileOfSize("alice/Downloads/readme.txt", 40);
        model->pane(1).reload();
        settle();
    }
    ~PaneTestTree() { LocaleFormat::setLocale({}); }

    // The pane goes to the local folder and lists it.
    void open(int paneIndex, const std::string& folder)
    {
        model->pane(paneIndex).navigate(VirtualLocation::local(folder), true);
        settle();
    }
    void open(int paneIndex, const VirtualLocation& location)
    {
        model->pane(paneIndex).navigate(location, true);
        settle();
    }
    // The search's delay passes, then its work runs to the end.
    void finishSearch()
    {
        executor->advance(std::chrono::milliseconds(300));
        settle();
    }
    // Whether the widget would be seen inside `top` once `top` is shown.
    static bool shows(const QWidget* widget, const QWidget* top) { return widget->isVisibleTo(top); }
};

} // namespace vexo::app::test
