// A worker thread that waits on descriptors together with a stop signal; stopping it from inside its own
// work (a callback that drops its owner) returns at once instead of waiting for itself.
#pragma once

#include <functional>
#include <memory>
#include <thread>

class PollingThread {
public:
    // Handed to the work: its descriptor turns readable, and requested() true, once stop() was called.
    class StopSignal {
    public:
        int descriptor() const;
        bool requested() const;

    private:
        friend class PollingThread;
        struct State;
        explicit StopSignal(const State* state) : state_(state) {}
        const State* state_;
    };

    using Work = std::function<void(const StopSignal&)>;

    PollingThread() = default;
    // Does what stop() does.
    ~PollingThread();
    PollingThread(const PollingThread&) = delete;
    PollingThread& operator=(const PollingThread&) = delete;

    // Runs `work` on a new thread, which ends when `work` returns. False, with nothing started, when no stop
    // descriptor or thread could be had. Only one start per object.
    bool start(Work work);

    // Asks the work to end and waits until it has, so nothing of it runs afterwards. Called on the work's own
    // thread it only asks, and the work ends once it next looks at its signal. Any number of calls.
    void stop();

private:
    std::shared_ptr<StopSignal::State> state_;
    std::thread thread_;
};
