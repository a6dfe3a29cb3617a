/*
 * Exercises VexoFeedbackService against a LoopbackHttpServer, covering validation order, the exact
 * multipart/form-data body, how replies become receipts or rejections, transport and cancellation
 * failures, base-URL resolution and the browser fallback address. It also covers app slugs and
 * names, feedback kinds, error texts and the screenshot helpers. Submissions go through the submit
 * helpers, which start svc::submit with a new http::Client and wait on the returned future.
 * parseMultipart reads a body back into parts so single fields can be checked, while one test
 * compares the whole body byte for byte. The base-URL environment variable and defaults key are
 * set only through scoped helpers that undo them.
 */
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "LoopbackHttpServer.h"
#include "VexoKit/Cloud/VexoFeedbackService.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/Uuid.h"

namespace svc = VexoFeedbackService;
using vexo::test::LoopbackHttpServer;
using Kind = VexoFeedbackError::Kind;

namespace {

// The base-URL defaults key, removed again when the scope ends.
class ScopedDefault {
public:
    // A null value leaves the key unset, but the destructor removes it either way, so each case
    // ends with no stored default.
    explicit ScopedDefault(const char* value)
    {
        if (value) {
            vexo::DefaultsStore::standard().set(svc::baseURLDefaultsKey, value);
        }
    }
    ~ScopedDefault() { vexo::DefaultsStore::standard().remove(svc::baseURLDefaultsKey); }
};

// One parsed form part; filename and contentType stay empty when its head has no such item.
struct Part {
    std::string name;
    std::optional<std::string> filename;
    std::optional<std::string> contentType;
    std::string content;
};

// Reads a multipart body back into its parts; fails the test when the framing is wrong.
std::vector<Part> parseMultipart(const std::string& body, const std::string& boundary)
{
    std::vector<Part> parts;
    const std::string delimiter = "--" + boundary + "\r\n";
    const std::string closing = "--" + boundary + "--\r\n";
    // The body must end with the closing delimiter --boundary--\r\n.
    EXPECT_TRUE(body.size() >= closing.size() && body.compare(body.size() - closing.size(), closing.size(), closing) == 0)
        << "body does not end with the closing delimiter";
    std::size_t at = 0;
    // Each part starts with --boundary\r\n. The loop stops at the closing delimiter because its
    // trailing -- does not match the \r\n.
    while (body.compare(at, delimiter.size(), delimiter) == 0) {
        at += delimiter.size();
        // The head runs up to the blank line, and the content starts after those four bytes.
        const auto headEnd = body.find("\r\n\r\n", at);
        std::string head = body.substr(at, headEnd - at);
        at = headEnd + 4;
        // Content ends at the CRLF before the next --boundary, so CR, LF or -- inside content only
        // end a part when the boundary follows. For example, \0\r\n--x under boundary B stays
        // whole. at then moves past that CRLF onto the next delimiter.
        auto next = body.find("\r\n--" + boundary, at);
        Part part;
        part.content = body.substr(at, next - at);
        at = next + 2;
        const std::string dispositionPrefix = "Content-Disposition: form-data; name=\"";
        // The head must start with the disposition prefix, and the name is the text up to the next
        // double quote.
        EXPECT_EQ(head.rfind(dispositionPrefix, 0), 0u) << head;
        const auto nameEnd = head.find('"', dispositionPrefix.size());
        part.name = head.substr(dispositionPrefix.size(), nameEnd - dispositionPrefix.size());
        // 12 is the length of ; filename=" and the name runs to the quote that ends that line.
        if (auto file = head.find("; filename=\""); file != std::string::npos) {
            const auto fileEnd = head.find("\"\r\n", file);
            part.filename = head.substr(file + 12, fileEnd - file - 12);
        }
        if (auto type = head.find("\r\nContent-Type: "); type != std::string::npos) {
            // 16 is the length of \r\nContent-Type: and the type is the rest of the head.
            part.contentType = head.substr(type + 16);
        }
        parts.push_back(std::move(part));
    }
    // After the last part, at must sit exactly on the closing delimiter, so nothing stray lies
    // between the parts.
    EXPECT_EQ(at, body.size() - closing.size());
    return parts;
}

// Returns an empty string unless Content-Type starts with multipart/form-data; boundary=.
std::string boundaryOf(const LoopbackHttpServer::Received& request)
{
    const std::string prefix = "multipart/form-data; boundary=";
    const std::string type = request.header("Content-Type").value_or("");
    return type.rfind(prefix, 0) == 0 ? type.substr(prefix.size()) : std::string();
}

std::vector<std::string> namesOf(const std::vector<Part>& parts)
{
    std::vector<std::string> names;
    for (const auto& part : parts) {
        names.push_back(part.name);
    }
    return names;
}

std::optional<std::string> valueOf(const std::vector<Part>& parts, const std::string& name)
{
    for (const auto& part : parts) {
        if (part.name == name) {
            return part.content;
        }
    }
    return std::nullopt;
}

// A screenshot of size bytes with a new id; only its length matters to the limit checks.
VexoFeedbackScreenshot shot(std::string filename, std::size_t size, std::string mimeType = "image/png")
{
    return {vexo::uuid::make(), std::move(filename), std::move(mimeType), std::string(size, 'p')};
}

// A valid submission, changed per case.
struct Input {
    std::string appName = "Vexo Tresk";
    VexoAppVersion version{"2.1.0", "210"};
    VexoFeedbackKind kind = VexoFeedbackKind::feature;
    // Passes the e-mail check: at least five characters after trimming, with an at sign and a full
    // stop.
    std::string email = "user@example.org";
    std::string senderName = "Ada";
    // Three or more characters after trimming, so it is sent as written rather than replaced.
    std::string subject = "Crash on open";
    std::string message = "The window closes at once.";
    std::vector<VexoFeedbackScreenshot> screenshots;
    VexoLanguage language = VexoLanguage::en;
    // Left as nullopt, resolvedBaseURL falls back to its other sources; every submitting test sets
    // it to a server it controls.
    std::optional<std::string> baseURL;
    std::shared_ptr<vexo::http::Cancellation> cancellation;
};

// Waits on the future, so any error the service raises comes out of get() here.
VexoFeedbackReceipt submit(const Input& in)
{
    return svc::submit(in.appName, in.version, in.kind, in.email, in.senderName, in.subject, in.message,
                       in.screenshots, in.language, in.baseURL, vexo::http::Client(), in.cancellation)
        .get();
}

// nullopt means the submission succeeded; exceptions of other types propagate.
std::optional<VexoFeedbackError> submitError(const Input& in)
{
    try {
        submit(in);
    } catch (const VexoFeedbackError& error) {
        return error;
    }
    return std::nullopt;
}

// A bare 200 with an empty object, so any receipt comes from the fallbacks.
LoopbackHttpServer::Reply okReply() { return {200, "{}", {}}; }

} // namespace

