#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/Iso8601.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/NotificationCenter.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"

using namespace vexo;

TEST(Paths, XdgFoldersAreReadAtCallTimeAndRelativeValuesIgnored)
{
    test::TestDir dir;
    vexo::test::EnvironmentOverride home("HOME", dir.path().c_str());
    {
        vexo::test::EnvironmentOverride data("XDG_DATA_HOME", (dir / "data").c_str());
        EXPECT_EQ(paths::dataHome(), dir / "data");
        EXPECT_EQ(paths::makerDataFolder(), dir / "data/Vexora");
        EXPECT_EQ(paths::applicationDataFolder("VexoTresk"), dir / "data/Vexora/VexoTresk");
    }
    {
        vexo::test::EnvironmentOverride data("XDG_DATA_HOME", "relative/data");
        vexo::test::EnvironmentOverride config("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(paths::dataHome(), dir / ".local/share");
        EXPECT_EQ(paths::configHome(), dir / ".config");
        EXPECT_EQ(paths::makerConfigFolder(), dir / ".config/Vexora");
    }
}

TEST(Paths, JoinUsesExactlyOneSeparator)
{
    EXPECT_EQ(paths::join("/a/", "/b"), "/a/b");
    EXPECT_EQ(paths::join("/", "b"), "/b");
    EXPECT_EQ(paths::join("/a", ""), "/a");
    EXPECT_EQ(paths::join("", "b"), "b");
}

TEST(AtomicFile, ReplacesContentsAndLeavesNoTemporaryFiles)
{
    test::TestDir dir;
    const std::string path = dir.makeFile("state.json", "old");
    atomicfile::write(path, "new contents", 0600);
    EXPECT_EQ(dir.readFile("state.json"), "new contents");
    struct stat info{};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureLeavesTheOldFileAndThrows)
{
    test::TestDir dir;
    EXPECT_THROW(atomicfile::write(dir / "missing-folder/file", "x"), std::system_error);
    EXPECT_FALSE(atomicfile::read(dir / "missing-folder/file").has_value());
}

TEST(AtomicFile, ReadRefusesFifosAndOversizedFiles)
{
    test::TestDir dir;
    dir.makeFifo("pipe");
    EXPECT_FALSE(atomicfile::read(dir / "pipe").has_value()); // would block forever if opened for reading
    dir.makeFile("big", std::string(100, 'x'));
    EXPECT_FALSE(atomicfile::read(dir / "big", 99).has_value());
    EXPECT_EQ(atomicfile::read(dir / "big", 100)->size(), 100u);
}

TEST(Json, StrictAccessorsRefuseOtherTypes)
{
    const auto doc = json::parse(R"({"b": true, "i": 3, "f": 1.5, "whole": 2.0, "s": "x", "n": null, "big": 18446744073709551615})");
    EXPECT_TRUE(json::requireBool(doc, "b"));
    EXPECT_EQ(json::requireInt(doc, "i"), 3);
    EXPECT_EQ(json::requireInt(doc, "whole"), 2);
    EXPECT_DOUBLE_EQ(json::requireDouble(doc, "i"), 3.0);
    EXPECT_EQ(json::requireString(doc, "s"), "x");
    EXPECT_THROW(json::requireInt(doc, "b"), json::TypeError);
    EXPECT_THROW(json::requireInt(doc, "f"), json::TypeError);
    EXPECT_THROW(json::requireInt(doc, "big"), json::TypeError);
    EXPECT_THROW(json::requireDouble(doc, "b"), json::TypeError);
    EXPECT_THROW(json::requireBool(doc, "i"), json::TypeError);
    EXPECT_THROW(json::requireString(doc, "i"), json::TypeError);
    EXPECT_THROW(json::requireString(doc, "absent"), json::TypeError);
    EXPECT_FALSE(json::optionalString(doc, "absent").has_value());
    EXPECT_FALSE(json::optionalString(doc, "n").has_value());
    EXPECT_THROW(json::optionalString(doc, "i"), json::TypeError);
    EXPECT_THROW(json::parse("{"), json::TypeError);
    EXPECT_FALSE(json::tryParse("[1,").has_value());
}

TEST(Json, PrettyPrintingSortsKeys)
{
    auto doc = json::parse(R"({"zeta": 1, "alpha": {"b": 2, "a": 1}})");
    EXPECT_EQ(json::prettyPrinted(doc), "{\n  \"alpha\": {\n    \"a\": 1,\n    \"b\": 2\n  },\n  \"zeta\": 1\n}");
}

TEST(DefaultsStore, WritesThroughAndSeesChangesMadeOnDisk)
{
    DefaultsStore store("TestDomain");
    EXPECT_FALSE(store.string("key").has_value());
    ASSERT_TRUE(store.set("key", "value"));
    ASSERT_TRUE(store.set("flag", true));
    EXPECT_EQ(store.string("key"), "value");
    EXPECT_EQ(store.boolean("flag"), true);
    EXPECT_FALSE(store.integer("key").has_value()); // a text is not an integer

    DefaultsStore other("TestDomain");
    EXPECT_EQ(other.string("key"), "value");

    // Another process rewrites the file: the next read sees it.
    atomicfile::write(store.filePath(), R"({"key": "changed elsewhere"})");
    EXPECT_EQ(store.string("key"), "changed elsewhere");
    EXPECT_FALSE(store.boolean("flag").has_value());

    ASSERT_TRUE(store.remove("key"));
    EXPECT_FALSE(other.string("key").has_value());

    struct stat info{};
    ASSERT_EQ(stat(store.filePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

TEST(DefaultsStore, DamagedFileReadsAsEmpty)
{
    DefaultsStore store("Damaged");
    paths::createDirectories(paths::makerConfigFolder());
    atomicfile::write(store.filePath(), "not json");
    EXPECT_FALSE(store.string("anything").has_value());
    EXPECT_TRUE(store.set("anything", 1));
    EXPECT_EQ(store.integer("anything"), 1);
}

TEST(DefaultsStore, AnUnreadableFileIsKeptAsideBeforeTheFirstSave)
{
    struct Case {
        const char* domain;
        std::string contents;
        off_t sparseSize; // grown with holes past the reader's limit when not 0
    };
    const Case cases[] = {
        {"KeptNotJson", R"({"language": "tr", "broken)", 0},
        {"KeptArray", R"(["language", "tr"])", 0},
        {"KeptOversized", R"({"language": "tr"})", off_t{65} * 1024 * 1024},
    };
    for (const Case& c : cases) {
        DefaultsStore store(c.domain);
        ASSERT_TRUE(paths::createDirectories(paths::makerConfigFolder()));
        atomicfile::write(store.filePath(), c.contents);
        if (c.sparseSize != 0) {
            ASSERT_EQ(::truncate(store.filePath().c_str(), c.sparseSize), 0);
        }
        EXPECT_FALSE(store.string("language").has_value()) << c.domain;
        ASSERT_TRUE(store.set("pane", 2)) << c.domain;

        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(paths::makerConfigFolder())) {
            if (entry.path().filename().string().starts_with(std::string(c.domain) + ".json.corrupt-")) {
                kept.push_back(entry.path().string());
            }
        }
        ASSERT_EQ(kept.size(), 1u) << c.domain;
        struct stat info{};
        ASSERT_EQ(stat(kept[0].c_str(), &info), 0);
        EXPECT_EQ(info.st_size, c.sparseSize != 0 ? c.sparseSize : static_cast<off_t>(c.contents.size())) << c.domain;
        EXPECT_EQ(store.integer("pane"), 2);

        // Only the damaged file is kept: later saves write over a file that reads.
        ASSERT_TRUE(store.set("pane", 3));
        std::size_t keptNow = 0;
        for (const auto& entry : std::filesystem::directory_iterator(paths::makerConfigFolder())) {
            keptNow += entry.path().filename().string().starts_with(std::string(c.domain) + ".json.corrupt-") ? 1 : 0;
        }
        EXPECT_EQ(keptNow, 1u) << c.domain;
        std::filesystem::remove(kept[0]);
    }
}

TEST(NotificationCenter, DeliversToObserversOfTheNameAndAllowsRemovalFromACallback)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    NotificationCenter::Token second = 0;
    center.addObserver("changed", [&](const Notification& n) {
        seen.push_back("first:" + std::any_cast<std::string>(n.object));
        center.removeObserver(second);
    });
    second = center.addObserver("changed", [&](const Notification&) { seen.push_back("second"); });
    center.addObserver("other", [&](const Notification&) { seen.push_back("other"); });

    center.post("changed", std::string("tr"));
    center.post("changed", std::string("de"));
    // The second observer was already collected for the first post; it is gone for the next.
    EXPECT_EQ(seen, (std::vector<std::string>{"first:tr", "second", "first:de"}));
}

TEST(Uuid, UpperCaseVersionFourAndUnique)
{
    const std::string a = uuid::make();
    const std::string b = uuid::make();
    EXPECT_NE(a, b);
    EXPECT_TRUE(uuid::isValid(a));
    EXPECT_EQ(a[14], '4');
    EXPECT_NE(std::string("89AB").find(a[19]), std::string::npos);
    for (char c : a) {
        EXPECT_FALSE(c >= 'a' && c <= 'f') << a;
    }
    EXPECT_FALSE(uuid::isValid("E621E1F8C36C495A93FC0C247A3E6E5F"));
    EXPECT_FALSE(uuid::isValid("G621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
}

TEST(Iso8601, FormatsAndParsesInUtc)
{
    const Date reference{0};
    EXPECT_EQ(iso8601::format(reference), "2001-01-01T00:00:00Z");
    EXPECT_EQ(iso8601::formatWithFractionalSeconds(Date{0.25}), "2001-01-01T00:00:00.250Z");
    EXPECT_EQ(iso8601::format(Date::fromUnixSeconds(0)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(iso8601::format(Date::fromUnixSeconds(951782400)), "2000-02-29T00:00:00Z");
    EXPECT_EQ(iso8601::format(Date::fromUnixSeconds(-1)), "1969-12-31T23:59:59Z");

    struct Case {
        const char* text;
        std::optional<double> unix;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-13T18:23:26Z", 1797186206},
        {"2026-12-13T18:23:26.5Z", 1797186206.5},
        {"2026-12-13T20:23:26+02:00", 1797186206},
        {"2026-12-13T17:23:26-0100", 1797186206},
        {"2001-02-29T00:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-12-13 18:23:26Z", std::nullopt},
        {"2026-12-13T18:23:26", std::nullopt},
        {"2026-12-13T18:23:26.Z", std::nullopt},
        {"2026-12-13T18:23:26Zjunk", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = iso8601::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.unix.has_value()) << c.text;
        if (parsed) {
            EXPECT_DOUBLE_EQ(parsed->unixSeconds(), *c.unix) << c.text;
        }
    }
}

TEST(PercentCodec, EncodesAllButUnreservedAndDecodesStrictly)
{
    EXPECT_EQ(percent::encode("a b&c=d+e/é"), "a%20b%26c%3Dd%2Be%2F%C3%A9");
    EXPECT_EQ(percent::encode("/tmp/a b", "/"), "/tmp/a%20b");
    EXPECT_EQ(percent::encode("100%", "%"), "100%25"); // '%' is always escaped
    EXPECT_EQ(percent::decode("a%20b+c%2f"), "a b+c/");
    std::string withNul("a\0b", 3);
    EXPECT_EQ(percent::decode("a%00b"), withNul);
    for (const char* bad : {"%", "%2", "%zz", "abc%4", "%G0"}) {
        EXPECT_FALSE(percent::decode(bad).has_value()) << bad;
    }
    const std::string everyByte = [] {
        std::string s;
        for (int i = 0; i < 256; ++i) {
            s += static_cast<char>(i);
        }
        return s;
    }();
    EXPECT_EQ(percent::decode(percent::encode(everyByte)), everyByte);
}

TEST(Utf8, ValidatesAndReplacesInvalidSequences)
{
    EXPECT_TRUE(utf8::isValid("Çok güzel şarkı"));
    EXPECT_FALSE(utf8::isValid("\xC3"));
    EXPECT_FALSE(utf8::isValid("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(utf8::isValid("\xC0\xAF"));     // overlong
    EXPECT_EQ(utf8::decodeLossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(utf8::decodeLossy("a\xE2\x82"), "a\xEF\xBF\xBD"); // one truncated sequence, one replacement
    EXPECT_EQ(utf8::trimmed("  \t2.1.0\n"), "2.1.0");
    EXPECT_EQ(utf8::trimmed("\xC2\xA0x\xE3\x80\x80"), "x");
    EXPECT_EQ(utf8::trimmed(" \n "), "");
}
