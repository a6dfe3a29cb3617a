// The collector of a drop's file URLs: which loaded items count as local files, and one completion on the
// executor after the last of many loads answering from their own threads, in any order.
#include "VexoTreskApp/ViewModels/Studio/DroppedURLCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Support/FakeDropItems.h"

using namespace vexo::viewmodel;
using vexo::viewmodel::test::FakeDropItem;
using Form = DropItemProvider::LoadedItem::Form;

namespace {

// Counts completion calls and keeps the last collected list. recorder captures this, so the
// Completions must outlive every completion run on the executor.
struct Completions {
    int calls = 0;
    std::vector<std::string> urls;

    LockedDroppedURLCollector::Completion recorder()
    {
        return [this](std::vector<std::string> collected) {
            ++calls;
            urls = std::move(collected);
        };
    }
};

} // namespace

TEST(DroppedURLCollector, OnlyAbsoluteLocalFileURLsCount)
{
    struct Case {
        Form form;
        std::string bytes;
        std::optional<std::string> expected;
    };
    // Accepted cases: both URL forms, an uppercase scheme, a localhost host with its trailing
    // slash dropped, the root path, and percent escapes decoded to raw bytes, including one that
    // is not valid UTF-8. Rejected cases: other schemes and hosts, relative or host-only file
    // URLs, bare paths, an escaped NUL, a malformed escape, empty data, and the nothing form
    // whatever its bytes.
    const Case cases[] = {
        {Form::urlData, "file:///home/me/a%20b.txt", "/home/me/a b.txt"},
        {Form::urlText, "file:///home/me/a%20b.txt", "/home/me/a b.txt"},
        {Form::urlText, "FILE://localhost/srv/x/", "/srv/x"},
        {Form::urlText, "file:///caf%E9%26path%3D", "/caf\xE9&path="},
        {Form::urlText, "file:///", "/"},
        {Form::urlText, "https://host/home/me/report.pdf", std::nullopt},
        {Form::urlText, "file://otherhost/home/me/a.txt", std::nullopt},
        {Form::urlText, "file:relative/a.txt", std::nullopt},
        {Form::urlText, "file://", std::nullopt},
        {Form::urlText, "/home/me/a.txt", std::nullopt},
        {Form::urlText, "file:///home/me/a%00.txt", std::nullopt},
        {Form::urlText, "file:///home/me/a%zz.txt", std::nullopt},
        {Form::urlData, "", std::nullopt},
        {Form::nothing, "file:///home/me/a.txt", std::nullopt},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(droppedFilePath({item.form, item.bytes}), item.expected) << item.bytes;
    }
}

TEST(DroppedURLCollector, NoFileURLItemMeansNoLoadAndNoCompletion)
{
    auto executor = std::make_shared<VexoManualExecutor>();
    Completions done;
    const auto text = FakeDropItem::withoutFileURL();
    // A null provider next to an item with no file URL still gives false, as does an empty list.
    // No load starts and no completion is posted.
    EXPECT_FALSE(collectDroppedFileURLs({text, nullptr}, executor, done.recorder()));
    EXPECT_FALSE(collectDroppedFileURLs({}, executor, done.recorder()));
    EXPECT_EQ(text->loads(), 0);
    EXPECT_EQ(executor->runUntilIdle(), 0);
    EXPECT_EQ(done.calls, 0);
}

TEST(DroppedURLCollector, TheCompletionComesOnceAfterTheLastAnswerEvenWhenNoneHadAFile)
{
    auto executor = std::make_shared<VexoManualExecutor>();
    Completions done;
    const auto failed = FakeDropItem::answering({Form::nothing, ""});
    const auto forgotten = FakeDropItem::file("/tmp/x");
    const auto text = FakeDropItem::withoutFileURL();
    // Returns true because two of the three items offer a file URL.
    ASSERT_TRUE(collectDroppedFileURLs({failed, text, forgotten}, executor, done.recorder()));
    EXPECT_EQ(text->loads(), 0) << "only items offering a file URL are loaded";
    failed->answerFromThread();
    EXPECT_EQ(executor->runUntilIdle(), 0) << "one load is still out";
    // Once forgotten is forgotten, no load is still out. The completion is posted to the executor
    // rather than run here, and its list is empty because neither answer gave a file.
    forgotten->forget();
    EXPECT_EQ(done.calls, 0) << "never called inside a load's answer";
    EXPECT_EQ(executor->runUntilIdle(), 1);
    EXPECT_EQ(done.calls, 1);
    EXPECT_TRUE(done.urls.empty());

    // Loads that answer before the next one has even started cannot end the drop early, and a load that
    // answers twice counts once.
    struct AtOnce : FakeDropItem {
        using FakeDropItem::FakeDropItem;
        // Answers synchronously, twice, from inside loadFileURL, before the collector has started
        // the next load.
        void loadFileURL(LoadCallback callback) override
        {
            callback({LoadedItem::Form::urlText, "file:///now"});
            callback({LoadedItem::Form::urlText, "file:///again"});
        }
    };
    const auto quick = std::make_shared<AtOnce>(true, DropItemProvider::LoadedItem{});
    const auto slow = FakeDropItem::file("/later");
    // quick is listed twice, so it is loaded twice. Each load keeps only its first answer, giving
    // /now twice and never /again, and /later comes last because slow answers last. calls reaches
    // 2 because done is reused from the first drop.
    ASSERT_TRUE(collectDroppedFileURLs({quick, slow, quick}, executor, done.recorder()));
    EXPECT_EQ(executor->runUntilIdle(), 0);
    slow->answerFromThread();
    EXPECT_EQ(executor->runUntilIdle(), 1);
    EXPECT_EQ(done.calls, 2);
    EXPECT_EQ(done.urls, (std::vector<std::string>{"/now", "/now", "/later"}));
}

