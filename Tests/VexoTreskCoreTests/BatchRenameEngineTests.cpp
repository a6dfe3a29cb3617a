/*
 * Checks the batch rename engine, from pure name computation through to renames on disk.
 * applyCaseTransform and splitWords are checked as static functions. computeName is driven with
 * rules built from plainRule and with FileEntry values made by entry. preview is checked against
 * real folders from TestDir for conflicts and invalid names. apply is checked on preview rows,
 * with failures caused by files created late, missing sources or a fault point hook; each apply
 * test then asserts which names the folder holds and what each file contains.
 */
#include "VexoTreskCore/Engine/BatchRenameEngine.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CrashTestSupport.h"
#include "FileOperationsTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace {

using vexo::test::TestDir;

// Rule in which every field is neutral: no find text, no affixes, template off, case unchanged,
// counter starting at 1 with step 1 and padding 1. Each case then changes only the fields it
// tests, so any difference in output comes from that change.
BatchRenameRule plainRule()
{
    return BatchRenameRule{
        .findText = "",
        .replaceText = "",
        .useRegex = false,
        .caseSensitive = false,
        .prefix = "",
        .suffix = "",
        .templatePattern = "",
        .useTemplate = false,
        .caseMode = BatchRenameCaseMode::unchanged,
        .counterStart = 1,
        .counterStep = 1,
        .counterPadding = 1,
        .includeExtension = false,
        .newExtension = "",
    };
}

