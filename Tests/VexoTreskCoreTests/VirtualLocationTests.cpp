/*
 * Tests VirtualLocation, a value with four alternatives (this PC, a local folder, a place inside
 * an archive and a smart group). The tests check its displayed title and path, the folder on disk
 * it maps to, the JSON form it writes and reads back, and its equality and hashing. The fixture
 * pins the language to English before each title test and puts the system language back
 * afterwards. Tests written with plain TEST skip the fixture and check only output that does not
 * depend on the language.
 */
#include "VexoTreskCore/Models/VirtualLocation.h"

#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"

namespace {

using vexo::json::Value;

// Titles follow the language in force; each test states which one.
class VirtualLocationTest : public ::testing::Test {
protected:
    // Setting English first makes titles such as "This PC" compare exactly on any machine,
    // whatever its system language.
    void SetUp() override { VexoLanguages::setCurrent(VexoLanguage::en); }
    // Going back to the system language keeps a language chosen inside one test, such as Turkish
    // below, from leaking into later tests.
    void TearDown() override { VexoLanguages::setFollowSystem(); }
};

TEST_F(VirtualLocationTest, TitlesPathsAndLocalFolders)
{
    // Each row lists a location and the three outputs expected from it; localURL is nullopt for
    // the two alternatives with no folder on disk. Titles use the last path component and ignore a
    // trailing separator. A local display path drops that separator, but an archive inner path
    // keeps it: "docs/sub/" is titled "sub" and still shown as ".../Backup.zip:/docs/sub/". For an
    // archive, the local folder is the one holding the file, e.g. "/Users/a/Backup.zip" gives
    // "/Users/a" and "/Backup.tar.gz" gives "/".
    const struct {
        VirtualLocation location;
        std::string title;
        std::string path;
        std::optional<std::string> localURL;
    } cases[] = {
        {VirtualLocation::thisPC(), "This PC", "This PC", std::nullopt},
        {VirtualLocation::smartGroup(SmartGroupKind::downloads), "Downloads", "smart://downloads", std::nullopt},
        {VirtualLocation::smartGroup(SmartGroupKind::largeFiles), "Large Files (>100 MB)", "smart://largeFiles",
         std::nullopt},
        {VirtualLocation::local("/"), "/", "/", "/"},
        {VirtualLocation::local("/Users/a/Documents"), "Documents", "/Users/a/Documents", "/Users/a/Documents"},
        {VirtualLocation::local("/Users/a/Documents/"), "Documents", "/Users/a/Documents", "/Users/a/Documents/"},
        {VirtualLocation::archive("/Users/a/Backup.zip", ""), "Backup.zip", "/Users/a/Backup.zip:/", "/Users/a"},
        {VirtualLocation::archive("/Users/a/Backup.zip", "docs"), "docs", "/Users/a/Backup.zip:/docs", "/Users/a"},
        {VirtualLocation::archive("/Users/a/Backup.zip", "docs/sub"), "sub", "/Users/a/Backup.zip:/docs/sub",
         "/Users/a"},
        {VirtualLocation::archive("/Users/a/Backup.zip", "docs/sub/"), "sub", "/Users/a/Backup.zip:/docs/sub/",
         "/Users/a"},
        {VirtualLocation::archive("/Backup.tar.gz", ""), "Backup.tar.gz", "/Backup.tar.gz:/", "/"},
        // Names that are not UTF-8 show lossily; the folder on disk keeps its bytes.
        {VirtualLocation::local("/tmp/caf\xE9"), "caf\uFFFD", "/tmp/caf\uFFFD", "/tmp/caf\xE9"},
        {VirtualLocation::archive("/tmp/\xFF/a.zip", "d\xFE"), "d\uFFFD", "/tmp/\uFFFD/a.zip:/d\uFFFD", "/tmp/\xFF"},
    };
    for (const auto& c : cases) {
        // The location's compact JSON is streamed after each expectation, so a failure names the
        // row it came from.
        const std::string described = vexo::json::compact(c.location.toJson());
        EXPECT_EQ(c.location.displayTitle(), c.title) << described;
        EXPECT_EQ(c.location.displayPath(), c.path) << described;
        EXPECT_EQ(c.location.localURL(), c.localURL) << described;
    }
}

TEST_F(VirtualLocationTest, TitlesFollowTheCurrentLanguageButPathsDoNot)
{
    // Only titles are translated; displayPath stays the same in every language, so paths can serve
    // as stable text.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    EXPECT_EQ(VirtualLocation::thisPC().displayTitle(), "Bu Bilgisayar");
    EXPECT_EQ(VirtualLocation::smartGroup(SmartGroupKind::downloads).displayTitle(), "İndirilenler");
    EXPECT_EQ(VirtualLocation::thisPC().displayPath(), "This PC");
    EXPECT_EQ(VirtualLocation::smartGroup(SmartGroupKind::downloads).displayPath(), "smart://downloads");
}

// Each form is one key naming the alternative with an object as its value; local and smartGroup
// put their data under "_0", archive under named fields. A local path becomes a file URL escaped
// byte by byte: space gives %20, '%' gives %25, '#' gives %23 and '?' gives %3F, while ";=&@:"
// stay as they are. Non-ASCII bytes are escaped singly, so "\xFF" gives %FF. The archive inner
// path is stored as plain text, not escaped.
TEST(VirtualLocation, JsonFormRoundTrips)
{
    const struct {
        VirtualLocation location;
        const char* json;
    } cases[] = {
        {VirtualLocation::thisPC(), R"({"thisPC":{}})"},
        {VirtualLocation::local("/Users/a/My Docs"), R"({"local":{"_0":"file:///Users/a/My%20Docs"}})"},
        {VirtualLocation::local("/Users/a/"), R"({"local":{"_0":"file:///Users/a/"}})"},
        {VirtualLocation::local("/a/100%#?;=&@:x"), R"({"local":{"_0":"file:///a/100%25%23%3F;=&@:x"}})"},
        {VirtualLocation::local("/tmp/Şule/\xFF"), R"({"local":{"_0":"file:///tmp/%C5%9Eule/%FF"}})"},
        {VirtualLocation::archive("/Users/a/Backup.zip", ""),
         R"({"archive":{"archiveURL":"file:///Users/a/Backup.zip","innerPath":""}})"},
        {VirtualLocation::archive("/Users/a/Backup.zip", "docs/sub dir"),
         R"({"archive":{"archiveURL":"file:///Users/a/Backup.zip","innerPath":"docs/sub dir"}})"},
        {VirtualLocation::smartGroup(SmartGroupKind::developerRepos), R"({"smartGroup":{"_0":"developerRepos"}})"},
    };
    for (const auto& c : cases) {
        const Value json = c.location.toJson();
        EXPECT_EQ(json.dump(), c.json);
        // Going through dump and parse makes the round trip cover the text form as well as the
        // in-memory Value.
        EXPECT_EQ(VirtualLocation::fromJson(Value::parse(json.dump())), c.location) << c.json;
    }

    // URLs escape every byte; an inner path that is not UTF-8 keeps its bytes in the JSON value.
    const auto raw = VirtualLocation::archive("/tmp/\xFF.zip", "d\xFE/\xC3");
    // Unlike the loop, this reads the Value straight back without dump and parse, so the raw bytes
    // only have to survive inside the Value.
    EXPECT_EQ(VirtualLocation::fromJson(raw.toJson()), raw);
}

// The alternative is chosen by an exact, case-sensitive key: "Local" is ignored like any unknown
// key, so the third row reads as thisPC. Unknown keys at either level are skipped. A local URL may
// name the host "localhost" or use an upper-case scheme. Percent escapes decode to raw bytes, and
// a query or fragment is dropped.
TEST(VirtualLocation, ReadingConsidersOnlyTheFourNamesAndIgnoresExtras)
{
    const struct {
        const char* json;
        VirtualLocation expected;
    } cases[] = {
        {R"({"thisPC":{},"other":1})", VirtualLocation::thisPC()},
        {R"({"thisPC":{"anything":[1,2]}})", VirtualLocation::thisPC()},
        {R"({"Local":{"_0":"file:///x"},"thisPC":{}})", VirtualLocation::thisPC()},
        {R"({"local":{"_0":"file://localhost/srv/a","_1":"ignored"}})", VirtualLocation::local("/srv/a")},
        {R"({"local":{"_0":"FILE:///srv/a"}})", VirtualLocation::local("/srv/a")},
        {R"({"local":{"_0":"file:///srv/%C3%A7a%20b"}})", VirtualLocation::local("/srv/\xC3\xA7" "a b")},
        {R"({"local":{"_0":"file:///srv/a?query#fragment"}})", VirtualLocation::local("/srv/a")},
        {R"({"archive":{"innerPath":"x/y","archiveURL":"file:///a.7z","extra":true}})",
         VirtualLocation::archive("/a.7z", "x/y")},
        {R"({"smartGroup":{"_0":"screenshots","more":null}})", VirtualLocation::smartGroup(SmartGroupKind::screenshots)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualLocation::fromJson(Value::parse(c.json)), c.expected) << c.json;
    }
}

// Every failure here must be a vexo::json::TypeError; any other exception escapes the loop and
// fails the test. The key-count message appears when zero, or more than one, of the four known
// names is present. Unknown or wrongly cased keys do not count, so {"Local":...} alone finds none.
// Other rows cover payloads of the wrong type, a missing field, a scheme other than file, a host
// other than localhost, a bad escape "%zz", a bare path instead of a URL, and a smart group name
// in the wrong case.
TEST(VirtualLocation, MalformedJsonFails)
{
    const std::string keyCount = "Invalid number of keys found, expected one.";
    const struct {
        const char* json;
        std::string message; // exact text; empty when only the failure matters
    } cases[] = {
        {"{}", keyCount},
        {R"({"other":{}})", keyCount},
        {R"({"Local":{"_0":"file:///x"}})", keyCount},
        {R"({"local":{"_0":"file:///x"},"thisPC":{}})", keyCount},
        {R"({"thisPC":{},"local":{"_0":"file:///x"},"archive":{},"smartGroup":{}})", keyCount},
        {"[]", ""},
        {"null", ""},
        {R"("thisPC")", ""},
        {R"({"thisPC":true})", ""},
        {R"({"thisPC":null})", ""},
        {R"({"local":"file:///x"})", ""},
        {R"({"local":{}})", ""},
        {R"({"local":{"_0":5}})", ""},
        {R"({"local":{"_0":null}})", ""},
        {R"({"local":{"_0":"https://example.com/x"}})", ""},
        {R"({"local":{"_0":"file://server/x"}})", ""},
        {R"({"local":{"_0":"file:///x%zz"}})", ""},
        {R"({"local":{"_0":"/x"}})", ""},
        {R"({"archive":{"archiveURL":"file:///a.zip"}})", ""},
        {R"({"archive":{"innerPath":""}})", ""},
        {R"({"archive":{"archiveURL":"file:///a.zip","innerPath":3}})", ""},
        {R"({"archive":{"archiveURL":true,"innerPath":""}})", ""},
        {R"({"smartGroup":{}})", ""},
        {R"({"smartGroup":{"_0":"Downloads"}})", ""},
        {R"({"smartGroup":{"_0":1}})", ""},
        {R"({"smartGroup":"downloads"})", ""},
    };
    for (const auto& c : cases) {
        try {
            const auto location = VirtualLocation::fromJson(Value::parse(c.json));
            // Reaching this line means the input was accepted, so the message shows what it was
            // wrongly read as.
            ADD_FAILURE() << c.json << " was read as " << location.toJson().dump();
        } catch (const vexo::json::TypeError& error) {
            // An empty expected message means only the exception type matters for that row.
            if (!c.message.empty()) {
                EXPECT_EQ(error.what(), c.message) << c.json;
            }
        }
    }
}

// Every ordered pair is compared, so == must hold exactly on the diagonal. The pairs include
// different alternatives holding the same text (local "/a" against archive "/a") and the same
// alternative holding different data.
TEST(VirtualLocation, EqualityAndHashTellAlternativesAndDataApart)
{
    const std::vector<VirtualLocation> distinct = {
        VirtualLocation::thisPC(),
        VirtualLocation::local("/a"),
        VirtualLocation::local("/a/"), // no normalisation: a trailing separator makes another location
        VirtualLocation::local("/b"),
        VirtualLocation::archive("/a", ""),
        VirtualLocation::archive("/a", "x"),
        VirtualLocation::archive("/b", "x"),
        VirtualLocation::smartGroup(SmartGroupKind::downloads),
        VirtualLocation::smartGroup(SmartGroupKind::screenshots),
    };
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        for (std::size_t j = 0; j < distinct.size(); ++j) {
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
        }
    }
    // The set inserts through hash and ==, so all nine entries survive only if no two of them
    // compare equal there.
    std::unordered_set<VirtualLocation> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());
    // Two values built separately must hash the same, or lookups in the set would miss.
    EXPECT_EQ(std::hash<VirtualLocation>{}(VirtualLocation::archive("/a", "x")),
              std::hash<VirtualLocation>{}(VirtualLocation::archive("/a", "x")));
    // A location built from a std::string, not a literal, must still find the stored "/a".
    EXPECT_TRUE(set.contains(VirtualLocation::local(std::string("/a"))));
}

} // namespace
