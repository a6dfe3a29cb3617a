// Files dropped on the window: refused without file URLs, gathered from loads that answer later on other
// threads, then moved or copied into a folder through the conflict gate, or put on the shelf; real files.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "Support/FakeDropItems.h"
#include "Support/StudioFixture.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::FakeDropItem;
using vexo::viewmodel::test::StudioFixture;
using Form = DropItemProvider::LoadedItem::Form;

namespace {

// Builds a work folder holding a.txt to f.txt, each with the text "content of " plus its name, and
// an empty target folder, then starts the model. The defaults are no asking on conflict and the
// keepBoth policy.
struct DropFixture : StudioFixture {
    std::string work;
    std::string target;

    // The conflict settings are written into the state before start, so the model holds them from
    // its first state and needs no later change.
    explicit DropFixture(bool askOnConflict = false, ConflictPolicy policy = ConflictPolicy::keepBoth)
    {
        work = dir.makeFolder("home/work");
        target = dir.makeFolder("home/target");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"}) {
            dir.makeFile(std::string("home/work/") + name, std::string("content of ") + name);
        }
        TreskPersistedState state = quietState();
        state.settings.askOnConflict = askOnConflict;
        state.settings.conflictPolicy = policy;
        start(state);
        settle();
    }

    TreskStudioViewModel& studio() { return *model; }
    std::string at(const std::string& name) const { return work + "/" + name; }

    // One file item per name, alternating between the URL's data and its text.
    std::vector<std::shared_ptr<FakeDropItem>> filesNamed(const std::vector<std::string>& names) const
    {
        std::vector<std::shared_ptr<FakeDropItem>> items;
        for (std::size_t index = 0; index < names.size(); ++index) {
            items.push_back(FakeDropItem::file(at(names[index]), index % 2 == 0));
        }
        return items;
    }

    // Copies the shared pointers into the providers, so the caller's vector still reaches the same
    // items and can answer them later.
    static DropItemProviders providers(const std::vector<std::shared_ptr<FakeDropItem>>& items)
    {
        return DropItemProviders(items.begin(), items.end());
    }

    // Answers in the order given; callers pass a reordered list to answer out of drop order.
    static void answerAll(const std::vector<std::shared_ptr<FakeDropItem>>& items)
    {
        for (const auto& item : items) {
            item->answerFromThread();
        }
    }

    // Any stat failure, not only a missing path, reads as false.
    static bool exists(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }
};

} // namespace

// An item without a file URL is refused by all three entry points before any load starts, and no
// completion or later work follows.
TEST(StudioDrops, ADropWithoutFileURLsIsRefusedAndNothingFollows)
{
    DropFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    const auto text = FakeDropItem::withoutFileURL();
    int completions = 0;
    // Taken before the drop, so the comparison after settle shows that the refusal posted nothing
    // to the main-thread executor.
    const int posts = fixture.executor->posts();
    EXPECT_FALSE(model.collectDroppedFileURLs({text}, [&completions](std::vector<std::string>) { ++completions; }));
    EXPECT_FALSE(model.handleDroppedFileProviders({text}, fixture.target, false));
    EXPECT_FALSE(model.handleDroppedProvidersToShelf({text}));
    // Checked before settle: zero loads shows the refusal came before any load was asked for.
    EXPECT_EQ(text->loads(), 0);
    fixture.settle();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(fixture.executor->posts(), posts);
    EXPECT_TRUE(model.transferJobs->empty());
    EXPECT_TRUE(model.shelfURLs->empty());
}

