// The model's "show in the file manager" through the real desktop workspace: a file manager on the
// private session bus is asked to show the selected items.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SuiteTestSupport.h"
#include "Support/StudioFixture.h"
#include "VexoTreskApp/ViewModels/Ports/DesktopWorkspace.h"

using namespace vexo::viewmodel;
using vexo::test::ChildProcess;
using vexo::viewmodel::test::StudioFixture;

// The fake file manager records the bus calls it receives into calls.txt, and prints "ready" once
// it is listening.
TEST(StudioReveal, TheSelectionIsShownByTheFileManagerOnTheBus)
{
    StudioFixture fixture;
    const std::string work = fixture.dir.makeFolder("home/my work");
    fixture.dir.makeFile("home/my work/a b.txt", "a");
    fixture.dir.makeFile("home/my work/c.txt", "c");
    ChildProcess fileManager({VEXO_BUS_FAKE, "--record", fixture.dir / "calls.txt", "org.freedesktop.FileManager1"});
    ASSERT_EQ(fileManager.readLine(), "ready");

    fixture.writeState(StudioFixture::quietState());
    TreskModelPorts ports = fixture.ports.bundle();
    // Only the workspace port is swapped for the real DesktopWorkspace; the other ports stay the
    // fixture's.
    ports.workspace = std::make_shared<DesktopWorkspace>();
    fixture.model
        = std::make_unique<TreskStudioViewModel>(StudioRuntime{fixture.executor, fixture.lanes, ports, nullptr});
    TreskStudioViewModel& model = *fixture.model;
    model.activePaneIndex = 0;
    model.pane(0).navigate(VirtualLocation::local(work), true);
    // settle lets the navigation's listing finish, so selectAll picks up both files.
    fixture.settle();
    model.pane(0).selectAll();
    model.openInAppleFinder();

    const std::string folderURI = "file://" + fixture.dir.path() + "/home/my%20work";
    // Both selected items go in a single ShowItems call, with the spaces in the folder and file
    // names sent as %20.
    EXPECT_EQ(fixture.dir.readFile("calls.txt"),
              "ShowItems /org/freedesktop/FileManager1 " + folderURI + "/a%20b.txt " + folderURI + "/c.txt\n");
}
