#include "VexoKit/Platform/MimeTypes.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include <gio/gio.h>

#include "VexoKit/Platform/PathComponents.h"

namespace vexo::mime {

namespace {

struct TypeInfo {
    std::optional<std::string> type;
    std::optional<std::string> description;
};

std::optional<std::string> takeString(gchar* text)
{
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string result(text);
    g_free(text);
    if (result.empty()) {
        return std::nullopt;
    }
    return result;
}

TypeInfo lookUp(const std::string& extension)
{
    TypeInfo info;
    const std::string probeName = "file." + extension;
    gboolean uncertain = FALSE;
    gchar* contentType = g_content_type_guess(probeName.c_str(), nullptr, 0, &uncertain);
    if (contentType == nullptr) {
        return info;
    }
    std::string type(contentType);
    if (uncertain || g_content_type_is_unknown(contentType)) {
        g_free(contentType);
        return info;
    }
    gchar* mime = g_content_type_get_mime_type(contentType);
    info.type = takeString(mime);
    if (!info.type) {
        info.type = type;
    }
    info.description = takeString(g_content_type_get_description(contentType));
    g_free(contentType);
    return info;
}

const TypeInfo& cachedInfo(std::string_view name)
{
    static std::shared_mutex mutex;
    static std::unordered_map<std::string, TypeInfo> cache;
    static const TypeInfo none;
    const std::string extension = pathtext::asciiLowercased(pathtext::pathExtension(name));
    if (extension.empty()) {
        return none;
    }
    {
        std::shared_lock lock(mutex);
        if (auto it = cache.find(extension); it != cache.end()) {
            return it->second;
        }
    }
    TypeInfo info = lookUp(extension);
    std::unique_lock lock(mutex);
    // References into an unordered_map stay valid across later insertions.
    return cache.emplace(extension, std::move(info)).first->second;
}

} // namespace

std::optional<std::string> typeForFileName(std::string_view name) { return cachedInfo(name).type; }

std::optional<std::string> descriptionForFileName(std::string_view name) { return cachedInfo(name).description; }

std::optional<std::string> descriptionForType(const std::string& mimeType)
{
    gchar* contentType = g_content_type_from_mime_type(mimeType.c_str());
    if (contentType == nullptr) {
        return std::nullopt;
    }
    auto description = takeString(g_content_type_get_description(contentType));
    g_free(contentType);
    return description;
}

} // namespace vexo::mime
