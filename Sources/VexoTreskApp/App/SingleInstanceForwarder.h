// The second launch's side of the channel: connects to the running instance's socket (waiting a little
// for one that is still starting, and as long as it says it is starting), sends the request and waits for
// its acknowledgement. Plain sockets, so it runs before any application object exists.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "VexoTreskApp/App/SingleInstanceRequest.h"

namespace vexo::app {

namespace SingleInstanceForwarder {

inline constexpr std::chrono::milliseconds kConnectPatience{2000};
inline constexpr std::chrono::milliseconds kAcknowledgementLimit{5000};
// However long a start says it takes, a launch gives up after this.
inline constexpr std::chrono::milliseconds kStartingLimit{120000};

struct Outcome {
    bool acknowledged = false;
    // Why not, for the user.
    std::string failure;
};

struct Patience {
    std::chrono::milliseconds connect = kConnectPatience;
    std::chrono::milliseconds acknowledgement = kAcknowledgementLimit;
    std::chrono::milliseconds starting = kStartingLimit;
    // Whether the instance is still starting (holds its starting lock): the limits above then wait on,
    // up to `starting`.
    std::function<bool()> isStarting;
};

Outcome forward(const std::string& socketPath, const SingleInstanceRequest& request,
                std::chrono::milliseconds connectPatience = kConnectPatience);
Outcome forward(const std::string& socketPath, const SingleInstanceRequest& request, const Patience& patience);

} // namespace SingleInstanceForwarder

} // namespace vexo::app
