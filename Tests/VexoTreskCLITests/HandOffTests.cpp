// `open` and `dual` hand a vexotresk:// URL to xdg-open; a fake one on PATH records what it was given.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CLITestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskCore/Models/TreskURLCommand.h"

namespace {

using cli_test::runCLI;

// Each test gets a fresh TestDir holding a "work" folder; installLauncher puts the fake xdg-open
// in its "bin" folder, and run puts that folder first on PATH so the CLI reaches the fake before
// any system launcher.
class HandOffTest : public ::testing::Test {
protected:
    // A fake xdg-open that stores its arguments, one per line, and ends with `status`.
    void installLauncher(int status)
    {
        // The script writes the argument count first, then each argument on its own line, into
        // "launched", replacing the file on every call, so launchedURL sees only the latest
        // hand-off.
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + dir_ / "launched" + "'\nexit "
                                   + std::to_string(status) + "\n";
        ::chmod(dir_.makeFile("bin/xdg-open", script).c_str(), 0755);
    }

    cli_test::CLIRun run(const std::vector<std::string>& arguments)
    {
        // PATH may be unset, so a null result becomes an empty string rather than being appended.
        const char* path = std::getenv("PATH");
        // The CLI runs inside work_, so relative arguments resolve against it.
        return runCLI(arguments, dir_ / "work",
                      VexoProcessRunner::EnvironmentChanges{{"PATH", dir_ / "bin" + ":" + (path ? path : "")}});
    }

    // The URL the launcher received, checking it received exactly one argument.
    std::string launchedURL()
    {
        const std::string text = dir_.readFile("launched");
        EXPECT_TRUE(text.starts_with("1\n")) << text;
        // The text is "1\n<url>\n", so the URL starts at offset 2 and is size minus 3 long:
        // "1\nabc\n" has size 6, and substr(2, 3) gives "abc".
        return text.substr(2, text.size() - 3);
    }

    vexo::test::TestDir dir_;
    // Members are initialised in declaration order, so dir_ exists before its "work" folder is
    // made here.
    std::string work_ = dir_.makeFolder("work");
};

TEST_F(HandOffTest, OpenHandsOverTheResolvedPath)
{
    installLauncher(0);
    // With no path argument, open hands over the working directory.
    auto result = run({"open"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Opened in VexoTresk: " + work_ + "\n");
    EXPECT_EQ(launchedURL(), "vexotresk://open?path=" + work_);

    // The path need not exist; a blank travels as %20 and is printed as it is.
    result = run({"OPEN", "../my folder"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Opened in VexoTresk: " + dir_.path() + "/my folder\n");
    EXPECT_EQ(launchedURL(), "vexotresk://open?path=" + dir_.path() + "/my%20folder");
}

TEST_F(HandOffTest, OpenPrintsControlCharactersOfThePathAsEscapes)
{
    installLauncher(0);
    const auto result = run({"open", "new\nline\x1b[31mred"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Opened in VexoTresk: " + work_ + "/new\\nline\\x1b[31mred\n");
}

TEST_F(HandOffTest, NamesWithQuerySyntaxCannotAddItems)
{
    installLauncher(0);
    // The names mix query delimiters, a percent sign, non-ASCII letters, a tab and a leading
    // tilde; none of them may show up raw in the query.
    const std::string names[] = {"x&path=/etc", "a+b=c", "50% #1?", "Çay ve şeker", "tab\there", "~not-home"};
    for (const std::string& name : names) {
        const auto result = run({"open", name});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string url = launchedURL();
        const std::string query = url.substr(url.find('?') + 1);
        EXPECT_EQ(query.find_first_of("&+#? \t"), std::string::npos) << url;
        // The only '=' allowed is the one after "path" at index 4, so the search starts at index
        // 5.
        EXPECT_EQ(query.find('=', 5), std::string::npos) << url;

        // Parsing the URL must give back exactly work_ plus the name, so encoding round-trips and
        // the tilde is not expanded.
        const auto command = TreskURLCommand::parse(url);
        ASSERT_TRUE(command) << url;
        ASSERT_NE(command->getIf<TreskURLCommand::Open>(), nullptr) << url;
        EXPECT_EQ(command->getIf<TreskURLCommand::Open>()->url, work_ + "/" + name);
    }
}

TEST_F(HandOffTest, DualHandsOverBothFolders)
{
    installLauncher(0);
    // The relative left name carries '&' and '='; the absolute right path has ".." that must
    // collapse to /srv.
    const auto result = run({"dual", "left&right=/x", "/tmp/../srv"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Opened Dual Pane in VexoTresk.\n");
    const std::string url = launchedURL();
    // '&' and '=' inside a value become %26 and %3D, while '/' stays raw.
    EXPECT_EQ(url, "vexotresk://dual?left=" + work_ + "/left%26right%3D/x&right=/srv");
    const auto command = TreskURLCommand::parse(url);
    ASSERT_TRUE(command);
    EXPECT_EQ(*command, TreskURLCommand::dual(work_ + "/left&right=/x", "/srv"));
}

TEST_F(HandOffTest, ALauncherThatFindsNoHandlerIsAnError)
{
    installLauncher(4); // what xdg-open says when nothing is registered for the scheme
    auto result = run({"open", "/srv"});
    // A nonzero launcher status gives status 1 and nothing on standard output.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error: No application took the vexotresk:// URL (xdg-open exited with status 4).\n");

    // dual takes the same failure path; only its status and output are checked.
    result = run({"dual", "/a", "/b"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
}

} // namespace
