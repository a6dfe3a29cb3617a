/*
 * Tests the quick text editor's load, save, JSON formatting and server address rules against real
 * files in a temporary folder. load picks a text encoding and flags JSON by file extension. It
 * rejects files that are too large or contain an early NUL, and it throws for FIFOs, links to them
 * and missing paths. save keeps the target's mode, writes through symbolic links and refuses text
 * that is not valid UTF-8. prettyFormatJSON and normalizedServerURL work on strings alone.
 */
#include "VexoTreskCore/Engine/QuickTextEditorEngine.h"

#include <sys/stat.h>
#include <system_error>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace {

using vexo::test::TestDir;
namespace qt = QuickTextEditorEngine;

unsigned savedModeOf(const std::string& path)
{
    // Masking with 07777 keeps the permission and special bits and drops the file type bits from
    // the comparison.
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

TEST(QuickTextEditorEngineTest, LoadsTextInTheFirstEncodingThatFits)
{
    TestDir dir;
    // An empty file reads as UTF-8, and bytes that are not valid UTF-8 fall to Windows-1254 in the
    // last case. JSON is detected by extension in any case: .json, .geojson and .webmanifest
    // qualify, but .json5 does not.
    const struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        const char* encoding;
        bool isJSON;
    } cases[] = {
        {"empty.txt", "", "", "UTF-8", false},
        {"CONFIG.JSON", "{}", "{}", "UTF-8", true},
        {"map.GeoJSON", "{}", "{}", "UTF-8", true},
        {"site.webmanifest", "{}", "{}", "UTF-8", true},
        {"data.json5", "{}", "{}", "UTF-8", false},
        {"tr.txt", "\xE7" "al\xFD\xFE" "ma", "çalışma", "Windows-1254", false},
    };
    for (const Case& c : cases) {
        const auto document = qt::load(dir.makeFile(c.name, c.bytes));
        EXPECT_EQ(document.text, c.text) << c.name;
        EXPECT_EQ(document.encodingName, c.encoding) << c.name;
        EXPECT_EQ(document.isJSON, c.isJSON) << c.name;
        EXPECT_EQ(document.url, dir / c.name);
    }
}

TEST(QuickTextEditorEngineTest, SizeAndNulLimits)
{
    TestDir dir;
    // A file of exactly maxEditableBytes, 4194304, loads. One byte more throws fileTooLarge, which
    // carries the real size of 4194305.
    EXPECT_EQ(qt::load(dir.makeFile("max.txt", std::string(qt::maxEditableBytes, 'a'))).text.size(), 4194304u);
    try {
        qt::load(dir.makeFileOfSize("big.txt", qt::maxEditableBytes + 1));
        FAIL();
    } catch (const QuickEditorError& error) {
        EXPECT_EQ(error.kind(), QuickEditorError::Kind::fileTooLarge);
        EXPECT_EQ(error.size(), 4194305);
        EXPECT_EQ(std::string(error.what()), "File is too large for Quick Edit (4.2 MB, max 4 MB).");
    }
    // The NUL check covers only the first 8192 bytes. A NUL at index 8192 still loads as text,
    // while one at index 8191 marks the file as binary.
    std::string late(8193, 'a');
    late[8192] = '\0';
    EXPECT_EQ(qt::load(dir.makeFile("late.txt", late)).text.size(), 8193u);
    late[8191] = '\0';
    try {
        qt::load(dir.makeFile("early.txt", late));
        FAIL();
    } catch (const QuickEditorError& error) {
        EXPECT_EQ(error.kind(), QuickEditorError::Kind::binaryFileUnsupported);
    }
}

