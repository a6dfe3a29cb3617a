/*
 * Keeps the credits account state that the kit's views observe, and turns user actions into
 * account-manager calls. Each manager call runs on a worker through callManager, and its
 * completion comes back on the main executor to update the observable properties. A refresh runs
 * three calls in a chain: it reads the saved token, then fetches the profile, then fetches the
 * provider list, and isRefreshing blocks a second refresh until the chain ends. Browser and device
 * sign-ins start through beginSignIn, which raises a generation counter. Their completions check
 * isCurrent before writing state, so a replaced sign-in leaves the newer one alone. Health status
 * and the current app's budget are computed on demand from the loaded profile.
 */
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Bundle.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoMainTasks.h"

using Clock = VexoMainExecutor::Clock;

namespace VexoCreditsStoreTexts {

// Each message helper passes an English and a Turkish wording to vexoText for `language`.
std::string emptyManualToken(VexoLanguage language)
{
    return vexoText("Please paste a valid Vexora token.", "Lütfen geçerli bir Vexora jetonu yapıştırın.", language);
}

std::string deviceDenied(VexoLanguage language)
{
    return vexoText("Device connection was denied.", "Cihaz bağlantısı reddedildi.", language);
}

std::string deviceExpired(VexoLanguage language)
{
    return vexoText("Device approval code expired.", "Onay kodunun süresi doldu.", language);
}

} // namespace VexoCreditsStoreTexts

namespace {

// Passed to resolvedCurrentAppName as its fallback name.
constexpr char kAppNameFallback[] = "Vexora";
// Lower bound on the device poll interval; a server interval of 0 or less becomes 3 s.
constexpr auto kMinimumDeviceInterval = std::chrono::seconds(3);
// Upper bound reached only through slowDown replies, which also bring any larger interval down to
// it; the server's first interval is not capped here.
constexpr auto kMaximumDeviceInterval = std::chrono::seconds(20);
// Lower bound for the server's expiresIn. For example, an expiresIn of 0 still gives the code 60 s
// before pollDevice reports expiry.
constexpr std::int64_t kMinimumDeviceLifetimeSeconds = 60;
// Far beyond any real code's life, and small enough that adding it to the clock cannot overflow.
constexpr std::int64_t kMaximumDeviceLifetimeSeconds = std::int64_t{100} * 365 * 24 * 3600;

std::string bundleAppName() { return VexoFeedbackService::resolvedCurrentAppName(vexo::Bundle::main(), kAppNameFallback); }

// Compares the two names with ICU default case folding, so "vexora" and "VEXORA" count as the same
// name.
bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

// Opens nothing when the address is absent or isOpenableWebAddress rejects it.
void openWebAddress(const std::optional<std::string>& address)
{
    if (address && vexo::http::isOpenableWebAddress(*address)) {
        vexo::urlopener::open(*address);
    }
}

// Reduces any failure to the three cases the store treats differently: ignore it, inspect the
// credits error kind, or only show the text.
enum class Failure { cancelled, creditsError, other };

struct Classified {
    Failure failure;
    std::optional<VexoCreditsError> creditsError;
    std::string text;
};

// Rethrows the captured exception and sorts it with ordered handlers, so the std::exception clause
// has to stay last. Cancelled results carry empty text because no caller shows them.
Classified classify(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const vexo::CancellationError&) {
        return {Failure::cancelled, std::nullopt, {}};
    } catch (const VexoCreditsError& failure) {
        return {Failure::creditsError, failure, failure.errorDescription()};
    } catch (const vexo::http::TransportError& failure) {
        // A transport cancel counts the same as a CancellationError.
        if (failure.kind() == vexo::http::TransportError::Kind::cancelled) {
            return {Failure::cancelled, std::nullopt, {}};
        }
        return {Failure::other, std::nullopt, failure.what()};
    } catch (const std::exception& failure) {
        return {Failure::other, std::nullopt, failure.what()};
    }
}