TEST(VexoFeedbackService, SubmissionPostsTheMultipartFormAsSentOnTheWire)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received&) {
        return LoopbackHttpServer::Reply{
            201, R"({"reference_code":"FB-42","attachments_count":2,"message":"Got it"})", {}};
    });
    Input in;
    // Every text field and the address carry surrounding whitespace, and the address has a
    // trailing slash; the expected wire text shows all of it trimmed.
    in.email = "  user@example.org \n";
    in.senderName = " Ada ";
    in.subject = " Crash on open ";
    in.message = "\n  The window closes when I open a folder.  \n";
    in.language = VexoLanguage::tr;
    in.baseURL = " " + server.baseURL() + "/ ";
    in.screenshots = {
        {vexo::uuid::make(), "shot \"one\"\r\n.png", "image/png", std::string("\x89PNG\r\n\0\x1a", 8)},
        {vexo::uuid::make(), "b.jpg", "image/jpeg", "JPEGDATA"},
    };

    const auto receipt = submit(in);

    // The receipt's fields come straight from the 201 reply.
    EXPECT_EQ(receipt, (VexoFeedbackReceipt{"FB-42", 2, "Got it"}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    // The path is appended to the trimmed base with its trailing slash removed, so no double slash
    // appears.
    EXPECT_EQ(request.target, "/api/v1/feedback");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), "Vexora/Vexo Tresk VexoKit");
    const std::string boundary = boundaryOf(request);
    // The boundary is VexoFeedback- followed by an upper-case UUID; 13 is the prefix length.
    ASSERT_EQ(boundary.rfind("VexoFeedback-", 0), 0u) << boundary;
    const std::string uuid = boundary.substr(13);
    EXPECT_TRUE(vexo::uuid::isValid(uuid)) << uuid;
    EXPECT_EQ(uuid.find_first_of("abcdef"), std::string::npos) << "upper-case hexadecimal";

    const auto field = [&](const std::string& name, const std::string& value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    // Fields go in a fixed order ending with source=desktop_app, followed by one screenshots[]
    // part per screenshot in input order. The slug vexotresk is the lower-cased name without its
    // space, and the locale tr comes from the language.
    const std::string expected = field("type", "feature") + field("program_slug", "vexotresk")
        + field("program_name", "Vexo Tresk") + field("email", "user@example.org") + field("sender_name", "Ada")
        + field("subject", "Crash on open") + field("message", "The window closes when I open a folder.")
        + field("app_version", "2.1.0") + field("os_info", svc::currentOSDescription()) + field("locale", "tr")
        + field("source", "desktop_app") + "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"shot one.png\"\r\n"
          "Content-Type: image/png\r\n\r\n"
        + std::string("\x89PNG\r\n\0\x1a", 8) + "\r\n--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"b.jpg\"\r\n"
          "Content-Type: image/jpeg\r\n\r\nJPEGDATA\r\n--"
        + boundary + "--\r\n";
    EXPECT_EQ(request.body, expected);
}

