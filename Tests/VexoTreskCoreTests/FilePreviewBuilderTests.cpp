/*
 * Tests how the inspector builds a preview: the hex dump layout, the text decisions made on bytes
 * already read, and the kind buildPreview picks for folders, media, regular files, images and PDFs
 * on disk. textPreview gives no value for bytes it sniffs as binary, and otherwise a Text with
 * body, line count and encoding name. buildPreview reads a bounded prefix of a file and falls back
 * from a failed image or PDF parse to text or hex. The text helper and kUnavailable spell out
 * expected kinds so whole values can be compared.
 */
#include "VexoTreskCore/Engine/FilePreviewBuilder.h"

#include <chrono>
#include <future>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include "InspectorTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

namespace {

using FileInspectorEngine::buildPreview;
using FileInspectorEngine::formatHexDump;
using FileInspectorEngine::textPreview;
using inspector_test::TiffEntry;

FilePreviewKind text(std::string body, std::int64_t lines, std::string encoding)
{
    return FilePreviewKind{FilePreviewKind::Text{std::move(body), lines, std::move(encoding)}};
}

const FilePreviewKind kUnavailable{FilePreviewKind::Unavailable{}};

// Byte i is i mod 256, so 256 bytes hold each value exactly once, control bytes and NULs included.
std::string allBytes(std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += static_cast<char>(i & 0xFF);
    }
    return bytes;
}

// ---- Hex dump

TEST(FileInspectorPreviewHexDump, RowsOffsetsPaddingAndCharacters)
{
    // Each row is a four-digit hex offset, two blanks, up to 16 bytes as two hex digits each, then
    // the printable characters between bars. Short rows are padded to the full 47-column hex area,
    // so "Hello" takes 14 columns plus 33 blanks. Bytes outside 0x20 to 0x7E show as dots, and
    // empty input gives empty output.
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"Hello", "0000  48 65 6C 6C 6F" + std::string(33, ' ') + "  |Hello|"},
        {"0123456789abcdef", "0000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  |0123456789abcdef|"},
        {"0123456789abcdefg",
         "0000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  |0123456789abcdef|\n0010  67" + std::string(45, ' ')
             + "  |g|"},
        {std::string("\x1F\x7F\x20\x7E\x00\xFF", 6), "0000  1F 7F 20 7E 00 FF" + std::string(30, ' ') + "  |.. ~..|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatHexDump(c.bytes), c.expected) << c.bytes.size() << " bytes";
    }
}

// 256 bytes make 16 rows joined by 15 newlines. The last row starts at offset 00F0, and nothing
// follows the final bar.
TEST(FileInspectorPreviewHexDump, SixteenRowsForTheHexPreviewLength)
{
    const std::string dump = formatHexDump(allBytes(256));
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 15);
    EXPECT_EQ(dump.substr(dump.rfind('\n') + 1, 6), "00F0  ");
    EXPECT_EQ(dump.back(), '|');
}

// ---- Text decisions on the bytes read

TEST(FileInspectorPreviewText, BinarySniffLooksAtTheFirst1024Bytes)
{
    // A NUL at index 1023 lies inside the first 1024 bytes and makes the data binary. Moved one
    // place on, it falls outside the sniffed range and the text counts as UTF-8.
    std::string bytes(2000, 'a');
    bytes[1023] = '\0';
    EXPECT_FALSE(textPreview(bytes, false).has_value());
    bytes[1023] = 'a';
    bytes[1024] = '\0';
    const auto preview = textPreview(bytes, false);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->encodingName, "UTF-8");
}

