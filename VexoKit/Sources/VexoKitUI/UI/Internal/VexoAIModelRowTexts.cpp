/*
 * Turns a model row's local flag, pricing, memory needs and capabilities into localized chip
 * texts, each with a tint. The list model always calls priceChip and adds memoryChip and
 * capabilityChip only when they return a chip.
 */
#include "VexoKitUI/UI/Internal/VexoAIModelRowTexts.h"

#include <cmath>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/UI/Internal/VexoCreditsUIFormatter.h"

namespace VexoAIModelRowTexts {

namespace {

// A missing price counts the same as a zero one when deciding whether a model is Free.
bool absentOrZero(const std::optional<double>& price) { return !price || *price == 0; }

} // namespace

std::string priceTier(const VexoUnifiedModelRowItem& row, VexoLanguage language)
{
    const auto t = [language](std::string_view en, std::string_view tr) { return vexoText(en, tr, language); };
    // The checks run in order, so a local row is always free and a managed auto router is never
    // tiered by its numbers.
    if (row.isLocal) {
        return t("Free · Local", "Ücretsiz · Yerel");
    }
    if (row.isManagedAutoRouter) {
        return t("Smart · Economical", "Akıllı · Ekonomik");
    }
    if (!row.pricing) {
        return t("Credits / API", "Kredi / Anahtar");
    }
    const auto& input = row.pricing->inputPer1M;
    if (absentOrZero(input) && absentOrZero(row.pricing->outputPer1M)) {
        return t("Free", "Ücretsiz");
    }
    // Tiers by input price per million, with inclusive bounds: 0.35 gives Very Economical, 1.25
    // Economical, 1.26 Standard and 4.01 Premium. A missing input with a nonzero output also lands
    // in Very Economical.
    if (!input || *input <= 0.35) {
        return t("Very Economical", "Çok Ekonomik");
    }
    if (*input <= 1.25) {
        return t("Economical", "Ekonomik");
    }
    if (*input <= 4) {
        return t("Standard", "Standart");
    }
    return t("Premium", "Üst Düzey");
}

Chip priceChip(const VexoUnifiedModelRowItem& row, VexoLanguage language)
{
    return {priceTier(row, language), row.isLocal ? Tint::success : Tint::textSecondary};
}

std::optional<Chip> memoryChip(const VexoUnifiedModelRowItem& row)
{
    // NaN fails the > 0 test and falls through to the download size. A value of 7.6 rounds to "8+
    // GB RAM". Infinity returns no chip at all, not the size.
    if (row.minRamGb && *row.minRamGb > 0) {
        const double rounded = std::round(*row.minRamGb);
        // 2^63 itself is out of range; every double below it converts exactly.
        if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0) {
            return std::nullopt;
        }
        Tint tint = Tint::textSecondary;
        switch (row.ramFit) {
        case VexoAIRamFit::comfortable:
            tint = Tint::success;
            break;
        case VexoAIRamFit::tight:
            tint = Tint::warning;
            break;
        case VexoAIRamFit::exceeds:
            tint = Tint::danger;
            break;
        case VexoAIRamFit::cloud:
            break;
        }
        return Chip{std::to_string(static_cast<std::int64_t>(rounded)) + "+ GB RAM", tint};
    }
    if (row.localSizeBytes && *row.localSizeBytes >= 1) {
        return Chip{VexoCreditsUIFormatter::formatBytes(*row.localSizeBytes), Tint::success};
    }
    return std::nullopt;
}

std::optional<Chip> capabilityChip(const VexoUnifiedModelRowItem& row, VexoLanguage language)
{
    const auto t = [language](std::string_view en, std::string_view tr) { return vexoText(en, tr, language); };
    // A row with both capabilities gets one combined chip rather than two.
    if (row.supportsVision && row.supportsReasoning) {
        return Chip{t("Vision & Deep Thinking", "Görsel & Derin Düşünme"), Tint::accent};
    }
    if (row.supportsReasoning) {
        return Chip{t("Deep Thinking", "Derin Düşünme"), Tint::accent};
    }
    if (row.supportsVision) {
        return Chip{t("Vision", "Görsel"), Tint::textSecondary};
    }
    return std::nullopt;
}

} // namespace VexoAIModelRowTexts
