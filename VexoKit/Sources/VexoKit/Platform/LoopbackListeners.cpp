#include "VexoKit/Platform/LoopbackListeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fstream>
#include <string>
#include <string_view>

namespace vexo::loopback {

namespace {

// The st column value of a listening socket, printed as hex.
constexpr std::string_view kListenState = "0A";

// Rejects empty text and any characters after the hex digits: "1F90" gives 8080, "1F90x" gives
// nothing.
std::optional<std::uint32_t> hexWord(std::string_view text)
{
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The kernel prints each 32-bit word of an address in host order.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> addressBytes(std::string_view hex)
{
    if (hex.size() != N * 2) {
        return std::nullopt;
    }
    std::array<unsigned char, N> bytes{};
    for (std::size_t word = 0; word < N / 4; ++word) {
        const auto value = hexWord(hex.substr(word * 8, 8));
        if (!value) {
            return std::nullopt;
        }
        std::memcpy(bytes.data() + word * 4, &*value, 4);
    }
    return bytes;
}

bool acceptsLoopbackV4(std::string_view hex)
{
    const auto bytes = addressBytes<4>(hex);
    if (!bytes) {
        return false;
    }
    const std::array<unsigned char, 4> loopback{127, 0, 0, 1};
    const std::array<unsigned char, 4> any{0, 0, 0, 0};
    return *bytes == loopback || *bytes == any;
}

bool acceptsLoopbackV6(std::string_view hex)
{
    const auto bytes = addressBytes<16>(hex);
    if (!bytes) {
        return false;
    }
    const std::array<unsigned char, 16> any{};
    std::array<unsigned char, 16> mapped{};
    mapped[10] = 0xFF;
    mapped[11] = 0xFF;
    mapped[12] = 127;
    mapped[15] = 1;
    return *bytes == any || *bytes == mapped;
}

// sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
using Fields = std::array<std::string_view, 8>;

template <class Visit>
void forEachEntry(const char* table, Visit&& visit)
{
    std::ifstream input(table);
    std::string line;
    // An unreadable table leaves the stream failed, so no row is visited and callers see no match.
    std::getline(input, line); // column titles
    while (std::getline(input, line)) {
        Fields fields{};
        std::size_t count = 0;
        std::string_view rest = line;
        // Splits on runs of spaces and stops after eight fields, ignoring the rest of the row; a
        // row with fewer fields is skipped. The views point into line and are valid only during
        // visit.
        while (count < fields.size()) {
            const auto start = rest.find_first_not_of(' ');
            if (start == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(start);
            const auto end = rest.find(' ');
            fields[count++] = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        }
        if (count == fields.size()) {
            visit(fields);
        }
    }
}

std::optional<uid_t> uidOf(const Fields& fields)
{
    uid_t uid = 0;
    // Field 7 is the decimal uid column.
    const auto uidText = fields[7];
    if (std::from_chars(uidText.data(), uidText.data() + uidText.size(), uid).ec != std::errc()) {
        return std::nullopt;
    }
    return uid;
}

// An address as the tables print it: each 32-bit word of its bytes in host order, then ":" and the port.
std::string tableAddress(const unsigned char* bytes, std::size_t length, std::uint16_t port)
{
    std::string text;
    for (std::size_t word = 0; word < length / 4; ++word) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes + word * 4, 4);
        char buffer[9];
        std::snprintf(buffer, sizeof buffer, "%08X", value);
        text += buffer;
    }
    char portText[6];
    std::snprintf(portText, sizeof portText, "%04X", port);
    return text + ":" + portText;
}

// The forms of a socket address in the IPv4 table and in the IPv6 one (an IPv4 address mapped there).
struct TableForms {
    std::optional<std::string> v4;
    std::string v6;
};

std::optional<TableForms> formsOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        // An IPv4 address gets both forms because the socket at the other end may be listed in
        // either table.
        const auto& inet = reinterpret_cast<const sockaddr_in&>(address);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&inet.sin_addr);
        std::array<unsigned char, 16> mapped{};
        mapped[10] = 0xFF;
        mapped[11] = 0xFF;
        std::memcpy(mapped.data() + 12, bytes, 4);
        const std::uint16_t port = ntohs(inet.sin_port);
        return TableForms{tableAddress(bytes, 4, port), tableAddress(mapped.data(), 16, port)};
    }
    if (address.ss_family == AF_INET6) {
        const auto& inet6 = reinterpret_cast<const sockaddr_in6&>(address);
        return TableForms{std::nullopt,
                          tableAddress(reinterpret_cast<const unsigned char*>(&inet6.sin6_addr), 16,
                                       ntohs(inet6.sin6_port))};
    }
    // Families other than IPv4 and IPv6, such as Unix sockets, have no table form.
    return std::nullopt;
}

