/*
 * Tests CompiledSearchQuery. It turns a query string either into a list of typed tokens or, when
 * the whole query is wrapped in slashes, into a single regex. matches checks an entry description
 * against it, and matchesTagsAndKind checks a row's tags. The compiling cases show lowercasing,
 * how ext:, tag:, size, type:/is:, glob and path terms are recognised, and when a query counts as
 * targeting a dotfile. The matching cases show that every token must hold for an entry to match.
 * EntryTester carries one compiled query across many entries.
 */
#include "VexoTreskCore/Engine/SearchQuery.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Kind = CompiledSearchQuery::TokenKind::Case;

// Holds one expected token. Only the field for its kind is filled, but the comparison still checks
// the defaults of the other fields.
struct ExpectedToken {
    Kind kind;
    std::string text = {};          // ext, tag, pathSubstring, nameSubstring
    std::int64_t byteCount = 0;     // greaterThan, lessThan
    std::string patternSource = {}; // glob
};

// A token without a compiled pattern compares as an empty source, so non-glob cases leave
// patternSource empty.
bool operator==(const ExpectedToken& expected, const CompiledSearchQuery::TokenKind& token)
{
    return expected.kind == token.kind && expected.text == token.text && expected.byteCount == token.byteCount
        && expected.patternSource == (token.pattern ? token.pattern->source() : std::string());
}

