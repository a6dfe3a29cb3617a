/*
 * Checks the web page agent bridge helpers. Each script builder must return a self-invoking
 * function whose leading constants hold clamped numbers and JSON-quoted strings. jsonStringLiteral
 * must give text that cannot end a string or a script early. formatCompactSnapshot must turn
 * snapshot JSON into the agent's compact text, and isRiskyAction must flag actions that send,
 * delete, pay or order. The local constant helper reads one constant's source text back out of a
 * built script, so each case can compare exact values.
 */
#include <gtest/gtest.h>

#include "VexoKit/Cloud/VexoWebPageAgentBridge.h"
#include "VexoKit/Platform/Json.h"

namespace bridge = VexoWebPageAgentBridge;

namespace {

// The value of "  const NAME = …;" in a script.
std::string constant(const std::string& script, const std::string& name)
{
    // Matches only a constant that starts a line with two spaces of indent, so the same name used
    // later in the code is not picked up. The value runs to the first semicolon that ends a line.
    const std::string prefix = "\n  const " + name + " = ";
    const auto start = script.find(prefix);
    if (start == std::string::npos) {
        // A marker no expected value equals, so a missing constant fails with a readable message.
        return "<missing>";
    }
    const auto from = start + prefix.size();
    return script.substr(from, script.find(";\n", from) - from);
}

} // namespace

TEST(VexoWebPageAgentBridge, BuildersClampAndQuoteTheirConstants)
{
    const struct {
        std::string script;
        std::vector<std::pair<std::string, std::string>> constants;
    } cases[] = {
        {bridge::snapshotScript(0, 100, "forms", true),
         {{"MAX_NODES", "10"}, {"MAX_TEXT", "400"}, {"MODE", "\"forms\""}, {"DIFF", "true"}}},
        {bridge::snapshotScript(500, 50000, "all", false),
         {{"MAX_NODES", "200"}, {"MAX_TEXT", "16000"}, {"MODE", "\"all\""}, {"DIFF", "false"}}},
        {bridge::snapshotScript(60, 4000, "x", false), {{"MAX_NODES", "60"}, {"MAX_TEXT", "4000"}}},
        {bridge::extractTextScript(0), {{"MAX", "500"}}},
        {bridge::extractTextScript(1'000'000), {{"MAX", "20000"}}},
        {bridge::scrollScript("UP", 10), {{"DIR", "\"up\""}, {"PX", "80"}}},
        {bridge::scrollScript("Bottom", 10000), {{"DIR", "\"bottom\""}, {"PX", "3000"}}},
        {bridge::scrollScript("down", -5), {{"PX", "80"}}},
        {bridge::inspectTargetScript("@e3"), {{"TARGET", "\"@e3\""}}},
        {bridge::clickScript("#b", std::nullopt), {{"TARGET", "\"#b\""}, {"BADGE", "\"\""}}},
        {bridge::clickScript("#b", "Send it"), {{"BADGE", "\"Send it\""}}},
        {bridge::fillScript("#f", "hello", std::nullopt), {{"TARGET", "\"#f\""}, {"VALUE", "\"hello\""}, {"BADGE", "\"Draft\""}}},
        {bridge::fillScript("#f", "", "Reply"), {{"VALUE", "\"\""}, {"BADGE", "\"Reply\""}}},
        {bridge::pressKeyScript("Enter"), {{"KEY", "\"Enter\""}}},
    };
    for (const auto& c : cases) {
        // Every script must start with the function header and end by calling it.
        EXPECT_EQ(c.script.rfind("(function() {\n", 0), 0u);
        EXPECT_EQ(c.script.substr(c.script.size() - 5), "})();");
        for (const auto& [name, value] : c.constants) {
            EXPECT_EQ(constant(c.script, name), value) << c.script.substr(0, 200);
        }
    }
    // Constants come first, in their order.
    const std::string fill = bridge::fillScript("#f", "v", std::nullopt);
    // TARGET, VALUE and BADGE must appear in that order.
    EXPECT_LT(fill.find("const TARGET"), fill.find("const VALUE"));
    EXPECT_LT(fill.find("const VALUE"), fill.find("const BADGE"));
}

