// The client of the sibling browser's loopback API: health probe, token-carrying requests, throw-away
// page lookups and opening links for the user.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Platform/Json.h"

// An error of the domain "VexoGantrelBridge": a code (an HTTP status or one of the bridge's own) and a
// description fit to show.
class VexoGantrelBridgeError : public std::runtime_error {
public:
    static constexpr char domain[] = "VexoGantrelBridge";

    VexoGantrelBridgeError(std::int64_t code, const std::string& description)
        : std::runtime_error(description), code_(code)
    {
    }
    std::int64_t code() const { return code_; }
    std::string localizedDescription() const { return what(); }

private:
    std::int64_t code_;
};

struct VexoGantrelHealth {
    bool running = false;
    std::optional<std::string> version;

    friend bool operator==(const VexoGantrelHealth&, const VexoGantrelHealth&) = default;
};

// Thread-safe; calls block. The token is read from its file for every request. Releases that lookups
// start run on the bridge's own worker, and destroying the bridge waits for those still going.
class VexoGantrelBridge {
public:
    static constexpr int defaultPort = 47891;

    // No base folder: "$HOME/.vexogantrel".
    VexoGantrelBridge(int port, std::optional<std::string> baseDirectory, vexo::http::Client session);
    ~VexoGantrelBridge();
    VexoGantrelBridge(const VexoGantrelBridge&) = delete;
    VexoGantrelBridge& operator=(const VexoGantrelBridge&) = delete;

    static VexoGantrelBridge& shared();

    int port() const { return port_; }
    const std::string& baseDirectory() const { return baseDirectory_; }
    std::string tokenFile() const;

    // The file's text, trimmed, when it holds 16 characters or more; never fails.
    std::optional<std::string> readToken() const;
    // Never fails: any problem reads as not running.
    VexoGantrelHealth checkHealth() const;
    // Sends one request with the token and returns the reply's JSON object (empty when the reply is not
    // one). Throws VexoGantrelBridgeError, vexo::http::TransportError, or vexo::json::TypeError for a body
    // that cannot be written.
    vexo::json::Value call(std::string path, const std::string& method, const std::optional<vexo::json::Value>& body,
                           double timeoutSeconds) const;
    // Opens the page in a throw-away profile and returns its compact text; the agent is released
    // afterwards (without waiting) whenever the open succeeded.
    std::string ephemeralWebLookup(const std::string& url, const std::string& agentId);
    // Whether the browser took the link; never fails.
    bool openExternalLink(const std::string& url, const std::string& agentId, bool bringToFront) const;

private:
    void startRelease(const std::string& agentId);
    void runReleases();

    int port_;
    std::string baseDirectory_;
    vexo::http::Client session_;

    std::mutex releaseMutex_;
    std::condition_variable releaseReady_;
    std::deque<std::string> pendingReleases_;
    bool stopping_ = false;
    std::thread releaseWorker_;
};
