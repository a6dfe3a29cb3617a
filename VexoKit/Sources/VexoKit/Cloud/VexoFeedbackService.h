// The client of the maker's feedback web service: the web-form address for a language, and the direct
// multipart submission with screenshots.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoKit/Cloud/HttpClient.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Bundle.h"
#include "VexoKit/Platform/Date.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoKit/Utilities/VexoAppVersion.h"

// Declaration order is the order of allCases().
enum class VexoFeedbackKind : std::uint8_t { bug, feature, newApp, general };

template <>
struct RawValueTable<VexoFeedbackKind> {
    static constexpr std::pair<VexoFeedbackKind, std::string_view> entries[] = {
        {VexoFeedbackKind::bug, "bug"},
        {VexoFeedbackKind::feature, "feature"},
        {VexoFeedbackKind::newApp, "new_app"},
        {VexoFeedbackKind::general, "general"},
    };
};

namespace VexoFeedbackKinds {

std::string id(VexoFeedbackKind kind);
std::string title(VexoFeedbackKind kind, VexoLanguage language);
std::string symbolName(VexoFeedbackKind kind);

} // namespace VexoFeedbackKinds

struct VexoFeedbackScreenshot {
    std::string id; // a UUID's text
    std::string filename;
    std::string mimeType;
    std::string data; // the image file's bytes

    // The byte count in the file style: "Zero KB", "1 byte", "512 bytes", "12 KB", "1.5 MB", "2.34 GB".
    std::string formattedSize() const;
};

struct VexoFeedbackReceipt {
    std::string referenceCode;
    std::int64_t attachmentsCount = 0;
    std::string message;

    friend bool operator==(const VexoFeedbackReceipt&, const VexoFeedbackReceipt&) = default;
};

class VexoFeedbackError : public std::runtime_error {
public:
    enum class Kind : std::uint8_t {
        tooManyScreenshots,
        screenshotTooLarge,
        serverRejected,
        networkFailure,
        invalidEndpoint,
        invalidEmail,
        messageTooShort,
    };

    static VexoFeedbackError tooManyScreenshots(std::int64_t max);
    static VexoFeedbackError screenshotTooLarge(std::int64_t maxMB);
    static VexoFeedbackError serverRejected(std::string text);
    static VexoFeedbackError networkFailure(std::string text);
    static VexoFeedbackError invalidEndpoint();
    static VexoFeedbackError invalidEmail();
    static VexoFeedbackError messageTooShort();

    Kind kind() const { return kind_; }
    // max of tooManyScreenshots, maxMB of screenshotTooLarge; 0 otherwise.
    std::int64_t limit() const { return limit_; }
    // The payload of serverRejected and networkFailure; empty otherwise.
    const std::string& text() const { return text_; }

    std::string description(VexoLanguage language) const;
    // In the language in force when it is read.
    std::string localizedDescription() const;

    friend bool operator==(const VexoFeedbackError& a, const VexoFeedbackError& b)
    {
        return a.kind_ == b.kind_ && a.limit_ == b.limit_ && a.text_ == b.text_;
    }

private:
    VexoFeedbackError(Kind kind, std::int64_t limit, std::string text);
    static std::string describe(Kind kind, std::int64_t limit, const std::string& text, VexoLanguage language);
    Kind kind_;
    std::int64_t limit_;
    std::string text_;
};

namespace VexoFeedbackService {

// The maker's web site; its host is named in the networkFailure texts whatever base is in use.
inline constexpr char defaultBaseURL[] = "https://vexora.example";
inline constexpr char defaultHost[] = "vexora.example";
inline constexpr char baseURLDefaultsKey[] = "com.vexora.feedbackBaseURL";
inline constexpr char baseURLEnvironmentVariable[] = "VEXORA_FEEDBACK_BASE_URL";
inline constexpr std::int64_t maxScreenshots = 5;
inline constexpr std::int64_t maxScreenshotBytes = 5 * 1024 * 1024;

using Fields = std::vector<std::pair<std::string, std::string>>;

// The override, else $VEXORA_FEEDBACK_BASE_URL, else the standard defaults' value: the first that is not
// blank, trimmed and without "/" at either end. Otherwise defaultBaseURL.
std::string resolvedBaseURL(const std::optional<std::string>& override);
// "CFBundleDisplayName", then "CFBundleName", then the process name, each trimmed; else the fallback.
std::string resolvedCurrentAppName(const vexo::Bundle& bundle, const std::string& fallback);
// Lower case, keeping only letters, marks and digits of any script: "Vexo Tresk" → "vexotresk".
std::string normalizedAppSlug(std::string_view name);
// The distribution's name and version with the machine: "Debian GNU/Linux 12 (x86_64)".
std::string currentOSDescription();

// Nothing when the base and path do not make an http or https address.
std::optional<std::string> webFeedbackURL(const std::string& appName, const VexoAppVersion& version,
                                          VexoFeedbackKind kind, VexoLanguage language,
                                          const std::optional<std::string>& baseURL = std::nullopt);
// Hands the web-form address to the desktop's URL opener (xdg-open) and returns at once.
void openInBrowser(const std::string& appName, const VexoAppVersion& version, VexoFeedbackKind kind,
                   VexoLanguage language, const std::optional<std::string>& baseURL = std::nullopt);

// A screenshot of PNG bytes that the interface took from the clipboard, named "clipboard-<seconds>.png";
// nothing for empty data.
std::optional<VexoFeedbackScreenshot> clipboardScreenshot(std::string pngData, vexo::Date now = vexo::Date::now());

// Validates, then posts the multipart form on a worker thread. The future yields the receipt or throws
// VexoFeedbackError; the session is copied, and cancelling ends the request as a networkFailure.
// Only https bases are accepted, and http to this machine's loopback: anything else is invalidEndpoint,
// as the e-mail and message would otherwise travel in clear.
std::future<VexoFeedbackReceipt> submit(std::string appName, VexoAppVersion version, VexoFeedbackKind kind,
                                        std::string email, std::string senderName, std::string subject,
                                        std::string message, std::vector<VexoFeedbackScreenshot> screenshots,
                                        VexoLanguage language, std::optional<std::string> baseURL,
                                        vexo::http::Client session,
                                        std::shared_ptr<vexo::http::Cancellation> cancellation = nullptr);

// Fields with an empty value are left out; file names lose double quotes, carriage returns and line
// feeds, content types lose carriage returns and line feeds.
std::string buildMultipartBody(const std::string& boundary, const Fields& fields,
                               const std::vector<VexoFeedbackScreenshot>& screenshots);

} // namespace VexoFeedbackService
