// One language's merged packs: plain translations and templates indexed for quick candidate lookup.
// Immutable once built, so any number of threads may read one without a lock.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "VexoKit/Localization/LocalizationTemplate.h"

namespace vexo::localization {

// Hashes std::string and std::string_view alike, so a lookup never builds a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using TextMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

class LoadedLanguageCatalog {
public:
    LoadedLanguageCatalog() = default;
    // Keys may come in any Unicode normalization form. Templates that do not compile, or whose end
    // literals are both shorter than 2 characters, are left out.
    LoadedLanguageCatalog(const std::map<std::string, std::string>& strings,
                          const std::map<std::string, std::string>& templates);

    bool empty() const { return strings_.empty() && byPrefix_.empty() && bySuffix_.empty(); }

    // By the key when one is given, then by the English text, then through the templates: those found
    // by the text's first 3 and then 2 characters before those found by its last 3 and then 2.
    std::optional<std::string> lookup(std::optional<std::string_view> key, std::string_view en) const;

    const TextMap& strings() const { return strings_; }
    using TemplateIndex = std::unordered_map<std::string, std::vector<CompiledTemplate>, TextHash, std::equal_to<>>;
    // Lists ordered by literal weight, heaviest first.
    const TemplateIndex& byPrefix() const { return byPrefix_; }
    const TemplateIndex& bySuffix() const { return bySuffix_; }

private:
    TextMap strings_;
    TemplateIndex byPrefix_;
    TemplateIndex bySuffix_;
};

} // namespace vexo::localization