// Builds an entry whose name is the text after the last slash, so "/d/Holiday/a.txt" gives
// "a.txt". fileExtension stays empty, so the cases below expect the engine to split the extension
// from the name itself. modified is in seconds since the vexo reference date and becomes
// modifiedAt; without it the entry has no date.
FileEntry entry(const std::string& url, bool folder = false, std::optional<double> modified = std::nullopt)
{
    // If url has no slash, rfind returns npos, and npos + 1 wraps to 0, so the whole url becomes
    // the name.
    const std::string name = url.substr(url.rfind('/') + 1);
    return FileEntry(FileEntry::Members{
        .id = std::nullopt,
        .url = url,
        .name = name,
        .fileExtension = "",
        .isDirectory = folder,
        .isPackage = false,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = false,
        .sizeBytes = 0,
        .calculatedFolderBytes = std::nullopt,
        .modifiedAt = modified ? std::optional<vexo::Date>(vexo::Date{*modified}) : std::nullopt,
        .createdAt = std::nullopt,
        .kindDescription = "",
        .posixPermissions = 0644,
        .finderTags = {},
        .hasQuarantine = false,
        .gitStatus = GitFileStatus::clean,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

// Collects each row's proposedName in row order, so a whole preview can be compared with one
// vector.
std::vector<std::string> proposedNames(const std::vector<BatchRenamePreviewItem>& rows)
{
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.push_back(row.proposedName());
    }
    return names;
}

// Fixed reference date passed to preview and dateText, so {today} and the date checks do not
// depend on the clock.
const vexo::Date kReference = vexo::Date::fromUnixSeconds(1700000000);

// Casing is expected to follow Turkish rules: dotless and dotted i map to each other, so "FILE"
// lowers to "fıle" and "file" uppers to "FİLE". Snake case keeps a capital run such as "HTMLFile"
// as one word. Camel case returns input with no letters ("...") unchanged. asciiSlug turns marked
// Latin letters and ß into ASCII, drops other scripts and punctuation, joins words with hyphens,
// and may return an empty string.
TEST(BatchRenameCaseTransform, EveryModeIncludingTurkishCasingAndSlugs)
{
    struct Case {
        std::string input;
        BatchRenameCaseMode mode;
        std::string expected;
    } cases[] = {
        {"Keep Me", BatchRenameCaseMode::unchanged, "Keep Me"},
        {"FILE", BatchRenameCaseMode::lowercase, "fıle"},
        {"İSTANBUL", BatchRenameCaseMode::lowercase, "istanbul"},
        {"file", BatchRenameCaseMode::uppercase, "FİLE"},
        {"ılık", BatchRenameCaseMode::uppercase, "ILIK"},
        {"hello wORLD", BatchRenameCaseMode::titleCase, "Hello World"},
        {"myFileName.v2", BatchRenameCaseMode::snakeCase, "my_file_name_v2"},
        {"My File-name", BatchRenameCaseMode::kebabCase, "my-file-name"},
        {"HTMLFile", BatchRenameCaseMode::snakeCase, "htmlfile"},
        {"my file_NAME", BatchRenameCaseMode::camelCase, "myFileName"},
        {"...", BatchRenameCaseMode::camelCase, "..."},
        {"Çok Güzel Şarkı", BatchRenameCaseMode::asciiSlug, "cok-guzel-sarki"},
        {"Résumé (final)", BatchRenameCaseMode::asciiSlug, "resume-final"},
        {"!!!", BatchRenameCaseMode::asciiSlug, ""},
        {"ĞÖÜİı straße", BatchRenameCaseMode::asciiSlug, "gouii-strasse"},
        {"Привет 42", BatchRenameCaseMode::asciiSlug, "42"},
    };
    for (const auto& c : cases) {
        // The mode's raw value is streamed on failure so the failing case can be identified.
        EXPECT_EQ(BatchRenameEngine::applyCaseTransform(c.input, c.mode), c.expected)
            << c.input << " / " << rawValue(c.mode);
    }
}

// Words break at spaces, underscores, hyphens and dots, and before a capital that follows a
// lowercase letter. Digits stay inside their word, so "fileName2Go" gives "file" and "Name2Go". A
// capital after another capital starts no word, so "HTMLFile" stays whole. Input that is empty or
// made only of separators gives no words.
TEST(BatchRenameSplitWords, SeparatorsAndLowerToUpperSteps)
{
    struct Case {
        std::string input;
        std::vector<std::string> expected;
    } cases[] = {
        {"fileName2Go", {"file", "Name2Go"}},
        {"HTMLFile", {"HTMLFile"}},
        {"a__b-c.d e", {"a", "b", "c", "d", "e"}},
        {"çokGüzel", {"çok", "Güzel"}},
        {"", {}},
        {" - ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatchRenameEngine::splitWords(c.input), c.expected) << c.input;
    }
}

TEST(BatchRenameComputeName, RuleFieldsTogether)
{
    // Applies one edit to a copy of plainRule, so each case lists only the fields it sets.
    auto rule = [](auto change) {
        BatchRenameRule r = plainRule();
        change(r);
        return r;
    };
    // The cases expect these rules: counterStep 0 counts as 1 (start 5, index 2 gives 5 + 2 × 1 =
    // 7); counterPadding is raised to 1 and capped at 8; an empty templatePattern turns the
    // template off; newExtension loses its spaces and dots; and the extension is split at the last
    // dot.
    struct Case {
        std::string what;
        FileEntry item;
        BatchRenameRule rule;
        // Position of the item in the batch; the counter is counterStart plus index times the
        // step, so with padding 3 index 1 gives "002".
        std::int64_t index;
        std::string expected;
    } cases[] = {
        {"plain find ignores case", entry("/d/Hello hello.txt"),
         rule([](auto& r) { r.findText = "HELLO"; r.replaceText = "bye"; }), 0, "bye bye.txt"},
        {"plain find with case", entry("/d/Hello hello.txt"),
         rule([](auto& r) { r.findText = "hello"; r.replaceText = "$1"; r.caseSensitive = true; }), 0,
         "Hello $1.txt"},
        {"regex with groups", entry("/d/IMG_2024_07.jpg"),
         rule([](auto& r) { r.findText = "img_(\\d+)_(\\d+)"; r.replaceText = "$2-$1"; r.useRegex = true; }), 0,
         "07-2024.jpg"},
        {"regex that does not compile keeps the name", entry("/d/a(b.txt"),
         rule([](auto& r) { r.findText = "a(b"; r.replaceText = "x"; r.useRegex = true; }), 0, "a(b.txt"},
        {"prefix and suffix before the extension", entry("/d/photo.jpg"),
         rule([](auto& r) { r.prefix = "p_"; r.suffix = "_s"; }), 0, "p_photo_s.jpg"},
        {"template padding 3, first", entry("/d/beach.jpg"),
         rule([](auto& r) { r.useTemplate = true; r.templatePattern = "{name}-{n}"; r.counterPadding = 3; }), 0,
         "beach-001.jpg"},
        {"template padding 3, second", entry("/d/city.jpg"),
         rule([](auto& r) { r.useTemplate = true; r.templatePattern = "{name}-{n}"; r.counterPadding = 3; }), 1,
         "city-002.jpg"},
        {"step 0 counts as 1", entry("/d/a.txt"),
         rule([](auto& r) { r.useTemplate = true; r.templatePattern = "{n}"; r.counterStart = 5; r.counterStep = 0; }),
         2, "7.txt"},
        {"padding 0 gives one digit", entry("/d/a.txt"),
         rule([](auto& r) { r.useTemplate = true; r.templatePattern = "{n}"; r.counterPadding = 0; }), 0, "1.txt"},
        {"padding 12 gives eight", entry("/d/a.txt"),
         rule([](auto& r) { r.useTemplate = true; r.templatePattern = "{n}"; r.counterPadding = 12; }), 0,
         "00000001.txt"},
        {"negative counter keeps its sign in the width", entry("/d/a.txt"),
         rule([](auto& r) {
             // Padding 4 counts the minus sign, so -5 becomes "-005", four characters in all.
             r.useTemplate = true; r.templatePattern = "{n}"; r.counterStart = -5; r.counterPadding = 4;
         }), 0, "-005.txt"},
        {"template ignores find, prefix and suffix", entry("/d/a.txt"),
         rule([](auto& r) {
             // With a template active, findText and prefix have no effect. {ext} is the extension
             // without its dot, and the original extension is still appended after the template.
             r.useTemplate = true; r.templatePattern = "{ext}_{name}"; r.findText = "a"; r.replaceText = "b";
             r.prefix = "P";
         }), 0, "txt_a.txt"},
        {"empty template is no template", entry("/d/a.txt"),
         rule([](auto& r) { r.useTemplate = true; r.prefix = "P"; }), 0, "Pa.txt"},
        {"include extension without {ext} drops it", entry("/d/a.txt"),
         rule([](auto& r) { r.useTemplate = true; r.templatePattern = "{name}"; r.includeExtension = true; }), 0,
         "a"},
        {"include extension lowercases the whole name", entry("/d/photo.JPG"),
         rule([](auto& r) { r.includeExtension = true; r.caseMode = BatchRenameCaseMode::lowercase; }), 0,
         "photo.jpg"},
        {"new extension trimmed", entry("/d/a.txt"), rule([](auto& r) { r.newExtension = " .md. "; }), 0, "a.md"},
        {"folder keeps its dotted name, no new extension", entry("/d/My.Bundle", true),
         rule([](auto& r) {
             // A folder has no extension part, so {ext} is empty, the dots stay in {name} and
             // newExtension is not added.
             r.useTemplate = true; r.templatePattern = "{name}[{ext}]"; r.newExtension = "zip";
         }), 0, "My.Bundle[]"},
        {"double extension splits at the last dot", entry("/d/archive.tar.gz"),
         rule([](auto& r) { r.suffix = "-1"; }), 0, "archive.tar-1.gz"},
        {"empty slug keeps the extension", entry("/d/!!!.txt"),
         rule([](auto& r) { r.caseMode = BatchRenameCaseMode::asciiSlug; }), 0, ".txt"},
        {"parent token", entry("/d/Holiday/a.txt"),
         rule([](auto& r) { r.useTemplate = true; r.templatePattern = "{parent}-{name}"; }), 0, "Holiday-a.txt"},
    };
    // Every case passes "2024-01-02" as today's text; no pattern here uses {today}, so that text
    // shows up in no expected name.
    for (const auto& c : cases) {
        EXPECT_EQ(BatchRenameEngine::computeName(c.item, c.index, c.rule, "2024-01-02"), c.expected) << c.what;
    }
}

TEST(BatchRenameComputeName, DateTokensUseTheItemDateOrTheReferenceDate)
{
    // {parent} is the name of the containing folder, {date} comes from the item's modifiedAt and
    // {today} from the text passed to computeName.
    BatchRenameRule rule = plainRule();
    rule.useTemplate = true;
    rule.templatePattern = "{parent}_{date}_{today}";
    // Only the shape is checked: four-digit year, then two-digit month and day, with no particular
    // day required.
    const std::string today = BatchRenameEngine::dateText(kReference);
    EXPECT_TRUE(std::regex_match(today, std::regex("\\d{4}-\\d{2}-\\d{2}"))) << today;

    // With no modification date, {date} is expected to fall back to the passed text as well,
    // giving "d_" + today + "_" + today + ".txt".
    EXPECT_EQ(BatchRenameEngine::computeName(entry("/d/x.txt"), 0, rule, today), "d_" + today + "_" + today + ".txt");
    // Going back 400 days lands on a different calendar day in any time zone, so {date} and
    // {today} can be told apart.
    const vexo::Date older = kReference.addingSeconds(-400 * 86400.0);
    // secondsSinceReferenceDate is the unit that entry expects for its modified argument.
    EXPECT_EQ(BatchRenameEngine::computeName(entry("/d/x.txt", false, older.secondsSinceReferenceDate), 0, rule, today),
              "d_" + BatchRenameEngine::dateText(older) + "_" + today + ".txt");
}

TEST(BatchRenamePreview, ConflictsAreCheckedAsTheFileSystemComparesNames)
{
    // one/a.txt and one/A.txt are created as two files, and the expected results rely on that:
    // renaming a to A must find the existing A.txt.
    TestDir dir;
    dir.makeFile("one/a.txt");
    dir.makeFile("one/A.txt");
    dir.makeFile("one/b.txt");
    dir.makeFile("one/taken.txt");
    dir.makeFile("two/b.txt");
    // The link's target does not exist, so the conflict expected for "dangling" can only come from
    // the link entry itself.
    dir.makeSymlink("two/dangling.txt", "nowhere");

    BatchRenameRule rule = plainRule();
    // With caseSensitive set and the anchors ^b$, the regex matches only the exact base name
    // without its extension, so each case turns one file into its replacement plus ".txt".
    rule.useRegex = true;
    rule.caseSensitive = true;
    // Each item names its own target through the regex.
    struct Case {
        std::string path;
        std::string find;
        std::string replace;
        std::optional<std::string> reason;
    } cases[] = {
        {"one/a.txt", "^a$", "A", "Already exists in folder"},
        {"one/b.txt", "^b$", "taken", "Already exists in folder"},
        {"two/b.txt", "^b$", "..", std::nullopt}, // ".." + ".txt" is a valid name
        // A link that points nowhere still holds the name.
        {"two/b.txt", "^b$", "dangling", "Already exists in folder"},
    };
    for (const auto& c : cases) {
        rule.findText = c.find;
        rule.replaceText = c.replace;
        // Each case previews a single item, so any conflict comes from the folder, not from
        // another row.
        const auto rows = BatchRenameEngine::preview({entry(dir / c.path)}, rule, kReference);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].conflictReason(), c.reason) << c.path;
        EXPECT_EQ(rows[0].hasConflict(), c.reason.has_value()) << c.path;
    }

    // Names that differ only in case are different names here.
    rule = plainRule();
    // includeExtension makes uppercase reach the extension too, giving "B.TXT". The only entry
    // that differs from it just in case is the item itself, so no conflict is expected.
    rule.includeExtension = true;
    rule.caseMode = BatchRenameCaseMode::uppercase;
    const auto upper = BatchRenameEngine::preview({entry(dir / "one/b.txt")}, rule, kReference);
    EXPECT_FALSE(upper[0].hasConflict());
    EXPECT_EQ(upper[0].proposedName(), "B.TXT");
}

TEST(BatchRenamePreview, InvalidAndDuplicateNamesInTheBatch)
{
    TestDir dir;
    BatchRenameRule rule = plainRule();
    // Template plus includeExtension means the pattern yields the whole name with nothing
    // appended, so each pattern below is the exact target.
    rule.useTemplate = true;
    rule.includeExtension = true;

    // reasons holds one expected conflictReason per path, in row order. A row whose name does not
    // change still claims that name, so /d/a → b and /d/b → b both get the duplicate reason. Equal
    // targets in different folders, or targets that differ only in case, are not duplicates.
    struct Case {
        std::string what;
        std::string pattern;
        std::vector<std::string> paths;
        std::vector<std::optional<std::string>> reasons;
    } cases[] = {
        {"slash", "x/{name}", {"/d/a"}, {"Invalid filename"}},
        {"dot dot", "..", {"/d/a"}, {"Invalid filename"}},
        {"same target twice, one unchanged", "b", {"/d/a", "/d/b"},
         {"Duplicate target name in batch", "Duplicate target name in batch"}},
        {"same name in other folders", "same", {"/d/a", "/e/b"}, {std::nullopt, std::nullopt}},
        {"case-only difference is no duplicate", "{name}", {"/d/x", "/d/X"}, {std::nullopt, std::nullopt}},
        // A directory entry holds at most 255 bytes: a longer name fails on disk, so it is refused here.
        {"256 bytes", "X-" + std::string(254, 'n'), {"/d/a"}, {"Invalid filename"}},
        {"255 bytes", "X-" + std::string(253, 'n'), {"/d/a"}, {std::nullopt}},
        {"256 bytes in two-byte letters", std::string(64, 'x') + [] {
             // 64 ASCII bytes plus 96 two-byte letters make 64 + 192 = 256 bytes but only 160
             // characters, so the limit is expected to be counted in bytes.
             std::string letters;
             for (int i = 0; i < 96; ++i) {
                 letters += "\xC3\xBC"; // ü
             }
             return letters;
         }(), {"/d/a"}, {"Invalid filename"}},
    };
    for (const auto& c : cases) {
        rule.templatePattern = c.pattern;
        std::vector<FileEntry> items;
        for (const auto& path : c.paths) {
            items.push_back(entry(path));
        }
        // The whole list is previewed at once, since duplicates are found across the rows of one
        // batch.
        const auto rows = BatchRenameEngine::preview(items, rule, kReference);
        ASSERT_EQ(rows.size(), c.reasons.size()) << c.what;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].conflictReason(), c.reasons[i]) << c.what << " #" << i;
        }
    }
    // An empty batch gives an empty preview rather than an error.
    EXPECT_TRUE(BatchRenameEngine::preview({}, rule, kReference).empty());
}

