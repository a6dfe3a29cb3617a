#include "VexoTreskApp/ViewModels/Runtime/ThreadedLanes.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace vexo::viewmodel {

namespace {

// Not in glibc's headers; values from the kernel's ioprio interface.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioClassShift = 13;

void lowerToUtilityPriority()
{
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // Per thread on Linux; failure only leaves the thread at normal priority.
    (void)::setpriority(PRIO_PROCESS, tid, 10);
    (void)::syscall(SYS_ioprio_set, ioprioWhoProcess, static_cast<int>(tid),
                    (ioprioClassBestEffort << ioprioClassShift) | 7);
}

} // namespace

std::size_t userInitiatedThreadCount()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
}

struct ThreadedLanes::Pool {
    struct Task {
        Job job;
        std::stop_source stop;
    };

    // Shared with the workers, so a worker stuck in a system call (a hung mount) may outlive the pool.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable exited;
        std::deque<Task> queue;
        std::list<std::stop_source> running;
        bool stopping = false;
        std::size_t alive = 0;
    };

    Pool(std::size_t threads, bool utility)
    {
        state->alive = threads;
        for (std::size_t index = 0; index < threads; ++index) {
            workers.emplace_back([shared = state, utility] {
                if (utility) {
                    lowerToUtilityPriority();
                }
                work(*shared);
            });
        }
    }

    ~Pool()
    {
        stop();
        std::unique_lock lock(state->mutex);
        // Stopped tasks end at their next check; one still inside the file system after the grace is left to
        // finish on its own: a quit never waits on the disk.
        const bool allEnded = state->exited.wait_for(lock, kStopGrace, [this] { return state->alive == 0; });
        lock.unlock();
        for (auto& worker : workers) {
            if (allEnded) {
                worker.join();
            } else {
                worker.detach();
            }
        }
    }

    // Stops running tasks and drops waiting ones; no worker takes another task afterwards.
    void stop()
    {
        {
            std::lock_guard guard(state->mutex);
            state->stopping = true;
            for (auto& task : state->queue) {
                task.stop.request_stop();
            }
            for (auto& source : state->running) {
                source.request_stop();
            }
            state->queue.clear();
        }
        state->wake.notify_all();
    }

    void submit(Job job, std::stop_source stop)
    {
        {
            std::lock_guard guard(state->mutex);
            if (state->stopping) {
                return;
            }
            state->queue.push_back(Task{std::move(job), std::move(stop)});
        }
        state->wake.notify_one();
    }

    static void work(State& shared)
    {
        std::unique_lock lock(shared.mutex);
        while (true) {
            shared.wake.wait(lock, [&shared] { return shared.stopping || !shared.queue.empty(); });
            if (shared.stopping) {
                --shared.alive;
                shared.exited.notify_all();
                return;
            }
            Task task = std::move(shared.queue.front());
            shared.queue.pop_front();
            auto mine = shared.running.insert(shared.running.end(), task.stop);
            lock.unlock();
            task.job(task.stop.get_token());
            task.job = nullptr; // what the job captured goes before the lock is taken again
            lock.lock();
            shared.running.erase(mine);
        }
    }

    std::shared_ptr<State> state = std::make_shared<State>();
    std::vector<std::thread> workers;
};

struct ThreadedLanes::Persistence {
    Persistence()
        : worker([this] { work(); })
    {
    }

    ~Persistence()
    {
        {
            std::lock_guard guard(mutex);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }

    void submit(const std::string& file, Write write)
    {
        {
            std::lock_guard guard(mutex);
            auto pending = std::find_if(queue.begin(), queue.end(), [&](const auto& entry) { return entry.first == file; });
            if (pending != queue.end()) {
                pending->second = std::move(write);
            } else {
                queue.emplace_back(file, std::move(write));
            }
        }
        wake.notify_all();
    }

    void flush()
    {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return queue.empty() && !busy; });
    }

    void work()
    {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Pending writes still go to disk on the way out: they hold the user's state.
            if (queue.empty()) {
                return;
            }
            Write write = std::move(queue.front().second);
            queue.pop_front();
            busy = true;
            lock.unlock();
            write();
            write = nullptr;
            lock.lock();
            busy = false;
            if (queue.empty()) {
                idle.notify_all();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::pair<std::string, Write>> queue;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
};

ThreadedLanes::ThreadedLanes()
    : userInitiated_(std::make_unique<Pool>(userInitiatedThreadCount(), false))
    , utility_(std::make_unique<Pool>(2, true))
    , fileOperations_(std::make_unique<Pool>(1, false))
    , persistence_(std::make_unique<Persistence>())
{
}

ThreadedLanes::~ThreadedLanes()
{
    // Stop is requested on every lane before any is joined, so no lane waits on another's slow task.
    for (auto* pool : {userInitiated_.get(), utility_.get(), fileOperations_.get()}) {
        pool->stop();
    }
    userInitiated_.reset();
    utility_.reset();
    fileOperations_.reset();
    persistence_.reset();
}

void ThreadedLanes::run(Lane lane, Job job, std::stop_source stop)
{
    switch (lane) {
    case Lane::userInitiated:
        userInitiated_->submit(std::move(job), std::move(stop));
        return;
    case Lane::utility:
        utility_->submit(std::move(job), std::move(stop));
        return;
    case Lane::fileOperations:
        fileOperations_->submit(std::move(job), std::move(stop));
        return;
    }
}

void ThreadedLanes::persist(const std::string& file, Write write) { persistence_->submit(file, std::move(write)); }

void ThreadedLanes::flush() { persistence_->flush(); }

void ThreadedLanes::release(std::shared_ptr<const void> held)
{
    if (held) {
        utility_->submit([held = std::move(held)](std::stop_token) mutable { held.reset(); }, std::stop_source{});
    }
}

} // namespace vexo::viewmodel