// Runs a manager call on a worker; a call that ends because its task was stopped counts as cancelled.
template <class T>
void callManager(const std::shared_ptr<VexoMainExecutor>& executor, std::function<T()> call,
                 std::function<void(vexo::Outcome<T>)> done, std::stop_token stop = {})
{
    // Only TransportError is translated; any other exception from `call` reaches `done` unchanged.
    vexo::runOnWorker<T>(
        executor,
        [call = std::move(call), stop]() -> T {
            try {
                return call();
            } catch (const vexo::http::TransportError& error) {
                // Once a stop has been requested, every transport failure counts as cancelled. For
                // example, a timeout that arrives after the view stopped a refresh is not reported
                // as an error.
                if (error.kind() == vexo::http::TransportError::Kind::cancelled || stop.stop_requested()) {
                    throw vexo::CancellationError();
                }
                throw;
            }
        },
        std::move(done));
}

// Completions are optional; an empty std::function is skipped rather than called.
void finish(const std::function<void()>& done)
{
    if (done) {
        done();
    }
}

void finish(const std::function<void(bool)>& done, bool value)
{
    if (done) {
        done(value);
    }
}

} // namespace

VexoCreditsAccountStore::VexoCreditsAccountStore(std::shared_ptr<VexoCreditsAccountManager> manager,
                                                 std::shared_ptr<VexoMainExecutor> executor)
    : manager_(std::move(manager)), executor_(std::move(executor))
{
}

// The function-local static is built once, even if several threads make the first call at the same
// time.
std::shared_ptr<VexoCreditsAccountStore> VexoCreditsAccountStore::shared()
{
    static const std::shared_ptr<VexoCreditsAccountStore> store = [] {
        // The shared manager lives as long as the process; the store only refers to it.
        const std::shared_ptr<VexoCreditsAccountManager> manager(std::shared_ptr<VexoCreditsAccountManager>{},
                                                                 &VexoCreditsAccountManager::shared());
        // The aliasing constructor above has an empty owner, so dropping the last copy of
        // `manager` never deletes the shared manager.
        return std::make_shared<VexoCreditsAccountStore>(manager, VexoMainExecutor::shared());
    }();
    return store;
}

// MARK: derived values

std::string VexoCreditsAccountStore::portalAddress() const
{
    // With no profile loaded, the page links are built from the manager's default portal.
    return profile->has_value() ? (*profile)->portalUrl : std::string(VexoCreditsAccountManager::defaultPortalURL);
}

// A non-empty app name reported in the profile's current budget wins; otherwise the bundle's name
// is used.
std::string VexoCreditsAccountStore::currentAppName() const
{
    if (profile->has_value() && (*profile)->currentAppBudget && !(*profile)->currentAppBudget->app.empty()) {
        return (*profile)->currentAppBudget->app;
    }
    return bundleAppName();
}

// Prefers the budget the server marked as current. Otherwise it takes the first entry in
// appBudgets whose name matches the bundle's app name, ignoring case.
std::optional<VexoAppBudgetStatus> VexoCreditsAccountStore::currentAppBudget() const
{
    if (!profile->has_value()) {
        return std::nullopt;
    }
    const auto& account = **profile;
    if (account.currentAppBudget) {
        return account.currentAppBudget;
    }
    if (account.appBudgets) {
        const std::string name = bundleAppName();
        for (const auto& budget : *account.appBudgets) {
            if (sameNameIgnoringCase(budget.app, name)) {
                return budget;
            }
        }
    }
    return std::nullopt;
}

// Returns a copy of the warnings, so callers can hold it while the profile changes.
std::vector<VexoBudgetWarning> VexoCreditsAccountStore::budgetWarnings() const
{
    if (!profile->has_value() || !(*profile)->budgetWarnings) {
        return {};
    }
    return *(*profile)->budgetWarnings;
}