TEST(BatchRenameApply, SwapsTwoNamesThroughTemporaryNames)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    dir.makeFile("b.txt", "B");
    // The rows give source URL, current name, proposed name, conflict flag and reason; each
    // targets the other's current name, so neither can move straight.
    const std::vector<BatchRenamePreviewItem> swap = {
        {dir / "a.txt", "a.txt", "b.txt", false, std::nullopt},
        {dir / "b.txt", "b.txt", "a.txt", false, std::nullopt},
    };

    // One URLPair per renamed item, old URL then new URL, in row order.
    const auto pairs = BatchRenameEngine::apply(swap);

    EXPECT_EQ(pairs, (std::vector<URLPair>{{dir / "a.txt", dir / "b.txt"}, {dir / "b.txt", dir / "a.txt"}}));
    EXPECT_EQ(dir.readFile("a.txt"), "B");
    EXPECT_EQ(dir.readFile("b.txt"), "A");
    // After a successful apply, no temporary item may remain in the folder.
    EXPECT_TRUE(fileops_test::temporaryItemsIn(dir.path()).empty());
}

TEST(BatchRenameApply, RotationInsideTheBatchIsNoConflict)
{
    TestDir dir;
    dir.makeFile("1.txt", "one");
    dir.makeFile("2.txt", "two");
    BatchRenameRule rule = plainRule();
    rule.useTemplate = true;
    // counterStart 2 gives 1.txt the target 2.txt, the current name of another item in the same
    // batch. preview must not report that as a conflict, because 2.txt moves on to 3.txt in the
    // same apply.
    rule.templatePattern = "{n}";
    rule.counterStart = 2;
    const auto rows = BatchRenameEngine::preview({entry(dir / "1.txt"), entry(dir / "2.txt")}, rule, kReference);
    EXPECT_EQ(proposedNames(rows), (std::vector<std::string>{"2.txt", "3.txt"}));
    EXPECT_FALSE(rows[0].hasConflict());
    EXPECT_FALSE(rows[1].hasConflict());

    EXPECT_EQ(BatchRenameEngine::apply(rows).size(), 2u);
    EXPECT_EQ(dir.readFile("2.txt"), "one");
    EXPECT_EQ(dir.readFile("3.txt"), "two");
    EXPECT_FALSE(dir.exists("1.txt"));
}