TEST(FileInspectorPreviewText, LineCountsAndEncodings)
{
    // Lines are the newline count plus one, so a trailing newline adds an empty last line and "\n"
    // alone counts 2. The three-line CRLF text counts 1, so CR LF pairs add nothing here. The
    // code-page case is not valid UTF-8 and comes back decoded as Windows-1254.
    struct Case {
        std::string bytes;
        bool asJson;
        FilePreviewKind::Text expected;
    } cases[] = {
        {"one\ntwo\nthree\n", false, {"one\ntwo\nthree\n", 4, "UTF-8"}},
        {"one\r\ntwo\r\nthree\r\n", false, {"one\r\ntwo\r\nthree\r\n", 1, "UTF-8"}},
        {"\n", false, {"\n", 2, "UTF-8"}},
        // Turkish text in its Windows code page: Ş ş ğ ı İ.
        {"\xDE\xFE\xF0\xFD\xDD", false, {"Şşğıİ", 1, "Windows-1254"}},
        {R"({"b": 1, "a": [true, null]})", true, {"{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}", 7, "JSON (Formatted)"}},
        // A bare value is no document for the formatter; malformed JSON is shown as written.
        {"5", true, {"5", 1, "UTF-8"}},
        {"{\"a\": ", true, {"{\"a\": ", 1, "UTF-8"}},
        // Not asked for JSON: shown as written.
        {R"({"b":1})", false, {R"({"b":1})", 1, "UTF-8"}},
    };
    for (const auto& c : cases) {
        const auto preview = textPreview(c.bytes, c.asJson);
        ASSERT_TRUE(preview.has_value()) << c.bytes;
        EXPECT_EQ(*preview, c.expected) << c.bytes;
    }
}

TEST(FileInspectorPreviewText, KeepsSixThousandCharactersAndCountsEveryLine)
{
    // Each "e" with a combining accent is one character of three bytes.
    std::string combined;
    for (int i = 0; i < 7000; ++i) {
        combined += "e\xCC\x81";
    }
    combined += "\nlast";
    // The 6000 limit counts characters, not bytes: 6000 of these make 18000 bytes. lineCount still
    // covers the whole input, including the second line that was cut off.
    const auto preview = textPreview(combined, false);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->text.size(), 6000u * 3);
    EXPECT_EQ(preview->lineCount, 2);

    const auto ascii = textPreview(std::string(7000, 'x'), false);
    ASSERT_TRUE(ascii.has_value());
    EXPECT_EQ(ascii->text, std::string(6000, 'x'));
}

TEST(FileInspectorPreviewText, DeeplyNestedJsonFallsBackToPlainText)
{
    // Nesting 16000 deep is not formatted. The bytes fall back to plain UTF-8, cut at 6000
    // characters, while depth 100 still formats.
    const std::string deep = std::string(16000, '[') + std::string(16000, ']');
    const auto preview = textPreview(deep, true);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->encodingName, "UTF-8");
    EXPECT_EQ(preview->text, deep.substr(0, 6000));

    const std::string shallow = std::string(100, '[') + std::string(100, ']');
    EXPECT_EQ(textPreview(shallow, true)->encodingName, "JSON (Formatted)");
}

// ---- Kinds chosen for items on disk

TEST(FileInspectorPreviewKinds, FoldersCountEveryEntryAndNothingElse)
{
    vexo::test::TestDir dir;
    dir.makeFile("box/a.txt", "x");
    dir.makeFile("box/.hidden-one");
    dir.makeFolder("box/sub");
    dir.makeFolder("Tool.app/Contents");
    // Every direct entry counts, hidden files and subfolders included, but nothing deeper: box
    // holds 3. A .app folder counts like any other, and a missing folder gives 0 rather than an
    // error.
    EXPECT_EQ(buildPreview(dir / "box", true, std::nullopt), FilePreviewKind{FilePreviewKind::Directory{3}});
    EXPECT_EQ(buildPreview(dir / "Tool.app", true, std::nullopt), FilePreviewKind{FilePreviewKind::Directory{1}});
    EXPECT_EQ(buildPreview(dir / "missing", true, std::nullopt), FilePreviewKind{FilePreviewKind::Directory{0}});
}

