/*
 * Tests the hotkey descriptor's JSON form and its translation to X11 keysyms and modifier masks.
 * It also checks how the manager numbers registrations when no X11 display exists. The descriptor
 * pairs a key code with one combined modifier value, and fromJson must reject any field of the
 * wrong type, sign, fraction or range.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "VexoKitUI/System/VexoGlobalHotkeyManager.h"

namespace {

TEST(VexoHotkeyDescriptor, JsonRoundTripAndStrictDecoding)
{
    const VexoHotkeyDescriptor descriptor{3, VexoHotkeyDescriptor::cmdShiftFlag | VexoHotkeyDescriptor::optionKey};
    // Pins the exact integer the combined flags produce, which is also the value written to JSON.
    EXPECT_EQ(descriptor.carbonModifiers, 2816u);
    // The expected string fixes both the key order and the integer form of the output.
    EXPECT_EQ(vexo::json::compact(descriptor.toJson()), R"({"carbonModifiers":2816,"keyCode":3})");
    EXPECT_EQ(VexoHotkeyDescriptor::fromJson(vexo::json::parse(vexo::json::compact(descriptor.toJson()))), descriptor);
    EXPECT_EQ(VexoHotkeyDescriptor::cmdOptionFlag, 2304u);

    // Each input fails with TypeError: a missing field, a string, fractional, negative or boolean
    // key code, a modifier of 2^32 (one past the 32-bit range), or an array in place of an object.
    for (const char* bad : {R"({"keyCode":3})", R"({"carbonModifiers":256})", R"({"keyCode":"3","carbonModifiers":256})",
                            R"({"keyCode":3.5,"carbonModifiers":256})", R"({"keyCode":-1,"carbonModifiers":256})",
                            R"({"keyCode":3,"carbonModifiers":4294967296})", R"({"keyCode":true,"carbonModifiers":256})",
                            "[3,256]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(VexoHotkeyDescriptor::fromJson(vexo::json::parse(bad)), vexo::json::TypeError);
    }
    // The duplicate collapses, so descriptors hash and compare by value.
    std::unordered_set<VexoHotkeyDescriptor> set{descriptor, descriptor, {3, 768}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(VexoHotkeyDescriptor, TranslatesToX11KeysAndModifiers)
{
    const struct {
        VexoHotkeyDescriptor descriptor;
        std::optional<VexoX11KeyCombination> expected;
    } cases[] = {
        // Option-Shift-Command-F is Ctrl+Alt+Shift+F.
        {{3, 2816}, VexoX11KeyCombination{'f', 4 | 8 | 1}},
        {{0, 4096}, VexoX11KeyCombination{'a', 64}},
        {{29, 256}, VexoX11KeyCombination{'0', 4}},
        {{122, 0}, VexoX11KeyCombination{0xffbe, 0}},  // F1
        {{90, 512}, VexoX11KeyCombination{0xffd1, 1}}, // F20
        {{126, 768}, VexoX11KeyCombination{0xff52, 5}}, // up arrow
        {{49, 256}, VexoX11KeyCombination{' ', 4}},
        {{36, 256}, VexoX11KeyCombination{0xff0d, 4}}, // return
        {{53, 0}, VexoX11KeyCombination{0xff1b, 0}},   // escape
        {{10, 256}, std::nullopt},                     // no such key here
        {{3, 256 | 1024}, std::nullopt},               // the caps-lock bit is no modifier of a combination
        {{3, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor.keyCode);
        EXPECT_EQ(vexoX11KeyCombination(c.descriptor), c.expected);
    }
}

TEST(VexoGlobalHotkeyManager, WithoutX11NoIdButTheNumberAdvances)
{
    // The offscreen platform has no X11 display.
    VexoGlobalHotkeyManager manager;
    EXPECT_FALSE(manager.hasDisplay());
    // IDs advance even when registration fails. Two failed calls move nextID from 1 to 3.
    EXPECT_EQ(manager.nextID(), 1u);
    EXPECT_EQ(manager.registerHotkey({3, 2816}, [] {}), std::nullopt);
    EXPECT_EQ(manager.registerHotkey({3, 2816}, [] {}), std::nullopt);
    EXPECT_EQ(manager.nextID(), 3u);
    // Unregistering with nothing registered must neither throw nor reset or reuse the counter.
    manager.unregister(1);
    manager.unregisterAll();
    EXPECT_EQ(manager.nextID(), 3u);
}

} // namespace
