#include "VexoKit/Platform/LoopbackListeners.h"

#include <array>
#include <optional>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace vexo::loopback {

namespace {

constexpr std::string_view kListenState = "0A";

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

void scan(const char* table, std::uint16_t port, bool v6, std::vector<uid_t>& owners)
{
    std::ifstream input(table);
    std::string line;
    std::getline(input, line); // column titles
    while (std::getline(input, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        std::array<std::string_view, 8> fields{};
        std::size_t count = 0;
        std::string_view rest = line;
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
        if (count < fields.size() || fields[3] != kListenState) {
            continue;
        }
        const std::string_view local = fields[1];
        const auto colon = local.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const auto localPort = hexWord(local.substr(colon + 1));
        if (!localPort || *localPort != port) {
            continue;
        }
        const std::string_view address = local.substr(0, colon);
        if (!(v6 ? acceptsLoopbackV6(address) : acceptsLoopbackV4(address))) {
            continue;
        }
        uid_t uid = 0;
        const auto uidText = fields[7];
        if (std::from_chars(uidText.data(), uidText.data() + uidText.size(), uid).ec == std::errc()) {
            owners.push_back(uid);
        }
    }
}

} // namespace

std::vector<uid_t> listenerOwners(std::uint16_t port)
{
    std::vector<uid_t> owners;
    scan("/proc/net/tcp", port, false, owners);
    scan("/proc/net/tcp6", port, true, owners);
    return owners;
}

} // namespace vexo::loopback
