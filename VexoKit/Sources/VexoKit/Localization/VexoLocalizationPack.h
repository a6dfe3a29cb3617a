// The language-pack file: its record, its two JSON shapes and reading a file in plain or LZFSE form.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "VexoKit/Platform/Json.h"

// A pack object. Files may also be a flat object of English text → translation.
struct VexoLocalizationPack {
    std::string code;
    std::string nativeName;
    std::string englishName;
    bool isRTL = false;
    std::map<std::string, std::string> strings;   // English text (or key) → translation
    std::map<std::string, std::string> templates; // English pattern with {0}, {1} … → translated pattern

    // All six keys.
    vexo::json::Value toJson() const;
    // Every key is optional (absent or null gives the default); a key present with another JSON type,
    // or a value in strings or templates that is not a text, throws vexo::json::TypeError.
    static VexoLocalizationPack fromJson(const vexo::json::Value& value);

    friend bool operator==(const VexoLocalizationPack&, const VexoLocalizationPack&) = default;
};

class VexoLocalizationPackError : public std::runtime_error {
public:
    enum class Kind { unreadable, notDecompressible, notDecodable };

    VexoLocalizationPackError(Kind kind, const std::string& path, const std::string& reason);
    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }

private:
    Kind kind_;
    std::string path_;
};

namespace VexoLocalizationPackFile {

// A flat object of text → text; nothing for any other document.
std::optional<std::map<std::string, std::string>> decodeFlatObject(const vexo::json::Value& value);

// A file's JSON text: read whole, and decompressed when its extension, in lower case, is "lzfse".
// Throws VexoLocalizationPackError (unreadable or notDecompressible).
std::string readDocument(const std::string& path);

// Whether the file is treated as compressed.
bool isCompressed(const std::string& path);

} // namespace VexoLocalizationPackFile