TEST(BatchRenameApply, DuplicateTargetsRefuseTheWholeBatch)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    dir.makeFile("b.txt", "B");
    BatchRenameRule rule = plainRule();
    rule.useRegex = true;
    rule.caseSensitive = true;
    // Both names map to "c", so both rows carry the duplicate conflict. apply must throw
    // FileOperationError before any move, which leaves both files where they were.
    rule.findText = "^a$|^b$";
    rule.replaceText = "c";
    const auto rows = BatchRenameEngine::preview({entry(dir / "a.txt"), entry(dir / "b.txt")}, rule, kReference);
    EXPECT_TRUE(rows[0].hasConflict());
    EXPECT_TRUE(rows[1].hasConflict());
    EXPECT_THROW(BatchRenameEngine::apply(rows), FileOperationError);
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(BatchRenameApply, UnchangedRowsAndRefusedBatchesTouchNothing)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    // A row whose proposed name equals its current name is skipped even when flagged, and
    // contributes nothing to the result.
    const std::vector<BatchRenamePreviewItem> unchanged = {{dir / "a.txt", "a.txt", "a.txt", true, "Invalid filename"}};
    EXPECT_TRUE(BatchRenameEngine::apply(unchanged).empty());

    // A flagged row makes apply throw operationFailed with the row's reason, or "Conflict on "
    // plus the proposed name when there is no reason. A proposed name with a path part, such as
    // "../b.txt", throws invalidName even without a flag.
    struct Case {
        BatchRenamePreviewItem row;
        FileOperationError expected;
    } cases[] = {
        {{dir / "a.txt", "a.txt", "b.txt", true, "Already exists in folder"},
         FileOperationError::operationFailed("Already exists in folder")},
        {{dir / "a.txt", "a.txt", "b.txt", true, std::nullopt}, FileOperationError::operationFailed("Conflict on b.txt")},
        {{dir / "a.txt", "a.txt", "../b.txt", false, std::nullopt}, FileOperationError::invalidName("../b.txt")},
    };
    for (const auto& c : cases) {
        try {
            BatchRenameEngine::apply({c.row});
            ADD_FAILURE() << "no error for " << c.row.proposedName();
        } catch (const FileOperationError& error) {
            EXPECT_EQ(error, c.expected);
        }
    }
    // None of the refused calls may have renamed or created anything.
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"a.txt"}));
}