TEST(VexoFeedbackService, InvalidInputIsRefusedInOrderAndNothingIsSent)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received&) { return okReply(); });
    // The third of six screenshots is oversized, yet the count check reports first, with the limit
    // of 5.
    std::vector<VexoFeedbackScreenshot> six(6, shot("a.png", 10));
    six[2] = shot("big.png", svc::maxScreenshotBytes + 1);
    const struct {
        const char* name;
        std::function<void(Input&)> change;
        VexoFeedbackError expected;
    } cases[] = {
        {"four-character e-mail", [](Input& in) { in.email = "a@b."; }, VexoFeedbackError::invalidEmail()},
        {"empty e-mail", [](Input& in) { in.email = "   "; }, VexoFeedbackError::invalidEmail()},
        {"no at sign", [](Input& in) { in.email = "user.example.org"; }, VexoFeedbackError::invalidEmail()},
        {"no full stop", [](Input& in) { in.email = "user@example"; }, VexoFeedbackError::invalidEmail()},
        {"e-mail checked before message",
         [](Input& in) {
             // Both fields are wrong, but only the e-mail error is reported.
             in.email = "nope";
             in.message = "short";
         },
         VexoFeedbackError::invalidEmail()},
        {"nine characters after trimming", [](Input& in) { in.message = "\n  123456789 \n"; },
         VexoFeedbackError::messageTooShort()},
        {"nine accented characters in 27 bytes", [](Input& in) { in.message = "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"; },
         VexoFeedbackError::messageTooShort()},
        {"six screenshots, one too large", [&](Input& in) { in.screenshots = six; },
         VexoFeedbackError::tooManyScreenshots(5)},
        {"one byte over the limit",
         [](Input& in) { in.screenshots = {shot("a.png", 1), shot("b.png", svc::maxScreenshotBytes + 1)}; },
         VexoFeedbackError::screenshotTooLarge(5)},
        {"plain http to another host", [](Input& in) { in.baseURL = "http://feedback.vexora.example"; },
         VexoFeedbackError::invalidEndpoint()},
        {"another scheme", [&](Input& in) { in.baseURL = "ftp://127.0.0.1:" + std::to_string(server.port()); },
         VexoFeedbackError::invalidEndpoint()},
        {"not an address", [](Input& in) { in.baseURL = "feedback server"; }, VexoFeedbackError::invalidEndpoint()},
        {"only slashes", [](Input& in) { in.baseURL = " /// "; }, VexoFeedbackError::invalidEndpoint()},
        {"scheme without host", [](Input& in) { in.baseURL = "https://"; }, VexoFeedbackError::invalidEndpoint()},
    };
    for (const auto& c : cases) {
        Input in;
        in.baseURL = server.baseURL();
        c.change(in);
        const auto error = submitError(in);
        // Asserted so the dereference below is valid.
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_EQ(*error, c.expected) << c.name << ": " << error->what();
    }
    // No refused submission reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST(VexoFeedbackService, InputAtTheLimitsIsSent)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received&) { return okReply(); });
    const struct {
        const char* name;
        std::function<void(Input&)> change;
    } cases[] = {
        {"five-character e-mail", [](Input& in) { in.email = "a@b.c"; }},
        {"ten characters", [](Input& in) { in.message = " \n0123456789\n "; }},
        {"ten two-byte characters", [](Input& in) { in.message = "çççççççççç"; }},
        {"five screenshots of exactly the limit",
         [](Input& in) { in.screenshots.assign(5, shot("a.png", svc::maxScreenshotBytes)); }},
        {"plain http to loopback",
         [&](Input& in) { in.baseURL = "http://127.0.0.1:" + std::to_string(server.port()); }},
    };
    for (const auto& c : cases) {
        Input in;
        in.baseURL = server.baseURL();
        c.change(in);
        EXPECT_NO_THROW(submit(in)) << c.name;
    }
    // Each case sent exactly one request.
    EXPECT_EQ(server.requests().size(), std::size(cases));
}

