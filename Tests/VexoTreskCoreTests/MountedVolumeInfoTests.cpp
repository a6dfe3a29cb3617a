/*
 * Checks that MountedVolumeInfo keeps used bytes non-negative and its used fraction between zero
 * and one for any 64-bit capacity and free-space pair. It also checks that volume and open-with
 * app identities come from their paths.
 */
#include "VexoTreskCore/Models/MountedVolumeInfo.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "VexoTreskCore/Models/OpenWithAppInfo.h"

namespace {

MountedVolumeInfo volume(std::int64_t total, std::int64_t available)
{
    // Only capacity and free space vary here; the path, name, flags and file system type stay
    // fixed.
    return MountedVolumeInfo("/media/a/USB", "USB", true, false, false, "vfat", total, available);
}

TEST(MountedVolumeInfo, UsedSpaceNeverNegativeAndFractionWithinZeroToOne)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // Used space is total minus available, floored at zero, and the fraction is zero when total is
    // not positive. So -10 and -20 give 10 used but a fraction of 0. For max and min, where the
    // subtraction would overflow, the expected used value is max.
    const struct {
        std::int64_t total;
        std::int64_t available;
        std::int64_t used;
        double fraction;
    } cases[] = {
        {1000, 250, 750, 0.75},
        {1000, 0, 1000, 1.0},
        {1000, 1000, 0, 0.0},
        {1000, 1500, 0, 0.0}, // more free space than capacity
        {0, 0, 0, 0.0},
        {0, 10, 0, 0.0},
        {1, 0, 1, 1.0},
        {-10, -20, 10, 0.0}, // no capacity to speak of
        {max, 0, max, 1.0},
        {max, min, max, 1.0}, // the difference would overflow
    };
    for (const auto& c : cases) {
        const auto info = volume(c.total, c.available);
        EXPECT_EQ(info.usedBytes(), c.used) << c.total << " " << c.available;
        EXPECT_DOUBLE_EQ(info.usedFraction(), c.fraction) << c.total << " " << c.available;
    }
}

TEST(MountedVolumeInfo, IdsComeFromThePaths)
{
    const MountedVolumeInfo withSlash("/media/a/USB/", "USB", true, false, true, "vfat", 1, 0);
    // The id drops the trailing slash, while url keeps the path as given.
    EXPECT_EQ(withSlash.id(), "/media/a/USB");
    EXPECT_EQ(withSlash.url(), "/media/a/USB/");
    EXPECT_NE(withSlash, volume(1, 0));

    const OpenWithAppInfo app("Text Editor", "/usr/share/applications/org.gnome.TextEditor.desktop");
    EXPECT_EQ(app.id(), "/usr/share/applications/org.gnome.TextEditor.desktop");
    EXPECT_EQ(app, OpenWithAppInfo("Text Editor", "/usr/share/applications/org.gnome.TextEditor.desktop"));
    // App equality also compares the display name, not only the id.
    EXPECT_NE(app, OpenWithAppInfo("Editor", "/usr/share/applications/org.gnome.TextEditor.desktop"));
}

} // namespace
