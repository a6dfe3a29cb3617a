// Text compared the way the language packs' keys and templates need it: by user-perceived characters,
// with canonically equivalent spellings (composed or decomposed accents) counting as equal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexo::localization {

// The composed form (NFC) of a text, under which maps of English texts are keyed. Texts that are
// ASCII or not valid UTF-8 come back unchanged. Returns a view of `text` when it is already composed,
// otherwise of `storage`.
std::string_view canonicalKey(std::string_view text, std::string& storage);
std::string canonicalKey(std::string_view text);

// A text cut into grapheme clusters; every cluster keeps its original bytes and a comparison form.
class GraphemeText {
public:
    GraphemeText() = default;
    explicit GraphemeText(std::string_view text);

    // Number of user-perceived characters.
    std::size_t size() const { return boundaries_.empty() ? 0 : boundaries_.size() - 1; }
    bool empty() const { return size() == 0; }
    const std::string& text() const { return text_; }
    // The original bytes of the characters [from, to).
    std::string_view slice(std::size_t from, std::size_t to) const;

    bool hasPrefix(const GraphemeText& prefix) const;
    bool hasSuffix(const GraphemeText& suffix) const;
    // Index of the first occurrence of `needle` that starts at or after `from` and ends at or before `to`.
    std::optional<std::size_t> find(const GraphemeText& needle, std::size_t from, std::size_t to) const;

private:
    bool matchesAt(const GraphemeText& needle, std::size_t at) const;
    std::string_view key(std::size_t index) const;

    std::string text_;
    std::vector<std::uint32_t> boundaries_;  // byte offsets into text_, size() + 1 of them
    std::string keys_;                       // comparison forms, one after another
    std::vector<std::uint32_t> keyBoundaries_; // offsets into keys_, size() + 1 of them
};

} // namespace vexo::localization
