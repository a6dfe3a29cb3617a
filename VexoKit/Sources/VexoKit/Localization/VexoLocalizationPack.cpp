/*
 * Converts language-pack records to and from JSON and reads pack files from disk. fromJson and
 * decodeFlatObject share textMap, which demands an object whose every value is a text: fromJson
 * applies it to the strings and templates members, decodeFlatObject to a whole document.
 * readDocument reads the file whole and passes the bytes through the LZFSE decoder only when
 * isCompressed accepts the extension, turning read and decode failures into
 * VexoLocalizationPackError.
 */
#include "VexoKit/Localization/VexoLocalizationPack.h"

#include <cerrno>
#include <system_error>

#include "VexoKit/Localization/LzfseDecoder.h"
#include "VexoKit/Platform/AtomicFile.h"

namespace {

// Throws TypeError naming the context when the value is not an object; a member that is not a text
// throws from asString with its own key as the context.
std::map<std::string, std::string> textMap(const vexo::json::Value& value, std::string_view context)
{
    if (!value.is_object()) {
        throw vexo::json::TypeError(std::string(context) + ": expected an object, found " + value.type_name());
    }
    std::map<std::string, std::string> map;
    for (const auto& [key, text] : value.items()) {
        map.emplace(key, vexo::json::asString(text, key));
    }
    return map;
}

} // namespace

vexo::json::Value VexoLocalizationPack::toJson() const
{
    return vexo::json::Value{
        {"code", code},           {"nativeName", nativeName}, {"englishName", englishName},
        {"isRTL", isRTL},         {"strings", strings},       {"templates", templates},
    };
}

VexoLocalizationPack VexoLocalizationPack::fromJson(const vexo::json::Value& value)
{
    if (!value.is_object()) {
        throw vexo::json::TypeError(std::string("language pack: expected an object, found ") + value.type_name());
    }
    VexoLocalizationPack pack;
    pack.code = vexo::json::optionalString(value, "code").value_or("");
    pack.nativeName = vexo::json::optionalString(value, "nativeName").value_or("");
    pack.englishName = vexo::json::optionalString(value, "englishName").value_or("");
    pack.isRTL = vexo::json::optionalBool(value, "isRTL").value_or(false);
    // An absent or null member leaves that map empty; a member of another type throws from textMap
    // with "strings" or "templates" as the context.
    for (auto [key, member] : {std::pair{"strings", &pack.strings}, std::pair{"templates", &pack.templates}}) {
        if (auto found = value.find(key); found != value.end() && !found->is_null()) {
            *member = textMap(*found, key);
        }
    }
    return pack;
}

// The message reads "path: reason", for example "/x/de.json: not a JSON document".
VexoLocalizationPackError::VexoLocalizationPackError(Kind kind, const std::string& path, const std::string& reason)
    : std::runtime_error(path + ": " + reason), kind_(kind), path_(path)
{
}

namespace VexoLocalizationPackFile {

std::optional<std::map<std::string, std::string>> decodeFlatObject(const vexo::json::Value& value)
{
    // Only TypeError becomes nothing: {"Open":"Öffnen"} gives one entry, while
    // {"code":"de","strings":{…}} gives nothing because its strings member is an object, not a
    // text.
    try {
        return textMap(value, "language pack");
    } catch (const vexo::json::TypeError&) {
        return std::nullopt;
    }
}

bool isCompressed(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // The last dot must come after the last slash, so "/a.b/pack" counts as uncompressed while
    // "/a/de.json.LZFSE" counts as compressed; only ASCII letters are folded.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return false;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension == "lzfse";
}

std::string readDocument(const std::string& path)
{
    // Cleared first so that a nonzero errno after a failed read comes from this read and not from
    // an earlier call.
    errno = 0;
    auto bytes = vexo::atomicfile::read(path);
    if (!bytes) {
        const int error = errno;
        throw VexoLocalizationPackError(VexoLocalizationPackError::Kind::unreadable, path,
                                        error != 0 ? std::generic_category().message(error) : "not a readable file");
    }
    // Plain bytes are returned unchecked; whether they parse as JSON is left to the caller.
    if (!isCompressed(path)) {
        return std::move(*bytes);
    }
    try {
        return VexoLzfse::decode(*bytes);
    } catch (const VexoLzfse::DecodeError& error) {
        // The decoder's message is kept as the reason, with notDecompressible as the kind.
        throw VexoLocalizationPackError(VexoLocalizationPackError::Kind::notDecompressible, path, error.what());
    }
}

} // namespace VexoLocalizationPackFile
