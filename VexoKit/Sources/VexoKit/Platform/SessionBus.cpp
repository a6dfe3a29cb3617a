/*
 * Locates the user's session bus from the environment and hands out GDBus connections to it.
 * connection keeps one shared connection behind a mutex and replaces it when it has closed or the
 * address has changed. openPrivateConnection builds a fresh connection each time, using the same
 * address lookup. listNames borrows the shared connection for one ListNames call, and
 * objectPathForName is a plain text mapping.
 */
#include "VexoKit/Platform/SessionBus.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

#include <gio/gio.h>

namespace vexo::sessionbus {

namespace {

// Upper bound in milliseconds for each synchronous bus call made here.
constexpr int kCallTimeoutMs = 5000;

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct Shared {
    GDBusConnection* connection = nullptr;
    std::string address;
};

Shared& shared()
{
    // Never destroyed: callers may still use the bus while the process exits.
    static auto* value = new Shared;
    return *value;
}

} // namespace

std::optional<std::string> address()
{
    // An empty variable counts as unset and falls through to the runtime folder.
    if (const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS"); value != nullptr && value[0] != '\0') {
        return std::string(value);
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info{};
        // Only an existing socket is accepted; a missing "bus" entry, or one that is not a socket,
        // gives no address.
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    return std::nullopt;
}

GDBusConnection* openPrivateConnection()
{
    const auto where = address();
    if (!where) {
        return nullptr;
    }
    // Authenticating as a client and registering with the bus daemon makes this a message-bus
    // connection rather than a peer-to-peer one.
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                         | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    return g_dbus_connection_new_for_address_sync(where->c_str(), flags, nullptr, nullptr, nullptr);
}

GDBusConnection* connection()
{
    const auto where = address();
    if (!where) {
        return nullptr;
    }
    // The address is read before locking and compared under the lock, so a changed environment
    // drops the old connection on the next call.
    std::lock_guard guard(sharedMutex());
    Shared& state = shared();
    if (state.connection != nullptr
        && (g_dbus_connection_is_closed(state.connection) || state.address != *where)) {
        g_object_unref(state.connection);
        state.connection = nullptr;
    }
    if (state.connection == nullptr) {
        state.connection = openPrivateConnection();
        // The address is recorded even when opening failed; the connection stays null, so the next
        // call tries again.
        state.address = *where;
        if (state.connection == nullptr) {
            return nullptr;
        }
        // Keeps GDBus from ending the process when the bus goes away; a later call sees the closed
        // connection and reopens it instead.
        g_dbus_connection_set_exit_on_close(state.connection, FALSE);
    }
    // The shared state keeps its own reference, so the caller's unref of the returned one leaves
    // the shared connection alive.
    return static_cast<GDBusConnection*>(g_object_ref(state.connection));
}

std::vector<std::string> listNames()
{
    GDBusConnection* bus = connection();
    if (bus == nullptr) {
        return {};
    }
    std::vector<std::string> names;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListNames", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                  nullptr, nullptr);
    if (reply != nullptr) {
        GVariantIter* iter = nullptr;
        g_variant_get(reply, "(as)", &iter);
        const gchar* name = nullptr;
        // '&s' borrows each string from the reply, so it is copied into names before the reply is
        // unreferenced.
        while (g_variant_iter_next(iter, "&s", &name)) {
            names.emplace_back(name);
        }
        g_variant_iter_free(iter);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return names;
}

std::string objectPathForName(const std::string& busName)
{
    std::string path = "/";
    for (const char c : busName) {
        // Example: "org.example.my-app" gives "/org/example/my_app".
        path += c == '.' ? '/' : c == '-' ? '_' : c;
    }
    return path;
}

} // namespace vexo::sessionbus
