#include "VexoKit/Platform/MountEject.h"


#include <gio/gio.h>

namespace vexo::mounts {

namespace {

struct Completion {
    bool finished = false;
    bool ejected = false;
    GError* error = nullptr;
};

void onFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* completion = static_cast<Completion*>(data);
    if (completion->ejected) {
        g_mount_eject_with_operation_finish(G_MOUNT(source), result, &completion->error);
    } else {
        g_mount_unmount_with_operation_finish(G_MOUNT(source), result, &completion->error);
    }
    completion->finished = true;
}

[[noreturn]] void throwError(GError* error)
{
    EjectError failure(g_quark_to_string(error->domain), error->code, error->message);
    g_error_free(error);
    throw failure;
}

// Pushes a private main context for the calls' callbacks (and the unmount helper's child watch), so the
// caller's own loop, if any, is never run from here.
class ScopedContext {
public:
    ScopedContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
    ~ScopedContext()
    {
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

    void runUntil(const bool& finished)
    {
        while (!finished) {
            g_main_context_iteration(context_, TRUE);
        }
    }

private:
    GMainContext* context_;
};

} // namespace

void unmountAndEject(const std::string& mountPath)
{
    ScopedContext context;
    GFile* file = g_file_new_for_path(mountPath.c_str());
    GError* error = nullptr;
    GMount* mount = g_file_find_enclosing_mount(file, nullptr, &error);
    g_object_unref(file);
    if (mount == nullptr) {
        throwError(error);
    }
    Completion completion;
    completion.ejected = g_mount_can_eject(mount) != FALSE;
    if (completion.ejected) {
        g_mount_eject_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, onFinished, &completion);
    } else {
        g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, onFinished, &completion);
    }
    context.runUntil(completion.finished);
    g_object_unref(mount);
    if (completion.error != nullptr) {
        throwError(completion.error);
    }
}

} // namespace vexo::mounts
