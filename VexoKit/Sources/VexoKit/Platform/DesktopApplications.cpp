// GIO's application associations reduced to desktop-entry paths and display names.
#include "VexoKit/Platform/DesktopApplications.h"

#include <memory>
#include <unordered_set>

#include <gio/gio.h>

// gdesktopappinfo.h lives in the gio-unix include folder, outside GIO's pkg-config paths; this is its
// one accessor we need, exported by libgio on every Unix build.
extern "C" {
typedef struct _GDesktopAppInfo GDesktopAppInfo;
GType g_desktop_app_info_get_type(void);
const char* g_desktop_app_info_get_filename(GDesktopAppInfo* info);
}

namespace vexo::desktop {

namespace {

struct GListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

std::string contentTypeOf(const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                        nullptr, nullptr);
    std::string type;
    if (info) {
        if (const char* value = g_file_info_get_content_type(info)) {
            type = value;
        }
        g_object_unref(info);
    }
    g_object_unref(file);
    if (type.empty()) {
        // The file is missing or unreadable: judge it by its name alone.
        gboolean uncertain = FALSE;
        gchar* guessed = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
        if (guessed) {
            if (!uncertain) {
                type = guessed;
            }
            g_free(guessed);
        }
    }
    return type;
}

void append(GList* list, std::unordered_set<std::string>& seen, std::vector<DesktopApplication>& result)
{
    for (GList* node = list; node != nullptr; node = node->next) {
        auto* appInfo = static_cast<GAppInfo*>(node->data);
        if (!G_TYPE_CHECK_INSTANCE_TYPE(appInfo, g_desktop_app_info_get_type())) {
            continue;
        }
        const char* filename = g_desktop_app_info_get_filename(reinterpret_cast<GDesktopAppInfo*>(appInfo));
        if (filename == nullptr || !seen.insert(filename).second) {
            continue;
        }
        const char* name = g_app_info_get_display_name(appInfo);
        result.push_back({filename, name ? name : ""});
    }
}

} // namespace

std::vector<DesktopApplication> applicationsForFile(const std::string& path)
{
    const std::string type = contentTypeOf(path);
    if (type.empty()) {
        return {};
    }
    std::vector<DesktopApplication> result;
    std::unordered_set<std::string> seen;
    // Recommended: the default and the applications that name the type itself; all: also those of its parents.
    std::unique_ptr<GList, GListDeleter> recommended(g_app_info_get_recommended_for_type(type.c_str()));
    append(recommended.get(), seen, result);
    std::unique_ptr<GList, GListDeleter> all(g_app_info_get_all_for_type(type.c_str()));
    append(all.get(), seen, result);
    return result;
}

} // namespace vexo::desktop
