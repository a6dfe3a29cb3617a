// The user's session bus through GDBus, found from the environment and never started on demand.
#pragma once

#include <optional>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

namespace vexo::sessionbus {

// DBUS_SESSION_BUS_ADDRESS, else "$XDG_RUNTIME_DIR/bus" when that is a socket; nothing otherwise. Unlike
// GIO's own lookup this never autolaunches a bus daemon.
std::optional<std::string> address();

// A new reference to the process's shared connection (opened on first use, reopened when it closed or the
// address changed); nullptr when there is no bus. The caller unrefs it.
GDBusConnection* connection();

// A private connection of its own, for a listener whose signals must be dispatched in its own main context;
// nullptr when there is no bus. The caller closes and unrefs it.
GDBusConnection* openPrivateConnection();

// Every name on the bus (ListNames), in the daemon's order; empty without a bus.
std::vector<std::string> listNames();

// The object path GApplication derives from a well-known name: "/" + name, dots to slashes, dashes to
// underscores.
std::string objectPathForName(const std::string& busName);

} // namespace vexo::sessionbus