// Rules are checked from most to least severe, and the first match decides. Critical: no available
// micros, an exceeded budget, or any critical warning. Warning: a daily or monthly ratio of at
// least 0.8, nearLimit, low balance, or any remaining warning. For example, a positive balance and
// a daily ratio of 0.85 give warning.
VexoCreditsHealthStatus VexoCreditsAccountStore::healthStatus() const
{
    if (!*isSignedIn || !profile->has_value()) {
        return VexoCreditsHealthStatus::disconnected;
    }
    const auto& account = **profile;
    if (account.availableMicros <= 0) {
        return VexoCreditsHealthStatus::critical;
    }
    const auto budget = currentAppBudget();
    if (budget && budget->exceeded) {
        return VexoCreditsHealthStatus::critical;
    }
    const auto warnings = budgetWarnings();
    for (const auto& warning : warnings) {
        if (warning.isCritical()) {
            return VexoCreditsHealthStatus::critical;
        }
    }
    if (budget) {
        const auto daily = budget->effectiveDailyRatio();
        const auto monthly = budget->effectiveMonthlyRatio();
        // The 0.8 bounds are inclusive, so a ratio of exactly 0.8 already counts as a warning.
        if ((daily && *daily >= 0.8) || budget->nearLimit || account.lowBalance || (monthly && *monthly >= 0.8)) {
            return VexoCreditsHealthStatus::warning;
        }
    } else if (account.lowBalance) {
        return VexoCreditsHealthStatus::warning;
    }
    // Warnings that are not critical still lower an otherwise healthy account to warning.
    return warnings.empty() ? VexoCreditsHealthStatus::healthy : VexoCreditsHealthStatus::warning;
}

bool VexoCreditsAccountStore::hasWarningOrAlert() const
{
    const auto status = healthStatus();
    return status == VexoCreditsHealthStatus::warning || status == VexoCreditsHealthStatus::critical;
}

// MARK: live balance

void VexoCreditsAccountStore::applyLiveBillingBalance(std::optional<double> availableUSD,
                                                      std::optional<double> creditsAvailable)
{
    // A NaN or infinite amount counts as absent. When both amounts are dropped, the store is left
    // untouched.
    if (availableUSD && !std::isfinite(*availableUSD)) {
        availableUSD.reset();
    }
    if (creditsAvailable && !std::isfinite(*creditsAvailable)) {
        creditsAvailable.reset();
    }
    if (!availableUSD && !creditsAvailable) {
        return;
    }
    // The amount in micros as the profile would take it: dollars win, credits count in the profile's unit.
    const std::int64_t unit = profile->has_value() ? std::max<std::int64_t>((*profile)->creditUnitMicros, 1) : 1000;
    const double micros = std::round(availableUSD ? *availableUSD * 1'000'000.0 : *creditsAvailable * static_cast<double>(unit));
    // 2^63 is the first double out of range; such an amount is no balance anyone holds, so it is ignored
    // whether or not a profile is loaded.
    if (micros >= 9223372036854775808.0) {
        return;
    }
    VexoCreditAccountProfile updated;
    if (profile->has_value()) {
        // A loaded profile gets the raw amounts through updatingBalance. Here the micros computed
        // above only serve the range check.
        updated = (*profile)->updatingBalance(availableUSD, creditsAvailable);
    } else {
        // A negative amount is stored as 0. The balance counts as low below 2,000,000 micros, so
        // $1.50 (1,500,000 micros) sets lowBalance.
        const std::int64_t amount = micros <= 0 ? 0 : static_cast<std::int64_t>(micros);
        updated.balanceMicros = amount;
        updated.availableMicros = amount;
        updated.heldMicros = 0;
        updated.creditUnitMicros = 1000;
        updated.lowBalance = amount < 2'000'000;
        updated.portalUrl = std::string(VexoCreditsAccountManager::defaultPortalURL);
    }
    profile = std::move(updated);
    // A live balance is taken as proof of a working connection, so the store counts as signed in
    // and freshly synced.
    isSignedIn = true;
    lastSyncedAt = executor_->currentDate();
}

// MARK: refresh

void VexoCreditsAccountStore::refresh(Done done) { refreshUntil({}, std::move(done)); }

