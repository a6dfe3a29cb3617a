// Global hot keys on a real X server (Xvfb, started by the test's CTest command): keys are sent through XTest
// from a second connection, as another program's user would press them.
#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include "TestSupport/IsolatedHome.h"
#include "VexoKitUI/System/VexoGlobalHotkeyManager.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kF = 3;
constexpr std::uint32_t kG = 5;
constexpr std::uint32_t kOptionShiftCommand =
    VexoHotkeyDescriptor::optionKey | VexoHotkeyDescriptor::shiftKey | VexoHotkeyDescriptor::commandKey;

// Another client of the same server: sends keys through XTest and can hold grabs of its own.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)), symbols_(xcb_key_symbols_alloc(connection_)) {}
    ~OtherClient()
    {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }

    xcb_keycode_t keycode(std::uint32_t keysym) const
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    void key(std::uint32_t keysym, bool press)
    {
        xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    }

    // Control, Alt and Shift held round `letter`; `repeats` extra presses while it is held. With
    // `modifiersUpFirst` the modifiers are let go before the letter, as hurried hands do.
    void chord(std::uint32_t letter, int repeats = 0, bool modifiersUpFirst = false)
    {
        const std::uint32_t modifiers[] = {0xffe3, 0xffe9, 0xffe1}; // Control_L, Alt_L, Shift_L
        for (auto modifier : modifiers) {
            key(modifier, true);
        }
        key(letter, true);
        for (int i = 0; i < repeats; ++i) {
            key(letter, true);
        }
        if (!modifiersUpFirst) {
            key(letter, false);
        }
        for (auto modifier : modifiers) {
            key(modifier, false);
        }
        if (modifiersUpFirst) {
            key(letter, false);
        }
        sync();
    }

    void tap(std::uint32_t keysym)
    {
        key(keysym, true);
        key(keysym, false);
        sync();
    }

    bool grab(std::uint32_t keysym, std::uint16_t modifiers)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_generic_error_t* error = xcb_request_check(
            connection_, xcb_grab_key_checked(connection_, 1, root, modifiers, keycode(keysym), XCB_GRAB_MODE_ASYNC,
                                              XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

    // A round trip: everything sent before has been handled by the server.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

private:
    xcb_connection_t* connection_;
    xcb_key_symbols_t* symbols_;
};

// Runs the event loop for `duration`; hot-key presses reach the manager only through it.
void pump(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
}

template <typename Condition>
bool pumpUntil(Condition condition, std::chrono::milliseconds patience = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

struct Counter {
    int runs = 0;
    bool onGuiThread = true;
    std::function<void()> action()
    {
        return [this] {
            ++runs;
            onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }
};

TEST(GlobalHotkeyX11, APressRunsTheActionOnceWhateverLockIsOn)
{
    VexoGlobalHotkeyManager manager;
    ASSERT_TRUE(manager.hasDisplay());
    Counter counter;
    const auto id = manager.registerHotkey({kF, kOptionShiftCommand}, counter.action());
    ASSERT_EQ(id, 1u);
    OtherClient other;

    other.chord('f');
    ASSERT_TRUE(pumpUntil([&] { return counter.runs == 1; }));
    EXPECT_TRUE(counter.onGuiThread);

    // With NumLock on, then CapsLock as well.
    other.tap(0xff7f);
    other.chord('f');
    ASSERT_TRUE(pumpUntil([&] { return counter.runs == 2; }));
    other.tap(0xffe5);
    other.chord('f');
    ASSERT_TRUE(pumpUntil([&] { return counter.runs == 3; }));
    other.tap(0xffe5);
    other.tap(0xff7f);

    // A held key that repeats runs once.
    other.chord('f', 3);
    ASSERT_TRUE(pumpUntil([&] { return counter.runs == 4; }));

    // A combination nobody registered runs nothing.
    other.chord('g');
    pump(300ms);
    EXPECT_EQ(counter.runs, 4);

    // Unregistered: the combination is free again and its action never runs.
    manager.unregister(*id);
    EXPECT_FALSE(manager.isRegistered(*id));
    EXPECT_TRUE(other.grab('f', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
    other.chord('f');
    pump(300ms);
    EXPECT_EQ(counter.runs, 4);
}

TEST(GlobalHotkeyX11, EveryPressRunsOnceInEitherOrderOfRelease)
{
    VexoGlobalHotkeyManager manager;
    Counter counter;
    ASSERT_TRUE(manager.registerHotkey({kF, kOptionShiftCommand}, counter.action()));
    OtherClient other;
    const struct {
        bool modifiersUpFirst;
        int repeats;
    } presses[] = {{true, 0}, {true, 0}, {false, 0}, {true, 2}, {false, 0}, {true, 0}};
    int expected = 0;
    for (const auto& press : presses) {
        other.chord('f', press.repeats, press.modifiersUpFirst);
        ++expected;
        ASSERT_TRUE(pumpUntil([&] { return counter.runs == expected; }))
            << "press " << expected << " ran " << counter.runs << " times in all";
    }
    pump(200ms);
    EXPECT_EQ(counter.runs, expected);
}

TEST(GlobalHotkeyX11, AReleaseEndsTheHeldPressThoughItsModifiersNowMatchAnotherCombination)
{
    VexoGlobalHotkeyManager manager;
    Counter shorter;
    Counter longer;
    ASSERT_TRUE(manager.registerHotkey({kF, VexoHotkeyDescriptor::commandKey | VexoHotkeyDescriptor::shiftKey},
                                       shorter.action()));
    ASSERT_TRUE(manager.registerHotkey({kF, kOptionShiftCommand}, longer.action()));
    OtherClient other;
    for (int press = 1; press <= 2; ++press) {
        for (std::uint32_t modifier : {0xffe3u, 0xffe1u, 0xffe9u}) { // Control_L, Shift_L, Alt_L
            other.key(modifier, true);
        }
        other.key('f', true);
        // Alt up first: the letter's release then comes with Control and Shift, the shorter combination.
        other.key(0xffe9, false);
        other.key('f', false);
        other.key(0xffe1, false);
        other.key(0xffe3, false);
        other.sync();
        ASSERT_TRUE(pumpUntil([&] { return longer.runs == press; })) << "press " << press;
    }
    pump(200ms);
    EXPECT_EQ(longer.runs, 2);
    EXPECT_EQ(shorter.runs, 0);
}

TEST(GlobalHotkeyX11, RegisteringAHeldCombinationAgainGivesNoId)
{
    VexoGlobalHotkeyManager manager;
    Counter first;
    Counter second;
    ASSERT_EQ(manager.registerHotkey({kF, kOptionShiftCommand}, first.action()), 1u);
    EXPECT_EQ(manager.registerHotkey({kF, kOptionShiftCommand}, second.action()), std::nullopt);
    EXPECT_FALSE(manager.isRegistered(2));
    EXPECT_EQ(manager.nextID(), 3u);

    OtherClient other;
    other.chord('f');
    ASSERT_TRUE(pumpUntil([&] { return first.runs == 1; }));
    pump(200ms);
    EXPECT_EQ(second.runs, 0);

    // The first registration still owns the grab; once it goes the combination is free for anyone.
    manager.unregister(1);
    EXPECT_TRUE(other.grab('f', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
    // Other modifiers on the same key are another combination.
    EXPECT_EQ(manager.registerHotkey({kF, VexoHotkeyDescriptor::commandKey | VexoHotkeyDescriptor::shiftKey},
                                     second.action()),
              3u);
}

TEST(GlobalHotkeyX11, XdotoolPressesTheCombinationLikeAUser)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    VexoGlobalHotkeyManager manager;
    Counter counter;
    ASSERT_TRUE(manager.registerHotkey({kF, kOptionShiftCommand}, counter.action()));
    ASSERT_EQ(std::system("xdotool key ctrl+alt+shift+f"), 0);
    ASSERT_TRUE(pumpUntil([&] { return counter.runs == 1; }));
    pump(200ms);
    EXPECT_EQ(counter.runs, 1);
}

TEST(GlobalHotkeyX11, ACombinationAnotherClientHoldsGivesNoId)
{
    OtherClient holder;
    ASSERT_TRUE(holder.grab('f', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
    VexoGlobalHotkeyManager manager;
    Counter counter;
    EXPECT_EQ(manager.registerHotkey({kF, kOptionShiftCommand}, counter.action()), std::nullopt);
    EXPECT_EQ(manager.nextID(), 2u);
    // The grabs made before the refusal were undone; another combination still works and takes the next id.
    EXPECT_EQ(manager.registerHotkey({kG, kOptionShiftCommand}, counter.action()), 2u);
    OtherClient other;
    other.chord('g');
    ASSERT_TRUE(pumpUntil([&] { return counter.runs == 1; }));
}

TEST(GlobalHotkeyX11, IdsAreNeverReusedAndDestroyingTheManagerReleasesItsGrabs)
{
    {
        VexoGlobalHotkeyManager manager;
        EXPECT_EQ(manager.registerHotkey({kF, kOptionShiftCommand}, [] {}), 1u);
        EXPECT_EQ(manager.registerHotkey({kG, kOptionShiftCommand}, [] {}), 2u);
        manager.unregisterAll();
        EXPECT_FALSE(manager.isRegistered(1));
        EXPECT_EQ(manager.registerHotkey({kF, kOptionShiftCommand}, [] {}), 3u);
    }
    OtherClient other;
    EXPECT_TRUE(other.grab('f', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run through with-xvfb.sh\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication application(argc, argv);
    ::testing::AddGlobalTestEnvironment(new vexo::test::IsolatedHome);
    return RUN_ALL_TESTS();
}
