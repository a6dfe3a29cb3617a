/*
 * Turns stored hot-key descriptors into X11 key grabs on the root window and dispatches the key
 * events that match them. Registration maps a descriptor to a key symbol and core modifier mask
 * and finds every keycode producing that symbol. It refuses a combination it already holds, grabs
 * each keycode with each lock variant, and undoes everything on any refusal. The native event
 * filter, installed only when an X11 connection exists, strips lock modifiers from incoming key
 * events, tracks a held flag per registration to suppress auto-repeat, and queues the action
 * through the dispatcher object. Registrations, the NumLock mask and release timestamps are shared
 * between registration and filtering.
 */
#include "VexoKitUI/System/VexoGlobalHotkeyManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// Virtual key codes of the suite's stored descriptors and the X11 key symbols they stand for.
constexpr std::pair<std::uint32_t, std::uint32_t> kKeys[] = {
    // letters
    {0, 'a'}, {11, 'b'}, {8, 'c'}, {2, 'd'}, {14, 'e'}, {3, 'f'}, {5, 'g'}, {4, 'h'}, {34, 'i'}, {38, 'j'},
    {40, 'k'}, {37, 'l'}, {46, 'm'}, {45, 'n'}, {31, 'o'}, {35, 'p'}, {12, 'q'}, {15, 'r'}, {1, 's'}, {17, 't'},
    {32, 'u'}, {9, 'v'}, {13, 'w'}, {7, 'x'}, {16, 'y'}, {6, 'z'},
    // digits
    {29, '0'}, {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'}, {23, '5'}, {22, '6'}, {26, '7'}, {28, '8'}, {25, '9'},
    // punctuation
    {27, '-'}, {24, '='}, {33, '['}, {30, ']'}, {39, '\''}, {41, ';'}, {42, '\\'}, {43, ','}, {44, '/'}, {47, '.'},
    {50, '`'},
    // function keys F1 ... F20
    {122, 0xffbe}, {120, 0xffbf}, {99, 0xffc0}, {118, 0xffc1}, {96, 0xffc2}, {97, 0xffc3}, {98, 0xffc4},
    {100, 0xffc5}, {101, 0xffc6}, {109, 0xffc7}, {103, 0xffc8}, {111, 0xffc9}, {105, 0xffca}, {107, 0xffcb},
    {113, 0xffcc}, {106, 0xffcd}, {64, 0xffce}, {79, 0xffcf}, {80, 0xffd0}, {90, 0xffd1},
    // arrows and the editing keys
    {123, 0xff51}, {126, 0xff52}, {124, 0xff53}, {125, 0xff54}, {49, ' '}, {36, 0xff0d}, {76, 0xff8d},
    {48, 0xff09}, {53, 0xff1b}, {51, 0xff08}, {117, 0xffff}, {115, 0xff50}, {119, 0xff57}, {116, 0xff55},
    {121, 0xff56},
};

// numLockMask looks this symbol up to find which modifier bit carries NumLock.
constexpr std::uint32_t kNumLockKeysym = 0xff7f;

// Null when no QGuiApplication exists or the platform plugin is not xcb, because nativeInterface
// returns null for the X11 interface elsewhere. That is how Wayland and offscreen sessions end up
// without grabs.
xcb_connection_t* x11Connection()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) {
        return nullptr;
    }
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The root window of the display's default screen (the number after the dot in DISPLAY, as xcb_connect
// takes it).
xcb_window_t rootWindow(xcb_connection_t* connection)
{
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // With a null name, xcb_parse_display reads DISPLAY; when parsing fails, screen falls back to
    // 0. The host string it allocates is freed either way, and freeing null does nothing.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) {
        screen = 0;
    }
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Counts screen down once per root. For DISPLAY=:0.1 the first root is skipped and the second
    // returned. A screen number past the last root gives XCB_WINDOW_NONE.
    for (; screens.rem > 0; --screen, xcb_screen_next(&screens)) {
        if (screen <= 0) {
            return screens.data->root;
        }
    }
    return XCB_WINDOW_NONE;
}

// Every keycode that produces the symbol in the current keyboard map.
std::vector<std::uint8_t> keycodesFor(xcb_connection_t* connection, std::uint32_t keysym)
{
    std::vector<std::uint8_t> result;
    // A fresh key-symbol table is taken on each call, so the lookup follows the keyboard map as it
    // is now.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (!symbols) {
        return result;
    }
    // The returned array is malloc'd and ends in XCB_NO_SYMBOL. Duplicates are dropped, since one
    // keycode can carry the symbol at several levels.
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code) {
            if (std::find(result.begin(), result.end(), *code) == result.end()) {
                result.push_back(*code);
            }
        }
        std::free(codes);
    }
    xcb_key_symbols_free(symbols);
    return result;
}