// isRefreshing stays true until every path below clears it, and each path clears it before calling
// `done`. A refresh that is already running or already stopped just calls `done`.
void VexoCreditsAccountStore::refreshUntil(std::stop_token stop, Done done)
{
    if (*isRefreshing || stop.stop_requested()) {
        finish(done);
        return;
    }
    isRefreshing = true;
    // The strong `self` keeps the store alive across the worker calls until the last completion
    // has run.
    auto self = shared_from_this();
    auto manager = manager_;
    callManager<std::optional<std::string>>(
        executor_, [manager] { return manager->savedToken(); },
        [self, manager, stop, done = std::move(done)](vexo::Outcome<std::optional<std::string>> token) mutable {
            std::optional<std::string> saved;
            try {
                saved = token.take();
            } catch (...) {
                // A failure to read the token is shown, but the sign-in state and the profile are
                // kept.
                self->lastError = classify(std::current_exception()).text;
                self->isRefreshing = false;
                finish(done);
                return;
            }
            // A stop after the token read leaves every account field as it was, as the header
            // promises.
            if (stop.stop_requested()) {
                self->isRefreshing = false;
                finish(done);
                return;
            }
            // No saved token means signed out. Setting lastSyncedAt makes refreshIfStale treat
            // this result as fresh.
            if (!saved) {
                self->isSignedIn = false;
                self->profile = std::nullopt;
                self->activeAIProviders = {};
                self->lastSyncedAt = self->executor_->currentDate();
                self->lastError = std::nullopt;
                self->isRefreshing = false;
                finish(done);
                return;
            }
            callManager<VexoCreditAccountProfile>(
                self->executor_, [manager, stop] { return manager->fetchProfile(std::nullopt, stop); },
                [self, manager, stop, done = std::move(done)](vexo::Outcome<VexoCreditAccountProfile> fetched) mutable {
                    try {
                        self->profile = fetched.take();
                    } catch (...) {
                        const auto failure = classify(std::current_exception());
                        // Stopped by the view that asked: nothing went wrong with the account.
                        if (failure.failure == Failure::cancelled && stop.stop_requested()) {
                            self->isRefreshing = false;
                            finish(done);
                            return;
                        }
                        // Only an unauthorized reply drops the sign-in. Network and other errors
                        // keep the last profile, so the views still show the known numbers.
                        if (failure.creditsError && failure.creditsError->kind() == VexoCreditsError::Kind::unauthorized) {
                            self->isSignedIn = false;
                            self->profile = std::nullopt;
                        }
                        self->lastError = failure.text;
                        self->isRefreshing = false;
                        finish(done);
                        return;
                    }
                    self->isSignedIn = true;
                    self->lastSyncedAt = self->executor_->currentDate();
                    self->lastError = std::nullopt;
                    // The refresh ends only after the provider list, so a second refresh cannot
                    // overlap this fetch.
                    callManager<VexoGatewayAIModelsResponse>(
                        self->executor_,
                        [manager, stop] { return manager->fetchAvailableAIProviders(std::nullopt, stop); },
                        [self, done = std::move(done)](vexo::Outcome<VexoGatewayAIModelsResponse> models) {
                            try {
                                self->activeAIProviders = models.take().providers;
                            } catch (...) {
                                // The provider list is a nicety; the profile already tells the user what matters.
                            }
                            self->isRefreshing = false;
                            finish(done);
                        },
                        stop);
                },
                stop);
        },
        stop);
}

void VexoCreditsAccountStore::refreshIfStale(double maxAgeSeconds, Done done)
{
    refreshIfStale(maxAgeSeconds, {}, std::move(done));
}