TEST(BatchRenameApply, PhaseTwoFailureKeepsDoneItemsAndReturnsTheOthers)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    dir.makeFile("b.txt", "B");
    dir.makeFile("c.txt", "C");
    // x, y and z are all free when the rows are built; y.txt appears afterwards, so the move to
    // y.txt fails with file_exists. The expected folder shows a.txt kept as x.txt, b.txt and c.txt
    // under their old names, and no z.txt. TemporaryNamesLeft would mean some item could not be
    // put back.
    const std::vector<BatchRenamePreviewItem> rows = {
        {dir / "a.txt", "a.txt", "x.txt", false, std::nullopt},
        {dir / "b.txt", "b.txt", "y.txt", false, std::nullopt},
        {dir / "c.txt", "c.txt", "z.txt", false, std::nullopt},
    };
    // Taken after the preview: the second move of phase two fails.
    dir.makeFile("y.txt", "taken");

    try {
        BatchRenameEngine::apply(rows);
        ADD_FAILURE() << "no error";
    } catch (const BatchRenameEngine::TemporaryNamesLeft&) {
        ADD_FAILURE() << "every item could go back";
    } catch (const std::system_error& error) {
        // The system error of the failed move reaches the caller, so its code is file_exists.
        EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"b.txt", "c.txt", "x.txt", "y.txt"}));
    EXPECT_EQ(dir.readFile("x.txt"), "A");
    EXPECT_EQ(dir.readFile("b.txt"), "B");
    EXPECT_EQ(dir.readFile("y.txt"), "taken");
}

