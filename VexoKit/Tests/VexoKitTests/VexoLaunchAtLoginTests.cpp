/*
 * Tests the writing, reading and removal of autostart desktop entries in the config home's
 * autostart folder. parseExec reads an Exec value back into arguments in three passes:
 * string-value escapes, then double-quote rules, then "%%" unescaping. lineStartingWith pulls a
 * key's value out of the entry text. Together they let the first test check that a written command
 * reads back unchanged. Other tests cover quoting of each argument, refusal of items that can't be
 * written, entries switched off by the desktop, and the item for the running program.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/System/VexoLaunchAtLogin.h"

namespace {

// The folder the tests expect the entries in, built from the same config home the library is
// checked against.
std::string autostartFolder() { return vexo::paths::join(vexo::paths::configHome(), "autostart"); }

// Reads an Exec value back into arguments the way a desktop reads it: the string-value escapes first,
// then the quoting rules, then "%%" as a literal "%".
std::vector<std::string> parseExec(const std::string& value)
{
    // First pass: \s, \n, \t and \r become their characters, and any other escaped character
    // stands for itself, so "\\\\" becomes "\\". A trailing lone backslash is kept.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            unescaped += value[i];
        }
    }
    // Second pass: spaces outside quotes split arguments, and inside quotes a backslash takes the
    // next character literally. inArgument lets an empty quoted "" still yield an empty argument,
    // so "a b" "" gives {"a b", ""}.
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false;
    bool inArgument = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            if (c == '\\' && i + 1 < unescaped.size()) {
                current += unescaped[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = inArgument = true;
        } else if (c == ' ') {
            if (inArgument) {
                arguments.push_back(current);
            }
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.push_back(current);
    }
    // Third pass: each "%%" collapses to "%", so "100%%" becomes "100%".
    for (auto& argument : arguments) {
        std::string literal;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            literal += argument[i];
            if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%') {
                ++i;
            }
        }
        argument = literal;
    }
    return arguments;
}

// Returns the rest of the first line that begins with prefix, or an empty string if none does. For
// a last line without a newline, find gives npos and substr clamps to the end of the text.
std::string lineStartingWith(const std::string& text, const std::string& prefix)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0) {
            return line.substr(prefix.size());
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return {};
}

// The display name is fixed; only the command and identifier vary between tests.
VexoLaunchAtLoginItem item(std::vector<std::string> command, std::string identifier = "vexo-test")
{
    return {std::move(identifier), "Vexo Test", std::move(command)};
}

} // namespace

TEST(VexoLaunchAtLogin, WritesAnAutostartEntryThatReadsBackToTheSameCommand)
{
    // The program path holds a quote, $, backticks, a backslash and "%u". The other arguments hold
    // spaces, an empty string, a tab, a newline and a percent sign, and each must survive the
    // round trip.
    const std::vector<std::string> command{
        "/opt/Vexo Apps/bin/vexo\"tresk$HOME`id`\\x%u", "--hidden", "a b", "", "tab\there", "line\nbreak", "100%",
    };
    ASSERT_TRUE(VexoLaunchAtLogin::setEnabled(true, item(command)));

    const std::string path = VexoLaunchAtLogin::autostartFilePath("vexo-test");
    EXPECT_EQ(path, autostartFolder() + "/vexo-test.desktop");
    const auto text = vexo::atomicfile::read(path);
    ASSERT_TRUE(text.has_value());
    // The entry must begin with its group header.
    EXPECT_EQ(text->rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(lineStartingWith(*text, "Type="), "Application");
    EXPECT_EQ(lineStartingWith(*text, "Name="), "Vexo Test");
    EXPECT_EQ(parseExec(lineStartingWith(*text, "Exec=")), command);
    EXPECT_TRUE(VexoLaunchAtLogin::isEnabled("vexo-test"));
    // Only .desktop files may remain, so no temporary file from the write is left beside the
    // entry.
    for (const auto& entry : std::filesystem::directory_iterator(autostartFolder())) {
        EXPECT_EQ(entry.path().extension(), ".desktop") << "left behind: " << entry.path();
    }

    EXPECT_TRUE(VexoLaunchAtLogin::setEnabled(false, item(command)));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(VexoLaunchAtLogin::isEnabled("vexo-test"));
    // Disabling an entry that is already gone still reports success.
    EXPECT_TRUE(VexoLaunchAtLogin::setEnabled(false, item(command)));
}

TEST(VexoLaunchAtLogin, ExecValuesQuoteEveryArgument)
{
    const struct {
        std::vector<std::string> command;
        std::string exec;
    } cases[] = {
        {{"/usr/bin/vexotresk"}, R"("/usr/bin/vexotresk")"},
        {{"/opt/my app/run", "--flag"}, R"("/opt/my app/run" "--flag")"},
        {{"/opt/a$b"}, R"("/opt/a\\$b")"},
        {{"/opt/a\\b"}, R"("/opt/a\\\\b")"},
        {{"/opt/50%"}, R"("/opt/50%%")"},
        {{"/opt/\"q\""}, R"("/opt/\\"q\\"")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VexoLaunchAtLogin::execValue(c.command), c.exec) << c.command.front();
    }
}

// Each case would write an entry that can't hold the item as given: no command, a relative
// program, non-UTF-8 or NUL bytes, or an identifier that is empty, starts with a dot or contains a
// slash.
TEST(VexoLaunchAtLogin, RefusesEntriesThatCannotBeWrittenFaithfully)
{
    const struct {
        const char* name;
        VexoLaunchAtLoginItem item;
    } cases[] = {
        {"no command", item({})},
        {"relative program", item({"bin/vexotresk"})},
        {"argument not UTF-8", item({"/usr/bin/vexotresk", "\xff"})},
        {"argument with NUL", item({"/usr/bin/vexotresk", std::string("a\0b", 3)})},
        {"identifier with a slash", item({"/usr/bin/vexotresk"}, "../evil")},
        {"hidden identifier", item({"/usr/bin/vexotresk"}, ".vexo")},
        {"empty identifier", item({"/usr/bin/vexotresk"}, "")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(VexoLaunchAtLogin::setEnabled(true, c.item)) << c.name;
    }
    // The autostart folder must be absent or empty, so no refused item left a file.
    EXPECT_FALSE(std::filesystem::exists(autostartFolder()) && !std::filesystem::is_empty(autostartFolder()));
    // "../evil" would land one level up in the config home; nothing may be written there.
    EXPECT_FALSE(std::filesystem::exists(vexo::paths::join(vexo::paths::configHome(), "evil.desktop")));
}

TEST(VexoLaunchAtLogin, EntriesSwitchedOffByTheDesktopCountAsDisabled)
{
    vexo::paths::createDirectories(autostartFolder());
    // Hidden=true or X-GNOME-Autostart-enabled=false in the Desktop Entry group disables an entry,
    // and spaces around "=" are allowed. The same key in another group is ignored.
    const struct {
        const char* contents;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/bin/true\n", true},
        {"[Desktop Entry]\nExec=/bin/true\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/bin/true\nX-GNOME-Autostart-enabled = false\n", false},
        {"[Desktop Entry]\nExec=/bin/true\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=/bin/true\n[Desktop Action x]\nHidden=true\n", true},
    };
    for (const auto& c : cases) {
        vexo::atomicfile::write(VexoLaunchAtLogin::autostartFilePath("switched"), c.contents);
        EXPECT_EQ(VexoLaunchAtLogin::isEnabled("switched"), c.enabled) << c.contents;
    }
    std::filesystem::remove(VexoLaunchAtLogin::autostartFilePath("switched"));
    // A missing file counts as disabled.
    EXPECT_FALSE(VexoLaunchAtLogin::isEnabled("switched"));
}

TEST(VexoLaunchAtLogin, TheMainApplicationStartsTheRunningProgram)
{
    // The main item has a fixed identifier and name, and runs the test program by its absolute
    // path with no arguments.
    const auto main = VexoLaunchAtLoginItem::mainApplication();
    EXPECT_EQ(main.identifier, "vexotresk");
    EXPECT_EQ(main.name, "VexoTresk");
    ASSERT_EQ(main.command.size(), 1u);
    EXPECT_EQ(main.command.front().front(), '/');
    EXPECT_EQ(std::filesystem::path(main.command.front()).filename(), "vexokit-tests");
}
