// Notifications between the user's programs, as a broadcast signal on the session bus: object path
// /com/vexora/Suite, interface com.vexora.Suite, member DistributedNotification, the notification's name as
// the first string argument and an optional object as a second. No bus name is owned; observers match on the
// name, so the bus daemon hands each program only the names it asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vexo {

class DistributedNotificationCenter {
public:
    using Token = std::uint64_t;
    // Called on the kit's event-loop thread (KitEventLoop): hand real work to the main executor.
    using Observer = std::function<void(const std::optional<std::string>& object)>;

    static DistributedNotificationCenter& shared();

    // Observes one name. Without a session bus the observer is kept but never called.
    Token addObserver(const std::string& name, Observer observer);
    // Once this returns, the observer is not called again.
    void removeObserver(Token token);

    // Sends the signal and flushes it, so a sender that exits at once has still sent it. False without a
    // session bus (nothing is sent then).
    bool post(const std::string& name, const std::optional<std::string>& object = std::nullopt);

    static constexpr const char* kObjectPath = "/com/vexora/Suite";
    static constexpr const char* kInterface = "com.vexora.Suite";
    static constexpr const char* kMember = "DistributedNotification";

private:
    DistributedNotificationCenter() = default;
};

} // namespace vexo