TEST(SearchQueryCompiling, TermsBecomeTokens)
{
    // Worked readings of the table. Dots are trimmed from both ends of ext:, and an empty result
    // gives no token. Sizes are decimal, so 10mb is 10,000,000 and 1.5k is 1,500. A non-numeric or
    // bare > stays a name substring. In an anchored glob regex, ? becomes . and * becomes .*, with
    // [ and . escaped. type:folder and is:dir are not keywords. A slash makes a path term. Quotes,
    // minus and OR carry no meaning.
    const struct Case {
        const char* query;
        std::vector<ExpectedToken> tokens;
        bool dotfile = false;
    } cases[] = {
        {"EXT:.PDF", {{Kind::ext, "pdf"}}},
        {"ext:..tar.gz..", {{Kind::ext, "tar.gz"}}},
        {"ext:", {}},
        {"ext:...", {}},
        {"tag:", {}},
        {">10mb", {{Kind::greaterThan, "", 10'000'000}}},
        {"<1.5k", {{Kind::lessThan, "", 1'500}}},
        {">abc", {{Kind::nameSubstring, ">abc"}}},
        {">", {{Kind::nameSubstring, ">"}}},
        {"*.txt", {{Kind::glob, "", 0, "^.*\\.txt$"}}},
        {"a?c", {{Kind::glob, "", 0, "^a.c$"}}},
        {"[Ab*", {{Kind::glob, "", 0, "^\\[Ab.*$"}}},
        {"type:dir is:folder", {{Kind::onlyFolders}, {Kind::onlyFolders}}},
        {"TYPE:FILE is:file", {{Kind::onlyFiles}, {Kind::onlyFiles}}},
        {"type:folder is:dir", {{Kind::nameSubstring, "type:folder"}, {Kind::nameSubstring, "is:dir"}}},
        {"/", {{Kind::pathSubstring, "/"}}},
        {"Src/Main", {{Kind::pathSubstring, "src/main"}}},
        {".env", {{Kind::nameSubstring, ".env"}}, true},
        {".", {{Kind::nameSubstring, "."}}, false},
        {"src/.git", {{Kind::pathSubstring, "src/.git"}}, true},
        {".*rc", {{Kind::glob, "", 0, "^\\..*rc$"}}, true},
        {".config/app", {{Kind::pathSubstring, ".config/app"}}, true},
        {"  Foo    BAR \n", {{Kind::nameSubstring, "foo"}, {Kind::nameSubstring, "bar"}}},
        {"\"quoted\" -minus OR",
         {{Kind::nameSubstring, "\"quoted\""}, {Kind::nameSubstring, "-minus"}, {Kind::nameSubstring, "or"}}},
        {"a\tb", {{Kind::nameSubstring, "a\tb"}}},
        {"ÄRGER", {{Kind::nameSubstring, "ärger"}}},
        {"report tag:Red >1k", {{Kind::nameSubstring, "report"}, {Kind::tag, "red"}, {Kind::greaterThan, "", 1'000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const CompiledSearchQuery query(c.query);
        // A query made of tokens never also has a regex.
        EXPECT_FALSE(query.regex());
        ASSERT_EQ(query.tokens().size(), c.tokens.size());
        for (std::size_t i = 0; i < c.tokens.size(); ++i) {
            EXPECT_TRUE(c.tokens[i] == query.tokens()[i]) << "token " << i;
        }
        // In the table, a term or path segment that starts with a dot and has more after it counts
        // as targeting a dotfile. A lone "." does not count.
        EXPECT_EQ(query.explicitlyTargetsDotfile(), c.dotfile);
    }
}

TEST(SearchQueryCompiling, TagTermsNeedTheEnrichedCheck)
{
    // Tag terms are lowercased and kept in query order. Only a non-empty tag term turns on
    // needsEnrichedCheck, matching EntryTest, where a tag term accepts every entry.
    const CompiledSearchQuery tagged("tag:Red x TAG:blue");
    EXPECT_EQ(tagged.tagTokens(), (std::vector<std::string>{"red", "blue"}));
    EXPECT_TRUE(tagged.needsEnrichedCheck());
    EXPECT_FALSE(CompiledSearchQuery("red").needsEnrichedCheck());
    EXPECT_FALSE(CompiledSearchQuery("tag:").needsEnrichedCheck());
}

// After trimming whitespace, a query wrapped in slashes is taken whole as a regex with no tokens.
// A pattern that does not compile leaves regex() empty instead of failing construction. An escaped
// leading dot counts as targeting a dotfile.
TEST(SearchQueryCompiling, SlashForm)
{
    const struct Case {
        const char* query;
        bool compiles;
        bool dotfile;
    } cases[] = {
        {"/^\\.z/", true, true}, {"/\\.env/", true, true},      {"/report/", true, false},
        {"//", true, false},     {"/[unclosed/", false, false}, {"  /a+/ \n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const CompiledSearchQuery query(c.query);
        EXPECT_EQ(static_cast<bool>(query.regex()), c.compiles);
        EXPECT_TRUE(query.tokens().empty());
        EXPECT_TRUE(query.tagTokens().empty());
        EXPECT_EQ(query.explicitlyTargetsDotfile(), c.dotfile);
    }
}

// ext compares the entry's extension field, not its name: ".pdf" with an empty extension fails,
// and ext:tar.gz fails against the extension gz. Folders never pass ext or size terms. Size limits
// are strict: >10mb fails at exactly 10,000,000 and <1k fails at 1,000. Globs must cover the whole
// name and ignore case, even for non-ASCII letters, and ? takes one non-ASCII character. A slash
// regex ignores case too. An uncompilable regex matches nothing.
TEST(SearchQueryMatching, EntryTest)
{
    const struct Case {
        const char* query;
        const char* name;
        const char* extension;
        std::int64_t size;
        bool folder;
        bool expected;
    } cases[] = {
        {"EXT:.PDF", "Report.pdf", "pdf", 10, false, true},
        {"EXT:.PDF", "scan.PDF", "pdf", 10, false, true},
        {"EXT:.PDF", "old.pdf", "", 0, true, false},
        {"EXT:.PDF", ".pdf", "", 10, false, false},
        {"ext:tar.gz", "a.tar.gz", "gz", 10, false, false},
        {"ext:", "anything", "", 10, false, false},
        {">10mb", "big.bin", "bin", 10'000'000, false, false},
        {">10mb", "big.bin", "bin", 10'000'001, false, true},
        {">10mb", "folder", "", 20'000'000, true, false},
        {"<1k", "small", "", 999, false, true},
        {"<1k", "small", "", 1'000, false, false},
        {">abc", "x>abcy", "", 1, false, true},
        {"*.txt", "Notes.TXT", "txt", 1, false, true},
        {"*.txt", "a.txt", "txt", 1, false, true},
        {"*.txt", "a.txt.bak", "bak", 1, false, false},
        {"*.TXT", "résumé.txt", "txt", 1, false, true},
        {"a?c", "abc", "", 1, false, true},
        {"a?c", "ac", "", 1, false, false},
        {"a?c", "abbc", "", 1, false, false},
        {"a?c", "aéc", "", 1, false, true},
        {"é*", "Été.txt", "txt", 1, false, true},
        {"[ab*", "[abc", "", 1, false, true},
        {"[ab*", "abc", "", 1, false, false},
        {"a.c*", "abc", "", 1, false, false},
        {"*rep*rt*", "My Report 2024", "", 1, false, true},
        {"type:dir", "src", "", 0, true, true},
        {"type:dir", "main.c", "c", 1, false, false},
        {"type:file", "main.c", "c", 1, false, true},
        {"type:file", "Tool.app", "", 0, false, true},
        {"ärger", "ÄRGER.txt", "txt", 1, false, true},
        {"report >1k", "Report.txt", "txt", 2'000, false, true},
        {"report >1k", "Report.txt", "txt", 500, false, false},
        {"report >1k", "Summary.txt", "txt", 2'000, false, false},
        {"/^\\.z/", ".zshrc", "", 1, false, true},
        {"/^\\.z/", ".Zprofile", "", 1, false, true},
        {"/^\\.z/", "zshrc", "", 1, false, false},
        {"/rep.rt/", "my report", "", 1, false, true},
        {"//", "anything", "", 1, false, true},
        {"/[unclosed/", "[unclosed", "", 1, false, false},
        {"tag:red", "untagged", "", 1, false, true}, // the tag test happens on the row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " / " + c.name);
        const CompiledSearchQuery query(c.query);
        const std::string path = std::string("/data/") + c.name;
        EXPECT_EQ(query.matches({c.name, path, c.extension, c.size, c.folder}), c.expected);
    }
}

// A path term is a case-insensitive contiguous substring of the full path. src/main fails on
// /p/src/lib/main.c because lib lies between the two parts. A path term and a name term in one
// query must both hold.
TEST(SearchQueryMatching, PathTerms)
{
    const struct Case {
        const char* query;
        const char* path;
        bool expected;
    } cases[] = {
        {"/", "/x/y", true},
        {"src/.git", "/p/Src/.git/config", true},
        {"src/main", "/p/src/lib/main.c", false},
        {"projects/ main", "/home/u/Projects/app/main.c", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const CompiledSearchQuery query(c.query);
        const std::string path = c.path;
        const std::string name = path.substr(path.rfind('/') + 1);
        EXPECT_EQ(query.matches({name, path, "", 1, false}), c.expected);
    }
}

// A tag term matches when it is a case-insensitive substring of any one of the row's tags, so red
// matches Bored. With two tag terms each needs some tag, and the single tag red-blue satisfies
// both.
TEST(SearchQueryMatching, TagsAreSubstringsOfAnyTag)
{
    const CompiledSearchQuery oneTag("report tag:red >1k");
    const CompiledSearchQuery twoTags("tag:red tag:blue");
    const struct Case {
        const CompiledSearchQuery* query;
        std::vector<std::string> tags;
        bool expected;
    } cases[] = {
        {&oneTag, {"Red"}, true},       {&oneTag, {"Bored"}, true}, {&oneTag, {"Blue", "RED"}, true},
        {&oneTag, {"Blue"}, false},     {&oneTag, {}, false},       {&twoTags, {"Red", "Blue"}, true},
        {&twoTags, {"red-blue"}, true}, {&twoTags, {"Red"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.query->matchesTagsAndKind(c.tags, "Folder"), c.expected);
    }
    // A query without tag terms accepts a row with no tags and an empty kind.
    EXPECT_TRUE(CompiledSearchQuery("report").matchesTagsAndKind({}, ""));
}

TEST(SearchQueryMatching, TesterIsReusableAcrossEntries)
{
    // One tester reused across four entries must judge each on its own. *.log ignores case, and
    // ERR is found as a name substring even after a non-ASCII letter.
    const CompiledSearchQuery query("*.log ERR");
    CompiledSearchQuery::EntryTester tester(query);
    EXPECT_TRUE(tester.matches({"Error.LOG", "/a/Error.LOG", "log", 1, false}));
    EXPECT_FALSE(tester.matches({"error.txt", "/a/error.txt", "txt", 1, false}));
    EXPECT_TRUE(tester.matches({"ünerr.log", "/a/ünerr.log", "log", 1, false}));
    EXPECT_FALSE(tester.matches({"ok.log", "/a/ok.log", "log", 1, false}));
}

} // namespace