TEST(BatchRenameApply, AFailureTellsWhichItemsKeepTheirNewNames)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    dir.makeFile("b.txt", "B");
    dir.makeFile("c.txt", "C");
    const std::vector<BatchRenamePreviewItem> rows = {
        {dir / "a.txt", "a.txt", "x.txt", false, std::nullopt},
        {dir / "b.txt", "b.txt", "y.txt", false, std::nullopt},
        {dir / "c.txt", "c.txt", "z.txt", false, std::nullopt},
    };
    dir.makeFile("y.txt", "taken");

    // kept starts with a stale pair to show that apply replaces the vector's contents instead of
    // appending.
    std::vector<URLPair> kept{URLPair{"stale", "stale"}};
    // Passing &kept asks apply to report, even when it throws, which renames stay done.
    EXPECT_THROW(BatchRenameEngine::apply(rows, &kept), std::system_error);
    // Exactly what is under a new name now, so an undo puts back all of it and nothing else.
    EXPECT_EQ(kept, (std::vector<URLPair>{URLPair{dir / "a.txt", dir / "x.txt"}}));
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"b.txt", "c.txt", "x.txt", "y.txt"}));
}

TEST(BatchRenameApply, PhaseOneFailureReturnsEveryStagedItem)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    // gone.txt does not exist, so its move fails. a.txt must end under its old name with no x.txt,
    // whether or not it moved before the failure.
    const std::vector<BatchRenamePreviewItem> rows = {
        {dir / "a.txt", "a.txt", "x.txt", false, std::nullopt},
        {dir / "gone.txt", "gone.txt", "y.txt", false, std::nullopt},
    };
    EXPECT_THROW(BatchRenameEngine::apply(rows), std::system_error);
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"a.txt"}));
}