// The modifier that carries Num_Lock (usually Mod2); 0 when none does.
std::uint16_t numLockMask(xcb_connection_t* connection)
{
    // Without any NumLock keycode there is no modifier to look for.
    const std::vector<std::uint8_t> numLock = keycodesFor(connection, kNumLockKeysym);
    if (numLock.empty()) {
        return 0;
    }
    // A failed request gives no reply. That case and a map with no match both return 0, and
    // registration then grabs only the plain and CapsLock variants.
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (!reply) {
        return 0;
    }
    std::uint16_t mask = 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    // The reply lists 8 modifiers, each with keycodes_per_modifier slots, where 0 marks an unused
    // slot. Modifier index i maps to mask bit 1 << i, so index 4 gives Mod2 (16). The search stops
    // at the first modifier found.
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code != 0 && std::find(numLock.begin(), numLock.end(), code) != numLock.end()) {
                mask = static_cast<std::uint16_t>(1u << modifier);
                break;
            }
        }
    }
    std::free(reply);
    return mask;
}

// Only these eight bits take part in matching. The button bits in an event's state are masked off,
// so a held mouse button does not prevent a match.
constexpr std::uint16_t kCoreModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL
                                         | XCB_MOD_MASK_1 | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4
                                         | XCB_MOD_MASK_5;

} // namespace

// Fails on a key code missing from the table or on any modifier bit outside the four mapped ones.
// Each known bit is cleared from left as it is mapped, so anything left over is unknown. For
// example, commandKey | shiftKey (768) becomes Control | Shift (5).
std::optional<VexoX11KeyCombination> vexoX11KeyCombination(const VexoHotkeyDescriptor& descriptor)
{
    const auto key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                  [&](const auto& entry) { return entry.first == descriptor.keyCode; });
    if (key == std::end(kKeys)) {
        return std::nullopt;
    }
    constexpr std::pair<std::uint32_t, std::uint16_t> kModifiers[] = {
        {VexoHotkeyDescriptor::commandKey, XCB_MOD_MASK_CONTROL},
        {VexoHotkeyDescriptor::shiftKey, XCB_MOD_MASK_SHIFT},
        {VexoHotkeyDescriptor::optionKey, XCB_MOD_MASK_1},
        {VexoHotkeyDescriptor::controlKey, XCB_MOD_MASK_4},
    };
    std::uint32_t left = descriptor.carbonModifiers;
    std::uint16_t modifiers = 0;
    for (const auto& [bit, mask] : kModifiers) {
        if (left & bit) {
            modifiers |= mask;
            left &= ~bit;
        }
    }
    if (left != 0) {
        return std::nullopt;
    }
    return VexoX11KeyCombination{key->second, modifiers};
}

// The dispatcher exists before anything can be queued to it. filterInstalled_ records whether the
// filter went in, for hasDisplay and the destructor.
VexoGlobalHotkeyManager::VexoGlobalHotkeyManager() : dispatcher_(std::make_unique<QObject>())
{
    if (x11Connection()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
}

VexoGlobalHotkeyManager::~VexoGlobalHotkeyManager()
{
    // Grabs are released before the filter is removed. The application object may already be gone
    // at destruction, hence the instance check.
    unregisterAll();
    if (filterInstalled_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool VexoGlobalHotkeyManager::hasDisplay() const { return filterInstalled_ && x11Connection(); }

std::uint16_t VexoGlobalHotkeyManager::lockMask() const
{
    // CapsLock plus the NumLock bit from the latest registration. The filter clears both from an
    // event's state before comparing.
    return static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock_);
}

std::optional<std::uint32_t> VexoGlobalHotkeyManager::registerHotkey(const VexoHotkeyDescriptor& descriptor,
                                                                     Action action)
{
    // The id is taken before any check, so a failed attempt still consumes one.
    const std::uint32_t id = nextID_++;
    xcb_connection_t* connection = hasDisplay() ? x11Connection() : nullptr;
    const auto combination = vexoX11KeyCombination(descriptor);
    if (!connection || !combination || !action) {
        return std::nullopt;
    }
    const xcb_window_t root = rootWindow(connection);
    Registration registration{keycodesFor(connection, combination->keysym), combination->modifiers, {},
                              std::move(action)};
    // Without a root window, or without any keycode producing the symbol in the current map,
    // nothing can be grabbed.
    if (root == XCB_WINDOW_NONE || registration.keycodes.empty()) {
        return std::nullopt;
    }
    // The server lets a client grab its own combination again without complaint; for the caller that
    // combination is taken all the same, and two ids sharing one grab would lose it on the first unregister.
    for (const auto& [heldId, held] : registrations_) {
        // Any shared keycode together with equal modifiers counts as the same combination.
        const bool sameKey = std::any_of(held.keycodes.begin(), held.keycodes.end(), [&](std::uint8_t code) {
            return std::find(registration.keycodes.begin(), registration.keycodes.end(), code)
                   != registration.keycodes.end();
        });
        if (sameKey && held.modifiers == registration.modifiers) {
            return std::nullopt;
        }
    }
    // Plain, with CapsLock, with NumLock and with both, so the key works whatever lock is on.
    const std::uint16_t numLock = numLockMask(connection);
    // Kept for lockMask. Each registration's reading replaces the previous one for all event
    // filtering.
    numLock_ = numLock;
    // With NumLock on Mod2 and Control | Shift, each keycode gets four grabs: 5, 7, 21 and 23.
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock != 0) {
        variants.push_back(numLock);
        variants.push_back(static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK));
    }
    bool refused = false;
    for (const std::uint8_t keycode : registration.keycodes) {
        for (const std::uint16_t variant : variants) {
            const auto modifiers = static_cast<std::uint16_t>(registration.modifiers | variant);
            // owner_events is 1 and both modes are async, so neither the keyboard nor the pointer
            // freezes. The checked request plus xcb_request_check waits for the server's answer to
            // each grab.
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, root, modifiers, keycode,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
                // BadAccess: another client holds the combination.
                std::free(error);
                refused = true;
                break;
            }
            // Only grabs that succeeded are recorded, so a partial registration can be undone
            // exactly.
            registration.grabs.push_back({keycode, modifiers});
        }
        if (refused) {
            break;
        }
    }
    if (refused) {
        // Releases the grabs made before the refusal, so nothing is kept.
        releaseGrabs(registration);
        return std::nullopt;
    }
    registrations_.emplace(id, std::move(registration));
    return id;
}

