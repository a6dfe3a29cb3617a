#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "VexoTreskCore/Engine/FolderChildren.h"

namespace {

using vexo::fs::EntryType;

// Names of every length a folder allows, in turn, until the block has grown many times over (past the size
// where a block becomes a mapping of its own, grown by moving its pages).
std::vector<std::string> nameBlockFixtureNames(std::size_t count)
{
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = std::to_string(i) + "-";
        name.resize(1 + i % 255, static_cast<char>('a' + i % 26));
        names.push_back(std::move(name));
    }
    return names;
}

EntryType nameBlockFixtureType(std::size_t i)
{
    constexpr EntryType types[] = {EntryType::file, EntryType::directory, EntryType::symlink, EntryType::other,
                                    EntryType::unknown};
    return types[i % std::size(types)];
}

std::uint64_t nameBlockFixtureInode(std::size_t i)
{
    return (std::uint64_t{1} << 40) + i * 7919;
}

void expectNameBlockHolds(const FolderChildren::NameBlock& block, const std::vector<std::string>& names)
{
    ASSERT_EQ(block.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(block.nameView(i), names[i]) << i;
        // The system calls take the name as it is: it ends in a NUL right after its bytes.
        ASSERT_EQ(std::strlen(block.name(i)), names[i].size()) << i;
        ASSERT_EQ(block.type(i), nameBlockFixtureType(i)) << i;
        ASSERT_EQ(block.inode(i), nameBlockFixtureInode(i)) << i;
    }
}

} // namespace

TEST(FolderChildrenNameBlock, KeepsEveryNameTypeAndInodeWhileItGrows)
{
    // The largest count takes the names' places and inode numbers, not only their bytes, past a mapping's size.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{40000},
                                    std::size_t{300000}}) {
        SCOPED_TRACE(count);
        const std::vector<std::string> names = nameBlockFixtureNames(count);
        FolderChildren::NameBlock block;
        for (std::size_t i = 0; i < names.size(); ++i) {
            block.add(names[i], nameBlockFixtureType(i), nameBlockFixtureInode(i));
        }
        EXPECT_EQ(block.empty(), count == 0);
        expectNameBlockHolds(block, names);

        // Cleared and filled again, and moved: the same names come back.
        block.clear();
        EXPECT_TRUE(block.empty());
        for (std::size_t i = 0; i < names.size(); ++i) {
            block.add(names[i], nameBlockFixtureType(i), nameBlockFixtureInode(i));
        }
        const FolderChildren::NameBlock moved = std::move(block);
        expectNameBlockHolds(moved, names);
    }
}
