// A launch's command line as the running instance gets it, and the way back from a file URL to its path.
#include <gtest/gtest.h>

#include "VexoTreskApp/App/LaunchArguments.h"

namespace {

using vexo::app::LaunchArguments::documentURLs;
using vexo::app::LaunchArguments::localPath;

TEST(LaunchArguments, PathsBecomeAbsoluteFileURLsAndURLsStayAsGiven)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> urls;
    } cases[] = {
        {{}, {}},
        {{"docs"}, {"file:///work/here/docs"}},
        {{"../up/./x"}, {"file:///work/up/x"}},
        {{"/tmp/a b"}, {"file:///tmp/a%20b"}},
        {{"vexotresk://open?path=/tmp", "file:///srv/x"}, {"vexotresk://open?path=/tmp", "file:///srv/x"}},
        {{"-platform", "xcb", "--style=Fusion", "a"}, {"file:///work/here/a"}},
        {{"--", "-dash", "b"}, {"file:///work/here/-dash", "file:///work/here/b"}},
        {{"name:with:colons"}, {"name:with:colons"}},
        {{"./name:with:colons"}, {"file:///work/here/name%3Awith%3Acolons"}},
        {{"1x:y"}, {"file:///work/here/1x%3Ay"}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(documentURLs(item.arguments, "/work/here"), item.urls)
            << (item.arguments.empty() ? std::string("(none)") : item.arguments.front());
    }
}

// Only a local file URL yields a path. The scheme matches in any case, a "localhost" host and the
// one-slash form pass, and query and fragment are cut off. Another host, a bad or NUL escape, a
// relative form or another scheme give no path.
TEST(LaunchArguments, AFileURLGivesItsLocalPathOnly)
{
    const struct {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///tmp/a%20b", "/tmp/a b"},
        {"FILE:///tmp", "/tmp"},
        {"file://localhost/etc", "/etc"},
        {"file:/tmp/x", "/tmp/x"},
        {"file:///tmp/x?q=1#f", "/tmp/x"},
        {"file://server/share", std::nullopt},
        {"file:///tmp/%ZZ", std::nullopt},
        {"file:///tmp/%00", std::nullopt},
        {"file:relative", std::nullopt},
        {"vexotresk://open?path=/tmp", std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(localPath(item.url), item.path) << item.url;
    }
}

} // namespace
