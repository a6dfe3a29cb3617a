// The labelled switch: its size, that a click only reports and never flips it, and its look on and off,
// enabled and disabled, against goldens.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "DesignTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoToggleSwitch.h"

namespace {

using vexo::test::renderOver;

TEST(VexoToggleSwitch, AClickReportsAndLeavesTheStateToTheHost)
{
    VexoToggleSwitch toggle(QStringLiteral("Hidden (.hidden)"));
    toggle.resize(toggle.sizeHint());
    toggle.show();
    // The switch is wider than its track by at least 40 pixels, leaving room for the label on the
    // left.
    EXPECT_GE(toggle.width(), static_cast<int>(VexoToggleSwitch::kTrackWidth) + 40);
    // The track sits flush against the right edge.
    EXPECT_EQ(toggle.trackRect().right(), toggle.width());
    QSignalSpy clicks(&toggle, &QAbstractButton::clicked);
    QTest::mouseClick(&toggle, Qt::LeftButton, Qt::NoModifier, toggle.trackRect().center().toPoint());
    // A click on the label near the left edge counts as a click too.
    QTest::mouseClick(&toggle, Qt::LeftButton, Qt::NoModifier, QPoint(4, toggle.height() / 2));
    EXPECT_EQ(clicks.count(), 2);
    // Neither click flipped the state; only setOn changes it.
    EXPECT_FALSE(toggle.isOn());
    toggle.setOn(true);
    EXPECT_TRUE(toggle.isOn());
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton, Qt::NoModifier, toggle.trackRect().center().toPoint());
    // A disabled switch emits no clicked signal.
    EXPECT_EQ(clicks.count(), 2);
}

TEST(VexoToggleSwitch, OnOffAndDisabledLookAsTheGoldensShow)
{
    // The palette's middle ground stop is the backdrop the goldens were rendered over.
    const QColor ground = VexoProductPalettes::groundStops(VexoProductPalette::deepCobalt).middle;
    struct State {
        bool on, enabled;
        const char* name;
    };
    for (const State& state : {State{false, true, "toggle-switch-off"}, State{true, true, "toggle-switch-on"},
                               State{true, false, "toggle-switch-on-disabled"}}) {
        VexoToggleSwitch toggle(QStringLiteral("Read-only / Locked (chattr +i)"));
        toggle.setOn(state.on);
        toggle.setEnabled(state.enabled);
        toggle.resize(toggle.sizeHint());
        const QImage image = renderOver(toggle, ground);
        EXPECT_TRUE(vexo::test::matchesGolden(image, VEXO_GOLDEN_DIR, state.name, VEXO_TEST_OUTPUT_DIR));
        if (state.enabled) {
            const QRectF track = toggle.trackRect();
            // The probe sits 3 pixels inside the end opposite the knob: the left end when on, the
            // right end when off.
            const QPoint end(static_cast<int>(state.on ? track.left() + 3 : track.right() - 3),
                             static_cast<int>(track.center().y()));
            // The end the knob has left shows the track's own colour.
            EXPECT_TRUE(vexo::test::pixelNear(image, end,
                                              state.on ? VexoGlassTokens::accentCyan()
                                                       : vexo::test::over(ground, VexoGlassTokens::surface3()),
                                              20));
        }
    }
}

} // namespace