TEST(VexoFeedbackService, SubjectSenderAndSlugFallbacks)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Received&) { return okReply(); });
    const struct {
        const char* name;
        std::function<void(Input&)> change;
        std::vector<std::string> names;
        std::vector<std::pair<std::string, std::optional<std::string>>> values;
    } cases[] = {
        {"two-character subject in Turkish",
         [](Input& in) {
             in.subject = "  ab ";
             in.language = VexoLanguage::tr;
         },
         {"type", "program_slug", "program_name", "email", "sender_name", "subject", "message", "app_version",
          "os_info", "locale", "source"},
         {{"subject", "Vexo Tresk \u2014 Özellik & İyileştirme"}, {"locale", "tr"}}},
        {"two-character subject in English", [](Input& in) { in.subject = "ab"; }, {},
         {{"subject", "Vexo Tresk \u2014 Feature & Improvement"}}},
        {"three-character subject", [](Input& in) { in.subject = " abc "; }, {}, {{"subject", "abc"}}},
        {"no sender name", [](Input& in) { in.senderName = "  "; },
         {"type", "program_slug", "program_name", "email", "subject", "message", "app_version", "os_info",
          "locale", "source"},
         {{"sender_name", std::nullopt}}},
        {"punctuation-only name",
         [](Input& in) {
             in.appName = "!!! ???";
             in.kind = VexoFeedbackKind::bug;
         },
         {}, {{"program_slug", std::nullopt}, {"program_name", "!!! ???"}, {"type", "bug"}}},
        {"new app idea",
         [](Input& in) {
             in.appName = "!!!";
             in.kind = VexoFeedbackKind::newApp;
         },
         {}, {{"program_slug", "new_app"}, {"type", "new_app"}}},
        {"empty version", [](Input& in) { in.version.shortVersion = ""; }, {}, {{"app_version", std::nullopt}}},
    };
    for (const auto& c : cases) {
        Input in;
        in.baseURL = server.baseURL();
        c.change(in);
        submit(in);
        // Each case inspects only the newest request.
        const auto request = server.requests().back();
        const auto parts = parseMultipart(request.body, boundaryOf(request));
        // An empty names list means the case checks values only.
        if (!c.names.empty()) {
            EXPECT_EQ(namesOf(parts), c.names) << c.name;
        }
        for (const auto& [name, value] : c.values) {
            EXPECT_EQ(valueOf(parts, name), value) << c.name << ": " << name;
        }
    }
}

