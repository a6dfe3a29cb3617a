// Observers that views can leave at any moment, also in the middle of an announcement.
#include "VexoTreskApp/ViewModels/Runtime/Observers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>


using namespace vexo::viewmodel;

TEST(ObserverList, ATokenRemovesItsObserverAndMayOutliveTheList)
{
    auto list = std::make_unique<ObserverList<int>>();
    std::vector<int> heard;
    ObserverToken token = list->add([&](int value) { heard.push_back(value); });
    list->announce(1);
    ObserverToken moved = std::move(token);
    list->announce(2);
    moved.reset();
    list->announce(3);
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(list->size(), 0u);

    ObserverToken late = list->add([&](int value) { heard.push_back(value); });
    list.reset();
    late.reset(); // the list is gone: nothing to remove, nothing touched
}

TEST(ObserverList, ObserversAddedOrRemovedDuringAnAnnouncementAreSafe)
{
    ObserverList<int> list;
    std::vector<std::string> calls;
    std::optional<ObserverToken> second;
    std::optional<ObserverToken> third;
    std::vector<ObserverToken> added;
    // The first removes the second and itself and adds a new one; the second must not run this time, the
    // new one only from the next announcement on.
    std::optional<ObserverToken> first;
    first = list.add([&](int value) {
        calls.push_back("first " + std::to_string(value));
        second.reset();
        added.push_back(list.add([&](int later) { calls.push_back("added " + std::to_string(later)); }));
        first.reset();
    });
    second = list.add([&](int value) { calls.push_back("second " + std::to_string(value)); });
    third = list.add([&](int value) { calls.push_back("third " + std::to_string(value)); });
    list.announce(1);
    list.announce(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1", "third 2", "added 2"}));
}
