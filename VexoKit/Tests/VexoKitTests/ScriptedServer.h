// A loopback HTTP server whose answers a test writes as a handler (streamed bodies included), recording
// every request it receives.
#pragma once

#include <algorithm>
#include <cctype>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace vexo::test {

class ScriptedServer {
public:
    // A copy of one request, stored before the handler runs. A request therefore shows up in
    // requests() even while its handler is still working.
    struct Recorded {
        std::string method;
        std::string path;
        // In arrival order.
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;

        // Names are compared byte by byte after tolower, so "content-type" finds a "Content-Type"
        // entry. The first match in arrival order wins, and no match gives nullopt. The unsigned
        // char cast keeps tolower defined for bytes above 127.
        std::optional<std::string> header(const std::string& name) const
        {
            for (const auto& [key, value] : headers) {
                if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    })) {
                    return value;
                }
            }
            return std::nullopt;
        }
    };

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Listens on 127.0.0.1 at the given port, or on a free one for 0.
    explicit ScriptedServer(Handler handler, int port = 0, const std::string& host = "127.0.0.1")
        : handler_(std::move(handler))
    {
        // The request is recorded and the handler copied under one lock. The copy then runs
        // outside the lock, so a slow handler does not hold up setHandler or requests(). A handler
        // swapped mid-request only affects later requests.
        const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
            Recorded recorded{request.method, request.path, {}, request.body};
            for (const auto& header : request.headers) {
                recorded.headers.emplace_back(header.first, header.second);
            }
            Handler current;
            {
                std::lock_guard lock(mutex_);
                recorded_.push_back(std::move(recorded));
                current = handler_;
            }
            current(request, response);
        };
        // Only GET and POST reach serve; the ".*" pattern matches every path.
        server_.Get(".*", serve);
        server_.Post(".*", serve);
        if (port == 0) {
            port_ = server_.bind_to_any_port(host);
        } else {
            // A fixed port that cannot be bound becomes -1, so the check below throws on both
            // binding paths.
            port_ = server_.bind_to_port(host, port) ? port : -1;
        }
        if (port_ <= 0) {
            throw std::runtime_error("cannot listen on " + host);
        }
        // The loop runs on its own thread until stop() in the destructor. The wait below keeps the
        // constructor from returning before is_running() is true.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing to a server whose loop has not started yet, and the join would never end.
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }

    ~ScriptedServer()
    {
        server_.stop();
        thread_.join();
    }

    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void setHandler(Handler handler)
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    // Returns a copy, so a test can inspect it while the server goes on recording.
    std::vector<Recorded> requests() const
    {
        std::lock_guard lock(mutex_);
        return recorded_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<Recorded> recorded_;
};

} // namespace vexo::test
