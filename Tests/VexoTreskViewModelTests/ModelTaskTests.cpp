/*
 * Exercises runModelTask and runDetachedTask on ManualLanes and a VexoManualExecutor, where lane
 * work runs only when a test picks a job and completions run only when the executor is drained, so
 * any finishing order can be staged. Starting a task through a slot cancels the slot's previous
 * task, and a result lands only if its task is still current and the owner's lifetime token still
 * exists. The last test checks when Published announces a change.
 */
#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Support/FakeModelPorts.h"
#include "VexoTreskApp/ViewModels/Runtime/ManualLanes.h"
#include "VexoTreskApp/ViewModels/Runtime/Published.h"

using namespace vexo::viewmodel;

namespace {

// Stands for a pane: its tasks' results land in `applied`.
struct Owner {
    // Completions bound to this token are dropped once the Owner is destroyed, even when their
    // work already finished.
    LifetimeToken lifetime;
    // Starting another task through this slot cancels the one before it.
    ModelTaskSlot load;
    std::vector<std::string> applied;
};

struct Fixture {
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    ManualLanes lanes;

    // Queues work on the user-initiated lane that returns result; the completion appends it to
    // owner.applied when the executor runs it.
    ModelTask load(Owner& owner, const std::string& result)
    {
        return runModelTask(owner.load, owner.lifetime, lanes, Lane::userInitiated, executor,
                            [result](std::stop_token) { return result; },
                            [&owner](std::string value) { owner.applied.push_back(std::move(value)); });
    }
};

} // namespace

TEST(ModelTask, OnlyTheCurrentTasksResultIsApplied)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> runOrder; // indexes into the pending jobs, picked one at a time
        bool cancelLast;
        std::vector<std::string> applied;
    };
    const std::vector<Case> cases = {
        {"the superseded one finishes first", {0, 0}, false, {"new"}},
        {"the superseded one finishes last", {1, 0}, false, {"new"}},
        {"the current one is cancelled", {0, 0}, true, {}},
    };
    for (const Case& test : cases) {
        Fixture fixture;
        Owner owner;
        const ModelTask old = fixture.load(owner, "old");
        const ModelTask fresh = fixture.load(owner, "new");
        EXPECT_TRUE(old.isCancelled()) << test.name; // starting a new one cancels the old one's work
        EXPECT_TRUE(old.token().stop_requested()) << test.name;
        EXPECT_GT(fresh.generation(), old.generation());
        if (test.cancelLast) {
            // Cancelling the slot stops the current task as well, so neither completion is
            // applied.
            owner.load.cancel();
        }
        // Running index 0 removes that job, so {0, 0} runs the old job then the new one, while {1,
        // 0} runs the new one first.
        for (std::size_t index : test.runOrder) {
            ASSERT_TRUE(fixture.lanes.runJob(Lane::userInitiated, index)) << test.name;
            fixture.executor->runUntilIdle();
        }
        EXPECT_EQ(owner.applied, test.applied) << test.name;
    }
}

TEST(ModelTask, ACompletionForAnOwnerThatIsGoneTouchesNothing)
{
    Fixture fixture;
    auto owner = std::make_unique<Owner>();
    bool applied = false;
    runModelTask(owner->load, owner->lifetime, fixture.lanes, Lane::userInitiated, fixture.executor,
                 [](std::stop_token) { return 1; },
                 [&applied, target = owner.get()](int) {
                     applied = true;
                     target->applied.push_back("late"); // would be a use after free
                 });
    runDetachedTask(owner->lifetime, fixture.lanes, Lane::fileOperations, fixture.executor,
                    [](std::stop_token) { return 2; }, [&applied](int) { applied = true; });

    fixture.lanes.runAll(); // the work ends while the owner still exists
    owner.reset();
    // Both completions were posted while the owner lived and run only now, after it is gone.
    fixture.executor->runUntilIdle();
    EXPECT_FALSE(applied);
}

TEST(ModelTask, DetachedWorkIsAppliedWhileItsOwnerLives)
{
    Fixture fixture;
    Owner owner;
    runDetachedTask(owner.lifetime, fixture.lanes, Lane::utility, fixture.executor,
                    [](std::stop_token) { return std::string("done"); },
                    [&owner](std::string value) { owner.applied.push_back(std::move(value)); });
    fixture.lanes.runAll();
    EXPECT_TRUE(owner.applied.empty()); // results only arrive through the main thread
    fixture.executor->runUntilIdle();
    EXPECT_EQ(owner.applied, std::vector<std::string>{"done"});
}

TEST(Published, AChangeAnnouncesAfterStoringAndAnEqualAssignmentOnlyWhenAskedTo)
{
    std::vector<int> announced;
    Published<int>* self = nullptr;
    // The callback reads through self, so each announced number is the value already stored; self
    // can only be set once count exists.
    Published<int> count([&] { announced.push_back(self->get()); }, 1);
    self = &count;
    count = 2;
    count = 2;
    count.setEvenIfEqual(2);
    count.modify([](int& value) { value += 3; });
    // Trace: the first 2 announces 2, the equal second 2 is silent, setEvenIfEqual announces 2,
    // and modify makes 5 and announces 5.
    EXPECT_EQ(announced, (std::vector<int>{2, 2, 5}));
    EXPECT_EQ(*count, 5);
}
