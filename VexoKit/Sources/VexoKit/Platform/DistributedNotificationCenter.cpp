/*
 * Keeps one private session-bus connection that is opened and used only on the kit's event-loop
 * thread. Each registered observer gets one signal subscription on it, matched on the notification
 * name as the first argument. addObserver and removeObserver do their bus work on that thread
 * through runAndWait, and the registration table is also guarded by a mutex. Each registration is
 * shared by the table and its subscription; its own mutex and active flag let removal wait for a
 * running call and block later ones. post instead uses the connection from sessionbus, on the
 * calling thread.
 */
#include "VexoKit/Platform/DistributedNotificationCenter.h"

#include <map>
#include <memory>
#include <mutex>

#include <gio/gio.h>

#include "VexoKit/Platform/KitEventLoop.h"
#include "VexoKit/Platform/SessionBus.h"

namespace vexo {

namespace {

struct Registration {
    std::string name;
    DistributedNotificationCenter::Observer observer;
    std::mutex mutex; // held while the observer runs, so removal waits for a running call
    bool active = true;
    guint subscription = 0;
};

// Everything below is touched only on the kit's event-loop thread, except `registrations` under `mutex`.
struct State {
    std::mutex mutex;
    std::map<DistributedNotificationCenter::Token, std::shared_ptr<Registration>> registrations;
    // Tokens start at 1 and only increase, so no token is handed out twice.
    DistributedNotificationCenter::Token nextToken = 1;
    GDBusConnection* connection = nullptr; // opened on the loop thread, so its signals are dispatched there
};

State& state()
{
    static auto* value = new State; // never destroyed, like the loop thread
    return *value;
}

void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
              gpointer data)
{
    // `data` is the heap-held shared_ptr made by subscribe, so the registration lives as long as
    // the subscription does.
    const auto& registration = *static_cast<std::shared_ptr<Registration>*>(data);
    std::optional<std::string> object;
    // A "(ss)" payload passes its second string as the object, "(s)" passes nothing, and any other
    // signature is dropped without calling the observer.
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
        const gchar* name = nullptr;
        const gchar* value = nullptr;
        g_variant_get(parameters, "(&s&s)", &name, &value);
        object = value;
    } else if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
        return;
    }
    // The observer runs under the registration's mutex. This is what lets removeObserver wait for
    // a call in progress before clearing `active`.
    std::lock_guard guard(registration->mutex);
    if (registration->active) {
        registration->observer(object);
    }
}

void subscribe(State& shared, const std::shared_ptr<Registration>& registration)
{
    // The subscription keeps its own reference: GDBus may still deliver a queued signal after unsubscribing.
    registration->subscription = g_dbus_connection_signal_subscribe(
        shared.connection, nullptr, DistributedNotificationCenter::kInterface, DistributedNotificationCenter::kMember,
        DistributedNotificationCenter::kObjectPath, registration->name.c_str(), G_DBUS_SIGNAL_FLAGS_NONE, onSignal,
        new std::shared_ptr<Registration>(registration),
        [](gpointer data) { delete static_cast<std::shared_ptr<Registration>*>(data); });
}

// On the loop thread: a live connection, reopened (with every observer subscribed again) after the old one
// closed; nullptr without a bus.
GDBusConnection* ensureConnection(State& shared)
{
    // A connection that is still open is reused as it is.
    if (shared.connection != nullptr && !g_dbus_connection_is_closed(shared.connection)) {
        return shared.connection;
    }
    // A closed connection is dropped. Its subscriptions went with it, which is why every
    // registration is subscribed again below.
    if (shared.connection != nullptr) {
        g_object_unref(shared.connection);
        shared.connection = nullptr;
    }
    shared.connection = sessionbus::openPrivateConnection();
    if (shared.connection == nullptr) {
        return nullptr;
    }
    // Without this, GDBus would end the program when the bus closes this connection.
    g_dbus_connection_set_exit_on_close(shared.connection, FALSE);
    // Each stored registration gets a fresh subscription id on the new connection, replacing the
    // one from the old connection.
    std::lock_guard guard(shared.mutex);
    for (auto& [token, registration] : shared.registrations) {
        subscribe(shared, registration);
    }
    return shared.connection;
}

} // namespace

DistributedNotificationCenter& DistributedNotificationCenter::shared()
{
    static auto* center = new DistributedNotificationCenter();
    return *center;
}

DistributedNotificationCenter::Token DistributedNotificationCenter::addObserver(const std::string& name,
                                                                                Observer observer)
{
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->observer = std::move(observer);
    Token token = 0;
    KitEventLoop::shared().runAndWait([&] {
        State& shared = state();
        // The connection is set up before shared.mutex is taken, because ensureConnection locks
        // that mutex itself.
        const bool connected = ensureConnection(shared) != nullptr;
        {
            std::lock_guard guard(shared.mutex);
            token = shared.nextToken++;
            shared.registrations.emplace(token, registration);
            // Without a bus the registration is still stored, so a later ensureConnection
            // subscribes it.
            if (connected) {
                subscribe(shared, registration);
            }
        }
        if (connected) {
            // The bus handles one connection's messages in order: once this reply is back, the match rule
            // is in place, so whatever is posted after addObserver returns reaches the observer.
            GVariant* reply = g_dbus_connection_call_sync(shared.connection, "org.freedesktop.DBus",
                                                          "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                                                          nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                          nullptr);
            // Only the round trip matters; the reply and any failure are discarded.
            if (reply != nullptr) {
                g_variant_unref(reply);
            }
        }
    });
    return token;
}

void DistributedNotificationCenter::removeObserver(Token token)
{
    std::shared_ptr<Registration> registration;
    KitEventLoop::shared().runAndWait([&] {
        State& shared = state();
        {
            std::lock_guard guard(shared.mutex);
            const auto it = shared.registrations.find(token);
            if (it == shared.registrations.end()) {
                return;
            }
            registration = it->second;
            shared.registrations.erase(it);
        }
        // Unsubscribing happens on the loop thread. A signal already queued can still be
        // delivered, and the active flag below covers that case.
        if (shared.connection != nullptr && registration->subscription != 0) {
            g_dbus_connection_signal_unsubscribe(shared.connection, registration->subscription);
        }
    });
    // Taking the mutex waits for any observer call in progress; after `active` is false, onSignal
    // skips the observer.
    if (registration) {
        std::lock_guard guard(registration->mutex);
        registration->active = false;
    }
}

bool DistributedNotificationCenter::post(const std::string& name, const std::optional<std::string>& object)
{
    // Both strings are checked as UTF-8 before they are placed in D-Bus string values; a failure
    // sends nothing.
    if (!g_utf8_validate(name.c_str(), -1, nullptr) || (object && !g_utf8_validate(object->c_str(), -1, nullptr))) {
        return false;
    }
    // The shared session connection is released at the end of this call.
    GDBusConnection* bus = sessionbus::connection();
    if (bus == nullptr) {
        return false;
    }
    // The new variant is floating, so emit_signal takes ownership of it.
    GVariant* parameters
        = object ? g_variant_new("(ss)", name.c_str(), object->c_str()) : g_variant_new("(s)", name.c_str());
    const gboolean sent
        = g_dbus_connection_emit_signal(bus, nullptr, kObjectPath, kInterface, kMember, parameters, nullptr);
    if (sent) {
        // The flush runs only when the signal was queued, so the call does not return before it is
        // written out.
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    g_object_unref(bus);
    return sent;
}

} // namespace vexo
