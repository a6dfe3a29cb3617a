/*
 * Runs one work function on a thread and stops it through a State shared by the thread and the
 * object. The State holds an atomic flag and an eventfd that the work can poll. stop() sets the
 * flag, makes the eventfd readable, then joins the thread, or detaches it when called from the
 * work's own thread.
 */
#include "VexoTreskCore/Engine/PollingThread.h"

#include <atomic>
#include <cstdint>
#include <system_error>
#include <sys/eventfd.h>
#include <unistd.h>

#include "VexoKit/Platform/FileSystem.h"

struct PollingThread::StopSignal::State {
    vexo::fs::UniqueFd eventFd;
    std::atomic<bool> requested{false};
};

int PollingThread::StopSignal::descriptor() const { return state_->eventFd.get(); }

bool PollingThread::StopSignal::requested() const { return state_->requested.load(std::memory_order_acquire); }

PollingThread::~PollingThread() { stop(); }

bool PollingThread::start(Work work)
{
    // A second start is refused once one has succeeded; a failed start leaves state_ empty, so it
    // may be tried again.
    if (state_) {
        return false;
    }
    auto state = std::make_shared<StopSignal::State>();
    state->eventFd.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!state->eventFd.valid()) {
        return false;
    }
    try {
        // The thread keeps its own share of the signal: it may outlive this object when stopped from inside.
        thread_ = std::thread([state, work = std::move(work)] { work(StopSignal(state.get())); });
    } catch (const std::system_error&) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

void PollingThread::stop()
{
    if (!thread_.joinable()) {
        return;
    }
    // The flag is stored with release order before the write, so work woken by the descriptor
    // already sees requested() true.
    state_->requested.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(state_->eventFd.get(), &one, sizeof one);
    // A thread cannot join itself; detaching lets the work end on its own while its lambda still
    // holds the State.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}