TEST(FileInspectorPreviewKinds, MediaByExtensionOrTypeWithoutReading)
{
    vexo::test::TestDir dir;
    dir.makeFileOfSize("song.flac", 1234);
    dir.makeFileOfSize("clip", 5);
    dir.makeFifo("stream.mp3");
    // Media is picked from the extension in any letter case or from the given type, without
    // opening the file, so the FIFO and the missing file both report 0 B. The summary is the
    // extension in capitals, " Media · " and the formatted size. An item known only by its type
    // has an empty extension part.
    const auto media = [](std::string summary) { return FilePreviewKind{FilePreviewKind::Media{0, std::move(summary)}}; };
    EXPECT_EQ(buildPreview(dir / "song.flac", false, std::nullopt), media("FLAC Media \u00B7 " + VexoByteFormatter::format(1234)));
    EXPECT_EQ(buildPreview(dir / "clip", false, std::string("video/mp4")), media(" Media \u00B7 5 B"));
    EXPECT_EQ(buildPreview(dir / "stream.mp3", false, std::nullopt), media("MP3 Media \u00B7 0 B"));
    EXPECT_EQ(buildPreview(dir / "gone.MOV", false, std::nullopt), media("MOV Media \u00B7 0 B"));
}

TEST(FileInspectorPreviewKinds, ContentOfRegularFiles)
{
    vexo::test::TestDir dir;
    dir.makeFile("notes.txt", "hello\nworld");
    dir.makeFile("photo.JPG", "not an image at all");
    dir.makeFile("broken.pdf", "%PDF-1.4 but nothing after");
    dir.makeFile("empty.txt", "");
    dir.makeFile("blob.bin", allBytes(600));
    dir.makeFile("data.json", R"({"z":0,"a":1})");
    dir.makeFile("backup.tar.gz", std::string("\x1F\x8B\x08\0", 4) + std::string(40, 'x'));
    // The extension does not force a kind: a .JPG or .pdf whose bytes fail to parse is shown as
    // text. An empty file is unavailable, binary bytes give a hex dump of at most 256 bytes, and
    // data.json is formatted because of its name.
    const struct Case {
        const char* name;
        FilePreviewKind expected;
    } cases[] = {
        {"notes.txt", text("hello\nworld", 2, "UTF-8")},
        {"photo.JPG", text("not an image at all", 1, "UTF-8")},
        {"broken.pdf", text("%PDF-1.4 but nothing after", 1, "UTF-8")},
        {"empty.txt", kUnavailable},
        {"blob.bin", FilePreviewKind{FilePreviewKind::BinaryHex{formatHexDump(allBytes(256))}}},
        {"data.json", text("{\n  \"a\": 1,\n  \"z\": 0\n}", 4, "JSON (Formatted)")},
        {"backup.tar.gz", FilePreviewKind{FilePreviewKind::BinaryHex{formatHexDump(std::string("\x1F\x8B\x08\0", 4) + std::string(40, 'x'))}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildPreview(dir / c.name, false, std::nullopt), c.expected) << c.name;
    }
}

TEST(FileInspectorPreviewKinds, ReadsAtMost16384Bytes)
{
    vexo::test::TestDir dir;
    // A JSON document cut at the read limit no longer parses.
    std::string json = "[";
    // The document grows past 20000 bytes. The first 16384 bytes do not parse, so the preview is
    // plain UTF-8 text cut at 6000 characters.
    while (json.size() < 20000) {
        json += "\"item\",";
    }
    json += "\"end\"]";
    dir.makeFile("big.json", json);
    const auto preview = buildPreview(dir / "big.json", false, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<FilePreviewKind::Text>(preview.value));
    EXPECT_EQ(std::get<FilePreviewKind::Text>(preview.value).encodingName, "UTF-8");
    EXPECT_EQ(std::get<FilePreviewKind::Text>(preview.value).text, json.substr(0, 6000));

    // The cut falls inside a two-byte character: no longer UTF-8, read as the Turkish code page.
    dir.makeFile("cut.txt", std::string(16383, 'a') + "\xC3\xA7" + "tail");
    const auto cut = buildPreview(dir / "cut.txt", false, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<FilePreviewKind::Text>(cut.value));
    EXPECT_EQ(std::get<FilePreviewKind::Text>(cut.value).encodingName, "Windows-1254");
}

TEST(FileInspectorPreviewKinds, ReadsThroughALinkButNeverFifosOrDevices)
{
    vexo::test::TestDir dir;
    dir.makeFile("real.txt", "secret");
    dir.makeSymlink("link.txt", dir / "real.txt");
    dir.makeFifo("pipe.txt");
    dir.makeSymlink("pipe-link.txt", dir / "pipe.txt");
    // A link to a regular file is followed, and the target's content is shown.
    const auto throughLink = buildPreview(dir / "link.txt", false, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<FilePreviewKind::Text>(throughLink.value));
    EXPECT_EQ(std::get<FilePreviewKind::Text>(throughLink.value).text, "secret");
    std::vector<std::string> items{dir / "pipe-link.txt", dir / "pipe.txt"};
    // An endless device of our own, as /dev/zero is.
    if (::mknod((dir / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) {
        items.push_back(dir / "zero");
    }
    for (const auto& item : items) {
        // A FIFO with no writer would block an ordinary open; a device would never end.
        auto preview = std::async(std::launch::async, [&] { return buildPreview(item, false, std::nullopt); });
        ASSERT_EQ(preview.wait_for(std::chrono::seconds(20)), std::future_status::ready) << item;
        EXPECT_EQ(preview.get(), kUnavailable) << item;
    }
}

TEST(FileInspectorPreviewKinds, ImagePropertiesAndCameraLines)
{
    vexo::test::TestDir dir;
    // pngHeader with a last argument of 0 gives Gray, and 6 or 2 give RGB. jpegWithExif with a
    // last argument of 3 gives RGB, and 1 gives Gray.
    dir.makeFile("gray.png", inspector_test::pngHeader(40, 30, 0));
    dir.makeFile("color.png", inspector_test::pngHeader(7, 9, 6));
    // Both strings keep a terminating NUL that is included in their counts of 6 and 7 bytes, yet
    // the lines show them without it.
    const std::string make = std::string("Canon") + '\0';
    const std::string model = std::string("EOS R5") + '\0';
    dir.makeFile("camera.jpg",
                 inspector_test::jpegWithExif({TiffEntry{0x010F, 2, make, static_cast<std::uint32_t>(make.size())},
                                               TiffEntry{0x0110, 2, model, static_cast<std::uint32_t>(model.size())}},
                                              {TiffEntry{0x829D, 5, inspector_test::rational(28, 10), 1},
                                               TiffEntry{0x8827, 3, inspector_test::littleShort(400), 1},
                                               TiffEntry{0x920A, 5, inspector_test::rational(359, 10), 1}},
                                              64, 48, 3));
    // Only the Exif directory: the lines that need IFD0 are left out, the others stay.
    dir.makeFile("exif-only.jpeg",
                 inspector_test::jpegWithExif({}, {TiffEntry{0x829D, 5, inspector_test::rational(4, 1), 1}}, 10, 20, 1));

    using Image = FilePreviewKind::Image;
    const struct Case {
        const char* name;
        Image expected;
    } cases[] = {
        {"gray.png", Image{40, 30, "Gray", {}}},
        {"color.png", Image{7, 9, "RGB", {}}},
        {"camera.jpg", Image{64, 48, "RGB", {"Camera: Canon", "Model: EOS R5", "f/2.8", "ISO 400", "35mm"}}},
        {"exif-only.jpeg", Image{10, 20, "Gray", {"f/4.0"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildPreview(dir / c.name, false, std::nullopt), FilePreviewKind{c.expected}) << c.name;
    }
    // The type alone makes an item a candidate.
    dir.makeFile("picture", inspector_test::pngHeader(3, 4, 2));
    // With no extension, the image/png type alone gets the header read.
    EXPECT_EQ(buildPreview(dir / "picture", false, std::string("image/png")), (FilePreviewKind{Image{3, 4, "RGB", {}}}));
}

TEST(FileInspectorPreviewKinds, PdfPageCount)
{
    vexo::test::TestDir dir;
    dir.makeFile("two.pdf", inspector_test::pdfWithPages(2));
    dir.makeFile("document", inspector_test::pdfWithPages(5));
    EXPECT_EQ(buildPreview(dir / "two.pdf", false, std::nullopt), FilePreviewKind{FilePreviewKind::Pdf{2}});
    // The page count comes from the file's content, whether the .pdf extension or, for "document",
    // the given type selects it.
    EXPECT_EQ(buildPreview(dir / "document", false, std::string("application/pdf")), FilePreviewKind{FilePreviewKind::Pdf{5}});
}

} // namespace
