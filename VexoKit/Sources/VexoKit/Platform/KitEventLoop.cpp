/*
 * Runs one GLib main loop on a detached thread over a private GMainContext and lets other threads
 * hand it work and wait. The constructor blocks until that thread has made the context its thread
 * default and recorded its id, so isLoopThread answers correctly once shared() returns. runAndWait
 * queues a one-shot callback on the context and waits on a condition variable until the callback
 * finishes.
 */
#include "VexoKit/Platform/KitEventLoop.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <glib.h>

namespace vexo {

namespace {

std::thread::id& loopThreadId()
{
    static std::thread::id id;
    return id;
}

} // namespace

KitEventLoop& KitEventLoop::shared()
{
    // Never destroyed: the loop thread runs until the process ends.
    static KitEventLoop* loop = new KitEventLoop();
    return *loop;
}

KitEventLoop::KitEventLoop()
    : context_(g_main_context_new())
{
    std::mutex mutex;
    std::condition_variable started;
    bool running = false;
    std::thread([this, &mutex, &started, &running] {
        g_main_context_push_thread_default(context_);
        GMainLoop* loop = g_main_loop_new(context_, FALSE);
        {
            std::lock_guard guard(mutex);
            // Written once, by the loop thread under the start mutex, before the constructor
            // returns.
            loopThreadId() = std::this_thread::get_id();
            running = true;
        }
        started.notify_all();
        g_main_loop_run(loop);
    }).detach();
    std::unique_lock lock(mutex);
    // Waiting on the flag, not only on the signal, covers a thread that signals before this wait
    // begins.
    started.wait(lock, [&] { return running; });
}

bool KitEventLoop::isLoopThread() const { return std::this_thread::get_id() == loopThreadId(); }

void KitEventLoop::runAndWait(const std::function<void()>& work)
{
    // Queuing from the loop thread and then blocking would wait for a callback that only this
    // thread could run.
    if (isLoopThread()) {
        work();
        return;
    }
    // Lives on the caller's stack; the wait below keeps it alive until the callback has set
    // finished.
    struct Call {
        const std::function<void()>* work;
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    } call{&work, {}, {}, false};
    g_main_context_invoke(
        context_,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Call*>(data);
            (*pending->work)();
            {
                std::lock_guard guard(pending->mutex);
                pending->finished = true;
            }
            pending->done.notify_all();
            return G_SOURCE_REMOVE;
        },
        &call);
    std::unique_lock lock(call.mutex);
    call.done.wait(lock, [&] { return call.finished; });
}

} // namespace vexo
