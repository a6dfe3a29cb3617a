/*
 * Opens a non-blocking inotify descriptor on the folder for files moved in and for files closed
 * after writing, and attaches a GLib fd source for it to the kit loop's context. When the
 * descriptor is readable, every queued event is drained, and onArrival runs once if any event
 * named the watched file. The watch object and the callback share the state. The source and
 * descriptor are set up and torn down on the loop thread through runAndWait.
 */
#include "VexoKit/Platform/FileArrivalWatch.h"

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

#include <glib-unix.h>
#include <glib.h>

#include "VexoKit/Platform/KitEventLoop.h"

namespace vexo {

struct FileArrivalWatch::State {
    int descriptor = -1;
    std::string fileName;
    std::function<void()> onArrival;
    GSource* source = nullptr;
};

namespace {

gboolean onReadable(gint descriptor, GIOCondition, gpointer data)
{
    const auto* state = static_cast<FileArrivalWatch::State*>(data);
    // Aligned so that records can be read in place as inotify_event; 16 KiB holds many events per
    // read.
    alignas(inotify_event) char buffer[16 * 1024];
    bool arrived = false;
    while (true) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        // The descriptor is non-blocking, so once the queue is empty read fails and the loop ends.
        if (got <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Only events that carry a name (len > 0) are about an entry in the folder; the name
            // must match exactly.
            if (event->len > 0 && state->fileName == event->name) {
                arrived = true;
            }
            // Each record is the fixed header plus `len` bytes of padded name.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // Several matching events in one wakeup lead to a single call.
    if (arrived) {
        state->onArrival();
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

std::unique_ptr<FileArrivalWatch> FileArrivalWatch::start(const std::string& folder, const std::string& fileName,
                                                          std::function<void()> onArrival)
{
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    // IN_ONLYDIR makes the watch fail when the path is not a folder, and IN_DONT_FOLLOW keeps a
    // link at that path from being followed.
    if (::inotify_add_watch(descriptor, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR | IN_DONT_FOLLOW)
        < 0) {
        ::close(descriptor);
        return nullptr;
    }
    auto state = std::make_shared<State>();
    state->descriptor = descriptor;
    state->fileName = fileName;
    state->onArrival = std::move(onArrival);
    KitEventLoop& loop = KitEventLoop::shared();
    loop.runAndWait([&] {
        state->source = g_unix_fd_source_new(descriptor, G_IO_IN);
        // The callback gets a raw pointer; state_ keeps the State alive until the destructor has
        // destroyed the source on the loop thread.
        g_source_set_callback(state->source, G_SOURCE_FUNC(onReadable), state.get(), nullptr);
        g_source_attach(state->source, loop.context());
    });
    return std::unique_ptr<FileArrivalWatch>(new FileArrivalWatch(std::move(state)));
}

FileArrivalWatch::~FileArrivalWatch()
{
    // On the loop thread, so no callback is running or starts afterwards.
    KitEventLoop::shared().runAndWait([state = state_] {
        // The lambda holds its own copy of the state pointer, so the State lives until teardown on
        // the loop thread is done.
        g_source_destroy(state->source);
        g_source_unref(state->source);
        ::close(state->descriptor);
    });
}

} // namespace vexo