TEST(StudioDrops, FailedLoadsCompleteOnceWithNothingAndNothingHappens)
{
    DropFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    std::vector<std::vector<std::string>> completions;
    // Form::nothing is a load that yields no URL. The next item yields a web link whose path only
    // looks like a local one.
    const auto failed = FakeDropItem::answering({Form::nothing, ""});
    const auto webLink = FakeDropItem::answering({Form::urlText, "https://example.org" + fixture.at("a.txt")});
    ASSERT_TRUE(model.collectDroppedFileURLs(
        {failed, webLink}, [&completions](std::vector<std::string> urls) { completions.push_back(std::move(urls)); }));
    // Answered in reverse drop order; the completion still runs only once, after both answers.
    webLink->answerFromThread();
    failed->answerFromThread();
    EXPECT_TRUE(completions.empty()) << "the completion comes through the main-thread executor";
    fixture.settle();
    // Exactly one completion, and it is empty because neither answer gave a local file.
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].empty());

    // The same into a folder and onto the shelf: accepted, then nothing moves, nothing is added or shown.
    const auto again = FakeDropItem::answering({Form::nothing, ""});
    const auto link = FakeDropItem::answering({Form::urlText, "https://example.org" + fixture.at("a.txt")});
    // Both entry points accept these items, since they could carry URLs; what they bring turns out
    // empty.
    EXPECT_TRUE(model.handleDroppedFileProviders({again, link}, fixture.target, false));
    EXPECT_TRUE(model.handleDroppedProvidersToShelf({again, link}));
    DropFixture::answerAll({again, link});
    again->forget();
    fixture.settle();
    EXPECT_TRUE(model.transferJobs->empty());
    EXPECT_FALSE(model.pendingConflictTransfer->has_value());
    EXPECT_TRUE(model.shelfURLs->empty());
    EXPECT_FALSE(model.toastMessage->has_value());
    // a.txt still sits in work, so the web link was never read as a local path.
    EXPECT_TRUE(DropFixture::exists(fixture.at("a.txt")));
}

TEST(StudioDrops, IntoAFolderMovesUnlessCopyIsAskedOrHeldAsTheLoadsFinish)
{
    DropFixture fixture;
    TreskStudioViewModel& model = fixture.studio();

    // Data and text forms together, answered in another order than dropped; the copy key held at the
    // moment of the drop but let go before the loads end does not count.
    const auto first = fixture.filesNamed({"a.txt", "b.txt", "c.txt"});
    // The copy key is down only at the moment of the drop and is released before any answer.
    fixture.ports.keyboard->copyModifierDown = true;
    ASSERT_TRUE(model.handleDroppedFileProviders(DropFixture::providers(first), fixture.target, false));
    fixture.ports.keyboard->copyModifierDown = false;
    // Answered third, first, second; the job still counts all three.
    DropFixture::answerAll({first[2], first[0], first[1]});
    fixture.settle();
    ASSERT_EQ(model.transferJobs->size(), 1u);
    // A title is the verb, the count and the last component of the target folder; the toast adds ✓
    // once the job has run.
    EXPECT_EQ(model.transferJobs->front().title(), "Move 3 → target");
    EXPECT_EQ(model.transferJobs->front().kind(), TransferJobKind::move);
    EXPECT_EQ(*model.toastMessage, "Move 3 → target ✓");
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        EXPECT_TRUE(DropFixture::exists(fixture.target + "/" + name)) << name;
        EXPECT_FALSE(DropFixture::exists(fixture.at(name))) << name;
    }

    // The copy key goes down while the loads finish.
    const std::string other = fixture.dir.makeFolder("home/other");
    const auto second = fixture.filesNamed({"d.txt", "e.txt", "f.txt"});
    ASSERT_TRUE(model.handleDroppedFileProviders(DropFixture::providers(second), other, false));
    DropFixture::answerAll(second);
    // The key goes down after the answers but before settle, and the job is a copy, so the key is
    // read when the loads finish.
    fixture.ports.keyboard->copyModifierDown = true;
    fixture.settle();
    // front() is the newest job: after the second drop it holds the copy, not the earlier move.
    ASSERT_EQ(model.transferJobs->size(), 2u);
    EXPECT_EQ(model.transferJobs->front().title(), "Copy 3 → other");
    EXPECT_EQ(model.transferJobs->front().kind(), TransferJobKind::copy);
    EXPECT_TRUE(DropFixture::exists(other + "/d.txt"));
    EXPECT_TRUE(DropFixture::exists(fixture.at("d.txt")));

    // A target that asks for a copy always copies.
    fixture.ports.keyboard->copyModifierDown = false;
    const auto third = fixture.filesNamed({"e.txt"});
    // The last argument true copies even with the key up, so e.txt stays in work.
    ASSERT_TRUE(model.handleDroppedFileProviders(DropFixture::providers(third), fixture.target, true));
    DropFixture::answerAll(third);
    fixture.settle();
    EXPECT_EQ(model.transferJobs->front().title(), "Copy 1 → target");
    EXPECT_TRUE(DropFixture::exists(fixture.at("e.txt")));
    EXPECT_TRUE(DropFixture::exists(fixture.target + "/e.txt"));

    // The model gone before the loads end: nothing happens.
    const auto late = fixture.filesNamed({"f.txt"});
    ASSERT_TRUE(model.handleDroppedFileProviders(DropFixture::providers(late), fixture.target, false));
    // The model is torn down, its writes are awaited and its owner is released before the answers
    // come. The late answers then move nothing.
    model.tearDown();
    model.waitForPendingWrites();
    fixture.model.reset();
    DropFixture::answerAll(late);
    fixture.settle();
    EXPECT_TRUE(DropFixture::exists(fixture.at("f.txt")));
    EXPECT_FALSE(DropFixture::exists(fixture.target + "/f.txt"));
}

