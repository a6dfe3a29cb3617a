/*
 * Decides whether a model row shows under a filter chip and a search text. The search lowers the
 * row's texts once into VexoUnifiedModelSearchKeys and looks for the lowered query as a substring
 * of each.
 */
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"

bool VexoUnifiedModelRowItem::passes(VexoAIModelFilterCategory category) const
{
    switch (category) {
    case VexoAIModelFilterCategory::all:
        return true;
    case VexoAIModelFilterCategory::vexora:
        return isVexoraManaged;
    case VexoAIModelFilterCategory::cloud:
        return !isLocal;
    case VexoAIModelFilterCategory::local:
        return isLocal;
    case VexoAIModelFilterCategory::installed:
        return isInstalledLocally;
    case VexoAIModelFilterCategory::reasoning:
        return supportsReasoning;
    case VexoAIModelFilterCategory::vision:
        return supportsVision;
    }
    // A category value outside the listed cases passes nothing.
    return false;
}

bool VexoUnifiedModelRowItem::matches(VexoAIModelFilterCategory category, std::string_view query) const
{
    // The cheap chip test runs first, so rows it rejects skip lowering their texts.
    if (!passes(category)) {
        return false;
    }
    const std::string normalized = VexoUnifiedModelSearchKeys::normalizedQuery(query);
    // Keys are built fresh on each call; a query that is empty after trimming passes without
    // building them.
    return normalized.empty() || VexoUnifiedModelSearchKeys(*this).contain(normalized);
}

VexoUnifiedModelSearchKeys::VexoUnifiedModelSearchKeys(const VexoUnifiedModelRowItem& row)
{
    lowered_.reserve(5 + row.tags.size());
    for (const std::string* text : {&row.displayName, &row.apiModelId, &row.vendor, &row.providerId, &row.summaryText}) {
        lowered_.push_back(lowered(*text));
    }
    for (const auto& tag : row.tags) {
        lowered_.push_back(lowered(tag));
    }
}

std::string VexoUnifiedModelSearchKeys::lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // The first non-ASCII byte abandons the partial copy and lowers the whole original
            // text by the Unicode rules.
            return vexo::unicode::lowercased(text);
        }
        if (c >= 'A' && c <= 'Z') {
            // Only A to Z change, so "GPT-4o" gives "gpt-4o"; digits and punctuation are kept.
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string VexoUnifiedModelSearchKeys::normalizedQuery(std::string_view query)
{
    // The root locale: under a Turkish locale "GEMINI" must still find "gemini".
    return lowered(vexo::utf8::trimmed(query));
}

bool VexoUnifiedModelSearchKeys::contain(std::string_view normalizedQuery) const
{
    if (normalizedQuery.empty()) {
        return true;
    }
    for (const auto& text : lowered_) {
        // A substring hit in any one text is enough, so "lla" finds "llama3".
        if (text.find(normalizedQuery) != std::string::npos) {
            return true;
        }
    }
    return false;
}
