/*
 * Checks the text-only path helpers. Standardizing yields an absolute path with repeated slashes
 * and dot segments resolved, with or without expanding a leading tilde. Ancestor tests come in a
 * strict and an inclusive form. Home-folder shortening turns the home prefix into a tilde only
 * where it ends at a folder boundary.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "VexoKit/Platform/StandardPath.h"

namespace sp = vexo::standardpath;

TEST(StandardPath, StandardFormsAreAbsoluteWithDotsResolvedByText)
{
    // Building a std::string from a null getenv result is undefined, so HOME must be set for this
    // test.
    const std::string home = std::getenv("HOME");
    const std::string cwd = std::filesystem::current_path().string();
    // ".." above the root stays at the root, and "..." is an ordinary name. A tilde expands only
    // at the start: "~root" becomes that user's home. An unknown user name, or a tilde in the
    // middle, is kept as a relative name under the current folder, and "" gives the current folder
    // itself.
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"/", "/"},
        {"/a/b/", "/a/b"},
        {"//a//b/./c/..", "/a/b"},
        {"/../a", "/a"},
        {"/a/../../b", "/b"},
        {"/a/...", "/a/..."},
        {"~", home},
        {"~/", home},
        {"~/x/../y", home + "/y"},
        {"~root/x", "/root/x"},
        {"a/~/b", cwd + "/a/~/b"},
        {"~no-such-user-vexo/x", cwd + "/~no-such-user-vexo/x"},
        {"rel/./path/", cwd + "/rel/path"},
        {"", cwd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sp::standardizedExpandingTilde(c.input), c.expected) << c.input;
    }
    // Without expansion, a leading tilde is just a relative folder name.
    EXPECT_EQ(sp::standardized("~/x"), cwd + "/~/x");
}

TEST(StandardPath, InsideMeansBelowAFolderBoundary)
{
    // isInside wants the path strictly below the ancestor; isSameOrInside also accepts equality. A
    // shared prefix that stops mid-name, such as "/ab" against "/a", fails both.
    const struct {
        const char* path;
        const char* ancestor;
        bool inside;
        bool sameOrInside;
    } cases[] = {
        {"/a/b", "/a", true, true},
        {"/a", "/a", false, true},
        {"/ab", "/a", false, false},
        {"/a", "/a/b", false, false},
        {"/a", "/", false, false},
        {"/", "/", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sp::isInside(c.path, c.ancestor), c.inside) << c.path << " in " << c.ancestor;
        EXPECT_EQ(sp::isSameOrInside(c.path, c.ancestor), c.sameOrInside) << c.path << " in " << c.ancestor;
    }
}

TEST(StandardPath, TheHomeFolderShortensToATildeOnlyAtAFolderBoundary)
{
    // The home prefix shortens only when the path equals it or continues with a slash. With home
    // "/h/u", "/h/u/x" becomes "~/x", but "/h/ux" and "/srv/h/u" stay as they are. An empty home,
    // or a home of "/", changes nothing.
    const struct {
        const char* path;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/ada", "/home/ada", "~"},
        {"/home/ada/Documents/x.txt", "/home/ada", "~/Documents/x.txt"},
        {"/home/adabelle/x", "/home/ada", "/home/adabelle/x"},
        {"/srv/data", "/home/ada", "/srv/data"},
        {"/etc", "/", "/etc"},
        {"/", "/", "/"},
        {"/home/ada", "", "/home/ada"},
        {"/home/al", "/home/al", "~"},
        {"/home/al/Docs", "/home/al", "~/Docs"},
        {"/home/alice/Docs", "/home/al", "/home/alice/Docs"},
        {"/srv/home/al/x", "/home/al", "/srv/home/al/x"},
        {"/home/a", "/home/al", "/home/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sp::abbreviatingHome(c.path, c.home), c.shown) << c.path << " with home " << c.home;
    }
}
