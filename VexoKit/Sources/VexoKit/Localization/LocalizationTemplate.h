// One translated pattern with numbered placeholders ("Copy {0} to {1}" → "{0} nach {1} kopieren"),
// compiled for matching English texts and filling the translation with what the placeholders stood for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Localization/CanonicalText.h"

namespace vexo::localization {

class CompiledTemplate {
public:
    // The source must hold {0}, {1} … in this order; a placeholder out of order stays literal text.
    // Nothing when the source has no placeholder or its literal text is shorter than 2 characters.
    static std::optional<CompiledTemplate> compile(std::string_view source, std::string_view target);

    // The translation for `text` when the text fits the source pattern with every placeholder standing
    // for at least one character; nothing otherwise.
    std::optional<std::string> apply(const GraphemeText& text) const;
    std::optional<std::string> apply(std::string_view text) const { return apply(GraphemeText(text)); }

    // The literal pieces around the placeholders: placeholderCount() + 1 of them, the ends possibly empty.
    const std::vector<GraphemeText>& sourceLiterals() const { return sourceLiterals_; }
    std::int64_t placeholderCount() const { return static_cast<std::int64_t>(sourceLiterals_.size()) - 1; }
    const std::string& targetTemplate() const { return targetTemplate_; }
    // Characters of literal text in the source; the more, the more specific the template.
    std::int64_t literalWeight() const { return literalWeight_; }

private:
    CompiledTemplate() = default;

    std::vector<GraphemeText> sourceLiterals_;
    std::string targetTemplate_;
    std::int64_t literalWeight_ = 0;
};

} // namespace vexo::localization