TEST(StudioDrops, TheConflictGateParksAClashOrAppliesTheSettingsPolicy)
{
    {
        // askOnConflict is true, so a clash is parked for the user instead of being settled by the
        // policy.
        DropFixture fixture(true);
        TreskStudioViewModel& model = fixture.studio();
        fixture.dir.makeFile("home/target/a.txt", "already there");
        const auto items = fixture.filesNamed({"a.txt", "b.txt"});
        ASSERT_TRUE(model.handleDroppedFileProviders(DropFixture::providers(items), fixture.target, false));
        // Answered b first; the parked sources list b before a, so they follow answer order, not
        // drop order.
        DropFixture::answerAll({items[1], items[0]});
        fixture.settle();
        ASSERT_TRUE(model.pendingConflictTransfer->has_value());
        const PendingConflictTransfer& pending = **model.pendingConflictTransfer;
        EXPECT_EQ(pending.title, "Move 2 → target");
        EXPECT_EQ(pending.sources, (std::vector<std::string>{fixture.at("b.txt"), fixture.at("a.txt")}));
        ASSERT_EQ(pending.conflicts.size(), 1u);
        EXPECT_EQ(pending.conflicts[0].name(), "a.txt");
        // While the transfer is parked no job exists, and even b.txt, which has no clash, stays in
        // work.
        EXPECT_TRUE(model.transferJobs->empty());
        EXPECT_TRUE(DropFixture::exists(fixture.at("b.txt")));
    }
    {
        // Without asking, keepBoth gives the incoming copy the name "a (2).txt" and leaves the
        // existing a.txt untouched.
        DropFixture fixture(false, ConflictPolicy::keepBoth);
        TreskStudioViewModel& model = fixture.studio();
        fixture.dir.makeFile("home/target/a.txt", "already there");
        const auto items = fixture.filesNamed({"a.txt"});
        ASSERT_TRUE(model.handleDroppedFileProviders(DropFixture::providers(items), fixture.target, true));
        DropFixture::answerAll(items);
        fixture.settle();
        EXPECT_FALSE(model.pendingConflictTransfer->has_value());
        ASSERT_EQ(model.transferJobs->size(), 1u);
        EXPECT_EQ(fixture.dir.readFile("home/target/a.txt"), "already there");
        EXPECT_EQ(fixture.dir.readFile("home/target/a (2).txt"), "content of a.txt");
    }
}

TEST(StudioDrops, OnTheShelfTheItemsAreAddedOnceAndKnownOnesChangeNothing)
{
    DropFixture fixture;
    TreskStudioViewModel& model = fixture.studio();
    auto items = fixture.filesNamed({"a.txt", "b.txt"});
    // A web link among file items is skipped, not added.
    items.push_back(FakeDropItem::answering({Form::urlText, "https://example.org/c.txt"}));
    ASSERT_TRUE(model.handleDroppedProvidersToShelf(DropFixture::providers(items)));
    // Answered c, b, a; the shelf holds b before a, in answer order, and the toast counts only the
    // two files.
    DropFixture::answerAll({items[2], items[1], items[0]});
    fixture.settle();
    EXPECT_EQ(*model.shelfURLs, (std::vector<std::string>{fixture.at("b.txt"), fixture.at("a.txt")}));
    EXPECT_EQ(*model.toastMessage, "Added 2 item(s) to Shelf");
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::shelf);
    // Waits for the shelf's write to finish, so the pending-writes count at the end reflects only
    // the second drop.
    model.waitForPendingWrites();

    // Cleared so that any toast from dropping known items would show.
    model.toastMessage = std::nullopt;
    const auto known = fixture.filesNamed({"b.txt", "a.txt"});
    ASSERT_TRUE(model.handleDroppedProvidersToShelf(DropFixture::providers(known)));
    DropFixture::answerAll(known);
    fixture.settle();
    // Dropping items already on the shelf leaves it at two, raises no toast and queues no write.
    EXPECT_EQ(model.shelfURLs->size(), 2u);
    EXPECT_FALSE(model.toastMessage->has_value());
    EXPECT_EQ(fixture.lanes->pendingWrites(), 0u);
}
