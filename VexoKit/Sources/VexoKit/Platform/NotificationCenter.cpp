#include "VexoKit/Platform/NotificationCenter.h"

#include <memory>
#include <vector>

namespace vexo {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer)
{
    std::lock_guard lock(mutex_);
    const Token token = nextToken_++;
    registrations_.emplace(token, Registration{name, std::make_shared<Observer>(std::move(observer))});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(mutex_);
    registrations_.erase(token);
}

void NotificationCenter::post(const std::string& name, std::any object)
{
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, registration] : registrations_) {
            if (registration.name == name) {
                matching.push_back(registration.observer);
            }
        }
    }
    const Notification notification{name, std::move(object)};
    for (const auto& observer : matching) {
        (*observer)(notification);
    }
}

} // namespace vexo
