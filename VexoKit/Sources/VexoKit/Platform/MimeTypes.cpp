/*
 * Maps a file name's extension to a MIME type and a readable description through GIO's
 * content-type guessing, and a MIME type to its description. Each lowercased extension is looked
 * up once, by guessing on the probe name "file.<ext>" with no data, and the result, empty or not,
 * is kept in a process-wide cache read under a shared lock. descriptionForType is not cached.
 */
#include "VexoKit/Platform/MimeTypes.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "VexoKit/Platform/GioLibrary.h"
#include "VexoKit/Platform/PathComponents.h"

namespace vexo::mime {

namespace {

struct TypeInfo {
    std::optional<std::string> type;
    std::optional<std::string> description;
};

// Takes ownership of text and frees it; an empty string counts as nothing.
std::optional<std::string> takeString(const gio::Functions& gio, gchar* text)
{
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string result(text);
    gio.free(text);
    if (result.empty()) {
        return std::nullopt;
    }
    return result;
}

TypeInfo lookUp(const std::string& extension)
{
    TypeInfo info;
    const gio::Functions* gio = gio::library();
    if (gio == nullptr) {
        return info;
    }
    const std::string probeName = "file." + extension;
    gboolean uncertain = FALSE;
    // No content bytes are passed, so the guess rests on the name alone.
    gchar* contentType = gio->contentTypeGuess(probeName.c_str(), nullptr, 0, &uncertain);
    if (contentType == nullptr) {
        return info;
    }
    std::string type(contentType);
    // An uncertain or unknown guess leaves both fields empty, and that empty result is cached like
    // any other.
    if (uncertain || gio->contentTypeIsUnknown(contentType)) {
        gio->free(contentType);
        return info;
    }
    gchar* mime = gio->contentTypeGetMimeType(contentType);
    info.type = takeString(*gio, mime);
    // When GIO gives no MIME type, the content type itself is used.
    if (!info.type) {
        info.type = type;
    }
    info.description = takeString(*gio, gio->contentTypeGetDescription(contentType));
    gio->free(contentType);
    return info;
}

const TypeInfo& cachedInfo(std::string_view name)
{
    static std::shared_mutex mutex;
    static std::unordered_map<std::string, TypeInfo> cache;
    static const TypeInfo none;
    const std::string extension = pathtext::asciiLowercased(pathtext::pathExtension(name));
    // A name without an extension gets the shared empty result and is never cached.
    if (extension.empty()) {
        return none;
    }
    {
        std::shared_lock lock(mutex);
        if (auto it = cache.find(extension); it != cache.end()) {
            return it->second;
        }
    }
    // The lookup runs with no lock held; two threads that miss the same extension both look it up,
    // and emplace keeps whichever entry was inserted first.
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
    const gio::Functions* gio = gio::library();
    if (gio == nullptr) {
        return std::nullopt;
    }
    gchar* contentType = gio->contentTypeFromMimeType(mimeType.c_str());
    if (contentType == nullptr) {
        return std::nullopt;
    }
    auto description = takeString(*gio, gio->contentTypeGetDescription(contentType));
    gio->free(contentType);
    return description;
}

} // namespace vexo::mime