// The state is stale when it was never synced or when its age reaches maxAgeSeconds. For example,
// with a maximum of 60 s and a sync 30 s ago, no fetch runs, and only the token's presence is
// checked against isSignedIn.
void VexoCreditsAccountStore::refreshIfStale(double maxAgeSeconds, std::stop_token stop, Done done)
{
    if (*isRefreshing || stop.stop_requested()) {
        finish(done);
        return;
    }
    if (!lastSyncedAt->has_value()
        || executor_->currentDate().timeIntervalSince(**lastSyncedAt) >= maxAgeSeconds) {
        refreshUntil(std::move(stop), std::move(done));
        return;
    }
    auto self = shared_from_this();
    auto manager = manager_;
    callManager<bool>(
        executor_, [manager] { return manager->savedToken().has_value(); },
        [self, stop, done = std::move(done)](vexo::Outcome<bool> present) mutable {
            bool hasToken = false;
            try {
                hasToken = present.take();
            } catch (...) {
                // A failed presence check ends quietly, without setting lastError.
                finish(done);
                return;
            }
            // A token that appeared or vanished since the last sync forces a full refresh, even
            // though the data is not yet stale.
            if (hasToken != *self->isSignedIn) {
                self->refreshUntil(std::move(stop), std::move(done));
            } else {
                finish(done);
            }
        });
}

// MARK: spending caps

void VexoCreditsAccountStore::finishBudgetCall(std::exception_ptr error, DoneWith done)
{
    // On success, isSavingBudget stays true until the follow-up refresh ends. The views therefore
    // see the saved limits before the flag drops, and `done` then gets true whatever the refresh
    // itself produced.
    if (error) {
        lastError = classify(error).text;
        isSavingBudget = false;
        finish(done, false);
        return;
    }
    lastError = std::nullopt;
    auto self = shared_from_this();
    refresh([self, done = std::move(done)] {
        self->isSavingBudget = false;
        finish(done, true);
    });
}

void VexoCreditsAccountStore::runBudgetCall(const std::optional<std::string>& app,
                                            std::function<void(VexoCreditsAccountManager&, const std::string&)> change,
                                            DoneWith done)
{
    // Only one budget change runs at a time; a second request is answered false at once.
    if (*isSavingBudget) {
        finish(done, false);
        return;
    }
    isSavingBudget = true;
    // The name is resolved on the main thread before the worker starts. A missing or
    // whitespace-only name such as "  " trims to empty and falls back to currentAppName.
    std::string name = app ? vexo::utf8::trimmed(*app) : std::string();
    if (name.empty()) {
        name = currentAppName();
    }
    auto self = shared_from_this();
    auto manager = manager_;
    callManager<bool>(
        executor_,
        [manager, name, change = std::move(change)] {
            change(*manager, name);
            return true;
        },
        [self, done = std::move(done)](vexo::Outcome<bool> outcome) mutable {
            std::exception_ptr error;
            try {
                outcome.take();
            } catch (...) {
                error = std::current_exception();
            }
            self->finishBudgetCall(error, std::move(done));
        });
}

// The limits are passed to the manager unchanged; no range check happens here.
void VexoCreditsAccountStore::saveAppBudget(std::optional<std::string> app, std::optional<double> dailyLimitCredits,
                                            std::optional<double> monthlyLimitCredits,
                                            std::optional<double> lowBalanceThresholdCredits, DoneWith done)
{
    runBudgetCall(
        app,
        [dailyLimitCredits, monthlyLimitCredits, lowBalanceThresholdCredits](VexoCreditsAccountManager& manager,
                                                                              const std::string& name) {
            manager.saveAppBudget(name, dailyLimitCredits, monthlyLimitCredits, lowBalanceThresholdCredits);
        },
        std::move(done));
}

void VexoCreditsAccountStore::deleteAppBudget(std::optional<std::string> app, DoneWith done)
{
    runBudgetCall(
        app, [](VexoCreditsAccountManager& manager, const std::string& name) { manager.deleteAppBudget(name); },
        std::move(done));
}

// MARK: token, pages, sign-out

void VexoCreditsAccountStore::cancelPendingSignIn()
{
    // Requesting a stop lets the task's stop-aware calls and sleeps end early. The flags are
    // cleared here at once rather than left to the task's completions.
    if (activeSignInTask_) {
        activeSignInTask_->stop.request_stop();
        activeSignInTask_.reset();
    }
    isSigningIn = false;
    pendingConnectURL = std::nullopt;
    pendingDeviceSignIn = std::nullopt;
}

