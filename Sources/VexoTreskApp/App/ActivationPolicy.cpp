/*
 * Sets or clears the skip-taskbar state of a top-level Qt window on X11 by talking to the X server
 * through xcb. applyToWindow first makes sure the platform is xcb and the widget has a native
 * window. It then interns the two atom names and rewrites the window's _NET_WM_STATE property with
 * the skip atom added or removed. When the window is visible, it also sends the matching
 * state-change client message to the root window. Each helper makes one blocking round trip and
 * frees its reply.
 */
#include "VexoTreskApp/App/ActivationPolicy.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace vexo::app::ActivationPolicies {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // With only_if_exists at 0 the server creates an unknown atom, so NONE comes back only when
    // the reply itself fails.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<xcb_atom_t> currentStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t stateAtom)
{
    // The length is counted in 32-bit units, so at most 1024 atoms are read; asking for type ATOM
    // gives no values when the property holds another type.
    const auto cookie = xcb_get_property(connection, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    std::vector<xcb_atom_t> states;
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The value length is in bytes, so three atoms give 12 bytes and 12 / 4 = 3 entries.
        states.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    return states;
}

} // namespace

bool applyToWindow(QWidget& window, ActivationPolicy policy)
{
    // Checking WA_WState_Created first means winId() below never creates a native window as a side
    // effect.
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb") || !window.isWindow()
        || !window.testAttribute(Qt::WA_WState_Created)) {
        return false;
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return false;
    }
    const auto handle = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t stateAtom = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (stateAtom == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) {
        return false;
    }
    const bool skip = policy == ActivationPolicy::accessory;
    // The property is what a window manager reads when it takes the window on; one that already manages it
    // keeps the state itself and has to be asked (action 1 adds, 0 removes). A window shown a moment ago
    // may be in between, so both are done.
    std::vector<xcb_atom_t> states = currentStates(connection, handle, stateAtom);
    // Every copy is removed before one is added back, so the atom ends up once for accessory and
    // not at all for regular.
    std::erase(states, skipTaskbar);
    if (skip) {
        states.push_back(skipTaskbar);
    }
    // REPLACE writes the whole list, so the other states read above are written back unchanged.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, handle, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    // A hidden window needs no message, because its property is read when it is mapped.
    if (window.isVisible()) {
        // The message goes to the root of the first screen in the connection's setup.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = handle;
        message.type = stateAtom;
        message.data.data32[0] = skip ? 1 : 0;
        message.data.data32[1] = skipTaskbar;
        message.data.data32[2] = 0;
        message.data.data32[3] = 1; // from an application
        // With the substructure masks the event reaches a window manager that selects redirection
        // on the root window.
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    // No reply is awaited for these requests, so they are flushed to leave now.
    xcb_flush(connection);
    return true;
}

} // namespace vexo::app::ActivationPolicies