TEST(VexoWebPageAgentBridge, StringLiteralsCannotBreakOutOfTheScript)
{
    const struct {
        std::string text;
        std::string literal;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b\\c\nd", R"("a\"b\\c\nd")"},
        {"line\xE2\x80\xA8" "para\xE2\x80\xA9" "end", R"("line\u2028para\u2029end")"},
        {"</script><script>alert(1)</script>", R"("<\/script><script>alert(1)<\/script>")"},
        {"tab\tnul", "\"tab\\tnul\""},
        {"ç ı ğ 😀", "\"ç ı ğ 😀\""},
        {"\xff\xfe", "\"\""},
    };
    for (const auto& c : cases) {
        const std::string literal = bridge::jsonStringLiteral(c.text);
        EXPECT_EQ(literal, c.literal);
        // Only invalid input that collapsed to an empty literal skips this check; every other
        // literal must parse back to exactly its input.
        if (c.literal != "\"\"" || c.text.empty()) {
            EXPECT_EQ(vexo::json::parse(literal).get<std::string>(), c.text) << "the literal means the same text";
        }
    }
}

TEST(VexoWebPageAgentBridge, CompactSnapshotText)
{
    // A missing or empty title shows as (untitled), and a non-string url prints as empty. An
    // elements list holding a non-string prints no REFS section, and empty text prints no CONTENT.
    // For a diff, unchanged prints only the header and one line. Without nodeCount, the total is
    // the added count, and a non-integer removedCount counts as 0. isDiff given as a string is not
    // a diff. Input that is not JSON, or not an object, comes back as it was.
    const struct {
        const char* json;
        const char* text;
    } cases[] = {
        {R"({"ok":true,"isDiff":false,"title":"Inbox","url":"https://m.example/","elements":[],"text":""})",
         "PAGE: Inbox | https://m.example/"},
        {R"({"ok":true,"isDiff":false,"url":"https://m.example/","elements":["@e1 [button] \"Send\""],"text":"Hello\nWorld"})",
         "PAGE: (untitled) | https://m.example/\nREFS (1):\n@e1 [button] \"Send\"\nCONTENT:\nHello\nWorld"},
        {R"({"isDiff":false,"title":"","url":5,"elements":["a",7],"text":"t"})", "PAGE: (untitled) | \nCONTENT:\nt"},
        {R"({"isDiff":true,"unchanged":true,"title":"Inbox","url":"u","addedElements":["x"]})",
         "PAGE (DIFF · UNCHANGED): Inbox | u\nNo changes since previous snapshot."},
        {R"({"isDiff":true,"unchanged":false,"title":"Inbox","url":"u","nodeCount":12,"addedElements":["@e12 [a] \"New\""],"removedCount":2,"addedText":"New mail"})",
         "PAGE (DIFF): Inbox | u [total refs: 12, +1/-2]\nNEW REFS (1):\n@e12 [a] \"New\"\nNEW CONTENT:\nNew mail"},
        {R"({"isDiff":true,"title":"T","url":"u","addedElements":["a","b"],"removedCount":"3"})",
         "PAGE (DIFF): T | u [total refs: 2, +2/-0]\nNEW REFS (2):\na\nb"},
        {R"({"isDiff":"true","title":"T","url":"u","elements":["e"]})", "PAGE: T | u\nREFS (1):\ne"},
        {"not json", "not json"},
        {"[1,2]", "[1,2]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bridge::formatCompactSnapshot(c.json), c.text) << c.json;
    }
}

TEST(VexoWebPageAgentBridge, RiskyActions)
{
    // The label, the resolved text and the target selector are all examined, and Turkish words
    // count. Sharing letters with a risky word is not enough, as "Sender settings", "Payment
    // options" and "Paylaş" show. Whitespace-only inputs are not risky. The resolved text is
    // checked even when a label is given.
    const struct {
        const char* target;
        std::optional<std::string> label;
        std::optional<std::string> resolved;
        bool risky;
    } cases[] = {
        {"@e4", "Send", std::nullopt, true},
        {"@e4", "Sender settings", std::nullopt, false},
        {"@e4", "Sil", std::nullopt, true},
        {"@e4", "Satın al", std::nullopt, true},
        {"@e4", "Order history", std::nullopt, true},
        {"@e4", "Payment options", std::nullopt, false},
        {R"(button[aria-label="send"])", "Anything", std::nullopt, true},
        {"#composer .send-button", std::nullopt, std::nullopt, true},
        {"  ", std::nullopt, std::nullopt, false},
        {"", std::nullopt, "  \n", false},
        {"send", std::nullopt, std::nullopt, true},
        {"[name=delete]", std::nullopt, std::nullopt, true},
        {"@e2", std::nullopt, "Confirm \"pay\" now", true},
        {"@e2", std::nullopt, "Confirm payment", true},
        {"@e2", "Onayla ve öde", std::nullopt, true},
        {"@e2", "Paylaş", std::nullopt, false},
        {"text=Reply all", std::nullopt, std::nullopt, true},
        {"@e2", "Reply", "Reply all", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bridge::isRiskyAction(c.target, c.label, c.resolved), c.risky)
            << c.target << " | " << c.label.value_or("-") << " | " << c.resolved.value_or("-");
    }
}