TEST(BatchRenameApply, AFailedMoveLeavesNoItemUnderATemporaryName)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    dir.makeFile("b.txt", "B");
    // A chain, not a cycle: neither item needs a temporary name, so catching TemporaryNamesLeft
    // below would mean an item was left parked.
    const std::vector<BatchRenamePreviewItem> chain = {
        {dir / "a.txt", "a.txt", "b.txt", false, std::nullopt},
        {dir / "b.txt", "b.txt", "z.txt", false, std::nullopt},
    };
    dir.makeFile("z.txt", "taken");
    // b.txt must make way first and cannot: nothing moves.
    try {
        BatchRenameEngine::apply(chain);
        ADD_FAILURE() << "no error";
    } catch (const BatchRenameEngine::TemporaryNamesLeft&) {
        ADD_FAILURE() << "nothing was to wait under a temporary name";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    // a.txt never moved, so b.txt's move is expected to come before a.txt's and the batch stops at
    // the first failure.
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "z.txt"}));
    EXPECT_EQ(dir.readFile("a.txt"), "A");
    EXPECT_EQ(dir.readFile("b.txt"), "B");
}

TEST(BatchRenameApply, ARotationCaughtHalfwayGoesBack)
{
    TestDir dir;
    dir.makeFile("a.txt", "A");
    dir.makeFile("b.txt", "B");
    dir.makeFile("c.txt", "C");
    dir.makeFile("d.txt", "D");
    // d → e does not depend on the others; a → b → c → a is a cycle, so one item must wait under a
    // temporary name. The hook below fires on the third hit of the "BatchRenameEngine.move" fault
    // point, after which the move that needs c.txt fails with no_such_file_or_directory.
    const std::vector<BatchRenamePreviewItem> rows = {
        {dir / "d.txt", "d.txt", "e.txt", false, std::nullopt},
        {dir / "a.txt", "a.txt", "b.txt", false, std::nullopt},
        {dir / "b.txt", "b.txt", "c.txt", false, std::nullopt},
        {dir / "c.txt", "c.txt", "a.txt", false, std::nullopt},
    };
    {
        // After d.txt's move and a.txt's step aside, c.txt is taken away by someone else.
        crash_test::StepAtPoint intruder("BatchRenameEngine.move", 3,
                                         [&] { ::rename((dir / "c.txt").c_str(), (dir / "elsewhere.txt").c_str()); });
        try {
            BatchRenameEngine::apply(rows);
            ADD_FAILURE() << "no error";
        } catch (const BatchRenameEngine::TemporaryNamesLeft&) {
            ADD_FAILURE() << "a.txt could go back";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        }
    }
    // The move already done outside the cycle stays, so e.txt holds D. a.txt is expected back from
    // its temporary name, and b.txt untouched.
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "e.txt", "elsewhere.txt"}));
    EXPECT_EQ(dir.readFile("a.txt"), "A");
    EXPECT_EQ(dir.readFile("b.txt"), "B");
    EXPECT_EQ(dir.readFile("e.txt"), "D");
}

