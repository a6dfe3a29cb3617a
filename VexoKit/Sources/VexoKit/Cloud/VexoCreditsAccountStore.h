// The observable, main-thread face of the credits account for the kit's views: signed-in state, profile,
// providers, busy flags and the sign-in in progress, turned into calls on the account manager.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "VexoKit/Cloud/VexoCreditsAccount.h"
#include "VexoKit/Cloud/VexoCreditsAccountManager.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/VexoObservableProperty.h"
#include "VexoKit/System/VexoMainExecutor.h"

// A running browser or device sign-in; stopping it is how it is cancelled.
struct VexoSignInTask {
    std::stop_source stop;
    std::uint64_t generation = 0;
};

// Everything here is called on the main executor's thread. Asynchronous operations take a completion that
// runs there when they end; manager calls run on worker threads meanwhile, so other operations may run.
class VexoCreditsAccountStore : public std::enable_shared_from_this<VexoCreditsAccountStore> {
public:
    using Done = std::function<void()>;
    using DoneWith = std::function<void(bool)>;

    VexoCreditsAccountStore(std::shared_ptr<VexoCreditsAccountManager> manager,
                            std::shared_ptr<VexoMainExecutor> executor = VexoMainExecutor::shared());
    VexoCreditsAccountStore(const VexoCreditsAccountStore&) = delete;
    VexoCreditsAccountStore& operator=(const VexoCreditsAccountStore&) = delete;

    // Made on first use with the shared manager and the executor the program installed.
    static std::shared_ptr<VexoCreditsAccountStore> shared();

    VexoObjectWillChange objectWillChange;
    VexoObservableProperty<bool> isSignedIn{objectWillChange, false};
    VexoObservableProperty<std::optional<VexoCreditAccountProfile>> profile{objectWillChange, std::nullopt};
    VexoObservableProperty<std::vector<VexoGatewayAIProvider>> activeAIProviders{objectWillChange, {}};
    VexoObservableProperty<bool> isRefreshing{objectWillChange, false};
    VexoObservableProperty<bool> isSigningIn{objectWillChange, false};
    VexoObservableProperty<bool> isSavingBudget{objectWillChange, false};
    VexoObservableProperty<std::optional<std::string>> pendingConnectURL{objectWillChange, std::nullopt};
    VexoObservableProperty<std::optional<VexoDeviceSignInStart>> pendingDeviceSignIn{objectWillChange, std::nullopt};
    VexoObservableProperty<std::optional<vexo::Date>> lastSyncedAt{objectWillChange, std::nullopt};
    VexoObservableProperty<std::optional<std::string>> lastError{objectWillChange, std::nullopt};

    const std::shared_ptr<VexoCreditsAccountManager>& manager() const { return manager_; }
    // The thread everything here runs on; the views that show the store run there too.
    const std::shared_ptr<VexoMainExecutor>& executor() const { return executor_; }
    const std::shared_ptr<VexoSignInTask>& activeSignInTask() const { return activeSignInTask_; }

    std::string currentAppName() const;
    std::optional<VexoAppBudgetStatus> currentAppBudget() const;
    std::vector<VexoBudgetWarning> budgetWarnings() const;
    VexoCreditsHealthStatus healthStatus() const;
    bool hasWarningOrAlert() const;

    void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable);
    void refresh(Done done = {});
    void refreshIfStale(double maxAgeSeconds, Done done = {});
    // As above; stopping `stop` ends the network calls early, and a refresh cut short that way leaves
    // lastError, isSignedIn and the profile as they were.
    void refreshIfStale(double maxAgeSeconds, std::stop_token stop, Done done = {});
    void saveAppBudget(std::optional<std::string> app, std::optional<double> dailyLimitCredits,
                       std::optional<double> monthlyLimitCredits, std::optional<double> lowBalanceThresholdCredits,
                       DoneWith done = {});
    void deleteAppBudget(std::optional<std::string> app, DoneWith done = {});
    void cancelPendingSignIn();
    void saveManualToken(const std::string& code, DoneWith done = {});
    void openTopUpPage(VexoLanguage language) const;
    void openBudgetsPage(VexoLanguage language) const;
    void signOut(Done done = {});

    void startOneClickSignIn();
    void startDeviceSignIn();

    // How long the browser sign-in waits for the browser; tests shorten it.
    double browserSignInTimeoutSeconds = 180;

private:
    void refreshUntil(std::stop_token stop, Done done);
    std::string portalAddress() const;
    void finishBudgetCall(std::exception_ptr error, DoneWith done);
    // Runs one budget change for `app` (blank: this application) unless another is being saved.
    void runBudgetCall(const std::optional<std::string>& app,
                       std::function<void(VexoCreditsAccountManager&, const std::string&)> change, DoneWith done);
    std::shared_ptr<VexoSignInTask> beginSignIn();
    bool isCurrent(const VexoSignInTask& task) const;
    void runBrowserSignIn(const std::shared_ptr<VexoSignInTask>& task);
    void runDeviceSignIn(const std::shared_ptr<VexoSignInTask>& task);
    void pollDevice(const std::shared_ptr<VexoSignInTask>& task, std::string deviceCode,
                    VexoMainExecutor::Clock::time_point deadline, std::chrono::seconds interval);
    void finishDeviceSignIn(const std::shared_ptr<VexoSignInTask>& task);
    void failSignIn(const VexoSignInTask& task, std::exception_ptr error, bool dropSignInCancelled);

    std::shared_ptr<VexoCreditsAccountManager> manager_;
    std::shared_ptr<VexoMainExecutor> executor_;
    std::shared_ptr<VexoSignInTask> activeSignInTask_;
    std::uint64_t signInGeneration_ = 0;
};

namespace VexoCreditsStoreTexts {
std::string emptyManualToken(VexoLanguage language);
std::string deviceDenied(VexoLanguage language);
std::string deviceExpired(VexoLanguage language);
} // namespace VexoCreditsStoreTexts
