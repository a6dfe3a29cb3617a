#include "VexoKit/Platform/MountEject.h"

#include "VexoKit/Platform/GioLibrary.h"

namespace vexo::mounts {

namespace {

struct Completion {
    const gio::Functions* gio = nullptr;
    bool finished = false;
    bool ejected = false;
    GError* error = nullptr;
};

GMount* asMount(const gio::Functions& gio, GObject* object)
{
    return reinterpret_cast<GMount*>(
        gio.typeCheckInstanceCast(reinterpret_cast<GTypeInstance*>(object), gio.mountGetType()));
}

void onFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* completion = static_cast<Completion*>(data);
    const gio::Functions& gio = *completion->gio;
    if (completion->ejected) {
        gio.mountEjectWithOperationFinish(asMount(gio, source), result, &completion->error);
    } else {
        gio.mountUnmountWithOperationFinish(asMount(gio, source), result, &completion->error);
    }
    completion->finished = true;
}

[[noreturn]] void throwError(const gio::Functions& gio, GError* error)
{
    EjectError failure(gio.quarkToString(error->domain), error->code, error->message);
    gio.errorFree(error);
    throw failure;
}

const gio::Functions& loadedGio()
{
    const gio::Functions* gio = gio::library();
    if (gio == nullptr) {
        throw EjectError("", 0, std::string("The volume service cannot be reached: ") + gio::loadError());
    }
    return *gio;
}

// Pushes a private main context for the calls' callbacks (and the unmount helper's child watch), so the
// caller's own loop, if any, is never run from here.
class ScopedContext {
public:
    explicit ScopedContext(const gio::Functions& gio) : gio_(gio), context_(gio.mainContextNew())
    {
        gio_.mainContextPushThreadDefault(context_);
    }
    ~ScopedContext()
    {
        gio_.mainContextPopThreadDefault(context_);
        gio_.mainContextUnref(context_);
    }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

    void runUntil(const bool& finished)
    {
        while (!finished) {
            gio_.mainContextIteration(context_, TRUE);
        }
    }

private:
    const gio::Functions& gio_;
    GMainContext* context_;
};

} // namespace

void unmountAndEject(const std::string& mountPath)
{
    const gio::Functions& gio = loadedGio();
    ScopedContext context(gio);
    GFile* file = gio.fileNewForPath(mountPath.c_str());
    GError* error = nullptr;
    GMount* mount = gio.fileFindEnclosingMount(file, nullptr, &error);
    gio.objectUnref(file);
    if (mount == nullptr) {
        throwError(gio, error);
    }
    Completion completion;
    completion.gio = &gio;
    completion.ejected = gio.mountCanEject(mount) != FALSE;
    if (completion.ejected) {
        gio.mountEjectWithOperation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, onFinished, &completion);
    } else {
        gio.mountUnmountWithOperation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, onFinished, &completion);
    }
    context.runUntil(completion.finished);
    gio.objectUnref(mount);
    if (completion.error != nullptr) {
        throwError(gio, completion.error);
    }
}

} // namespace vexo::mounts
