// A batch rename killed at every step, finished afterwards from its journal by a listing, by the next
// batch rename in the folder or by the start of a program.
#include "VexoTreskCore/Engine/BatchRenameEngine.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "CrashTestSupport.h"
#include "FileOperationsTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

namespace {

using vexo::test::TestDir;

// Old name → new name: a chain (1 → 2 → 3 → 4 → 5), a swap and a rotation of three.
const std::vector<std::pair<std::string, std::string>> kRenames = {
    {"1.txt", "2.txt"}, {"2.txt", "3.txt"}, {"3.txt", "4.txt"}, {"4.txt", "5.txt"},
    {"x.txt", "y.txt"}, {"y.txt", "x.txt"},
    {"p.txt", "q.txt"}, {"q.txt", "r.txt"}, {"r.txt", "p.txt"},
};
// 4 direct moves, 3 for the swap and 4 for the rotation, then the journal's removal.
constexpr int kFaultPoints = 12;

std::vector<BatchRenamePreviewItem> renameRows(const TestDir& dir,
                                               const std::vector<std::pair<std::string, std::string>>& renames)
{
    std::vector<BatchRenamePreviewItem> rows;
    for (const auto& [from, to] : renames) {
        rows.emplace_back(dir / from, from, to, false, std::nullopt);
    }
    return rows;
}

// Each file holds its first name, so a finished rename shows where every one went.
void expectEveryFileUnderItsNewName(const TestDir& dir, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> expected = extra;
    for (const auto& [from, to] : kRenames) {
        expected.push_back(to);
        EXPECT_EQ(dir.readFile(to), from) << to;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fileops_test::namesIn(dir.path()), expected);
}

std::vector<std::string> registryEntries()
{
    return fileops_test::namesIn(vexo::paths::join(vexo::paths::applicationDataFolder("VexoTresk"), "rename-journals"));
}

enum class Recovery { listing, nextBatchRename, programStart };

TEST(BatchRenameRecovery, AKillAtAnyStepIsFinishedByTheNextLookAtTheFolder)
{
    const Recovery recoveries[] = {Recovery::listing, Recovery::nextBatchRename, Recovery::programStart};
    for (int step = 1; step <= kFaultPoints; ++step) {
        for (const Recovery recovery : recoveries) {
            SCOPED_TRACE("killed at step " + std::to_string(step) + ", recovery " + std::to_string(int(recovery)));
            TestDir dir;
            for (const auto& [from, to] : kRenames) {
                dir.makeFile(from, from);
            }
            ASSERT_EQ(crash_test::runKilledAt("BatchRenameEngine.", step,
                                              [&] { BatchRenameEngine::apply(renameRows(dir, kRenames)); }),
                      crash_test::ChildEnd::killed);
            // The journal lies in the folder until the rename is finished, and the registry points to it.
            const auto hidden = fileops_test::temporaryItemsIn(dir.path());
            ASSERT_FALSE(hidden.empty());
            EXPECT_EQ(registryEntries().size(), 1u);

            std::vector<std::string> extra;
            switch (recovery) {
            case Recovery::listing: {
                const auto rows = FastDirectoryEngine::listDirectory(dir.path(), true, false);
                EXPECT_EQ(rows.size(), kRenames.size());
                break;
            }
            case Recovery::nextBatchRename:
                dir.makeFile("other.txt", "other.txt");
                EXPECT_EQ(BatchRenameEngine::apply(renameRows(dir, {{"other.txt", "later.txt"}})).size(), 1u);
                extra.push_back("later.txt");
                break;
            case Recovery::programStart:
                EXPECT_EQ(BatchRenameEngine::finishInterruptedRenamesAtStart(), 1u);
                break;
            }
            expectEveryFileUnderItsNewName(dir, extra);
            EXPECT_TRUE(registryEntries().empty());
        }
    }
}

TEST(BatchRenameRecovery, ALiveRenameIsLeftAlone)
{
    TestDir dir;
    for (const auto& [from, to] : kRenames) {
        dir.makeFile(from, from);
    }
    std::size_t finishedMeanwhile = 99;
    std::vector<std::string> namesMeanwhile;
    {
        // Halfway through the rotation another look at the folder comes: the journal is held, so it waits.
        crash_test::StepAtPoint halfway("BatchRenameEngine.move", 10, [&] {
            finishedMeanwhile = BatchRenameEngine::finishInterruptedRenames(dir.path());
            namesMeanwhile = fileops_test::namesIn(dir.path());
        });
        EXPECT_EQ(BatchRenameEngine::apply(renameRows(dir, kRenames)).size(), kRenames.size());
    }
    EXPECT_EQ(finishedMeanwhile, 0u);
    EXPECT_EQ(fileops_test::temporaryItemsIn(dir.path()).size(), 0u);
    EXPECT_GE(std::count_if(namesMeanwhile.begin(), namesMeanwhile.end(),
                            [](const std::string& name) { return name.rfind(".vexotresk-rename-", 0) == 0; }),
              2);
    expectEveryFileUnderItsNewName(dir);
}

// Where no new entry can be made in the folder (a file system out of inodes), the journal goes beside it.
TEST(BatchRenameRecovery, AJournalBesideAFullFolder)
{
    TestDir dir;
    const std::string folder = dir.makeFolder("full");
    const auto mount = fileops_test::ScopedMount::tmpfs(folder, "1m,nr_inodes=4");
    if (!mount.mounted()) {
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    }
    // The root takes one inode; three files take the rest.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        dir.makeFile(std::string("full/") + name, name);
    }
    if (const int fd = ::open((folder + "/d.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "the small tmpfs still takes new files";
    }
    const std::vector<BatchRenamePreviewItem> rotation = {
        {folder + "/a.txt", "a.txt", "b.txt", false, std::nullopt},
        {folder + "/b.txt", "b.txt", "c.txt", false, std::nullopt},
        {folder + "/c.txt", "c.txt", "a.txt", false, std::nullopt},
    };
    ASSERT_EQ(crash_test::runKilledAt("BatchRenameEngine.move", 3, [&] { BatchRenameEngine::apply(rotation); }),
              crash_test::ChildEnd::killed);
    EXPECT_TRUE(dir.exists(".full.vexotresk-rename.journal"));

    FastDirectoryEngine::listDirectory(folder, false, false);

    EXPECT_FALSE(dir.exists(".full.vexotresk-rename.journal"));
    EXPECT_EQ(fileops_test::namesIn(folder), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(dir.readFile("full/a.txt"), "c.txt");
    EXPECT_EQ(dir.readFile("full/b.txt"), "a.txt");
    EXPECT_EQ(dir.readFile("full/c.txt"), "b.txt");
    EXPECT_TRUE(registryEntries().empty());
}

} // namespace