// Input made only of whitespace is refused with a localized message, and no manager call is made.
// Otherwise a pending sign-in is cancelled first, so it cannot replace the token being saved.
void VexoCreditsAccountStore::saveManualToken(const std::string& code, DoneWith done)
{
    const std::string trimmed = vexo::utf8::trimmed(code);
    if (trimmed.empty()) {
        lastError = VexoCreditsStoreTexts::emptyManualToken(VexoLanguages::current());
        finish(done, false);
        return;
    }
    cancelPendingSignIn();
    auto self = shared_from_this();
    auto manager = manager_;
    callManager<bool>(
        executor_,
        [manager, trimmed] {
            manager->saveToken(trimmed);
            return true;
        },
        [self, done = std::move(done)](vexo::Outcome<bool> outcome) mutable {
            try {
                outcome.take();
            } catch (...) {
                // Writing the token file failed; the refresh below shows whatever is saved.
                self->lastError = classify(std::current_exception()).text;
            }
            // The result is whether the refresh left the store signed in, not whether the write
            // succeeded.
            self->refresh([self, done = std::move(done)] { finish(done, *self->isSignedIn); });
        });
}

void VexoCreditsAccountStore::openTopUpPage(VexoLanguage language) const
{
    openWebAddress(VexoCreditsAccountManager::topUpURL(portalAddress(), language));
}

void VexoCreditsAccountStore::openBudgetsPage(VexoLanguage language) const
{
    openWebAddress(VexoCreditsAccountManager::budgetsURL(portalAddress(), language));
}

// The local state is cleared whatever the manager call reports.
void VexoCreditsAccountStore::signOut(Done done)
{
    cancelPendingSignIn();
    auto self = shared_from_this();
    auto manager = manager_;
    callManager<bool>(
        executor_,
        [manager] {
            manager->signOut();
            return true;
        },
        [self, done = std::move(done)](vexo::Outcome<bool> outcome) {
            try {
                outcome.take();
            } catch (...) {
                // Signing out never fails for the user: the local token is what counts.
            }
            self->isSignedIn = false;
            self->profile = std::nullopt;
            self->activeAIProviders = {};
            self->lastSyncedAt = self->executor_->currentDate();
            self->lastError = std::nullopt;
            finish(done);
        });
}

// MARK: sign-in tasks

std::shared_ptr<VexoSignInTask> VexoCreditsAccountStore::beginSignIn()
{
    cancelPendingSignIn();
    isSigningIn = true;
    lastError = std::nullopt;
    auto task = std::make_shared<VexoSignInTask>();
    task->generation = ++signInGeneration_;
    activeSignInTask_ = task;
    return task;
}

// A task that was cancelled and replaced must not touch the newer sign-in's state.
bool VexoCreditsAccountStore::isCurrent(const VexoSignInTask& task) const
{
    return task.generation == signInGeneration_;
}

// Cancellations and replaced tasks never set lastError. The browser flow passes true so that a
// signInCancelled error from the manager is also left unreported.
void VexoCreditsAccountStore::failSignIn(const VexoSignInTask& task, std::exception_ptr error, bool dropSignInCancelled)
{
    const auto failure = classify(error);
    if (failure.failure == Failure::cancelled || !isCurrent(task)) {
        return;
    }
    if (dropSignInCancelled && failure.creditsError
        && failure.creditsError->kind() == VexoCreditsError::Kind::signInCancelled) {
        return;
    }
    lastError = failure.text;
}

