/*
 * Tests how the login shell is picked from a password entry. The entry's own shell is kept only
 * when it is an absolute path that passes the given check and is not nologin or false; otherwise
 * the pick is /bin/bash if the check accepts it, and /bin/sh when it does not. A second test runs
 * the real lookup for the current user and compares it with the one-argument choose on that user's
 * passwd record.
 */
#include "VexoKit/Platform/LoginShell.h"

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"

namespace {

namespace shell = vexo::loginshell;

// Zeroes every other field; the returned entry points at shellPath, so it must not outlive that
// string.
passwd entryWithShell(const char* shellPath)
{
    passwd entry{};
    entry.pw_name = const_cast<char*>("someone");
    entry.pw_shell = const_cast<char*>(shellPath);
    return entry;
}

} // namespace

TEST(LoginShell, TheEntrysShellWhenItCanRunCommands)
{
    vexo::test::TestDir dir;
    // The modes, not the script body, decide these cases; every file has the same contents.
    const std::string zsh = dir.makeFile("bin/zsh", "#!/bin/sh\n", 0755);
    const std::string notExecutable = dir.makeFile("bin/fish", "#!/bin/sh\n", 0644);
    const std::string nologin = dir.makeFile("sbin/nologin", "#!/bin/sh\n", 0755);
    const std::string falseShell = dir.makeFile("bin/false", "#!/bin/sh\n", 0755);
    const std::string folder = dir.makeFolder("bin/tcsh");
    // Not absolute, so it is refused even though a file of that name exists under the test folder.
    const std::string relative = "bin/zsh";

    const struct {
        const char* name;
        std::optional<std::string> shell; // nothing: a null pw_shell
        std::string expected;
    } cases[] = {
        {"an executable", zsh, zsh},
        {"missing", dir / "bin/missing", "/bin/bash"},
        {"not executable", notExecutable, "/bin/bash"},
        {"a folder", folder, "/bin/bash"},
        {"a relative path", relative, "/bin/bash"},
        {"nologin", nologin, "/bin/bash"},
        {"false", falseShell, "/bin/bash"},
        {"empty", std::string(), "/bin/bash"},
        {"null", std::nullopt, "/bin/bash"},
    };
    // A check that never touches the disk, so the result no longer depends on whether /bin/bash
    // exists on the machine running the test.
    const auto bashAndZshOnly = [&](const std::string& path) { return path == "/bin/bash" || path == zsh; };
    for (const auto& c : cases) {
        passwd entry = entryWithShell(c.shell ? c.shell->c_str() : nullptr);
        // The real test of the file for the entry's own shell; bash is there or not as the seam says.
        const auto isExecutable = [&](const std::string& path) {
            return path == "/bin/bash" ? true : shell::isExecutableFile(path);
        };
        EXPECT_EQ(shell::choose(&entry, isExecutable), c.expected) << c.name;
        // Through the disk-free check, only the executable case keeps zsh; every other case falls
        // back to bash.
        EXPECT_EQ(shell::choose(&entry, bashAndZshOnly), c.expected == zsh ? zsh : "/bin/bash") << c.name;
    }
    // A null entry goes straight to the fallback.
    EXPECT_EQ(shell::choose(nullptr, bashAndZshOnly), "/bin/bash");

    // Without bash, /bin/sh.
    const auto nothingRuns = [](const std::string&) { return false; };
    passwd entry = entryWithShell(zsh.c_str());
    // The check rejects zsh and bash alike, yet /bin/sh is still returned, so it is used without
    // passing the check.
    EXPECT_EQ(shell::choose(&entry, nothingRuns), "/bin/sh");
    EXPECT_EQ(shell::choose(nullptr, nothingRuns), "/bin/sh");
}

TEST(LoginShell, TheCurrentUsersEntryForReal)
{
    const std::string chosen = shell::forCurrentUser();
    // On a real machine the pick is either the last resort /bin/sh or a file that really is
    // executable.
    EXPECT_TRUE(chosen == "/bin/sh" || shell::isExecutableFile(chosen)) << chosen;
    // forCurrentUser must agree with choose on the entry for the current uid.
    EXPECT_EQ(chosen, shell::choose(::getpwuid(::getuid())));
}
