/*
 * Builds the address of the feedback web form and posts feedback as a multipart form to the
 * service's API, turning the JSON reply into a receipt or a VexoFeedbackError. Both webFeedbackURL
 * and submitNow get the base from resolvedBaseURL on every call, append a fixed path and accept
 * the result only if it is an http or https address with a host. submit copies its arguments into
 * an async task that runs submitNow. That task checks the e-mail, message and screenshots and
 * throws before any network work, then renders the fields and images through buildMultipartBody
 * and sends them with the given client. Errors store their kind, limit and text, so their message
 * can be rendered again in any language.
 */
#include "VexoKit/Cloud/VexoFeedbackService.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sys/utsname.h>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/OsRelease.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"

namespace {

// In the order of the kinds.
struct KindRow {
    const char* en;
    const char* tr;
    const char* symbol;
};

// rowOf indexes this array by the kind's underlying value, so the rows must follow the declaration
// order of VexoFeedbackKind: bug, feature, newApp, general.
constexpr std::array<KindRow, 4> kKinds{{
    {"Bug Report", "Hata Bildirimi", "ladybug.fill"},
    {"Feature & Improvement", "Özellik & İyileştirme", "sparkles"},
    {"New App Idea", "Yeni Program Fikri", "lightbulb.fill"},
    {"General Feedback", "Genel Görüş", "bubble.left.and.bubble.right.fill"},
}};

// at() throws std::out_of_range for a value outside 0..3 instead of reading past the array.
const KindRow& rowOf(VexoFeedbackKind kind) { return kKinds.at(static_cast<std::size_t>(kind)); }


std::string stripSlashes(std::string text)
{
    const auto first = text.find_first_not_of('/');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of('/');
    return text.substr(first, last - first + 1);
}

// Query values keep the characters a query allows, except those that separate or re-read items.
std::string queryEncoded(std::string_view value) { return vexo::percent::encode(value, "!$'()*,;:@/?"); }

// An http or https address with a host: the base alone must be one, so that "https://" and a path
// cannot pass for a host.
bool isWebAddress(const std::string& address)
{
    const auto parts = vexo::http::parseUrl(address);
    return parts && (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty();
}

// Replaces the address's query, keeping a fragment, as setting query items does.
std::optional<std::string> urlWithQuery(const std::string& base, const std::string& path, const std::string& query)
{
    // Both the base and the joined address are checked, so a path cannot turn an invalid base into
    // a valid-looking address.
    std::string address = base + path;
    if (!isWebAddress(base) || !isWebAddress(address)) {
        return std::nullopt;
    }
    std::string fragment;
    if (const auto hash = address.find('#'); hash != std::string::npos) {
        fragment = address.substr(hash);
        address.resize(hash);
    }
    // Any query already in the base or path is dropped, not merged.
    if (const auto question = address.find('?'); question != std::string::npos) {
        address.resize(question);
    }
    return address + "?" + query + fragment;
}

std::string trimmedNumberText(double value, int decimals)
{
    std::string text = fmt::format("{:.{}f}", value, decimals);
    // The trimming runs only when a point is present; otherwise a zero-decimal "100" would lose
    // its zeros. With decimals, 1.50 becomes "1.5" and 2.00 becomes "2".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

// Drops each byte that appears in unwanted, byte by byte, so the unwanted set is only meaningful
// for single-byte characters.
std::string stripped(std::string_view text, std::string_view unwanted)
{
    std::string out;
    for (const char c : text) {
        if (unwanted.find(c) == std::string_view::npos) {
            out += c;
        }
    }
    return out;
}

// Starts from defaults: the fixed reference code, the number of screenshots sent and a localized
// thank-you. Each field is overwritten only when the reply is a JSON object holding that key with
// the expected type, so a malformed body still yields a full receipt.
VexoFeedbackReceipt receiptFrom(const std::string& body, std::int64_t screenshotsSent, VexoLanguage language)
{
    VexoFeedbackReceipt receipt{"VEXO-FB-OK", screenshotsSent,
                                vexoText("Thank you! Your feedback has been received.",
                                         "Teşekkürler! Geri bildiriminiz bize ulaştı.", language)};
    const auto document = vexo::json::tryParse(body);
    if (!document || !document->is_object()) {
        return receipt;
    }
    if (auto it = document->find("reference_code"); it != document->end() && it->is_string()) {
        receipt.referenceCode = it->get<std::string>();
    }
    // Only integer JSON numbers count; a value such as 3.0 stored as a float leaves the count
    // sent.
    if (auto it = document->find("attachments_count"); it != document->end() && it->is_number_integer()) {
        try {
            receipt.attachmentsCount = vexo::json::asInt(*it);
        } catch (const vexo::json::TypeError&) {
            // Out of range: keep the count sent.
        }
    }
    if (auto it = document->find("message"); it != document->end() && it->is_string()) {
        receipt.message = it->get<std::string>();
    }
    return receipt;
}

// The server's "message" is used only when it is a non-empty string. Otherwise the text is the
// status, e.g. "HTTP 503".
VexoFeedbackError rejectionFrom(long status, const std::string& body)
{
    if (const auto document = vexo::json::tryParse(body); document && document->is_object()) {
        if (auto it = document->find("message"); it != document->end() && it->is_string()
            && !it->get_ref<const std::string&>().empty()) {
            return VexoFeedbackError::serverRejected(it->get<std::string>());
        }
    }
    return VexoFeedbackError::serverRejected(fmt::format("HTTP {}", status));
}

} // namespace

namespace VexoFeedbackKinds {

// The same text as the raw value, e.g. "new_app" for newApp.
std::string id(VexoFeedbackKind kind) { return rawValue(kind); }

std::string title(VexoFeedbackKind kind, VexoLanguage language)
{
    return vexoText(rowOf(kind).en, rowOf(kind).tr, language);
}

std::string symbolName(VexoFeedbackKind kind) { return rowOf(kind).symbol; }

} // namespace VexoFeedbackKinds

// Sizes under 1000 bytes are spelled out in bytes; larger ones use decimal units (1000, not 1024).
std::string VexoFeedbackScreenshot::formattedSize() const
{
    const auto bytes = static_cast<double>(data.size());
    if (data.empty()) {
        return "Zero KB";
    }
    if (data.size() == 1) {
        return "1 byte";
    }
    if (data.size() < 1000) {
        return fmt::format("{} bytes", data.size());
    }
    // Kilobytes without decimals, megabytes with one, larger units with two; trailing zeros go.
    const struct {
        const char* unit;
        double scale;
        int decimals;
    } units[] = {{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2}, {"TB", 1e12, 2}};
    for (const auto& unit : units) {
        const double value = bytes / unit.scale;
        const double factor = std::pow(10.0, unit.decimals);
        // The test uses the value rounded to the unit's decimals, so a value that would print as
        // 1000 moves up a unit. For 999,600 bytes, KB rounds to 1000 and fails the test; MB gives
        // 0.9996, which rounds to 1.0 and prints as "1 MB". The TB row always returns, whatever
        // the size.
        if (std::round(value * factor) / factor < 1000.0 || unit.scale == 1e12) {
            return trimmedNumberText(value, unit.decimals) + " " + unit.unit;
        }
    }
    return {};
}

// what() is fixed to the English text at construction, while description() can render the same
// error in any language.
VexoFeedbackError::VexoFeedbackError(Kind kind, std::int64_t limit, std::string text)
    : std::runtime_error(describe(kind, limit, text, VexoLanguage::en)), kind_(kind), limit_(limit),
      text_(std::move(text))
{
}

VexoFeedbackError VexoFeedbackError::tooManyScreenshots(std::int64_t max) { return {Kind::tooManyScreenshots, max, {}}; }
// The limit is stored in megabytes and shown as such by describe.
VexoFeedbackError VexoFeedbackError::screenshotTooLarge(std::int64_t maxMB)
{
    return {Kind::screenshotTooLarge, maxMB, {}};
}
// The server's text becomes the whole message, unchanged in every language.
VexoFeedbackError VexoFeedbackError::serverRejected(std::string text) { return {Kind::serverRejected, 0, std::move(text)}; }
VexoFeedbackError VexoFeedbackError::networkFailure(std::string text) { return {Kind::networkFailure, 0, std::move(text)}; }
VexoFeedbackError VexoFeedbackError::invalidEndpoint() { return {Kind::invalidEndpoint, 0, {}}; }
VexoFeedbackError VexoFeedbackError::invalidEmail() { return {Kind::invalidEmail, 0, {}}; }
VexoFeedbackError VexoFeedbackError::messageTooShort() { return {Kind::messageTooShort, 0, {}}; }

std::string VexoFeedbackError::description(VexoLanguage language) const
{
    return describe(kind_, limit_, text_, language);
}

std::string VexoFeedbackError::describe(Kind kind, std::int64_t limit, const std::string& text, VexoLanguage language)
{
    // networkFailure names this fixed host even when a different base was in use.
    const std::string host = VexoFeedbackService::defaultHost;
    switch (kind) {
    case Kind::tooManyScreenshots:
        return vexoText(fmt::format("You can attach up to {} screenshots.", limit),
                        fmt::format("En fazla {} ekran görüntüsü ekleyebilirsiniz.", limit), language);
    case Kind::screenshotTooLarge:
        return vexoText(fmt::format("Each screenshot must be smaller than {} MB.", limit),
                        fmt::format("Her ekran görüntüsü en fazla {} MB olabilir.", limit), language);
    case Kind::serverRejected:
        return text;
    case Kind::networkFailure:
        return vexoText(
            "Could not reach " + host + " (" + text + "). You can open the feedback page in your browser instead.",
            host + " adresine ulaşılamadı (" + text + "). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.",
            language);
    case Kind::invalidEndpoint:
        return vexoText("Feedback server address could not be resolved.",
                        "Geri bildirim sunucu adresi çözümlenemedi.", language);
    case Kind::invalidEmail:
        return vexoText("Please enter a valid email address.", "Lütfen geçerli bir e-posta adresi girin.", language);
    // The 10 in both texts repeats the minimum checked in submitNow; change them together.
    case Kind::messageTooShort:
        return vexoText("Please write a bit more detail (at least 10 characters).",
                        "Lütfen en az 10 karakterlik kısa bir açıklama yazın.", language);
    }
    // Reached only for a Kind value outside the listed enumerators.
    return {};
}

// Reads the current language at each call, so the same error can read differently after the
// language changes.
std::string VexoFeedbackError::localizedDescription() const { return description(VexoLanguages::current()); }

namespace VexoFeedbackService {

std::string resolvedBaseURL(const std::optional<std::string>& override)
{
    std::optional<std::string> environment;
    if (const char* value = std::getenv(baseURLEnvironmentVariable)) {
        environment = value;
    }
    const auto fromDefaults = [] { return vexo::DefaultsStore::standard().string(baseURLDefaultsKey); };
    for (const auto& source : {override, environment, fromDefaults()}) {
        if (!source) {
            continue;
        }
        std::string value = vexo::utf8::trimmed(*source);
        if (!value.empty()) {
            return stripSlashes(std::move(value));
        }
    }
    return defaultBaseURL;
}

std::string resolvedCurrentAppName(const vexo::Bundle& bundle, const std::string& fallback)
{
    // Only string values count; a missing, non-string or blank entry moves on to the next key.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        if (const auto* value = bundle.objectForInfoDictionaryKey(key)) {
            if (const auto* text = std::get_if<std::string>(value)) {
                std::string trimmed = vexo::utf8::trimmed(*text);
                if (!trimmed.empty()) {
                    return trimmed;
                }
            }
        }
    }
    // program_invocation_short_name is the glibc name of the running program without its
    // directory.
    std::string process = vexo::utf8::trimmed(program_invocation_short_name);
    if (!process.empty()) {
        return process;
    }
    return fallback;
}

// Lowercasing uses the root locale, so an upper-case "I" always becomes "i" whatever the app's
// language.
std::string normalizedAppSlug(std::string_view name)
{
    icu::UnicodeString lower = icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    lower.toLower(icu::Locale::getRoot());
    icu::UnicodeString kept;
    // The loop walks code points, advancing by two UTF-16 units for supplementary characters. It
    // keeps letters, marks and digits and drops spaces, punctuation and symbols: "Vexo Tresk 2!"
    // gives "vexotresk2".
    for (int32_t i = 0; i < lower.length();) {
        const UChar32 c = lower.char32At(i);
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) {
            kept.append(c);
        }
        i += U16_LENGTH(c);
    }
    std::string out;
    kept.toUTF8String(out);
    return out;
}

