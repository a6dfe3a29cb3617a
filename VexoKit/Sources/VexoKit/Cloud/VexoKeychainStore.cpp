/*
 * Stores, reads, checks and removes small text secrets in the desktop Secret Service through
 * libsecret's synchronous password calls. Each item is keyed by a "service" and an "account"
 * attribute under one shared schema. Every entry point first checks that the names, and for save
 * the secret as well, are UTF-8 text with no NUL, because libsecret takes C strings. save throws
 * on a name or secret it refuses, while load, exists and deleteItem treat such names as matching
 * no item. ErrorHolder frees any GError a call leaves behind, on every return path.
 */
#include "VexoKit/Cloud/VexoKeychainStore.h"

#include <libsecret/secret.h>

#include "VexoKit/Platform/Utf8.h"

namespace {

// Returns a pointer to one function-local static schema, built on first use and alive for the rest
// of the program, so every call passes the same object; the entry with a null name ends the
// attribute list.
const SecretSchema* schema()
{
    static const SecretSchema genericPassword = {
        "com.vexora.GenericPassword",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &genericPassword;
}

// Owns the GError a libsecret call may fill. The destructor frees it on every way out, including
// the throw in save, which copies the domain, code and message into the exception before the
// holder goes.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
};

// The Secret Service takes C strings of UTF-8 text: a NUL would cut the text short, other bytes would
// be stored changed or refused after the earlier item is gone.
bool isStorableText(const std::string& text)
{
    return text.find('\0') == std::string::npos && vexo::utf8::isValid(text);
}

// True only when both names could appear on an item; load, exists and deleteItem use it to answer
// "no item" without asking the service.
bool isStorablePair(const std::string& service, const std::string& account)
{
    return isStorableText(service) && isStorableText(account);
}

} // namespace

VexoKeychainError VexoKeychainError::invalidText(const std::string& what)
{
    return {invalidTextDomain, invalidTextCode, "The " + what + " is not UTF-8 text or holds a NUL character."};
}

VexoKeychainError::VexoKeychainError(std::string domain, int code, std::string message)
    : std::runtime_error(domain + " " + std::to_string(code) + ": " + message), domain_(std::move(domain)), code_(code),
      message_(std::move(message))
{
}

namespace VexoKeychainStore {

void save(const std::string& secret, const std::string& service, const std::string& account)
{
    // The secret is checked before the names, so when both a secret and a name are bad the error
    // names the secret.
    if (!isStorableText(secret)) {
        throw VexoKeychainError::invalidText("secret");
    }
    if (!isStorableText(service)) {
        throw VexoKeychainError::invalidText("service");
    }
    if (!isStorableText(account)) {
        throw VexoKeychainError::invalidText("account");
    }
    // The Secret Service shows items by label, and requires one.
    const std::string label = service + " (" + account + ")";
    ErrorHolder holder;
    // Storing replaces the item with the same attributes: the earlier secret stays until the new one is in.
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                       secret.c_str(), nullptr, &holder.error, "service",
                                                       service.c_str(), "account", account.c_str(), nullptr);
    // The service's own error domain, code and message are passed on; a refusal that came without
    // a GError still throws, with code 0.
    if (!stored) {
        if (holder.error != nullptr) {
            throw VexoKeychainError(g_quark_to_string(holder.error->domain), holder.error->code,
                                    holder.error->message != nullptr ? holder.error->message : "");
        }
        throw VexoKeychainError("secret-service", 0, "The item was not stored.");
    }
}

std::optional<std::string> load(const std::string& service, const std::string& account)
{
    if (!isStorablePair(service, account)) {
        return std::nullopt;
    }
    ErrorHolder holder;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &holder.error, "service", service.c_str(),
                                               "account", account.c_str(), nullptr);
    // A null result covers both "no such item" and a failed lookup (the GError is dropped with the
    // holder), so both read as nothing.
    if (found == nullptr) {
        return std::nullopt;
    }
    // The text is copied out before secret_password_free releases libsecret's buffer.
    std::string secret(found);
    secret_password_free(found);
    if (!vexo::utf8::isValid(secret)) {
        return std::nullopt;
    }
    return secret;
}

bool exists(const std::string& service, const std::string& account)
{
    if (!isStorablePair(service, account)) {
        return false;
    }
    ErrorHolder holder;
    // No unlock and no secrets: a locked item is found as it is, and nothing can prompt.
    GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_NONE, nullptr, &holder.error, "service",
                                               service.c_str(), "account", account.c_str(), nullptr);
    // Any non-empty list means at least one matching item; the list and the objects in it are
    // released before returning.
    const bool found = items != nullptr;
    g_list_free_full(items, g_object_unref);
    return found;
}

void deleteItem(const std::string& service, const std::string& account)
{
    if (!isStorablePair(service, account)) {
        return;
    }
    ErrorHolder holder;
    // The result and any error are ignored, so a missing item or an absent service ends quietly.
    secret_password_clear_sync(schema(), nullptr, &holder.error, "service", service.c_str(), "account",
                               account.c_str(), nullptr);
}

} // namespace VexoKeychainStore
