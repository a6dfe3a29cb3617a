// Small text secrets in the user's keyring (the desktop's Secret Service), one item per service and
// account pair that the caller names.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// A save the Secret Service refused, with the service's own error domain, code and message; or one refused
// before the service was asked (domain invalidTextDomain).
class VexoKeychainError : public std::runtime_error {
public:
    static constexpr char invalidTextDomain[] = "VexoKeychainStore";
    static constexpr int invalidTextCode = 1;

    VexoKeychainError(std::string domain, int code, std::string message);
    // A secret, service or account that is not UTF-8 text or holds a NUL: the Secret Service would store
    // it changed, cut short or under another item's names.
    static VexoKeychainError invalidText(const std::string& what);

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

// Replaces the pair's item in one step, so a failed save keeps the earlier secret. Throws VexoKeychainError;
// a secret, service or account that is not UTF-8 text or holds a NUL is refused before anything changes.
void save(const std::string& secret, const std::string& service, const std::string& account);
// Nothing when there is no item, it cannot be read (locked, no service) or it is not UTF-8 text, and for
// names that no item can have (not UTF-8, or holding a NUL).
std::optional<std::string> load(const std::string& service, const std::string& account);
// Whether an item exists, locked or not; never unlocks, never reads the secret, never prompts.
bool exists(const std::string& service, const std::string& account);
// Removes the pair's item; a missing item or service is no failure. Names that no item can have remove
// nothing (a NUL would otherwise cut them to another pair's names).
void deleteItem(const std::string& service, const std::string& account);

} // namespace VexoKeychainStore
