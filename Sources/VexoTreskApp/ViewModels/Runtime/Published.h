// A published property of the model: every assignment stores the value and then announces it, equal or
// not, so views that listen redraw after each change.
#pragma once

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