TEST(VexoFeedbackService, ScreenshotPartsKeepBytesAndLoseUnsafeCharacters)
{
    // The filename loses its quote, CR and LF. The content type loses only CR and LF, so the extra
    // header text stays inside the Content-Type value. The content bytes, including \r\n--, pass
    // untouched.
    const std::vector<VexoFeedbackScreenshot> screenshots{
        {"id-1", "a\"b\rc\nd.png", "image/png\r\nX-Injected: 1", std::string("\0\r\n--x", 6)},
        {"id-2", "plain.heic", "image/heic", ""},
    };
    const std::string body =
        svc::buildMultipartBody("B", {{"keep", "v"}, {"empty", ""}, {"last", "w"}}, screenshots);
    const auto parts = parseMultipart(body, "B");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(namesOf(parts), (std::vector<std::string>{"keep", "last", "screenshots[]", "screenshots[]"}));
    EXPECT_EQ(parts[2].filename, "abcd.png");
    EXPECT_EQ(parts[2].contentType, "image/pngX-Injected: 1");
    EXPECT_EQ(parts[2].content, std::string("\0\r\n--x", 6));
    EXPECT_EQ(parts[3].filename, "plain.heic");
    EXPECT_EQ(parts[3].content, "");
    // No fields and no screenshots leave only the closing delimiter.
    EXPECT_EQ(svc::buildMultipartBody("B", {}, {}), "--B--\r\n");
}

TEST(VexoFeedbackService, RepliesBecomeReceiptsOrRejections)
{
    std::mutex mutex;
    // next is read on the server's thread, so it is set and read under mutex.
    LoopbackHttpServer::Reply next;
    LoopbackHttpServer server([&](const LoopbackHttpServer::Received&) {
        std::lock_guard lock(mutex);
        return next;
    });
    const std::string thanksTr = "Teşekkürler! Geri bildiriminiz bize ulaştı.";
    const struct {
        const char* name;
        LoopbackHttpServer::Reply reply;
        std::optional<VexoFeedbackReceipt> receipt;
        std::optional<VexoFeedbackError> error;
    } cases[] = {
        {"empty 2xx", {200, "", {}}, VexoFeedbackReceipt{"VEXO-FB-OK", 2, thanksTr}, {}},
        {"not JSON", {202, "<html>ok</html>", {}}, VexoFeedbackReceipt{"VEXO-FB-OK", 2, thanksTr}, {}},
        {"JSON array", {200, "[1,2]", {}}, VexoFeedbackReceipt{"VEXO-FB-OK", 2, thanksTr}, {}},
        {"all members", {201, R"({"reference_code":"R1","attachments_count":7,"message":""})", {}},
         VexoFeedbackReceipt{"R1", 7, ""}, {}},
        {"members of other types", {200, R"({"reference_code":7,"attachments_count":"3","message":null})", {}},
         VexoFeedbackReceipt{"VEXO-FB-OK", 2, thanksTr}, {}},
        {"422 with empty message", {422, R"({"message":""})", {}}, {}, VexoFeedbackError::serverRejected("HTTP 422")},
        {"400 with message", {400, R"({"message":"Spam detected"})", {}}, {},
         VexoFeedbackError::serverRejected("Spam detected")},
        {"500 page", {500, "<html>oops</html>", {}}, {}, VexoFeedbackError::serverRejected("HTTP 500")},
        {"redirect", {302, "", {{"Location", "https://elsewhere.example/"}}}, {},
         VexoFeedbackError::serverRejected("HTTP 302")},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex);
            next = c.reply;
        }
        Input in;
        in.baseURL = server.baseURL();
        // Turkish selects the Turkish fallback thanks text.
        in.language = VexoLanguage::tr;
        // Two screenshots, so the fallback attachments_count of 2 matches the number sent.
        in.screenshots = {shot("a.png", 3), shot("b.png", 4)};
        if (c.receipt) {
            EXPECT_EQ(submit(in), *c.receipt) << c.name;
        } else {
            EXPECT_EQ(submitError(in), c.error) << c.name;
        }
    }
}

