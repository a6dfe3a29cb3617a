#include <algorithm>
#include <charconv>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/LogRedaction.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace {

using vexo::test::TestDir;

const VexoAppVersion kVersion{"2.3.4", "57"};

VexoAppLogger::VersionProvider fixedVersion()
{
    return [] { return kVersion; };
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

VexoLogEntry entry(const std::string& message, VexoLogLevel level, const std::string& category = "ui")
{
    return VexoLogEntry{"0F8FAD5B-D9CB-469F-A165-70867728950E", "2026-01-02T03:04:05.678Z", level, category, message,
                        "1.2.0", "34"};
}

std::uintmax_t sizeOf(const std::string& path) { return std::filesystem::file_size(path); }

class VexoAppLoggerTest : public ::testing::Test {
protected:
    VexoAppLogger makeLogger(std::uint64_t maxBytes = VexoAppLogger::kDefaultMaxFileBytes, int copies = 5)
    {
        return VexoAppLogger("Vexo Tresk", dir / "logs", maxBytes, copies, fixedVersion());
    }

    TestDir dir;
};

} // namespace

TEST(VexoLogLevel, RawValuesLabelsAndSeverityOrder)
{
    struct Case {
        VexoLogLevel level;
        const char* raw;
        const char* label;
    } cases[] = {
        {VexoLogLevel::debug, "debug", "DEBUG"},
        {VexoLogLevel::info, "info", "INFO"},
        {VexoLogLevel::warn, "warn", "WARN"},
        {VexoLogLevel::error, "error", "ERROR"},
    };
    ASSERT_EQ(VexoLogLevels::allCases().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(VexoLogLevels::allCases()[i], cases[i].level);
        EXPECT_EQ(VexoLogLevels::rawValue(cases[i].level), cases[i].raw);
        EXPECT_EQ(VexoLogLevels::label(cases[i].level), cases[i].label);
        EXPECT_EQ(VexoLogLevels::fromRawValue(cases[i].raw), cases[i].level);
        if (i > 0) {
            EXPECT_LT(cases[i - 1].level, cases[i].level);
        }
    }
    for (const char* raw : {"Info", "INFO", " info", "warning", "fatal", ""}) {
        EXPECT_FALSE(VexoLogLevels::fromRawValue(raw).has_value()) << raw;
    }
}

TEST(VexoLogEntry, JsonLineRoundTripsAndIsStrict)
{
    const VexoLogEntry original = entry("saved to /tmp/a \"b\"\n", VexoLogLevel::warn);
    const std::string line = original.jsonLine();
    EXPECT_EQ(line, R"({"build":"34","category":"ui","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","level":"warn",)"
                    R"("message":"saved to \/tmp\/a \"b\"\n","timestamp":"2026-01-02T03:04:05.678Z","version":"1.2.0"})");
    EXPECT_EQ(VexoLogEntry::fromJsonLine(line), original);

    const char* bad[] = {
        R"({"build":"34","category":"ui","id":"x","level":"fatal","message":"m","timestamp":"t","version":"1"})",
        R"({"category":"ui","id":"x","level":"info","message":"m","timestamp":"t","version":"1"})",
        R"({"build":34,"category":"ui","id":"x","level":"info","message":"m","timestamp":"t","version":"1"})",
        R"({"build":"34","category":"ui","id":"x","level":null,"message":"m","timestamp":"t","version":"1"})",
        R"(["build","34"])",
        "not json",
        "",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(VexoLogEntry::fromJsonLine(text).has_value()) << text;
    }
    // Keys the entry does not know are ignored.
    EXPECT_TRUE(VexoLogEntry::fromJsonLine(
                    R"({"build":"1","category":"c","extra":5,"id":"x","level":"debug","message":"m","timestamp":"t","version":"1"})")
                    .has_value());
}

