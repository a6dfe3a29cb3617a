/*
 * Tests TreskURLCommand::parse, which turns a vexotresk: URL into an open, reveal, dual, diff,
 * batch-rename or smart-group command, or gives nothing. The tables show that the scheme, host and
 * item names match in any letter case while values keep theirs, and that values are
 * percent-decoded and turned into absolute, normalized paths. Any repeated item, bad escape,
 * encoded NUL or raw control character makes the whole URL give nothing. describe prints a command
 * in words so a failing case shows what came out.
 */
#include "VexoTreskCore/Models/TreskURLCommand.h"

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "VexoKit/Platform/Paths.h"

namespace {

using namespace std::string_literals;

std::string describe(const std::optional<TreskURLCommand>& command)
{
    if (!command) {
        return "nothing";
    }
    // std::visit picks the branch from the held alternative at compile time; any type not matched
    // above falls to the smart-group branch, printed by its raw kind.
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, TreskURLCommand::Open>) {
                return "open " + value.url;
            } else if constexpr (std::is_same_v<T, TreskURLCommand::Reveal>) {
                return "reveal " + value.url;
            } else if constexpr (std::is_same_v<T, TreskURLCommand::Dual>) {
                return "dual " + value.left + " " + value.right;
            } else if constexpr (std::is_same_v<T, TreskURLCommand::Diff>) {
                return "diff " + value.left + " " + value.right;
            } else if constexpr (std::is_same_v<T, TreskURLCommand::BatchRename>) {
                return "batchRename " + value.url;
            } else {
                return "smartGroup " + rawValue(value.kind);
            }
        },
        command->value());
}

struct Case {
    std::string url;
    std::optional<TreskURLCommand> expected;
};

void check(const Case& c)
{
    const auto parsed = TreskURLCommand::parse(c.url);
    // Compares the parsed result with the expected one, and on a mismatch prints both in words.
    EXPECT_EQ(parsed, c.expected) << c.url << " gave " << describe(parsed) << ", expected " << describe(c.expected);
}

