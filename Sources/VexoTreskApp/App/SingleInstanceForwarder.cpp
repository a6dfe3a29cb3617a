#include "VexoTreskApp/App/SingleInstanceForwarder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vexo::app::SingleInstanceForwarder {

namespace {

class Descriptor {
public:
    explicit Descriptor(int value) : value_(value) {}
    ~Descriptor()
    {
        if (value_ >= 0) {
            close(value_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return value_; }

private:
    int value_;
};

using Clock = std::chrono::steady_clock;

int remainingMilliseconds(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

enum class Written { all, timedOut, failed };

// Goes on from `sent`, so a write cut short by its deadline can be resumed.
Written writeAll(int socket, const std::string& bytes, std::size_t& sent, Clock::time_point deadline)
{
    while (sent < bytes.size()) {
        pollfd wait{socket, POLLOUT, 0};
        const int ready = poll(&wait, 1, remainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return Written::timedOut;
        }
        if (ready < 0) {
            return Written::failed;
        }
        const ssize_t written = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return Written::failed;
        }
        sent += static_cast<std::size_t>(written);
    }
    return Written::all;
}

} // namespace

Outcome forward(const std::string& socketPath, const SingleInstanceRequest& request,
                std::chrono::milliseconds connectPatience)
{
    Patience patience;
    patience.connect = connectPatience;
    return forward(socketPath, request, patience);
}

Outcome forward(const std::string& socketPath, const SingleInstanceRequest& request, const Patience& patience)
{
    const std::optional<std::string> framed = request.encode();
    if (!framed) {
        return {false, "the request is too large (at most " + std::to_string(SingleInstanceRequest::kMaxURLs)
                           + " items)"};
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        return {false, "the socket path is too long: " + socketPath};
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

    const auto startingDeadline = Clock::now() + patience.starting;
    // While the instance says it is still starting, the deadline is kept a whole limit ahead, so the instance
    // has all of it once it is up (not what was left of a limit that ran while it was starting); the overall
    // limit bounds the wait.
    auto waitedOut = [&](Clock::time_point& deadline, std::chrono::milliseconds step) {
        if (patience.isStarting && Clock::now() < startingDeadline && patience.isStarting()) {
            deadline = std::max(deadline, Clock::now() + step);
            return false;
        }
        return Clock::now() >= deadline;
    };

    // The running instance may hold its lock before it listens, or be too busy to take a connection: try
    // again for a short while.
    auto connectDeadline = Clock::now() + patience.connect;
    int lastError = 0;
    for (;;) {
        Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0) {
            return {false, std::string("no socket: ") + std::strerror(errno)};
        }
        if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            auto deadline = Clock::now() + patience.acknowledgement;
            const auto slice = std::min(patience.acknowledgement, std::chrono::milliseconds(250));
            std::size_t sent = 0;
            for (;;) {
                const Written written = writeAll(socket.get(), *framed, sent, std::min(deadline, Clock::now() + slice));
                if (written == Written::all) {
                    break;
                }
                if (written == Written::failed || waitedOut(deadline, patience.acknowledgement)) {
                    return {false, "the running instance did not take the request"};
                }
            }
            bool closedUnanswered = false;
            for (;;) {
                pollfd wait{socket.get(), POLLIN, 0};
                const int ready = poll(&wait, 1, remainingMilliseconds(std::min(deadline, Clock::now() + slice)));
                if (ready < 0 && errno == EINTR) {
                    continue;
                }
                if (ready == 0) {
                    if (waitedOut(deadline, patience.acknowledgement)) {
                        return {false, "the running instance did not answer"};
                    }
                    continue;
                }
                if (ready < 0) {
                    return {false, "the running instance did not answer"};
                }
                char answer = 0;
                const ssize_t got = recv(socket.get(), &answer, 1, 0);
                if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                    continue;
                }
                if (got == 1 && answer == SingleInstanceRequest::kAcknowledgement) {
                    return {true, {}};
                }
                closedUnanswered = got <= 0;
                break;
            }
            // Closed without a word: the instance may be busy with as many connections as it takes.
            if (!closedUnanswered || waitedOut(connectDeadline, patience.connect)) {
                return {false, "the running instance refused the request"};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        lastError = errno;
        // A refused or missing socket can be a start in progress; anything else will not mend itself.
        if ((lastError != ECONNREFUSED && lastError != ENOENT && lastError != EAGAIN)
            || waitedOut(connectDeadline, patience.connect)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {false, "cannot reach the running instance at " + socketPath + ": " + std::strerror(lastError)};
}

} // namespace vexo::app::SingleInstanceForwarder
