/*
 * Decodes the credits account's JSON replies into records, derives credit amounts and spending
 * ratios from them, and builds the error texts in a chosen language. Each fromJson first checks
 * that it was given an object, reads required members through json::require* and optional ones
 * with defaults, and decodes nested arrays through decodeArray, which calls the element type's own
 * fromJson so that one bad element fails the whole decode. Money is kept as 64-bit micros; sums
 * and conversions from doubles saturate at the 64-bit bounds instead of wrapping. Errors keep
 * their fields and build their text on demand, while the runtime_error message is fixed in English
 * at construction.
 */
#include "VexoKit/Cloud/VexoCreditsAccount.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"

namespace json = vexo::json;

namespace {

// Fails up front with the record's name in the message, rather than at the first member lookup.
void requireObjectValue(const json::Value& value, const char* what)
{
    if (!value.is_object()) {
        throw json::TypeError(fmt::format("{}: expected an object", what));
    }
}

// Builds one Record per element, in order, through Record::fromJson; an exception from any element
// propagates and no vector is returned.
template <class Record>
std::vector<Record> decodeArray(const json::Value& array)
{
    std::vector<Record> records;
    records.reserve(array.size());
    for (const auto& element : array) {
        records.push_back(Record::fromJson(element));
    }
    return records;
}

// The member must be an array; each element goes through json::asString, with the key passed along
// to name it.
std::vector<std::string> stringArray(const json::Value& object, std::string_view key)
{
    std::vector<std::string> texts;
    for (const auto& element : json::requireArray(object, key)) {
        texts.push_back(json::asString(element, key));
    }
    return texts;
}

// __builtin_add_overflow stores the wrapped sum and reports the overflow. Overflow can only happen
// when both operands share a sign, so a > 0 picks the upper bound: max + 1 gives max, and min +
// (-1) gives min.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return a > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

// Halves away from zero; values past the 64-bit range saturate.
std::int64_t roundedSaturating(double value)
{
    // Rounds before the range checks so that halves go away from zero: 2.5 becomes 3 and -2.5
    // becomes -3.
    const double rounded = std::round(value);
    // The bound is 2^63 as a double, the first value past the int64 maximum, so the cast below
    // only sees values that fit.
    if (rounded >= 9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // -2^63 is itself representable, hence < rather than <=.
    if (rounded < -9.2233720368547758e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(rounded);
}

// A ratio sent by the server wins over any recomputation. A limit of 0 or below yields no ratio,
// which avoids a division by zero. For example, with no given ratio, a limit of 200 and 250 spent,
// the result is 1.25, unclamped.
std::optional<double> ratio(std::optional<double> given, std::optional<double> limit, double spent)
{
    if (given) {
        return given;
    }
    if (limit && *limit > 0) {
        return spent / *limit;
    }
    return std::nullopt;
}

} // namespace

VexoDeviceSignInStart VexoDeviceSignInStart::fromJson(const json::Value& object)
{
    requireObjectValue(object, "device sign-in");
    VexoDeviceSignInStart start;
    start.deviceCode = json::requireString(object, "device_code");
    start.userCode = json::requireString(object, "user_code");
    start.verificationURI = json::requireString(object, "verification_uri");
    start.verificationURIComplete = json::requireString(object, "verification_uri_complete");
    start.expiresIn = json::requireInt(object, "expires_in");
    start.interval = json::requireInt(object, "interval");
    return start;
}

// Only app is required. Spent amounts default to 0 and the flags to false, while limits, ratios
// and the threshold stay absent when missing.
VexoAppBudgetStatus VexoAppBudgetStatus::fromJson(const json::Value& object)
{
    requireObjectValue(object, "app budget");
    VexoAppBudgetStatus budget;
    budget.app = json::requireString(object, "app");
    budget.dailyLimitCredits = json::optionalDouble(object, "daily_limit_credits");
    budget.monthlyLimitCredits = json::optionalDouble(object, "monthly_limit_credits");
    budget.spentTodayCredits = json::optionalDouble(object, "spent_today_credits").value_or(0);
    budget.spentMonthCredits = json::optionalDouble(object, "spent_month_credits").value_or(0);
    budget.dailyRatio = json::optionalDouble(object, "daily_ratio");
    budget.monthlyRatio = json::optionalDouble(object, "monthly_ratio");
    budget.nearLimit = json::optionalBool(object, "near_limit").value_or(false);
    budget.exceeded = json::optionalBool(object, "exceeded").value_or(false);
    budget.lowBalanceThresholdCredits = json::optionalDouble(object, "low_balance_threshold_credits");
    return budget;
}

std::optional<double> VexoAppBudgetStatus::effectiveDailyRatio() const
{
    return ratio(dailyRatio, dailyLimitCredits, spentTodayCredits);
}

std::optional<double> VexoAppBudgetStatus::effectiveMonthlyRatio() const
{
    return ratio(monthlyRatio, monthlyLimitCredits, spentMonthCredits);
}

// A limit of 0 or below counts as no limit, the same test ratio() uses.
bool VexoAppBudgetStatus::hasAnyLimit() const
{
    return (dailyLimitCredits && *dailyLimitCredits > 0) || (monthlyLimitCredits && *monthlyLimitCredits > 0);
}

VexoBudgetWarning VexoBudgetWarning::fromJson(const json::Value& object)
{
    requireObjectValue(object, "budget warning");
    VexoBudgetWarning warning;
    warning.kind = json::requireString(object, "kind");
    warning.severity = json::requireString(object, "severity");
    warning.app = json::optionalString(object, "app");
    warning.message = json::requireString(object, "message");
    return warning;
}

// An absent app and an empty app produce the same id.
std::string VexoBudgetWarning::id() const { return kind + "|" + severity + "|" + app.value_or("") + "|" + message; }

// Only ASCII A–Z are lowered, byte by byte, so "CRITICAL" and "Critical" match; other bytes are
// left as they are.
bool VexoBudgetWarning::isCritical() const
{
    std::string lower = severity;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower == "critical";
}

VexoCreditAccountProfile VexoCreditAccountProfile::fromJson(const json::Value& object)
{
    requireObjectValue(object, "profile");
    VexoCreditAccountProfile profile;
    profile.userId = json::optionalString(object, "user_id");
    profile.email = json::optionalString(object, "email");
    profile.name = json::optionalString(object, "name");
    // Held and available are read before the balance because the fallback below sums them: held
    // 500 and available 1500 with no balance gives 2000.
    profile.availableMicros = json::optionalInt(object, "available_micros").value_or(0);
    profile.heldMicros = json::optionalInt(object, "held_micros").value_or(0);
    profile.balanceMicros = json::optionalInt(object, "balance_micros")
                                .value_or(saturatingAdd(profile.heldMicros, profile.availableMicros));
    // A missing unit becomes 1000; a present value below 1 is raised to 1, so 0 or -5 becomes 1.
    const auto unit = json::optionalInt(object, "credit_unit_micros");
    profile.creditUnitMicros = unit ? std::max<std::int64_t>(*unit, 1) : 1000;
    profile.lowBalance = json::optionalBool(object, "low_balance").value_or(false);
    // Falls back to the fixed portal address when the server sends none.
    profile.portalUrl = json::optionalString(object, "portal_url").value_or(VexoCreditsHosts::portalURL);
    profile.lowBalanceThresholdCredits = json::optionalDouble(object, "low_balance_threshold_credits");
    // A missing or null member leaves the optional empty, but a present member of the wrong type
    // still throws through requireArray or requireObject. An empty array gives an engaged, empty
    // vector.
    if (const auto it = object.find("app_budgets"); it != object.end() && !it->is_null()) {
        profile.appBudgets = decodeArray<VexoAppBudgetStatus>(json::requireArray(object, "app_budgets"));
    }
    if (const auto it = object.find("current_app_budget"); it != object.end() && !it->is_null()) {
        profile.currentAppBudget = VexoAppBudgetStatus::fromJson(json::requireObject(object, "current_app_budget"));
    }
    if (const auto it = object.find("budget_warnings"); it != object.end() && !it->is_null()) {
        profile.budgetWarnings
            = decodeArray<VexoBudgetWarning>(json::requireArray(object, "budget_warnings"));
    }
    return profile;
}

// Dividing by at least 1 also covers a creditUnitMicros set to 0 or below after decoding:
// 2,500,000 micros at a unit of 1000 is 2500 credits.
double VexoCreditAccountProfile::creditsAvailable() const
{
    return static_cast<double>(availableMicros) / static_cast<double>(std::max<std::int64_t>(creditUnitMicros, 1));
}

double VexoCreditAccountProfile::creditsHeld() const
{
    return static_cast<double>(heldMicros) / static_cast<double>(std::max<std::int64_t>(creditUnitMicros, 1));
}

// Converts micros to dollars regardless of the credit unit: 2,500,000 micros is 2.5.
double VexoCreditAccountProfile::availableUSD() const { return static_cast<double>(availableMicros) / 1'000'000.0; }

VexoCreditAccountProfile VexoCreditAccountProfile::updatingBalance(std::optional<double> usd,
                                                                   std::optional<double> credits) const
{
    // The unit is normalized the same way creditsAvailable does it, and it is stored back into the
    // copy.
    const std::int64_t unit = std::max<std::int64_t>(creditUnitMicros, 1);
    const auto counts = [](const std::optional<double>& value) { return value && std::isfinite(*value); };
    std::int64_t available = 0;
    // A finite dollar amount wins even when credits are also given: 1.2345675 dollars becomes
    // 1234567.5 micros, which rounds to 1234568. When neither value counts, the profile is
    // returned as is, with its unit not normalized.
    if (counts(usd)) {
        available = roundedSaturating(*usd * 1'000'000.0);
    } else if (counts(credits)) {
        available = roundedSaturating(*credits * static_cast<double>(unit));
    } else {
        return *this;
    }
    // Negative amounts clamp to 0, and the balance is rebuilt as available + held.
    available = std::max<std::int64_t>(available, 0);
    VexoCreditAccountProfile updated = *this;
    updated.availableMicros = available;
    updated.balanceMicros = saturatingAdd(available, heldMicros);
    updated.creditUnitMicros = unit;
    const double availableCredits = static_cast<double>(available) / static_cast<double>(unit);
    // Low when nothing is left or when the credits fall below the threshold, which defaults to
    // 2000: 1,500,000 micros at a unit of 1000 is 1500 credits, so low.
    updated.lowBalance = available == 0 || availableCredits < lowBalanceThresholdCredits.value_or(2000.0);
    return updated;
}

// Every member is required, and models must be an array of strings.
VexoGatewayAIProvider VexoGatewayAIProvider::fromJson(const json::Value& object)
{
    requireObjectValue(object, "provider");
    VexoGatewayAIProvider provider;
    provider.id = json::requireString(object, "id");
    provider.name = json::requireString(object, "name");
    provider.description = json::requireString(object, "description");
    provider.status = json::requireString(object, "status");
    provider.priceMultiplier = json::requireDouble(object, "price_multiplier");
    provider.holdUSD = json::requireDouble(object, "hold_usd");
    provider.models = stringArray(object, "models");
    return provider;
}

VexoGatewayAIModelsResponse VexoGatewayAIModelsResponse::fromJson(const json::Value& object)
{
    requireObjectValue(object, "models reply");
    VexoGatewayAIModelsResponse response;
    // Taken as sent, with no lower bound, unlike the profile's unit.
    response.creditUnitMicros = json::requireInt(object, "credit_unit_micros");
    response.providers = decodeArray<VexoGatewayAIProvider>(json::requireArray(object, "providers"));
    response.aliases = stringArray(object, "aliases");
    return response;
}

// The runtime_error text is built once, in English; description() and errorDescription() build it
// again in the requested or the current language.
VexoCreditsError::VexoCreditsError(Kind kind, std::optional<std::int64_t> availableMicros, std::int64_t status,
                                   std::string message)
    : std::runtime_error(describe(kind, status, message, VexoLanguage::en)), kind_(kind),
      availableMicros_(availableMicros), status_(status), message_(std::move(message))
{
}

// Each factory fills only its own payload; the other fields stay 0 or empty, and operator==
// compares them too.
VexoCreditsError VexoCreditsError::insufficientCredits(std::optional<std::int64_t> availableMicros)
{
    return {Kind::insufficientCredits, availableMicros, 0, {}};
}
VexoCreditsError VexoCreditsError::serverError(std::int64_t status, std::string message)
{
    return {Kind::serverError, std::nullopt, status, std::move(message)};
}
VexoCreditsError VexoCreditsError::signInFailed(std::string text)
{
    return {Kind::signInFailed, std::nullopt, 0, std::move(text)};
}
VexoCreditsError VexoCreditsError::invalidGatewayURL() { return {Kind::invalidGatewayURL, std::nullopt, 0, {}}; }
VexoCreditsError VexoCreditsError::notSignedIn() { return {Kind::notSignedIn, std::nullopt, 0, {}}; }
VexoCreditsError VexoCreditsError::unauthorized() { return {Kind::unauthorized, std::nullopt, 0, {}}; }
VexoCreditsError VexoCreditsError::signInTimedOut() { return {Kind::signInTimedOut, std::nullopt, 0, {}}; }
VexoCreditsError VexoCreditsError::signInCancelled() { return {Kind::signInCancelled, std::nullopt, 0, {}}; }

std::string VexoCreditsError::description(VexoLanguage language) const
{
    return describe(kind_, status_, message_, language);
}

std::string VexoCreditsError::errorDescription() const { return description(VexoLanguages::current()); }

std::string VexoCreditsError::describe(Kind kind, std::int64_t status, const std::string& message,
                                       VexoLanguage language)
{
    // Every text that names the account site takes the host from VexoCreditsHosts.
    const std::string host = VexoCreditsHosts::portalHost;
    switch (kind) {
    case Kind::insufficientCredits:
        return vexoText("Insufficient Vexora Credits. Top up at " + host
                            + " or switch to your own API key / local Ollama.",
                        "Vexora Krediniz yetersiz. " + host
                            + " üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.",
                        language);
    case Kind::serverError:
        // Not translated: status 503 with the message "down" gives "HTTP 503: down" in every
        // language.
        return fmt::format("HTTP {}: {}", status, message);
    case Kind::signInFailed:
        // The caller's text is returned verbatim, in any language.
        return message;
    case Kind::invalidGatewayURL:
        return vexoText("Invalid Vexora API gateway URL.", "Geçersiz Vexora API geçit adresi.", language);
    case Kind::notSignedIn:
        return vexoText("Connect your " + host + " account first to use Vexora Credits.",
                        "Vexora Kredisi kullanmak için önce " + host + " hesabınızı bağlayın.", language);
    case Kind::unauthorized:
        return vexoText("Your Vexora session expired. Please reconnect your " + host + " account.",
                        "Vexora oturumunuzun süresi doldu. Lütfen " + host + " hesabınızı yeniden bağlayın.", language);
    case Kind::signInTimedOut:
        return vexoText("Browser sign-in timed out. Please try connecting again.",
                        "Tarayıcı bağlantısı zaman aşımına uğradı. Lütfen yeniden bağlanmayı deneyin.", language);
    case Kind::signInCancelled:
        return vexoText("Sign-in was cancelled.", "Hesap bağlantısı iptal edildi.", language);
    }
    // Reached only for a Kind value outside the enumerators, which gives an empty text.
    return {};
}
