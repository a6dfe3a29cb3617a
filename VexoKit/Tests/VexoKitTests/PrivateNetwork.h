// Runs test code in a child process with a network namespace of its own: only its loopback interface,
// brought up, plus test addresses put on it, so servers on fixed ports or "remote" addresses are reached
// without any traffic leaving the machine. A raw recorder of TCP connections for such addresses.
#pragma once

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vexo::test {

// The child's exit status: 0 passed, 77 no namespace could be made here, else failed with `failure` set to
// what `body` returned. Each test address is put on the child's "lo" (as "lo:1", "lo:2", ...).
inline int runInPrivateNetwork(const std::function<std::string()>& body, std::string& failure,
                               const std::vector<std::string>& testAddresses = {})
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        failure = "no pipe";
        return 1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::unshare(CLONE_NEWNET) != 0) {
            ::_exit(77);
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
            ::_exit(77);
        }
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
            ::_exit(77);
        }
        int alias = 0;
        for (const auto& address : testAddresses) {
            ifreq aliasRequest{};
            const std::string name = "lo:" + std::to_string(++alias);
            std::strncpy(aliasRequest.ifr_name, name.c_str(), IFNAMSIZ - 1);
            sockaddr_in inet{};
            inet.sin_family = AF_INET;
            if (::inet_pton(AF_INET, address.c_str(), &inet.sin_addr) != 1) {
                ::_exit(77);
            }
            std::memcpy(&aliasRequest.ifr_addr, &inet, sizeof inet);
            if (::ioctl(fd, SIOCSIFADDR, &aliasRequest) != 0) {
                ::_exit(77);
            }
        }
        ::close(fd);
        // Nothing in here may take a detour through a proxy of the outside network.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
            ::unsetenv(name);
        }
        const std::string message = body();
        [[maybe_unused]] auto written = ::write(pipeFds[1], message.data(), message.size());
        ::_exit(message.empty() ? 0 : 1);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        failure.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Accepts every TCP connection on an address, keeps what each one sent (an HTTP request's head and
// body; only the first bytes of anything else, such as a TLS hello) and answers plain requests with
// 200 and "{}".
class ConnectionRecorder {
public:
    explicit ConnectionRecorder(const std::string& host)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1
            || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 16) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on " + host);
        }
        port_ = ntohs(address.sin_port);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { serve(); });
    }

    ~ConnectionRecorder()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(listener_);
        ::close(stop_);
    }

    ConnectionRecorder(const ConnectionRecorder&) = delete;
    ConnectionRecorder& operator=(const ConnectionRecorder&) = delete;

    int port() const { return port_; }

    // The bytes of each connection, in the order they were accepted.
    std::vector<std::string> connections() const
    {
        std::lock_guard lock(mutex_);
        return connections_;
    }

private:
    void serve()
    {
        while (true) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
                return;
            }
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            const std::string received = readRequest(client);
            {
                std::lock_guard lock(mutex_);
                connections_.push_back(received);
            }
            if (!received.empty() && received.front() != '\x16') {
                const std::string reply
                    = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
                [[maybe_unused]] auto sent = ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    static std::string readRequest(int client)
    {
        std::string received;
        char buffer[8192];
        std::size_t wanted = std::string::npos;
        while (received.size() < wanted && received.size() < 1024 * 1024) {
            pollfd fd{client, POLLIN, 0};
            if (::poll(&fd, 1, 2000) <= 0) {
                break;
            }
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(got));
            if (received.front() == '\x16') {
                break; // a TLS hello: that a connection came is all there is to know
            }
            const auto headEnd = received.find("\r\n\r\n");
            if (wanted == std::string::npos && headEnd != std::string::npos) {
                wanted = headEnd + 4 + contentLength(received.substr(0, headEnd));
            }
        }
        return received;
    }

    static std::size_t contentLength(const std::string& head)
    {
        std::string lower = head;
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        const auto at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::strtoul(lower.c_str() + at + 17, nullptr, 10);
    }

    int listener_ = -1;
    int port_ = 0;
    int stop_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> connections_;
};

} // namespace vexo::test
