// The studio window's controller: one window for the life of the process, never smaller than its minimum.
#include <QMainWindow>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"

namespace {

TEST(TreskStudioWindowController, PresentingTwiceKeepsTheOneWindowAndItsMinimum)
{
    vexo::app::test::AppTestModel fixture;
    vexo::app::TreskStudioWindowController controller(fixture.model());
    EXPECT_EQ(controller.window(), nullptr);
    controller.presentWindow();
    QMainWindow* first = controller.window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->minimumSize(), QSize(980, 620));
    first->close();
    controller.presentWindow();
    EXPECT_EQ(controller.window(), first);
    EXPECT_TRUE(first->isVisible());
}

} // namespace