std::string currentOSDescription()
{
    const auto release = vexo::osrelease::values();
    const auto get = [&](const char* key) {
        auto it = release.find(key);
        return it == release.end() ? std::string() : it->second;
    };
    utsname system{};
    const bool haveUname = uname(&system) == 0;
    std::string name = get("NAME");
    std::string version = get("VERSION_ID");
    std::string text;
    // Preference order is os-release NAME with VERSION_ID, then PRETTY_NAME, then "Linux" with the
    // kernel release from uname when that call succeeded.
    if (!name.empty()) {
        text = version.empty() ? name : name + " " + version;
    } else if (!get("PRETTY_NAME").empty()) {
        text = get("PRETTY_NAME");
    } else {
        text = std::string("Linux") + (haveUname ? std::string(" ") + system.release : std::string());
    }
    const std::string machine = haveUname && system.machine[0] != '\0' ? system.machine : "unknown";
    // Only the os-release text passes through decodeLossy; the machine name is appended as uname
    // gave it.
    return vexo::utf8::decodeLossy(text) + " (" + machine + ")";
}

std::optional<std::string> webFeedbackURL(const std::string& appName, const VexoAppVersion& version,
                                          VexoFeedbackKind kind, VexoLanguage language,
                                          const std::optional<std::string>& baseURL)
{
    const std::string base = resolvedBaseURL(baseURL);
    // Turkish has its own path segment; every other language uses "/<raw value>/feedback".
    const std::string path = language == VexoLanguage::tr
        ? std::string("/tr/geri-bildirim")
        : "/" + VexoLanguages::rawValue(language) + "/feedback";
    // Query items keep this order. "app" and "version" are added only when non-empty, so an app
    // name made only of punctuation adds no "app" item.
    std::vector<std::pair<std::string, std::string>> items{
        {"type", rawValue(kind)},
        {"source", "desktop_app"},
        {"os", currentOSDescription()},
    };
    if (std::string slug = normalizedAppSlug(appName); !slug.empty()) {
        items.emplace_back("app", std::move(slug));
    }
    if (!version.shortVersion.empty()) {
        items.emplace_back("version", version.shortVersion);
    }
    std::string query;
    for (const auto& [name, value] : items) {
        if (!query.empty()) {
            query += '&';
        }
        // Names and values are both encoded, so a '&' or '=' inside a value cannot split or add an
        // item.
        query += queryEncoded(name) + "=" + queryEncoded(value);
    }
    return urlWithQuery(base, path, query);
}

