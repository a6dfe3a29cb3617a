// What a second launch hands to the running instance: the URLs to open and the desktop's activation token,
// framed as a 4-byte big-endian length and that many bytes of JSON. Both ends hold the same limits, so a
// request from anywhere is bounded before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexo::app {

struct SingleInstanceRequest {
    // Absolute: "file://" URLs for paths, any other URL as given. Empty: a plain reopen.
    std::vector<std::string> urls;
    // XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID of the launch, so the window may take the focus.
    std::string activationToken;

    static constexpr std::size_t kMaxPayloadBytes = 1024 * 1024;
    static constexpr std::size_t kMaxURLs = 256;
    static constexpr std::size_t kHeaderBytes = 4;
    // What the running instance answers once it has taken a request.
    static constexpr char kAcknowledgement = '\x06';

    // The framed bytes; nothing when the request breaks a limit.
    std::optional<std::string> encode() const;
    // The payload's length from a full header; nothing when it is over the limit.
    static std::optional<std::size_t> payloadLength(const char* header);
    // The request in a payload; nothing when it is not exactly the expected JSON or breaks a limit.
    static std::optional<SingleInstanceRequest> decode(const std::string& payload);

    friend bool operator==(const SingleInstanceRequest&, const SingleInstanceRequest&) = default;
};

} // namespace vexo::app
