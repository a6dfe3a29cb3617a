/*
 * Hands files, URIs and folders to the desktop's applications rather than running anything itself.
 * Opening a file or a native URI asks GIO for the default handler of the file's content type and
 * launches it through launchWith; other URIs go to their scheme's default handler. Revealing items
 * and showing folders call the FileManager1 D-Bus service and fall back to opening the first
 * item's folder or the first folder. activateApplication sends Activate to an application's
 * well-known bus name. Each D-Bus call waits at most kCallTimeoutMs.
 */
#include "VexoKit/Platform/DesktopLauncher.h"

#include <memory>

#include <gio/gio.h>

#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/SessionBus.h"

// gdesktopappinfo.h lives in the gio-unix include folder, outside GIO's pkg-config paths.
extern "C" {
typedef struct _GDesktopAppInfo GDesktopAppInfo;
// Returns null when the file cannot be loaded as a desktop entry; callers test for that.
GDesktopAppInfo* g_desktop_app_info_new_from_filename(const char* filename);
}

namespace vexo::desktop {

namespace {

// Five seconds, so an unresponsive service cannot stall a caller for long.
constexpr int kCallTimeoutMs = 5000;

template <typename T>
struct GObjectDeleter {
    // Releases the reference that the owning GIO call returned.
    void operator()(T* object) const
    {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

std::string fileUri(const std::string& path) { return "file://" + percent::encode(path, "/"); }

LaunchOutcome launchWith(GAppInfo* application, const std::vector<std::string>& files, bool activate)
{
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    // Without activation, the startup-notification and activation tokens are removed from the
    // launch environment, so the launched application receives neither.
    if (!activate) {
        g_app_launch_context_unsetenv(context.get(), "DESKTOP_STARTUP_ID");
        g_app_launch_context_unsetenv(context.get(), "XDG_ACTIVATION_TOKEN");
    }
    GList* list = nullptr;
    // Walking backwards and prepending builds the list in the files' original order in linear
    // time.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        list = g_list_prepend(list, g_file_new_for_path(it->c_str()));
    }
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch(application, list, context.get(), &error);
    // The GFile references are released after the launch. The error detail is dropped; only
    // success or failure is reported.
    g_list_free_full(list, g_object_unref);
    g_clear_error(&error);
    return launched ? LaunchOutcome::started : LaunchOutcome::failed;
}

// Empty when the file cannot be queried or reports no type; no guess from the name is made.
std::string contentTypeOf(const std::string& path)
{
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (info) {
        if (const char* type = g_file_info_get_content_type(info.get())) {
            return type;
        }
    }
    return {};
}

bool callFileManager(const char* method, const std::vector<std::string>& paths)
{
    // The connection reference obtained here is released before returning, on every path after
    // this check.
    GDBusConnection* bus = sessionbus::connection();
    if (bus == nullptr) {
        return false;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const auto& path : paths) {
        g_variant_builder_add(&uris, "s", fileUri(path).c_str());
    }
    GError* error = nullptr;
    // Signature (ass): the URI list and an empty startup id. A null reply means the call failed or
    // timed out, and the caller falls back.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        method, g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
        &error);
    g_clear_error(&error);
    g_object_unref(bus);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string parentFolder(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

LaunchOutcome launchDesktopEntry(const std::string& desktopFilePath, const std::vector<std::string>& files,
                                 bool activate)
{
    // A file that cannot be loaded as a desktop entry is reported as noApplication.
    GObjectPtr<GAppInfo> application(
        reinterpret_cast<GAppInfo*>(g_desktop_app_info_new_from_filename(desktopFilePath.c_str())));
    if (!application) {
        return LaunchOutcome::noApplication;
    }
    return launchWith(application.get(), files, activate);
}

DesktopEntryIcon desktopEntryIcon(const std::string& desktopFilePath)
{
    DesktopEntryIcon result;
    GObjectPtr<GAppInfo> application(
        reinterpret_cast<GAppInfo*>(g_desktop_app_info_new_from_filename(desktopFilePath.c_str())));
    if (!application) {
        return result;
    }
    GIcon* icon = g_app_info_get_icon(application.get()); // owned by the entry
    if (icon == nullptr) {
        return result;
    }
    // A themed icon yields its theme names in GIO's order and a file icon yields its local path.
    // Any other icon kind leaves both empty.
    if (G_IS_THEMED_ICON(icon)) {
        if (const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon))) {
            for (; *names != nullptr; ++names) {
                result.themeNames.emplace_back(*names);
            }
        }
    } else if (G_IS_FILE_ICON(icon)) {
        if (gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
            result.filePath = path;
            g_free(path);
        }
    }
    return result;
}

LaunchOutcome openURI(const std::string& uri)
{
    GObjectPtr<GFile> file(g_file_new_for_uri(uri.c_str()));
    // Local file URIs go through openFile, so the content type's handler is chosen and the file
    // itself is never run.
    if (g_file_is_native(file.get())) {
        gchar* path = g_file_get_path(file.get());
        const std::string local = path != nullptr ? path : "";
        g_free(path);
        // A native URI with no local path counts as noApplication.
        return local.empty() ? LaunchOutcome::noApplication : openFile(local);
    }
    gchar* scheme = g_uri_parse_scheme(uri.c_str());
    // A string without a scheme cannot be dispatched to a handler.
    if (scheme == nullptr) {
        return LaunchOutcome::noApplication;
    }
    GObjectPtr<GAppInfo> handler(g_app_info_get_default_for_uri_scheme(scheme));
    g_free(scheme);
    if (!handler) {
        return LaunchOutcome::noApplication;
    }
    GObjectPtr<GAppLaunchContext> context(g_app_launch_context_new());
    // The list borrows uri's buffer, so it is freed with g_list_free rather than g_list_free_full,
    // and the string outlives the launch call.
    GList* uris = g_list_prepend(nullptr, const_cast<char*>(uri.c_str()));
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_uris(handler.get(), uris, context.get(), &error);
    g_list_free(uris);
    g_clear_error(&error);
    return launched ? LaunchOutcome::started : LaunchOutcome::failed;
}

LaunchOutcome openFile(const std::string& path)
{
    const std::string type = contentTypeOf(path);
    if (type.empty()) {
        return LaunchOutcome::noApplication;
    }
    // The type's handler, never the file: an executable or a desktop entry is opened, not run.
    GObjectPtr<GAppInfo> handler(g_app_info_get_default_for_type(type.c_str(), FALSE));
    if (!handler) {
        return LaunchOutcome::noApplication;
    }
    // Launched with activation, so the opened application keeps its startup tokens.
    return launchWith(handler.get(), {path}, true);
}

bool revealItems(const std::vector<std::string>& paths)
{
    // An empty list is refused before any D-Bus call.
    if (paths.empty()) {
        return false;
    }
    if (callFileManager("ShowItems", paths)) {
        return true;
    }
    // The fallback opens only the first item's parent folder and does not select the item.
    return openFile(parentFolder(paths.front())) == LaunchOutcome::started;
}

bool showFolders(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        return false;
    }
    if (callFileManager("ShowFolders", paths)) {
        return true;
    }
    // The fallback opens only the first folder.
    return openFile(paths.front()) == LaunchOutcome::started;
}

bool activateApplication(const std::string& busName)
{
    // Only well-known names are accepted; a unique name such as ":1.42" or a malformed name
    // returns false.
    if (!g_dbus_is_name(busName.c_str()) || g_dbus_is_unique_name(busName.c_str())) {
        return false;
    }
    GDBusConnection* bus = sessionbus::connection();
    if (bus == nullptr) {
        return false;
    }
    const std::string objectPath = sessionbus::objectPathForName(busName);
    // The derived object path must have valid D-Bus syntax before it is used.
    if (!g_variant_is_object_path(objectPath.c_str())) {
        g_object_unref(bus);
        return false;
    }
    GVariantBuilder platformData;
    // Activate is sent an empty platform-data dictionary.
    g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));
    GError* error = nullptr;
    // NO_AUTO_START keeps an application that is not running from being started; the call then
    // fails and false is returned.
    GVariant* reply = g_dbus_connection_call_sync(bus, busName.c_str(), objectPath.c_str(),
                                                  "org.freedesktop.Application", "Activate",
                                                  g_variant_new("(a{sv})", &platformData), nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    g_object_unref(bus);
    if (reply == nullptr) {
        return false;
    }
    g_variant_unref(reply);
    return true;
}

} // namespace vexo::desktop