TEST(VexoFeedbackService, TransportFailuresAreNetworkFailuresNamingTheMakersSite)
{
    Input in;
    // Points at a closed port. The error text is the transport's own message, and each description
    // wraps it in parentheses after the built-in site's host name.
    in.baseURL = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort());
    const auto error = submitError(in);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), Kind::networkFailure);
    EXPECT_FALSE(error->text().empty());
    EXPECT_EQ(error->description(VexoLanguage::en),
              "Could not reach vexora.example (" + error->text()
                  + "). You can open the feedback page in your browser instead.");
    EXPECT_EQ(error->description(VexoLanguage::tr),
              "vexora.example adresine ulaşılamadı (" + error->text()
                  + "). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.");
}

TEST(VexoFeedbackService, CancellingASubmissionIsANetworkFailure)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false;
    bool released = false;
    // Signals that the request arrived, then holds the reply until released, so cancellation
    // happens mid-request.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Received&) {
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return okReply();
    });
    Input in;
    in.baseURL = server.baseURL();
    in.cancellation = std::make_shared<vexo::http::Cancellation>();
    // Called directly rather than through submit() so the future can be kept while the request is
    // held.
    auto pending = svc::submit(in.appName, in.version, in.kind, in.email, in.senderName, in.subject, in.message,
                               {}, in.language, in.baseURL, vexo::http::Client(), in.cancellation);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return arrived; });
    }
    in.cancellation->cancel();
    try {
        pending.get();
        ADD_FAILURE() << "no error";
    } catch (const VexoFeedbackError& error) {
        // Cancellation becomes networkFailure with the text cancelled, not a transport exception.
        EXPECT_EQ(error, VexoFeedbackError::networkFailure("cancelled"));
    }
    {
        // Releases the handler afterwards so the server thread can return.
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
}

TEST(VexoFeedbackService, BaseURLComesFromOverrideEnvironmentDefaultsThenBuiltIn)
{
    const struct {
        const char* name;
        std::optional<std::string> override;
        const char* environment;
        const char* defaults;
        std::string expected;
    } cases[] = {
        {"override trimmed and unslashed", " https://a.example/base/ \n", "https://env.example", nullptr,
         "https://a.example/base"},
        {"blank override falls to environment", "   ", " https://env.example// ", "https://def.example",
         "https://env.example"},
        {"blank environment falls to defaults", std::nullopt, " ", "https://def.example/", "https://def.example"},
        {"leading slashes go too", "//x.example/", nullptr, nullptr, "x.example"},
        {"nothing set", std::nullopt, nullptr, nullptr, "https://vexora.example"},
        {"all blank", "", "", " \t ", "https://vexora.example"},
    };
    for (const auto& c : cases) {
        // Both scopes end with each iteration, so no case leaks its settings into the next.
        vexo::test::EnvironmentOverride environment(svc::baseURLEnvironmentVariable, c.environment);
        ScopedDefault defaults(c.defaults);
        EXPECT_EQ(svc::resolvedBaseURL(c.override), c.expected) << c.name;
    }
}