// The flags are set at once by beginSignIn, but the manager call starts from a posted job on a
// later turn of the main executor. The weak pointer lets a store destroyed in between do nothing.
// The portal is fixed when the call is made.
void VexoCreditsAccountStore::startOneClickSignIn()
{
    auto task = beginSignIn();
    const std::string portal = portalAddress();
    const std::weak_ptr<VexoCreditsAccountStore> weak = weak_from_this();
    executor_->post([weak, task, portal] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        auto manager = self->manager_;
        auto executor = self->executor_;
        const double timeout = self->browserSignInTimeoutSeconds;
        const auto stop = task->stop.get_token();
        callManager<std::string>(
            executor,
            [manager, executor, weak, task, portal, timeout, stop] {
                return manager->startOneClickSignIn(
                    portal, timeout, true, false,
                    [executor, weak, task](const std::string& address) {
                        executor->post([weak, task, address] {
                            const auto store = weak.lock();
                            if (store && store->isCurrent(*task) && !task->stop.stop_requested()) {
                                store->pendingConnectURL = address;
                            }
                        });
                    },
                    stop);
            },
            [self, task](vexo::Outcome<std::string> outcome) {
                // The flags are cleared only for the current task, so a newer sign-in's flags
                // survive this task's completion.
                const auto close = [self, task] {
                    if (self->isCurrent(*task)) {
                        self->isSigningIn = false;
                        self->pendingConnectURL = std::nullopt;
                        self->activeSignInTask_.reset();
                    }
                };
                try {
                    outcome.take();
                } catch (...) {
                    self->failSignIn(*task, std::current_exception(), true);
                    close();
                    return;
                }
                // After a successful sign-in, isSigningIn stays true until the refresh has loaded
                // the account.
                self->refresh(close);
            },
            stop);
    });
}

// Posted for the same reason as the browser flow: the store may be gone before the job runs.
void VexoCreditsAccountStore::startDeviceSignIn()
{
    auto task = beginSignIn();
    const std::weak_ptr<VexoCreditsAccountStore> weak = weak_from_this();
    executor_->post([weak, task] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->runDeviceSignIn(task);
    });
}

// Starts the device flow and publishes the code for the views. It opens the verification page,
// preferring the complete URI, then hands the device code, deadline and interval to pollDevice.
void VexoCreditsAccountStore::runDeviceSignIn(const std::shared_ptr<VexoSignInTask>& task)
{
    auto self = shared_from_this();
    auto manager = manager_;
    const auto stop = task->stop.get_token();
    callManager<VexoDeviceSignInStart>(
        executor_, [manager, stop] { return manager->startDeviceSignIn(bundleAppName(), stop); },
        [self, task](vexo::Outcome<VexoDeviceSignInStart> outcome) {
            VexoDeviceSignInStart start;
            try {
                start = outcome.take();
            } catch (...) {
                self->failSignIn(*task, std::current_exception(), false);
                self->finishDeviceSignIn(task);
                return;
            }
            if (self->isCurrent(*task)) {
                self->pendingDeviceSignIn = start;
                if (vexo::http::isOpenableWebAddress(start.verificationURIComplete)) {
                    vexo::urlopener::open(start.verificationURIComplete);
                } else if (vexo::http::isOpenableWebAddress(start.verificationURI)) {
                    vexo::urlopener::open(start.verificationURI);
                }
            }
            // For example, expiresIn 900 keeps 900 s, and 30 is raised to 60. Even the 100-year
            // cap added to the executor clock stays within range.
            const std::int64_t lifetime
                = std::clamp(start.expiresIn, kMinimumDeviceLifetimeSeconds, kMaximumDeviceLifetimeSeconds);
            const auto deadline = self->executor_->now() + std::chrono::seconds(lifetime);
            // For example, an interval of -1 or 0 becomes 3 s, and 5 stays 5 s.
            const auto interval = std::max(std::chrono::seconds(std::max<std::int64_t>(start.interval, 0)),
                                           std::chrono::seconds(kMinimumDeviceInterval));
            self->pollDevice(task, start.deviceCode, deadline, interval);
        },
        stop);
}