// Many loads answering from their own threads in a shuffled order: the paths arrive in answer order, every
// non-file answer is skipped, and the completion runs once.
TEST(DroppedURLCollector, ShuffledAnswersFromManyThreadsArriveInAnswerOrder)
{
    constexpr int kItems = 48;
    auto executor = std::make_shared<VexoManualExecutor>();
    Completions done;
    std::vector<std::shared_ptr<FakeDropItem>> items;
    DropItemProviders providers;
    for (int index = 0; index < kItems; ++index) {
        const std::string path = "/drop/item-" + std::to_string(index);
        // Of every four items, two answer with a file path and two with non-file answers, so the
        // expected paths are the indexes where index % 4 is below 2.
        switch (index % 4) {
        case 0: items.push_back(FakeDropItem::file(path, true)); break;
        case 1: items.push_back(FakeDropItem::file(path, false)); break;
        case 2: items.push_back(FakeDropItem::answering({Form::urlText, "https://host" + path})); break;
        default: items.push_back(FakeDropItem::answering({Form::nothing, ""})); break;
        }
        providers.push_back(items.back());
    }
    ASSERT_TRUE(collectDroppedFileURLs(providers, executor, done.recorder()));

    std::vector<int> order(kItems);
    for (int index = 0; index < kItems; ++index) {
        order[static_cast<std::size_t>(index)] = index;
    }
    // A fixed seed gives the same shuffle on every run.
    std::shuffle(order.begin(), order.end(), std::mt19937(20261214));

    // Each thread waits for its turn, so the answer order is known while every answer comes from a thread of
    // its own.
    std::mutex mutex;
    std::condition_variable turnChanged;
    std::size_t turn = 0;
    std::vector<std::thread> threads;
    for (std::size_t position = 0; position < order.size(); ++position) {
        // Each thread takes the mutex and waits until turn matches its position, so the answers
        // come in shuffled order, each from a thread of its own.
        threads.emplace_back([&, position] {
            std::unique_lock lock(mutex);
            turnChanged.wait(lock, [&] { return turn == position; });
            items[static_cast<std::size_t>(order[position])]->answer();
            ++turn;
            turnChanged.notify_all();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<std::string> expected;
    for (const int index : order) {
        if (index % 4 < 2) {
            expected.push_back("/drop/item-" + std::to_string(index));
        }
    }
    // Every answer is in, so exactly one completion job is waiting.
    EXPECT_EQ(executor->runUntilIdle(), 1);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.urls, expected);

    // The same items all answering at once: every file arrives, once, and one completion.
    Completions racing;
    // The same providers start a second drop, and racing gets its own Completions.
    ASSERT_TRUE(collectDroppedFileURLs(providers, executor, racing.recorder()));
    std::atomic<bool> go{false};
    threads.clear();
    for (std::size_t position = 0; position < order.size(); ++position) {
        threads.emplace_back([&, position] {
            // Spinning on go holds every thread back until all of them exist, so the answers
            // overlap as much as possible.
            while (!go.load()) {
                std::this_thread::yield();
            }
            items[static_cast<std::size_t>(order[position])]->answer();
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(executor->runUntilIdle(), 1);
    EXPECT_EQ(racing.calls, 1);
    // The racing answers arrive in no set order, so both lists are sorted before they are
    // compared.
    std::sort(expected.begin(), expected.end());
    std::sort(racing.urls.begin(), racing.urls.end());
    EXPECT_EQ(racing.urls, expected);
}
