// In-process notifications: observers registered by name, called synchronously on the posting thread.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vexo {

struct Notification {
    std::string name;
    std::any object; // what the poster attaches (for example the new language)
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    // The process's shared centre.
    static NotificationCenter& defaultCenter();

    // Observes one name; the returned token removes the observer again.
    Token addObserver(const std::string& name, Observer observer);
    void removeObserver(Token token);

    // Calls every observer of the name, in registration order, outside the centre's lock,
    // so an observer may add or remove observers or post again.
    void post(const std::string& name, std::any object = {});

private:
    struct Registration {
        std::string name;
        std::shared_ptr<Observer> observer;
    };
    std::mutex mutex_;
    std::map<Token, Registration> registrations_;
    Token nextToken_ = 1;
};

} // namespace vexo
