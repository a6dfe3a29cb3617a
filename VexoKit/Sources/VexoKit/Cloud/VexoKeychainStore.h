// Small text secrets in the user's keyring (the desktop's Secret Service), one item per service and
// account pair that the caller names.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// A save the Secret Service refused, with the service's own error domain, code and message.
class VexoKeychainError : public std::runtime_error {
public:
    VexoKeychainError(std::string domain, int code, std::string message);

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    std::string domain_;
    int code_;
    std::string message_;
};

// Stateless and callable from any thread; every call returns promptly when no Secret Service runs.
namespace VexoKeychainStore {

// Replaces the pair's item in one step, so a failed save keeps the earlier secret. Throws VexoKeychainError.
void save(const std::string& secret, const std::string& service, const std::string& account);
// Nothing when there is no item, it cannot be read (locked, no service) or it is not UTF-8 text.
std::optional<std::string> load(const std::string& service, const std::string& account);
// Whether an item exists, locked or not; never unlocks, never reads the secret, never prompts.
bool exists(const std::string& service, const std::string& account);
// Removes the pair's item; a missing item or service is no failure.
void deleteItem(const std::string& service, const std::string& account);

} // namespace VexoKeychainStore
