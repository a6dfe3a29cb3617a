// Who listens on a TCP port of this machine's loopback address, read from the kernel's socket tables.
#pragma once

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace vexo::loopback {

// The user ids of the listening sockets that accept connections to 127.0.0.1 on the port: bound to it,
// to 0.0.0.0, to "::" or to the mapped ::ffff:127.0.0.1. Empty when none (or the tables cannot be read).
std::vector<uid_t> listenerOwners(std::uint16_t port);

} // namespace vexo::loopback