TEST(QuickTextEditorEngineTest, NeverReadsAFifoAndFollowsLinksToFiles)
{
    TestDir dir;
    dir.makeFifo("pipe");
    EXPECT_THROW(qt::load(dir / "pipe"), std::system_error); // would block forever if opened for reading
    dir.makeSymlink("pipe-link", dir / "pipe");
    EXPECT_THROW(qt::load(dir / "pipe-link"), std::system_error);
    EXPECT_THROW(qt::load(dir / "missing.txt"), std::system_error);
    dir.makeFile("real.txt", "content");
    // A link to a regular file loads the target's text, while url stays the link's own path.
    dir.makeSymlink("link.txt", "real.txt");
    const auto document = qt::load(dir / "link.txt");
    EXPECT_EQ(document.text, "content");
    EXPECT_EQ(document.url, dir / "link.txt");
}

TEST(QuickTextEditorEngineTest, SaveKeepsModeAndWritesThroughLinks)
{
    TestDir dir;
    const std::string script = dir.makeFile("run.sh", "old", 0755);
    // An existing 0755 mode survives the save, and a file created by save ends up 0644 in this
    // test.
    qt::save("new", script);
    EXPECT_EQ(dir.readFile("run.sh"), "new");
    EXPECT_EQ(savedModeOf(script), 0755u);
    qt::save("fresh", dir / "new.txt");
    EXPECT_EQ(savedModeOf(dir / "new.txt"), 0644u);

    const std::string target = dir.makeFile("real/config", "old", 0600);
    dir.makeSymlink("config-link", "real/config");
    // Saving through the link writes the target and leaves the link a link, with the target's 0600
    // mode kept.
    qt::save("through", dir / "config-link");
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "config-link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(dir.readFile("real/config"), "through");
    EXPECT_EQ(savedModeOf(target), 0600u);

    try {
        // Text that is not valid UTF-8 throws before anything is written, so new.txt keeps its
        // earlier content.
        qt::save("bad \xFF", dir / "new.txt");
        FAIL();
    } catch (const FileOperationError& error) {
        EXPECT_EQ(error.value(), "UTF-8 encoding failed");
    }
    EXPECT_EQ(dir.readFile("new.txt"), "fresh");
    dir.makeFifo("pipe");
    EXPECT_THROW(qt::save("x", dir / "pipe"), std::system_error);
}

TEST(QuickTextEditorEngineTest, PrettyFormatJSON)
{
    const std::string pretty = qt::prettyFormatJSON(R"({"b":1,"a":[true,null]})");
    // Keys come out sorted, with two-space indents and a trailing newline. A bare scalar at the
    // top level is accepted.
    EXPECT_EQ(pretty, "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}\n");
    EXPECT_EQ(qt::prettyFormatJSON("5"), "5\n");
    try {
        qt::prettyFormatJSON("{not json");
        FAIL();
    } catch (const QuickEditorError& error) {
        EXPECT_EQ(error.kind(), QuickEditorError::Kind::invalidJSON);
        EXPECT_EQ(std::string(error.what()).rfind("Invalid JSON: ", 0), 0u);
        EXPECT_EQ(error.description(VexoLanguage::tr).rfind("Geçersiz JSON: ", 0), 0u);
    }
    EXPECT_THROW(qt::prettyFormatJSON("\"\xFF\""), QuickEditorError);
    // An invalid byte inside a string and nesting 100000 levels deep both surface as
    // QuickEditorError.
    EXPECT_THROW(qt::prettyFormatJSON(std::string(100000, '[') + std::string(100000, ']')), QuickEditorError);
}

TEST(QuickTextEditorEngineTest, NormalizedServerURL)
{
    const struct Case {
        const char* typed;
        std::optional<std::string> expected;
    } cases[] = {
        {"10.0.0.2/share", "smb://10.0.0.2/share"},
        {" 10.0.0.2\n", "smb://10.0.0.2"},
        {"afp://10.0.0.2", "afp://10.0.0.2"},
        {"SMB://10.0.0.2", "SMB://10.0.0.2"},
        {"sftp://user@host:22/x", "sftp://user@host:22/x"},
        {"ssh://10.0.0.2", std::nullopt},
        {"", std::nullopt},
        {"smb://", std::nullopt},
        {"smb://host name", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qt::normalizedServerURL(c.typed), c.expected) << c.typed;
    }
}

} // namespace
