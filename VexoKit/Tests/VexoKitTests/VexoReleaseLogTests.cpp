/*
 * Checks VexoReleaseLogRecord's JSON-line decoding and encoding, its id and short date, and the
 * language fallback of its localized texts, then VexoReleaseLogReader's loading of release-log
 * files: newest line first, filtered by app name regardless of letter case, with lines that fail
 * to decode skipped. The record helper builds a record with only app, version and timestamp set,
 * and versionsOf reduces loaded records to "app version" strings for comparison. The last test
 * reads the shipped resource file itself and checks that its entries form an unbroken version
 * chain with English and Turkish texts.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/BuildInfo.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/System/VexoReleaseLog.h"

namespace {

using vexo::test::TestDir;

VexoReleaseLogRecord record(const std::string& app, const std::string& toVersion, const std::string& timestamp)
{
    // Every other field keeps its default value.
    VexoReleaseLogRecord made;
    made.app = app;
    made.toVersion = toVersion;
    made.timestamp = timestamp;
    return made;
}

std::vector<std::string> versionsOf(const std::vector<VexoReleaseLogRecord>& records)
{
    // The input order is kept, so comparisons also check the reader's ordering.
    std::vector<std::string> versions;
    for (const auto& r : records) {
        versions.push_back(r.app + " " + r.toVersion);
    }
    return versions;
}

using List = std::vector<std::string>;

} // namespace

TEST(VexoReleaseLogRecord, DecodingTakesDefaultsForMissingOrNullKeys)
{
    // Only app is given, so every other field takes its default.
    const auto minimal = VexoReleaseLogRecord::fromJsonLine(R"({"app":"VexoTresk"})");
    ASSERT_TRUE(minimal.has_value());
    VexoReleaseLogRecord expected;
    expected.app = "VexoTresk";
    EXPECT_EQ(*minimal, expected);
    EXPECT_EQ(minimal->fromVersion, "0.0.0");
    EXPECT_EQ(minimal->toVersion, "1.0.0");
    EXPECT_EQ(minimal->fromBuild, 0);
    EXPECT_EQ(minimal->toBuild, 100);
    EXPECT_EQ(minimal->bumpKind, "patch");
    EXPECT_EQ(minimal->section, "Changed");
    EXPECT_TRUE(minimal->summary.empty() && minimal->details.empty() && minimal->summaryI18n.empty()
                && minimal->detailsI18n.empty() && minimal->gitCommit.empty() && minimal->timestamp.empty());

    // A null value counts as missing and takes the default, and unknown keys are ignored.
    const auto nulls = VexoReleaseLogRecord::fromJsonLine(
        R"({"app":"X","toBuild":null,"details":null,"summary_i18n":null,"bumpKind":"sideways","unknown":[1,2]})");
    ASSERT_TRUE(nulls.has_value());
    EXPECT_EQ(nulls->toBuild, 100);
    EXPECT_EQ(nulls->bumpKind, "sideways"); // stored as given, not checked

    // A full line sets each field; the translation maps use the keys summary_i18n and
    // details_i18n.
    const auto full = VexoReleaseLogRecord::fromJsonLine(
        R"({"timestamp":"2025-03-01T10:00:00Z","app":"VexoTresk","fromVersion":"1.1.9","toVersion":"1.2.0",)"
        R"("fromBuild":33,"toBuild":34,"bumpKind":"minor","section":"Added","summary":"Base","details":["a","b"],)"
        R"("summary_i18n":{"tr":"Taban"},"details_i18n":{"tr":["x"]},"gitCommit":"abc1234"})");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->fromBuild, 33);
    EXPECT_EQ(full->details, (List{"a", "b"}));
    EXPECT_EQ(full->summaryI18n.at("tr"), "Taban");
    EXPECT_EQ(full->detailsI18n.at("tr"), (List{"x"}));
    EXPECT_EQ(full->gitCommit, "abc1234");
}

TEST(VexoReleaseLogRecord, DecodingFailsOnAnyKeyOfTheWrongType)
{
    // Any value of the wrong type rejects the whole line: a quoted number, fraction or boolean for
    // a build, a non-string app, a string or an array with a number or null for details,
    // non-string map values, an array for a map, a top-level array, non-JSON and an empty line.
    const char* lines[] = {
        R"({"app":"X","toBuild":"34"})",
        R"({"app":"X","fromBuild":1.5})",
        R"({"app":"X","fromBuild":true})",
        R"({"app":5})",
        R"({"app":"X","details":"one line"})",
        R"({"app":"X","details":["a",1]})",
        R"({"app":"X","details":["a",null]})",
        R"({"app":"X","summary_i18n":{"en":1}})",
        R"({"app":"X","summary_i18n":["en"]})",
        R"({"app":"X","details_i18n":{"en":"x"}})",
        R"(["app","X"])",
        "not json",
        "",
    };
    for (const char* line : lines) {
        EXPECT_FALSE(VexoReleaseLogRecord::fromJsonLine(line).has_value()) << line;
    }
}

TEST(VexoReleaseLogRecord, IdShortDateAndEncoding)
{
    // id joins timestamp, app, toVersion and toBuild with hyphens.
    VexoReleaseLogRecord r = record("VexoTresk", "1.2.0", "2025-03-01T10:00:00Z");
    r.toBuild = 34;
    EXPECT_EQ(r.id(), "2025-03-01T10:00:00Z-VexoTresk-1.2.0-34");
    // shortDate keeps the date part, and a shorter timestamp such as "2025" comes back whole.
    EXPECT_EQ(r.shortDate(), "2025-03-01");
    EXPECT_EQ(record("A", "1.0.0", "2025").shortDate(), "2025");

    r.summaryI18n["tr"] = "Özet";
    r.detailsI18n["en"] = {"one"};
    // Keys come out in a fixed order with the translation maps last, default fields are written
    // out too, and non-ASCII text stays raw UTF-8.
    const std::string line = r.jsonLine();
    EXPECT_EQ(line, R"({"timestamp":"2025-03-01T10:00:00Z","app":"VexoTresk","fromVersion":"0.0.0",)"
                    R"("toVersion":"1.2.0","fromBuild":0,"toBuild":34,"bumpKind":"patch","section":"Changed",)"
                    R"("summary":"","details":[],"gitCommit":"","summary_i18n":{"tr":"Özet"},)"
                    R"("details_i18n":{"en":["one"]}})");
    // Decoding the encoded line gives back an equal record.
    EXPECT_EQ(VexoReleaseLogRecord::fromJsonLine(line), r);
}

TEST(VexoReleaseLogRecord, LocalizedTextsFallBackThroughParentAndEnglish)
{
    // Fallback order is the language's own text, then its parent (only pt-PT to pt-BR and zh-Hant
    // to zh-Hans), then English, then the base text; an empty string is skipped but blank text
    // counts.
    struct Case {
        const char* name;
        std::map<std::string, std::string> translations;
        VexoLanguage language;
        const char* expected;
    } cases[] = {
        {"parent", {{"pt-BR", "brasileiro"}, {"en", "english"}}, VexoLanguage::ptPT, "brasileiro"},
        {"empty own text", {{"pt-PT", ""}, {"pt-BR", "brasileiro"}, {"en", "english"}}, VexoLanguage::ptPT, "brasileiro"},
        {"own text first", {{"pt-PT", "europeu"}, {"pt-BR", "brasileiro"}}, VexoLanguage::ptPT, "europeu"},
        {"zh-Hant parent", {{"zh-Hans", "简体"}}, VexoLanguage::zhHant, "简体"},
        {"no parent for others", {{"pt-BR", "brasileiro"}}, VexoLanguage::de, "base"},
        {"parent only downwards", {{"pt-PT", "europeu"}}, VexoLanguage::ptBR, "base"},
        {"English fallback", {{"en", "english"}}, VexoLanguage::tr, "english"},
        {"English before base", {{"en", "english"}}, VexoLanguage::en, "english"},
        {"blank counts", {{"tr", "  "}, {"en", "english"}}, VexoLanguage::tr, "  "},
        {"no translations", {}, VexoLanguage::tr, "base"},
    };
    for (const auto& c : cases) {
        VexoReleaseLogRecord r;
        r.summary = "base";
        r.summaryI18n = c.translations;
        r.details = {"base"};
        // Details mirror the summaries, and an empty text becomes an empty list, which is skipped
        // just like an empty summary.
        for (const auto& [tag, text] : c.translations) {
            r.detailsI18n[tag] = text.empty() ? List{} : List{text};
        }
        EXPECT_EQ(r.localizedSummary(c.language), c.expected) << c.name;
        EXPECT_EQ(r.localizedDetails(c.language), List{c.expected}) << c.name;
    }

    // With no base text and no translations, both results are empty.
    VexoReleaseLogRecord empty;
    EXPECT_EQ(empty.localizedSummary(VexoLanguage::fr), "");
    EXPECT_TRUE(empty.localizedDetails(VexoLanguage::fr).empty());
}

TEST(VexoReleaseLogReader, LoadsNewestLineFirstSkippingBadLines)
{
    TestDir dir;
    // The valid lines, in file order, are 1.0.0, 1.0.1 and 1.0.2; the line with a quoted toBuild,
    // the broken line and the blank line are dropped, and the rest come back in reverse.
    const std::string path = dir.makeFile(
        "release-log.jsonl",
        record("VexoTresk", "1.0.0", "2025-09-01T00:00:00Z").jsonLine() + "\n"
            + R"({"app":"VexoTresk","toVersion":"9.9.9","toBuild":"34"})" "\n"
            + "{broken\n"
            + "\n"
            + record("VexoTresk", "1.0.1", "2024-01-01T00:00:00Z").jsonLine() + "\n"
            + record("VexoTresk", "1.0.2", "2025-01-01T00:00:00Z").jsonLine());
    // File order decides, whatever the timestamps say.
    EXPECT_EQ(versionsOf(VexoReleaseLogReader::load(path, "VexoTresk")),
              (List{"VexoTresk 1.0.2", "VexoTresk 1.0.1", "VexoTresk 1.0.0"}));
}

TEST(VexoReleaseLogReader, FiltersByApplicationIgnoringLetterCase)
{
    TestDir dir;
    const std::string path = dir.makeFile(
        "release-log.jsonl",
        record("VexoTresk", "1.0.0", "t").jsonLine() + "\n" + record("VexoNote", "2.0.0", "t").jsonLine() + "\n"
            + record("vexotresk", "1.0.1", "t").jsonLine() + "\n" + record("ÇAĞ", "3.0.0", "t").jsonLine() + "\n");
    // Matching is on the whole name and ignores case beyond ASCII too (çağ finds ÇAĞ); a prefix
    // such as Vexo matches nothing, and no app returns every record, newest first.
    struct Case {
        std::optional<std::string> app;
        List expected;
    } cases[] = {
        {"VexoTresk", {"vexotresk 1.0.1", "VexoTresk 1.0.0"}},
        {"VEXOTRESK", {"vexotresk 1.0.1", "VexoTresk 1.0.0"}},
        {"vExOtReSk", {"vexotresk 1.0.1", "VexoTresk 1.0.0"}},
        {"vexonote", {"VexoNote 2.0.0"}},
        {"çağ", {"ÇAĞ 3.0.0"}},
        {"Vexo", {}},
        {std::nullopt, {"ÇAĞ 3.0.0", "vexotresk 1.0.1", "VexoNote 2.0.0", "VexoTresk 1.0.0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(versionsOf(VexoReleaseLogReader::load(path, c.app)), c.expected) << c.app.value_or("(all)");
    }
}

TEST(VexoReleaseLogReader, UnreadableFilesGiveNothingAndCrLfLinesStillLoad)
{
    TestDir dir;
    struct Case {
        const char* name;
        std::string path;
        std::size_t expected;
    } cases[] = {
        {"missing", dir / "missing.jsonl", 0},
        {"empty", dir.makeFile("empty.jsonl", ""), 0},
        {"folder", dir.makeFolder("folder.jsonl"), 0},
        {"not UTF-8", dir.makeFile("latin1.jsonl", record("A", "1.0.0", "t").jsonLine() + "\n{\"app\":\"\xE7\"}\n"), 0},
        {"CR LF", dir.makeFile("crlf.jsonl", record("A", "1.0.0", "t").jsonLine() + "\r\n"
                                                 + record("A", "1.0.1", "t").jsonLine() + "\r\n"), 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoReleaseLogReader::load(c.path, std::nullopt).size(), c.expected) << c.name;
    }
}

TEST(VexoReleaseLogReader, LoadBundledReadsTheBundlesResource)
{
    TestDir dir;
    dir.makeFile("with/release-log.jsonl", record("VexoTresk", "1.0.3", "t").jsonLine() + "\n");
    dir.makeFolder("without");

    vexo::Bundle withResource;
    withResource.resourceDirectory = dir / "with";
    vexo::Bundle withoutResource;
    withoutResource.resourceDirectory = dir / "without";
    const vexo::Bundle noResourceFolder;

    // loadBundled reads release-log.jsonl from the bundle's resource folder and filters the app
    // regardless of case; a missing file, or a bundle with no resource folder, gives an empty
    // list.
    EXPECT_EQ(versionsOf(VexoReleaseLogReader::loadBundled("vexotresk", withResource)), (List{"VexoTresk 1.0.3"}));
    EXPECT_TRUE(VexoReleaseLogReader::loadBundled("VexoNote", withResource).empty());
    EXPECT_TRUE(VexoReleaseLogReader::loadBundled("VexoTresk", withoutResource).empty());
    EXPECT_TRUE(VexoReleaseLogReader::loadBundled(std::nullopt, noResourceFolder).empty());
}

TEST(VexoReleaseLogReader, ShippedHistoryIsACompleteChainWithEnglishAndTurkishTexts)
{
    // Reads the real shipped file both through the reader and as raw text.
    const auto records = VexoReleaseLogReader::loadBundled("VexoTresk", vexo::Bundle::main());
    const auto text = vexo::atomicfile::read(vexo::paths::join(vexo::buildinfo::resourcesDirectory(),
                                                               VexoReleaseLogReader::kResourceName));
    ASSERT_TRUE(text.has_value());
    // Counts lines ending in a newline; equality with the record count means every line decodes
    // and belongs to VexoTresk, which also requires the file to end in a newline.
    std::size_t lines = 0;
    for (char c : *text) {
        lines += c == '\n' ? 1 : 0;
    }
    ASSERT_EQ(records.size(), lines) << "every shipped line decodes and belongs to VexoTresk";
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().toVersion, "1.0.7");
    EXPECT_EQ(records.back().toVersion, "1.0.0");
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        EXPECT_FALSE(r.localizedSummary(VexoLanguage::en).empty()) << r.id();
        // The Turkish summary must differ from the English one, so it cannot be the English
        // fallback, and both languages must have the same number of details.
        EXPECT_NE(r.localizedSummary(VexoLanguage::tr), r.localizedSummary(VexoLanguage::en)) << r.id();
        EXPECT_EQ(r.localizedDetails(VexoLanguage::tr).size(), r.localizedDetails(VexoLanguage::en).size()) << r.id();
        // Records run newest first, so records[i + 1] is the release before records[i]: its
        // toVersion and toBuild must equal this record's from values, and its timestamp must sort
        // lower as a string.
        if (i + 1 < records.size()) {
            const auto& previous = records[i + 1];
            EXPECT_EQ(r.fromVersion, previous.toVersion) << r.id();
            EXPECT_EQ(r.fromBuild, previous.toBuild) << r.id();
            EXPECT_LT(previous.timestamp, r.timestamp) << r.id();
        }
    }
}
