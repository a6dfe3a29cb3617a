/*
 * Checks FileURL's path helpers and its conversions between byte-string paths and file: URL text
 * in both directions.
 */
#include "VexoTreskCore/Models/FileURL.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(FileURL, PathComponents)
{
    // An empty URL gives "/" as its last component and "." as its parent. Trailing slashes are
    // dropped, while doubled inner slashes stay.
    const struct {
        std::string url;
        std::string path;
        std::string last;
        std::string parent;
    } cases[] = {
        {"/", "/", "/", "/"},
        {"//", "/", "/", "/"},
        {"", "", "/", "."},
        {"/Users", "/Users", "Users", "/"},
        {"/Users/a/Backup.zip", "/Users/a/Backup.zip", "Backup.zip", "/Users/a"},
        {"/Users/a/Docs/", "/Users/a/Docs", "Docs", "/Users/a"},
        {"/Users/a//Docs//", "/Users/a//Docs", "Docs", "/Users/a"},
        {"docs/sub", "docs/sub", "sub", "docs"},
        {"Backup.zip", "Backup.zip", "Backup.zip", "."},
        {"/tmp/\xFF\xFE", "/tmp/\xFF\xFE", "\xFF\xFE", "/tmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileURL::path(c.url), c.path) << c.url;
        EXPECT_EQ(FileURL::lastPathComponent(c.url), c.last) << c.url;
        EXPECT_EQ(FileURL::deletingLastPathComponent(c.url), c.parent) << c.url;
    }
}

TEST(FileURL, EveryByteStringSurvivesTheUrlText)
{
    std::string allBytes = "/";
    // Bytes 1 to 255 only: a path cannot hold NUL.
    for (int byte = 1; byte < 256; ++byte) {
        allBytes += static_cast<char>(byte);
    }
    const std::string paths[] = {
        "/", "/a/b/", "//server-like/x", "relative/name", "", "/a b/%41/?#", allBytes, "/Ünïcode/ş",
    };
    for (const auto& path : paths) {
        const std::string text = FileURL::toString(path);
        EXPECT_TRUE(text.starts_with("file:")) << text;
        for (const char c : text) {
            // Every byte of the text is printable ASCII, so anything else in the path must come
            // out escaped.
            EXPECT_TRUE(c > ' ' && c < 0x7F) << "unescaped byte in " << text;
        }
        // The path comes back byte for byte, including the empty one.
        EXPECT_EQ(FileURL::fromString(text), path) << text;
    }
    EXPECT_EQ(FileURL::toString("/Users/a/My Docs"), "file:///Users/a/My%20Docs");
}

TEST(FileURL, ReadingUrlTexts)
{
    const struct {
        std::string text;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///a/b", "/a/b"},
        {"File:///a", "/a"},
        {"file://localhost/a", "/a"},
        {"file://LOCALHOST/a", "/a"},
        {"file:/a", "/a"},
        {"file:///a%2Fb", "/a/b"},
        {"file:///a?x=1", "/a"},
        {"file:///a#top", "/a"},
        {"file://", ""},
        {"file://host/a", std::nullopt},
        {"http:///a", std::nullopt},
        {"files:///a", std::nullopt},
        {"/a", std::nullopt},
        {"file:///a%2", std::nullopt},
        {"file:///a%G0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileURL::fromString(c.text), c.path) << c.text;
    }
}

} // namespace