void openInBrowser(const std::string& appName, const VexoAppVersion& version, VexoFeedbackKind kind,
                   VexoLanguage language, const std::optional<std::string>& baseURL)
{
    // Does nothing when no valid address can be built.
    if (auto url = webFeedbackURL(appName, version, kind, language, baseURL)) {
        vexo::urlopener::open(*url);
    }
}

// Empty data gives no screenshot. Each screenshot gets a fresh UUID, so two pastes within the same
// second share a file name but not an id.
std::optional<VexoFeedbackScreenshot> clipboardScreenshot(std::string pngData, vexo::Date now)
{
    if (pngData.empty()) {
        return std::nullopt;
    }
    // The time is floored to whole seconds: 12.9 s gives "clipboard-12.png".
    const auto seconds = static_cast<long long>(std::floor(now.unixSeconds()));
    return VexoFeedbackScreenshot{vexo::uuid::make(), fmt::format("clipboard-{}.png", seconds), "image/png",
                                  std::move(pngData)};
}

std::string buildMultipartBody(const std::string& boundary, const Fields& fields,
                               const std::vector<VexoFeedbackScreenshot>& screenshots)
{
    // The reserve counts each image plus 256 bytes for its part headers, with 64 bytes overall.
    // Field values are not counted, so this only reduces reallocations.
    std::size_t expected = 64;
    for (const auto& screenshot : screenshots) {
        expected += screenshot.data.size() + 256;
    }
    std::string body;
    body.reserve(expected);
    for (const auto& [name, value] : fields) {
        // An empty field is left out entirely, e.g. a blank sender_name or app_version sends no
        // part at all.
        if (value.empty()) {
            continue;
        }
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
        body += value;
        body += "\r\n";
    }
    for (const auto& screenshot : screenshots) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\""
            + stripped(screenshot.filename, std::string_view("\"\r\n", 3)) + "\"\r\n";
        body += "Content-Type: " + stripped(screenshot.mimeType, "\r\n") + "\r\n\r\n";
        body += screenshot.data;
        body += "\r\n";
    }
    // The closing delimiter ends with "--", as multipart requires.
    body += "--" + boundary + "--\r\n";
    return body;
}

