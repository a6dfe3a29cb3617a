// The selection as a set of ids, whether an id is kept at a row's position or as a string: checked against
// a plain set under random operations, and through a pane across re-listings and search results.
#include "VexoTreskApp/ViewModels/Pane/SelectionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "Support/PaneFixture.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::PaneFixture;

namespace {

using namespace std::chrono_literals;

// Builds a plain file row from an id alone: the name is the text after the last slash, so "/u/12"
// gives name "12" and url "/rows/u/12". An id with no slash has rfind return npos, and npos + 1
// wraps to 0, so the whole id becomes the name.
FileEntry rowWithID(const std::string& id)
{
    return FileEntry(FileEntry::Members{
        .id = id,
        .url = "/rows" + id,
        .name = id.substr(id.rfind('/') + 1),
        .fileExtension = "",
        .isDirectory = false,
        .isPackage = false,
        .isSymlink = false,
        .symlinkTarget = std::nullopt,
        .isHidden = false,
        .sizeBytes = 0,
        .calculatedFolderBytes = std::nullopt,
        .modifiedAt = std::nullopt,
        .createdAt = std::nullopt,
        .kindDescription = "",
        .posixPermissions = 0644,
        .finderTags = {},
        .hasQuarantine = false,
        .gitStatus = GitFileStatus::clean,
        .isVirtualArchiveEntry = false,
        .archiveURL = std::nullopt,
        .archiveInnerPath = std::nullopt,
        .contentMatchSnippet = std::nullopt,
    });
}

// Copies whatever order the SelectionSet iterates in and sorts it, so the result can be compared
// directly with a std::set's ordered contents.
std::vector<std::string> sortedIDs(const SelectionSet& set)
{
    std::vector<std::string> ids(set.begin(), set.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Sorted row names, so checks on selectedEntries do not depend on the order the pane returns them
// in.
std::vector<std::string> names(const EntryRows& rows)
{
    std::vector<std::string> out;
    for (const FileEntry& row : rows) {
        out.push_back(row.name());
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// A differential test that runs the SelectionSet next to a std::set<std::string> holding the same
// operations and compares them after every step. The four fixed seeds make each failure repeatable
// from the seed and step numbers it prints.
TEST(SelectionSet, BehavesAsASetOfIDsUnderRandomOperations)
{
    // Ids run from "/u/0" to "/u/79" in the row sets, but draws go up to kUniverse + 10, so
    // "/u/80" to "/u/89" are only ever inserted as strings.
    const int kUniverse = 80;
    auto idOf = [](int n) { return "/u/" + std::to_string(n); };
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        // Sets of rows over parts of the ids, a few of them repeating an id, one of them empty.
        std::vector<std::shared_ptr<const RowIDIndex>> sources{std::make_shared<const RowIDIndex>()};
        // Five row sets; set number `made` gets `made` repeated rows, so the first has none and
        // the last has four.
        for (int made = 0; made < 5; ++made) {
            auto rows = std::make_shared<EntryRows>();
            for (int n = 0; n < kUniverse; ++n) {
                // Each id is listed with a chance of about two in three, so each row set covers a
                // different part of the ids.
                if (random() % 3 != 0) {
                    rows->push_back(rowWithID(idOf(n)));
                }
            }
            for (int repeat = 0; repeat < made; ++repeat) {
                // Copies an existing row to the end, so the same id sits at two positions of one
                // listing.
                rows->push_back((*rows)[random() % rows->size()]);
            }
            // Shuffling breaks any link between a row's position and its id's number.
            std::shuffle(rows->begin(), rows->end(), random);
            sources.push_back(std::make_shared<const RowIDIndex>(rows));
        }

        SelectionSet set;
        std::set<std::string> model;
        // Each of the 3000 steps draws an id and one of nine operations: 0–1 insert, 2–3 erase, 4
        // insert by position, 5–6 keepOnly, 7 a rare clear, 8 copy and equality checks.
        for (int step = 0; step < 3000; ++step) {
            const std::string id = idOf(static_cast<int>(random() % (kUniverse + 10))); // some never listed
            switch (random() % 9) {
            case 0:
            case 1: {
                // insert answers like std::set::insert: the bool says whether the id was new, and
                // the iterator must point at that id either way.
                const auto [at, added] = set.insert(id);
                EXPECT_EQ(added, model.insert(id).second);
                EXPECT_EQ(*at, id);
                break;
            }
            case 2:
            case 3:
                // erase returns how many members went, 0 or 1, the same count std::set::erase
                // gives.
                EXPECT_EQ(set.erase(id), model.erase(id));
                break;
            case 4:
                // Inserting by position needs the set bound to a row index with at least one row.
                // That holds only after a keepOnly with a non-empty source.
                if (set.rows() && set.rows()->size() > 0) {
                    const auto position = static_cast<std::uint32_t>(random() % set.rows()->size());
                    set.insertPosition(position);
                    // The model learns the id at that position, so a repeated row adds the same
                    // single member as its first copy.
                    model.insert(set.rows()->rows()[position].id());
                }
                break;
            case 5:
            case 6: {
                // Any source may be drawn, including the empty one, which leaves the set bound to
                // no rows.
                const auto& source = sources[random() % sources.size()];
                std::vector<std::uint32_t> positions;
                std::set<std::string> shown;
                for (std::uint32_t position = 0; position < source->size(); ++position) {
                    // About three in four positions are kept. `shown` gathers their ids, so an id
                    // repeated at two positions is counted once.
                    if (random() % 4 != 0) {
                        positions.push_back(position);
                        shown.insert(source->rows()[position].id());
                    }
                }
                std::shuffle(positions.begin(), positions.end(), random);
                // Shuffled positions check that keepOnly does not rely on their order.
                set.keepOnly(source, positions);
                // keepOnly acts as an intersection: a member stays only if its id is at one of the
                // kept positions. Ids that were never listed, and ids at dropped positions, go.
                std::erase_if(model, [&](const std::string& kept) { return !shown.contains(kept); });
                // After keepOnly, the set refers to that very index object; the check compares
                // pointers.
                EXPECT_EQ(set.rows(), source);
                break;
            }
            case 7:
                // Clearing on only one in eight of these draws (about 1 in 72 steps) lets the set
                // grow large between clears.
                if (random() % 8 == 0) {
                    set.clear();
                    model.clear();
                }
                break;
            default: {
                // Checks equality across representations: a copy, and a set built from plain
                // strings, must both equal the row-bound set in either argument order.
                const SelectionSet copy = set;
                const SelectionSet asStrings(model.begin(), model.end());
                EXPECT_TRUE(copy == set);
                EXPECT_TRUE(asStrings == set && set == asStrings);
                SelectionSet changed = copy;
                // Toggles one id, erasing it if present and inserting it otherwise, so `changed`
                // differs from `set` by exactly one member and must compare unequal.
                if (changed.erase(id) == 0) {
                    changed.insert(id);
                }
                EXPECT_FALSE(changed == set);
                break;
            }
            }
            // After every step, size, emptiness and sorted contents must match the model. ASSERT
            // ends the test at the first divergence, with the seed and step needed to replay it.
            ASSERT_EQ(set.size(), model.size()) << "seed " << seed << " step " << step;
            EXPECT_EQ(set.empty(), model.empty());
            ASSERT_EQ(sortedIDs(set), std::vector<std::string>(model.begin(), model.end()))
                << "seed " << seed << " step " << step;
            // Every id is probed, including the ten that are never listed, through contains, count
            // and find.
            for (int n = 0; n < kUniverse + 10; ++n) {
                const std::string probe = idOf(n);
                const bool expected = model.contains(probe);
                ASSERT_EQ(set.contains(probe), expected) << probe << " seed " << seed << " step " << step;
                EXPECT_EQ(set.count(probe), expected ? 1u : 0u);
                EXPECT_EQ(set.find(probe) != set.end(), expected);
                if (expected) {
                    EXPECT_EQ(*set.find(probe), probe);
                }
            }
        }
    }
}

TEST(SelectionSet, RepeatedIDsAreOneMember)
{
    // "/a" appears at positions 0 and 2, so the two rows share one id.
    auto rows = std::make_shared<EntryRows>(EntryRows{rowWithID("/a"), rowWithID("/b"), rowWithID("/a")});
    auto index = std::make_shared<const RowIDIndex>(rows);
    // find gives the first position holding an id, and canonical maps the later duplicate,
    // position 2, back to 0.
    EXPECT_EQ(index->find("/a"), 0u);
    EXPECT_EQ(index->canonical(2), 0u);
    SelectionSet set(index);
    // Selecting the duplicate position counts as selecting position 0, since both resolve to the
    // same canonical row.
    set.insertPosition(2);
    EXPECT_TRUE(set.containsPosition(0));
    set.insertPosition(0);
    // Adding "/a" by position 0 and again as a string lands on the same member, so the size stays
    // 1.
    set.insert("/a");
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(sortedIDs(set), std::vector<std::string>{"/a"});
    // Keeping only position 2 still keeps "/a", because that id is shown there.
    set.keepOnly(index, {2});
    EXPECT_EQ(set, SelectionSet{"/a"});
}

// ---- Through a pane

TEST(PaneSelection, SurvivesReListingsByIDAndLosesWhatWasDeleted)
{
    PaneFixture fixture;
    for (const char* name : {"a.txt", "b.txt", "c.md"}) {
        fixture.dir.makeFile(std::string("f/") + name);
    }
    TreskPaneState& pane = fixture.open(fixture.dir / "f");
    pane.reload();
    fixture.settle();
    // selectMatchingPattern returns how many rows it selected; "*.txt" matches a.txt and b.txt.
    ASSERT_EQ(pane.selectMatchingPattern("*.txt"), 2u);

    // The same ids in new rows: nothing is lost, and the selected rows are the new listing's.
    pane.reload();
    fixture.settle();
    // Selected ids are the files' full paths.
    EXPECT_EQ(pane.selectedIDs(), (TreskPaneState::IDSet{fixture.dir / "f/a.txt", fixture.dir / "f/b.txt"}));
    EXPECT_EQ(names(pane.selectedEntries()), (std::vector<std::string>{"a.txt", "b.txt"}));
    ASSERT_TRUE(pane.primarySelectedEntry());
    // After the re-listing, the primary selection resolves to a row of the new listing.
    EXPECT_EQ(pane.primarySelectedEntry()->name(), "a.txt");

    // b.txt is gone from disk and b.txt.bak is a new id, so the reload drops b.txt and selects
    // nothing new.
    std::filesystem::remove(fixture.dir / "f/b.txt");
    fixture.dir.makeFile("f/b.txt.bak");
    pane.reload();
    fixture.settle();
    EXPECT_EQ(pane.selectedIDs(), TreskPaneState::IDSet{fixture.dir / "f/a.txt"});
    EXPECT_FALSE(pane.selectedIDs().contains(fixture.dir / "f/b.txt.bak"));

    // A filter that hides the selected row drops it for good.
    pane.updateFilter("md");
    // With "md" only c.md is visible, so a.txt drops out of the selection, and clearing the filter
    // does not bring it back.
    EXPECT_TRUE(pane.selectedIDs().empty());
    pane.updateFilter("");
    EXPECT_TRUE(pane.selectedIDs().empty());

    // Inverting an empty selection selects all three visible rows.
    pane.invertSelection();
    EXPECT_EQ(names(pane.selectedEntries()), (std::vector<std::string>{"a.txt", "b.txt.bak", "c.md"}));
    // With "txt" only a.txt and b.txt.bak are visible, and c.md drops out as the filter hides it.
    // Both visible rows are selected, so inverting leaves nothing.
    pane.updateFilter("txt");
    pane.invertSelection();
    EXPECT_TRUE(pane.selectedIDs().empty());
    pane.watcher().stop();
}

TEST(PaneSelection, FollowsItsIDsBetweenTheListingAndSearchResults)
{
    PaneFixture fixture;
    fixture.dir.makeFile("tree/needle-top.txt");
    fixture.dir.makeFile("tree/other.txt");
    fixture.dir.makeFile("tree/a/needle-deep.txt");
    TreskPaneState& pane = fixture.open(fixture.dir / "tree");
    // searchSubfolders on the first tab makes the filter run a recursive search, which can find
    // a/needle-deep.txt below the listed folder.
    pane.modifyTabs([](std::vector<TreskTabItem>& tabs) { tabs[0].searchSubfolders = true; });
    pane.reload();
    fixture.settle();
    // Only needle-top.txt is listed at the top level, so the pattern selects one row.
    ASSERT_EQ(pane.selectMatchingPattern("needle*"), 1u);
    const TreskPaneState::IDSet top{fixture.dir / "tree/needle-top.txt"};

    // The first answer is positions into the listing; the search's own rows replace it later.
    pane.updateFilter("needle");
    // The search results exist at once, before the search has run, and the selection keeps its id.
    ASSERT_TRUE(pane.recursiveSearchResults());
    EXPECT_EQ(pane.selectedIDs(), top);
    // Advancing the test executor by 150ms lets the recursive search run. Its results hold two
    // rows and are no longer a subset of the listing, yet the selection is still the same id, now
    // pointing at the search's row.
    fixture.executor->advance(150ms);
    fixture.settle();
    ASSERT_EQ(pane.visibleEntries().size(), 2u);
    EXPECT_FALSE(pane.recursiveSearchResults()->isListingSubset());
    EXPECT_EQ(pane.selectedIDs(), top);
    EXPECT_EQ(names(pane.selectedEntries()), std::vector<std::string>{"needle-top.txt"});

    // selectAll covers the search's rows, so the deep file becomes selected too.
    pane.selectAll();
    EXPECT_EQ(pane.selectedIDs().size(), 2u);
    EXPECT_TRUE(pane.selectedIDs().contains(fixture.dir / "tree/a/needle-deep.txt"));

    // Back to the listing: the row found below it is not shown there.
    pane.updateFilter("");
    // Without a filter the search results are gone, and the deep file's id, which the listing does
    // not show, leaves the selection.
    EXPECT_FALSE(pane.recursiveSearchResults());
    EXPECT_EQ(pane.selectedIDs(), top);
    EXPECT_EQ(names(pane.selectedEntries()), std::vector<std::string>{"needle-top.txt"});
    pane.watcher().stop();
}
