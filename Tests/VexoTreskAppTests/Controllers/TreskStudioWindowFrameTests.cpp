// Where the studio window goes: the first frame on the screen, the kept frame read back, and a kept frame
// put back only onto a screen that is there.
#include <gtest/gtest.h>

#include "Support/WindowTestSupport.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoTreskApp/Controllers/TreskStudioWindowFrame.h"

namespace {

namespace Frame = vexo::app::TreskStudioWindowFrame;
// This minimum is larger than the 800 by 600 case below, so that case shows the raise to the
// minimum.
const QSize kStudioMinimum(980, 620);

TEST(TreskStudioWindowFrame, TheFirstFrameIsClampedToTheScreenAndCentred)
{
    // Traced cases. On (0,0,1920,1080) the centre is (959,539), so 1420 by 860 starts at 959−709 =
    // 250 and 539−429 = 110. With a 32-pixel top inset the centre y is 555, giving 126. On 1280 by
    // 800 the size is cut to the area and fills it. On 800 by 600 the size is cut and then raised
    // to 980 by 620, centred at (399,299), which gives (−90,−10).
    const struct {
        QRect available;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), QRect(250, 110, 1420, 860)},
        {QRect(0, 32, 1920, 1048), QRect(250, 126, 1420, 860)},
        {QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)},
        {QRect(1920, 0, 1366, 768), QRect(1920, 0, 1366, 768)},
        // Never below the minimum, even on a smaller screen.
        {QRect(0, 0, 800, 600), QRect(-90, -10, 980, 620)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Frame::initialFrame(QSize(1420, 860), kStudioMinimum, c.available), c.expected) << c.available.width();
    }
}

TEST(TreskStudioWindowFrame, AKeptFrameGoesBackOnlyOntoItsOwnScreen)
{
    const std::vector<Frame::ScreenArea> screens{{QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080)},
                                                 {QStringLiteral("HDMI-2"), QRect(1920, 0, 1280, 1024)}};
    const QRect primary = screens[0].available;
    // HDMI-2 runs from x 1920 to 3199 and y 0 to 1023. Partly off it, 2500,600 at 1100 by 700 is
    // pulled in until its right edge is at 3199, so x is 2100, and its bottom edge is at 1023, so
    // y is 324. When it is larger, the size is cut to the screen.
    const struct {
        const char* what;
        Frame::SavedFrame saved;
        bool sizeOnly;
        QRect expected;
    } cases[] = {
        {"on its screen", {QRect(100, 50, 1200, 700), "DP-1"}, false, QRect(100, 50, 1200, 700)},
        {"on the second screen", {QRect(2000, 40, 1100, 700), "HDMI-2"}, false, QRect(2000, 40, 1100, 700)},
        {"partly off its screen", {QRect(2500, 600, 1100, 700), "HDMI-2"}, false, QRect(2100, 324, 1100, 700)},
        {"larger than its screen now", {QRect(1920, 0, 1600, 1200), "HDMI-2"}, false, QRect(1920, 0, 1280, 1024)},
        {"on a screen that is gone", {QRect(3300, 100, 1000, 640), "HDMI-9"}, false, QRect(460, 220, 1000, 640)},
        {"without a screen name", {QRect(3300, 100, 1000, 640), ""}, false, QRect(460, 220, 1000, 640)},
        {"size only", {QRect(100, 50, 1200, 700), "DP-1"}, true, QRect(360, 190, 1200, 700)},
        {"below the minimum", {QRect(100, 50, 500, 400), "DP-1"}, false, QRect(100, 50, 980, 620)},
    };
    // With no matching screen or name, 1000 by 640 is centred on the primary's centre (959,539),
    // giving (460,220). Size only centres 1200 by 700, giving (360,190). Below the minimum, the
    // size is raised to 980 by 620 and the position is kept.
    for (const auto& c : cases) {
        EXPECT_EQ(Frame::restoredFrame(c.saved, kStudioMinimum, screens, primary, c.sizeOnly), c.expected) << c.what;
    }
}

TEST(TreskStudioWindowFrame, TheKeptFrameReadsBackAndAnythingElseReadsAsNone)
{
    // The store has a name of its own, so this test neither reads nor changes the standard store;
    // its key is removed at the end.
    vexo::DefaultsStore defaults("VexoTreskWindowFrameTest");
    EXPECT_FALSE(Frame::load(defaults).has_value());
    const Frame::SavedFrame saved{QRect(-20, 15, 1300, 790), QStringLiteral("DP-1")};
    ASSERT_TRUE(Frame::save(defaults, saved));
    EXPECT_EQ(Frame::load(defaults), saved);
    // The frame is stored as separate fields, so the width can be read back on its own as the
    // number 1300.
    EXPECT_EQ(defaults.value(Frame::kDefaultsKey)->at("width"), 1300);

    // Each value must load as none rather than as part of a frame. They are a string instead of an
    // object, a zero width, a width given as a string, a fractional x and a missing x.
    const vexo::json::Value broken[] = {
        vexo::json::Value("100 100 800 600"),
        vexo::json::Value{{"x", 0}, {"y", 0}, {"width", 0}, {"height", 600}},
        vexo::json::Value{{"x", 0}, {"y", 0}, {"width", "800"}, {"height", 600}},
        vexo::json::Value{{"x", 0.5}, {"y", 0}, {"width", 800}, {"height", 600}},
        vexo::json::Value{{"y", 0}, {"width", 800}, {"height", 600}},
    };
    for (const auto& value : broken) {
        ASSERT_TRUE(defaults.set(Frame::kDefaultsKey, value));
        EXPECT_FALSE(Frame::load(defaults).has_value()) << value.dump();
    }
    defaults.remove(Frame::kDefaultsKey);
}

} // namespace
