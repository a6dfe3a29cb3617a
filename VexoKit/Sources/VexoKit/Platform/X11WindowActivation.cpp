// Raising another program's window the way pagers do: a _NET_ACTIVE_WINDOW request to the root window.
#include "VexoKit/Platform/UserProcesses.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

namespace vexo::processes {

namespace {

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> windowList(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t clientList)
{
    std::vector<xcb_window_t> windows;
    const auto cookie = xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 65536);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) > 0) {
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        windows.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
        return windows;
    }
    // No window manager keeps a client list: look at the root's children.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    return windows;
}

std::optional<std::uint32_t> windowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmPid)
{
    const auto cookie = xcb_get_property(connection, 0, window, wmPid, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

bool raiseWindowOfProcess(pid_t pid)
{
    const char* display = std::getenv("DISPLAY");
    if (pid < 1 || display == nullptr || display[0] == '\0') {
        return false;
    }
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return false;
    }
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t clientList = internAtom(connection.get(), "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = internAtom(connection.get(), "_NET_WM_PID");
    const xcb_atom_t activeWindow = internAtom(connection.get(), "_NET_ACTIVE_WINDOW");
    if (wmPid == XCB_ATOM_NONE || activeWindow == XCB_ATOM_NONE) {
        return false;
    }
    for (const xcb_window_t window : windowList(connection.get(), root, clientList)) {
        if (windowPid(connection.get(), window, wmPid) != static_cast<std::uint32_t>(pid)) {
            continue;
        }
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeWindow;
        event.data.data32[0] = 2; // source: a pager, which window managers obey without focus-stealing rules
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection.get(), 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(connection.get());
        return true;
    }
    return false;
}

} // namespace vexo::processes