TEST(VexoFeedbackService, WebFormAddressFollowsLanguageAndLeavesOutEmptyItems)
{
    vexo::test::EnvironmentOverride environment(svc::baseURLEnvironmentVariable, nullptr);
    // The expected os item, encoded with the same encoder and character set the service output is
    // compared against.
    const std::string os = "os=" + vexo::percent::encode(svc::currentOSDescription(), "!$'()*,;:@/?");
    const VexoAppVersion version{"2.1.0", "210"};
    const struct {
        VexoLanguage language;
        std::string appName;
        std::string shortVersion;
        std::optional<std::string> base;
        std::string expected;
    } cases[] = {
        {VexoLanguage::tr, "Vexo Tresk", "2.1.0", std::nullopt,
         "https://vexora.example/tr/geri-bildirim?type=feature&source=desktop_app&" + os + "&app=vexotresk&version=2.1.0"},
        {VexoLanguage::de, "Vexo Tresk", "2.1.0", std::nullopt,
         "https://vexora.example/de/feedback?type=feature&source=desktop_app&" + os + "&app=vexotresk&version=2.1.0"},
        {VexoLanguage::ptBR, "Vexo Tresk", "2.1.0", " https://x.example/site/ ",
         "https://x.example/site/pt-BR/feedback?type=feature&source=desktop_app&" + os + "&app=vexotresk&version=2.1.0"},
        {VexoLanguage::en, "!!!", "", std::nullopt,
         "https://vexora.example/en/feedback?type=feature&source=desktop_app&" + os},
        {VexoLanguage::en, "A", "1", "https://x.example/?old=1#top",
         "https://x.example/?type=feature&source=desktop_app&" + os + "&app=a&version=1#top/en/feedback"},
        {VexoLanguage::zhHans, "#", "1.0+beta&x=1", std::nullopt,
         "https://vexora.example/zh-Hans/feedback?type=feature&source=desktop_app&" + os + "&version=1.0%2Bbeta%26x%3D1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(svc::webFeedbackURL(c.appName, {c.shortVersion, "1"}, VexoFeedbackKind::feature, c.language, c.base),
                  c.expected);
    }
    // Bases without a scheme, with a non-web scheme, or with https but no host give no address.
    for (const char* base : {"feedback site", "javascript:alert(1)", "ftp://files.example", "https://"}) {
        EXPECT_FALSE(svc::webFeedbackURL("Vexo Tresk", version, VexoFeedbackKind::bug, VexoLanguage::en, base))
            << base;
    }
}

TEST(VexoFeedbackService, OperatingSystemTextIsEncodedAsOneQueryValue)
{
    const std::string os = svc::currentOSDescription();
    EXPECT_NE(os.find(" ("), std::string::npos) << os;
    EXPECT_EQ(os.back(), ')') << os;
    const auto url = svc::webFeedbackURL("A", {"1", "1"}, VexoFeedbackKind::bug, VexoLanguage::en, std::nullopt);
    ASSERT_TRUE(url.has_value());
    // +4 skips &os=, and the value ends at the next &.
    const auto start = url->find("&os=") + 4;
    const auto end = url->find('&', start);
    const std::string encoded = url->substr(start, end - start);
    // None of these characters appear unescaped, so the OS text stays one query value and decodes
    // back exactly.
    EXPECT_EQ(encoded.find_first_of(" &=+#"), std::string::npos) << encoded;
    EXPECT_EQ(vexo::percent::decode(encoded), os);
}

