/*
 * Checks the value behaviour of the inspection models: the reclaimable byte figure of a duplicate
 * group, a group's id versus its equality, and member-by-member equality of preview kinds,
 * inspection reports and the checksum, junk-clean and folder-stats records. Cases are tables run
 * in a loop, each failure tagged with its label.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VexoTreskCore/Models/InspectionModels.h"

TEST(DuplicateGroup, ReclaimableBytes)
{
    struct Case {
        const char* what;
        std::int64_t fileSize;
        std::size_t fileCount;
        std::int64_t expected;
    };
    // Reclaimable bytes are size times (count − 1): three 1000-byte files give 2000, zero or one
    // file gives 0, and (INT64_MAX / 2 + 1) × 2 overflows, so the result saturates at INT64_MAX.
    const Case cases[] = {
        {"no files", 1000, 0, 0},
        {"one file", 1000, 1, 0},
        {"two files", 1000, 2, 1000},
        {"three files", 1000, 3, 2000},
        {"empty files", 0, 5, 0},
        {"largest size, two files", INT64_MAX, 2, INT64_MAX},
        {"overflow saturates", INT64_MAX / 2 + 1, 3, INT64_MAX},
    };
    for (const Case& c : cases) {
        // Each group repeats one path count times; only size and count matter here.
        const DuplicateGroup group("ab12", c.fileSize, std::vector<std::string>(c.fileCount, "/d/f"));
        EXPECT_EQ(group.reclaimableBytes(), c.expected) << c.what;
    }
}

TEST(DuplicateGroup, IdentityIsTheDigest)
{
    const std::string digest(64, 'e');
    // Same digest and size but different files: the ids match while the groups compare unequal.
    const DuplicateGroup first(digest, 10, {"/a/x\xFE", "/b/x"});
    const DuplicateGroup second(digest, 10, {"/c/y", "/d/y"});
    EXPECT_EQ(first.id(), digest);
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
    // File paths are kept byte for byte, including a byte that is not valid UTF-8.
    EXPECT_EQ(first.files().front(), "/a/x\xFE");
}

TEST(FilePreviewKind, EqualityNeedsSameCaseAndPayload)
{
    using P = FilePreviewKind;
    struct Case {
        const char* what;
        P left;
        P right;
        bool equal;
    };
    // Different alternatives never compare equal even with matching payloads; Exif entries compare
    // in order, so swapping two makes images unequal.
    const Case cases[] = {
        {"media equal", P{P::Media{12.5, "AAC, 2 ch"}}, P{P::Media{12.5, "AAC, 2 ch"}}, true},
        {"media duration differs", P{P::Media{12.5, "AAC"}}, P{P::Media{12.0, "AAC"}}, false},
        {"media summary differs", P{P::Media{12.5, "AAC"}}, P{P::Media{12.5, "MP3"}}, false},
        {"pdf vs directory with same number", P{P::Pdf{3}}, P{P::Directory{3}}, false},
        {"text vs binary with same text", P{P::Text{"ab", 1, "UTF-8"}}, P{P::BinaryHex{"ab"}}, false},
        {"text encoding differs", P{P::Text{"{}", 1, "UTF-8"}}, P{P::Text{"{}", 1, "JSON (Formatted)"}}, false},
        {"image exif order", P{P::Image{4, 3, "RGB", {"ISO 100", "f/2.8"}}},
         P{P::Image{4, 3, "RGB", {"f/2.8", "ISO 100"}}}, false},
        {"archive equal", P{P::Archive{2, {"a/", "a/b"}}}, P{P::Archive{2, {"a/", "a/b"}}}, true},
        {"unavailable", P{P::Unavailable{}}, P{P::Unavailable{}}, true},
        {"unavailable vs empty text", P{P::Unavailable{}}, P{P::Text{"", 0, ""}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;
    }
}

TEST(FileInspectionReport, MembersAndEquality)
{
    const ExtendedAttributeItem quarantine("com.apple.quarantine", 4, "0081");
    // An attribute's id is its name.
    EXPECT_EQ(quarantine.id(), "com.apple.quarantine");

    const FileInspectionReport report{"/d/caf\xE9",
                                      "caf\xE9",
                                      false,
                                      4,
                                      4096,
                                      "Document",
                                      "application/octet-stream",
                                      std::nullopt,
                                      vexo::Date{42.0},
                                      0644,
                                      "alice",
                                      "1000",
                                      false,
                                      false,
                                      std::nullopt,
                                      {"Red"},
                                      {quarantine},
                                      true,
                                      FilePreviewKind{FilePreviewKind::BinaryHex{"00 81"}}};
    FileInspectionReport other = report;
    // A copy compares equal; changing only the preview or one attribute's value breaks equality.
    EXPECT_EQ(other, report);
    other.preview = FilePreviewKind{FilePreviewKind::Unavailable{}};
    EXPECT_NE(other, report);
    other = report;
    other.extendedAttributes = {ExtendedAttributeItem("com.apple.quarantine", 4, "0082")};
    EXPECT_NE(other, report);
    // The name keeps its bytes as given, without conversion.
    EXPECT_EQ(report.name, "caf\xE9");
}

TEST(ReportRecords, EqualityMemberByMember)
{
    const FileChecksumReport checksum{"/f", 0, "d41d8cd98f00b204e9800998ecf8427e",
                                      "da39a3ee5e6b4b0d3255bfef95601890afd80709",
                                      "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"};
    FileChecksumReport otherChecksum = checksum;
    // Only the byte count differs, which alone makes the reports unequal.
    otherChecksum.byteCount = 1;
    EXPECT_NE(checksum, otherChecksum);

    const JunkCleanReport junk{{"/d/.DS_Store", "/d/._a"}, 10, {}};
    EXPECT_EQ(junk, (JunkCleanReport{{"/d/.DS_Store", "/d/._a"}, 10, {}}));
    // The order of the removed paths matters for equality.
    EXPECT_NE(junk, (JunkCleanReport{{"/d/._a", "/d/.DS_Store"}, 10, {}}));

    const FolderRecursiveStats stats{3, 1, 300, 12288};
    EXPECT_EQ(stats, (FolderRecursiveStats{3, 1, 300, 12288}));
    EXPECT_NE(stats, (FolderRecursiveStats{3, 1, 300, 8192}));
    // A default FolderRecursiveStats equals four zeros.
    EXPECT_EQ(FolderRecursiveStats{}, (FolderRecursiveStats{0, 0, 0, 0}));
}
