// Who listens on a TCP port of this machine's loopback address, read from the kernel's socket tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vexo::loopback {

// The user ids of the listening sockets that accept connections to 127.0.0.1 on the port: bound to it,
// to 0.0.0.0, to "::" or to the mapped ::ffff:127.0.0.1. Empty when none (or the tables cannot be read).
std::vector<uid_t> listenerOwners(std::uint16_t port);

// The user id of the socket at the other end of a TCP connection of this machine, given our connected
// socket: the entry whose local address is our peer and whose remote address is us (an accepted socket
// belongs to its listener's owner). Nothing when the other end is not on this machine or not found.
std::optional<uid_t> connectedPeerOwner(int socket);
// The same for a connection given by its numeric addresses and ports, as seen from our side.
std::optional<uid_t> connectionPeerOwner(const std::string& localAddress, std::uint16_t localPort,
                                         const std::string& peerAddress, std::uint16_t peerPort);

} // namespace vexo::loopback
