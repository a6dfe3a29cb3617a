// A published property of the model: an assignment of a different value stores it and announces it; an
// equal value (for types that can be compared) changes nothing and announces nothing. A change in place
// through modify() always announces.
#pragma once

#include <concepts>
#include <functional>
#include <utility>

#include "VexoTreskApp/ViewModels/Runtime/MainThread.h"

namespace vexo::viewmodel {

template <typename T>
class Published {
public:
    // `announce` is usually the owner emitting `changed(Property::x)`.
    explicit Published(std::function<void()> announce, T initial = T{})
        : value_(std::move(initial))
        , announce_(std::move(announce))
    {
    }

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    void set(T value)
    {
        VEXO_ASSERT_MAIN_THREAD();
        if constexpr (std::equality_comparable<T>) {
            if (value_ == value) {
                return;
            }
        }
        value_ = std::move(value);
        announce_();
    }
    // Stores and announces also an equal value, for the few places that must be heard on every set.
    void setEvenIfEqual(T value)
    {
        VEXO_ASSERT_MAIN_THREAD();
        value_ = std::move(value);
        announce_();
    }
    Published& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

    // Changes the value in place and announces once.
    template <typename Change>
    void modify(Change&& change)
    {
        VEXO_ASSERT_MAIN_THREAD();
        std::forward<Change>(change)(value_);
        announce_();
    }

private:
    T value_;
    std::function<void()> announce_;
};

} // namespace vexo::viewmodel
