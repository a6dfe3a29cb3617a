/*
 * Exercises findDuplicates and quickHash on real files made in a temporary folder. Each test
 * builds a tree, then checks the DuplicateGroup values that come back: which files group together,
 * how groups sort (largest size first, paths in name order), the SHA-256 that confirms equal
 * content, and the bytes that removing the extra copies would free. Other tests pin what the walk
 * leaves out, the minimum-size cut-off and an early stop. File contents come from pattern, so
 * large files need no fixtures on disk.
 */
#include "VexoTreskCore/Engine/DuplicateFinder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "InspectorTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Utilities/VexoChecksum.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"

namespace {

using FileInspectorEngine::findDuplicates;
using FileInspectorEngine::quickHash;

// Deterministic pseudo-random bytes. Each byte is the top 8 bits of a linear congruential state
// started at seed, so the same size and seed give identical files, and different seeds give
// different content of the same size.
std::string pattern(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Reduces each group to its path list, so a test can compare grouping and order without building
// hashes.
std::vector<std::vector<std::string>> fileLists(const std::vector<DuplicateGroup>& groups)
{
    std::vector<std::vector<std::string>> lists;
    for (const auto& group : groups) {
        lists.push_back(group.files());
    }
    return lists;
}

TEST(FileInspectorDuplicates, GroupsConfirmedByContentLargestFirst)
{
    vexo::test::TestDir dir;
    const std::string small = pattern(100'000, 1);
    const std::string large = pattern(400'000, 2);
    // Made out of name order: the groups list their files by path whatever the walk found first.
    dir.makeFile("z/s3", small);
    dir.makeFile("a/s1", small);
    dir.makeFile("m/s2", small);
    dir.makeFile("l2", large);
    dir.makeFile("l1", large);
    // Same size as the large pair, different content.
    dir.makeFile("l3", pattern(400'000, 3));

    // The bool asks for a recursive walk, and the last argument is the minimum file size.
    const auto groups = findDuplicates(dir.path(), true, 1);
    ASSERT_EQ(groups.size(), 2u);
    // The 400,000-byte pair comes before the 100,000-byte trio. l3 is absent although it has the
    // pair's size, so equal size alone never forms a group.
    EXPECT_EQ(groups[0], DuplicateGroup(VexoChecksum::sha256(dir / "l1"), 400'000, {dir / "l1", dir / "l2"}));
    EXPECT_EQ(groups[0].id(), groups[0].sha256());
    EXPECT_EQ(groups[1], DuplicateGroup(VexoChecksum::sha256(dir / "a/s1"), 100'000, {dir / "a/s1", dir / "m/s2", dir / "z/s3"}));
    // Reclaimable bytes are size times the copies beyond one: 400,000 × (2 − 1), and 100,000 × (3
    // − 1) = 200,000.
    EXPECT_EQ(groups[0].reclaimableBytes(), 400'000);
    EXPECT_EQ(groups[1].reclaimableBytes(), 200'000);
    EXPECT_EQ(findDuplicates(dir.path(), true, 1), groups) << "the same tree gives the same answer";
}

TEST(FileInspectorDuplicates, QuickHashCoversHeadAndTailOnly)
{
    vexo::test::TestDir dir;
    struct Case {
        std::size_t size;
        std::size_t differingOffset;
        bool sameQuickHash;
    } cases[] = {
        {20000, 10000, true},  // head 0..8191, tail 11808..19999
        {20000, 11808, false},
        {20000, 8191, false},
        {16384, 8192, true},   // head only: the second half is not looked at
        {16385, 16384, false}, // tail included from here on
        {8192, 8191, false},
    };
    // Each case flips one byte and asks whether quickHash notices. Together they show an
    // 8,192-byte head and an 8,192-byte tail. At 20,000 bytes the tail starts at 20,000 − 8,192 =
    // 11,808. At 16,384 bytes or less only the head is read, so offset 8,192 goes unseen. At 8,192
    // bytes the head covers the whole file.
    for (const auto& c : cases) {
        std::string first = pattern(c.size, 9);
        std::string second = first;
        second[c.differingOffset] = static_cast<char>(second[c.differingOffset] ^ 0x55);
        // The same two names are rewritten on each pass, so every case sees only its own pair.
        dir.makeFile("one", first);
        dir.makeFile("two", second);
        const auto a = quickHash(dir / "one", static_cast<std::int64_t>(c.size));
        const auto b = quickHash(dir / "two", static_cast<std::int64_t>(c.size));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a == *b, c.sameQuickHash) << c.size << " at " << c.differingOffset;
        // Whatever the quick hash says, the full hash keeps different files apart.
        EXPECT_TRUE(findDuplicates(dir.path(), false, 1).empty()) << c.size << " at " << c.differingOffset;
    }
    // A file that can't be opened gives an empty result instead of a hash.
    EXPECT_FALSE(quickHash(dir / "missing", 5));
}

TEST(FileInspectorDuplicates, EmptyFilesOnlyWithMinimumZero)
{
    vexo::test::TestDir dir;
    dir.makeFile("e1");
    dir.makeFile("e2");
    dir.makeFile("d1", "same");
    dir.makeFile("d2", "same");
    // Minimum 1 skips the two zero-byte files, while the four-byte pair still forms a group.
    EXPECT_EQ(fileLists(findDuplicates(dir.path(), true, 1)), (std::vector<std::vector<std::string>>{{dir / "d1", dir / "d2"}}));
    const auto all = findDuplicates(dir.path(), true, 0);
    ASSERT_EQ(all.size(), 2u);
    // With minimum 0 the empty files group too. Their group sorts last because groups go largest
    // first, and it frees nothing.
    EXPECT_EQ(all[1].files(), (std::vector<std::string>{dir / "e1", dir / "e2"}));
    EXPECT_EQ(all[1].reclaimableBytes(), 0);
    // Minimum 5 drops the four-byte pair, so a file takes part only when its size is at least the
    // minimum.
    EXPECT_EQ(fileLists(findDuplicates(dir.path(), true, 5)), (std::vector<std::vector<std::string>>{}));
}

TEST(FileInspectorDuplicates, WhatTheSearchLeavesOut)
{
    vexo::test::TestDir dir;
    const std::string content = "duplicate content";
    for (const char* item : {".hidden-copy", ".cache/copy", "Tool.app/Contents/copy", "listed", "other/listed-below"}) {
        dir.makeFile(item, content);
    }
    // Each .hidden file names entries to skip in its own folder: the root one hides listed, and
    // the one in other hides listed-below.
    dir.makeFile(".hidden", "listed\n");
    dir.makeFile("other/.hidden", "listed-below\n");
    dir.makeFile("kept", content);
    dir.makeSymlink("link-to-kept", "kept");
    dir.makeFifo("pipe");
    // Nothing but `kept` takes part, so there is no group.
    EXPECT_TRUE(findDuplicates(dir.path(), true, 1).empty());

    // Two names of one file are two copies as far as the user's folders go.
    ASSERT_EQ(::link((dir / "kept").c_str(), (dir / "hard-link").c_str()), 0);
    // The hard link shares kept's inode yet is reported as a second path, so two names of one
    // inode are not merged.
    EXPECT_EQ(fileLists(findDuplicates(dir.path(), true, 1)),
              (std::vector<std::vector<std::string>>{{dir / "hard-link", dir / "kept"}}));
}

TEST(FileInspectorDuplicates, NonRecursiveTakesOnlyDirectFiles)
{
    vexo::test::TestDir dir;
    dir.makeFile("top1", "abc");
    dir.makeFile("top2", "abc");
    dir.makeFile("sub/below", "abc");
    EXPECT_EQ(fileLists(findDuplicates(dir.path(), false, 1)),
              (std::vector<std::vector<std::string>>{{dir / "top1", dir / "top2"}}));
    // The recursive search reaches sub/below and puts all three files in one group.
    EXPECT_EQ(findDuplicates(dir.path(), true, 1).at(0).files().size(), 3u);
    // A missing root gives no groups instead of failing.
    EXPECT_TRUE(findDuplicates(dir / "missing", true, 1).empty());
}

TEST(FileInspectorDuplicates, UnreadableFilesDropOut)
{
    vexo::test::TestDir dir;
    for (const char* name : {"a", "b", "c"}) {
        dir.makeFile(name, "shared bytes");
    }
    dir.makeFile("x", "pair");
    // The mode argument here and the chmod below leave y and c readable only by their owner.
    dir.makeFile("y", "pair", 0600);
    ::chmod((dir / "c").c_str(), 0600);
    const std::string root = dir.path();
    // Run as another user, c and y can't be read. So c drops out of the trio, and x is left
    // without a partner.
    EXPECT_EQ(inspector_test::runAsNobody(root, [&] {
        const auto groups = findDuplicates(root, true, 1);
        return groups.size() == 1 && groups[0].files() == std::vector<std::string>{root + "/a", root + "/b"};
    }), 0);
}

TEST(FileInspectorDuplicates, StoppedSearchGivesNothing)
{
    vexo::test::TestDir dir;
    dir.makeFile("a", "same");
    dir.makeFile("b", "same");
    std::stop_source source;
    // The stop is requested before the call, so even a tree with a clear pair returns no groups.
    source.request_stop();
    EXPECT_TRUE(findDuplicates(dir.path(), true, 1, source.get_token()).empty());
}

} // namespace