void VexoGlobalHotkeyManager::releaseGrabs(const Registration& registration) const
{
    // Uses whichever connection exists now and recomputes the root from DISPLAY, the same way
    // registration did.
    xcb_connection_t* connection = x11Connection();
    if (!connection || registration.grabs.empty()) {
        return;
    }
    const xcb_window_t root = rootWindow(connection);
    for (const Grab& grab : registration.grabs) {
        xcb_ungrab_key(connection, grab.keycode, root, grab.modifiers);
    }
    // xcb_ungrab_key is unchecked, so the flush sends the requests now rather than with later
    // traffic.
    xcb_flush(connection);
}

void VexoGlobalHotkeyManager::unregister(std::uint32_t id)
{
    const auto it = registrations_.find(id);
    // Unknown or already removed ids are ignored.
    if (it == registrations_.end()) {
        return;
    }
    releaseGrabs(it->second);
    registrations_.erase(it);
}

void VexoGlobalHotkeyManager::unregisterAll()
{
    for (const auto& [id, registration] : registrations_) {
        releaseGrabs(registration);
    }
    registrations_.clear();
}

bool VexoGlobalHotkeyManager::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Qt's xcb platform passes each event under this type name.
    if (eventType != "xcb_generic_event_t" || !message) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client through SendEvent. Masking it lets those
    // match too.
    const std::uint8_t type = event->response_type & 0x7f;
    if ((type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) || registrations_.empty()) {
        return false;
    }
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    // Control | Shift pressed with CapsLock and NumLock (on Mod2) on arrives as 23, plus any
    // button bits; masking leaves 5.
    const auto state = static_cast<std::uint16_t>(key->state & kCoreModifiers & ~lockMask());
    auto sameKey = [&](const Registration& registration) {
        return std::find(registration.keycodes.begin(), registration.keycodes.end(), key->detail)
               != registration.keycodes.end();
    };
    if (type == XCB_KEY_RELEASE) {
        // The user may have let go of the modifiers first: the release ends the held press whatever their state
        // now, even where they now match another registration of the same key.
        Registration* released = nullptr;
        for (auto& [id, registration] : registrations_) {
            // A held registration of this key is taken and ends the search. Otherwise the first
            // one whose modifiers equal the present state is taken, unless a held one turns up
            // later in the map.
            if (sameKey(registration) && (registration.held || (!released && registration.modifiers == state))) {
                released = &registration;
                if (registration.held) {
                    break;
                }
            }
        }
        if (!released) {
            return false;
        }
        released->held = false;
        // The release time is stored so that a press stamped with the same time is recognised as
        // classic auto-repeat.
        lastRelease_[key->detail] = key->time;
        return true;
    }
    for (auto& [id, registration] : registrations_) {
        // Duplicates are refused at registration, so at most one registration matches both keycode
        // and modifiers.
        if (!sameKey(registration) || registration.modifiers != state) {
            continue;
        }
        // A held key: XKB's detectable auto-repeat sends presses without releases, the classic auto-repeat
        // a release and a press at the same time. Either way it runs once.
        const auto released = lastRelease_.find(key->detail);
        // A release at time 5000 followed by a press at 5000 counts as a repeat; a press at 5012
        // counts as new.
        const bool repeat = registration.held || (released != lastRelease_.end() && released->second == key->time);
        registration.held = true;
        if (!repeat) {
            const std::uint32_t pressed = id;
            // The action is queued rather than called here, so it runs after the filter has
            // returned, outside X event processing.
            QMetaObject::invokeMethod(
                dispatcher_.get(),
                [this, pressed] {
                    // Looked up when it runs: an id unregistered meanwhile does nothing.
                    const auto it = registrations_.find(pressed);
                    if (it != registrations_.end()) {
                        // Copied first so the action can unregister its own id without destroying
                        // the stored function while it runs.
                        const Action action = it->second.action;
                        action();
                    }
                },
                Qt::QueuedConnection);
        }
        // Returning true consumes the event, repeats included.
        return true;
    }
    // Not ours: left to whoever else is listening.
    return false;
}
