// The tray controller offscreen, where no tray exists: the shelf count it would show, the icon it would
// show it with, and a popup that never opens without an icon to hang from.
#include <QImage>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Controllers/MenuBarTreskController.h"

namespace {

using vexo::app::MenuBarTreskController;

// Tests MenuBarTreskController where no system tray exists. Its title and tool tip follow the
// shelf count until tearDown, no status item or popover appears without a tray, and statusIcon
// draws a coloured emblem that gains a badge when given a count. This helper renders an icon at 64
// by 64 and counts pixels with alpha over 128, so a badge shows as a larger count.
int opaquePixelsOf(const QIcon& icon)
{
    const QImage image = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

TEST(MenuBarTreskController, FollowsTheShelfCountUntilTornDown)
{
    vexo::app::test::AppTestModel fixture;
    int opened = 0;
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    MenuBarTreskController controller(modelSignals);
    // opened stays 0 because nothing in this test asks for the studio.
    QObject::connect(&controller, &MenuBarTreskController::openStudioRequested, [&opened] { ++opened; });
    EXPECT_EQ(controller.title(), QString());
    EXPECT_EQ(controller.toolTip(), QStringLiteral("VexoTresk"));

    // Two shelf URLs give the title " 2", with its leading space, and the tool tip "VexoTresk 2".
    fixture.model().shelfURLs = std::vector<std::string>{"/tmp/a", "/tmp/b"};
    EXPECT_EQ(controller.title(), QStringLiteral(" 2"));
    EXPECT_EQ(controller.toolTip(), QStringLiteral("VexoTresk 2"));
    fixture.model().shelfURLs = std::vector<std::string>{};
    EXPECT_EQ(controller.title(), QString());

    // After tearDown the controller no longer follows the model, so a new shelf leaves the title
    // empty.
    controller.tearDown();
    fixture.model().shelfURLs = std::vector<std::string>{"/tmp/c"};
    EXPECT_EQ(controller.title(), QString());
    EXPECT_EQ(opened, 0);
}

TEST(MenuBarTreskController, WithoutATrayThereIsNoIconAndNoPopup)
{
    // Skipped where a tray exists, because there a status item would be made.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        GTEST_SKIP() << "this display has a tray";
    }
    vexo::app::test::AppTestModel fixture;
    vexo::app::TreskModelSignals modelSignals(fixture.model());
    MenuBarTreskController controller(modelSignals);
    EXPECT_FALSE(controller.hasStatusItem());
    // Toggling without a status item must not create a popover.
    controller.togglePopover();
    EXPECT_EQ(controller.popover(), nullptr);
}

TEST(MenuBarTreskController, TheIconIsTheEmblemInColourWithTheCountInABadge)
{
    const QIcon plain = MenuBarTreskController::statusIcon(QString());
    const QIcon counted = MenuBarTreskController::statusIcon(QStringLiteral(" 3"));
    ASSERT_FALSE(plain.isNull());
    const QImage image = plain.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    // Not a white template: some drawn pixel carries colour.
    bool coloured = false;
    for (int y = 0; y < image.height() && !coloured; ++y) {
        for (int x = 0; x < image.width() && !coloured; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Coloured means nearly opaque with blue more than 60 above red; a white or grey pixel
            // has equal channels and fails.
            coloured = qAlpha(pixel) > 200 && qBlue(pixel) > qRed(pixel) + 60;
        }
    }
    EXPECT_TRUE(coloured);
    EXPECT_GT(opaquePixelsOf(counted), opaquePixelsOf(plain));
    // The badge's red sits in the lower right corner.
    const QImage badge = counted.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb corner = badge.pixel(37, 48);
    // The pixel at (37, 48) of the 64 by 64 render must be strongly red.
    EXPECT_GT(qRed(corner), 180);
}

} // namespace
