/*
 * Opens GIO by soname on first request, looks up each needed entry point into a Functions table,
 * and keeps the result for the life of the process. loadedOnce runs load exactly once under
 * std::call_once, so every thread sees the same table and the same error text. library hands out
 * the table only when every symbol resolved. loadError reports the dlopen failure or the first
 * missing symbol, and is empty when loading succeeded.
 */
#include "VexoKit/Platform/GioLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace vexo::gio {

namespace {

// Outcome of the single load: the table of pointers, whether every one of them was found, and the
// first failure text.
struct Loaded {
    Functions functions{};
    bool complete = false;
    std::string error;
};

// Resolves one entry point from GIO or the GLib libraries it loads; false when it is missing.
template <typename Function>
bool resolve(void* handle, const char* name, Function& function, std::string& error)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    // Only the first missing name is kept, so loadError names the earliest gap in the order load
    // asks for the symbols.
    if (function == nullptr && error.empty()) {
        error = std::string("GIO has no ") + name;
    }
    return function != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // The soname of the library every program of ours would otherwise link; already loaded in those that do.
    void* handle = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds every symbol at open, so a broken GIO fails here rather than at a later call.
    // With RTLD_LOCAL its symbols are reached only through this handle.
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        loaded.error = reason != nullptr ? reason : "GIO could not be loaded";
        // This early return leaves complete false and every pointer in the value-initialised table
        // null.
        return loaded;
    }
    Functions& f = loaded.functions;
    std::string& e = loaded.error;
    // `&=` on bool evaluates both sides, so every entry is still looked up after a miss; ok ends
    // true only if all were found.
    bool ok = true;
    ok &= resolve(handle, "g_free", f.free, e);
    ok &= resolve(handle, "g_object_unref", f.objectUnref, e);
    ok &= resolve(handle, "g_type_check_instance_cast", f.typeCheckInstanceCast, e);
    ok &= resolve(handle, "g_quark_to_string", f.quarkToString, e);
    ok &= resolve(handle, "g_error_free", f.errorFree, e);
    ok &= resolve(handle, "g_main_context_new", f.mainContextNew, e);
    ok &= resolve(handle, "g_main_context_unref", f.mainContextUnref, e);
    ok &= resolve(handle, "g_main_context_push_thread_default", f.mainContextPushThreadDefault, e);
    ok &= resolve(handle, "g_main_context_pop_thread_default", f.mainContextPopThreadDefault, e);
    ok &= resolve(handle, "g_main_context_iteration", f.mainContextIteration, e);
    ok &= resolve(handle, "g_content_type_guess", f.contentTypeGuess, e);
    ok &= resolve(handle, "g_content_type_is_unknown", f.contentTypeIsUnknown, e);
    ok &= resolve(handle, "g_content_type_get_mime_type", f.contentTypeGetMimeType, e);
    ok &= resolve(handle, "g_content_type_get_description", f.contentTypeGetDescription, e);
    ok &= resolve(handle, "g_content_type_from_mime_type", f.contentTypeFromMimeType, e);
    ok &= resolve(handle, "g_file_new_for_path", f.fileNewForPath, e);
    ok &= resolve(handle, "g_file_find_enclosing_mount", f.fileFindEnclosingMount, e);
    ok &= resolve(handle, "g_mount_get_type", f.mountGetType, e);
    ok &= resolve(handle, "g_mount_can_eject", f.mountCanEject, e);
    ok &= resolve(handle, "g_mount_eject_with_operation", f.mountEjectWithOperation, e);
    ok &= resolve(handle, "g_mount_eject_with_operation_finish", f.mountEjectWithOperationFinish, e);
    ok &= resolve(handle, "g_mount_unmount_with_operation", f.mountUnmountWithOperation, e);
    ok &= resolve(handle, "g_mount_unmount_with_operation_finish", f.mountUnmountWithOperationFinish, e);
    ok &= resolve(handle, "g_file_new_for_uri", f.fileNewForUri, e);
    ok &= resolve(handle, "g_file_mount_enclosing_volume", f.fileMountEnclosingVolume, e);
    ok &= resolve(handle, "g_file_mount_enclosing_volume_finish", f.fileMountEnclosingVolumeFinish, e);
    ok &= resolve(handle, "g_mount_operation_new", f.mountOperationNew, e);
    ok &= resolve(handle, "g_mount_operation_set_username", f.mountOperationSetUsername, e);
    ok &= resolve(handle, "g_mount_operation_set_password", f.mountOperationSetPassword, e);
    ok &= resolve(handle, "g_mount_operation_set_domain", f.mountOperationSetDomain, e);
    ok &= resolve(handle, "g_mount_operation_set_anonymous", f.mountOperationSetAnonymous, e);
    ok &= resolve(handle, "g_mount_operation_set_password_save", f.mountOperationSetPasswordSave, e);
    ok &= resolve(handle, "g_mount_operation_set_choice", f.mountOperationSetChoice, e);
    ok &= resolve(handle, "g_mount_operation_reply", f.mountOperationReply, e);
    ok &= resolve(handle, "g_signal_connect_data", f.signalConnectData, e);
    ok &= resolve(handle, "g_cancellable_new", f.cancellableNew, e);
    ok &= resolve(handle, "g_cancellable_cancel", f.cancellableCancel, e);
    ok &= resolve(handle, "g_io_error_quark", f.ioErrorQuark, e);
    ok &= resolve(handle, "g_get_user_runtime_dir", f.getUserRuntimeDir, e);
    // Kept loaded even when incomplete: a GLib already in the process must not be unloaded under its users.
    loaded.complete = ok;
    return loaded;
}

const Loaded& loadedOnce()
{
    static std::once_flag once;
    static Loaded loaded;
    // call_once makes concurrent first callers wait for a single load. If load throws, the flag
    // stays unset and the next caller tries again.
    std::call_once(once, [] { loaded = load(); });
    return loaded;
}

} // namespace

const Functions* library()
{
    const Loaded& loaded = loadedOnce();
    // A partly resolved table is never handed out, so once the pointer is non-null callers can use
    // every member.
    return loaded.complete ? &loaded.functions : nullptr;
}

// The pointer refers to a static that does not change after the load, so it stays valid for the
// rest of the process.
const char* loadError() { return loadedOnce().error.c_str(); }

} // namespace vexo::gio