TEST(LogRedaction, Rules)
{
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        // Bearer tokens: 8 or more token characters, any case of the word.
        {"Authorization: Bearer abcdefg", "Authorization: Bearer abcdefg"},
        {"Authorization: Bearer abcdefgh", "Authorization: Bearer [REDACTED]"},
        {"BEARER abc.def_gh-1 next", "BEARER [REDACTED] next"},
        {"bEaReR\tABCDEFGHIJ", "bEaReR\t[REDACTED]"},
        {"bearer", "bearer"},
        {"Bearer abcdefgh/ijk+lm~n== then", "Bearer [REDACTED] then"},
        {"Bearer abc/defghijk", "Bearer [REDACTED]"},
        {"bearer of bad news", "bearer of bad news"},
        // Other credential schemes of the header.
        {"Authorization: Basic dXNlcjpwYXNzd29yZA== sent", "Authorization: Basic [REDACTED] sent"},
        {"proxy-authorization:basic YWxhZGRpbjpvcGVu", "proxy-authorization:basic [REDACTED]"},
        {"authorization: please check", "authorization: please check"},
        // Passwords in addresses: the user and the host stay.
        {"GET https://user:pa55word@host.example/x ok", "GET https://user:[REDACTED]@host.example/x ok"},
        {"ftp://me:p@ss@files.example", "ftp://me:[REDACTED]@files.example"},
        // The "@" may lie past the first "/", "?" or "#": a password holding them is hidden all the same, and
        // so is what merely looks like one.
        {"ftp://bob:2024/BobPw@127.0.0.1:2121/ failed", "ftp://bob:[REDACTED]@127.0.0.1:2121/ failed"},
        {"ftp://bob:a?b#c@d@host/x", "ftp://bob:[REDACTED]@host/x"},
        {R"({"url":"smb://me:p/w@nas/s","n":1})", R"({"url":"smb://me:[REDACTED]@nas/s","n":1})"},
        {"https://host.example:8443/path@x", "https://host.example:[REDACTED]@x"},
        {"https://host.example:8443/path x@y", "https://host.example:8443/path x@y"},
        {"mail me@example.com: soon", "mail me@example.com: soon"},
        // Device sign-in and PKCE values.
        {"device_code=Dc-12345 user_code=ABCD-EFGH", "device_code=[REDACTED] user_code=ABCD-EFGH"},
        {R"({"code_verifier":"v3r1f13r","code":"x"})", R"({"code_verifier":"[REDACTED]","code":"x"})"},
        {"code-verifier: abc, device-code = 'x y'", "code-verifier: [REDACTED], device-code = '[REDACTED]'"},
        // Service keys.
        {"key sk-abcdefghij1234 end", "key [REDACTED_KEY] end"},
        {"key sk-abcdefghi end", "key sk-abcdefghi end"},
        {"task-abcdefghijklmnop", "task-abcdefghijklmnop"},
        {"g=AIzaSyA1234567890abcdEF!", "g=[REDACTED_KEY]!"},
        {"AIza123456789012345", "AIza123456789012345"},
        // Key and value pairs.
        {"password=hunter2", "password=[REDACTED]"},
        {"Token: abc123, next", "Token: [REDACTED], next"},
        {"access_token = xyz;rest", "access_token = [REDACTED];rest"},
        {"API-KEY:zzz apikey=1 api_key: 2", "API-KEY:[REDACTED] apikey=[REDACTED] api_key: [REDACTED]"},
        {"client secret: s3cr3t", "client secret: [REDACTED]"},
        {"token: Bearer abcdefgh", "token: [REDACTED] [REDACTED]"},
        {"tokens are rotated daily", "tokens are rotated daily"},
        // Quoted keys and quoted values keep their quotes; only the value goes.
        {R"({"password": "hunter 2", "user": "bob"})", R"({"password": "[REDACTED]", "user": "bob"})"},
        {R"({"access_token":"a\"b","n":1})", R"({"access_token":"[REDACTED]","n":1})"},
        {"{'api_key': 'k1', 'x': 'y'}", "{'api_key': '[REDACTED]', 'x': 'y'}"},
        {"secret='abc' done", "secret='[REDACTED]' done"},
        {R"(password = "two words")", R"(password = "[REDACTED]")"},
        {R"("token": abc123 rest)", R"("token": [REDACTED] rest)"},
        {R"(password="")", R"(password="")"},
        {"password=\"unterminated secret\nnext line", "password=\"[REDACTED]\nnext line"},
        // Several rules in one text, non-ASCII around them.
        {"Bearer abcdefghij and sk-1234567890abc", "Bearer [REDACTED] and [REDACTED_KEY]"},
        {"şifre password=çokgizli sonra", "şifre password=[REDACTED] sonra"},
        {"nothing to hide", "nothing to hide"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vexo::logredaction::redactSecrets(c.input), c.expected) << c.input;
        // Redacting twice changes nothing more.
        EXPECT_EQ(VexoAppLogger::redactSecrets(c.expected), c.expected) << c.expected;
    }
    EXPECT_EQ(vexo::logredaction::redactSecrets("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST_F(VexoAppLoggerTest, ConstructionClampsLimitsNamesTheFileAndTouchesNothing)
{
    struct Case {
        std::uint64_t bytes;
        int copies;
        std::uint64_t expectedBytes;
        int expectedCopies;
    } cases[] = {
        {0, 0, 4096, 1},
        {4096, -3, 4096, 1},
        {4097, 1, 4097, 1},
        {VexoAppLogger::kDefaultMaxFileBytes, 5, 2097152, 5},
    };
    for (const auto& c : cases) {
        const VexoAppLogger logger("Vexo Tresk", dir / "logs", c.bytes, c.copies, fixedVersion());
        EXPECT_EQ(logger.maxFileBytes(), c.expectedBytes);
        EXPECT_EQ(logger.maxRotatedFiles(), c.expectedCopies);
    }
    const VexoAppLogger logger("Vexo Tresk Çağ", dir / "given", 0, 0, fixedVersion());
    EXPECT_EQ(logger.appName(), "Vexo Tresk Çağ");
    EXPECT_EQ(logger.logDirectoryURL(), dir / "given");
    EXPECT_EQ(logger.currentLogFileURL(), dir / "given/vexo-tresk-çağ.log");
    EXPECT_FALSE(dir.exists("given"));
}

TEST(VexoAppLoggerShared, OneLoggerPerExactNameInTheApplicationFolder)
{
    int firstCalls = 0;
    VexoAppLogger& first = VexoAppLogger::shared("SharedLoggerApp", [&] {
        ++firstCalls;
        return kVersion;
    });
    VexoAppLogger& again = VexoAppLogger::shared("SharedLoggerApp", [] { return VexoAppVersion{"9.9.9", "9"}; });
    VexoAppLogger& otherCase = VexoAppLogger::shared("sharedloggerapp");
    EXPECT_EQ(&first, &again);
    EXPECT_NE(&first, &otherCase);
    EXPECT_EQ(first.maxFileBytes(), 2097152u);
    EXPECT_EQ(first.maxRotatedFiles(), 5);
    EXPECT_EQ(first.logDirectoryURL(), vexo::paths::join(vexo::paths::dataHome(), "Vexora/SharedLoggerApp/logs"));
    EXPECT_EQ(first.currentLogFileURL(), first.logDirectoryURL() + "/sharedloggerapp.log");

    // The provider given later is ignored; without one the running program's version is used.
    again.info("hello", "lifecycle");
    otherCase.info("hello", "lifecycle");
    EXPECT_EQ(firstCalls, 1);
    const auto firstEntries = first.recentEntries(5, VexoLogLevel::debug);
    ASSERT_EQ(firstEntries.size(), 1u);
    EXPECT_EQ(firstEntries[0].version, "2.3.4");
    const auto otherEntries = otherCase.recentEntries(5, VexoLogLevel::debug);
    ASSERT_EQ(otherEntries.size(), 1u);
    EXPECT_EQ(otherEntries[0].version, VexoAppVersion::current().shortVersion);
    EXPECT_EQ(otherEntries[0].build, VexoAppVersion::current().buildNumber);
}

TEST_F(VexoAppLoggerTest, FirstLineCreatesTheFolderAndAnOwnerOnlyFileHoldingExactlyThatLine)
{
    VexoAppLogger logger("Vexo Tresk", dir / "deep/missing/logs", 0, 5, fixedVersion());
    logger.info("VexoTresk v2.3.4 (57) launched (Debian GNU/Linux 12)", "lifecycle");
    ASSERT_TRUE(logger.flush());

    const std::string text = dir.readFile("deep/missing/logs/vexo-tresk.log");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    const auto decoded = VexoLogEntry::fromJsonLine(std::string_view(text).substr(0, text.size() - 1));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->message, "VexoTresk v2.3.4 (57) launched (Debian GNU/Linux 12)");
    EXPECT_EQ(decoded->category, "lifecycle");
    EXPECT_EQ(decoded->level, VexoLogLevel::info);
    EXPECT_EQ(decoded->version, "2.3.4");
    EXPECT_EQ(decoded->build, "57");
    EXPECT_TRUE(vexo::uuid::isValid(decoded->id));
    EXPECT_EQ(decoded->id.find_first_of("abcdef"), std::string::npos) << "upper-case hexadecimal";
    // 2026-12-13T18:23:26.123Z
    const std::string& stamp = decoded->timestamp;
    ASSERT_EQ(stamp.size(), 24u);
    EXPECT_EQ(stamp[10], 'T');
    EXPECT_EQ(stamp[19], '.');
    EXPECT_EQ(stamp.back(), 'Z');
    EXPECT_NE(text.find(R"x("message":"VexoTresk v2.3.4 (57) launched (Debian GNU\/Linux 12)")x"), std::string::npos);
    EXPECT_EQ(text.rfind(R"({"build":"57","category":"lifecycle","id":")", 0), 0u);

    struct stat info{};
    ASSERT_EQ(stat(logger.currentLogFileURL().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(VexoAppLoggerTest, RedactsTheMessageOnlyAndAsksForTheVersionOncePerLine)
{
    std::atomic<int> calls{0};
    VexoAppLogger logger("Vexo Tresk", dir / "logs", 0, 5, [&] {
        ++calls;
        return kVersion;
    });
    logger.warn("login failed for password=hunter2", "auth token=abc");
    logger.error("bad \xFF byte", "ui");
    EXPECT_EQ(calls.load(), 2);

    const auto entries = logger.recentEntries(10, VexoLogLevel::debug);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].message, "login failed for password=[REDACTED]");
    EXPECT_EQ(entries[1].category, "auth token=abc");
    EXPECT_EQ(entries[0].message, "bad \xEF\xBF\xBD byte");
    EXPECT_EQ(dir.readFile("logs/vexo-tresk.log").find("hunter2"), std::string::npos);
}

TEST_F(VexoAppLoggerTest, RotatesOnlyOnceTheFileHasReachedTheLimit)
{
    struct Case {
        std::int64_t existingSize;
        bool rotates;
    } cases[] = {
        {2097152, true},
        {2097151, false},
        {2097153, true},
    };
    for (const auto& c : cases) {
        TestDir local;
        VexoAppLogger logger("Vexo Tresk", local / "logs", VexoAppLogger::kDefaultMaxFileBytes, 5, fixedVersion());
        local.makeFileOfSize("logs/vexo-tresk.log", c.existingSize);
        logger.info("next", "test");
        ASSERT_TRUE(logger.flush());

        const std::string current = logger.currentLogFileURL();
        EXPECT_EQ(local.exists("logs/vexo-tresk.log.1"), c.rotates) << c.existingSize;
        if (c.rotates) {
            EXPECT_EQ(sizeOf(current + ".1"), static_cast<std::uintmax_t>(c.existingSize));
            EXPECT_EQ(linesOf(local.readFile("logs/vexo-tresk.log")).size(), 1u);
            EXPECT_EQ(logger.recentEntries(5, VexoLogLevel::debug).size(), 1u);
        } else {
            EXPECT_GT(sizeOf(current), static_cast<std::uintmax_t>(c.existingSize));
        }
    }
}

TEST_F(VexoAppLoggerTest, RotationShiftsTheCopiesAndDropsTheOldest)
{
    struct Case {
        int copies;
        std::map<int, std::string> before; // copy number -> content
        std::map<int, std::string> after;  // every copy 1...8 not listed must be absent
    } cases[] = {
        {1, {{1, "one"}}, {{1, "current"}}},
        {5, {{1, "one"}, {3, "three"}}, {{1, "current"}, {2, "one"}, {4, "three"}}},
        {5,
         {{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}, {5, "five"}},
         {{1, "current"}, {2, "one"}, {3, "two"}, {4, "three"}, {5, "four"}}},
        // A copy above the limit is not the logger's and stays.
        {2, {{1, "one"}, {2, "two"}, {3, "three"}}, {{1, "current"}, {2, "one"}, {3, "three"}}},
    };
    for (const auto& c : cases) {
        TestDir local;
        VexoAppLogger logger("Vexo Tresk", local / "logs", 4096, c.copies, fixedVersion());
        local.makeFile("logs/vexo-tresk.log", "current" + std::string(4096, ' '));
        for (const auto& [number, content] : c.before) {
            local.makeFile("logs/vexo-tresk.log." + std::to_string(number), content);
        }
        logger.info("next", "test");
        ASSERT_TRUE(logger.flush());
        for (int number = 1; number <= 8; ++number) {
            const std::string name = "logs/vexo-tresk.log." + std::to_string(number);
            const auto expected = c.after.find(number);
            ASSERT_EQ(local.exists(name), expected != c.after.end()) << name;
            if (expected != c.after.end()) {
                EXPECT_EQ(local.readFile(name).substr(0, expected->second.size()), expected->second) << name;
            }
        }
        EXPECT_EQ(linesOf(local.readFile("logs/vexo-tresk.log")).size(), 1u);
    }
}

TEST_F(VexoAppLoggerTest, ReadBackSkipsBadLinesFiltersByLevelAndStopsAtTheLimit)
{
    VexoAppLogger logger = makeLogger();
    const std::string file = std::string(entry("A", VexoLogLevel::info).jsonLine()) + "\n"
        + R"({"build":"34","category":"ui","id":"x","level":"fatal","message":"bad level","timestamp":"t","version":"1"})" "\n"
        + R"({"category":"ui","id":"x","level":"info","message":"no build","timestamp":"t","version":"1"})" "\n"
        + "not json at all\n"
        + R"({"build":"34","category":"ui","id":"x","level":"info","message":"bad byte )" "\xC3" R"(","timestamp":"t","version":"1"})" "\n"
        + entry("B", VexoLogLevel::warn).jsonLine() + "\n"
        + "\n"
        + entry("C", VexoLogLevel::debug).jsonLine() + "\n"
        + entry("D", VexoLogLevel::error, "network").jsonLine() + "\n"
        + R"({"build":"34","category":"ui","id":"x","level":"info","message":"half a li)";
    dir.makeFile("logs/vexo-tresk.log", file);

    const auto messages = [](const std::vector<VexoLogEntry>& entries) {
        std::vector<std::string> result;
        for (const auto& e : entries) {
            result.push_back(e.message);
        }
        return result;
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(messages(logger.recentEntries(10, VexoLogLevel::debug)), (List{"D", "C", "B", "A"}));
    EXPECT_EQ(messages(logger.recentEntries(10, VexoLogLevel::warn)), (List{"D", "B"}));
    EXPECT_EQ(messages(logger.recentEntries(10, VexoLogLevel::error)), (List{"D"}));
    EXPECT_EQ(messages(logger.recentEntries(2, VexoLogLevel::debug)), (List{"D", "C"}));
    EXPECT_TRUE(logger.recentEntries(0, VexoLogLevel::debug).empty());
    EXPECT_TRUE(logger.recentEntries(-1, VexoLogLevel::debug).empty());

    EXPECT_EQ(logger.exportPlainText(10, VexoLogLevel::warn),
              "[2026-01-02T03:04:05.678Z] [WARN] [v1.2.0#34] [ui] B\n"
              "[2026-01-02T03:04:05.678Z] [ERROR] [v1.2.0#34] [network] D");
    EXPECT_EQ(logger.exportPlainText(1, VexoLogLevel::debug), "[2026-01-02T03:04:05.678Z] [ERROR] [v1.2.0#34] [network] D");
}

TEST_F(VexoAppLoggerTest, MissingOrEmptyLogReadsAsNothing)
{
    VexoAppLogger logger = makeLogger();
    EXPECT_TRUE(logger.recentEntries(10, VexoLogLevel::debug).empty());
    EXPECT_EQ(logger.exportPlainText(10, VexoLogLevel::debug), "");
    dir.makeFile("logs/vexo-tresk.log", "");
    EXPECT_TRUE(logger.recentEntries(10, VexoLogLevel::debug).empty());
    EXPECT_EQ(logger.exportPlainText(10, VexoLogLevel::debug), "");
}

TEST_F(VexoAppLoggerTest, ClearRemovesTheFileAndItsCopiesAndTheNextLineStartsAfresh)
{
    VexoAppLogger logger = makeLogger(4096, 3);
    logger.info("old", "test");
    for (const char* name : {"vexo-tresk.log.1", "vexo-tresk.log.2", "vexo-tresk.log.3", "vexo-tresk.log.4", "other.log"}) {
        dir.makeFile(std::string("logs/") + name, "x");
    }
    logger.clear();
    for (const char* name : {"vexo-tresk.log", "vexo-tresk.log.1", "vexo-tresk.log.2", "vexo-tresk.log.3"}) {
        EXPECT_FALSE(dir.exists(std::string("logs/") + name)) << name;
    }
    EXPECT_TRUE(dir.exists("logs/vexo-tresk.log.4"));
    EXPECT_TRUE(dir.exists("logs/other.log"));
    EXPECT_TRUE(logger.recentEntries(10, VexoLogLevel::debug).empty());

    logger.clear(); // nothing left to remove
    logger.info("new", "test");
    const auto entries = logger.recentEntries(10, VexoLogLevel::debug);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "new");
}

TEST_F(VexoAppLoggerTest, FailedWriteLosesTheLineReportsOnStandardErrorAndStaysUsable)
{
    struct Case {
        const char* name;
        const char* folder;   // log folder, relative to the test folder
        const char* blocker;  // what stands in the way
        bool blockerIsFolder;
    } cases[] = {
        {"file in place of the folder", "logs", "logs", false},
        {"file in place of a parent folder", "parent/logs", "parent", false},
        {"folder in place of the file", "logs", "logs/failing-app.log", true},
    };
    for (const auto& c : cases) {
        TestDir local;
        VexoAppLogger logger("Failing App", local / c.folder, 0, 5, fixedVersion());
        if (c.blockerIsFolder) {
            local.makeFolder(c.blocker);
        } else {
            local.makeFile(c.blocker, "not a folder");
        }

        ::testing::internal::CaptureStderr();
        logger.error("lost line", "test");
        logger.flush();
        const std::string captured = ::testing::internal::GetCapturedStderr();
        const std::string prefix = "[VexoAppLogger:Failing App] write failed: ";
        EXPECT_EQ(captured.rfind(prefix, 0), 0u) << c.name << ": " << captured;
        EXPECT_GT(captured.size(), prefix.size() + 1) << c.name;
        EXPECT_EQ(captured.find('\n'), captured.size() - 1) << c.name;

        std::filesystem::remove_all(local / c.blocker);
        ::testing::internal::CaptureStderr();
        logger.info("kept line", "test");
        logger.flush();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
        const auto entries = logger.recentEntries(10, VexoLogLevel::debug);
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].message, "kept line") << c.name;
    }
}