TEST(TreskURLCommandTest, EveryCommandOfTheScheme)
{
    // The host names the command, "rename" gives batchRename, and item order does not matter, as
    // the diff case gives right before left.
    const Case cases[] = {
        {"vexotresk://open?path=/tmp", TreskURLCommand::open("/tmp")},
        {"vexotresk://reveal?path=/tmp/a.txt", TreskURLCommand::reveal("/tmp/a.txt")},
        {"vexotresk://dual?left=/a&right=/b", TreskURLCommand::dual("/a", "/b")},
        {"vexotresk://diff?right=/b&left=/a", TreskURLCommand::diff("/a", "/b")},
        {"vexotresk://rename?path=/photos", TreskURLCommand::batchRename("/photos")},
        {"vexotresk://smart?kind=downloads", TreskURLCommand::smartGroup(SmartGroupKind::downloads)},
        {"vexotresk://smart?kind=developerRepos", TreskURLCommand::smartGroup(SmartGroupKind::developerRepos)},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(TreskURLCommandTest, SchemeHostAndItemNamesInAnyLetterCase)
{
    const Case cases[] = {
        {"VexoTresk://OPEN?PATH=/tmp", TreskURLCommand::open("/tmp")},
        {"VEXOTRESK://Dual?LEFT=/a&Right=/b", TreskURLCommand::dual("/a", "/b")},
        {"vexotresk://SMART?KIND=downloads", TreskURLCommand::smartGroup(SmartGroupKind::downloads)},
        // Values keep their case: a smart group's name is exact.
        {"vexotresk://smart?kind=Downloads", std::nullopt},
        {"vexotresk://open?path=/TMP", TreskURLCommand::open("/TMP")},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(TreskURLCommandTest, NoHostMeansOpen)
{
    // With no host, or an empty one, the command is open, and a path after the host part is
    // ignored. Without a path item the result is nothing, and a kind item alone makes no smart
    // group.
    const Case cases[] = {
        {"vexotresk:?path=/tmp", TreskURLCommand::open("/tmp")},
        {"vexotresk://?path=/tmp", TreskURLCommand::open("/tmp")},
        {"vexotresk:///ignored?path=/tmp", TreskURLCommand::open("/tmp")},
        {"vexotresk://", std::nullopt},
        {"vexotresk:", std::nullopt},
        {"vexotresk://?kind=downloads", std::nullopt},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(TreskURLCommandTest, ValuesArriveDecodedAndResolved)
{
    const std::string home = vexo::paths::homeDirectory();
    const std::string cwd = std::filesystem::current_path().string();
    // "+" stays a plus, not a space, while %2B, %26 and %20 give their characters. Only the first
    // '=' splits an item, and %FF stays a raw byte. A leading ~ becomes home, . and .. and a
    // trailing slash are normalized, and relative paths resolve against the current directory.
    const Case cases[] = {
        {"vexotresk://open?path=/tmp/a%20b/%C3%BC", TreskURLCommand::open("/tmp/a b/\xC3\xBC")},
        {"vexotresk://open?path=/tmp/a+b", TreskURLCommand::open("/tmp/a+b")},
        {"vexotresk://open?path=/tmp/a%2Bb", TreskURLCommand::open("/tmp/a+b")},
        {"vexotresk://open?path=/tmp/a%26b&x=1", TreskURLCommand::open("/tmp/a&b")},
        {"vexotresk://open?path=/a=b", TreskURLCommand::open("/a=b")},
        {"vexotresk://open?path=/tmp/%FF", TreskURLCommand::open("/tmp/\xFF")},
        {"vexotresk://open?path=/tmp/line%0Abreak", TreskURLCommand::open("/tmp/line\nbreak")},
        {"vexotresk://open?path=~/docs", TreskURLCommand::open(home + "/docs")},
        {"vexotresk://open?path=~", TreskURLCommand::open(home)},
        {"vexotresk://open?path=/tmp/a/../b/./c/", TreskURLCommand::open("/tmp/b/c")},
        {"vexotresk://open?path=rel/x", TreskURLCommand::open(cwd + "/rel/x")},
        {"vexotresk://open?path=%20", TreskURLCommand::open(cwd + "/ ")},
        {"vexotresk://dual?left=~/a&right=/b/../c", TreskURLCommand::dual(home + "/a", "/c")},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(TreskURLCommandTest, PartsThatAreNotReadChangeNothing)
{
    // A path after the host, a fragment, unknown or empty items, user info with a port, and items
    // the command does not use all leave the result unchanged.
    const Case cases[] = {
        {"vexotresk://open/some/path?path=/a#fragment", TreskURLCommand::open("/a")},
        {"vexotresk://open?other=1&path=/a&&", TreskURLCommand::open("/a")},
        // An item without "=" is dropped, so it neither gives a value nor counts as a repeat.
        {"vexotresk://open?path&path=/a", TreskURLCommand::open("/a")},
        {"vexotresk://open?path", std::nullopt},
        {"vexotresk://user@open:8080?path=/a", TreskURLCommand::open("/a")},
        {"vexotresk:open?path=/a", TreskURLCommand::open("/a")},
        {"vexotresk://reveal?path=/a&left=/b", TreskURLCommand::reveal("/a")},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

TEST(TreskURLCommandTest, IncompleteOrForeignURLsGiveNothing)
{
    // Empty values, missing items, an unknown host or smart-group kind, another scheme, a
    // malformed scheme and a leading space all give nothing.
    const Case cases[] = {
        {"vexotresk://open?path=", std::nullopt},
        {"vexotresk://open", std::nullopt},
        {"vexotresk://reveal?left=/a", std::nullopt},
        {"vexotresk://rename?path=", std::nullopt},
        {"vexotresk://dual?left=/a", std::nullopt},
        {"vexotresk://dual?right=/b", std::nullopt},
        {"vexotresk://dual?left=&right=/b", std::nullopt},
        {"vexotresk://diff?left=/a&right=", std::nullopt},
        {"vexotresk://smart", std::nullopt},
        {"vexotresk://smart?kind=", std::nullopt},
        {"vexotresk://smart?kind=recent", std::nullopt},
        {"vexotresk://show?path=/a", std::nullopt},
        {"vexotresk://open.evil?path=/a", std::nullopt},
        {"other://open?path=/tmp", std::nullopt},
        {"file:///tmp?path=/tmp", std::nullopt},
        {"vexotresk2://open?path=/tmp", std::nullopt},
        {"vexotresk//open?path=/tmp", std::nullopt},
        {"://open?path=/tmp", std::nullopt},
        {"", std::nullopt},
        {" vexotresk://open?path=/tmp", std::nullopt},
    };
    for (const auto& c : cases) {
        check(c);
    }
}

// URLs come from any program on the system: whatever they hold, the parser answers without crashing,
// and a URL whose meaning is in doubt gives no command.
TEST(TreskURLCommandTest, HostileURLsGiveNothing)
{
    // Repeats are found ignoring letter case and after the item name is decoded. A bad or
    // truncated escape anywhere, even in an unused item, the fragment or the host, gives nothing,
    // as do an encoded or raw NUL, a raw newline, DEL or CR, a bad port and an unclosed bracket.
    const Case cases[] = {
        {"vexotresk://open?path=/a&path=/b", std::nullopt},
        {"vexotresk://open?PATH=/a&path=/b", std::nullopt},
        {"vexotresk://open?pa%74h=/a&path=/b", std::nullopt},
        {"vexotresk://dual?left=/a&right=/b&right=/c", std::nullopt},
        {"vexotresk://smart?kind=downloads&KIND=screenshots", std::nullopt},
        {"vexotresk://open?path=/a%zz", std::nullopt},
        {"vexotresk://open?path=/a%2", std::nullopt},
        {"vexotresk://open?path=/a%", std::nullopt},
        {"vexotresk://open?x=%G0&path=/a", std::nullopt},
        {"vexotresk://open?path=/a#%", std::nullopt},
        {"vexotresk://op%zzen?path=/a", std::nullopt},
        {"vexotresk://open?path=/a%00b", std::nullopt},
        {"vexotresk://open?path=%00", std::nullopt},
        {"vexotresk://open?path=/a\0b"s, std::nullopt},
        {"vexotresk://open?path=/a\nb", std::nullopt},
        {"vexotresk://open?path=/a\x7F", std::nullopt},
        {"vexotresk://open\r?path=/a", std::nullopt},
        {"vexotresk://open:80x?path=/a", std::nullopt},
        {"vexotresk://[open?path=/a", std::nullopt},
    };
    for (const auto& c : cases) {
        check(c);
    }

    // The fixed seed makes the 20000 random URLs the same on every run; half of them start with
    // the real prefix so parsing gets past the scheme.
    std::mt19937 random(20240601);
    // The s suffix keeps the embedded NUL as part of the string, so NUL, newline and 0xFF bytes
    // can all be drawn.
    const std::string alphabet = "vexotresk:/?&=%+~.#@[]0123456789ABCDEFabcdefgpathleftrightkindsmart\0\n\xFF "s;
    for (int round = 0; round < 20000; ++round) {
        std::string url = round % 2 == 0 ? "vexotresk://" : "";
        const std::size_t length = random() % 40;
        for (std::size_t i = 0; i < length; ++i) {
            url += alphabet[random() % alphabet.size()];
        }
        // Only that parse returns without throwing is checked; the result itself is not.
        EXPECT_NO_THROW(TreskURLCommand::parse(url)) << url;
    }
}

} // namespace
