// The client of the maker's account gateway and the keeper of the account's access token: the token
// file shared by the suite, the gateway's requests, and sign-in by browser or by device code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Localization/VexoLanguage.h"

// Every operation is a blocking call that any thread may make; calls run side by side, and only the
// account files are read and rewritten one at a time (also against other suite programs, by a lock file).
// Network calls throw VexoCreditsError, vexo::http::TransportError (cancellation through the stop token
// included) or vexo::json::TypeError for a reply that does not decode.
class VexoCreditsAccountManager {
public:
    static constexpr std::string_view defaultGatewayURL = "https://api.vexora.example";
    static constexpr std::string_view defaultPortalURL = VexoCreditsHosts::portalURL;
    static constexpr char gatewayURLDefaultsKey[] = "com.vexora.creditsGatewayURL";
    static constexpr char gatewayURLEnvironmentVariable[] = "VEXORA_API_URL";
    static constexpr char accountDirectoryEnvironmentVariable[] = "VEXORA_ACCOUNT_DIR";
    static constexpr char legacyAccountDirectoryEnvironmentVariable[] = "VEXORADIN_ACCOUNT_DIR";

    // With no account folder, $VEXORA_ACCOUNT_DIR (or, only when that is unset, $VEXORADIN_ACCOUNT_DIR)
    // chooses it when not blank; otherwise <data home>/Vexora. Nothing is created here.
    explicit VexoCreditsAccountManager(std::optional<std::string> accountDirectory = std::nullopt,
                                       std::optional<std::string> legacyVexoradinDirectory = std::nullopt,
                                       std::optional<std::string> gatewayURLOverride = std::nullopt,
                                       vexo::http::Client session = {});

    VexoCreditsAccountManager(const VexoCreditsAccountManager&) = delete;
    VexoCreditsAccountManager& operator=(const VexoCreditsAccountManager&) = delete;

    static VexoCreditsAccountManager& shared();

    const std::string& primaryAccountFile() const { return primaryAccountFile_; }
    const std::optional<std::string>& legacyVexoradinAccountFile() const { return legacyVexoradinAccountFile_; }
    const std::optional<std::string>& gatewayURLOverride() const { return gatewayURLOverride_; }
    const vexo::http::Client& session() const { return session_; }

    // The override, $VEXORA_API_URL, then the standard defaults' value: the first that is not blank,
    // trimmed and without "/" at either end; else defaultGatewayURL. Read afresh on every call.
    static std::string resolvedGatewayURL(const std::optional<std::string>& override);
    // "<application name>/<version> Linux", sent as "X-Vexorid-App".
    static std::string currentAppHeader();
    static std::optional<std::string> topUpURL(std::string_view portalBase, VexoLanguage language);
    static std::optional<std::string> budgetsURL(std::string_view portalBase, VexoLanguage language);

    // The token saved for the gateway in force, trimmed; nothing when no file holds a non-blank one.
    std::optional<std::string> savedToken() const;
    // Stores the trimmed token under the gateway in force, keeping every other entry; a blank token
    // changes nothing. A gateway that no secret may be sent to (plain http to another machine) is refused
    // with invalidGatewayURL before any file is touched.
    void saveToken(std::string_view token);
    // Removes the token of the gateway in force; a file without it is left untouched.
    void clearLocalToken();

    // Device-code sign-in: one request each, no retry, no sleeping.
    VexoDeviceSignInStart startDeviceSignIn(const std::string& clientName, std::stop_token stop = {});
    // Saves the token before returning approved.
    VexoDevicePollResult pollDeviceSignIn(const std::string& deviceCode, std::stop_token stop = {});

    // Exchanges a browser connection code; the token is saved and returned as received.
    std::string redeemConnectCode(const std::string& code, const std::string& codeVerifier,
                                  std::stop_token stop = {});
    // An override is used as it is, even when empty; otherwise the saved token (notSignedIn without one).
    VexoCreditAccountProfile fetchProfile(const std::optional<std::string>& tokenOverride = std::nullopt,
                                          std::stop_token stop = {});
    // A limit of zero or less removes it; an absent threshold leaves the member out. Nothing when the
    // reply holds no cap record.
    std::optional<VexoAppBudgetStatus> saveAppBudget(const std::string& app, std::optional<double> dailyLimitCredits,
                                                     std::optional<double> monthlyLimitCredits,
                                                     std::optional<double> lowBalanceThresholdCredits,
                                                     const std::optional<std::string>& tokenOverride = std::nullopt,
                                                     std::stop_token stop = {});
    void deleteAppBudget(const std::string& app, const std::optional<std::string>& tokenOverride = std::nullopt,
                         std::stop_token stop = {});
    VexoGatewayAIModelsResponse fetchAvailableAIProviders(const std::optional<std::string>& tokenOverride = std::nullopt,
                                                          std::stop_token stop = {});
    // Tells the gateway when it can, then always clears the local token; never fails.
    void signOut(std::stop_token stop = {});

    using ConnectURLCallback = std::function<void(const std::string& connectURL)>;
    // Opens the account site's connect page, waits on a one-shot loopback listener for the browser's
    // callback, exchanges its code and returns the saved token. The callback gets the connect address
    // before the browser is opened and must not block. Stopping ends the wait at once (signInCancelled).
    std::string startOneClickSignIn(const std::string& portalBase, double timeoutSeconds, bool openBrowser,
                                    bool syncSharedStore, const ConnectURLCallback& onConnectURLReady = {},
                                    std::stop_token stop = {});

    // What syncSharedStore runs after a browser sign-in saved its token, with the sign-in's stop token; it
    // must not block. Without one, a refresh of the shared credits store is posted to the main executor
    // (the store made there if needed) and runs unless the sign-in was stopped by then. For tests.
    static void setSharedStoreRefresh(std::function<void(std::stop_token)> refresh);

private:
    using PrivateMap = std::map<std::string, std::string>;

    struct Exchange {
        const char* method;
        std::string path;
        std::optional<std::string> jsonBody;
        std::chrono::seconds timeout;
        std::optional<std::string> bearerToken; // authenticated calls only
    };

    std::string tokenKey() const;
    std::string tokenForCall(const std::optional<std::string>& tokenOverride) const;
    // The gateway address for a path; nothing when it is no https address (or http to this machine).
    std::optional<std::string> endpoint(std::string_view path) const;
    vexo::http::Response send(const std::string& url, const Exchange& exchange, std::stop_token stop) const;
    vexo::http::Response call(const Exchange& exchange, std::stop_token stop) const;

    static std::optional<PrivateMap> readPrivateMap(const std::string& file);
    static void persistPrivateMap(const PrivateMap& map, const std::string& file);

    std::string primaryAccountFile_;
    std::optional<std::string> legacyVexoradinAccountFile_;
    std::optional<std::string> gatewayURLOverride_;
    vexo::http::Client session_;
    mutable std::mutex filesMutex_;
};
