/*
 * Builds and queries one language's catalog. The constructor keys plain translations by their NFC
 * form and files each compiled template under two or three characters from one of its end
 * literals, heaviest first. lookup tries the exact maps, then cuts the English text into grapheme
 * clusters and asks the templates filed under its own opening and closing characters. Keys on both
 * sides come from GraphemeText slices passed through indexKey or canonicalKey, so a template is
 * only tried on texts that share those characters.
 */
#include "VexoKit/Localization/LanguageCatalog.h"

#include <algorithm>

namespace vexo::localization {

namespace {

std::string indexKey(std::string_view characters) { return canonicalKey(characters); }

// Returns the first template in the list that fits. Because the constructor sorts each list, that
// is the one with the most literal text.
std::optional<std::string> applyFirst(const LoadedLanguageCatalog::TemplateIndex& index, std::string_view key,
                                      const GraphemeText& text)
{
    std::string storage;
    const auto found = index.find(canonicalKey(key, storage));
    if (found == index.end()) {
        return std::nullopt;
    }
    for (const CompiledTemplate& candidate : found->second) {
        if (auto result = candidate.apply(text)) {
            return result;
        }
    }
    return std::nullopt;
}

} // namespace

LoadedLanguageCatalog::LoadedLanguageCatalog(const std::map<std::string, std::string>& strings,
                                             const std::map<std::string, std::string>& templates)
{
    strings_.reserve(strings.size());
    for (const auto& [source, translation] : strings) {
        // When two sources normalize to the same key, the one later in map order overwrites the
        // earlier.
        strings_.insert_or_assign(canonicalKey(source), translation);
    }
    for (const auto& [source, target] : templates) {
        if (target.empty()) {
            continue;
        }
        auto compiled = CompiledTemplate::compile(source, target);
        if (!compiled) {
            continue;
        }
        const GraphemeText& first = compiled->sourceLiterals().front();
        const GraphemeText& last = compiled->sourceLiterals().back();
        // Each template is filed once: under its leading literal when that has 2 or more clusters,
        // otherwise under its trailing literal. For "Copy {0} to {1}" the key is "Cop". A template
        // whose two end literals are both shorter than 2 clusters is never indexed, so it can
        // never be found.
        if (first.size() >= 2) {
            byPrefix_[indexKey(first.slice(0, std::min<std::size_t>(3, first.size())))].push_back(std::move(*compiled));
        } else if (last.size() >= 2) {
            const std::size_t take = std::min<std::size_t>(3, last.size());
            bySuffix_[indexKey(last.slice(last.size() - take, last.size()))].push_back(std::move(*compiled));
        }
    }
    for (TemplateIndex* index : {&byPrefix_, &bySuffix_}) {
        for (auto& [key, list] : *index) {
            // stable_sort keeps map order among equal weights, so a tie goes to the source that
            // sorts first.
            std::stable_sort(list.begin(), list.end(), [](const CompiledTemplate& a, const CompiledTemplate& b) {
                return a.literalWeight() > b.literalWeight();
            });
        }
    }
}

std::optional<std::string> LoadedLanguageCatalog::lookup(std::optional<std::string_view> key, std::string_view en) const
{
    std::string storage;
    if (key && !strings_.empty()) {
        if (auto found = strings_.find(canonicalKey(*key, storage)); found != strings_.end()) {
            return found->second;
        }
    }
    if (auto found = strings_.find(canonicalKey(en, storage)); found != strings_.end()) {
        return found->second;
    }
    if (byPrefix_.empty() && bySuffix_.empty()) {
        return std::nullopt;
    }
    const GraphemeText text(en);
    const std::size_t count = text.size();
    // A template needs at least 2 literal clusters plus 1 captured cluster, so shorter texts
    // cannot fit. This guard also keeps the 3-cluster slices below in range.
    if (count <= 2) {
        return std::nullopt;
    }
    if (!byPrefix_.empty()) {
        // The 3-cluster key comes first. This mirrors the constructor, which files a 2-cluster
        // literal under 2 clusters and longer literals under their first 3.
        for (std::size_t take : {3u, 2u}) {
            if (auto result = applyFirst(byPrefix_, text.slice(0, take), text)) {
                return result;
            }
        }
    }
    if (!bySuffix_.empty()) {
        for (std::size_t take : {3u, 2u}) {
            if (auto result = applyFirst(bySuffix_, text.slice(count - take, count), text)) {
                return result;
            }
        }
    }
    return std::nullopt;
}

} // namespace vexo::localization
