// Every operation that removes, trashes or changes items takes a link as the link, however the caller
// spells its path: "link/" and "link/." make the system resolve the link, and a removal through them
// would empty the folder it points to.
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "FileOperationsTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

using vexo::test::TestDir;

const char* const kSpellings[] = {"link", "link/", "link/.", "link//", "dir/../link", "link/./"};

struct EntryPoint {
    const char* name;
    std::function<void(const std::string& path)> call;
    // Whether the link itself is gone from its folder afterwards.
    bool removesTheLink;
};

class LinkPathSpelling : public ::testing::Test {
protected:
    TestDir dir;
    vexo::test::ScopedDataHome dataHome{dir.makeFolder("data")};

    // A folder with a file, junk, a download mark and plain modes, and a selection folder holding a link
    // to it.
    void makeFixture() const
    {
        dir.makeFile("target/keep.txt", "keep", 0644);
        dir.makeFile("target/.DS_Store", "junk", 0644);
        dir.makeFile("target/sub/deep.txt", "deep", 0644);
        dir.setXattr("target/keep.txt", vexo::fs::kOriginUrlAttribute, "https://example.org/keep.txt");
        ::chmod((dir / "target").c_str(), 0755);
        dir.makeFolder("sel/dir");
        dir.makeSymlink("sel/link", dir / "target");
    }

    void expectTargetUntouched(const std::string& context) const
    {
        EXPECT_EQ(dir.readFile("target/keep.txt"), "keep") << context;
        EXPECT_EQ(dir.readFile("target/sub/deep.txt"), "deep") << context;
        EXPECT_TRUE(dir.exists("target/.DS_Store")) << context;
        EXPECT_EQ(fileops_test::modeOf(dir / "target/keep.txt"), 0644u) << context;
        EXPECT_EQ(fileops_test::modeOf(dir / "target/sub"), 0755u) << context;
        EXPECT_TRUE(vexo::fs::hasXattr(dir / "target/keep.txt", vexo::fs::kOriginUrlAttribute)) << context;
    }
};

TEST_F(LinkPathSpelling, NoSpellingReachesTheLinksTarget)
{
    namespace engine = FileOperationsEngine;
    const std::vector<EntryPoint> entryPoints = {
        {"deletePermanently", [](const std::string& p) { engine::deletePermanently({p}); }, true},
        {"permanentlyDeleteItems", [](const std::string& p) { engine::permanentlyDeleteItems({p}); }, true},
        {"trashItems", [](const std::string& p) { engine::trashItems({p}); }, true},
        {"undo of a creation", [](const std::string& p) { engine::undo(UndoableFileAction::created({p})); }, true},
        {"cleanMacOSJunk", [](const std::string& p) { engine::cleanMacOSJunk(p, false); }, false},
        {"setPosixPermissionsRecursive",
         [](const std::string& p) {
             try {
                 FileInspectorEngine::setPosixPermissionsRecursive(0700, p);
             } catch (const std::exception&) {
             }
         },
         false},
        {"stripQuarantine", [](const std::string& p) { FileInspectorEngine::stripQuarantine(p, true); }, false},
    };
    for (const auto& entry : entryPoints) {
        for (const char* spelling : kSpellings) {
            const std::string context = std::string(entry.name) + " of sel/" + spelling;
            makeFixture();
            entry.call(dir / (std::string("sel/") + spelling));
            if (entry.name != std::string("setPosixPermissionsRecursive")) {
                expectTargetUntouched(context);
            } else {
                // chmod itself acts on what a link names; nothing below the link is reached.
                EXPECT_EQ(fileops_test::modeOf(dir / "target/keep.txt"), 0644u) << context;
                EXPECT_EQ(fileops_test::modeOf(dir / "target/sub"), 0755u) << context;
            }
            EXPECT_EQ(dir.exists("sel/link"), !entry.removesTheLink) << context;
            // A fresh fixture for the next spelling.
            engine::permanentlyDeleteItems({dir / "sel", dir / "target"});
        }
    }
}

TEST_F(LinkPathSpelling, RemovalThroughADeletedLinksNameReportsTheLinkNotItsTarget)
{
    makeFixture();
    const auto result = FileOperationsEngine::deletePermanently({dir / "sel/link/.", dir / "sel/link/"});
    EXPECT_EQ(result.removedCount, 1);
    EXPECT_EQ(result.errors, std::vector<std::string>{"link: lstat failed: No such file or directory"});
    expectTargetUntouched("two spellings of one link");
}

} // namespace
