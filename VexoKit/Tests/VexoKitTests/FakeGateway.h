// A fake of the maker's account gateway on 127.0.0.1: answers each "METHOD path" from a script (404 when
// unscripted) and records every request with its raw target, headers and body.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace vexo::test {

class FakeGateway {
public:
    struct Recorded {
        std::string method;
        std::string target;
        httplib::Headers headers;
        std::string body;

        std::optional<std::string> header(const std::string& name) const
        {
            const auto it = headers.find(name);
            return it == headers.end() ? std::nullopt : std::optional(it->second);
        }
    };

    struct Reply {
        int status = 200;
        std::string body;
    };

    FakeGateway()
    {
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            Reply reply{404, "{\"error\":\"not scripted\"}"};
            std::function<void()> hold;
            {
                std::lock_guard lock(mutex_);
                recorded_.push_back({request.method, request.target,
                                     {request.headers.begin(), request.headers.end()}, request.body});
                const std::string key = request.method + " " + request.path;
                if (const auto queued = sequences_.find(key); queued != sequences_.end() && !queued->second.empty()) {
                    reply = queued->second.front();
                    queued->second.pop_front();
                } else if (const auto it = replies_.find(key); it != replies_.end()) {
                    reply = it->second;
                }
                hold = hold_;
            }
            if (hold) {
                hold();
            }
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        server_.Put(".*", handler);
        server_.Delete(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing to a server whose loop has not started yet, and the join would never end.
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }

    ~FakeGateway()
    {
        server_.stop();
        thread_.join();
    }

    FakeGateway(const FakeGateway&) = delete;
    FakeGateway& operator=(const FakeGateway&) = delete;

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // "GET /v1/me" and the like; the path without its query.
    void script(const std::string& methodAndPath, Reply reply)
    {
        std::lock_guard lock(mutex_);
        replies_[methodAndPath] = std::move(reply);
    }

    // Answers the next requests with these replies in turn, then with the plain script again.
    void scriptSequence(const std::string& methodAndPath, std::vector<Reply> replies)
    {
        std::lock_guard lock(mutex_);
        sequences_[methodAndPath] = {replies.begin(), replies.end()};
    }

    // Runs inside every handler before it answers (to hold a reply back).
    void holdReplies(std::function<void()> hold)
    {
        std::lock_guard lock(mutex_);
        hold_ = std::move(hold);
    }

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
    std::map<std::string, Reply> replies_;
    std::map<std::string, std::deque<Reply>> sequences_;
    std::vector<Recorded> recorded_;
    std::function<void()> hold_;
};

} // namespace vexo::test
