/*
 * Checks how folder paths are read from user-dirs entries, first through a table of single-entry
 * parses with parseUserDirsEntry, then through configuredPath reading the file from a config
 * folder. The expected values show the rules: $HOME is replaced, a trailing slash is dropped,
 * escaped quotes are unescaped and dot-dot is resolved. An entry that is unquoted, relative, only
 * home itself, for another folder or commented out gives nullopt.
 */
#include "VexoKit/Platform/UserFolders.h"

#include <string>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"

namespace {

using vexo::userfolders::UserFolder;

TEST(UserFolders, ParsesUserDirsLines)
{
    // Each $HOME is replaced by this value, so $HOME/a/../T becomes this path plus /T once the
    // dot-dot is resolved.
    const std::string home = "/home/ayse";
    // Each case holds a trace label, the raw file text, the folder asked for and the result;
    // nullopt means the parser must give no path at all.
    const struct Case {
        const char* what;
        const char* contents;
        UserFolder folder;
        std::optional<std::string> expected;
    } cases[] = {
        {"under home", "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n", UserFolder::downloads,
         "/home/ayse/İndirilenler"},
        {"videos", "XDG_VIDEOS_DIR=\"$HOME/Videos\"", UserFolder::videos, "/home/ayse/Videos"},
        {"absolute", "XDG_DESKTOP_DIR=\"/data/desk/\"", UserFolder::desktop, "/data/desk"},
        {"escaped quote", "XDG_MUSIC_DIR=\"$HOME/My \\\"Music\\\"\"", UserFolder::music, "/home/ayse/My \"Music\""},
        {"switched off", "XDG_PICTURES_DIR=\"$HOME/\"", UserFolder::pictures, std::nullopt},
        {"relative", "XDG_PICTURES_DIR=\"Pictures\"", UserFolder::pictures, std::nullopt},
        {"unquoted", "XDG_PICTURES_DIR=$HOME/Pictures", UserFolder::pictures, std::nullopt},
        {"comment and blanks", "# XDG_DOCUMENTS_DIR=\"$HOME/no\"\n\n  XDG_DOCUMENTS_DIR = \"$HOME/Docs\"\r\n",
         UserFolder::documents, "/home/ayse/Docs"},
        {"last line wins", "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"", UserFolder::desktop,
         "/home/ayse/B"},
        {"other folder only", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"", UserFolder::downloads, std::nullopt},
        {"prefix of another name", "XDG_DESKTOP_DIRX=\"$HOME/x\"", UserFolder::desktop, std::nullopt},
        {"dot dot resolved", "XDG_TEMPLATES_DIR=\"$HOME/a/../T\"", UserFolder::templates, "/home/ayse/T"},
    };
    for (const Case& c : cases) {
        // Every case shares the one check below, so the label is what tells a failing case apart.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vexo::userfolders::parseUserDirsEntry(c.contents, c.folder, home), c.expected);
    }
}

TEST(UserFolders, ReadsTheConfigFile)
{
    vexo::test::TestDir dir;
    dir.makeFile("config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filmler\"\n");
    // The file sits at config/user-dirs.dirs in the temporary folder, so passing the config folder
    // finds it. Asking for a folder the file lacks gives nullopt, and so does a folder with no
    // file, rather than an error.
    EXPECT_EQ(vexo::userfolders::configuredPath(UserFolder::videos, "/h", dir / "config"), "/h/Filmler");
    EXPECT_EQ(vexo::userfolders::configuredPath(UserFolder::desktop, "/h", dir / "config"), std::nullopt);
    EXPECT_EQ(vexo::userfolders::configuredPath(UserFolder::videos, "/h", dir / "none"), std::nullopt);
}

} // namespace
