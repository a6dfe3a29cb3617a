// The check that keeps file-system work off the main thread: which threads carry the mark, that the
// engines' and the kit's entry points stop a debug build there, and that the model's file operations pass
// with the check on.
#include "VexoKit/System/VexoMainThreadMark.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Support/StudioFixture.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/TrashCan.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/System/VexoProcessRunner.h"
#include "VexoTreskApp/ViewModels/Runtime/QtMainExecutor.h"
#include "VexoTreskCore/Engine/ArchiveVirtualFS.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"
#include "VexoTreskCore/Engine/GitDirectoryStatusEngine.h"
#include "VexoTreskCore/Services/SuiteBridgeService.h"

using namespace vexo::viewmodel;
using vexo::VexoMainThreadMark;
using vexo::viewmodel::test::StudioFixture;

namespace {

// Pairs the name expected in the death message with a call that reaches the file system through
// that entry point, given the test folder.
struct DiskEntryPoint {
    const char* name;
    std::function<void(const std::string& folder)> call;
};

// One entry point of each kind the model reaches: counting, listing, creating, naming, locking, reading
// metadata, archives, Git, and the kit's own calls below them.
std::vector<DiskEntryPoint> diskEntryPoints()
{
    // Entry points that take no path ignore the folder argument.
    return {
        {"FileOperationsEngine::trashItemCount", [](const std::string&) { FileOperationsEngine::trashItemCount(); }},
        {"FileOperationsEngine::createFolder",
         [](const std::string& folder) { FileOperationsEngine::createFolder("made", folder); }},
        {"FileOperationsEngine::uniqueAvailableURL",
         [](const std::string& folder) { FileOperationsEngine::uniqueAvailableURL(folder + "/a.txt"); }},
        {"FileOperationsEngine::renameItem",
         [](const std::string& folder) { FileOperationsEngine::renameItem(folder + "/a.txt", "b.txt"); }},
        {"FileOperationsEngine::trashItems",
         [](const std::string& folder) { FileOperationsEngine::trashItems({folder + "/a.txt"}); }},
        {"FileInspectorEngine::setLocked",
         [](const std::string& folder) { FileInspectorEngine::setLocked(true, folder + "/a.txt"); }},
        {"FileInspectorEngine::inspect", [](const std::string& folder) { FileInspectorEngine::inspect(folder); }},
        {"FastDirectoryEngine::listDirectory",
         [](const std::string& folder) { FastDirectoryEngine::listDirectory(folder, true, false); }},
        {"ArchiveVirtualFS::listVirtualDirectory",
         [](const std::string& folder) { ArchiveVirtualFS::listVirtualDirectory(folder + "/a.zip", ""); }},
        {"GitDirectoryStatusEngine::inspect",
         [](const std::string& folder) { GitDirectoryStatusEngine::inspect(folder); }},
        {"vexo::fs::stat", [](const std::string& folder) { vexo::fs::stat(folder); }},
        {"vexo::trash::homeTrashNames", [](const std::string&) { vexo::trash::homeTrashNames(); }},
        {"VexoProcessRunner::run", [](const std::string&) { VexoProcessRunner::run("/bin/true", {}); }},
        {"VexoAppLogger::recentEntries",
         [](const std::string&) { VexoAppLogger::shared("VexoTresk").recentEntries(1, VexoLogLevel::debug); }},
        {"vexo::fs::stat",
         [](const std::string& folder) {
             SuiteBridgeService::suggestedSiblingApps(
                 FileEntry(FileEntry::Members{std::nullopt, folder, "work", "", true, false, false, std::nullopt, false,
                                              0, std::nullopt, std::nullopt, std::nullopt, "", 0, {}, false,
                                              GitFileStatus::clean, false, std::nullopt, std::nullopt, std::nullopt}));
         }},
    };
}

} // namespace

TEST(MainThreadDiskCheck, EveryKindOfEntryPointStopsADebugBuildOnTheMainThread)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is left out of release builds";
#else
    // The threadsafe style re-executes the test binary to run each death statement, rather than
    // forking a process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StudioFixture fixture;
    const std::string folder = fixture.dir.makeFolder("home/work");
    fixture.dir.makeFile("home/work/a.txt", "a");
    // Each call runs with the thread marked as main. The statement must end the process, and its
    // output must match "<name> touches the file system on the main thread" as a regular
    // expression.
    for (const DiskEntryPoint& entry : diskEntryPoints()) {
        EXPECT_DEATH(
            {
                const VexoMainThreadMark onMain;
                entry.call(folder);
            },
            std::string(entry.name) + " touches the file system on the main thread")
            << entry.name;
    }
#endif
}

TEST(MainThreadDiskCheck, OffTheMainThreadTheSameCallsRun)
{
    StudioFixture fixture;
    const std::string folder = fixture.dir.makeFolder("home/work");
    fixture.dir.makeFile("home/work/a.txt", "a");
    // The fixture's thread is the main thread; a thread of its own is not.
    ASSERT_TRUE(vexo::isMarkedMainThread());
    // The new thread carries no mark, so the same entry points run there: the folder lists its one
    // file and the trash count reads 0.
    std::thread([&] {
        EXPECT_FALSE(vexo::isMarkedMainThread());
        EXPECT_EQ(FastDirectoryEngine::listDirectory(folder, true, false).size(), 1u);
        EXPECT_EQ(FileOperationsEngine::trashItemCount(), 0);
    }).join();
}

