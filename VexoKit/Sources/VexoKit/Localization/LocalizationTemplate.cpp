/*
 * Compiles a source pattern into the literal pieces between its placeholders {0}, {1} and so on,
 * and applies it by matching those pieces against a text cluster by cluster. The captured text
 * then fills the target template. compile finds each marker in order with GraphemeText::find, so
 * canonically equivalent spellings of the literals still match. apply walks the middle literals
 * from left to right, taking the first occurrence of each.
 */
#include "VexoKit/Localization/LocalizationTemplate.h"

#include <charconv>

namespace vexo::localization {

namespace {

// For 12 this gives "{12}". The 24-character buffer holds more digits than any size_t has, so
// to_chars does not run out of room.
std::string placeholder(std::size_t index)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    return "{" + std::string(digits, end) + "}";
}

// Fills every placeholder of the target in one pass, so a captured text that itself looks like a
// placeholder (a file named "{1}") is copied as it is and never replaced again.
std::string fill(std::string_view target, const std::vector<std::string_view>& captures)
{
    std::string result;
    result.reserve(target.size() + 32);
    std::size_t i = 0;
    while (i < target.size()) {
        if (target[i] == '{') {
            std::size_t end = i + 1;
            while (end < target.size() && target[end] >= '0' && target[end] <= '9') {
                ++end;
            }
            const std::size_t digits = end - i - 1;
            // Only canonical decimal numbers count: "{0}" and "{10}" are placeholders, while
            // "{01}" and "{}" stay literal.
            const bool canonicalNumber = digits == 1 || (digits > 1 && target[i + 1] != '0');
            if (canonicalNumber && end < target.size() && target[end] == '}') {
                std::size_t index = 0;
                const auto parsed = std::from_chars(target.data() + i + 1, target.data() + end, index);
                // A number that does not parse or has no capture, such as "{5}" with two captures,
                // is copied as text one character at a time.
                if (parsed.ec == std::errc() && index < captures.size()) {
                    result += captures[index];
                    i = end + 1;
                    continue;
                }
            }
        }
        result += target[i];
        ++i;
    }
    return result;
}

} // namespace

std::optional<CompiledTemplate> CompiledTemplate::compile(std::string_view source, std::string_view target)
{
    const GraphemeText text(source);
    CompiledTemplate compiled;
    std::size_t cursor = 0;
    // Marker k is searched for only after marker k - 1. For "{1} and {0}", the literals are "{1}
    // and " and "", so {1} stays literal text.
    for (std::size_t index = 0;; ++index) {
        const GraphemeText marker(placeholder(index));
        const auto found = text.find(marker, cursor, text.size());
        if (!found) {
            if (index == 0) {
                return std::nullopt;
            }
            compiled.sourceLiterals_.emplace_back(text.slice(cursor, text.size()));
            break;
        }
        compiled.sourceLiterals_.emplace_back(text.slice(cursor, *found));
        cursor = *found + marker.size();
    }
    for (const GraphemeText& literal : compiled.sourceLiterals_) {
        compiled.literalWeight_ += static_cast<std::int64_t>(literal.size());
    }
    // The weight counts clusters across all literals. "{0}" alone has weight 0 and "{0}:{1}" has
    // weight 1; both are rejected.
    if (compiled.literalWeight_ < 2) {
        return std::nullopt;
    }
    compiled.targetTemplate_ = std::string(target);
    return compiled;
}

// The first and last literals are anchored at the ends. Each middle literal must be the first
// occurrence after the previous capture, and every capture must be non-empty.
std::optional<std::string> CompiledTemplate::apply(const GraphemeText& text) const
{
    const GraphemeText& first = sourceLiterals_.front();
    const GraphemeText& last = sourceLiterals_.back();
    if (static_cast<std::int64_t>(text.size()) < literalWeight_ || first.size() + last.size() > text.size()
        || !text.hasPrefix(first) || !text.hasSuffix(last)) {
        return std::nullopt;
    }
    const std::size_t regionEnd = text.size() - last.size();
    std::size_t cursor = first.size();

    std::vector<std::string_view> captures;
    captures.reserve(sourceLiterals_.size() - 1);
    for (std::size_t i = 1; i + 1 < sourceLiterals_.size(); ++i) {
        const GraphemeText& middle = sourceLiterals_[i];
        // Two adjacent placeholders with nothing between them cannot be split, so such a template
        // never matches.
        if (middle.empty()) {
            return std::nullopt;
        }
        const auto found = text.find(middle, cursor, regionEnd);
        // A match right at the cursor would leave the capture before it empty.
        if (!found || *found == cursor) {
            return std::nullopt;
        }
        captures.push_back(text.slice(cursor, *found));
        cursor = *found + middle.size();
    }
    // Example: for "Copy {0} to {1}" and "Copy a to b", regionEnd is 11 and " to " is found at 6.
    // That captures "a", leaves the cursor at 10, and the last capture is "b".
    if (cursor >= regionEnd) {
        return std::nullopt;
    }
    captures.push_back(text.slice(cursor, regionEnd));
    return fill(targetTemplate_, captures);
}

} // namespace vexo::localization