void scan(const char* table, std::uint16_t port, bool v6, std::vector<uid_t>& owners)
{
    forEachEntry(table, [&](const Fields& fields) {
        // Rows are dropped in order for: another state, a local field without a colon, another
        // port, an address that takes no loopback connections, and a uid that does not parse.
        if (fields[3] != kListenState) {
            return;
        }
        const std::string_view local = fields[1];
        const auto colon = local.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        const auto localPort = hexWord(local.substr(colon + 1));
        if (!localPort || *localPort != port) {
            return;
        }
        const std::string_view address = local.substr(0, colon);
        if (!(v6 ? acceptsLoopbackV6(address) : acceptsLoopbackV4(address))) {
            return;
        }
        if (const auto uid = uidOf(fields)) {
            owners.push_back(*uid);
        }
    });
}

std::optional<sockaddr_storage> socketAddress(const std::string& text, std::uint16_t port)
{
    sockaddr_storage address{};
    if (auto& inet = reinterpret_cast<sockaddr_in&>(address); ::inet_pton(AF_INET, text.c_str(), &inet.sin_addr) == 1) {
        inet.sin_family = AF_INET;
        inet.sin_port = htons(port);
        return address;
    }
    if (auto& inet6 = reinterpret_cast<sockaddr_in6&>(address);
        ::inet_pton(AF_INET6, text.c_str(), &inet6.sin6_addr) == 1) {
        inet6.sin6_family = AF_INET6;
        inet6.sin6_port = htons(port);
        return address;
    }
    return std::nullopt;
}

std::optional<uid_t> peerOwner(const sockaddr_storage& ours, const sockaddr_storage& theirs)
{
    const auto us = formsOf(ours);
    const auto peer = formsOf(theirs);
    if (!us || !peer) {
        return std::nullopt;
    }
    std::optional<uid_t> owner;
    // The row wanted is the other end's socket, so its local field must equal the peer's form and
    // its remote field ours; listening rows are skipped, and once a uid is found no later row
    // replaces it.
    const auto find = [&](const char* table, const std::string& local, const std::string& remote) {
        forEachEntry(table, [&](const Fields& fields) {
            if (!owner && fields[1] == local && fields[2] == remote && fields[3] != kListenState) {
                owner = uidOf(fields);
            }
        });
    };
    // The IPv4 table is searched only when both ends are IPv4.
    if (us->v4 && peer->v4) {
        find("/proc/net/tcp", *peer->v4, *us->v4);
    }
    if (!owner) {
        // A listener on "::" takes IPv4 connections as IPv6 sockets.
        find("/proc/net/tcp6", peer->v6, us->v6);
    }
    return owner;
}

} // namespace

std::optional<uid_t> connectedPeerOwner(int socket)
{
    sockaddr_storage ours{};
    sockaddr_storage theirs{};
    socklen_t ourLength = sizeof ours;
    socklen_t theirLength = sizeof theirs;
    // Either call fails on a descriptor that is not a socket or not connected.
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&ours), &ourLength) != 0
        || ::getpeername(socket, reinterpret_cast<sockaddr*>(&theirs), &theirLength) != 0) {
        return std::nullopt;
    }
    return peerOwner(ours, theirs);
}

std::optional<uid_t> connectionPeerOwner(const std::string& localAddress, std::uint16_t localPort,
                                         const std::string& peerAddress, std::uint16_t peerPort)
{
    const auto ours = socketAddress(localAddress, localPort);
    const auto theirs = socketAddress(peerAddress, peerPort);
    // Text on either side that is not a numeric address gives nothing.
    if (!ours || !theirs) {
        return std::nullopt;
    }
    return peerOwner(*ours, *theirs);
}

std::vector<uid_t> listenerOwners(std::uint16_t port)
{
    std::vector<uid_t> owners;
    // A socket bound to "::" is listed only in the IPv6 table; each matching row adds its uid, so
    // one uid can appear more than once.
    scan("/proc/net/tcp", port, false, owners);
    scan("/proc/net/tcp6", port, true, owners);
    return owners;
}

} // namespace vexo::loopback