TEST_F(VexoAppLoggerTest, ConcurrentWritersKeepEveryLineIntactAcrossRotations)
{
    constexpr int kThreads = 8;
    constexpr int kLinesPerThread = 150;
    // Enough copies that rotation never drops a line, so every line can be accounted for.
    VexoAppLogger logger = makeLogger(4096, 1000);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLinesPerThread; ++i) {
                logger.info("thread " + std::to_string(t) + " line " + std::to_string(i) + " Bearer abcdefgh12345",
                            "worker");
            }
        });
    }
    std::thread reader([&logger] {
        for (int i = 0; i < 50; ++i) {
            for (const auto& e : logger.recentEntries(20, VexoLogLevel::debug)) {
                ASSERT_EQ(e.category, "worker");
            }
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    reader.join();
    ASSERT_TRUE(logger.flush());

    // Oldest file first: the highest copy number down to the current file.
    std::vector<std::string> files;
    for (int number = 1000; number >= 1; --number) {
        const std::string name = "logs/vexo-tresk.log." + std::to_string(number);
        if (dir.exists(name)) {
            files.push_back(name);
        }
    }
    files.push_back("logs/vexo-tresk.log");
    ASSERT_GT(files.size(), 2u);

    const auto number = [](std::string_view text) {
        int value = -1;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    std::vector<int> nextLine(kThreads, 0);
    int total = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string text = dir.readFile(files[f]);
        ASSERT_FALSE(text.empty()) << files[f];
        ASSERT_EQ(text.back(), '\n') << files[f];
        if (f + 1 < files.size()) {
            EXPECT_GE(text.size(), 4096u) << files[f]; // only a full file is rotated
        }
        for (const std::string& line : linesOf(text.substr(0, text.size() - 1))) {
            const auto decoded = VexoLogEntry::fromJsonLine(line);
            ASSERT_TRUE(decoded.has_value()) << line;
            EXPECT_EQ(decoded->category, "worker");
            // "thread <t> line <i> Bearer [REDACTED]"
            const std::string& message = decoded->message;
            const std::size_t lineWord = message.find(" line ");
            ASSERT_EQ(message.rfind("thread ", 0), 0u) << line;
            ASSERT_NE(lineWord, std::string::npos) << line;
            const int thread = number(std::string_view(message).substr(7));
            const int index = number(std::string_view(message).substr(lineWord + 6));
            ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
            // Each thread's lines are stored in the order it logged them.
            EXPECT_EQ(index, nextLine[thread]) << line;
            nextLine[thread] = index + 1;
            EXPECT_NE(message.find("Bearer [REDACTED]"), std::string::npos);
            ++total;
        }
    }
    EXPECT_EQ(total, kThreads * kLinesPerThread);
}

TEST_F(VexoAppLoggerTest, LinesGoThroughOneWriterThatDropsTheOldestWhenItFallsBehind)
{
    constexpr std::size_t kCapacity = 8;
    VexoAppLogger logger("Vexo Tresk", dir / "logs", 0, 5, fixedVersion(), kCapacity);
    logger.info("before", "test");
    // A read the writer is busy with holds it, as a hung disk would.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<std::thread::id> writerThread;
    logger.recentEntriesAsync(1, VexoLogLevel::debug, [&writerThread, released](std::vector<VexoLogEntry>) {
        writerThread.set_value(std::this_thread::get_id());
        released.wait();
    });
    EXPECT_NE(writerThread.get_future().get(), std::this_thread::get_id());
    {
        // Logging never waits for the writer, not even from the main thread.
        const vexo::VexoMainThreadMark mainThread;
        for (int line = 0; line < 13; ++line) {
            logger.info("line " + std::to_string(line), "test");
        }
        EXPECT_FALSE(logger.flush(std::chrono::milliseconds(20)));
    }
    release.set_value();
    ASSERT_TRUE(logger.flush());

    std::vector<std::string> messages;
    for (const std::string& line : linesOf(dir.readFile("logs/vexo-tresk.log"))) {
        if (const auto decoded = VexoLogEntry::fromJsonLine(line)) {
            messages.push_back(decoded->message);
        }
    }
    const std::vector<std::string> expected{
        "before",
        "5 log line(s) dropped: they came faster than the log could be written",
        "line 5", "line 6", "line 7", "line 8", "line 9", "line 10", "line 11", "line 12",
    };
    EXPECT_EQ(messages, expected);
}

TEST_F(VexoAppLoggerTest, ReadsAndClearingWaitForTheLinesLoggedBefore)
{
    VexoAppLogger logger = makeLogger();
    for (int line = 0; line < 200; ++line) {
        logger.info("line " + std::to_string(line), "test");
    }
    std::promise<std::vector<VexoLogEntry>> read;
    logger.recentEntriesAsync(1, VexoLogLevel::debug,
                              [&read](std::vector<VexoLogEntry> entries) { read.set_value(std::move(entries)); });
    const auto newest = read.get_future().get();
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0].message, "line 199");

    std::promise<std::string> exported;
    logger.exportPlainTextAsync(2, VexoLogLevel::debug, [&exported](std::string text) { exported.set_value(text); });
    const std::string text = exported.get_future().get();
    EXPECT_NE(text.find("line 198\n"), std::string::npos) << text;

    logger.info("cleared away", "test");
    std::promise<void> cleared;
    logger.clearAsync([&cleared] { cleared.set_value(); });
    cleared.get_future().wait();
    EXPECT_FALSE(dir.exists("logs/vexo-tresk.log"));
}

TEST(VexoAppLoggerDeathTest, ReadingTheLogOnTheMainThreadStopsADebugBuild)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled into debug builds only";
#else
    TestDir dir;
    VexoAppLogger logger("Vexo Tresk", dir / "logs", 0, 5, fixedVersion());
    EXPECT_DEATH(
        {
            const vexo::VexoMainThreadMark mainThread;
            logger.recentEntries(10, VexoLogLevel::debug);
        },
        "VexoAppLogger::recentEntries touches the file system on the main thread");
    EXPECT_DEATH(
        {
            const vexo::VexoMainThreadMark mainThread;
            logger.clear();
        },
        "VexoAppLogger::clear touches the file system on the main thread");
#endif
}