TEST(MainThreadDiskCheck, MarksNestAndBelongToTheirThread)
{
    // Outside any mark, the test thread is not the main thread.
    EXPECT_FALSE(vexo::isMarkedMainThread());
    {
        const VexoMainThreadMark onMain;
        EXPECT_TRUE(vexo::isMarkedMainThread());
        {
            // A mark built with false clears the mark for its scope, and leaving the scope
            // restores the outer one.
            const VexoMainThreadMark offMain(false);
            EXPECT_FALSE(vexo::isMarkedMainThread());
        }
        EXPECT_TRUE(vexo::isMarkedMainThread());
        // Marks belong to one thread: a thread started inside the marked scope sees none.
        std::thread([] { EXPECT_FALSE(vexo::isMarkedMainThread()); }).join();
    }
    EXPECT_FALSE(vexo::isMarkedMainThread());
}

TEST(MainThreadDiskCheck, TheManualExecutorsJobsRunOnTheMainThreadAndTheManualLanesJobsDoNot)
{
    auto executor = std::make_shared<VexoManualExecutor>();
    ManualLanes lanes;
    std::vector<std::string> seen;
    const auto note = [&seen](const char* where) {
        seen.push_back(std::string(where) + (vexo::isMarkedMainThread() ? " on main" : " off main"));
    };
    // The executor job queues a lane job, which posts a completion back to the executor. The three
    // runs below are needed in order: runUntilIdle for the job, runAll for the lane, then
    // runUntilIdle again for the completion.
    executor->post([&] {
        note("job");
        lanes.run(Lane::userInitiated, [&](std::stop_token) {
            note("lane");
            executor->post([&] { note("completion"); });
        });
    });
    executor->runUntilIdle();
    lanes.runAll();
    executor->runUntilIdle();
    {
        // A test that is the main thread still runs lane jobs off it.
        const VexoMainThreadMark onMain;
        // The test thread carries a mark here, yet ManualLanes runs the job without it.
        lanes.run(Lane::fileOperations, [&](std::stop_token) { note("marked test's lane"); });
        lanes.runAll();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"job on main", "lane off main", "completion on main",
                                              "marked test's lane off main"}));
    EXPECT_FALSE(vexo::isMarkedMainThread());
}

TEST(MainThreadDiskCheck, TheQtExecutorMarksTheGuiThreadWhileItLives)
{
    int argc = 1;
    std::array<char*, 2> argv{const_cast<char*>("viewmodel-tests"), nullptr};
    // argc and argv are locals that outlive the application object, as Qt requires.
    QCoreApplication app(argc, argv.data());
    EXPECT_FALSE(vexo::isMarkedMainThread());
    {
        QtMainExecutor executor;
        // Building the executor marks the thread that built it, and destroying it removes the
        // mark.
        EXPECT_TRUE(vexo::isMarkedMainThread());
        std::thread([] { EXPECT_FALSE(vexo::isMarkedMainThread()); }).join();
    }
    EXPECT_FALSE(vexo::isMarkedMainThread());
}

TEST(MainThreadDiskCheck, TheModelsFileOperationsPassWithTheCheckOn)
{
    StudioFixture fixture;
    const std::string work = fixture.dir.makeFolder("home/work");
    fixture.dir.makeFile("home/work/a.txt", "a");
    TreskStudioViewModel& model = fixture.start();
    model.activePaneIndex = 0;
    model.pane(0).navigate(VirtualLocation::local(work), true);
    fixture.settle();
    // The test thread is marked as main, so any model file operation done inline rather than on a
    // lane would stop a debug build.
    ASSERT_TRUE(vexo::isMarkedMainThread());

    model.createNewFolder("made");
    model.commitInPlaceRename(StudioFixture::entryAt(work + "/a.txt"), "b.txt");
    model.quickCreateFromTemplate(FileTemplate("t", "T", "note.txt", "txt", "x", "doc"));
    fixture.settle();
    EXPECT_EQ(StudioFixture::namesIn(work), (std::vector<std::string>{"b.txt", "made", "note.txt"}));

    model.pane(0).selectOnly(work + "/b.txt");
    // Queues one true answer for the alert that the trash step raises.
    fixture.ports.alerts->answers = {true};
    model.trashSelected();
    fixture.settle();
    EXPECT_EQ(*model.trashItemCount, 1);
    model.performUndo();
    fixture.settle();
    // Undo brings b.txt back from the trash, so the folder matches its earlier state and the count
    // returns to 0. The toast message is printed if the toast turns out to be an error.
    EXPECT_EQ(StudioFixture::namesIn(work), (std::vector<std::string>{"b.txt", "made", "note.txt"}));
    EXPECT_EQ(*model.trashItemCount, 0);
    EXPECT_FALSE(*model.toastIsError) << model.toastMessage->value_or("");
}
