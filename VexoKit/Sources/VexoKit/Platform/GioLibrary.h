// GIO loaded on first use: the file-type and volume calls that short-lived programs may never make do not
// cost them GIO and its eight libraries at start.
#pragma once

#include <gio/gio.h>

namespace vexo::gio {

// The few entry points reached through the seam, with GIO's own signatures.
struct Functions {
    decltype(&::g_free) free;
    decltype(&::g_object_unref) objectUnref;
    decltype(&::g_type_check_instance_cast) typeCheckInstanceCast;
    decltype(&::g_quark_to_string) quarkToString;
    decltype(&::g_error_free) errorFree;
    decltype(&::g_main_context_new) mainContextNew;
    decltype(&::g_main_context_unref) mainContextUnref;
    decltype(&::g_main_context_push_thread_default) mainContextPushThreadDefault;
    decltype(&::g_main_context_pop_thread_default) mainContextPopThreadDefault;
    decltype(&::g_main_context_iteration) mainContextIteration;
    decltype(&::g_content_type_guess) contentTypeGuess;
    decltype(&::g_content_type_is_unknown) contentTypeIsUnknown;
    decltype(&::g_content_type_get_mime_type) contentTypeGetMimeType;
    decltype(&::g_content_type_get_description) contentTypeGetDescription;
    decltype(&::g_content_type_from_mime_type) contentTypeFromMimeType;
    decltype(&::g_file_new_for_path) fileNewForPath;
    decltype(&::g_file_find_enclosing_mount) fileFindEnclosingMount;
    decltype(&::g_mount_get_type) mountGetType;
    decltype(&::g_mount_can_eject) mountCanEject;
    decltype(&::g_mount_eject_with_operation) mountEjectWithOperation;
    decltype(&::g_mount_eject_with_operation_finish) mountEjectWithOperationFinish;
    decltype(&::g_mount_unmount_with_operation) mountUnmountWithOperation;
    decltype(&::g_mount_unmount_with_operation_finish) mountUnmountWithOperationFinish;
    decltype(&::g_file_new_for_uri) fileNewForUri;
    decltype(&::g_file_mount_enclosing_volume) fileMountEnclosingVolume;
    decltype(&::g_file_mount_enclosing_volume_finish) fileMountEnclosingVolumeFinish;
    decltype(&::g_mount_operation_new) mountOperationNew;
    decltype(&::g_mount_operation_set_username) mountOperationSetUsername;
    decltype(&::g_mount_operation_set_password) mountOperationSetPassword;
    decltype(&::g_mount_operation_set_domain) mountOperationSetDomain;
    decltype(&::g_mount_operation_set_anonymous) mountOperationSetAnonymous;
    decltype(&::g_mount_operation_set_password_save) mountOperationSetPasswordSave;
    decltype(&::g_mount_operation_set_choice) mountOperationSetChoice;
    decltype(&::g_mount_operation_reply) mountOperationReply;
    decltype(&::g_signal_connect_data) signalConnectData;
    decltype(&::g_cancellable_new) cancellableNew;
    decltype(&::g_cancellable_cancel) cancellableCancel;
    decltype(&::g_io_error_quark) ioErrorQuark;
    decltype(&::g_get_user_runtime_dir) getUserRuntimeDir;
};

// The entry points, or nullptr when GIO cannot be loaded (then `loadError()` says why). Thread-safe; GIO is
// loaded once per process and stays loaded (its types cannot be unregistered).
const Functions* library();
const char* loadError();

} // namespace vexo::gio
