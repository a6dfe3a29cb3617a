/*
 * Checks the diff model types on their own, with no file system, through small helpers that build
 * items and reports from fixed values. It pins the raw-value round trip and the case order of the
 * two enums, and their English and Turkish labels along with the override lookup. It also covers
 * the per-status counts a report derives from its items, and equality of items, reports and sync
 * results.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LabelOverrides.h"
#include "VexoTreskCore/Models/DiffModels.h"

namespace {

DirectoryDiffItem item(const std::string& relativePath, DiffItemStatus status)
{
    return DirectoryDiffItem(relativePath, false, "/left/" + relativePath, "/right/" + relativePath, 1, 2,
                             vexo::Date{1.0}, vexo::Date{2.0}, status);
}

DirectoryDiffReport report(std::vector<DirectoryDiffItem> items)
{
    // Fixed roots, a 0.25-second duration and a false flag, so two reports built here differ only
    // in their items.
    return DirectoryDiffReport{"/left", "/right", std::move(items), 0.25, false};
}

} // namespace

TEST(DiffItemStatus, RawValuesAndOrder)
{
    // Pins the order allCases returns; reordering the enum's cases changes this list and fails the
    // test.
    EXPECT_EQ(allCases<DiffItemStatus>(),
              (std::vector<DiffItemStatus>{DiffItemStatus::onlyLeft, DiffItemStatus::onlyRight,
                                           DiffItemStatus::newerLeft, DiffItemStatus::newerRight,
                                           DiffItemStatus::differentContent, DiffItemStatus::identical}));
    for (DiffItemStatus status : allCases<DiffItemStatus>()) {
        EXPECT_EQ(fromRawValue<DiffItemStatus>(rawValue(status)), status);
    }
    // Raw values match exactly: another letter case, a partial word, a leading space and the empty
    // string all give nullopt.
    for (const char* wrong : {"OnlyLeft", "onlyleft", "Identical", "different", " identical", ""}) {
        EXPECT_FALSE(fromRawValue<DiffItemStatus>(wrong).has_value()) << wrong;
    }
}

TEST(DirectorySyncMode, RawValuesAndOrder)
{
    EXPECT_EQ(allCases<DirectorySyncMode>(),
              (std::vector<DirectorySyncMode>{DirectorySyncMode::leftToRight, DirectorySyncMode::rightToLeft,
                                              DirectorySyncMode::twoWayNewest,
                                              DirectorySyncMode::mirrorLeftToRight}));
    for (DirectorySyncMode mode : allCases<DirectorySyncMode>()) {
        // For sync modes the id is the raw value itself.
        EXPECT_EQ(id(mode), rawValue(mode));
        EXPECT_EQ(fromRawValue<DirectorySyncMode>(rawValue(mode)), mode);
    }
    // A trailing space is enough to reject a raw value.
    for (const char* wrong : {"LeftToRight", "mirror", "twoWayNewest "}) {
        EXPECT_FALSE(fromRawValue<DirectorySyncMode>(wrong).has_value()) << wrong;
    }
}

TEST(DiffLabels, TextsAndLookup)
{
    EXPECT_EQ(label(DiffItemStatus::differentContent, VexoLanguage::en), "Different");
    EXPECT_EQ(label(DiffItemStatus::differentContent, VexoLanguage::tr), "Farklı İçerik");
    EXPECT_EQ(label(DiffItemStatus::identical, VexoLanguage::tr), "Aynı");
    EXPECT_EQ(label(DirectorySyncMode::leftToRight, VexoLanguage::en), "Sync Left \u2192 Right");
    EXPECT_EQ(label(DirectorySyncMode::mirrorLeftToRight, VexoLanguage::tr),
              "Aynala Sol \u2192 Sağ (Fazlaları Çöp'e At)");

    // Every status and mode goes through the lookup.
    LabelOverrides overrides({{"Only Right", "Nur rechts"}, {"Two-Way (Keep Newer)", "Beidseitig"}});
    // The overrides are keyed by the English label text, so a German lookup of onlyRight and
    // twoWayNewest returns the mapped words.
    EXPECT_EQ(label(DiffItemStatus::onlyRight, VexoLanguage::de), "Nur rechts");
    EXPECT_EQ(label(DirectorySyncMode::twoWayNewest, VexoLanguage::de), "Beidseitig");
}

TEST(DirectoryDiffReport, CountsDerivedFromItems)
{
    struct Case {
        const char* what;
        std::vector<DiffItemStatus> statuses;
        // Expected counts for each of the four buckets the report derives.
        std::int64_t onlyLeft, onlyRight, changed, identical;
    };
    // The changed count gathers newerLeft, newerRight and differentContent, so "one of each" gives
    // 1, 1, 3, 1 from six items.
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, 0},
        {"one of each",
         {DiffItemStatus::onlyLeft, DiffItemStatus::onlyRight, DiffItemStatus::newerLeft, DiffItemStatus::newerRight,
          DiffItemStatus::differentContent, DiffItemStatus::identical},
         1, 1, 3, 1},
        {"all changed", {DiffItemStatus::newerRight, DiffItemStatus::newerRight, DiffItemStatus::differentContent}, 0,
         0, 3, 0},
        {"only sides", {DiffItemStatus::onlyLeft, DiffItemStatus::onlyLeft, DiffItemStatus::onlyRight}, 2, 1, 0, 0},
        {"identical", {DiffItemStatus::identical, DiffItemStatus::identical}, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        std::vector<DirectoryDiffItem> items;
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            // Paths f0, f1, … keep each item distinct.
            items.push_back(item("f" + std::to_string(i), c.statuses[i]));
        }
        const DirectoryDiffReport r = report(items);
        EXPECT_EQ(r.onlyLeftCount(), c.onlyLeft) << c.what;
        EXPECT_EQ(r.onlyRightCount(), c.onlyRight) << c.what;
        EXPECT_EQ(r.changedCount(), c.changed) << c.what;
        EXPECT_EQ(r.identicalCount(), c.identical) << c.what;
        // The four counts partition the items: every status falls in exactly one bucket, so they
        // always sum to the item count, zero for the empty case.
        EXPECT_EQ(r.onlyLeftCount() + r.onlyRightCount() + r.changedCount() + r.identicalCount(),
                  static_cast<std::int64_t>(items.size()))
            << c.what;
    }
}

TEST(DirectoryDiffItem, IdentityAndEquality)
{
    const std::string path = "sub/caf\xE9.txt";
    const DirectoryDiffItem leftOnly(path, true, "/l/" + path, std::nullopt, 0, std::nullopt, std::nullopt,
                                     std::nullopt, DiffItemStatus::onlyLeft);
    const DirectoryDiffItem both = item(path, DiffItemStatus::newerRight);
    // id is the relative path unchanged, so items for the same path share an id even when their
    // sides and status differ.
    EXPECT_EQ(leftOnly.id(), path);
    EXPECT_EQ(leftOnly.id(), both.id());
    // Equality compares every field, not just the id.
    EXPECT_NE(leftOnly, both);
    EXPECT_EQ(both, item(path, DiffItemStatus::newerRight));
    EXPECT_NE(both, item(path, DiffItemStatus::newerLeft));
    // A one-sided item keeps nullopt for the absent side's URL and the given path for the other.
    EXPECT_FALSE(leftOnly.rightURL().has_value());
    EXPECT_EQ(leftOnly.leftURL(), "/l/" + path);

    // Items are compared in order.
    const DirectoryDiffItem a = item("a", DiffItemStatus::identical);
    const DirectoryDiffItem b = item("b", DiffItemStatus::identical);
    EXPECT_EQ(report({a, b}), report({a, b}));
    // Swapping a and b makes the reports unequal even though every count matches.
    EXPECT_NE(report({a, b}), report({b, a}));
}

TEST(DirectorySyncResult, Equality)
{
    const DirectorySyncResult result{2, 1, 0, {"a.txt: Permission denied"}};
    // Equality covers the three counts and the error list alike; changing one count or emptying
    // the errors breaks it.
    EXPECT_EQ(result, (DirectorySyncResult{2, 1, 0, {"a.txt: Permission denied"}}));
    EXPECT_NE(result, (DirectorySyncResult{2, 1, 1, {"a.txt: Permission denied"}}));
    EXPECT_NE(result, (DirectorySyncResult{2, 1, 0, {}}));
}
