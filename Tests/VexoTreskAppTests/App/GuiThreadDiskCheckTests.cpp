// The window's GUI thread carries the main thread's mark as the program gives it, so a look at the disk
// planted in the window's code (here a stat run from the event loop, as a click handler would) stops a debug
// build at once, naming what did it.
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"

namespace {

TEST(GuiThreadDiskCheckDeathTest, AStatPlantedOnTheGuiThreadStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is left out of release builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            // What main() installs before the window comes up.
            const auto executor = std::make_shared<vexo::viewmodel::QtMainExecutor>();
            QTimer::singleShot(0, [] { vexo::fs::stat("/"); });
            QTimer::singleShot(5000, QCoreApplication::instance(), &QCoreApplication::quit);
            QCoreApplication::exec();
        },
        "vexo::fs::stat touches the file system on the main thread");
#endif
}

} // namespace
