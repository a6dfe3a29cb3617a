// Observable state for the kit's stores without Qt: every assignment announces "will change" to the
// owner's subscribers first, even when the value stays the same, so a view can re-read what it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

// One per store: the views subscribe here and hear of every property assignment before it happens.
class VexoObjectWillChange {
public:
    using Subscriber = std::function<void()>;
    using Subscription = std::uint64_t;

    Subscription subscribe(Subscriber subscriber)
    {
        const Subscription id = ++lastId_;
        subscribers_.emplace(id, std::move(subscriber));
        return id;
    }
    void unsubscribe(Subscription id) { subscribers_.erase(id); }

    void announce() const
    {
        // A subscriber may unsubscribe itself while being told.
        const auto subscribers = subscribers_;
        for (const auto& [id, subscriber] : subscribers) {
            subscriber();
        }
    }

private:
    std::map<Subscription, Subscriber> subscribers_;
    Subscription lastId_ = 0;
};

template <class T>
class VexoObservableProperty {
public:
    VexoObservableProperty(VexoObjectWillChange& owner, T initial) : owner_(owner), value_(std::move(initial)) {}
    VexoObservableProperty(const VexoObservableProperty&) = delete;
    VexoObservableProperty& operator=(const VexoObservableProperty&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    void set(T value)
    {
        owner_.announce();
        value_ = std::move(value);
    }
    VexoObservableProperty& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

private:
    VexoObjectWillChange& owner_;
    T value_;
};
