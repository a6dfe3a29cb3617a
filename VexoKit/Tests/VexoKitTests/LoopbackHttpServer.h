// A fake HTTP/1.1 server on 127.0.0.1 for client tests: records each request exactly as it arrived on the
// wire and answers it from a handler, one connection at a time, closing each after the reply.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vexo::test {

// Owns a listening socket on a kernel-chosen loopback port, an eventfd used to stop it, and one
// background thread that accepts and serves connections one after another. The test thread may
// call requests() while that thread appends to the log, so the log is guarded by mutex_.
class LoopbackHttpServer {
public:
    // One parsed request, filled in by handle() from the bytes read off the connection.
    struct Received {
        std::string method;
        std::string target;
        // In arrival order, values without surrounding blanks.
        std::vector<std::pair<std::string, std::string>> headers;
        std::string head; // the request line and header lines, byte for byte
        std::string body;

        // Case-insensitive lookup that returns the first header with that name, or nothing.
        std::optional<std::string> header(std::string_view name) const
        {
            for (const auto& [key, value] : headers) {
                if (equalsIgnoringCase(key, name)) {
                    return value;
                }
            }
            return std::nullopt;
        }
    };

    // What the handler answers with; handle() always appends Content-Length and Connection: close
    // after these headers.
    struct Reply {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    using Handler = std::function<Reply(const Received&)>;

    // The address is zeroed, so the port is 0 and the kernel picks a free one, which getsockname
    // reads back. The serving thread starts last, once listener_ and stop_ are ready.
    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 16) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { serve(); });
    }

    // Writing to the eventfd wakes every poll in waitReadable, so the thread leaves serve even in
    // the middle of a request. The descriptors are closed only after join, so the thread never
    // polls a closed fd.
    ~LoopbackHttpServer()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
        thread_.join();
        ::close(listener_);
        ::close(stop_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Returns a copy, so the caller can inspect it while the server keeps appending.
    std::vector<Received> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // A port on which nothing listens (it was bound and released again).
    static int closedPort()
    {
        // Binds to port 0 to learn a free port, then closes the socket so that connecting to the
        // port is refused.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    static bool equalsIgnoringCase(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Folds only ASCII A–Z, which is enough for header names.
            const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
            if (lower(a[i]) != lower(b[i])) {
                return false;
            }
        }
        return true;
    }

    // Waits until fd is readable; false when the server is stopping.
    bool waitReadable(int fd) const
    {
        // Waits on fd and stop_ with no timeout; when both are ready at once, the stop wins.
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_, POLLIN, 0}};
        // EINTR restarts the wait; any other poll failure is treated like a stop.
        while (::poll(fds, 2, -1) < 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        return (fds[1].revents & POLLIN) == 0;
    }

    void serve()
    {
        // Connections are served one at a time on this thread; a second client waits in the
        // backlog of 16 until the first reply is sent and its socket closed.
        while (waitReadable(listener_)) {
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                handle(connection);
                ::close(connection);
            }
        }
    }

    // Appends at most one 64 KiB chunk. Returns false on stop, on peer close (0) or on error, and
    // handle then drops the connection without replying.
    bool readMore(int connection, std::string& buffer) const
    {
        if (!waitReadable(connection)) {
            return false;
        }
        char chunk[65536];
        const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    void handle(int connection)
    {
        std::string buffer;
        std::size_t headEnd;
        // Reads until the blank line that ends the head; any bytes read past it already belong to
        // the body.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!readMore(connection, buffer)) {
                return;
            }
        }
        Received request;
        // Keeps the CRLF of the last header line but not the blank line. For example, "GET /
        // HTTP/1.1\r\nHost: x\r\n\r\n" gives a head ending at "x\r\n", so the header loop below
        // stops exactly at the end of the string.
        request.head = buffer.substr(0, headEnd + 2);
        std::string_view rest = request.head;
        const auto lineEnd = rest.find("\r\n");
        const std::string_view requestLine = rest.substr(0, lineEnd);
        rest.remove_prefix(lineEnd + 2);
        const auto firstSpace = requestLine.find(' ');
        const auto secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = std::string(requestLine.substr(0, firstSpace));
        // The target is the text between the first two spaces: "GET /a HTTP/1.1" gives the method
        // GET and the target /a.
        request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
        std::size_t contentLength = 0;
        while (!rest.empty()) {
            const auto end = rest.find("\r\n");
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(end + 2);
            const auto colon = line.find(':');
            // Only the leading spaces after the colon are stripped.
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') {
                value.remove_prefix(1);
            }
            request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
            if (equalsIgnoringCase(line.substr(0, colon), "Content-Length")) {
                // from_chars leaves contentLength untouched when the value is not a number, so
                // such a request counts as having no body. When the header repeats, the last one
                // wins.
                std::from_chars(value.data(), value.data() + value.size(), contentLength);
            }
        }
        // The body starts with whatever followed the blank line in the reads so far. More is read
        // until at least Content-Length bytes are present, and any extra bytes stay in body.
        request.body = buffer.substr(headEnd + 4);
        while (request.body.size() < contentLength) {
            if (!readMore(connection, request.body)) {
                return;
            }
        }
        {
            // The request is logged before the handler runs, so it shows up in requests() even
            // when its reply is never delivered.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const Reply reply = handler_(request);
        // The reason phrase is always "Reply", whatever the status.
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Reply\r\n";
        for (const auto& [name, value] : reply.headers) {
            out += name + ": " + value + "\r\n";
        }
        // Connection: close matches serve closing the socket after each reply.
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
        std::size_t sent = 0;
        while (sent < out.size()) {
            // With MSG_NOSIGNAL, a client that has already hung up does not raise SIGPIPE in the
            // test process; a failed send just ends the reply.
            const ssize_t n = ::send(connection, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    Handler handler_;
    int listener_ = -1;
    // An eventfd whose counter the destructor makes nonzero to stop the thread.
    int stop_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Mutable, so the const requests() can lock it.
    mutable std::mutex mutex_;
    std::vector<Received> requests_;
};

} // namespace vexo::test