TEST(VexoFeedbackService, SlugsKeepLettersMarksAndDigitsOfAnyScript)
{
    const struct {
        const char* name;
        const char* slug;
    } cases[] = {
        {"Vexo Tresk", "vexotresk"},
        {"Çay Saati 2!", "çaysaati2"},
        {"İzmir", "i\u0307zmir"},
        {"IRMAK", "irmak"},
        {"日本語 App-3", "日本語app3"},
        {"!!! ???", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(svc::normalizedAppSlug(c.name), c.slug) << c.name;
    }
}

TEST(VexoFeedbackService, ApplicationNameFromBundleThenProcess)
{
    const struct {
        const char* name;
        vexo::Bundle bundle;
        std::string expected;
    } cases[] = {
        {"display name", {{{"CFBundleDisplayName", std::string(" Vexo Tresk ")}, {"CFBundleName", std::string("X")}}, {}},
         "Vexo Tresk"},
        {"blank display name", {{{"CFBundleDisplayName", std::string("  ")}, {"CFBundleName", std::string("Tresk")}}, {}},
         "Tresk"},
        {"values that are not text", {{{"CFBundleDisplayName", 1.0}, {"CFBundleName", true}}, {}}, "vexokit-tests"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(svc::resolvedCurrentAppName(c.bundle, "Fallback"), c.expected) << c.name;
    }
}

TEST(VexoFeedbackService, KindsAndErrorTexts)
{
    // allCases lists the kinds in this order, and the raw value is new_app rather than the case
    // name newApp.
    EXPECT_EQ(allCases<VexoFeedbackKind>(), (std::vector<VexoFeedbackKind>{VexoFeedbackKind::bug, VexoFeedbackKind::feature,
                                                                           VexoFeedbackKind::newApp,
                                                                           VexoFeedbackKind::general}));
    EXPECT_EQ(fromRawValue<VexoFeedbackKind>("new_app"), VexoFeedbackKind::newApp);
    EXPECT_FALSE(fromRawValue<VexoFeedbackKind>("newApp").has_value());
    EXPECT_EQ(VexoFeedbackKinds::id(VexoFeedbackKind::newApp), "new_app");
    EXPECT_EQ(VexoFeedbackKinds::title(VexoFeedbackKind::general, VexoLanguage::tr), "Genel Görüş");
    EXPECT_EQ(VexoFeedbackKinds::title(VexoFeedbackKind::bug, VexoLanguage::en), "Bug Report");
    EXPECT_EQ(VexoFeedbackKinds::symbolName(VexoFeedbackKind::general), "bubble.left.and.bubble.right.fill");

    // what() always carries the English description, and serverRejected shows the server's text
    // unchanged in every language.
    const struct {
        VexoFeedbackError error;
        const char* en;
        const char* tr;
    } errors[] = {
        {VexoFeedbackError::tooManyScreenshots(5), "You can attach up to 5 screenshots.",
         "En fazla 5 ekran görüntüsü ekleyebilirsiniz."},
        {VexoFeedbackError::screenshotTooLarge(5), "Each screenshot must be smaller than 5 MB.",
         "Her ekran görüntüsü en fazla 5 MB olabilir."},
        {VexoFeedbackError::serverRejected("Nope"), "Nope", "Nope"},
        {VexoFeedbackError::invalidEndpoint(), "Feedback server address could not be resolved.",
         "Geri bildirim sunucu adresi çözümlenemedi."},
        {VexoFeedbackError::invalidEmail(), "Please enter a valid email address.",
         "Lütfen geçerli bir e-posta adresi girin."},
        {VexoFeedbackError::messageTooShort(), "Please write a bit more detail (at least 10 characters).",
         "Lütfen en az 10 karakterlik kısa bir açıklama yazın."},
    };
    for (const auto& e : errors) {
        EXPECT_EQ(e.error.description(VexoLanguage::en), e.en);
        EXPECT_EQ(e.error.description(VexoLanguage::tr), e.tr);
        EXPECT_STREQ(e.error.what(), e.en);
    }

    // setCurrent changes the language used by localizedDescription; setFollowSystem restores the
    // default so later tests are unaffected.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    EXPECT_EQ(VexoFeedbackError::invalidEmail().localizedDescription(), "Lütfen geçerli bir e-posta adresi girin.");
    VexoLanguages::setFollowSystem();
}

TEST(VexoFeedbackService, ScreenshotSizesAndClipboardNames)
{
    const struct {
        std::size_t bytes;
        const char* text;
    } sizes[] = {
        {0, "Zero KB"},        {1, "1 byte"},       {999, "999 bytes"},     {1000, "1 KB"},
        {1499, "1 KB"},        {1500, "2 KB"},      {999'499, "999 KB"},    {999'500, "1 MB"},
        {1'500'000, "1.5 MB"}, {5'242'880, "5.2 MB"}, {10'000'000, "10 MB"},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(shot("a.png", s.bytes).formattedSize(), s.text) << s.bytes;
    }

    // The filename uses the date's whole seconds, so .9 is dropped. The data must be non-empty, as
    // the empty call below shows.
    const auto screenshot = svc::clipboardScreenshot("PNG", vexo::Date::fromUnixSeconds(1'700'000'000.9));
    ASSERT_TRUE(screenshot.has_value());
    EXPECT_EQ(screenshot->filename, "clipboard-1700000000.png");
    EXPECT_EQ(screenshot->mimeType, "image/png");
    EXPECT_EQ(screenshot->data, "PNG");
    EXPECT_TRUE(vexo::uuid::isValid(screenshot->id));
    EXPECT_FALSE(svc::clipboardScreenshot("").has_value());
}
