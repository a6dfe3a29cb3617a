// The second launch's side of the channel: connects to the running instance's socket (waiting a little
// for one that is still starting), sends the request and waits for its acknowledgement. Plain sockets, so
// it runs before any application object exists.
#pragma once

#include <chrono>
#include <string>

#include "VexoTreskApp/App/SingleInstanceRequest.h"

namespace vexo::app {

namespace SingleInstanceForwarder {

inline constexpr std::chrono::milliseconds kConnectPatience{2000};
inline constexpr std::chrono::milliseconds kAcknowledgementLimit{5000};

struct Outcome {
    bool acknowledged = false;
    // Why not, for the user.
    std::string failure;
};

Outcome forward(const std::string& socketPath, const SingleInstanceRequest& request,
                std::chrono::milliseconds connectPatience = kConnectPatience);

} // namespace SingleInstanceForwarder

} // namespace vexo::app