TEST(BatchRenameApply, OnlySwapsAndRotationsPassThroughTemporaryNames)
{
    TestDir dir;
    for (const char* name : {"1.txt", "2.txt", "x.txt", "y.txt"}) {
        dir.makeFile(name, name);
    }
    // 1 → 2 → 3 is a chain that goes straight if 2.txt moves before 1.txt; x ↔ y is a swap and
    // needs one temporary name.
    const std::vector<BatchRenamePreviewItem> rows = {
        {dir / "1.txt", "1.txt", "2.txt", false, std::nullopt},
        {dir / "2.txt", "2.txt", "3.txt", false, std::nullopt},
        {dir / "x.txt", "x.txt", "y.txt", false, std::nullopt},
        {dir / "y.txt", "y.txt", "x.txt", false, std::nullopt},
    };
    std::vector<std::string> temporaryNamesSeen;
    {
        // Before every move: which items wait under temporary names.
        struct Collector {
            static void reached(const char*)
            {
                for (const auto& name : fileops_test::temporaryItemsIn(folder())) {
                    // Only entries ending in ".tmp" are counted as temporary names.
                    if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") {
                        seen().push_back(name);
                    }
                }
            }
            static std::string& folder()
            {
                static std::string path;
                return path;
            }
            static std::vector<std::string>& seen()
            {
                static std::vector<std::string> names;
                return names;
            }
        };
        Collector::folder() = dir.path();
        Collector::seen().clear();
        // install returns the previous hook, which is restored after apply so later tests run
        // without this collector.
        const auto previous = vexo::faultpoints::install(&Collector::reached);
        BatchRenameEngine::apply(rows);
        vexo::faultpoints::install(previous);
        temporaryNamesSeen = Collector::seen();
    }
    // The same temporary name is seen before several moves, so duplicates are removed before
    // counting.
    std::sort(temporaryNamesSeen.begin(), temporaryNamesSeen.end());
    temporaryNamesSeen.erase(std::unique(temporaryNamesSeen.begin(), temporaryNamesSeen.end()), temporaryNamesSeen.end());
    // The chain 1 → 2 → 3 goes straight; the swap takes one temporary name.
    EXPECT_EQ(temporaryNamesSeen.size(), 1u);
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"2.txt", "3.txt", "x.txt", "y.txt"}));
    EXPECT_EQ(dir.readFile("2.txt"), "1.txt");
    EXPECT_EQ(dir.readFile("3.txt"), "2.txt");
    EXPECT_EQ(dir.readFile("x.txt"), "y.txt");
}

TEST(BatchRenameApply, CaseOnlyRenameFromThePreview)
{
    TestDir dir;
    // photo.JPG → photo.jpg differs only in case. The expected result is one rename and a single
    // directory entry, photo.jpg, with no second file left under the old name.
    dir.makeFile("photo.JPG", "P");
    BatchRenameRule rule = plainRule();
    rule.includeExtension = true;
    rule.caseMode = BatchRenameCaseMode::lowercase;
    const auto rows = BatchRenameEngine::preview({entry(dir / "photo.JPG")}, rule, kReference);
    ASSERT_FALSE(rows[0].hasConflict());
    EXPECT_EQ(BatchRenameEngine::apply(rows), (std::vector<URLPair>{{dir / "photo.JPG", dir / "photo.jpg"}}));
    EXPECT_EQ(fileops_test::namesIn(dir.path()), (std::vector<std::string>{"photo.jpg"}));
}

} // namespace