// Each round checks for a stop, then the deadline, then sleeps, then polls once and acts on the
// reply. Pending and slowDown replies call back into this method for another round.
void VexoCreditsAccountStore::pollDevice(const std::shared_ptr<VexoSignInTask>& task, std::string deviceCode,
                                         Clock::time_point deadline, std::chrono::seconds interval)
{
    if (task->stop.stop_requested()) {
        finishDeviceSignIn(task);
        return;
    }
    // Only the current task reports expiry; a replaced task ends silently.
    if (executor_->now() >= deadline) {
        if (isCurrent(*task)) {
            lastError = VexoCreditsStoreTexts::deviceExpired(VexoLanguages::current());
        }
        finishDeviceSignIn(task);
        return;
    }
    // An interval no clock can hold is waited out to the deadline instead.
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - executor_->now());
    // The bound is the largest number of seconds an int64 nanosecond count can hold. A normal
    // interval is used whole, even when it runs past the deadline; the next round then reports
    // expiry.
    const auto wait = interval > std::chrono::seconds(std::numeric_limits<std::int64_t>::max() / 1'000'000'000)
        ? left
        : interval;
    auto self = shared_from_this();
    const auto stop = task->stop.get_token();
    vexo::sleepOnMain(executor_, wait, stop, [self, task, deviceCode, deadline, interval, stop](bool stopped) {
        if (stopped || task->stop.stop_requested()) {
            self->finishDeviceSignIn(task);
            return;
        }
        auto manager = self->manager_;
        callManager<VexoDevicePollResult>(
            self->executor_, [manager, deviceCode, stop] { return manager->pollDeviceSignIn(deviceCode, stop); },
            [self, task, deviceCode, deadline, interval](vexo::Outcome<VexoDevicePollResult> outcome) {
                // The initial value is replaced by take() or never read.
                VexoDevicePollResult result = VexoDevicePollResult::pending();
                try {
                    result = outcome.take();
                } catch (...) {
                    self->failSignIn(*task, std::current_exception(), false);
                    self->finishDeviceSignIn(task);
                    return;
                }
                // Checked once per reply, so only the current task writes lastError or clears the
                // pending code.
                const bool current = self->isCurrent(*task);
                switch (result.kind()) {
                case VexoDevicePollResult::Kind::pending:
                    self->pollDevice(task, deviceCode, deadline, interval);
                    return;
                // Each slowDown adds 3 s, up to 20 s. For example, 15 becomes 18, and 18 becomes
                // 20 because 18 ≥ 17. A larger interval such as 30 also becomes 20.
                case VexoDevicePollResult::Kind::slowDown:
                    // Compared before adding, so a huge interval cannot overflow.
                    self->pollDevice(task, deviceCode, deadline,
                                     interval >= kMaximumDeviceInterval - std::chrono::seconds(3)
                                         ? std::chrono::seconds(kMaximumDeviceInterval)
                                         : interval + std::chrono::seconds(3));
                    return;
                case VexoDevicePollResult::Kind::denied:
                    if (current) {
                        self->lastError = VexoCreditsStoreTexts::deviceDenied(VexoLanguages::current());
                    }
                    self->finishDeviceSignIn(task);
                    return;
                case VexoDevicePollResult::Kind::expired:
                    if (current) {
                        self->lastError = VexoCreditsStoreTexts::deviceExpired(VexoLanguages::current());
                    }
                    self->finishDeviceSignIn(task);
                    return;
                // The code is hidden at once, and the sign-in ends only after the refresh has
                // loaded the account.
                case VexoDevicePollResult::Kind::approved:
                    if (current) {
                        self->pendingDeviceSignIn = std::nullopt;
                    }
                    self->refresh([self, task] { self->finishDeviceSignIn(task); });
                    return;
                }
            },
            stop);
    });
}

// A replaced task must not clear the flags of the sign-in that replaced it.
void VexoCreditsAccountStore::finishDeviceSignIn(const std::shared_ptr<VexoSignInTask>& task)
{
    if (!isCurrent(*task)) {
        return;
    }
    isSigningIn = false;
    pendingDeviceSignIn = std::nullopt;
    activeSignInTask_.reset();
}
