// The children that the size reports read without building rows: the same children, order and sizes as the
// listing gives, however large the folder.
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"

namespace {

using vexo::test::TestDir;

using Seen = std::tuple<std::size_t, std::string, bool, bool, std::int64_t>; // index, name, folder, link, size

// Collects what forEachChildSize reports as tuples so they compare whole with the listing.
std::vector<Seen> childSizes(const std::string& path, bool showHidden, bool packagesAsFolders)
{
    std::vector<Seen> seen;
    FastDirectoryEngine::forEachChildSize(path, showHidden, packagesAsFolders,
                                          [&](const FastDirectoryEngine::ChildSize& child) {
                                              seen.emplace_back(child.index, std::string(child.name),
                                                                child.isDirectory, child.isSymlink, child.sizeBytes);
                                          });
    return seen;
}

std::vector<Seen> fromListing(const std::string& path, bool showHidden, bool packagesAsFolders)
{
    std::vector<Seen> seen;
    for (const FileEntry& row : FastDirectoryEngine::listDirectory(path, showHidden, packagesAsFolders)) {
        // The index is the row's position, so a match also needs the callback's index to count
        // only the children that are shown.
        seen.emplace_back(seen.size(), row.name(), row.isDirectory(), row.isSymlink(), row.sizeBytes());
    }
    return seen;
}

TEST(FolderChildSizes, AgreeWithTheListing)
{
    TestDir dir;
    dir.makeFile("plain.txt", "12345");
    dir.makeFile(".env", "xx");
    dir.makeFile("listed.txt", "xxx");
    // .hidden names listed.txt, so that file is hidden like the dot files when showHidden is
    // false.
    dir.makeFile(".hidden", "listed.txt\n");
    dir.makeFile("folder/inner", std::string(100, 'x'));
    // Tool.app is a package, which packagesAsFolders decides between an item and a folder.
    dir.makeFile("Tool.app/Contents/bin", std::string(50, 'x'));
    dir.makeSymlink("link", "plain.txt");
    dir.makeSymlink("dangling", "nowhere");
    dir.makeFifo("pipe");

    struct Case {
        bool showHidden;
        bool packagesAsFolders;
    };
    // All four combinations of the two flags.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "hidden " << c.showHidden << ", packages " << c.packagesAsFolders);
        EXPECT_EQ(childSizes(dir.path(), c.showHidden, c.packagesAsFolders),
                  fromListing(dir.path(), c.showHidden, c.packagesAsFolders));
    }
}

TEST(FolderChildSizes, FolderLargerThanOneChunk)
{
    TestDir dir;
    std::string hiddenList;
    std::size_t listed = 0;
    // Sizes cycle through 0, 1 and 2 bytes, and every 997th name goes into .hidden.
    for (int i = 0; i < 33'000; ++i) { // more than one chunk of children
        const std::string name = "item-" + std::to_string(i);
        dir.makeFile(name, std::string(static_cast<std::size_t>(i % 3), 'x'));
        if (i % 997 == 0) {
            hiddenList += name + "\n";
            ++listed;
        }
    }
    dir.makeFile(".hidden", hiddenList);
    const auto seen = childSizes(dir.path(), false, false);
    // Names 0, 997, … up to 32901 make 34 listed names, so 33000 − 34 = 32966 remain; .hidden
    // hides itself as a dot file.
    EXPECT_EQ(seen.size(), 33'000u - listed);
    EXPECT_EQ(seen, fromListing(dir.path(), false, false));
}

TEST(FolderChildSizes, UnreadableFolderThrowsLikeTheListing)
{
    TestDir dir;
    dir.makeFile("file");
    // A missing path and a path to a plain file both throw std::system_error.
    for (const std::string& path : {dir / "missing", dir / "file"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(childSizes(path, false, false), std::system_error);
    }
}

} // namespace
