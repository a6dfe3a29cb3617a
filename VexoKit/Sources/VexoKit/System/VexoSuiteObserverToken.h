// What the suite buses give their listeners and observers: destroying it (or remove()) stops them. A
// notification that arrives later, or after the bus is gone, does nothing.
#pragma once

#include <functional>
#include <utility>

class VexoSuiteObserverToken {
public:
    virtual ~VexoSuiteObserverToken() = default;
    virtual void remove() = 0;
};

// A token that runs its stop function once, on remove() or destruction, whichever comes first.
class VexoSuiteStopToken final : public VexoSuiteObserverToken {
public:
    explicit VexoSuiteStopToken(std::function<void()> stop) : stop_(std::move(stop)) {}
    ~VexoSuiteStopToken() override { remove(); }
    void remove() override
    {
        if (stop_) {
            auto stop = std::move(stop_);
            stop_ = nullptr;
            stop();
        }
    }

private:
    std::function<void()> stop_;
};