namespace {

VexoFeedbackReceipt submitNow(const std::string& appName, const VexoAppVersion& version, VexoFeedbackKind kind,
                              const std::string& email, const std::string& senderName, const std::string& subject,
                              const std::string& message, const std::vector<VexoFeedbackScreenshot>& screenshots,
                              VexoLanguage language, const std::optional<std::string>& baseURL,
                              const vexo::http::Client& session,
                              const std::shared_ptr<vexo::http::Cancellation>& cancellation)
{
    const std::string trimmedEmail = vexo::utf8::trimmed(email);
    if (trimmedEmail.find('@') == std::string::npos || trimmedEmail.find('.') == std::string::npos
        || vexo::utf8::characterCount(trimmedEmail) < 5) {
        throw VexoFeedbackError::invalidEmail();
    }
    const std::string trimmedMessage = vexo::utf8::trimmed(message);
    // Characters are counted rather than bytes, and only after trimming, so spaces do not count
    // toward the 10.
    if (vexo::utf8::characterCount(trimmedMessage) < 10) {
        throw VexoFeedbackError::messageTooShort();
    }
    // Exactly maxScreenshots (5) is allowed; 6 fails.
    if (static_cast<std::int64_t>(screenshots.size()) > maxScreenshots) {
        throw VexoFeedbackError::tooManyScreenshots(maxScreenshots);
    }
    for (const auto& screenshot : screenshots) {
        if (static_cast<std::int64_t>(screenshot.data.size()) > maxScreenshotBytes) {
            // Each image may hold up to 5,242,880 bytes. The error reports 5,242,880 / 1,048,576 =
            // 5 MB.
            throw VexoFeedbackError::screenshotTooLarge(maxScreenshotBytes / (1024 * 1024));
        }
    }
    const std::string base = resolvedBaseURL(baseURL);
    const std::string endpoint = base + "/api/v1/feedback";
    // The e-mail and message must not cross the network in clear; plain http is only for this machine.
    if (!isWebAddress(base) || !vexo::http::isSecretSafeAddress(endpoint)) {
        throw VexoFeedbackError::invalidEndpoint();
    }

    // A fresh boundary for each request makes it unlikely that image bytes contain the delimiter.
    const std::string boundary = "VexoFeedback-" + vexo::uuid::make();
    const std::string trimmedSubject = vexo::utf8::trimmed(subject);
    // A subject under 3 characters is replaced with "<app> — <kind title>" in the chosen language.
    const std::string finalSubject = vexo::utf8::characterCount(trimmedSubject) >= 3
        ? trimmedSubject
        : appName + " \u2014 " + VexoFeedbackKinds::title(kind, language);
    const Fields fields{
        {"type", rawValue(kind)},
        {"program_slug", kind == VexoFeedbackKind::newApp ? std::string("new_app") : normalizedAppSlug(appName)},
        {"program_name", appName},
        {"email", trimmedEmail},
        {"sender_name", vexo::utf8::trimmed(senderName)},
        {"subject", finalSubject},
        {"message", trimmedMessage},
        {"app_version", version.shortVersion},
        {"os_info", currentOSDescription()},
        {"locale", VexoLanguages::rawValue(language)},
        {"source", "desktop_app"},
    };

    vexo::http::Request request;
    request.method = "POST";
    request.url = endpoint;
    // This is an idle timeout, not a limit on the whole upload.
    request.idleTimeout = std::chrono::seconds(25);
    request.headers = {
        {"Content-Type", "multipart/form-data; boundary=" + boundary},
        {"Accept", "application/json"},
        {"User-Agent", "Vexora/" + appName + " VexoKit"},
    };
    request.body = buildMultipartBody(boundary, fields, screenshots);

    vexo::http::Response response;
    // Any exception from perform, cancellation included, becomes networkFailure carrying its
    // what() text.
    try {
        response = session.perform(request, cancellation);
    } catch (const std::exception& error) {
        throw VexoFeedbackError::networkFailure(error.what());
    }
    // Any status outside 200..299 throws, using the server's message when it sends one.
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw rejectionFrom(response.statusCode, response.body);
    }
    return receiptFrom(response.body, static_cast<std::int64_t>(screenshots.size()), language);
}

} // namespace

std::future<VexoFeedbackReceipt> submit(std::string appName, VexoAppVersion version, VexoFeedbackKind kind,
                                        std::string email, std::string senderName, std::string subject,
                                        std::string message, std::vector<VexoFeedbackScreenshot> screenshots,
                                        VexoLanguage language, std::optional<std::string> baseURL,
                                        vexo::http::Client session,
                                        std::shared_ptr<vexo::http::Cancellation> cancellation)
{
    // std::launch::async starts a thread at once. Every argument is captured by copy, with
    // screenshots and session moved in. Exceptions from submitNow reach the caller through the
    // future's get(), and a future returned by std::async blocks in its destructor until the task
    // ends.
    return std::async(std::launch::async,
                      [=, screenshots = std::move(screenshots), session = std::move(session)] {
                          return submitNow(appName, version, kind, email, senderName, subject, message,
                                           screenshots, language, baseURL, session, cancellation);
                      });
}

} // namespace VexoFeedbackService
