#include "VexoTreskApp/App/SingleInstanceForwarder.h"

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

bool writeAll(int socket, const std::string& bytes, Clock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd wait{socket, POLLOUT, 0};
        if (poll(&wait, 1, remainingMilliseconds(deadline)) <= 0) {
            return false;
        }
        const ssize_t written = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

Outcome forward(const std::string& socketPath, const SingleInstanceRequest& request,
                std::chrono::milliseconds connectPatience)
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

    // The running instance may hold its lock before it listens: try again for a short while.
    const auto connectDeadline = Clock::now() + connectPatience;
    int lastError = 0;
    for (;;) {
        Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0) {
            return {false, std::string("no socket: ") + std::strerror(errno)};
        }
        if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const auto deadline = Clock::now() + kAcknowledgementLimit;
            if (!writeAll(socket.get(), *framed, deadline)) {
                return {false, "the running instance did not take the request"};
            }
            for (;;) {
                pollfd wait{socket.get(), POLLIN, 0};
                const int ready = poll(&wait, 1, remainingMilliseconds(deadline));
                if (ready < 0 && errno == EINTR) {
                    continue;
                }
                if (ready <= 0) {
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
                return {false, "the running instance refused the request"};
            }
        }
        lastError = errno;
        // A refused or missing socket can be a start in progress; anything else will not mend itself.
        if ((lastError != ECONNREFUSED && lastError != ENOENT && lastError != EAGAIN)
            || Clock::now() >= connectDeadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {false, "cannot reach the running instance at " + socketPath + ": " + std::strerror(lastError)};
}

} // namespace vexo::app::SingleInstanceForwarder
