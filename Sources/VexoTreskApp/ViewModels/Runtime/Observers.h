// Observers of a model or a pane that views can leave: adding one gives a token, and destroying the token
// removes it. An announcement runs over the observers as they were when it began, skips those removed
// meanwhile, and lets any observer add or remove observers (itself included) while it runs.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "VexoTreskApp/ViewModels/Runtime/MainThread.h"

namespace vexo::viewmodel {

// Removes its observer when destroyed or reset; an empty token removes nothing. Outliving the observed
// object is fine.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(std::function<void()> remove) : remove_(std::move(remove)) {}
    ~ObserverToken() { reset(); }
    ObserverToken(ObserverToken&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
    ObserverToken& operator=(ObserverToken&& other) noexcept
    {
        if (this != &other) {
            reset();
            remove_ = std::exchange(other.remove_, nullptr);
        }
        return *this;
    }
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

    void reset()
    {
        if (remove_) {
            std::exchange(remove_, nullptr)();
        }
    }
    explicit operator bool() const { return static_cast<bool>(remove_); }

private:
    std::function<void()> remove_;
};

template <typename Property>
class ObserverList {
public:
    using Observer = std::function<void(Property)>;

    [[nodiscard]] ObserverToken add(Observer observer)
    {
        VEXO_ASSERT_MAIN_THREAD();
        auto entry = std::make_shared<Entry>(Entry{std::move(observer), true});
        entries_->push_back(entry);
        return ObserverToken([weakEntries = std::weak_ptr<Entries>(entries_), weakEntry = std::weak_ptr<Entry>(entry)] {
            const std::shared_ptr<Entries> entries = weakEntries.lock();
            const std::shared_ptr<Entry> removed = weakEntry.lock();
            if (!entries || !removed) {
                return;
            }
            removed->active = false;
            std::erase(*entries, removed);
        });
    }

    void announce(Property property) const
    {
        if (entries_->empty()) {
            return;
        }
        // A copy of the handles: the list may change while observers run.
        const Entries snapshot = *entries_;
        for (const std::shared_ptr<Entry>& entry : snapshot) {
            if (entry->active) {
                entry->observer(property);
            }
        }
    }

    std::size_t size() const { return entries_->size(); }

private:
    struct Entry {
        Observer observer;
        bool active = true;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

} // namespace vexo::viewmodel
